// The developer page's "Demo Data" and "CoA Management" tabs, driven through their buttons with
// a main window of logging pages beside them.
#include "developer/recording_generator.h"
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "storage/database.h"
#include "support/admin_page_driver.h"
#include "support/demo_data_tab_driver.h"
#include "support/developer_page_driver.h"
#include "support/dialog_driver.h"
#include "support/fixtures.h"
#include "support/ledger_tab_drivers.h"
#include "support/modal_dialogs.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/tab_widgets.h"
#include "widgets/action_buttons_delegate.h"
#include "windows/admin/ghost_accounts_dialog.h"
#include "windows/developer/coa_management_tab.h"
#include "windows/developer/demo_data_tab.h"
#include "windows/developer/demo_dialogs.h"
#include "windows/developer/developer_page.h"
#include "windows/main_window.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "windows/trade_ledgers/deleted_items_tab.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::DemoDataTabDriver;
using testing_support::drive;
using testing_support::ModalDialogDriver;
using testing_support::click;
using testing_support::PageCallLog;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// The table name is joined into the SQL because a parameter cannot stand for an identifier, so
// pass fixed names. COUNT(*) returns one row even for an empty table, which makes first() valid
// here.
qint64 count(DatabaseService& db, const QString& table)
{
    return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().value(QStringLiteral("n")).toLongLong();
}

// A developer page on the demo database of a main window whose other pages log their loaders.
class DemoDataPageTest : public ::testing::Test {
protected:
    // Builds the window and its logging pages first, since the developer page works on the
    // window's database and has the window as its parent.
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(testing_support::recording_page_factory(log));
        testing_support::build_every_page(*window);
        page = std::make_unique<DeveloperPage>(window->db, window.get());
        // The timers would otherwise fire during a test whenever events are processed, and their
        // loads would mix with the ones being checked.
        for (QTimer* timer : {page->categories_load_timer, page->branding_load_timer, page->visual_period_timer})
            timer->stop();
        // Every generator the page asks for becomes a recording one that writes to the shared
        // list. The lambda reads failing_module when it is called, so a test can set it after
        // SetUp and before a click.
        demo_data().generator_factory() = [this](DatabaseService& db) {
            return std::make_unique<RecordingGenerator>(generated, &db, failing_module);
        };
        // Comes last, so that calls logged while the pages were built do not count as a result of
        // the test's own actions.
        log.clear();
    }

    // The database belongs to the window and is shared with the page, so rows written here are
    // what the buttons see.
    DatabaseService& db() { return *window->db; }
    // Makes a new driver on each call. The state lives in the tab, so a factory set through one
    // driver is still there for the next.
    DemoDataTabDriver demo_data() { return DemoDataTabDriver(page->demo_data_tab()); }
    void open_tab(const QString& title)
    {
        // Away first, so the tab's loaders run even when it is the current one.
        drive(*page).tabs()->setCurrentIndex(drive(*page).tabs()->tabText(0) == title ? 1 : 0);
        // If the title is that of tab 0 the step above went to tab 1, otherwise to tab 0, so this
        // is a real change of tab either way.
        testing_support::show_tab(drive(*page).tabs(), title);
    }
    // Queues the name and the Yes for the confirmation before clicking, because the click runs
    // through both prompts before it returns.
    void save_profile(const QString& name)
    {
        ui.enter_text(name).answer_yes();
        click(page.get(), QStringLiteral("📁 Save as Profile"));
    }
    // Picks a choice of the reset dialog and presses OK.
    std::unique_ptr<ModalDialogDriver<ResetDemoOptionsDialog>> choose_reset(const QString& profile)
    {
        // Create the driver before the click that opens the dialog and keep the returned pointer
        // until that click is over. An empty profile selects the original defaults, the entry the
        // callers reach with QString().
        return std::make_unique<ModalDialogDriver<ResetDemoOptionsDialog>>([profile](ResetDemoOptionsDialog& dialog) {
            drive(dialog).profile_combo()->setCurrentIndex(drive(dialog).profile_combo()->findData(profile));
            dialog.accept();
        });
    }

    // Declared first, so the data folder is in place before the window opens a database and is
    // released after the window has gone.
    ScopedDataHome home;
    // Has to outlive the window, whose pages write their calls into it.
    PageCallLog log;
    ScriptedUserInteraction ui;
    std::unique_ptr<MainWindow> window;
    // Declared after the window and so destroyed before it. The page is a child of the window, and
    // deleting it first takes it off the parent's list, which prevents a second delete.
    std::unique_ptr<DeveloperPage> page;
    QStringList generated;
    // Stays empty unless a test names a module whose generation should fail, as the receipts case
    // does.
    QString failing_module;
};

}  // namespace

TEST_F(DemoDataPageTest, TheSavedRangeLoadsInEitherFormAndTheEndNeverPrecedesTheStart)
{
    EXPECT_EQ(demo_data().start_date_input()->date(), QDate::currentDate().addDays(-365));
    EXPECT_EQ(demo_data().end_date_input()->date(), QDate::currentDate());
    // With nothing stored the load reports so and is not treated as an error.
    page->demo_data_tab().load_date_range();
    EXPECT_TRUE(ui.saw(Kind::Information, "No Saved Date Range", "No saved date range found."));

    // The first two rows give the same range in ISO and in day/month/year form. The third has its
    // end before its start: loading 31/12/2024 and 01/01/2024 shows 31/12/2024 in both fields.
    const struct {
        const char* start;
        const char* end;
        QDate shown_start;
        QDate shown_end;
    } cases[] = {{"2024-01-01", "2024-12-31", QDate(2024, 1, 1), QDate(2024, 12, 31)},
                 {"01/01/2024", "31/12/2024", QDate(2024, 1, 1), QDate(2024, 12, 31)},
                 {"31/12/2024", "01/01/2024", QDate(2024, 12, 31), QDate(2024, 12, 31)}};
    for (const auto& c : cases) {
        // Moves both fields well away from the expected dates, so a load that did nothing would be
        // noticed. Start goes first because the end cannot be set before the start.
        demo_data().start_date_input()->setDate(QDate(2000, 1, 1));
        demo_data().end_date_input()->setDate(QDate(2000, 1, 2));
        db().set_app_settings({{"demo_data_start_date", c.start}, {"demo_data_end_date", c.end}});
        ui.clear();
        page->demo_data_tab().load_date_range();
        EXPECT_EQ(demo_data().start_date_input()->date(), c.shown_start) << c.start;
        EXPECT_EQ(demo_data().end_date_input()->date(), c.shown_end) << c.start;
        EXPECT_TRUE(ui.saw(Kind::Information, "Date Range Loaded", "Date range loaded successfully!\n\nStart Date: ")) << c.start;
    }
    // The stored start is still readable, but an unreadable end makes the load fail with a
    // warning, and the end field keeps the date from the last case.
    db().set_app_setting("demo_data_end_date", "someday");
    ui.clear();
    page->demo_data_tab().load_date_range();
    EXPECT_TRUE(ui.saw(Kind::Warning, "Error", "Failed to load date range:\n"));
    EXPECT_EQ(demo_data().end_date_input()->date(), QDate(2024, 12, 31));

    // Moving the start past the end pulls the end along to the same day.
    demo_data().start_date_input()->setDate(QDate(2025, 2, 1));
    EXPECT_EQ(demo_data().end_date_input()->date(), QDate(2025, 2, 1));
    // An end one month before the start does not take: the field stays at 2025-02-01.
    demo_data().end_date_input()->setDate(QDate(2025, 1, 1));
    EXPECT_EQ(demo_data().end_date_input()->date(), QDate(2025, 2, 1));

    ui.clear();
    demo_data().start_date_input()->setDate(QDate(2023, 4, 5));
    click(page.get(), "💾 Save Date Range");
    // Stored in ISO form while the message shows day/month/year, so the two texts differ for the
    // same date.
    EXPECT_EQ(db().get_app_setting("demo_data_start_date"), "2023-04-05");
    EXPECT_TRUE(ui.saw(Kind::Information, "Date Range Saved", "Date range saved successfully!\n\nStart Date: 05/04/2023\n"));
}

TEST_F(DemoDataPageTest, OpeningTheTabLoadsTheListsAndTheStoredQuantities)
{
    // Covers a normal value, one below the minimum, unreadable text and one above the maximum.
    // Their order counts, as loading goes key by key and stops at the one it cannot read.
    db().set_app_settings({{"demo_products_qty", "7"}, {"demo_services_qty", "0"}, {"demo_customers_qty", "lots"},
                           {"demo_suppliers_qty", "5"}, {"demo_bank_accounts_qty", "500"}});
    // Sets a value that differs from the default, so the test can tell a field left alone from one
    // that was reset.
    demo_data().quantity_spin("bank_accounts")->setValue(2);
    open_tab("Demo Data");
    EXPECT_EQ(demo_data().quantity_spin("products")->value(), 7);
    // The stored 0 is raised to the lowest value the field allows.
    EXPECT_EQ(demo_data().quantity_spin("services")->value(), 1);
    EXPECT_EQ(demo_data().quantity_spin("customers")->value(), 10);
    // Suppliers comes after the unreadable customers key, so the stored 5 is not applied and the
    // field still shows 10.
    EXPECT_EQ(demo_data().quantity_spin("suppliers")->value(), 10);
    EXPECT_EQ(demo_data().quantity_spin("bank_accounts")->value(), 2);  // after the unreadable key: left alone
    db().set_app_setting("demo_customers_qty", "3");
    open_tab("Demo Data");
    // With the customers value now readable the load reaches the last key, and 500 is cut to the
    // field's maximum of 100.
    EXPECT_EQ(demo_data().quantity_spin("bank_accounts")->value(), 100);
    EXPECT_EQ(demo_data().bank_account_combo()->currentText(), "-- Select Bank Account --");
    EXPECT_EQ(demo_data().bank_currency_combo()->currentText(), "GBP");
    // The products list opens with one code already chosen, whereas bank transactions start with
    // none, so the user has to pick.
    EXPECT_EQ(demo_data().products_nominal_list()->selectedItems().size(), 1);
    EXPECT_TRUE(demo_data().nominal_code_list()->selectedItems().isEmpty());
}

TEST_F(DemoDataPageTest, GenerationChecksItsInputsShowsTheOutcomeAndRecomputesBankBalances)
{
    open_tab("Demo Data");
    click(page.get(), "Generate Bank Transactions");
    EXPECT_TRUE(ui.saw(Kind::Warning, "Error", "Please select a bank account"));
    // Inserted behind the page's back, so the combo does not list it yet. The opening balance of
    // 100 is the starting point for the running balance checked below.
    const qint64 account = db().execute_return_id(
        "INSERT INTO bank_accounts (name, coa_code, opening_balance, currency) VALUES ('Main', '5490', 100, 'GBP')");
    ui.clear();
    click(page.get(), "Generate Bank Transactions");  // the combo reloads itself: still the placeholder
    EXPECT_TRUE(ui.saw(Kind::Warning, "Error", "Please select a bank account"));
    // Possible now because the click above reloaded the combo. The entry is found by the account's
    // id, not by its position.
    demo_data().bank_account_combo()->setCurrentIndex(demo_data().bank_account_combo()->findData(account));
    ui.clear();
    click(page.get(), "Generate Bank Transactions");
    // The account is checked before the codes, and up to here no generator has been called.
    EXPECT_TRUE(ui.saw(Kind::Warning, "Error", "Please select at least one Chart of Accounts code"));
    EXPECT_TRUE(generated.isEmpty());

    demo_data().nominal_code_list()->item(0)->setSelected(true);
    demo_data().quantity_spin("bank_transactions")->setValue(3);
    ui.clear();
    click(page.get(), "Generate Bank Transactions");
    EXPECT_TRUE(ui.saw(Kind::Information, "Success")) << ui.transcript().toStdString();
    // Each balance must equal the opening 100 plus all amounts up to that line, taken by date and
    // then by id. A first amount of 25 would need a balance of 125.
    double running = 100;
    for (const Record& line : db().query("SELECT amount, balance FROM bank_transactions ORDER BY transaction_date, id")) {
        running += line.value("amount").toDouble();
        EXPECT_DOUBLE_EQ(line.value("balance").toDouble(), running);
    }
    // The date range must reach the generator before any module runs, so initialize has to be the
    // first recorded call.
    EXPECT_TRUE(generated.first().startsWith("initialize "));

    failing_module = "receipts";
    ui.clear();
    click(page.get(), "Generate Sales Receipts");
    // A failure the generator reports itself arrives as a warning with its message, which is
    // repeated in the status label.
    EXPECT_TRUE(ui.saw(Kind::Warning, "Error", "No unpaid invoices found."));
    EXPECT_TRUE(demo_data().demo_status_label()->text().contains("#d32f2f"));
    EXPECT_TRUE(demo_data().demo_status_label()->text().contains("Error: No unpaid invoices found."));

    // Without a factory there is no generator to return a result, so the failure shows as a
    // Critical box naming the action, not as the warning seen above.
    demo_data().generator_factory() = nullptr;
    ui.clear();
    click(page.get(), "Generate Customers");
    EXPECT_TRUE(ui.saw(Kind::Critical, "Error", "Failed to generate customers: "));

    // Takes the Income accounts out of use, and reopening the tab reloads the lists without them.
    // Nothing is then selected for products, and the inventory button has to refuse.
    db().execute("UPDATE chart_of_accounts SET is_active = 0 WHERE category = 'Income'");
    open_tab("Demo Data");
    ui.clear();
    click(page.get(), "Generate Inventory");
    EXPECT_TRUE(ui.saw(Kind::Warning, "Error", "Please select at least one nominal code for Products"));
}

TEST_F(DemoDataPageTest, TheCleanupDeletesOnlyBankJournals)
{
    // Writes bare journal headers that share a date, so reference and description are all the
    // cleanup can tell them apart by.
    const auto journal = [this](const QString& reference, const QString& description) {
        db().execute("INSERT INTO journal_entries (entry_date, reference, description) VALUES ('2024-01-01', ?, ?)",
                     {reference, description});
    };
    // The invoice journals carry the same [System] prefix as the bank ones. A cleanup that matched
    // on the prefix alone would delete all four.
    journal("INV-00001", "[System] Sales Invoice INV-00001");
    journal("INV-00002", "[System] Sales Invoice INV-00002");
    journal("BT-1", "[System] Bank Transaction 1");
    journal("BT-2", "[System] Bank Transaction 2");
    ui.answer_yes();
    click(page.get(), "🧹 Cleanup Duplicate Journal Entries");
    // The question already gives the number to be deleted, 2 of the 4 entries, before anything is
    // removed.
    EXPECT_TRUE(ui.calls_of(Kind::Question).first().text.startsWith("This will delete 2 system-generated"));
    EXPECT_TRUE(ui.saw(Kind::Information, "Cleanup Complete", "Successfully deleted 2 system-generated"));
    EXPECT_EQ(count(db(), "journal_entries"), 2);
    EXPECT_TRUE(demo_data().demo_status_label()->text().contains("Cleaned up 2 duplicate journal entries"));
    // A second run finds nothing left and says so, and no answer is queued for it.
    ui.clear();
    click(page.get(), "🧹 Cleanup Duplicate Journal Entries");
    EXPECT_TRUE(ui.saw(Kind::Information, "No Entries Found"));
}

TEST_F(DemoDataPageTest, CategoryRefusalsAreShownAndTheChartToolsAskBeforeTheirModeTest)
{
    open_tab("CoA Management");
    ASSERT_EQ(drive(page->coa_management_tab()).categories_table()->rowCount(), 13);
    // The driver has to exist before the click, because the dialog blocks until it is closed.
    // Income is already a category, so accepting the dialog makes the insert fail.
    ModalDialogDriver<CategoryDialog> duplicate([](CategoryDialog& dialog) {
        drive(dialog).name_input()->setText("Income");
        dialog.accept();
    });
    click(page.get(), "Add Category");
    ASSERT_TRUE(duplicate.ran());
    EXPECT_TRUE(ui.saw(Kind::Warning, "Error", "Failed to add category:\n")) << ui.transcript().toStdString();
    // Pages marked as out of date reload here. The chart page is refreshed even though the
    // category was refused, and the table still has its 13 rows.
    testing_support::reload_stale_pages(*window);
    EXPECT_TRUE(log.calls.contains("coa.refresh"));
    EXPECT_EQ(drive(page->coa_management_tab()).categories_table()->rowCount(), 13);

    // Delete All (Live) in demo mode: both questions, then the refusal.
    const qint64 accounts = count(db(), "chart_of_accounts");
    ui.clear();
    ui.answer_yes().answer_yes();
    click(page.get(), "🗑️ Delete All Chart of Accounts (Live)");
    // Three calls are the two questions and the refusal, so both answers are taken before the page
    // looks at which database is open.
    ASSERT_EQ(ui.calls().size(), 3);
    EXPECT_EQ(ui.calls().at(1).title, "Final Confirmation");
    EXPECT_TRUE(ui.saw(Kind::Warning, "Not Live Database"));
    EXPECT_EQ(count(db(), "chart_of_accounts"), accounts);

    ui.clear();
    click(page.get(), "⭐ Mark Current CoA as System Default (Live Mode)");
    // This button refuses straight away: the single call is the warning, with no question before
    // it.
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_TRUE(ui.saw(Kind::Warning, "Live Mode Required"));

    db().execute("PRAGMA foreign_keys = OFF");
    db().execute("INSERT INTO bank_accounts (name, coa_code) VALUES ('Ghostly', '9999')");
    db().execute("PRAGMA foreign_keys = ON");
    ModalDialogDriver<GhostAccountsDialog> ghosts([](GhostAccountsDialog& dialog) {
        ASSERT_EQ(drive(dialog).table()->rowCount(), 1);
        EXPECT_EQ(drive(dialog).table()->item(0, 0)->text(), "9999");
        EXPECT_EQ(drive(dialog).table()->item(0, 4)->text(), "1");
        dialog.accept();
    });
    click(page.get(), "👻 Track Ghost CoA");
    EXPECT_TRUE(ghosts.ran());
}

TEST_F(DemoDataPageTest, TheSwitchShowsTheStoredStateAndAnOpenDeletedItemsTabFollowsIt)
{
    EXPECT_EQ(demo_data().delete_buttons_toggle_btn()->text(), "❌ Activate Delete Buttons");
    EXPECT_TRUE(demo_data().delete_buttons_status_label()->text().contains("Disabled"));
    const qint64 customer = db().execute_return_id("INSERT INTO customers (code, name) VALUES ('C1', 'Ann')");
    // The estimate is stored as already deleted, which gives the deleted items table one row to
    // show buttons on.
    db().execute("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, is_deleted) "
                 "VALUES ('EST-00001', ?, '2024-01-01', 1)",
                 {customer});
    // Kept so the logging page can be put back at the end of the test.
    BasePage* recording_sales = window->pages.get<BasePage>("sales");
    // A real sales page takes the place of the logging one, because the test needs an actual
    // deleted items table that reacts to the switch.
    auto sales_page = std::make_unique<SalesLedgerPage>(window->db, window.get());
    SalesLedgerPage* sales = sales_page.get();
    window->pages.insert("sales", sales);
    sales->load_deleted_items();
    QTableWidget* table = drive(sales->deleted_items_tab()).deleted_table();
    ASSERT_EQ(table->rowCount(), 1);
    // Reads the last column of the first row, where the second entry of the visibility list
    // belongs to the delete button. The item is fetched on each call, so the answer stays right if
    // the rows are refilled.
    const auto delete_shown = [table] {
        return table->item(0, table->columnCount() - 1)->data(ActionButtonsDelegate::VisibleRole).toList().value(1).toBool();
    };
    EXPECT_FALSE(delete_shown());

    // Buttons are found by their text, and the text changes with the state, so switching back
    // below has to use the other label.
    click(page.get(), "❌ Activate Delete Buttons");
    EXPECT_TRUE(ui.saw(Kind::Information, "Setting Updated", "Delete buttons on deleted items are now enabled."));
    EXPECT_EQ(demo_data().delete_buttons_toggle_btn()->text(), "✅ Activate Delete Buttons");
    EXPECT_TRUE(delete_shown());
    click(page.get(), "✅ Activate Delete Buttons");
    // The setting is stored as the word false and not removed.
    EXPECT_EQ(db().get_app_setting("enable_deleted_items_delete_buttons"), "false");
    EXPECT_FALSE(delete_shown());
    // The real page is destroyed when this function ends, while the window lives on until the
    // fixture is torn down. Without this the window would keep a pointer to a deleted page.
    window->pages.insert("sales", recording_sales);
}

TEST_F(DemoDataPageTest, ProfilesAreSavedByNameAndRenamesOntoAnotherAreRefused)
{
    // The spaces around the name are there to be trimmed: the messages below must read 'First'.
    save_profile("  First  ");
    EXPECT_TRUE(ui.calls_of(Kind::Text).first().start_path.startsWith("Profile_"));
    EXPECT_TRUE(ui.saw(Kind::Question, "Confirm Save Profile", "You are about to save profile 'First' with"));
    EXPECT_TRUE(ui.saw(Kind::Information, "Profile Saved", "Demo profile 'First' has been saved successfully."));
    db().execute_return_id("INSERT INTO customers (code, name) VALUES ('C1', 'Ann')");
    // Saving under an existing name replaces that profile. The customer added in between proves
    // it, with customers_qty now 1 and still only one First among the keys.
    save_profile("First");
    save_profile("Second");
    const QJsonObject profiles = QJsonDocument::fromJson(db().get_app_setting("demo_profiles").toUtf8()).object();
    EXPECT_EQ(profiles.keys(), QStringList({"First", "Second"}));
    EXPECT_EQ(profiles.value("First").toObject().value("customers_qty").toInt(), 1);
    ui.clear();
    // Cancelling the name prompt must store nothing, so the count stays at two.
    ui.cancel_text_input();
    click(page.get(), "📁 Save as Profile");
    EXPECT_EQ(QJsonDocument::fromJson(db().get_app_setting("demo_profiles").toUtf8()).object().size(), 2);

    ui.clear();
    // Queued before the dialog opens. The first rename click has no selection and must stop before
    // asking for a name, which leaves this text for the second click.
    ui.enter_text(" Second ");
    ModalDialogDriver<ManageProfilesDialog> manage([this](ManageProfilesDialog& dialog) {
        EXPECT_EQ(drive(dialog).profiles_list()->count(), 2);
        drive(dialog).rename_button()->click();
        EXPECT_TRUE(ui.saw(Kind::Warning, "No Selection", "Please select a profile to rename."));
        for (int i = 0; i < drive(dialog).profiles_list()->count(); ++i) {
            // The profile is recognised by the name stored with the item, as the text in the list
            // may hold more than the name.
            if (drive(dialog).profiles_list()->item(i)->data(Qt::UserRole).toString() == "First")
                drive(dialog).profiles_list()->item(i)->setSelected(true);
        }
        drive(dialog).rename_button()->click();
        dialog.accept();
    });
    click(page.get(), "⚙️ Manage Profiles");
    ASSERT_TRUE(manage.ran());
    // The trimmed name equals that of the other profile, so the rename is refused and neither
    // profile is lost or overwritten.
    EXPECT_TRUE(ui.saw(Kind::Warning, "Error", "A profile named 'Second' already exists.")) << ui.transcript().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(db().get_app_setting("demo_profiles").toUtf8()).object().size(), 2);

    // An empty object counts as having no profiles, and the button answers with a message in place
    // of the dialog.
    db().set_app_setting("demo_profiles", "{}");
    ui.clear();
    click(page.get(), "⚙️ Manage Profiles");
    EXPECT_TRUE(ui.saw(Kind::Information, "No Profiles"));
}

TEST_F(DemoDataPageTest, OriginalDefaultsWithoutASavedDatasetResetTheFieldsAndRemoveTheSettings)
{
    // Stores settings that differ from the defaults, such as 5 journals, so the reset has
    // something to undo.
    db().set_app_settings(demo_settings::generation_settings(QDate(2020, 1, 1), QDate(2020, 6, 1),
                                                             demo_settings::Quantities(15, 5)));
    open_tab("Demo Data");
    EXPECT_EQ(demo_data().quantity_spin("journals")->value(), 5);
    // Held in a variable because the driver must still be alive when the click opens the dialog.
    auto dialog = choose_reset(QString());
    ui.answer_yes();
    click(page.get(), "🔄 Reset Demo Options");
    EXPECT_TRUE(ui.saw(Kind::Question, "Reset to Original Defaults"));
    EXPECT_TRUE(ui.saw(Kind::Information, "Demo Options Reset"));
    // The fields go back to their built-in values, 10 for journals and 3 for bank accounts, and
    // the range to the last 365 days.
    EXPECT_EQ(demo_data().quantity_spin("journals")->value(), 10);
    EXPECT_EQ(demo_data().quantity_spin("bank_accounts")->value(), 3);
    EXPECT_EQ(demo_data().start_date_input()->date(), QDate::currentDate().addDays(-365));
    // The settings have to be gone, not rewritten with default values, so every key reads back
    // empty.
    for (const QString& key : demo_settings::all_keys())
        EXPECT_TRUE(db().get_app_setting(key).isEmpty()) << key.toStdString();
}

TEST_F(DemoDataPageTest, AProfileWithoutDataRestoresItsSettingsAndCanGenerateFromThem)
{
    // The record has no data entry, which makes the page restore settings and offer to generate,
    // not load a dataset. Its dates are in ISO form on purpose, to be compared after the dialog
    // has run.
    QJsonObject record{{"name", "Small"}, {"timestamp", "2025-01-02T03:04:05"}, {"start_date", "2024-01-01"},
                       {"end_date", "2024-06-30"}};
    for (const demo_settings::QuantityField& field : demo_settings::quantity_fields())
        record.insert(field.profile_field(), 1);
    // Replaces the 1 set by the loop, since inserting an existing key overwrites it. Zero lies
    // below what the journals field can show.
    record.insert("journals_qty", 0);
    db().set_app_setting("demo_profiles", QString::fromUtf8(QJsonDocument(QJsonObject{{"Small", record}}).toJson()));
    db().execute("INSERT INTO bank_accounts (name, coa_code) VALUES ('Main', '5490')");

    auto dialog = choose_reset("Small");
    // Declining the generation still restores the settings.
    ui.answer_no();
    click(page.get(), "🔄 Reset Demo Options");
    const auto question = ui.calls_of(Kind::Question).first();
    EXPECT_EQ(question.title, "Profile Restored - Generate Data?");
    EXPECT_TRUE(question.text.contains("  Journals: 0\n")) << question.text.toStdString();
    EXPECT_TRUE(ui.saw(Kind::Information, "Profile Restored"));
    // The question quotes the profile's own 0, but the field raises it to its minimum of 1, and
    // that raised value is what gets saved.
    EXPECT_EQ(demo_data().quantity_spin("journals")->value(), 1);
    EXPECT_EQ(db().get_app_setting("demo_journals_qty"), "1");
    EXPECT_EQ(db().get_app_setting("demo_data_start_date"), "2024-01-01");
    // The dialog rewrote the stored ISO dates.
    const QJsonObject stored = QJsonDocument::fromJson(db().get_app_setting("demo_profiles").toUtf8()).object();
    EXPECT_EQ(stored.value("Small").toObject().value("start_date").toString(), "01/01/2024");

    ui.clear();
    // The new driver is created before the old one is released, and it handles the next dialog.
    dialog = choose_reset("Small");
    ui.answer_yes();
    click(page.get(), "🔄 Reset Demo Options");
    EXPECT_TRUE(ui.saw(Kind::Information, "Demo Data Generated")) << ui.transcript().toStdString();
    // With a quantity of 1 for bank transactions the single one goes to Money Out, which leaves
    // none for Money In.
    EXPECT_EQ(generated.filter("Money Out 1").size(), 1);
    EXPECT_TRUE(generated.filter("Money In").isEmpty());
    // Generation uses the value from the field, 1, and not the 0 in the profile.
    EXPECT_TRUE(generated.contains("journals 1"));
}

TEST_F(DemoDataPageTest, DataRestoresReloadThePagesAndAFailedImportLeavesNoNoticeOpen)
{
    db().execute("UPDATE company_settings SET year_end = '31/12/2024'");
    db().execute("INSERT INTO customers (code, name) VALUES ('C1', 'Ann')");
    // Taken after Ann and before Bob, so a restore has worked when one customer is left.
    const QJsonObject snapshot = demo_snapshot::export_demo_data(db());
    db().execute("INSERT INTO customers (code, name) VALUES ('C2', 'Bob')");

    // A profile with data: the five pages.
    QJsonObject record{{"name", "Full"}, {"timestamp", "2025-01-02T03:04:05"}, {"start_date", "01/01/2024"},
                       {"end_date", "31/12/2024"}, {"data", snapshot}};
    db().set_app_setting("demo_profiles", QString::fromUtf8(QJsonDocument(QJsonObject{{"Full", record}}).toJson()));
    auto dialog = choose_reset("Full");
    ui.answer_yes();
    click(page.get(), "🔄 Reset Demo Options");
    // Yes is the preselected answer for restoring a profile's data.
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::Yes);
    EXPECT_TRUE(ui.saw(Kind::Information, "Profile Data Restored")) << ui.transcript().toStdString();
    EXPECT_EQ(count(db(), "customers"), 1);
    // The restore marks pages as out of date, and their loaders run when they are reloaded.
    // Without this step the log would not show them.
    testing_support::reload_stale_pages(*window);
    for (const char* call : {"reports.refresh_all", "dashboard.update_summary", "settings.load_company_settings",
                             "coa.load_accounts", "banking.load_accounts"})
        EXPECT_TRUE(log.calls.contains(QString::fromLatin1(call))) << call;

    // The saved default: three pages, not the chart or banking.
    db().set_app_setting("demo_profiles", "{}");
    db().set_app_setting("demo_default_data", QString::fromUtf8(QJsonDocument(snapshot).toJson(QJsonDocument::Compact)));
    // Adds a second customer again, so that the count of one below can come only from the restore.
    db().execute("INSERT INTO customers (code, name) VALUES ('C3', 'Cy')");
    // Must be cleared here: the profile restore above logged the chart and banking loaders, and
    // the checks that those are absent would fail on the old entries.
    log.clear();
    ui.clear();
    dialog = choose_reset(QString());
    ui.answer_yes();
    click(page.get(), "🔄 Reset Demo Options");
    EXPECT_TRUE(ui.saw(Kind::Information, "Default Dataset Restored")) << ui.transcript().toStdString();
    EXPECT_EQ(count(db(), "customers"), 1);
    testing_support::reload_stale_pages(*window);
    EXPECT_TRUE(log.calls.contains("settings.load_company_settings"));
    EXPECT_FALSE(log.calls.contains("coa.load_accounts"));
    EXPECT_FALSE(log.calls.contains("banking.load_accounts"));

    // An unreadable saved dataset: the error, and no notice left open.
    db().set_app_setting("demo_default_data", "{broken");
    ui.clear();
    dialog = choose_reset(QString());
    ui.answer_yes();
    click(page.get(), "🔄 Reset Demo Options");
    EXPECT_TRUE(ui.saw(Kind::Warning, "Restore Error", "Failed to restore default dataset:\n"));
    // The test holds no pointer to the progress notice, so it goes through all top-level windows
    // and fails on any message box still visible.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            EXPECT_FALSE(box->isVisible()) << box->windowTitle().toStdString();
        }
    }
}

TEST_F(DemoDataPageTest, WipesAskTwiceAndRefuseTheWrongDatabase)
{
    // Opens the live database file of the temporary data home directly, giving the test a second
    // connection to compare with the demo one.
    const QFileInfo live_file(_get_live_db_path());
    auto live = open_mode_database(live_file.fileName(), live_file.absolutePath());
    // This page has no main window and works on the live database, the wrong one for clearing demo
    // data.
    DeveloperPage live_page(live, nullptr);
    live->execute("INSERT INTO customers (code, name) VALUES ('C1', 'Ann')");
    ui.answer_yes().answer_yes();
    click(&live_page, "🔥 Clear All Demo Data");
    EXPECT_EQ(ui.calls().at(0).title, "Clear All Demo Data");
    EXPECT_EQ(ui.calls().at(1).title, "Final Confirmation");
    // The refusal comes after both questions were answered with Yes, and the customer is still
    // there.
    EXPECT_TRUE(ui.saw(Kind::Warning, "Not Demo Database"));
    EXPECT_EQ(count(*live, "customers"), 1);

    // The live financial wipe from demo mode: only the live file changes.
    live->execute("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date) "
                  "VALUES ('INV-00001', 1, '2024-01-01', '2024-01-31')");
    // The demo database gets the same rows as the live one, so a wipe that reached the wrong file
    // would show in the counts.
    db().execute("INSERT INTO customers (code, name) VALUES ('C1', 'Ann')");
    db().execute("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date) "
                 "VALUES ('INV-00001', 1, '2024-01-01', '2024-01-31')");
    ui.clear();
    ui.answer_yes().answer_yes();
    // The page runs on the demo database, yet this button acts on the live file. The result is
    // read through the test's own live connection.
    click(page.get(), "🗑️ Delete All Live Financial Data");
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "All live financial data has been deleted successfully."));
    EXPECT_EQ(count(*live, "sales_invoices"), 0);
    EXPECT_EQ(count(db(), "sales_invoices"), 1);

    ui.clear();
    ui.answer_yes().answer_yes();
    // The same button that refused on the live page now goes ahead, as this page is on the demo
    // database.
    click(page.get(), "🔥 Clear All Demo Data");
    EXPECT_TRUE(ui.saw(Kind::Information, "Demo Data Cleared", "All demo data has been cleared!\n\nDeleted:\n"));
    EXPECT_EQ(count(db(), "customers"), 0);
    // Clearing the data also marks the inventory page as out of date, which shows once it is
    // reloaded.
    testing_support::reload_stale_pages(*window);
    EXPECT_TRUE(log.calls.contains("inventory.load_products"));
}

TEST_F(DemoDataPageTest, AFreshPageGeneratesThroughTheDemoDataGenerator)
{
    // Made without SetUp's replacement factory, so it still has the one a real page starts with.
    DeveloperPage fresh(window->db, window.get());
    for (QTimer* timer : {fresh.categories_load_timer, fresh.branding_load_timer, fresh.visual_period_timer})
        timer->stop();
    const DemoDataTabDriver fresh_demo_data(fresh.demo_data_tab());
    ASSERT_TRUE(fresh_demo_data.generator_factory());
    // The generator works on real tables here, so the check is on the increase and does not assume
    // an empty table.
    const qint64 before = count(db(), QStringLiteral("customers"));
    const auto generator = fresh_demo_data.generator_factory()(db());
    // Has to come before any generate call. The dates are passed in day/month/year form, not the
    // ISO form the settings use.
    generator->initialize(QStringLiteral("01/01/2025"), QStringLiteral("31/12/2025"));
    const demo_reset::GenerationResult result = generator->generate_customers(3);
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    // The reported number must agree with the rows really added, which the count below confirms.
    EXPECT_EQ(result.created, 3);
    EXPECT_EQ(count(db(), QStringLiteral("customers")), before + 3);
}
