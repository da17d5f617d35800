// The developer page: its registration with the shell, its tabs, the Database Mode tab and the
// Data Audit tab, driven through their buttons.
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "installation/demo_database_settings.h"
#include "services/developer/build_thread.h"
#include "services/developer/publication_settings.h"
#include "storage/database.h"
#include "support/developer_page_driver.h"
#include "support/dialog_driver.h"
#include "support/fixtures.h"
#include "support/ledger_tab_drivers.h"
#include "support/main_window_driver.h"
#include "support/modal_dialogs.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/banking/banking_page.h"
#include "windows/developer/branding_tab.h"
#include "windows/developer/data_audit_tab.h"
#include "windows/developer/database_mode_tab.h"
#include "windows/developer/demo_data_tab.h"
#include "windows/developer/developer_page.h"
#include "windows/developer/publication_tab.h"
#include "windows/developer/system_info_tab.h"
#include "windows/developer/ui_ux_audit_tab.h"
#include "windows/developer/user_guide_tab.h"
#include "windows/main_window.h"
#include "windows/page_factory.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::ConsoleCapture;
using testing_support::click;
using testing_support::PageCallLog;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// The developer page maker registered with the shell while alive.
class ScopedDeveloperPage {
public:
    // Must run before the MainWindow under test is built: the tests declare this object ahead of
    // the window, so the window finds the maker and the object also outlives it.
    ScopedDeveloperPage() { install_developer_page(); }
    // The maker is process-wide state, so it is taken back here. Left in place, it would give a
    // developer page to windows in later tests that expect none.
    ~ScopedDeveloperPage() { set_developer_page_maker(nullptr); }
};

// Runs a query and returns the first field of each row as text, so a caller that wants several
// fields must join them in SQL. A query without rows gives an empty list, on which first() is not
// allowed; value(0) copes with it.
QStringList column(DatabaseService& db, const QString& sql)
{
    QStringList values;
    for (const Record& row : db.query(sql))
        values << row.first().toString();
    return values;
}

// A developer page on the demo database of a private data folder, without a main window.
class DeveloperPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The opener takes file name and folder separately, so the full path is split in two. By
        // now the home member exists, so the path lies in the private data folder.
        demo = open_mode_database(QFileInfo(_get_demo_db_path()).fileName(),
                                  QFileInfo(_get_demo_db_path()).absolutePath());
        // The null argument stands where the main window would go. Tests on this fixture therefore
        // see the page's fallbacks, such as the mode label reading Unknown.
        page = std::make_unique<DeveloperPage>(demo, nullptr);
    }

    // The order of these members matters. They are destroyed from the bottom up: the page goes
    // first, then this fixture's hold on the database, then the scripted dialogs, and the data
    // folder last, when nothing here uses its files any more.
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    std::shared_ptr<DatabaseService> demo;
    std::unique_ptr<DeveloperPage> page;
};

}  // namespace

// Builds one window before the maker is registered and one after, in the same data folder, so the
// difference between them comes from the registration.
TEST(DeveloperBuildTest, ARegisteredPageGetsItsSidebarButtonAfterAdmin)
{
    ScopedDataHome home;
    PageCallLog log;
    {
        // The inner block destroys this window before the maker is registered, so the two windows
        // never exist side by side.
        MainWindow plain(testing_support::recording_page_factory(log));
        EXPECT_EQ(plain.pages.value(QStringLiteral("developer")), nullptr);
        EXPECT_FALSE(drive(plain).nav_buttons().contains(QStringLiteral("developer")));
    }
    ScopedDeveloperPage registered;
    MainWindow window;
    ASSERT_NE(window.pages.get<DeveloperPage>(QStringLiteral("developer")), nullptr);
    QStringList texts;
    // findChildren walks the object tree, so the texts come in the order the buttons were added as
    // children, not by their position on screen. The neighbour check below rests on that.
    for (QPushButton* button : drive(window).sidebar()->findChildren<QPushButton*>())
        texts << button->text();
    const int admin = texts.indexOf(QStringLiteral("🛡️ Admin"));
    // Stops here if the Admin button is missing: indexOf would give -1, and admin + 1 would then
    // be 0 and compare the first button instead.
    ASSERT_GE(admin, 0) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.value(admin + 1), QStringLiteral("🔧 Developer"));
}

// Compares the whole list at once, so an added, missing or moved tab fails. The doubled ampersand
// in the branding title is Qt's escape for a literal one, since a single ampersand would mark a
// shortcut letter; tabText returns it unchanged.
TEST_F(DeveloperPageTest, TheTenTabsComeInOrder)
{
    QStringList texts;
    for (int i = 0; i < drive(*page).tabs()->count(); ++i)
        texts << drive(*page).tabs()->tabText(i);
    EXPECT_EQ(texts, QStringList({"CoA Management", "Database Mode", "Publication", "Demo Data", "Data Audit",
                                  "Visual Check", "UI/UX Audit", "System Info", "Branding && Customization",
                                  "User Guide"}));
    EXPECT_EQ(drive(page->database_mode_tab()).current_mode_label()->text(), QStringLiteral("Current Mode: Unknown"));
}

// The audit tables show their check names, areas and descriptions whole; only the details,
// the last column, take the spare width and are cut when the window is too narrow.
TEST_F(DeveloperPageTest, AuditTablesFitTheirNamesAndStretchTheDetails)
{
    using Mode = QHeaderView::ResizeMode;
    // Each case pairs a table with the mode expected for each of its columns, from left to right.
    // The two UI/UX tables have three columns and the data audit table has four.
    const struct {
        QTableWidget* table;
        QVector<Mode> modes;
    } cases[] = {
        {drive(page->ui_ux_audit_tab()).ui_critical_table(), {Mode::ResizeToContents, Mode::ResizeToContents, Mode::Stretch}},
        {drive(page->ui_ux_audit_tab()).ui_noncritical_table(), {Mode::ResizeToContents, Mode::ResizeToContents, Mode::Stretch}},
        {drive(page->data_audit_tab()).audit_table(),
         {Mode::ResizeToContents, Mode::ResizeToContents, Mode::ResizeToContents, Mode::Stretch}},
    };
    for (const auto& c : cases) {
        QHeaderView* header = c.table->horizontalHeader();
        // In Qt this property overrides the resize mode of the last section, so it has to be off
        // for the Stretch mode checked below to be the one in force.
        EXPECT_FALSE(header->stretchLastSection());
        // An assertion rather than an expectation, because the loop uses the header's count to
        // index modes, and a longer header would read past its end.
        ASSERT_EQ(header->count(), c.modes.size());
        for (int column = 0; column < header->count(); ++column)
            EXPECT_EQ(header->sectionResizeMode(column), c.modes.at(column))
                << c.table->horizontalHeaderItem(column)->text().toStdString();
    }
}

// The CoA tab's locks share their flow with the admin page's but set and lift the developer
// lock too, and say so; the admin page's unlock keeps those locks and asks with a note on them.
TEST_F(DeveloperPageTest, TheCoaLocksSetAndLiftTheDeveloperLockAndSaySo)
{
    // Starts with neither lock set on any account, so that both the count in the message and the
    // count of developer locks can be held against the whole chart.
    demo->execute(QStringLiteral("UPDATE chart_of_accounts SET is_locked = 0, locked_by_dev = 0"));
    const int accounts = column(*demo, QStringLiteral("SELECT COUNT(*) FROM chart_of_accounts")).value(0).toInt();
    // With an empty chart the counts below would agree at 0 and prove nothing.
    ASSERT_GT(accounts, 0);

    ui.answer_yes();
    click(page.get(), QStringLiteral("🔒 Lock All"));
    // Checks just the last question, so the lock may ask more than once. The unlock further down
    // is held to exactly one.
    EXPECT_EQ(ui.calls_of(Kind::Question).last().title, QStringLiteral("Lock All Accounts"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("All accounts have been locked.\n%1 account(s) updated.\n\nThese accounts cannot be "
                                      "unlocked from Admin menu.")
                           .arg(accounts)))
        << ui.transcript().toStdString();
    // Reads the flag itself, since the message alone would not show that the developer lock was
    // stored along with the ordinary one.
    EXPECT_EQ(column(*demo, QStringLiteral("SELECT COUNT(*) FROM chart_of_accounts WHERE locked_by_dev = 1")).value(0).toInt(),
              accounts);

    // Drops the calls recorded for the lock, so the question counted next belongs to the unlock.
    ui.clear();
    ui.answer_yes();
    click(page.get(), QStringLiteral("🔓 Unlock All"));
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text,
              QStringLiteral("This will unlock all accounts in the Chart of Accounts.\n\nUnlocked accounts can be modified and "
                             "deleted.\n\nContinue?"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("All accounts have been unlocked.\n%1 account(s) updated.").arg(accounts)));
    // Either flag left on a single account would make this count non-zero, so 0 means the unlock
    // lifted both.
    EXPECT_EQ(column(*demo, QStringLiteral("SELECT COUNT(*) FROM chart_of_accounts WHERE is_locked = 1 OR locked_by_dev = 1"))
                  .value(0)
                  .toInt(),
              0);
}

// Follows one setting through its life: nothing chosen yet, set to live from a demo page, set back
// to demo from a live page, then cleared. The radio buttons are checked against the stored value
// at each stage but the third.
TEST_F(DeveloperPageTest, TheStartupModeIsKeptInTheDemoDatabase)
{
    EXPECT_TRUE(drive(page->database_mode_tab()).default_demo_radio()->isChecked());
    EXPECT_FALSE(drive(page->database_mode_tab()).default_live_radio()->isChecked());

    // Sends a real press and release, so the button's own handling runs as it does for a user;
    // setting the checked state in code would skip the click.
    QTest::mouseClick(drive(page->database_mode_tab()).default_live_radio(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Setting Saved"),
                       QStringLiteral("Default startup mode set to LIVE mode.\n\nThe app will open in LIVE mode")));
    // Read back through the same function that the later steps use, which goes to the demo
    // database by itself and not through the page. The stored word is lower case although the
    // message shows LIVE.
    EXPECT_EQ(get_app_setting_from_demo_db(QStringLiteral("default_startup_mode")), QStringLiteral("live"));
    EXPECT_TRUE(drive(page->database_mode_tab()).default_live_radio()->isChecked());
    EXPECT_FALSE(drive(page->database_mode_tab()).default_demo_radio()->isChecked());

    // A page on the live database writes to the demo database all the same, and reads it back.
    const auto live = open_mode_database(QFileInfo(_get_live_db_path()).fileName(),
                                         QFileInfo(_get_live_db_path()).absolutePath());
    DeveloperPage live_page(live, nullptr);
    EXPECT_TRUE(drive(live_page.database_mode_tab()).default_live_radio()->isChecked());
    QTest::mouseClick(drive(live_page.database_mode_tab()).default_demo_radio(), Qt::LeftButton);
    EXPECT_EQ(get_app_setting_from_demo_db(QStringLiteral("default_startup_mode")), QStringLiteral("demo"));
    // The live page holds a connection to this database, so a write through the page's own
    // connection would show up here.
    EXPECT_EQ(live->get_app_setting(QStringLiteral("default_startup_mode")), QString());

    // The setting is cleared behind the page's back, so a new page is built to read it. It falls
    // back to demo, as with a fresh database.
    set_app_setting_to_demo_db(QStringLiteral("default_startup_mode"), QString());
    DeveloperPage empty_setting(demo, nullptr);
    EXPECT_TRUE(drive(empty_setting.database_mode_tab()).default_demo_radio()->isChecked());
}

// Prepares a demo chart that is awkward to copy, with all its marks set and a child that sorts
// before its parent, and then compares the live chart with it row by row.
TEST_F(DeveloperPageTest, InitializingWithoutALiveFileCopiesTheDemoChartWithoutItsMarks)
{
    // Sets the marks on the accounts present so far, so that a mark carried over by the copy would
    // be caught by the count at the end.
    demo->execute(QStringLiteral("UPDATE chart_of_accounts SET locked_by_dev = 1, is_customized = 1,"
                                 " is_system_default = 1, is_locked = 1"));
    demo->execute(QStringLiteral("INSERT INTO coa_categories (name, range_from, range_to) VALUES ('Odd Things', 9000, 9099)"));
    demo->execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, category) VALUES ('9000', 'Odd parent', 'Odd Things')"));
    // As text, '0900' sorts before its parent '9000'. A copy that goes through the accounts in
    // code order meets this child while its parent is not there yet, and must still keep the link.
    demo->execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, category, parent_code)"
                                 " VALUES ('0900', 'Odd child', 'Odd Things', '9000')"));
    // Opening a database creates its file, so the live one must not have been opened before this
    // point. Otherwise the click would take the path that makes a backup.
    ASSERT_FALSE(QFileInfo::exists(_get_live_db_path()));

    ui.answer_yes();
    click(page.get(), QStringLiteral("🆕 Initialize Live Database"));

    // There was no file to save, so no backup may be reported.
    EXPECT_FALSE(ui.saw(Kind::Information, QStringLiteral("Backup Created")));
    const QVector<ScriptedUserInteraction::Call> shown = ui.messages();
    // Ensures that the two indexed reads below exist, and that nothing else was reported. The
    // confirming question is not among these messages.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0).title, QStringLiteral("CoA Copied"));
    EXPECT_TRUE(shown.at(0).text.startsWith(QStringLiteral("Copied %1 Chart of Accounts")
                                                .arg(column(*demo, "SELECT COUNT(*) FROM chart_of_accounts").first())));
    EXPECT_EQ(shown.at(1).title, QStringLiteral("Success"));

    // Opened only after the click, because opening it earlier would have created the file.
    const auto live = open_mode_database(QFileInfo(_get_live_db_path()).fileName(),
                                         QFileInfo(_get_live_db_path()).absolutePath());
    // Joins the fields into one text, since column() keeps only the first field; the child account
    // becomes '0900|Odd child|Odd Things|9000'. IFNULL is needed because joining with NULL gives
    // NULL in SQL, which would blank the whole row for an account without a parent.
    const QString accounts = QStringLiteral("SELECT code || '|' || name || '|' || IFNULL(category, '') || '|' ||"
                                            " IFNULL(parent_code, '') FROM chart_of_accounts ORDER BY code");
    const QString categories = QStringLiteral("SELECT name || '|' || range_from || '|' || range_to FROM coa_categories ORDER BY name");
    EXPECT_EQ(column(*live, accounts), column(*demo, accounts));
    EXPECT_EQ(column(*live, categories), column(*demo, categories));
    // The demo accounts had four of these five marks set above, so a single 0 means none of them
    // came across; is_system is checked as well.
    EXPECT_EQ(column(*live, "SELECT COUNT(*) FROM chart_of_accounts WHERE locked_by_dev = 1 OR is_customized = 1"
                            " OR is_system_default = 1 OR is_locked = 1 OR is_system = 1"),
              QStringList({"0"}));
}

// Here the copy of the chart has to fail, because a journal line uses a live account, while the
// backup and the initialization as a whole still succeed.
TEST_F(DeveloperPageTest, InitializingAnExistingLiveFileBacksItUpFirstAndKeepsAChartItsRecordsUse)
{
    const QString live_path = _get_live_db_path();
    // This connection stays open to the end of the test. Closing the last connection would move
    // the logged rows into the main file and take away the condition that the backup is tested
    // under.
    auto live = open_mode_database(QFileInfo(live_path).fileName(), QFileInfo(live_path).absolutePath());
    // Committed, and still in the write-ahead log while this connection stays open.
    live->execute(QStringLiteral("INSERT INTO journal_entries (entry_date, reference) VALUES ('2025-01-01', 'KEEP-1')"));
    // Ties the journal entry just added, found by its highest id, to the lowest account code. This
    // is the record that makes the live chart one in use.
    live->execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit) "
                                 "SELECT MAX(id), (SELECT MIN(code) FROM chart_of_accounts), 5 FROM journal_entries"));
    const QStringList chart_before = column(*live, "SELECT code FROM chart_of_accounts ORDER BY code");
    // Makes the demo chart differ from the live one. Without the extra account 9000, a chart that
    // was wrongly replaced could look the same as one that was kept.
    demo->execute(QStringLiteral("INSERT INTO coa_categories (name, range_from, range_to) VALUES ('Odd Things', 9000, 9099)"));
    demo->execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, category) VALUES ('9000', 'Odd', 'Odd Things')"));

    // The failed copy is reported on the console and not in a dialog, so the output has to be
    // captured before the click.
    ConsoleCapture console;
    ui.answer_yes();
    click(page.get(), QStringLiteral("🆕 Initialize Live Database"));

    const QVector<ScriptedUserInteraction::Call> shown = ui.messages();
    // Two messages again, but now the backup takes the place of the copied chart. Success still
    // follows although the chart was not copied.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0).title, QStringLiteral("Backup Created"));
    EXPECT_EQ(shown.at(1).title, QStringLiteral("Success"));
    EXPECT_TRUE(console.contains(QStringLiteral("Could not copy CoA from demo: ")));
    EXPECT_EQ(column(*live, "SELECT code FROM chart_of_accounts ORDER BY code"), chart_before);

    // The backup is written next to the live file, with a varying part in its name, so it is
    // looked up by pattern and must be the only match.
    const QStringList backups = QDir(QFileInfo(live_path).absolutePath())
                                    .entryList({QStringLiteral("bookkeeping_backup_*.db")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(shown.at(0).text.endsWith(backups.first()));
    DatabaseService backup(backups.first(), QFileInfo(live_path).absolutePath());
    // A copy of the main file alone would lack rows that are still in the write-ahead log, so
    // finding this entry shows that the backup includes them.
    EXPECT_EQ(column(backup, "SELECT reference FROM journal_entries"), QStringList({"KEEP-1"}));
}

TEST_F(DeveloperPageTest, AnsweringNoMakesNoBackup)
{
    const QString live_path = _get_live_db_path();
    // Opening creates the live file and closing releases it, so there is something that could be
    // backed up and the empty folder listing below means the answer was respected.
    open_mode_database(QFileInfo(live_path).fileName(), QFileInfo(live_path).absolutePath())->close();
    ui.answer_no();
    click(page.get(), QStringLiteral("🆕 Initialize Live Database"));
    // Questions are not counted as messages, so this means that nothing was reported after the
    // refusal.
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(QDir(QFileInfo(live_path).absolutePath())
                    .entryList({QStringLiteral("bookkeeping_backup_*.db")}, QDir::Files)
                    .isEmpty());
}

// Plants one unbalanced journal on a bank's ledger account, which the audit must report twice:
// once as a journal that does not balance and once as a bank whose ledger differs from its
// transactions.
TEST_F(DeveloperPageTest, TheAuditTableListsIssuesAndABankIssueOpensItsDetails)
{
    // The new bank needs a ledger code from the Bank & Cash category; the query takes the lowest
    // one apart from two that it excludes.
    demo->execute(QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('Audit Bank', ?, 'GBP')"),
                  {column(*demo, "SELECT MIN(code) FROM chart_of_accounts WHERE category = 'Bank & Cash' AND code NOT IN ('5001', '5490')").first()});
    const QString bank_code = column(*demo, "SELECT coa_code FROM bank_accounts WHERE name = 'Audit Bank'").first();
    const qint64 bank = column(*demo, "SELECT id FROM bank_accounts WHERE name = 'Audit Bank'").first().toLongLong();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Takings of 100 posted to an income account are in order by themselves and raise no issue.
    // They give the bank a transaction total to compare with.
    demo->execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount,"
                                 " nominal_code) VALUES (?, ?, 'Takings', 100, ?)"),
                  {bank, today, column(*demo, "SELECT MIN(code) FROM chart_of_accounts WHERE category = 'Income'").first()});
    const qint64 journal = demo->execute_return_id(
        QStringLiteral("INSERT INTO journal_entries (entry_date, reference) VALUES (?, 'J-ODD')"), {today});
    // A debit of 7 with no credit to match. It leaves the journal 7 out of balance and raises the
    // bank's ledger account by 7 without a bank transaction behind it.
    demo->execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit)"
                                 " VALUES (?, ?, 7, 0)"),
                  {journal, bank_code});

    click(page.get(), QStringLiteral("Run Data Audit"));
    // The rows are read by index below, and item() returns null for a row that is not there, so a
    // wrong count has to stop the test.
    ASSERT_EQ(drive(page->data_audit_tab()).audit_table()->rowCount(), 2);
    EXPECT_EQ(drive(page->data_audit_tab()).audit_status_label()->text(), QStringLiteral("Found 2 issue(s)."));
    EXPECT_EQ(drive(page->data_audit_tab()).audit_table()->item(0, 0)->text(), QStringLiteral("Journals"));
    EXPECT_EQ(drive(page->data_audit_tab()).audit_table()->item(1, 0)->text(), QStringLiteral("Banking / GL"));

    QString shown;
    // Set up before the call that opens the dialog, because a modal dialog holds that call until
    // it is closed. The handler copies the text out for the checks afterwards and then rejects the
    // dialog, without which the call would not return.
    testing_support::ModalDialogDriver<QDialog> driver([&shown](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Banking / GL Audit Details"));
        shown = dialog.findChild<QPlainTextEdit*>()->toPlainText();
        dialog.reject();
    });
    page->data_audit_tab().show_audit_issue_details(1, 2);
    // The checks inside the handler run only if a dialog appeared, so its absence has to be caught
    // here.
    EXPECT_TRUE(driver.ran());
    // The ledger side counts the takings as well as the odd journal: 107 less 100 of transactions
    // gives 7.
    EXPECT_TRUE(shown.contains(QStringLiteral("Difference (GL - transactions): £7.00")));

    // A journal issue has no details dialog and gets a plain message instead. The text comes from
    // column 2 although column 3 is the one passed in.
    page->data_audit_tab().show_audit_issue_details(0, 3);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Audit Issue Details"), drive(page->data_audit_tab()).audit_table()->item(0, 2)->text()));

    click(page.get(), QStringLiteral("Reset"));
    EXPECT_EQ(drive(page->data_audit_tab()).audit_table()->rowCount(), 0);
    EXPECT_EQ(drive(page->data_audit_tab()).audit_status_label()->text(), QStringLiteral("Ready."));
}

// Covers loading with nothing stored, a save and load that bring the dates back, and a stored end
// date that cannot be read.
TEST_F(DeveloperPageTest, TheAuditRangeIsSavedAndLoadedOnlyWhenBothEndsAreStored)
{
    click(page.get(), QStringLiteral("Load Audit Range"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("No Saved Audit Range")));

    drive(page->data_audit_tab()).audit_from_date()->setDate(QDate(2024, 4, 6));
    drive(page->data_audit_tab()).audit_to_date()->setDate(QDate(2025, 4, 5));
    click(page.get(), QStringLiteral("Save Audit Range"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Audit Range Saved"),
                       QStringLiteral("Audit date range saved.\n\nFrom: 06/04/2024\nTo: 05/04/2025")));
    // Dates are stored as year-month-day, while the message shows the same day as 06/04/2024.
    EXPECT_EQ(demo->get_app_setting(QStringLiteral("audit_start_date")), QStringLiteral("2024-04-06"));

    // Moves the field away from the saved date, so that finding 2024-04-06 again shows the load
    // really set it.
    drive(page->data_audit_tab()).audit_from_date()->setDate(QDate(2020, 1, 1));
    click(page.get(), QStringLiteral("Load Audit Range"));
    EXPECT_EQ(drive(page->data_audit_tab()).audit_from_date()->date(), QDate(2024, 4, 6));

    // The display form is not the stored form, so it counts as unreadable and the load warns
    // instead of guessing the order of day and month.
    demo->set_app_setting(QStringLiteral("audit_end_date"), QStringLiteral("05/04/2025"));
    click(page.get(), QStringLiteral("Load Audit Range"));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Failed to load audit date range:\n")));
    // A failed load leaves the field at the date it had from the load before.
    EXPECT_EQ(drive(page->data_audit_tab()).audit_to_date()->date(), QDate(2025, 4, 5));
}

namespace {

// Returns one column of a table as text, from top to bottom. A cell without an item gives an empty
// string, so positions in the list still match row numbers.
QStringList table_column(QTableWidget* table, int column_index)
{
    QStringList values;
    for (int row = 0; row < table->rowCount(); ++row)
        values << (table->item(row, column_index) ? table->item(row, column_index)->text() : QString());
    return values;
}

}  // namespace

// With no window to search, all six critical checks fail on missing pages, but the database is
// still examined, which the dropped table shows in the second half.
TEST_F(DeveloperPageTest, WithoutAMainWindowTheAuditFindsNoPagesButStillLooksAtTheTables)
{
    click(page.get(), QStringLiteral("Run All Checks"));
    EXPECT_EQ(drive(page->ui_ux_audit_tab()).ui_status_label()->text(), QStringLiteral("Completed."));
    EXPECT_EQ(table_column(drive(page->ui_ux_audit_tab()).ui_critical_table(), 2).value(0),
              QStringLiteral("Missing pages: Dashboard, Banking, SalesLedger, PurchaseLedger, Journals, Reports"));
    EXPECT_EQ(table_column(drive(page->ui_ux_audit_tab()).ui_critical_table(), 1),
              QStringList({"FAIL", "FAIL", "FAIL", "FAIL", "FAIL", "FAIL"}));
    EXPECT_EQ(table_column(drive(page->ui_ux_audit_tab()).ui_critical_table(), 2).value(1), QStringLiteral("Banking page not found."));
    // The last check fails here because of the pages alone; its details must not blame a table
    // while the database is whole.
    EXPECT_FALSE(table_column(drive(page->ui_ux_audit_tab()).ui_critical_table(), 2).value(5).contains(QStringLiteral("Missing database table")));
    EXPECT_EQ(table_column(drive(page->ui_ux_audit_tab()).ui_noncritical_table(), 2),
              QStringList({"No invoices found – skipped.", "No bills found – skipped.",
                           "Missing: Banking search, Sales Ledger invoice search, Purchase Ledger bill search"}));

    // Removes one table so the next run has a database fault to report in addition to the missing
    // pages.
    demo->execute(QStringLiteral("DROP TABLE sales_receipts"));
    click(page.get(), QStringLiteral("Run Critical Checks"));
    // The table is named after the earlier reason, joined with a semicolon, so one fault does not
    // hide the other.
    EXPECT_TRUE(table_column(drive(page->ui_ux_audit_tab()).ui_critical_table(), 2).value(5).endsWith(QStringLiteral("; Missing database table: sales_receipts")));
    // The run before filled this table with three rows. A critical run must clear them, so that
    // old results do not stand beside new ones.
    EXPECT_EQ(drive(page->ui_ux_audit_tab()).ui_noncritical_table()->rowCount(), 0);
}

TEST(DeveloperUiAuditTest, OnAFullMainWindowEveryCriticalCheckPassesAndTheLedgersKeepTheirTabs)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    ScopedDeveloperPage registered;
    MainWindow window;
    auto* page = window.pages.get<DeveloperPage>(QStringLiteral("developer"));
    ASSERT_NE(page, nullptr);
    DatabaseService& db = *window.db;
    const QString bank_code =
        column(db, "SELECT MIN(code) FROM chart_of_accounts WHERE category = 'Bank & Cash' AND code NOT IN ('5001', '5490')").first();
    // Account 7 is added before account 3, so the audit's choice of 3 cannot come from the order
    // in which they were added.
    db.execute(QStringLiteral("INSERT INTO bank_accounts (id, name, coa_code) VALUES (7, 'Second', ?)"), {bank_code});
    db.execute(QStringLiteral("INSERT INTO bank_accounts (id, name, coa_code) VALUES (3, 'First', ?)"), {bank_code});
    auto* sales = window.pages.get<SalesLedgerPage>(QStringLiteral("sales"));
    auto* purchase = window.pages.get<PurchaseLedgerPage>(QStringLiteral("purchase"));
    // The two ledgers start on different tabs, 0 and 3, so a check that switches tabs and does not
    // switch back, or resets both to the same one, is noticed below.
    drive(*sales).tabs()->setCurrentIndex(0);
    drive(*purchase).tabs()->setCurrentIndex(3);

    click(page, QStringLiteral("Run Critical Checks"));
    EXPECT_EQ(table_column(drive(page->ui_ux_audit_tab()).ui_critical_table(), 1), QStringList({"OK", "OK", "OK", "OK", "OK", "OK"}))
        << table_column(drive(page->ui_ux_audit_tab()).ui_critical_table(), 2).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(table_column(drive(page->ui_ux_audit_tab()).ui_critical_table(), 2).value(1),
              QStringLiteral("Loaded accounts and transactions for account ID 3."));
    EXPECT_EQ(table_column(drive(page->ui_ux_audit_tab()).ui_critical_table(), 2).value(5),
              QStringLiteral("All features available in both demo and live modes (Current mode: DEMO). "
                             "Same codebase and database structure."));
    // Unlike the ledgers' tabs, the banking page's selection is changed by the check and stays on
    // the account that was loaded.
    EXPECT_EQ(window.pages.get<BankingPage>(QStringLiteral("banking"))->selected_account_id, std::optional<qint64>(3));
    EXPECT_EQ(drive(*sales).tabs()->currentIndex(), 0);
    EXPECT_EQ(drive(*purchase).tabs()->currentIndex(), 3);
    EXPECT_EQ(drive(page->ui_ux_audit_tab()).ui_noncritical_table()->rowCount(), 0);
}

// Works in two stages: first who can reach the page through the shell, then what a read-only user
// can do by calling the page directly. The second stage needs its own refusals, since it does not
// pass through the shell.
TEST(DeveloperPageAccess, OnlyAnAdministratorSeesThePageAndAReadOnlyUserChangesNothingOnIt)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    ScopedDeveloperPage registered;
    MainWindow window;
    auto* page = window.pages.get<DeveloperPage>(QStringLiteral("developer"));
    ASSERT_NE(page, nullptr);
    page->load_exe_settings();
    window.db->set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
    // Puts a user in place without the login dialog, then has the window refresh its menu, which
    // the check of the sidebar button depends on.
    const auto sign_in = [&](const char* role) {
        window.current_user = QVariantMap{{QStringLiteral("id"), 9},
                                          {QStringLiteral("username"), QStringLiteral("someone")},
                                          {QStringLiteral("role"), QString::fromLatin1(role)}};
        window.update_admin_menu_visibility();
    };

    // The admin page's rule: administrators only.
    struct Case {
        const char* role;
        bool allowed;
    };
    for (const Case& c : {Case{"Admin", true}, Case{"Standard", false}, Case{"Read Only", false}}) {
        SCOPED_TRACE(c.role);
        sign_in(c.role);
        ui.clear();
        window.show_page(QStringLiteral("developer"));
        // An equality covers both directions: the warning must appear for a refused role and must
        // not appear for an allowed one.
        EXPECT_EQ(ui.saw(Kind::Warning, "Access Denied", "You do not have permission to access this page."), !c.allowed);
        // The window is never shown, so isVisible would be false for all roles. isVisibleTo asks
        // whether the button would appear if the sidebar did.
        EXPECT_EQ(drive(window).nav_buttons().value(QStringLiteral("developer"))->isVisibleTo(drive(window).sidebar()), c.allowed);
    }

    // Reached all the same (a page kept open from before), every write is refused.
    sign_in("Read Only");
    // Taken before the attempts, so that the stored values and the combo boxes can be compared
    // with them afterwards.
    const QString live_choice = publication::saved_live_choice(*window.db);
    const QString demo_choice = window.db->get_app_setting(publication::kDemoChoiceKey);
    QTemporaryDir folder;
    // Each entry pairs a name for failure messages with one attempt to write. The combo entries
    // must pick an item other than the current one, because Qt signals a change of index only when
    // the index differs, and without the signal no refusal would be recorded.
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"Live Mode", [&] { click(drive(page->database_mode_tab()).default_live_radio()); }},
        {"Initialize Live Database", [&] { page->database_mode_tab().initialize_live_database(); }},
        {"live choice",
         [&] { drive(page->publication_tab()).exe_live_source_combo()->setCurrentIndex(drive(page->publication_tab()).exe_live_source_combo()->findData(QStringLiteral("current"))); }},
        {"demo choice",
         [&] { drive(page->publication_tab()).exe_demo_source_combo()->setCurrentIndex(drive(page->publication_tab()).exe_demo_source_combo()->findData(QStringLiteral("none"))); }},
        {"maintainer",
         [&] {
             // Setting the text in code does not count as finishing an edit, so the handler is
             // called by hand on the next line.
             drive(page->publication_tab()).package_maintainer_input()->setText(QStringLiteral("Someone <someone@example.com>"));
             page->publication_tab()._on_package_maintainer_changed();
         }},
        {"Save EXE Settings", [&] { page->system_info_tab().save_exe_settings(); }},
        {"Build EXE File", [&] { page->publication_tab().build_exe_file(); }},
        {"Build Installer", [&] { page->publication_tab().build_windows_installer(); }},
        {"Portable ZIP", [&] { page->publication_tab().generate_portable_zip(); }},
        {"Portable EXE + DBs ZIP", [&] { page->publication_tab().generate_portable_exe_with_dbs_zip(); }},
        {"macOS GitHub Folder", [&] { page->publication_tab().generate_macos_github_folder(); }},
        {"Save Current Live as Default", [&] { page->demo_data_tab().save_default_live_config(); }},
        {"Save Branding", [&] { page->branding_tab().save_branding_settings(); }},
        {"Browse software icon", [&] { page->branding_tab().browse_software_icon(); }},
        {"Browse developer logo", [&] { page->branding_tab().browse_logo(); }},
        {"Browse application icon", [&] { page->branding_tab().browse_app_icon(); }},
        {"Save User Guide", [&] { page->user_guide_tab().save_user_guide(); }},
        {"Save User Guide to File", [&] { page->user_guide_tab().save_user_guide_to_file(); }},
        {"Save Date Range", [&] { page->demo_data_tab().save_date_range(); }},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.first);
        ui.clear();
        write.second();
        // Exactly one call means the refusal came before any question, file dialog or other
        // message. The log is cleared for each attempt, so one attempt's calls are not counted for
        // the next.
        ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
        EXPECT_TRUE(ui.saw(Kind::Warning, "Access Denied", "Your role is read-only.")) << ui.transcript().toStdString();
    }
    // The second argument is what comes back when nothing is stored, so an unset mode and a stored
    // demo both pass, while live fails.
    EXPECT_EQ(get_app_setting_from_demo_db(QStringLiteral("default_startup_mode"), QStringLiteral("demo")), QStringLiteral("demo"));
    // Qt checks a radio button on the click itself, so the page has to put the selection back
    // after refusing.
    EXPECT_FALSE(drive(page->database_mode_tab()).default_live_radio()->isChecked());
    EXPECT_EQ(publication::saved_live_choice(*window.db), live_choice);
    // The combo box did change to the new item, so it must have been returned to the saved choice,
    // or the page would show a setting that was not stored.
    EXPECT_EQ(drive(page->publication_tab()).exe_live_source_combo()->currentData().toString(), live_choice);
    EXPECT_EQ(window.db->get_app_setting(publication::kDemoChoiceKey), demo_choice);
    EXPECT_EQ(drive(page->publication_tab()).exe_demo_source_combo()->currentData().toString(), demo_choice);
    EXPECT_TRUE(publication::saved_setting(*window.db, publication::kMaintainerKey).isEmpty());
    // The typed text is taken out again, to agree with the setting that was never saved.
    EXPECT_TRUE(drive(page->publication_tab()).package_maintainer_input()->text().isEmpty());
    // Neither build attempt may have left a build thread behind, which would mean work had begun
    // in spite of the warning.
    EXPECT_FALSE(page->publication_tab()._build_thread);
}
