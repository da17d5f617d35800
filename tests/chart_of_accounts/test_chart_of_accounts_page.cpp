/*
 * Exercises the chart of accounts page by clicking, typing and reading its widgets, then checking
 * table cells, button states and recorded messages. The fixture gives each of its tests its own
 * ledger book, with a page built over it on demand. Objects that answer message boxes, dialogs,
 * file choosers and printers are constructed before the action that needs them, since a modal
 * dialog holds up the click that opened it. The last test goes through a login and the main window
 * instead, to see the page as a read-only user.
 */
#include "installation/database_opener.h"
#include "storage/database.h"
#include "support/ledger_book.h"
#include "support/modal_dialogs.h"
#include "support/pdf_printer_provider.h"
#include "support/pdf_tools.h"
#include "support/packaged_layout.h"
#include "support/qt_printers.h"
#include "support/scripted_login.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/table_buttons.h"
#include "support/table_cells.h"
#include "support/user_fixtures.h"
#include "support/chart_of_accounts_driver.h"
#include "windows/chart_of_accounts/account_dialog.h"
#include "windows/chart_of_accounts/chart_of_accounts_page.h"
#include "widgets/action_buttons_delegate.h"
#include "windows/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::LedgerBook;
using testing_support::ModalDialogDriver;
using testing_support::ScriptedUserInteraction;
using testing_support::write_file;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// The button column comes after the seven data columns, which the tests address by bare number: 0
// code, 1 name, 2 category, 3 type, 4 parent, 5 active, 6 locked. Inserting a column means
// changing this constant and those numbers together.
constexpr int kActions = 7;
constexpr int kEdit = 0;
constexpr int kDelete = 1;

class ChartOfAccountsPageTest : public ::testing::Test {
protected:
    // The page is built on the first call, so rows a test changes by SQL before then are already
    // in place when it loads. Later calls return the same page, with its filter and selection as
    // the test left them.
    ChartOfAccountsPage& page()
    {
        if (!page_)
            page_ = std::make_unique<ChartOfAccountsPage>(book.shared(), nullptr);
        return *page_;
    }

    // The row showing the code, or -1.
    int row_of(const QString& code) { return testing_support::row_of(drive(page()).accounts_table(), code); }

    // A code that isn't shown gives row -1, for which Qt's models return an invalid index.
    QModelIndex index(const QString& code, int column) { return drive(page()).accounts_table()->model()->index(row_of(code), column); }
    // An invalid index has no data, so a missing row reads as an empty string. A test that expects
    // an empty cell has to establish first that the row is there.
    QString cell(const QString& code, int column) { return index(code, column).data().toString(); }

    // The row's button: 0 "Edit", 1 "Delete".
    QModelIndex actions(const QString& code) { return drive(page()).accounts_table()->model()->index(row_of(code), kActions); }
    bool enabled(const QString& code, int button) { return ActionButtonsDelegate::is_enabled(actions(code), button); }
    QString tip(const QString& code, int button) { return ActionButtonsDelegate::tool_tip(actions(code), button); }
    // The row is looked up anew for each click, because an earlier save, deletion or filter may
    // have moved it.
    void click(const QString& code, int button)
    {
        testing_support::click_cell_button(drive(page()).accounts_table(), row_of(code), kActions, button);
    }

    // The codes come in the order of the view's model, so comparing the list checks both the
    // filter and the sorting.
    QStringList shown_codes()
    {
        QStringList codes;
        const QAbstractItemModel* model = drive(page()).accounts_table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            codes.append(model->index(row, 0).data().toString());
        return codes;
    }

    // Sends a real mouse click rather than setting the selection, so the page's own click handling
    // runs, including the second click that lifts a filter. The list must be laid out and the item
    // in view, so show the page first.
    void click_category(QListWidget* list, const QString& category)
    {
        for (int i = 0; i < list->count(); ++i) {
            // The category is matched on the item's user data because the visible text also
            // carries a count and a code range, as in "Income (2) [1000-1499]".
            if (list->item(i)->data(Qt::UserRole).toString() == category) {
                // visualItemRect() answers in viewport coordinates, so the click has to go to the
                // viewport and not to the list itself.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
                return;
            }
        }
        ADD_FAILURE() << "No list item for " << category.toStdString();
    }

    // Members are destroyed in reverse order, so with the book declared before page_ the page goes
    // first and its database is still there while it is torn down.
    LedgerBook book;
    QTemporaryDir dir;
    std::unique_ptr<ChartOfAccountsPage> page_;
};

}  // namespace

TEST_F(ChartOfAccountsPageTest, RowsShowLocksAndOfferDeletionOnlyAtAZeroBalance)
{
    // One journal gives both signs of balance: rent is debited 100 and shows £100.00, creditors is
    // credited 100 and shows -£100.00.
    book.add_journal(QStringLiteral("2024-01-10"),
                     {{LedgerBook::rent(), 100.0, 0.0}, {LedgerBook::creditors(), 0.0, 100.0}});
    // The two kinds of lock go on different accounts so that their effects can be told apart, and
    // 3500 gets a parent so that the parent column has something to show.
    book.db().execute(QStringLiteral("UPDATE chart_of_accounts SET is_locked = 1 WHERE code = '1000'"));
    book.db().execute(QStringLiteral("UPDATE chart_of_accounts SET locked_by_dev = 1 WHERE code = '1100'"));
    book.db().execute(QStringLiteral("UPDATE chart_of_accounts SET parent_code = '1000' WHERE code = '3500'"));

    EXPECT_EQ(drive(page()).accounts_count_label()->text(), QStringLiteral("Total: 15 account(s)"));
    // The count in brackets is the number of accounts in the category, here 1000 and 1100.
    EXPECT_EQ(drive(page()).pl_list()->item(3)->text(), QStringLiteral("Income (2) [1000-1499]"));
    // The parent was stored as the code 1000, but the column shows that account's name.
    EXPECT_EQ(cell(QStringLiteral("3500"), 4), QStringLiteral("Sales"));

    EXPECT_TRUE(enabled(QStringLiteral("3500"), kDelete));
    EXPECT_TRUE(tip(QStringLiteral("3500"), kDelete).isEmpty());
    EXPECT_FALSE(enabled(LedgerBook::rent(), kDelete));
    EXPECT_EQ(tip(LedgerBook::rent(), kDelete), QStringLiteral("Cannot delete: Account has balance of £100.00"));
    EXPECT_EQ(tip(LedgerBook::creditors(), kDelete), QStringLiteral("Cannot delete: Account has balance of -£100.00"));

    // An account with is_locked set says "Yes" in red and cannot be deleted, yet its Edit button
    // stays enabled: the refusal comes as a warning after the click.
    EXPECT_EQ(cell(QStringLiteral("1000"), 6), QStringLiteral("Yes"));
    EXPECT_EQ(index(QStringLiteral("1000"), 6).data(Qt::ForegroundRole).value<QColor>(), QColor("#e74c3c"));
    EXPECT_EQ(tip(QStringLiteral("1000"), kDelete), QStringLiteral("Cannot delete: Account is locked"));
    ASSERT_TRUE(enabled(QStringLiteral("1000"), kEdit));
    ScriptedUserInteraction ui;
    click(QStringLiteral("1000"), kEdit);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Account Locked"),
                       QStringLiteral("This account is locked by system and cannot be edited.")))
        << ui.transcript().toStdString();

    // A developer lock works the other way round: the Locked column still says "No", while both
    // buttons are disabled and their tips give the reason.
    EXPECT_EQ(cell(QStringLiteral("1100"), 6), QStringLiteral("No"));
    EXPECT_FALSE(enabled(QStringLiteral("1100"), kEdit));
    EXPECT_EQ(tip(QStringLiteral("1100"), kEdit), QStringLiteral("Cannot edit: Account is locked by developer"));
    EXPECT_FALSE(enabled(QStringLiteral("1100"), kDelete));
    EXPECT_EQ(tip(QStringLiteral("1100"), kDelete), QStringLiteral("Cannot delete: Account is locked by developer"));
}

// The category names show whole beside the table, in a larger font (zoomed in) too: the panel
// is as wide as its widest name, where a fixed 300 pixels elided "Accumulated Depreciation(BS)".
TEST_F(ChartOfAccountsPageTest, CategoryNamesAreShownWhole)
{
    QFont larger = page().font();
    // QFontInfo gives the size really in use, whereas QFont reports -1 points when its size was
    // set in pixels. A 10 point font becomes 16 points here.
    larger.setPointSizeF(QFontInfo(larger).pointSizeF() * 1.6);
    page().setFont(larger);
    page().refresh();
    page().resize(1100, 800);
    page().show();
    // Layout work is posted as events, so these must be processed before any width is read.
    QCoreApplication::processEvents();
    for (QListWidget* list : {drive(page()).pl_list(), drive(page()).bs_list()}) {
        ASSERT_GT(list->count(), 0);
        // sizeHintForColumn(0) is the width the widest item asks for. It is held against the
        // viewport, which leaves out the frame and any scroll bar, because that is the room the
        // text really has.
        EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
    }
}

// Beside the table the categories leave a narrow page too little room for the account names: there
// they stand above it, flowing along its width, and every name and type reads whole; a wide page
// keeps them beside it. The lists show every category whole either way.
TEST_F(ChartOfAccountsPageTest, CategoriesStandAboveTheTableWhereBesideItTheNamesWouldBeCut)
{
    // The font a Linux desktop gives the program, as on a 1024-wide screen.
    page().setFont(QFont(QStringLiteral("Sans Serif"), 9));
    const QTableView* table = drive(page()).accounts_table();
    // Positions are mapped to the page because the lists and the table need not share a parent,
    // and edges can only be compared within one coordinate system.
    const auto place = [&](const QWidget* widget) { return QRect(widget->mapTo(&page(), QPoint(0, 0)), widget->size()); };
    // The same page goes from narrow to wide, so the second round also checks that the categories
    // move back beside the table after standing above it.
    for (const int width : {1000, 1600}) {
        SCOPED_TRACE(width);
        page().resize(width, 800);
        page().show();
        QCoreApplication::processEvents();
        const bool above = width == 1000;
        for (QListWidget* list : {drive(page()).pl_list(), drive(page()).bs_list()}) {
            ASSERT_GT(list->count(), 0);
            if (above)
                EXPECT_LE(place(list).bottom(), place(table).top());
            else
                EXPECT_LE(place(list).right(), place(table).left());
            for (int row = 0; row < list->count(); ++row) {
                SCOPED_TRACE(list->item(row)->text().toStdString());
                // The whole item rectangle must lie inside the viewport, so a category that could
                // only be reached by scrolling fails.
                EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(row))));
            }
        }
        // Columns 1 and 3 are the name and the type. Each must be at least as wide as its longest
        // text over all rows, or that text would be elided.
        for (const int column : {1, 3}) {
            int widest = 0;
            for (int row = 0; row < table->model()->rowCount(); ++row)
                widest = std::max(widest, testing_support::cell_text_width(table, table->model()->index(row, column)));
            EXPECT_GE(table->columnWidth(column), widest) << column;
        }
        const QHeaderView* header = table->horizontalHeader();
        // The right edge of the button column must fall within the viewport, so making room for
        // the names may not push the buttons out of sight.
        EXPECT_LE(header->sectionViewportPosition(kActions) + header->sectionSize(kActions), table->viewport()->width());
    }
}

TEST_F(ChartOfAccountsPageTest, CategoryClicksAndSearchTextFilterTheTable)
{
    page().resize(1200, 800);
    page().show();
    // The clicks below aim at item positions, which are dependable only once the window is exposed
    // and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page()));

    click_category(drive(page()).bs_list(), QStringLiteral("Bank & Cash"));
    EXPECT_EQ(page().selected_category, QStringLiteral("Bank & Cash"));
    EXPECT_EQ(shown_codes(), QStringList({"5001", "5010", "5020", "5030"}));
    EXPECT_EQ(drive(page()).accounts_count_label()->text(), QStringLiteral("Total: 4 account(s)"));
    // The two lists act as one choice: picking a balance sheet category leaves nothing selected in
    // the other list.
    EXPECT_TRUE(drive(page()).pl_list()->selectedItems().isEmpty());

    // The category is still chosen while this is typed, so the text narrows its four accounts to
    // one.
    QTest::keyClicks(drive(page()).search_input(), QStringLiteral("SAVINGS"));
    EXPECT_EQ(shown_codes(), QStringList({"5020"}));
    drive(page()).search_input()->clear();

    // A reload keeps the filter, and shows it.
    page().load_accounts();
    EXPECT_EQ(shown_codes().size(), 4);
    ASSERT_EQ(drive(page()).bs_list()->selectedItems().size(), 1);
    EXPECT_EQ(drive(page()).bs_list()->selectedItems().first()->data(Qt::UserRole).toString(), QStringLiteral("Bank & Cash"));

    // Clicking the category that is already selected lifts the filter, which brings back all 15
    // accounts.
    click_category(drive(page()).bs_list(), QStringLiteral("Bank & Cash"));
    EXPECT_TRUE(page().selected_category.isEmpty());
    EXPECT_EQ(shown_codes().size(), 15);

    // The text may match anywhere in the code: 5001 has "50" at its start, 1500 and 5500 have it
    // in the middle.
    QTest::keyClicks(drive(page()).search_input(), QStringLiteral("50"));
    EXPECT_EQ(shown_codes(), QStringList({"1500", "3500", "5001", "5010", "5020", "5030", "5500"}));
}

TEST_F(ChartOfAccountsPageTest, TheAddDialogProposesTheNextCodeAndTheCategorysType)
{
    ScriptedUserInteraction ui;
    // The click on the Add button returns only after the dialog has closed, so the driver must
    // exist beforehand to run these steps while it is open.
    ModalDialogDriver<AccountDialog> driver([](AccountDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Account"));
        EXPECT_TRUE(drive(dialog).code_input()->isReadOnly());
        drive(dialog).category_combo()->setCurrentIndex(drive(dialog).category_combo()->findText(QStringLiteral("Cost of Sale")));
        // Code 1500 is already taken, so choosing its category proposes 1501. The field is
        // read-only, which leaves the category as the way to influence the code.
        EXPECT_EQ(drive(dialog).code_input()->text(), QStringLiteral("1501"));
        EXPECT_EQ(drive(dialog).type_combo()->currentText(), QStringLiteral("COS"));
        QTest::keyClicks(drive(dialog).name_input(), QStringLiteral("Freight"));
        dialog.accept();
    });
    drive(page()).add_btn()->click();
    // The expectations in the lambda count only if it was called. Without this check, a dialog
    // that never opened would let them pass unnoticed.
    EXPECT_TRUE(driver.ran());
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Account added!")))
        << ui.transcript().toStdString();
    ASSERT_GE(row_of(QStringLiteral("1501")), 0);
    EXPECT_EQ(cell(QStringLiteral("1501"), 1), QStringLiteral("Freight"));
    EXPECT_EQ(cell(QStringLiteral("1501"), 3), QStringLiteral("COS"));
}

TEST_F(ChartOfAccountsPageTest, TheEditDialogRefusesAnEmptyNameAndSavingClearsTheParent)
{
    book.db().execute(QStringLiteral("UPDATE chart_of_accounts SET parent_code = '1000' WHERE code = '1100'"));
    ScriptedUserInteraction ui;
    {
        // The inner block ends this driver before the next one is made, so each dialog meets just
        // the one meant for it.
        ModalDialogDriver<AccountDialog> driver([](AccountDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Account"));
            EXPECT_FALSE(drive(dialog).code_input()->isEnabled());
            EXPECT_EQ(drive(dialog).code_input()->text(), QStringLiteral("1100"));
            EXPECT_EQ(drive(dialog).category_combo()->currentText(), QStringLiteral("Income"));
            drive(dialog).name_input()->clear();
            dialog.accept();
        });
        click(QStringLiteral("1100"), kEdit);
        EXPECT_TRUE(driver.ran());
    }
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Account name cannot be empty.")));
    // The refused save must leave the stored name as it was.
    EXPECT_EQ(cell(QStringLiteral("1100"), 1), QStringLiteral("Other Income"));

    ModalDialogDriver<AccountDialog> driver([](AccountDialog& dialog) {
        drive(dialog).name_input()->setText(QStringLiteral("Interest"));
        drive(dialog).active_check()->setChecked(false);
        dialog.accept();
    });
    click(QStringLiteral("1100"), kEdit);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Account updated!")));
    EXPECT_EQ(cell(QStringLiteral("1100"), 1), QStringLiteral("Interest"));
    // The account had 1000 as its parent, and this save, which changed just the name and the
    // active tick, empties the column. The name check above has already shown that the row exists,
    // so the empty text is a real cell.
    EXPECT_EQ(cell(QStringLiteral("1100"), 4), QString());
    EXPECT_EQ(cell(QStringLiteral("1100"), 5), QStringLiteral("No"));
}

TEST_F(ChartOfAccountsPageTest, DeletionAsksFirstAndAnAccountInUseOffersNone)
{
    // Debiting and crediting the same account by 10 leaves a balance of 0 with two journal lines,
    // which separates "is in use" from "has a balance".
    book.add_journal(QStringLiteral("2024-01-10"),
                     {{LedgerBook::purchases(), 10.0, 0.0}, {LedgerBook::purchases(), 0.0, 10.0}});
    ScriptedUserInteraction ui;
    // The answers are used in order: the first click on Delete is refused and the second is
    // confirmed.
    ui.answer_no().answer_yes();

    click(QStringLiteral("3500"), kDelete);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Delete Account"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::No);
    EXPECT_GE(row_of(QStringLiteral("3500")), 0);

    click(QStringLiteral("3500"), kDelete);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Account deleted!")));
    EXPECT_EQ(row_of(QStringLiteral("3500")), -1);

    // At nothing, but its journal lines name it.
    EXPECT_FALSE(enabled(LedgerBook::purchases(), kDelete));
    EXPECT_EQ(tip(LedgerBook::purchases(), kDelete), QStringLiteral("Cannot delete: Account is in use"));
    // Both questions came from the two clicks on 3500.
    EXPECT_EQ(ui.calls_of(Kind::Question).size(), 2);
    EXPECT_GE(row_of(LedgerBook::purchases()), 0);
}

TEST_F(ChartOfAccountsPageTest, ThePdfAndThePrintoutHoldTheTitleAndTheRows)
{
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    ScriptedUserInteraction ui;
    ui.choose_save_path(pdf);
    drive(page()).export_pdf_btn()->click();
    const QString text = testing_support::pdf_text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Chart of Accounts"))) << text.toStdString();
    // " +" stands for one or more spaces, since the gaps between columns in the extracted text
    // depend on the layout. The active and locked values follow the category directly, so these
    // rows carry no type or parent in between.
    for (const char* row :
         {"1000 +Sales +Income +Yes +No", "5500 +Trade Debtors +Current Assets +Yes +No",
          "7001 +Retained Earnings +Equity and Reserves +Yes"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromLatin1(row)))) << row << "\n" << text.toStdString();

    // Has to be in place before the Print click, so that the printout lands in a file the test can
    // read back.
    testing_support::PdfPrinterProvider printer;
    drive(page()).print_btn()->click();
    ASSERT_EQ(printer.printed_files().size(), 1);
    const QString printed = testing_support::pdf_text(printer.printed_files().first());
    EXPECT_TRUE(printed.contains(QStringLiteral("Chart of Accounts")));
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("7001 +Retained Earnings +Equity"))))
        << printed.toStdString();
}

TEST_F(ChartOfAccountsPageTest, WithoutAccountsNothingIsExported)
{
    book.db().execute(QStringLiteral("DELETE FROM chart_of_accounts"));
    // Builds the page only after the accounts are gone, so it loads an empty chart.
    page();
    EXPECT_FALSE(drive(page()).export_btn()->isEnabled());
    EXPECT_FALSE(drive(page()).export_pdf_btn()->isEnabled());
    ScriptedUserInteraction ui;
    // Called directly because a disabled button ignores clicks. The methods must refuse an empty
    // chart by themselves.
    page().export_csv();
    page().print_data();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Export"), QStringLiteral("No accounts to export.")));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Print"), QStringLiteral("No accounts to print.")));
}

TEST_F(ChartOfAccountsPageTest, ImportShowsItsSummaryInTheBoxTheErrorsCallFor)
{
    // Each row has a code and six empty fields, so it lacks a name and is not imported.
    // bad_rows(3) gives the codes 2600, 2601 and 2602.
    auto bad_rows = [](int count) {
        QByteArray rows = "Code,Name,Type,Parent Code,Category,Active,Locked\r\n";
        for (int i = 0; i < count; ++i)
            rows += QByteArray::number(2600 + i) + ",,,,,,\r\n";
        return rows;
    };
    struct Case {
        QByteArray file;
        Kind kind;
        QString title;
        QString text;
    };
    // Three faulty rows fit a plain warning, while twelve go to the report box. The byte order
    // mark is a literal of its own because a hex escape takes every hex digit that follows, and
    // the "C" of "Code" is one.
    const Case cases[] = {
        {"Code,Name,Type,Parent Code,Category,Active,Locked\r\n", Kind::Warning, QStringLiteral("Import Error"),
         QStringLiteral("No data found in CSV file.")},
        {bad_rows(3), Kind::Warning, QStringLiteral("Import Complete"),
         QStringLiteral("Import Complete\n\nImported: 0")},
        {bad_rows(12), Kind::Report, QStringLiteral("Import Errors"), QStringLiteral("Import Complete\n\nImported: 0")},
        {"\xEF\xBB\xBF"
         "Code,Name\r\n2300,Repairs\r\n",
         Kind::Information, QStringLiteral("Import Complete"),
         QStringLiteral("Import Complete\n\nImported: 1 account(s)\n")},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("import.csv"));
        write_file(path, c.file);
        // A new recorder for each case keeps the message count at exactly one, so a second box
        // would be noticed.
        ScriptedUserInteraction ui;
        ui.choose_open_path(path);
        page().import_csv();
        ASSERT_EQ(ui.messages().size(), 1) << ui.transcript().toStdString();
        EXPECT_TRUE(ui.saw(c.kind, c.title, c.text)) << ui.transcript().toStdString();
    }
    ASSERT_GE(row_of(QStringLiteral("2300")), 0);
    // The file had only a code and a name, so the category was worked out from the code 2300.
    EXPECT_EQ(cell(QStringLiteral("2300"), 2), QStringLiteral("Admin Expenses"));
}

// Does without the fixture because the main window opens its own database, which has to be
// prepared on disk first.
TEST(ChartOfAccountsPageReadOnly, AReadOnlyUserChangesNothing)
{
    testing_support::ScopedDataHome data_home;
    {
        // The block finishes and closes the database before the window opens it, with the login
        // setting and the user already stored.
        const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
        DatabaseService& db = *opened;
        db.set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
        testing_support::add_user(db, QStringLiteral("viewer"), QStringLiteral("viewer-pw"),
                                  QStringLiteral("Read Only"));
        db.close();
    }
    testing_support::ScriptedLogin login;
    login.log_in(QStringLiteral("viewer"), QStringLiteral("viewer-pw"));
    MainWindow window;
    auto* page = window.pages.get<ChartOfAccountsPage>(QStringLiteral("coa"));
    ASSERT_TRUE(page);
    const int accounts = page->all_accounts.size();
    ASSERT_GT(accounts, 0);

    ScriptedUserInteraction ui;
    // No dialog is expected. Should one open all the same, rejecting it lets the test fail at
    // ran() instead of waiting for input.
    ModalDialogDriver<AccountDialog> driver([](AccountDialog& dialog) { dialog.reject(); });
    drive(*page).add_btn()->click();
    // Calling the method directly tests its own role check, whatever state the row's button is in.
    page->delete_account(QStringLiteral("7040"));
    page->import_csv();
    EXPECT_FALSE(driver.ran());
    // One warning each for adding, deleting and importing.
    EXPECT_EQ(ui.calls_of(Kind::Warning).size(), 3) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Access Denied"), QStringLiteral("Your role is read-only.")));
    // Reloading first makes the count come from the database and not from the list already in
    // memory.
    page->load_accounts();
    EXPECT_EQ(page->all_accounts.size(), accounts);
}
