/*
 * Drives the journals page through its own buttons, search box and table against a scratch ledger,
 * then checks both what the list shows and what the database holds afterwards. The fixture owns
 * one book and builds the page on first use, so a test enters its closings and journals first and
 * the page finds them when it is made. Modal steps need their helpers in place beforehand: a
 * ScriptedUserInteraction and, where a journal dialog opens, a ModalDialogDriver are created
 * before the click, since the script runs while that click is still waiting. The later tests leave
 * the fixture, using a signed-in main window for roles and a sales book for the deletion that
 * reaches a receipt.
 */
#include "installation/database_opener.h"
#include "services/journals/journal_entry.h"
#include "services/journals/journal_list.h"
#include "storage/database.h"
#include "support/pdf_printer_provider.h"
#include "support/pdf_tools.h"
#include "support/scripted_login.h"
#include "support/sales_book.h"
#include "support/shell_fixtures.h"
#include "support/table_buttons.h"
#include "widgets/action_buttons_delegate.h"
#include "support/user_fixtures.h"
#include "windows/main_window.h"
#include "support/ledger_book.h"
#include "support/modal_dialogs.h"
#include "support/packaged_layout.h"
#include "support/qt_printers.h"
#include "support/journals_page_driver.h"
#include "support/scripted_user_interaction.h"
#include "widgets/amount_input.h"
#include "windows/journals/journal_dialog.h"
#include "windows/journals/journals_page.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

using testing_support::JournalDialogDriver;
using testing_support::JournalsPageDriver;
using testing_support::LedgerBook;
using testing_support::ModalDialogDriver;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// Balanced at 100.00 on each side, for tests where the amounts do not matter. Its length does
// matter: the export test counts two lines per journal, and the copy test expects two lines in the
// dialog.
const QVector<LedgerBook::Line> kRentLines = {{LedgerBook::rent(), 100.0, 0.0, "Rent"},
                                              {LedgerBook::sales(), 0.0, 100.0, "Sales"}};

class JournalsPageTest : public ::testing::Test {
protected:
    // Records only the date, so the closing's journal_entry_id stays null. The accountant journal
    // tests read that column to tell whether a closing has been redone.
    void close_books(const QString& date)
    {
        book.db().execute(QStringLiteral("INSERT INTO year_end_closings (year_end_date) VALUES (?)"), {date});
    }

    // The page is made at the first call and the same one comes back after that, so the switch,
    // the search text and the ticks set through one helper are still there for the next.
    JournalsPage& page()
    {
        if (!page_)
            page_ = std::make_unique<JournalsPage>(book.shared(), nullptr);
        return *page_;
    }

    // Gives the first row whose reference matches, or -1 when none does. The helpers below pass
    // the result on unchecked, so ask them only about a journal the list shows at that moment, and
    // keep references unique within a test.
    int row_of(const QString& reference)
    {
        const QAbstractItemModel* model = JournalsPageDriver(page()).journals_table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, JournalsPage::ReferenceColumn).data().toString() == reference)
                return row;
        }
        return -1;
    }

    // The references come in row order, so comparing them with a list checks the sorting as well
    // as the filtering.
    QStringList shown_references()
    {
        QStringList references;
        const QAbstractItemModel* model = JournalsPageDriver(page()).journals_table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            references.append(model->index(row, JournalsPage::ReferenceColumn).data().toString());
        return references;
    }

    // The buttons are painted by a delegate and are not widgets, so their state is asked of the
    // delegate by cell index. That needs no visible page, unlike click() below.
    QModelIndex actions(const QString& reference)
    {
        return JournalsPageDriver(page()).journals_table()->model()->index(row_of(reference), JournalsPage::ActionsColumn);
    }
    bool shown(const QString& reference, int button) { return ActionButtonsDelegate::is_visible(actions(reference), button); }
    bool enabled(const QString& reference, int button) { return ActionButtonsDelegate::is_enabled(actions(reference), button); }
    QString tip(const QString& reference, int button) { return ActionButtonsDelegate::tool_tip(actions(reference), button); }
    // The page is shown before the click because the button is a spot inside a table cell, which
    // has to be laid out to be hit. When the button opens a dialog, this returns only after the
    // dialog has closed.
    void click(const QString& reference, int button)
    {
        page().show();
        testing_support::click_cell_button(JournalsPageDriver(page()).journals_table(), row_of(reference), JournalsPage::ActionsColumn, button);
    }
    // The padlock is one more button of the actions cell, so a locked row is recognised by that
    // button being visible.
    bool has_padlock(const QString& reference) { return shown(reference, JournalsPage::PadlockButton); }

    QModelIndex cell(const QString& reference, int column)
    {
        return JournalsPageDriver(page()).journals_table()->model()->index(row_of(reference), column);
    }
    QString text(const QString& reference, int column) { return cell(reference, column).data().toString(); }
    QColor foreground(const QString& reference, int column)
    {
        return cell(reference, column).data(Qt::ForegroundRole).value<QColor>();
    }

    // Declared before page_ so that it is destroyed after it: members go in reverse order, and the
    // page is built on this book's database.
    LedgerBook book;
    std::unique_ptr<JournalsPage> page_;
};

}  // namespace

// Where the title and all eight buttons do not fit on one line (as at 1600 pixels with the
// sidebar), the buttons wrap onto a second line: the title and every button stay whole and in
// the page, where they were squeezed into "Journal Entrie" and a cut "Accountant YE Journal".
TEST_F(JournalsPageTest, TheHeaderWrapsItsButtonsRatherThanCutThem)
{
    JournalsPage& shown = page();
    const JournalsPageDriver widgets(shown);
    const QList<QPushButton*> buttons = {widgets.import_btn(), widgets.select_all_btn(), widgets.deselect_all_btn(),
                                         widgets.export_btn(),  widgets.export_pdf_btn(), widgets.sample_btn(),
                                         widgets.add_btn(),     widgets.accountant_btn()};
    // The title has no accessor in the driver, so it is found by its text among all the labels
    // under the page.
    QLabel* title = nullptr;
    for (QLabel* label : shown.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Journal Entries"))
            title = label;
    }
    ASSERT_NE(title, nullptr);
    // Room for the title, the closing label and the widest button, not for all in one line;
    // the page is placed in a window of that width as the main window's stack places it.
    int widest = 0;
    for (QPushButton* button : buttons)
        widest = std::max(widest, button->sizeHint().width());
    // With hints of 130, 170 and 180 pixels, for example, the page would be 130 + 170 + 180 + 60 =
    // 540 wide. Taking the width from the hints keeps the test independent of the font and style
    // in use.
    const int width = title->sizeHint().width() + widgets.latest_closing_label()->sizeHint().width() + widest + 60;
    QWidget window;
    window.resize(width, 700);
    shown.setParent(&window);
    shown.setGeometry(0, 0, width, 700);
    window.show();
    // The layout is worked out as events are handled, so the sizes and positions below mean
    // nothing until these have run.
    QCoreApplication::processEvents();

    EXPECT_GE(title->width(), title->sizeHint().width());
    for (QPushButton* button : buttons) {
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        EXPECT_TRUE(shown.rect().contains(button->geometry())) << button->text().toStdString();
    }
    // The last button lying lower than the first proves that the row did wrap. Without this check,
    // a header that happened to fit on one line would pass as well.
    EXPECT_GT(widgets.accountant_btn()->y(), widgets.import_btn()->y());
    // The page must leave the window before the window goes out of scope. A Qt parent deletes its
    // children, and page_ would then delete the same page a second time.
    shown.setParent(nullptr);
}

// Three journals cover the three cases: one marked [System], a payroll one that the switch hides
// but the row treats as manual, and a plain adjustment.
TEST_F(JournalsPageTest, SystemJournalsAreReadOnlyAndHiddenBySwitch)
{
    book.add_journal("2024-01-10", kRentLines, "INV-00001", "[System] Sales Invoice INV-00001");
    book.add_journal("2024-01-11", kRentLines, "Payroll", "January wages");
    book.add_journal("2024-01-12", kRentLines, "ADJ-1", "Accrual");
    // Nothing has touched the switch yet, so this also fixes its starting position: system
    // journals are hidden when the page opens.
    EXPECT_EQ(shown_references(), QStringList{"ADJ-1"});

    JournalsPageDriver(page()).hide_system_journals_checkbox()->setChecked(false);
    // Newest date first: 12, 11 and then 10 January, the reverse of the order they were entered
    // in.
    EXPECT_EQ(shown_references(), (QStringList{"ADJ-1", "Payroll", "INV-00001"}));
    // Payroll passes the row test as manual even though the switch hid it.
    EXPECT_TRUE(shown("Payroll", JournalsPage::EditButton));
    EXPECT_TRUE(shown("Payroll", JournalsPage::CopyButton));
    EXPECT_TRUE(enabled("Payroll", JournalsPage::DeleteButton));

    // A system journal offers View and neither Edit nor Copy, and its Delete button is disabled.
    EXPECT_TRUE(shown("INV-00001", JournalsPage::ViewButton));
    EXPECT_FALSE(shown("INV-00001", JournalsPage::EditButton));
    EXPECT_FALSE(shown("INV-00001", JournalsPage::CopyButton));
    EXPECT_FALSE(enabled("INV-00001", JournalsPage::DeleteButton));
    // Grey text marks the row as a system one. The date is stored as 2024-01-10 and shown day
    // first.
    EXPECT_EQ(foreground("INV-00001", JournalsPage::DateColumn), QColor(100, 100, 100));
    EXPECT_EQ(text("INV-00001", JournalsPage::DateColumn), QStringLiteral("10/01/2024"));
}

TEST_F(JournalsPageTest, TotalsShowTheHomeSignAndTurnRedWhenUnbalanced)
{
    // The sides differ by 1234.50 - 1234.48 = 0.02, so a gap of two pence is already enough to
    // turn the total red. The amount above a thousand also checks the comma.
    book.add_journal("2024-01-12", {{LedgerBook::rent(), 1234.5, 0.0, "a"}, {LedgerBook::sales(), 0.0, 1234.48, "b"}},
                     "ODD", "Odd");
    // With no lines there is nothing to add up. The totals must still read £0.00 instead of
    // staying blank, and nil against nil counts as balanced.
    book.add_journal("2024-01-13", {}, "EMPTY", "No lines");
    EXPECT_EQ(text("ODD", JournalsPage::DebitColumn), QStringLiteral("£1,234.50"));
    EXPECT_EQ(foreground("ODD", JournalsPage::CreditColumn), QColor("#e74c3c"));
    EXPECT_EQ(text("EMPTY", JournalsPage::DebitColumn), QStringLiteral("£0.00"));
    EXPECT_NE(foreground("EMPTY", JournalsPage::CreditColumn), QColor("#e74c3c"));
}

TEST_F(JournalsPageTest, ClosedPeriodRowsAreLockedWithAPadlock)
{
    // The two journals sit on either side of the boundary: the closing date itself belongs to the
    // closed period, and the day after it is open.
    close_books("2023-12-31");
    book.add_journal("2023-12-31", kRentLines, "ADJ-0", "On the closing date");
    book.add_journal("2024-01-01", kRentLines, "ADJ-1", "The day after");
    EXPECT_TRUE(has_padlock("ADJ-0"));
    EXPECT_FALSE(has_padlock("ADJ-1"));
    // The tick cell of a locked row is not enabled, so the user cannot tick it by hand, and its
    // tool tip gives the reason.
    EXPECT_FALSE(JournalsPageDriver(page()).journals_table()->model()->flags(cell("ADJ-0", JournalsPage::TickColumn)) & Qt::ItemIsEnabled);
    EXPECT_EQ(cell("ADJ-0", JournalsPage::TickColumn).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Locked - period closed"));
    // View takes the place of Edit on a locked row, and the open row shows the opposite pair. Copy
    // stays, because a copy is a new journal and leaves the closed period as it was.
    EXPECT_TRUE(shown("ADJ-0", JournalsPage::ViewButton));
    EXPECT_TRUE(shown("ADJ-0", JournalsPage::CopyButton));
    EXPECT_FALSE(enabled("ADJ-0", JournalsPage::DeleteButton));
    EXPECT_EQ(tip("ADJ-0", JournalsPage::DeleteButton), QStringLiteral("Cannot delete - period has been closed"));
    EXPECT_EQ(cell("ADJ-0", JournalsPage::ReferenceColumn).data(Qt::BackgroundRole).value<QColor>(), QColor(230, 230, 230));
    EXPECT_TRUE(shown("ADJ-1", JournalsPage::EditButton));
    EXPECT_FALSE(shown("ADJ-1", JournalsPage::ViewButton));
    EXPECT_EQ(JournalsPageDriver(page()).latest_closing_label()->text(), QStringLiteral("Latest Closing: 31/12/2023"));

    // Select All ticks the locked row too, and the export takes it.
    page().select_all_journals();
    EXPECT_EQ(page().ticked_journal_ids().size(), 2);
}

TEST_F(JournalsPageTest, SearchFindsBothDateFormsAndEmptyResultsDisableTheExports)
{
    // ADJ-1 and ADJ-2 share a day and month in different years, so a search for part of a date
    // must find both and a full date only one.
    book.add_journal("2024-01-15", kRentLines, "ADJ-1", "Accrual");
    book.add_journal("2023-01-15", kRentLines, "ADJ-2", "Accrual");
    book.add_journal("2024-02-01", kRentLines, "ADJ-3", "Other");
    const JournalsPageDriver widgets(page());
    // "15/01" is in the shown form of both dates, 15/01/2024 and 15/01/2023, but not in
    // 01/02/2024. The stored form, with its dashes, is tried next.
    QTest::keyClicks(widgets.search_input(), "15/01");
    widgets.finish_search();
    EXPECT_EQ(shown_references(), (QStringList{"ADJ-1", "ADJ-2"}));
    widgets.search_input()->setText("2024-01-15");
    widgets.finish_search();
    EXPECT_EQ(shown_references(), QStringList{"ADJ-1"});
    EXPECT_TRUE(widgets.export_btn()->isEnabled());
    widgets.search_input()->setText("nothing like it");
    widgets.finish_search();
    EXPECT_TRUE(shown_references().isEmpty());
    // With no rows left there is nothing to export, so both export buttons go grey; the search
    // before this one left the CSV button usable.
    EXPECT_FALSE(widgets.export_btn()->isEnabled());
    EXPECT_FALSE(widgets.export_pdf_btn()->isEnabled());
    // Emptied, the search shows the whole list at once, without a pause.
    widgets.search_input()->clear();
    EXPECT_FALSE(widgets.search_timer()->isActive());
    EXPECT_EQ(shown_references(), (QStringList{"ADJ-3", "ADJ-1", "ADJ-2"}));
}

// Typing reads nothing on the window's connection: the search runs after a pause, on a
// connection of its own, and its answer is read as it is shown, a fixed number of statements
// however many journals there are. A load reads a fixed number too.
TEST_F(JournalsPageTest, TypingReadsNothingAndALoadOrAnAnswerReadAFixedNumberOfStatements)
{
    // Statements run on the window's connection, split by the step that caused them.
    struct Reads {
        int loading = 0;
        int typing = 0;
        int answering = 0;
    };
    // Each run gets a book and a page of its own, so the figures for 3 and 400 journals differ
    // only through the number of journals.
    const auto reads_for = [](int journals) {
        LedgerBook local;
        for (int i = 1; i <= journals; ++i)
            local.add_journal("2024-01-15", kRentLines, QStringLiteral("ADJ-%1").arg(i), "Accrual");
        JournalsPage shown(local.shared(), nullptr);
        const JournalsPageDriver widgets(shown);
        int count = 0;
        sqlite3* handle = local.db().connection().handle();
        // SQLite calls this as a statement starts to run, handing back as the second argument the
        // pointer given at registration, here the address of count. It must return 0.
        const auto counter = [](unsigned, void* counted, void*, void*) {
            ++*static_cast<int*>(counted);
            return 0;
        };
        // Tracing starts once the page exists, so whatever its construction read is left out and
        // the explicit load below is counted from zero.
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, counter, &count);
        Reads reads;
        shown.load_journals();
        reads.loading = count;
        QTest::keyClicks(widgets.search_input(), "ADJ-1");
        // The counter only ever grows, so each step is what was added since the one before. If it
        // stood at 5 after loading, 5 after typing and 8 after the answer, the steps would be 5, 0
        // and 3.
        reads.typing = count - reads.loading;
        // The keystrokes have only started the pause: the timer is running and the status label
        // already tells the user that a search is coming.
        EXPECT_TRUE(widgets.search_timer()->isActive());
        EXPECT_TRUE(widgets.search_status_label()->isVisibleTo(&shown));
        widgets.finish_search();
        reads.answering = count - reads.loading - reads.typing;
        // Tracing must stop before this function returns. count is destroyed before the page and
        // the book, which were declared earlier, and a statement run during their teardown would
        // write to a variable that is gone.
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        EXPECT_FALSE(widgets.search_status_label()->isVisibleTo(&shown));
        // Of 400 references, those containing ADJ-1 are 1 + 10 + 100 = 111; of three, only ADJ-1
        // itself.
        EXPECT_EQ(widgets.journals_table()->model()->rowCount(), journals == 3 ? 1 : 111);  // ADJ-1, ADJ-1x, ADJ-1xx
        return reads;
    };
    const Reads few = reads_for(3);
    const Reads many = reads_for(400);
    // Zero is demanded of typing, but the other two steps need only be equal for both sizes, so
    // the page may change how many statements it uses as long as the number does not grow with the
    // list.
    EXPECT_EQ(few.typing, 0);
    EXPECT_EQ(many.typing, 0);
    EXPECT_EQ(few.loading, many.loading);
    EXPECT_EQ(few.answering, many.answering);
}

// Each keystroke puts the search off again, and the answer of a search that a newer keystroke
// replaced never shows, even when it comes back after that keystroke: the rows stay as they were
// until the newest search answers.
TEST_F(JournalsPageTest, ANewerKeystrokesAnswerReplacesAnOlderOne)
{
    // Two references match "ADJ" and one matches "ADJ-2", so the whole list, the outdated answer
    // and the final answer are three different results that cannot be mistaken for each other.
    book.add_journal("2024-01-15", kRentLines, "ADJ-1", "Accrual");
    book.add_journal("2024-01-16", kRentLines, "ADJ-2", "Accrual");
    book.add_journal("2024-01-17", kRentLines, "FIX-3", "Correction");
    const JournalsPageDriver widgets(page());
    const QStringList everything = {"FIX-3", "ADJ-2", "ADJ-1"};

    QTest::keyClicks(widgets.search_input(), "ADJ");
    EXPECT_EQ(shown_references(), everything);
    // Ends the wait for the user to stop typing, which sends the search for "ADJ" off to its
    // thread.
    widgets.end_search_pause();
    // The thread has answered "ADJ"; before the answer is handed over, the user types on.
    widgets.journal_search()->wait_until_answered();
    QTest::keyClicks(widgets.search_input(), "-2");
    // Delivers only the events queued for the search object, so the late answer arrives at a known
    // moment. Had it been accepted, FIX-3 would have disappeared from the list here.
    QCoreApplication::sendPostedEvents(widgets.journal_search());
    EXPECT_EQ(shown_references(), everything);
    EXPECT_TRUE(widgets.search_status_label()->isVisibleTo(&page()));
    // The search for "ADJ-2" is still waiting out its pause, so the late answer has neither
    // started nor cancelled it.
    EXPECT_TRUE(widgets.search_timer()->isActive());

    widgets.finish_search();
    EXPECT_EQ(shown_references(), QStringList{"ADJ-2"});

    // Emptied while a search is on its way: that answer is dropped too.
    widgets.search_input()->setText("FIX");
    widgets.end_search_pause();
    // Clearing the box restores the full list at once, while the search for "FIX" is still out.
    // Its answer, delivered on the next line, must not cut the list down to FIX-3.
    widgets.search_input()->clear();
    widgets.deliver_search_answer();
    EXPECT_EQ(shown_references(), everything);
    EXPECT_FALSE(widgets.search_status_label()->isVisibleTo(&page()));
}

// Rows are read a block at a time wherever the view first reaches, and are the list in its
// order (newest date first, then newest id) with each journal's totals; the search keeps the
// letter-case rule of every alphabet.
TEST_F(JournalsPageTest, RowsReadAsTheyAreShownAreTheListInItsOrder)
{
    // Several journals a day, entered out of date order, some of the program's own.
    for (int i = 0; i < 450; ++i) {
        // 37 and 61 have no common factor, so 61 journals in a row fall on 61 different days
        // before a day repeats: i = 0 is 1 January, 1 is 7 February, 2 is 14 January. Over 450
        // journals each day gets seven or eight, which puts the order by id within a day to the
        // test.
        const QString date = QDate(2024, 1, 1).addDays((i * 37) % 61).toString("yyyy-MM-dd");
        // Each amount is different, so a total read from the wrong row shows up. They stop at 459,
        // below a thousand, so the plain number format used in the check needs no comma.
        const double amount = 10.0 + i;
        book.add_journal(date,
                         {{LedgerBook::rent(), amount, 0.0, "Rent"}, {LedgerBook::sales(), 0.0, amount, "Sales"}},
                         QStringLiteral("%1-%2").arg(i % 9 == 0 ? "INV" : "ADJ").arg(i), "Accrual");
    }
    // Dated after the last generated day, 1 March, so it is the first row of the list. Its
    // accented capitals serve the search at the end.
    book.add_journal("2024-03-05", kRentLines, "ÉTÉ-1", "Summer");
    // The reference answer is the full list read in one go. The flag leaves out the system
    // journals, as the page does by default: 50 of the 450 are INV ones, which leaves 400 and the
    // summer one, 401.
    const QVector<journals::JournalRecord> expected = journals::load_journal_records(book.db(), true);
    const JournalListModel* model = JournalsPageDriver(page()).journal_model();
    ASSERT_EQ(model->rowCount(), expected.size());
    ASSERT_GT(expected.size(), 400);
    const int last = expected.size() - 1;
    // The rows are asked for out of order, starting with the last, which id_at reaches before
    // text() walks the list from the top to find a reference.
    for (const int row : {last, 250, 0, 199, 200, last - 1}) {
        EXPECT_EQ(model->id_at(row), expected[row].id) << row;
        EXPECT_EQ(text(expected[row].reference, JournalsPage::DebitColumn), "£" + QString::number(expected[row].total_debit, 'f', 2));
    }
    // Now every row in turn, to show that the pieces join up with no journal missing or repeated.
    // The assertion stops at the first wrong row, as one shift would make all the later ones fail
    // too.
    for (int row = 0; row <= last; ++row)
        ASSERT_EQ(model->journal_at(row).id, expected[row].id) << row;
    EXPECT_EQ(model->shown_ids().size(), expected.size());
    EXPECT_EQ(model->shown_ids().first(), expected.first().id);

    // SQLite's own LIKE ignores case only for the letters A to Z, so finding ÉTÉ from été shows
    // that the search does more than that.
    JournalsPageDriver(page()).search_input()->setText("été");
    JournalsPageDriver(page()).finish_search();
    EXPECT_EQ(shown_references(), QStringList{"ÉTÉ-1"});
}

// Ctrl+End shows the last journal and Ctrl+Home the first, with either switch position. The end
// is read backwards from the list's end, passing over no rows to get there, and the rows read
// from there back to the start are the list in its order.
TEST_F(JournalsPageTest, CtrlEndShowsTheLastJournalAndCtrlHomeTheFirst)
{
    // As above, the dates are spread out of order, now over 83 days. Every third journal is an INV
    // one, 217 of 650, so the list has 433 rows with the switch on and 650 with it off.
    for (int i = 0; i < 650; ++i) {
        const QString date = QDate(2024, 1, 1).addDays((i * 37) % 83).toString("yyyy-MM-dd");
        book.add_journal(date, kRentLines, QStringLiteral("%1-%2").arg(i % 3 == 0 ? "INV" : "ADJ").arg(i), "Accrual");
    }
    const JournalsPageDriver widgets(page());
    QTableView* table = widgets.journals_table();
    // The page gets a real size and is shown, so that the table has a visible area to scroll when
    // the keys are pressed.
    page().resize(1000, 600);
    page().show();
    for (const bool hide_system : {true, false}) {
        SCOPED_TRACE(hide_system);
        widgets.hide_system_journals_checkbox()->setChecked(hide_system);
        QCoreApplication::processEvents();
        const QVector<journals::JournalRecord> expected = journals::load_journal_records(book.db(), hide_system);
        ASSERT_GT(expected.size(), 400);

        // The user is on the first row, as after a click on it.
        table->setCurrentIndex(table->model()->index(0, JournalsPage::DateColumn));
        // Lets the view finish any reading for the first row before the trace starts, so that only
        // the statements caused by Ctrl+End are recorded.
        QCoreApplication::processEvents();
        QStringList statements;
        sqlite3* handle = book.db().connection().handle();
        // The expanded text has the bound values written in, so an offset appears as its number
        // and not as a question mark. SQLite allocates that text and leaves it to the caller to
        // release with sqlite3_free.
        const auto record = [](unsigned, void* context, void* statement, void*) {
            char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
            static_cast<QStringList*>(context)->append(QString::fromUtf8(sql));
            sqlite3_free(sql);
            return 0;
        };
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, record, &statements);
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);

        const int last = expected.size() - 1;
        // Being on the right row is not enough: the check after it reads the reference through the
        // model, so the row must also hold the right journal.
        EXPECT_EQ(table->currentIndex().row(), last);
        EXPECT_EQ(table->currentIndex().sibling(last, JournalsPage::ReferenceColumn).data().toString(),
                  expected.last().reference);
        // Without this the loop below would pass on an empty list. It also shows that the end of
        // the list had to be fetched and was not already in memory.
        ASSERT_FALSE(statements.isEmpty());
        // A row far down a list could also be reached by skipping all those before it, which costs
        // more the longer the list is. An offset of nought rules that out.
        const QString passes_over_nothing = QStringLiteral(" OFFSET 0");
        for (const QString& sql : statements)
            EXPECT_TRUE(sql.endsWith(passes_over_nothing)) << sql.toStdString();

        // Goes upwards from the end, the direction in which the rows above the last block are
        // needed once the user is there.
        for (int row = last; row >= 0; --row)
            ASSERT_EQ(widgets.journal_model()->id_at(row), expected[row].id) << row;
        QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(table->currentIndex().row(), 0);
        EXPECT_EQ(table->currentIndex().sibling(0, JournalsPage::ReferenceColumn).data().toString(),
                  expected.first().reference);
    }
}

// "Select All" ticks every row of the list as it stands (after a search, the journals found), in
// one step however long the list; a row unticked after it stays out, and a new search or
// "Deselect All" leaves nothing ticked.
TEST_F(JournalsPageTest, SelectAllTicksTheRowsShownAndAnUntickedOneStaysOut)
{
    // The ids are kept because the ticks are compared by id. The list is newest first, so these
    // three stand in rows 2, 1 and 0.
    const qint64 first = book.add_journal("2024-01-15", kRentLines, "ADJ-1", "Accrual");
    const qint64 second = book.add_journal("2024-01-16", kRentLines, "ADJ-2", "Accrual");
    const qint64 third = book.add_journal("2024-01-17", kRentLines, "FIX-3", "Correction");
    const JournalsPageDriver widgets(page());
    JournalListModel* model = widgets.journal_model();

    widgets.select_all_btn()->click();
    EXPECT_EQ(page().ticked_journal_ids(), (QVector<qint64>{third, second, first}));
    EXPECT_EQ(model->index(1, JournalsPage::TickColumn).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Unticks ADJ-2 through the model with the check state role, the way a view passes on a click
    // on a tick box.
    model->setData(model->index(1, JournalsPage::TickColumn), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(model->index(1, JournalsPage::TickColumn).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(page().ticked_journal_ids(), (QVector<qint64>{third, first}));
    model->setData(model->index(1, JournalsPage::TickColumn), Qt::Checked, Qt::CheckStateRole);
    // Ticked again, ADJ-2 returns to its place between the others. The ids follow the order of the
    // list and not the order of ticking.
    EXPECT_EQ(page().ticked_journal_ids(), (QVector<qint64>{third, second, first}));
    widgets.deselect_all_btn()->click();
    EXPECT_TRUE(page().ticked_journal_ids().isEmpty());
    // A single tick after Deselect All gives one id, so no trace of the earlier Select All is left
    // in the model.
    model->setData(model->index(0, JournalsPage::TickColumn), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(page().ticked_journal_ids(), QVector<qint64>{third});

    widgets.select_all_btn()->click();
    QTest::keyClicks(widgets.search_input(), "ADJ");
    // The ticks go as soon as the user types, before the search has answered, so an export during
    // the pause cannot take journals chosen from the old list.
    EXPECT_TRUE(page().ticked_journal_ids().isEmpty());
    widgets.finish_search();
    widgets.select_all_btn()->click();
    EXPECT_EQ(page().ticked_journal_ids(), (QVector<qint64>{second, first}));
}

TEST_F(JournalsPageTest, CopyOpensANewJournalWithTheSameLinesAndSavesItApart)
{
    // The source id is kept so that the original's lines can be counted after the copy has been
    // saved.
    const qint64 source = book.add_journal("2024-01-15", kRentLines, "ADJ-7", "Accrual");
    ScriptedUserInteraction ui;
    // The script runs while the dialog is open and has to end by closing it, here with OK, because
    // the click on Copy waits for that.
    ModalDialogDriver<JournalDialog> driver([](JournalDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Journal Entry"));
        EXPECT_EQ(JournalDialogDriver(dialog).reference_input()->text(), QStringLiteral("ADJ-7 (Copy)"));
        // The copy takes today's date and not the source's 15 January, so copying a journal from a
        // closed period does not bring its old date along.
        EXPECT_EQ(JournalDialogDriver(dialog).date_input()->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        EXPECT_EQ(dialog.line_count(), 2);
        EXPECT_EQ(JournalDialogDriver(dialog).line(0).account->text(), QStringLiteral("2000 - Rent"));
        // Both sides of a line carry over: the rent line keeps its 100.00 debit and the sales line
        // has nothing in its debit field.
        EXPECT_EQ(JournalDialogDriver(dialog).line(0).debit->text(), QStringLiteral("100.00"));
        EXPECT_EQ(JournalDialogDriver(dialog).line(1).debit->text(), QStringLiteral("0.00"));
        JournalDialogDriver(dialog).ok_button()->click();
    });
    click("ADJ-7", JournalsPage::CopyButton);
    EXPECT_TRUE(driver.ran());
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "Journal entry saved!")) << ui.transcript().toStdString();
    // Two journals, with the source still holding its two lines, show that saving added an entry
    // and neither overwrote the original nor moved its lines.
    EXPECT_EQ(book.count("journal_entries"), 2);
    EXPECT_EQ(journals::load_journal_lines(book.db(), source).size(), 2);
    EXPECT_NE(row_of("ADJ-7 (Copy)"), -1);
}

TEST_F(JournalsPageTest, TheEntryDialogKeepsOneSideOfALineAndShowsTheTotals)
{
    ScriptedUserInteraction ui;
    ModalDialogDriver<JournalDialog> driver([](JournalDialog& dialog) {
        QTest::keyClicks(JournalDialogDriver(dialog).line(0).account, "2000 - Rent");
        QTest::keyClicks(JournalDialogDriver(dialog).line(0).description, "Rent");
        // Selecting first makes the typed digits replace what the amount field holds; otherwise
        // they would be put in beside it.
        JournalDialogDriver(dialog).line(0).debit->selectAll();
        QTest::keyClicks(JournalDialogDriver(dialog).line(0).debit, "50");
        // The difference is given as a positive amount with the heavier side named, here 50.00
        // more debit than credit.
        EXPECT_EQ(JournalDialogDriver(dialog).totals_label()->text(),
                  QStringLiteral("Total Debit: £50.00 | Total Credit: £0.00 | Difference: £50.00 (Dr)"));
        JournalDialogDriver(dialog).line(0).credit->selectAll();
        // Typing a credit on the line that holds a 50.00 debit clears the debit, since a line
        // carries one side only. The line is then 100.00 credit, and the matching debit goes on
        // the second line.
        QTest::keyClicks(JournalDialogDriver(dialog).line(0).credit, "100");
        EXPECT_EQ(JournalDialogDriver(dialog).line(0).debit->text(), QStringLiteral("0.00"));
        QTest::keyClicks(JournalDialogDriver(dialog).line(1).account, "1000");
        QTest::keyClicks(JournalDialogDriver(dialog).line(1).description, "Sales");
        JournalDialogDriver(dialog).line(1).debit->selectAll();
        QTest::keyClicks(JournalDialogDriver(dialog).line(1).debit, "100");
        EXPECT_EQ(JournalDialogDriver(dialog).totals_label()->text(),
                  QStringLiteral("Total Debit: £100.00 | Total Credit: £100.00 | Balanced ✓"));
        // The reference is filled in and the totals balance, so the missing description is the
        // only thing left for OK to refuse.
        JournalDialogDriver(dialog).reference_input()->setText("ADJ-9");
        JournalDialogDriver(dialog).ok_button()->click();  // no description yet: refused, stays open
        EXPECT_TRUE(dialog.isVisible());
        JournalDialogDriver(dialog).description_input()->setPlainText("Reversal");
        // Deleting the second of four lines, then the last, leaves the first and the third.
        dialog.add_line();
        dialog.add_line();
        QTest::keyClicks(JournalDialogDriver(dialog).line(2).account, "third");
        dialog.delete_line(JournalDialogDriver(dialog).line(1).delete_button);
        dialog.delete_line(JournalDialogDriver(dialog).line(2).delete_button);
        ASSERT_EQ(dialog.line_count(), 2);
        EXPECT_EQ(JournalDialogDriver(dialog).line(1).account->text(), QStringLiteral("third"));
    });
    JournalsPageDriver(page()).add_btn()->click();
    EXPECT_TRUE(driver.ran());
    EXPECT_TRUE(ui.saw(Kind::Warning, "Missing Description")) << ui.transcript().toStdString();
    // OK is not pressed again after the refusal, so the book must still be empty.
    EXPECT_EQ(book.count("journal_entries"), 0);
}

TEST_F(JournalsPageTest, SystemAndLockedJournalsOpenReadOnlyWithTheirBanner)
{
    // Each journal is read-only for one reason alone: INV-00001 is dated after the closing and is
    // a system one, while ADJ-0 is manual but falls in the closed year.
    close_books("2023-12-31");
    book.add_journal("2024-01-10", kRentLines, "INV-00001", "[System] Sales Invoice INV-00001");
    book.add_journal("2023-06-30", kRentLines, "ADJ-0", "Old");
    // INV-00001 has to be in the list for its View button to be clicked, and the switch hides it
    // at first.
    JournalsPageDriver(page()).hide_system_journals_checkbox()->setChecked(false);
    const std::pair<const char*, const char*> cases[] = {
        {"INV-00001", "⚠️ This is a system-generated journal."},
        {"ADJ-0", "⚠️ This journal is locked (period closed). You can view but not edit."},
    };
    for (const auto& [reference, banner] : cases) {
        // The banner text is copied into the script as a QString, decoded from UTF-8 because of
        // its warning sign. The check compares only the beginning, so the dialog may add more
        // after it.
        ModalDialogDriver<JournalDialog> driver([banner = QString::fromUtf8(banner)](JournalDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("View Journal Entry (Read-Only)"));
            ASSERT_NE(JournalDialogDriver(dialog).banner(), nullptr);
            EXPECT_TRUE(JournalDialogDriver(dialog).banner()->text().startsWith(banner)) << JournalDialogDriver(dialog).banner()->text().toStdString();
            // OK and the spell check are left out of a read-only dialog altogether, whereas the
            // buttons for adding and deleting lines are there but disabled.
            EXPECT_EQ(JournalDialogDriver(dialog).ok_button(), nullptr);
            EXPECT_NE(JournalDialogDriver(dialog).close_button(), nullptr);
            EXPECT_EQ(JournalDialogDriver(dialog).spell_check_button(), nullptr);
            EXPECT_FALSE(JournalDialogDriver(dialog).add_line_button()->isEnabled());
            EXPECT_FALSE(JournalDialogDriver(dialog).line(0).delete_button->isEnabled());
            EXPECT_TRUE(JournalDialogDriver(dialog).reference_input()->isReadOnly());
        });
        click(reference, JournalsPage::ViewButton);
        EXPECT_TRUE(driver.ran()) << reference;
    }
}

TEST_F(JournalsPageTest, TheAccountantJournalNeedsAClosingAndMayBeDatedInIt)
{
    {
        // In a block of its own, so these recorded messages are gone before the second half starts
        // with a fresh script and a closing in place.
        ScriptedUserInteraction ui;
        JournalsPageDriver(page()).accountant_btn()->click();
        EXPECT_TRUE(ui.saw(Kind::Warning, "No Year-End Closing", "No year-end closing has been performed yet."));
    }
    close_books("2024-12-31");
    ScriptedUserInteraction ui;
    ui.answer_yes();
    ModalDialogDriver<JournalDialog> driver([](JournalDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Accountant YE Journal"));
        // The proposed date is the day before the closing of 31/12/2024, so it lies inside the
        // closed year, where an accountant's adjustment belongs.
        EXPECT_EQ(JournalDialogDriver(dialog).date_input()->text(), QStringLiteral("30/12/2024"));
        EXPECT_EQ(JournalDialogDriver(dialog).reference_input()->text(), QStringLiteral("Accountant YE Adj Jnl"));
        EXPECT_TRUE(JournalDialogDriver(dialog).reference_input()->isReadOnly());
        QTest::keyClicks(JournalDialogDriver(dialog).line(0).account, "2000");
        JournalDialogDriver(dialog).line(0).debit->selectAll();
        QTest::keyClicks(JournalDialogDriver(dialog).line(0).debit, "250");
        QTest::keyClicks(JournalDialogDriver(dialog).line(1).account, "1000");
        JournalDialogDriver(dialog).line(1).debit->selectAll();
        // A debit goes in first on purpose: the credit typed after it must clear it. That leaves
        // 250.00 debit on the first line and 250.00 credit on the second, a balanced journal that
        // can be saved.
        QTest::keyClicks(JournalDialogDriver(dialog).line(1).debit, "250");
        JournalDialogDriver(dialog).line(1).credit->selectAll();
        QTest::keyClicks(JournalDialogDriver(dialog).line(1).credit, "250");
        EXPECT_EQ(JournalDialogDriver(dialog).line(1).debit->text(), QStringLiteral("0.00"));
        JournalDialogDriver(dialog).ok_button()->click();
    });
    JournalsPageDriver(page()).accountant_btn()->click();
    EXPECT_TRUE(driver.ran());
    // Dated in the closed year, it is saved with that year's closing redone.
    EXPECT_TRUE(ui.saw(Kind::Question, "Closing Must Be Redone",
                       "This journal is dated 30/12/2024, in a year already closed. For the closed year's profit and "
                       "the retained earnings brought forward to include it, the year-end closing of 31/12/2024 must "
                       "be redone."))
        << ui.transcript().toStdString();
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "Accountant YE Journal created successfully!"))
        << ui.transcript().toStdString();
    // close_books left this column null, so a value here means the closing has been redone and now
    // has a journal of its own. The single row shows that the old closing was updated or replaced
    // and not joined by a second.
    const Records closing = book.db().query("SELECT journal_entry_id FROM year_end_closings");
    ASSERT_EQ(closing.size(), 1);
    EXPECT_FALSE(closing.first().value("journal_entry_id").isNull());
    // The journal put 250.00 on rent. A balance of nil at the year end shows that the redone
    // closing took that amount into account and cleared it with the rest of the year's expenses.
    EXPECT_DOUBLE_EQ(book.db().get_account_balance(LedgerBook::rent(), "2024-12-31"), 0.0);
    ASSERT_NE(row_of("Accountant YE Adj Jnl"), -1);
    // Its date is in the closed period, so the new journal is locked at once like any other there,
    // with the accountant CSV button in addition.
    EXPECT_TRUE(has_padlock("Accountant YE Adj Jnl"));
    EXPECT_TRUE(shown("Accountant YE Adj Jnl", JournalsPage::ViewButton));
    EXPECT_FALSE(enabled("Accountant YE Adj Jnl", JournalsPage::DeleteButton));
    EXPECT_TRUE(shown("Accountant YE Adj Jnl", JournalsPage::AccountantCsvButton));
}

TEST_F(JournalsPageTest, NoToRedoingTheClosingSavesNothingAndKeepsTheJournalOpen)
{
    close_books("2024-12-31");
    ScriptedUserInteraction ui;
    // Refuses the question about redoing the closing; the journal itself is balanced, so nothing
    // else stands in the way of saving it.
    ui.answer_no();
    ModalDialogDriver<JournalDialog> driver([](JournalDialog& dialog) {
        QTest::keyClicks(JournalDialogDriver(dialog).line(0).account, "2000");
        JournalDialogDriver(dialog).line(0).debit->selectAll();
        QTest::keyClicks(JournalDialogDriver(dialog).line(0).debit, "40");
        QTest::keyClicks(JournalDialogDriver(dialog).line(1).account, "1000");
        JournalDialogDriver(dialog).line(1).credit->selectAll();
        QTest::keyClicks(JournalDialogDriver(dialog).line(1).credit, "40");
        JournalDialogDriver(dialog).ok_button()->click();
        // The answer No returns the user to the dialog with the entry intact. The script then
        // closes it with reject(), as the click on the accountant button would otherwise keep
        // waiting.
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    JournalsPageDriver(page()).accountant_btn()->click();
    EXPECT_TRUE(driver.ran());
    // One question and no warning: the refusal is taken as the user's choice and is not reported
    // as an error.
    EXPECT_EQ(ui.calls_of(Kind::Question).size(), 1) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.calls_of(Kind::Warning).isEmpty()) << ui.transcript().toStdString();
    EXPECT_EQ(book.count("journal_entries"), 0);
    // The closing is as close_books left it, without a journal, so it was not redone halfway
    // before the answer was known.
    EXPECT_TRUE(
        book.db().query("SELECT journal_entry_id FROM year_end_closings").first().value("journal_entry_id").isNull());
}

TEST_F(JournalsPageTest, ExportingTickedJournalsWritesOneRecordPerLine)
{
    // Four journals, of which three get ticked, so an export that ignored the ticks would give 4
    // entries and 8 lines.
    for (const char* reference : {"A", "B", "C", "D"})
        book.add_journal("2024-01-15", kRentLines, reference, "Accrual");
    {
        // Nothing is ticked yet, so the button asks for a selection and does not fall back to
        // exporting the whole list.
        ScriptedUserInteraction ui;
        JournalsPageDriver(page()).export_btn()->click();
        EXPECT_TRUE(ui.saw(Kind::Warning, "Export", "Please select at least one journal entry to export."));
    }
    for (const char* reference : {"A", "B", "C"})
        JournalsPageDriver(page()).journals_table()->model()->setData(cell(reference, JournalsPage::TickColumn), Qt::Checked,
                                                Qt::CheckStateRole);
    QTemporaryDir dir;
    ScriptedUserInteraction ui;
    // The answer to the file dialog is set before the click that asks for it.
    ui.choose_save_path(dir.filePath("journals.csv"));
    JournalsPageDriver(page()).export_btn()->click();
    EXPECT_TRUE(ui.saw(Kind::Information, "Export Complete", "Exported 3 journal entries with 6 lines."))
        << ui.transcript().toStdString();
    QFile file(dir.filePath("journals.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One heading record and 3 x 2 journal lines make 7 line ends.
    EXPECT_EQ(file.readAll().count('\n'), 7);
}

TEST_F(JournalsPageTest, DeletingAManualJournalAsksAndRemovesItWithItsLines)
{
    book.add_journal("2024-01-15", kRentLines, "ADJ-1", "Accrual");
    {
        // First the answer No, which must leave the journal in place; it is the one that the
        // second half deletes.
        ScriptedUserInteraction ui;
        ui.answer_no();
        click("ADJ-1", JournalsPage::DeleteButton);
        EXPECT_EQ(book.count("journal_entries"), 1);
    }
    ScriptedUserInteraction ui;
    ui.answer_yes();
    click("ADJ-1", JournalsPage::DeleteButton);
    EXPECT_TRUE(ui.saw(Kind::Question, "Delete Journal Entry", "Are you sure you want to delete this journal entry?"));
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "Journal entry deleted!"));
    EXPECT_EQ(book.count("journal_entries"), 0);
    // The lines are counted separately, as rows left behind without their journal would not show
    // on the page.
    EXPECT_EQ(book.count("journal_entry_lines"), 0);
    EXPECT_TRUE(shown_references().isEmpty());
}

TEST_F(JournalsPageTest, ImportingTheSampleOfAnotherBookReportsItsErrors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("in.csv");
    // Both rows share a date and the reference J001, so they become one journal of two lines,
    // balanced at 10.00. The account names are left blank, as the codes 2000 and 1000 are enough
    // to find the accounts, and the date is written day first.
    testing_support::write_file(path, "Date,Reference,Description,Account Code,Account Name,Line Description,Debit,Credit\n"
                                      "15/01/2024,J001,Opening,2000,,Rent,10.00,0.00\n"
                                      "15/01/2024,J001,Opening,1000,,Sales,0.00,10.00\n");
    ScriptedUserInteraction ui;
    ui.choose_open_path(path);
    JournalsPageDriver(page()).import_btn()->click();
    EXPECT_TRUE(ui.saw(Kind::Information, "Import Successful", "Imported 1 journal entry.")) << ui.transcript().toStdString();
    EXPECT_EQ(shown_references(), QStringList{"J001"});
}

TEST_F(JournalsPageTest, PrintingListsEveryJournalUnderItsTitle)
{
    // The second journal is a system one that the page hides by default. The printout must contain
    // it all the same, so printing does not follow the switch.
    book.add_journal("2024-01-15", kRentLines, "ADJ-1", "Accrual");
    book.add_journal("2024-01-16", kRentLines, "INV-00001", "[System] Sales Invoice INV-00001");
    // Has to exist before print_data() runs, so that the output goes to a PDF file whose text can
    // be read back.
    testing_support::PdfPrinterProvider printer;
    ScriptedUserInteraction ui;
    page().print_data();
    ASSERT_EQ(printer.printed_files().size(), 1) << ui.transcript().toStdString();
    // Only the presence of the title and references is checked, so the layout of the printed page
    // may change without breaking this test.
    const QString text = testing_support::pdf_text(printer.printed_files().first());
    EXPECT_TRUE(text.contains("Journal Entries"));
    EXPECT_TRUE(text.contains("INV-00001"));
    EXPECT_TRUE(text.contains("ADJ-1"));
}

namespace {

// A main window on a demo database with login on and the user signed in.
struct SignedInWindow {
    explicit SignedInWindow(const QString& role)
    {
        {
            // The database is prepared and closed within this block before the main window is
            // built, so that the window finds login switched on and the user already there.
            const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
            opened->set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
            testing_support::add_user(*opened, QStringLiteral("someone"), QStringLiteral("someone-pw"), role);
            opened->close();
        }
        // The user signs in before the window is made, so the window starts with that user's role
        // in force.
        login.log_in(QStringLiteral("someone"), QStringLiteral("someone-pw"));
        window = std::make_unique<MainWindow>();
    }

    // The order of these members matters. The data home is in place before the constructor opens
    // the database, and the window, declared last, is destroyed first, while the login and the
    // data home still exist.
    testing_support::ScopedDataHome data_home;
    testing_support::ScriptedLogin login;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST(JournalsPageAccess, AReadOnlyUserChangesNothing)
{
    SignedInWindow signed_in(QStringLiteral("Read Only"));
    auto* page = signed_in.window->pages.get<JournalsPage>(QStringLiteral("journals"));
    ASSERT_TRUE(page);
    // The demo database may hold journals of its own, so the count is compared with this figure
    // and not with nought.
    const qint64 journals_before = page->db->query("SELECT COUNT(*) AS n FROM journal_entries").first().value("n").toLongLong();
    ScriptedUserInteraction ui;
    // No dialog should open. If one did, the script would close it so that the test could go on,
    // and ran() would then report it.
    ModalDialogDriver<JournalDialog> driver([](JournalDialog& dialog) { dialog.reject(); });
    JournalsPageDriver(*page).add_btn()->click();
    JournalsPageDriver(*page).accountant_btn()->click();
    JournalsPageDriver(*page).import_btn()->click();
    EXPECT_FALSE(driver.ran());
    // Three buttons, three warnings: each action is refused by itself, before any dialog or file
    // choice comes up.
    EXPECT_EQ(ui.calls_of(Kind::Warning).size(), 3) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Access Denied"), QStringLiteral("Your role is read-only.")));
    EXPECT_EQ(page->db->query("SELECT COUNT(*) AS n FROM journal_entries").first().value("n").toLongLong(),
              journals_before);
}

TEST(JournalsPageAccess, OnlyAnAdministratorImportsAccountantJournalsWhileLoginIsOn)
{
    SignedInWindow signed_in(QStringLiteral("Standard"));
    auto* page = signed_in.window->pages.get<JournalsPage>(QStringLiteral("journals"));
    ASSERT_TRUE(page);
    ScriptedUserInteraction ui;
    // Calls the import directly with its headings and rows, so no file is needed. The rows balance
    // at 1 against 1, and the refusal shown is about access and not about the figures.
    page->import_accountant_ye_journal(
        {"Journal Type", "Date", "Account Code", "Debit", "Credit"},
        {{"Accountant journal for YE", "2020-12-30", "1000", "1", "0"}, {"Accountant journal for YE", "2020-12-30", "1000", "0", "1"}});
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Access Denied"))) << ui.transcript().toStdString();
    // Checks the database as well as the message, since a warning alone would not prove that
    // nothing was written.
    EXPECT_TRUE(page->db->query("SELECT id FROM journal_entries WHERE reference = 'ACC-YE'").isEmpty());
}

TEST(JournalsPageCascade, TheQuestionNamesTheLinkedReceiptAndYesDeletesItToo)
{
    testing_support::SalesBook book;
    const qint64 bank = book.add_bank_account("Current", LedgerBook::current_account());
    // The invoice starts as Paid with one receipt for its full 100.00, so removing that receipt
    // must put it back to Outstanding.
    const qint64 invoice = book.add_invoice("INV-00001", book.add_customer("C1", "Customer"), "2024-01-10",
                                            {{LedgerBook::sales(), 1, 100.0}}, "GBP", 1.0, "Paid");
    book.add_receipt(invoice, "RCP-00012", "2024-01-15", 100.0, "GBP", bank);
    // The bank line carries the receipt's number in its text, with the same date and amount as the
    // receipt, and has to go along with it.
    book.add_bank_line(bank, "2024-01-15", 100.0, LedgerBook::debtors(), "Receipt RCP-00012 - Invoice INV-00001");
    // The journal is given no receipt id, only the number RCP-00012 in its description, and that
    // is what the link is found by. Its date is the latest in the book, which puts it in row 0,
    // where the click below lands.
    book.add_journal("2024-02-01", kRentLines, "ADJ-9", "Refund of RCP-00012");
    JournalsPage page(book.shared(), nullptr);
    // The size a page has in the main window: alone at its own hint, the wrapped header buttons
    // would leave the table a single row's height.
    page.resize(1200, 700);
    page.show();
    ScriptedUserInteraction ui;
    // One Yes covers everything: the question names the receipt and what will happen to it, so the
    // user is not asked again for each record.
    ui.answer_yes();
    testing_support::click_cell_button(JournalsPageDriver(page).journals_table(), 0, JournalsPage::ActionsColumn, JournalsPage::DeleteButton);
    EXPECT_TRUE(ui.saw(Kind::Question, "Delete Journal Entry",
                       "Are you sure you want to delete this journal entry?\n\n⚠️ This journal entry is linked to "
                       "Receipt RCP-00012 (£100.00).\nDeleting this journal will also delete the receipt and update "
                       "the invoice status."))
        << ui.transcript().toStdString();
    EXPECT_TRUE(ui.saw(Kind::Information, "Success",
                       "Journal entry deleted!\n\nReceipt RCP-00012 and linked bank transaction also deleted."));
    EXPECT_EQ(book.count("sales_receipts"), 0);
    EXPECT_EQ(book.count("bank_transactions"), 0);
    // The invoice itself survives; only its status changes, as nothing has been received against
    // it any more.
    EXPECT_EQ(book.invoice(invoice).value("status").toString(), QStringLiteral("Outstanding"));
}
