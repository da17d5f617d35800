// The admin page driven through its widgets.
#include "core/passwords.h"
#include "services/shell/user_accounts.h"
#include "storage/database.h"
#include "support/ledger_book.h"
#include "support/main_window_driver.h"
#include "support/modal_dialogs.h"
#include "support/scripted_login.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/user_fixtures.h"
#include "windows/admin/admin_page.h"
#include "windows/admin/customisation_tab.h"
#include "windows/admin/numbering_tab.h"
#include "windows/admin/users_tab.h"
#include "windows/admin/year_end_tab.h"
#include "windows/admin/user_dialogs.h"
#include "windows/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::LedgerBook;
using testing_support::ScopedDataHome;
using testing_support::ScriptedLogin;
using testing_support::ScriptedUserInteraction;
using testing_support::add_user;
using testing_support::stored_hash_of;
using testing_support::ModalDialogDriver;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// The titles in tab order. show_tab turns a title into its index in this list, so the order here
// has to match the page's; the first test compares the two.
const QStringList kTabs = {"Year-End Closing",   "Reset Demo",           "Chart of Accounts", "User Management",
                           "Numbering Settings", "Invoice Customization", "Archives"};

// Finds a button by object name at any depth below the page. The check is an EXPECT because
// gtest's ASSERT macros return without a value and so need a void function.
QPushButton* button(QWidget* page, const char* name)
{
    auto* found = page->findChild<QPushButton*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void show_tab(AdminPage& page, const QString& title) { page.tabs->setCurrentIndex(kTabs.indexOf(title)); }

// Column 1 holds the username. The comparison is case-sensitive, which matters below where "Admin"
// and "admin" are two different users. Gives -1 if the name is not listed, also when the table has
// not been loaded yet.
int row_of_user(const AdminPage& page, const QString& username)
{
    for (int r = 0; r < page.users_tab().users_table->rowCount(); ++r) {
        if (page.users_tab().users_table->item(r, 1)->text() == username)
            return r;
    }
    return -1;
}

// Selecting the row makes the tab load that user's rights, just as a click would. A failed ASSERT
// leaves only this helper, and the calling test runs on.
void select_user(AdminPage& page, const QString& username)
{
    const int row = row_of_user(page, username);
    ASSERT_GE(row, 0) << username.toStdString();
    page.users_tab().users_table->selectRow(row);
}

// The view boxes in row order. Each sits inside a container widget in column 1, hence the search
// below the cell widget. The table is refilled for another user, so the tests fetch the boxes
// again after changing the selection.
QVector<QCheckBox*> view_boxes(const AdminPage& page)
{
    QVector<QCheckBox*> boxes;
    for (int r = 0; r < page.users_tab().permissions_table->rowCount(); ++r)
        boxes.append(page.users_tab().permissions_table->cellWidget(r, 1)->findChild<QCheckBox*>());
    return boxes;
}

// COUNT yields one row even for an empty table, so first() has a record to read.
qint64 closings(DatabaseService& db)
{
    return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM year_end_closings")).first().value("n").toLongLong();
}

// Writes a draft straight into the tables. An invoice needs a customer id, so the first customer
// is reused and one is inserted only when the book has none.
void add_draft_invoice(DatabaseService& db, const QString& number, const QString& date)
{
    const Records customers = db.query(QStringLiteral("SELECT id FROM customers LIMIT 1"));
    const qint64 customer = customers.isEmpty()
                                ? db.execute_return_id(QStringLiteral("INSERT INTO customers (code, name) VALUES ('C1', 'Ann')"))
                                : customers.first().value("id").toLongLong();
    db.execute(QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, status) "
                              "VALUES (?, ?, ?, '2099-01-01', 'Draft')"),
               {number, customer, date});
}

// The page on a small book of its own, without a main window (login off).
class AdminPageTest : public ::testing::Test {
protected:
    // Two years with opposite results: 2023 has sales of 800 and nothing else, 2024 has rent of
    // 1500 and nothing else. The closing test can therefore tell from the figure whether the years
    // were kept apart.
    void SetUp() override
    {
        book.add_journal(QStringLiteral("2023-06-01"), {{LedgerBook::current_account(), 800, 0}, {LedgerBook::sales(), 0, 800}});
        book.add_journal(QStringLiteral("2024-03-01"), {{LedgerBook::rent(), 1500, 0}, {LedgerBook::current_account(), 0, 1500}});
        // The null argument stands in the place of a main window, so these tests cover what the
        // page does by itself.
        page = std::make_unique<AdminPage>(book.shared(), nullptr);
    }

    // The answer is queued before the click, because the click returns only after the page has
    // asked its question. Drafts would bring up another question first, so this helper suits a
    // book without them.
    void close_year(const QString& typed)
    {
        page->year_end_tab().closing_date_input->setText(typed);
        ui.answer_yes();
        QTest::mouseClick(button(page.get(), "perform_closing_button"), Qt::LeftButton);
    }

    // Members are destroyed in reverse order, so the page goes first, while the book and the
    // scripted answers it uses still exist. Keep the page last.
    LedgerBook book;
    ScriptedUserInteraction ui;
    std::unique_ptr<AdminPage> page;
};

}  // namespace

// Nothing is clicked or shown here, so the expected texts come from the constructor alone. The
// users table is the exception: it stays empty until its tab is shown.
TEST_F(AdminPageTest, SevenTabsAndTheFormsFilledAtConstruction)
{
    QStringList titles;
    for (int i = 0; i < page->tabs->count(); ++i)
        titles.append(page->tabs->tabText(i));
    EXPECT_EQ(titles, kTabs);
    EXPECT_EQ(page->year_end_tab().latest_closing_info->text(),
              QStringLiteral("<b>No year-end closing has been performed.</b><br><br>All periods are currently open."));
    EXPECT_EQ(page->numbering_tab().invoice_format_input->text(), QStringLiteral("INV-{NNNN}"));
    EXPECT_EQ(page->numbering_tab().debit_note_start_input->text(), QStringLiteral("1"));
    // One set of widgets for each kind of document, looked up by keys such as "purchase_order",
    // "estimate" and "invoice".
    EXPECT_EQ(page->customisation_tab().doc_custom_widgets.size(), 4);
    EXPECT_EQ(page->customisation_tab().doc_custom_widgets.value(QStringLiteral("purchase_order")).title_color->text(), QStringLiteral("#2c3e50"));
    EXPECT_TRUE(page->customisation_tab().doc_custom_widgets.value(QStringLiteral("estimate")).show_company_reg->isChecked());
    EXPECT_FALSE(page->users_tab().login_enabled_checkbox->isChecked());
    EXPECT_EQ(page->users_tab().login_status_label->text(), QStringLiteral("User Login disabled"));
    // The built-in administrator exists, without a password until one is configured or set.
    EXPECT_EQ(stored_hash_of(book.db(), QStringLiteral("admin")), passwords::no_password_hash());
    EXPECT_EQ(page->users_tab().users_table->rowCount(), 0) << "the users load when their tab is shown";
}

// The year-end date fields ask for room for their whole hint "dd/mm/yyyy (e.g. 31/12/2024)" and
// get it; the users table lets the full name take the spare width instead of the status.
TEST_F(AdminPageTest, DateHintsAndFullNamesAreNotCut)
{
    page->resize(1000, 800);
    // The fields get their real widths only when the page is shown and the pending layout events
    // have run; measuring earlier would test sizes that no user sees.
    page->show();
    QCoreApplication::processEvents();
    for (QLineEdit* field : {page->year_end_tab().closing_date_input, page->year_end_tab().reverse_date_input}) {
        // Room for the text between QLineEdit's margins of 2 pixels inside the style's frame.
        QStyleOptionFrame option;
        // The option is filled in by hand as the field would do it for painting, so the style can
        // report the rectangle it leaves for the text.
        option.initFrom(field);
        option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
        option.rect = field->rect();
        const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        const QMargins margins = field->textMargins();
        const int room = contents.width() - margins.left() - margins.right() - 4;
        EXPECT_GE(room, field->fontMetrics().horizontalAdvance(field->placeholderText()));
    }
    QHeaderView* header = page->users_tab().users_table->horizontalHeader();
    // A stretched last section would hand the spare width to the status in column 4, whatever
    // resize mode that column has.
    EXPECT_FALSE(header->stretchLastSection());
    // One mode per column; index 2, the full name, is the single one that stretches.
    const QVector<QHeaderView::ResizeMode> expected = {QHeaderView::ResizeToContents, QHeaderView::ResizeToContents,
                                                        QHeaderView::Stretch, QHeaderView::ResizeToContents,
                                                        QHeaderView::ResizeToContents};
    for (int column = 0; column < header->count(); ++column)
        EXPECT_EQ(header->sectionResizeMode(column), expected.at(column)) << column;
}

TEST_F(AdminPageTest, ClosingAndReversingThroughTheTab)
{
    // An empty field, a day that does not exist in the slash notation, and month 13 in the ISO
    // notation. Both notations are tried because the tab accepts both, as the closings further
    // down show.
    for (const char* typed : {"", "31/02/2024", "2024-13-01"}) {
        page->year_end_tab().closing_date_input->setText(QString::fromLatin1(typed));
        QTest::mouseClick(button(page.get(), "perform_closing_button"), Qt::LeftButton);
        EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Invalid Date"),
                           QStringLiteral("Please enter a valid date (dd/mm/yyyy, e.g. 31/12/2024).")))
            << typed;
        // Forgets the recorded calls, so each input has to raise a warning of its own and cannot
        // pass on the previous one's.
        ui.clear();
    }

    page->year_end_tab().closing_date_input->setText(QStringLiteral("31/12/2023"));
    // Declining must leave the book untouched. The dialog also has to offer No as its default, so
    // that a stray Return does not close a year.
    ui.answer_no();
    QTest::mouseClick(button(page.get(), "perform_closing_button"), Qt::LeftButton);
    ASSERT_EQ(ui.calls().size(), 1) << "no drafts: the confirmation comes first";
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Confirm Year-End Closing"));
    EXPECT_EQ(ui.calls().first().default_answer, UserInteraction::Answer::No);
    EXPECT_EQ(closings(book.db()), 0);

    // The order matters: 2023 is closed first, so its profit of 800 no longer counts towards 2024.
    // The second closing then reports a loss of 1,500; with 2023 still open the two would net to
    // 700. The second date is typed in ISO notation to show that it is accepted too.
    close_year(QStringLiteral("31/12/2023"));
    close_year(QStringLiteral("2024-12-31"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Year-End Closing Complete"),
                       QStringLiteral("Year ending 31/12/2024 has been successfully closed.")));
    // The id is read back from the book, so the text is compared with the entry that was really
    // made and does not depend on how many journals came before.
    const qint64 journal = book.db().get_latest_year_end_closing()->value(QStringLiteral("journal_entry_id")).toLongLong();
    EXPECT_TRUE(page->year_end_tab().latest_closing_info->text().contains(
        QStringLiteral("Date: 31/12/2024<br>Net Loss: £1,500.00<br>Journal Entry ID: %1").arg(journal)))
        << page->year_end_tab().latest_closing_info->text().toStdString();
    // A successful closing leaves the typed date in its field, unlike a reversal, which empties
    // its own.
    EXPECT_EQ(page->year_end_tab().closing_date_input->text(), QStringLiteral("2024-12-31"));

    ui.clear();
    // The same year again, in the other notation. The page confirms first and the refusal comes
    // afterwards, with the date in ISO form inside the message.
    close_year(QStringLiteral("31/12/2024"));
    EXPECT_TRUE(ui.saw(Kind::Critical, QStringLiteral("Closing Failed"),
                       QStringLiteral("Failed to close year:\nYear ending 2024-12-31 has already been closed.")));

    ui.clear();
    // 2023 has been closed, yet it is reported as not found, because only the latest closing can
    // be reversed. The message names that one, so the user knows which date to enter.
    page->year_end_tab().reverse_date_input->setText(QStringLiteral("31/12/2023"));
    QTest::mouseClick(button(page.get(), "reverse_closing_button"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Closing Not Found"),
                       QStringLiteral("No closing found for 31/12/2023.\n\nLatest closing: 2024-12-31")));

    page->year_end_tab().reverse_date_input->setText(QStringLiteral("31/12/2024"));
    // A reversal asks twice. Yes and then No stops at the second question, and both closings are
    // still there.
    ui.answer_yes().answer_no();
    QTest::mouseClick(button(page.get(), "reverse_closing_button"), Qt::LeftButton);
    // The last question is taken because earlier ones are still on record; ui was not cleared
    // after the previous step.
    EXPECT_EQ(ui.calls_of(Kind::Question).last().title, QStringLiteral("Final Confirmation"));
    EXPECT_EQ(closings(book.db()), 2);

    // Newest first: 2023, refused above, becomes the latest closing once 2024 has been reversed.
    // Each pass queues two answers for the two questions.
    for (const char* typed : {"31/12/2024", "31/12/2023"}) {
        page->year_end_tab().reverse_date_input->setText(QString::fromLatin1(typed));
        ui.answer_yes().answer_yes();
        QTest::mouseClick(button(page.get(), "reverse_closing_button"), Qt::LeftButton);
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Reversal Complete"),
                           QStringLiteral("Year-end closing for ") + QString::fromLatin1(typed)))
            << ui.transcript().toStdString();
        EXPECT_TRUE(page->year_end_tab().reverse_date_input->text().isEmpty());
    }
    // With both reversed the book has no closings, and the tab shows the same text as at the
    // start.
    EXPECT_EQ(closings(book.db()), 0);
    EXPECT_TRUE(page->year_end_tab().latest_closing_info->text().contains(QStringLiteral("No year-end closing has been performed.")));
}

// Uses a whole main window, because the choice to cancel leads to another page, which the page
// alone could not show.
TEST(AdminPageDrafts, DraftInvoicesInThePeriodOfferTheSalesLedgerFirst)
{
    // Declared before the window, so that the data folder and the scripted answers outlast it.
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    auto* page = window.pages.get<AdminPage>(QStringLiteral("admin"));
    window.show_page(QStringLiteral("admin"));
    // Dated a month before the year end typed next, so the draft falls inside the period being
    // closed.
    add_draft_invoice(*window.db, QStringLiteral("INV-00001"), QStringLiteral("2024-11-30"));
    page->year_end_tab().closing_date_input->setText(QStringLiteral("31/12/2024"));

    // Choices are answered by the button's text, which must match the label exactly, dash
    // included.
    ui.choose_button(QStringLiteral("Cancel – go to Sales Ledger"));
    QTest::mouseClick(button(page, "perform_closing_button"), Qt::LeftButton);
    // A single call means that leaving for the sales ledger ends the attempt: the year-end
    // confirmation is not reached.
    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls().first().kind, Kind::Choice);
    EXPECT_EQ(ui.calls().first().choice.kind, UserInteraction::MessageKind::Warning);
    EXPECT_TRUE(ui.calls().first().text.contains(QStringLiteral("• INV-00001 (date: 2024-11-30)")));
    EXPECT_EQ(drive(window).stacked_widget()->currentWidget(), window.pages.value(QStringLiteral("sales")));
    EXPECT_EQ(closings(*window.db), 0);

    // Closing the box chooses the same.
    window.show_page(QStringLiteral("admin"));
    ui.clear();
    ui.close_choice();
    // Called directly, without a click. The date typed earlier must still be in the field after
    // changing pages, as an empty one would end in the date warning instead of the draft question.
    page->year_end_tab().perform_year_end_closing();
    EXPECT_EQ(drive(window).stacked_widget()->currentWidget(), window.pages.value(QStringLiteral("sales")));

    window.show_page(QStringLiteral("admin"));
    ui.clear();
    // Continuing past the drafts is not yet a confirmation. The usual question follows, and No
    // there keeps the user on the admin page with nothing closed.
    ui.choose_button(QStringLiteral("Continue with year-end")).answer_no();
    page->year_end_tab().perform_year_end_closing();
    EXPECT_EQ(ui.calls().last().title, QStringLiteral("Confirm Year-End Closing"));
    EXPECT_EQ(drive(window).stacked_widget()->currentWidget(), page);
    EXPECT_EQ(closings(*window.db), 0);
}

TEST_F(AdminPageTest, UsersAreAddedEditedAndLimitedToThree)
{
    show_tab(*page, QStringLiteral("User Management"));
    // Showing the tab has loaded the users; a new book has the built-in administrator alone.
    ASSERT_EQ(page->users_tab().users_table->rowCount(), 1);
    EXPECT_EQ(page->users_tab().users_table->item(0, 1)->text(), QStringLiteral("admin"));
    EXPECT_EQ(page->users_tab().users_table->item(0, 4)->text(), QStringLiteral("Active"));

    // Usernames are distinct by case: "Admin" is accepted next to the built-in "admin", the second
    // name is refused as a duplicate, and "clerk" is accepted. That makes 1 + 2 = 3 rows and two
    // success messages.
    for (const char* name : {"Admin", "admin", "clerk"}) {
        // The driver has to exist before the click, because the click opens a modal dialog and
        // returns only when that has closed. ran() then proves that the dialog really appeared.
        ModalDialogDriver<AddUserDialog> add_dialog([name](AddUserDialog& dialog) {
            EXPECT_EQ(dialog.role_combo->currentText(), QStringLiteral("Admin"));
            QTest::keyClicks(dialog.username_input, QString::fromLatin1(name));
            QTest::keyClicks(dialog.password_input, QStringLiteral("pw-") + QString::fromLatin1(name));
            dialog.role_combo->setCurrentText(QStringLiteral("Read Only"));
            dialog.accept();
        });
        QTest::mouseClick(button(page.get(), "add_user_button"), Qt::LeftButton);
        EXPECT_TRUE(add_dialog.ran());
    }
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Validation Error"), QStringLiteral("Username already exists.")));
    EXPECT_EQ(ui.calls_of(Kind::Information).size(), 2);
    ASSERT_EQ(page->users_tab().users_table->rowCount(), 3);

    ui.clear();
    // No driver waits for a dialog this time: with three users present, the page has to refuse
    // before it opens one.
    QTest::mouseClick(button(page.get(), "add_user_button"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("User Limit Reached"),
                       QStringLiteral("Maximum of 3 users allowed. Please delete an existing user before adding a new one.")));

    // Kept for comparison after the edit, where no password is entered: the stored hash must come
    // through unchanged.
    const QString hash = stored_hash_of(book.db(), QStringLiteral("clerk"));
    select_user(*page, QStringLiteral("clerk"));
    ModalDialogDriver<EditUserDialog> edit_user([](EditUserDialog& dialog) {
        EXPECT_TRUE(dialog.username_input->isReadOnly());
        EXPECT_EQ(dialog.role_combo->currentText(), QStringLiteral("Read Only"));
        EXPECT_TRUE(dialog.active_checkbox->isChecked());
        dialog.full_name_input->setText(QStringLiteral("Clara Clerk"));
        dialog.role_combo->setCurrentText(QStringLiteral("Standard"));
        dialog.accept();
    });
    QTest::mouseClick(button(page.get(), "edit_user_button"), Qt::LeftButton);
    EXPECT_TRUE(edit_user.ran());
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("User updated successfully.")));
    EXPECT_EQ(stored_hash_of(book.db(), QStringLiteral("clerk")), hash);
    // The row is looked up again, since saving refreshes the table and the user's position is not
    // to be relied on.
    EXPECT_EQ(page->users_tab().users_table->item(row_of_user(*page, QStringLiteral("clerk")), 3)->text(), QStringLiteral("Standard"));
    // The clerk is still selected after the table was refreshed, and the label shows the full name
    // and the new role.
    EXPECT_EQ(page->users_tab().selected_user_label->text(), QStringLiteral("Managing permissions for: Clara Clerk (Standard)"));

    ui.clear();
    // This is the added user with the capital letter, not the built-in administrator. Login is off
    // here, so no signed-in user stands in the way of the deletion.
    select_user(*page, QStringLiteral("Admin"));
    ui.answer_yes();
    QTest::mouseClick(button(page.get(), "delete_user_button"), Qt::LeftButton);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text,
              QStringLiteral("Are you sure you want to delete user 'Admin'?\n\nThis will also delete all their "
                             "permissions.\n\nThis action cannot be undone!"));
    EXPECT_EQ(page->users_tab().users_table->rowCount(), 2);
    // The rights panel belonged to the deleted user. It has to be emptied and the id forgotten, or
    // a later save would write rights for a user who is gone.
    EXPECT_EQ(page->users_tab().permissions_table->rowCount(), 0);
    EXPECT_FALSE(page->users_tab().current_user_id.has_value());

    ui.clear();
    // Without a selection each of the three buttons must answer with its own warning; their texts
    // differ, so one cannot be mistaken for another.
    page->users_tab().users_table->clearSelection();
    QTest::mouseClick(button(page.get(), "edit_user_button"), Qt::LeftButton);
    QTest::mouseClick(button(page.get(), "delete_user_button"), Qt::LeftButton);
    QTest::mouseClick(button(page.get(), "save_permissions_button"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("No Selection"), QStringLiteral("Please select a user to edit.")));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("No Selection"), QStringLiteral("Please select a user to delete.")));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("No Selection"), QStringLiteral("Please select a user first.")));
}

TEST_F(AdminPageTest, RightsAreChangeableByTheRulesAndSavedAsExplicitRows)
{
    // Both are added before the tab is shown, because showing it is what reads the users from the
    // book.
    const qint64 viewer = add_user(book.db(), QStringLiteral("viewer"), QStringLiteral("pw"), QStringLiteral("Read Only"));
    const qint64 clerk = add_user(book.db(), QStringLiteral("clerk"), QStringLiteral("pw"), QStringLiteral("Standard"));
    show_tab(*page, QStringLiteral("User Management"));

    // A Read Only user sees everything and the boxes are locked, as nobody is signed in as an
    // administrator here. The session test below shows the same role with the boxes enabled.
    select_user(*page, QStringLiteral("viewer"));
    EXPECT_EQ(page->users_tab().current_user_id, viewer);
    QVector<QCheckBox*> boxes = view_boxes(*page);
    ASSERT_EQ(boxes.size(), 8);
    for (QCheckBox* box : boxes) {
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    // The button passes over locked boxes, so they all stay ticked.
    QTest::mouseClick(button(page.get(), "deselect_all_button"), Qt::LeftButton);
    for (QCheckBox* box : view_boxes(*page))
        EXPECT_TRUE(box->isChecked());

    select_user(*page, QStringLiteral("admin"));
    // An administrator has a ninth row, for the Admin page itself; the other two roles show eight.
    EXPECT_EQ(page->users_tab().permissions_table->rowCount(), 9);
    EXPECT_EQ(page->users_tab().permissions_table->item(8, 0)->text(), QStringLiteral("Admin"));

    select_user(*page, QStringLiteral("clerk"));
    boxes = view_boxes(*page);
    for (QCheckBox* box : boxes)
        EXPECT_TRUE(box->isEnabled());
    // Clears all eight boxes and then ticks the first again, so the saved rows must hold both
    // values and a wrong order would show.
    QTest::mouseClick(button(page.get(), "deselect_all_button"), Qt::LeftButton);
    boxes.at(0)->setChecked(true);
    QTest::mouseClick(button(page.get(), "save_permissions_button"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Permissions saved successfully.")));
    // Refused features are stored too, as rows with can_view 0, which makes eight rows and not
    // one. Ordering by id gives the order of writing: the first row is the ticked box and the last
    // an unticked one.
    const Records rows = book.db().query(
        QStringLiteral("SELECT feature_name, can_view FROM user_permissions WHERE user_id = ? ORDER BY id"), {clerk});
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows.first().value("can_view").toInt(), 1);
    EXPECT_EQ(rows.last().value("can_view").toInt(), 0);

    // Dropping the selection brings back the hint and an empty table, so no rights stay on view
    // without a user.
    page->users_tab().users_table->clearSelection();
    EXPECT_EQ(page->users_tab().selected_user_label->text(),
              QStringLiteral("Select a user from the table on the left to manage their permissions."));
    EXPECT_EQ(page->users_tab().permissions_table->rowCount(), 0);
}

// First two different passwords, then the same one twice, with the result checked by a real login
// against the book.
TEST_F(AdminPageTest, TheAdministratorsPasswordIsChangedOnlyWhenBothFieldsAgree)
{
    page->users_tab().admin_new_password_input->setText(QStringLiteral("one"));
    page->users_tab().admin_confirm_password_input->setText(QStringLiteral("two"));
    QTest::mouseClick(button(page.get(), "change_admin_password_button"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Validation Error"), QStringLiteral("Passwords do not match.")));
    // Only the confirmation is corrected, so this also shows that the refusal left the new
    // password in its field.
    page->users_tab().admin_confirm_password_input->setText(QStringLiteral("one"));
    QTest::mouseClick(button(page.get(), "change_admin_password_button"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Admin password changed successfully!")));
    EXPECT_TRUE(page->users_tab().admin_new_password_input->text().isEmpty());
    EXPECT_TRUE(user_accounts::authenticate(book.db(), QStringLiteral("admin"), QStringLiteral("one")).succeeded());
}

// Users are added directly to the book, so the page can learn of them only by reading it again.
// The row count tells when it did.
TEST_F(AdminPageTest, OnlyTheUserManagementTabReloadsTheUsers)
{
    show_tab(*page, QStringLiteral("User Management"));
    ASSERT_EQ(page->users_tab().users_table->rowCount(), 1);
    add_user(book.db(), QStringLiteral("later"), QStringLiteral("pw"));
    // Changing to another tab must not read the users: the count stays at 1 although the book now
    // has 2. Coming back reads them.
    show_tab(*page, QStringLiteral("Archives"));
    EXPECT_EQ(page->users_tab().users_table->rowCount(), 1);
    show_tab(*page, QStringLiteral("User Management"));
    EXPECT_EQ(page->users_tab().users_table->rowCount(), 2);
    add_user(book.db(), QStringLiteral("third"), QStringLiteral("pw"));
    // A refresh while the user tab is showing reads them as well, without a change of tab.
    page->refresh();
    EXPECT_EQ(page->users_tab().users_table->rowCount(), 3);
}

TEST_F(AdminPageTest, NumberingAndCustomisationFormsSaveTheirDefaultsForEmptyFields)
{
    // Two emptied fields are to be saved as their defaults, "1" and "INV-{NNNN}", not as empty
    // settings.
    page->numbering_tab().invoice_start_input->clear();
    page->numbering_tab().invoice_format_input->clear();
    // Leading zeros must survive, so the value is stored as typed text and not turned into the
    // number 100.
    page->numbering_tab().estimate_start_input->setText(QStringLiteral("0100"));
    QTest::mouseClick(button(page.get(), "save_numbering_button"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Numbering settings saved successfully!")));
    EXPECT_EQ(book.db().get_app_setting(QStringLiteral("invoice_number_start")), QStringLiteral("1"));
    EXPECT_EQ(book.db().get_app_setting(QStringLiteral("invoice_number_format")), QStringLiteral("INV-{NNNN}"));
    EXPECT_EQ(book.db().get_app_setting(QStringLiteral("estimate_number_start")), QStringLiteral("0100"));

    // The struct is a copy, but its members point to the page's own widgets, so changes made
    // through it reach the form.
    const CustomisationTab::DocumentCustomizationWidgets invoice = page->customisation_tab().doc_custom_widgets.value(QStringLiteral("invoice"));
    invoice.header_color->clear();
    invoice.title_color->clear();
    // Markup is saved exactly as typed, without escaping. An unticked box is saved as "0" and not
    // left out.
    invoice.header_text->setPlainText(QStringLiteral("<i>Thank you</i>"));
    invoice.show_payment_terms->setChecked(false);
    QTest::mouseClick(button(page.get(), "save_customizations_button"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Document customizations saved successfully!")));
    EXPECT_EQ(book.db().get_app_setting(QStringLiteral("invoice_header_color")), QStringLiteral("#3498db"));
    EXPECT_EQ(book.db().get_app_setting(QStringLiteral("invoice_title_color")), QStringLiteral("#2c3e50"));
    EXPECT_EQ(book.db().get_app_setting(QStringLiteral("invoice_header_text")), QStringLiteral("<i>Thank you</i>"));
    EXPECT_EQ(book.db().get_app_setting(QStringLiteral("invoice_show_payment_terms")), QStringLiteral("0"));

    // Makes the database refuse one key of the numbering form, which tests what happens to the
    // other keys when a save fails part of the way.
    book.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON app_settings WHEN NEW.setting_key = "
                                     "'estimate_number_format' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    ui.clear();
    page->numbering_tab().invoice_start_input->setText(QStringLiteral("500"));
    QTest::mouseClick(button(page.get(), "save_numbering_button"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"),
                       QStringLiteral("Failed to save numbering settings:\nestimate_number_format: disk full")))
        << ui.transcript().toStdString();
    // Still the value from the first save and not 500: one refused key keeps the changed start
    // number from being stored.
    EXPECT_EQ(book.db().get_app_setting(QStringLiteral("invoice_number_start")), QStringLiteral("1"));
}

TEST(AdminPageLogin, TheLoginSwitchAsksForALoginAndRevertsWhenCancelled)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    auto* page = window.pages.get<AdminPage>(QStringLiteral("admin"));
    // A Standard user is chosen on purpose, since the admin page is not open to that role and the
    // window has to react after the login.
    add_user(*window.db, QStringLiteral("clerk"), QStringLiteral("clerk-pw"), QStringLiteral("Standard"));
    window.show_page(QStringLiteral("admin"));
    show_tab(*page, QStringLiteral("User Management"));
    const QString key = QStringLiteral("login_enabled");

    {
        // Each scripted login lives in a block of its own, so the cancelled one is gone before the
        // next one is set up.
        ScriptedLogin login;
        login.cancel();
        QTest::mouseClick(page->users_tab().login_enabled_checkbox, Qt::LeftButton);
        EXPECT_EQ(login.asked_on().size(), 1);
    }
    // Cancelling has to undo all three together: the stored setting, the tick and the status text.
    EXPECT_EQ(window.db->get_app_setting(key), QStringLiteral("0"));
    EXPECT_FALSE(page->users_tab().login_enabled_checkbox->isChecked());
    EXPECT_EQ(page->users_tab().login_status_label->text(), QStringLiteral("User Login disabled"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Login Setting Reverted"),
                       QStringLiteral("Login setting change was cancelled. The setting has been reverted.")));

    ui.clear();
    {
        ScriptedLogin login;
        login.log_in(QStringLiteral("clerk"), QStringLiteral("clerk-pw"));
        QTest::mouseClick(page->users_tab().login_enabled_checkbox, Qt::LeftButton);

    }
    // This time the setting stays on, the window holds the clerk as its user, and it has moved
    // from the admin page to the dashboard with the admin button hidden.
    EXPECT_EQ(window.db->get_app_setting(key), QStringLiteral("1")) << ui.transcript().toStdString();
    ASSERT_TRUE(window.current_user.has_value());
    EXPECT_EQ(window.current_user->value(QStringLiteral("username")).toString(), QStringLiteral("clerk"));
    EXPECT_EQ(drive(window).stacked_widget()->currentWidget(), window.pages.value(QStringLiteral("dashboard")));
    EXPECT_TRUE(drive(window).nav_buttons().value(QStringLiteral("admin"))->isHidden());
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Login Setting Updated"),
                       QStringLiteral("Login setting has been enabled.\n\nChanges are now active.")));

    // Switching off signs the user out, without a question.
    ui.clear();
    // The dashboard is showing now, so the box is not visible; click() works on it all the same,
    // where a mouse event is meant for a widget on the screen.
    page->users_tab().login_enabled_checkbox->click();
    EXPECT_EQ(window.db->get_app_setting(key), QStringLiteral("0"));
    EXPECT_FALSE(window.current_user.has_value());
    // With login off there are no roles to enforce, so the admin button returns.
    EXPECT_FALSE(drive(window).nav_buttons().value(QStringLiteral("admin"))->isHidden());
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Login Setting Updated"),
                       QStringLiteral("Login setting has been disabled.")));
}

TEST(AdminPageLogin, ReloadingWithLoginOnTicksTheBoxWithoutWritingAndAFailedWriteGoesBack)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    auto* page = window.pages.get<AdminPage>(QStringLiteral("admin"));
    const QString key = QStringLiteral("login_enabled");
    window.db->set_app_setting(key, QStringLiteral("1"));
    // Reads the id of the setting's row. A write that replaced the row would give it a new id even
    // if the value stayed "1", which a comparison of values would miss.
    auto row_id = [&] {
        return window.db->query(QStringLiteral("SELECT id FROM app_settings WHERE setting_key = ?"), {key})
            .first()
            .value("id")
            .toLongLong();
    };
    const qint64 stored_row = row_id();
    // From here on an insert for this key fails. Ticking the box while loading could set off the
    // same handler as a user's click; any such write would now show up as an error message.
    window.db->execute(QStringLiteral("CREATE TRIGGER refuse_login BEFORE INSERT ON app_settings "
                                      "WHEN NEW.setting_key = 'login_enabled' BEGIN SELECT RAISE(ABORT, 'read-only file'); END"));
    // Loads the setting in three ways, by a direct call, by showing the tab and by a refresh; none
    // may ask, report or write anything.
    page->users_tab().load_login_settings();
    EXPECT_TRUE(page->users_tab().login_enabled_checkbox->isChecked());
    EXPECT_EQ(page->users_tab().login_status_label->text(), QStringLiteral("User Login enabled"));
    show_tab(*page, QStringLiteral("User Management"));
    page->refresh();
    EXPECT_TRUE(ui.calls().isEmpty()) << ui.transcript().toStdString();
    EXPECT_EQ(row_id(), stored_row);

    // Signed in as an administrator, the switch cannot be turned off while the write fails.
    window.current_user = QVariantMap{{QStringLiteral("id"), 1}, {QStringLiteral("username"), QStringLiteral("admin")},
                                      {QStringLiteral("role"), QStringLiteral("Admin")}};
    // The write is refused, so the box has to go back to ticked, the setting stays "1", the user
    // remains signed in and no success message appears.
    page->users_tab().login_enabled_checkbox->click();
    EXPECT_TRUE(ui.saw(Kind::Critical, QStringLiteral("Error"), QStringLiteral("Failed to save login setting:\n")))
        << ui.transcript().toStdString();
    EXPECT_FALSE(ui.saw(Kind::Information, QStringLiteral("Login Setting Updated")));
    EXPECT_TRUE(page->users_tab().login_enabled_checkbox->isChecked());
    EXPECT_EQ(window.db->get_app_setting(key), QStringLiteral("1"));
    EXPECT_TRUE(window.current_user.has_value());
}

TEST(AdminPageSession, TheSignedInUserCannotRemoveThemselvesAndAnAdminMayChangeEveryRight)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    auto* page = window.pages.get<AdminPage>(QStringLiteral("admin"));
    add_user(*window.db, QStringLiteral("viewer"), QStringLiteral("pw"), QStringLiteral("Read Only"));
    // The id is read from the table so that the session names the stored administrator's row and
    // not an assumed number.
    const qint64 admin_id = window.db->query(QStringLiteral("SELECT id FROM users WHERE username = 'admin'")).first().value("id").toLongLong();
    window.db->set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
    // The session is set directly, without a login dialog, as this test is about what a signed-in
    // administrator may do.
    window.current_user = QVariantMap{{QStringLiteral("id"), admin_id}, {QStringLiteral("username"), QStringLiteral("admin")},
                                      {QStringLiteral("role"), QStringLiteral("Admin")}};
    show_tab(*page, QStringLiteral("User Management"));

    select_user(*page, QStringLiteral("viewer"));
    // The boxes of a Read Only user, locked when nobody is signed in, are open to an
    // administrator.
    for (QCheckBox* box : view_boxes(*page))
        EXPECT_TRUE(box->isEnabled());

    const QString refusal = QStringLiteral("You cannot delete, disable or demote the user you are signed in as.");
    select_user(*page, QStringLiteral("admin"));
    QTest::mouseClick(button(page, "delete_user_button"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Validation Error"), refusal));
    // The refusal comes before the question: the user is not asked to confirm something that will
    // not be done.
    EXPECT_TRUE(ui.calls_of(Kind::Question).isEmpty());
    // The first pass unticks the active box, the second lowers the role to Standard. Either one
    // would lock the signed-in administrator out, so both must bring the same refusal as a
    // deletion.
    for (int change = 0; change < 2; ++change) {
        ui.clear();
        ModalDialogDriver<EditUserDialog> edit_self([change](EditUserDialog& dialog) {
            if (change == 0)
                dialog.active_checkbox->setChecked(false);
            else
                dialog.role_combo->setCurrentText(QStringLiteral("Standard"));
            dialog.accept();
        });
        QTest::mouseClick(button(page, "edit_user_button"), Qt::LeftButton);
        EXPECT_TRUE(edit_self.ran());
        EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Validation Error"), refusal)) << change;
    }
    // The warning alone is not enough: the stored role and active flag must be unchanged too.
    const Records admin = window.db->query(QStringLiteral("SELECT role, is_active FROM users WHERE id = ?"), {admin_id});
    EXPECT_EQ(admin.first().value("role").toString(), QStringLiteral("Admin"));
    EXPECT_EQ(admin.first().value("is_active").toInt(), 1);

    // Another user, even the built-in administrator when someone else is signed in, may go.
    ui.clear();
    select_user(*page, QStringLiteral("viewer"));
    // The deletion of another user does ask first, so an answer has to be waiting.
    ui.answer_yes();
    QTest::mouseClick(button(page, "delete_user_button"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("User deleted successfully.")));
}

TEST(AdminPageModeSwitch, TheFormsShowTheOpenDatabasesValuesAfterASwitch)
{
    ScopedDataHome home;
    // Written before the window exists, into the database that the switch below will open. The
    // window starts on a different one, as the default "1" shows.
    testing_support::store_app_setting(QStringLiteral("bookkeeping.db"), QStringLiteral("invoice_number_start"),
                                       QStringLiteral("250"));
    testing_support::store_app_setting(QStringLiteral("bookkeeping.db"), QStringLiteral("invoice_header_color"),
                                       QStringLiteral("#112233"));
    ScriptedUserInteraction ui;
    MainWindow window;
    auto* page = window.pages.get<AdminPage>(QStringLiteral("admin"));
    EXPECT_EQ(page->numbering_tab().invoice_start_input->text(), QStringLiteral("1"));
    show_tab(*page, QStringLiteral("User Management"));
    // A user is selected in the first database, because a user id means nothing in the other one
    // and must not survive the switch.
    select_user(*page, QStringLiteral("admin"));
    ASSERT_TRUE(page->users_tab().current_user_id.has_value());

    // Changing mode asks for confirmation, so the answer is queued beforehand.
    ui.answer_yes();
    window.toggle_mode();
    ASSERT_EQ(window.current_mode, QStringLiteral("live"));
    // The forms were filled at construction, so without a reload they would still show the first
    // database's values, and saving would write those into the live one.
    EXPECT_EQ(page->numbering_tab().invoice_start_input->text(), QStringLiteral("250"));
    EXPECT_EQ(page->customisation_tab().doc_custom_widgets.value(QStringLiteral("invoice")).header_color->text(), QStringLiteral("#112233"));
    // The selected user and the rights on view are dropped, so a save cannot reach whoever has the
    // same id in the newly opened database.
    EXPECT_FALSE(page->users_tab().current_user_id.has_value());
    EXPECT_EQ(page->users_tab().permissions_table->rowCount(), 0);
}
