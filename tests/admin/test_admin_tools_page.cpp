// The admin page's "Chart of Accounts" and "Archives" tabs, driven through their buttons.
#include "core/app_clock.h"
#include "services/admin/chart_tools.h"
#include "services/banking/bank_accounts.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "storage/database.h"
#include "support/admin_page_driver.h"
#include "support/dialog_driver.h"
#include "support/fixtures.h"
#include "support/modal_dialogs.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/admin/admin_page.h"
#include "windows/admin/archiving_tab.h"
#include "windows/admin/ghost_accounts_dialog.h"
#include "windows/main_window.h"

#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::ModalDialogDriver;
using testing_support::click;
using testing_support::PageCallLog;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// The statement must be an aggregate that names its result n. COUNT without GROUP BY yields one
// row even on an empty table, so taking the first row is valid here.
qint64 count(DatabaseService& db, const QString& sql)
{
    return db.query(sql).first().value(QStringLiteral("n")).toLongLong();
}

// The main window's shell with logging pages, and a real admin page beside it on its database.
class AdminToolsPageTest : public ::testing::Test {
protected:
    // The window comes first because the admin page works on its database. Building the pages can
    // write to the log, so the log is cleared last and each test starts with an empty one.
    void SetUp() override
    {
        window = std::make_unique<MainWindow>(testing_support::recording_page_factory(log));
        testing_support::build_every_page(*window);
        page = std::make_unique<AdminPage>(window->db, window.get());
        log.clear();
    }

    DatabaseService& db() { return *window->db; }

    // The first call also creates the customer, and later calls reuse its id, so however many
    // invoices a test adds there is one customer row. The due date equals the invoice date.
    qint64 add_invoice(const QString& number, const QString& date, const QString& status = QStringLiteral("Invoiced"))
    {
        if (customer_id == 0)
            customer_id = db().execute_return_id(QStringLiteral("INSERT INTO customers (code, name) VALUES ('C001', 'Ann Ltd')"));
        return db().execute_return_id(
            QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, total, status) "
                           "VALUES (?, ?, ?, ?, 1234.5, ?)"),
            {number, customer_id, date, date, status});
    }

    // Members are destroyed in reverse order, so the order here matters: the admin page goes
    // before the window it was given, and both go before the scripted answers, the call log that
    // the page factory writes to, and the data home.
    ScopedDataHome home;
    PageCallLog log;
    ScriptedUserInteraction ui;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<AdminPage> page;
    qint64 customer_id = 0;
};

}  // namespace

TEST_F(AdminToolsPageTest, InvoicesInTheRangeArePreviewedAndTheTickedOnesArchived)
{
    QVector<qint64> ids;
    for (int day = 1; day <= 5; ++day)
        ids.append(add_invoice(QStringLiteral("INV-0000%1").arg(day), QStringLiteral("2025-03-0%1").arg(day)));
    // Lies one day after the end of the range, so it must not appear among the five previewed
    // rows.
    add_invoice(QStringLiteral("INV-00009"), QStringLiteral("2025-03-06"));
    drive(page->archiving_tab()).archive_from_date()->setDate(QDate(2025, 3, 1));
    drive(page->archiving_tab()).archive_to_date()->setDate(QDate(2025, 3, 5));
    // The pointer is kept for the whole test, as the same table is emptied and refilled rather
    // than replaced.
    QTableWidget* table = drive(page->archiving_tab()).archive_preview_table();
    EXPECT_EQ(table->rowCount(), 0) << "the preview fills on its button only";

    click(page.get(), QStringLiteral("🔍 Preview Invoices"));
    ASSERT_EQ(table->rowCount(), 5);
    // Newest first, so row 0 is the invoice of 5 March and row 4 that of 1 March.
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("INV-00005"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("C001 - Ann Ltd"));
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("£1,234.50"));
    EXPECT_EQ(table->item(4, 2)->text(), QStringLiteral("2025-03-01"));

    // Column 5 holds the tick. Rows leave the preview already ticked, so they have to be unticked
    // to reach the case with no selection.
    for (int row = 0; row < 5; ++row)
        table->item(row, 5)->setCheckState(Qt::Unchecked);
    click(page.get(), QStringLiteral("📦 Archive Selected Invoices"));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("No Selection"), QStringLiteral("Please select at least one invoice")));

    // With the newest on top, rows 0, 2 and 4 are INV-00005, INV-00003 and INV-00001.
    for (int row : {0, 2, 4})
        table->item(row, 5)->setCheckState(Qt::Checked);
    ui.clear();
    // The answer is queued before the click, because the question is asked while the click is
    // being handled.
    ui.answer_no();
    click(page.get(), QStringLiteral("📦 Archive Selected Invoices"));
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    // Yes is the default button of the question, yet the No given here must leave every status
    // unchanged and start no page loader.
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::Yes);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Archive Invoices"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM sales_invoices WHERE status = 'Archived'")), 0);
    EXPECT_TRUE(log.calls.isEmpty());

    ui.clear();
    ui.answer_yes();
    click(page.get(), QStringLiteral("📦 Archive Selected Invoices"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("3 invoice(s) archived successfully!")));
    // The preview refills itself after archiving, without another click on its button: 5 rows less
    // the 3 archived leave 2.
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM sales_invoices WHERE status = 'Archived'")), 3);
    // Archiving marks pages as out of date instead of reloading them at once, so the loaders
    // appear in the log after this call.
    testing_support::reload_stale_pages(*window);
    // An exact comparison: the invoice list and the archive list reload, in that order, and no
    // other page does any work.
    EXPECT_EQ(log.calls, QStringList({"sales.load_invoices", "sales.load_archives"}));

    // Another database's ids must not stay ticked after a mode switch.
    page->set_database(window->db);
    // The database handed over is the one already in use, so the preview is emptied by the call
    // itself and not by a change of pointer.
    EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(AdminToolsPageTest, BillsAreArchivedOnTheirOwnTab)
{
    const qint64 supplier =
        db().execute_return_id(QStringLiteral("INSERT INTO suppliers (code, name) VALUES ('S01', 'Paper Co')"));
    db().execute(QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, total, status) "
                                "VALUES ('BILL000001', ?, '2025-04-01', '2025-05-01', 80, 'Outstanding')"),
                 {supplier});
    // The dates are set before the preview, which reads them when its button is clicked. The bill
    // side has date fields and a table of its own, separate from those for invoices.
    drive(page->archiving_tab()).bills_archive_from_date()->setDate(QDate(2025, 4, 1));
    drive(page->archiving_tab()).bills_archive_to_date()->setDate(QDate(2025, 4, 30));
    click(page.get(), QStringLiteral("🔍 Preview Bills"));
    ASSERT_EQ(drive(page->archiving_tab()).bills_archive_preview_table()->rowCount(), 1);
    EXPECT_EQ(drive(page->archiving_tab()).bills_archive_preview_table()->horizontalHeaderItem(1)->text(), QStringLiteral("Supplier"));
    // No row is ticked by the test. The preview ticks its rows by default, and that is enough for
    // the bill to be archived.
    ui.answer_yes();
    click(page.get(), QStringLiteral("📦 Archive Selected Bills"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("1 bill(s) archived successfully!")));
    EXPECT_EQ(drive(page->archiving_tab()).bills_archive_preview_table()->rowCount(), 0);
    testing_support::reload_stale_pages(*window);
    // The bill side must reload the purchase page's two lists and leave the sales page alone, the
    // mirror image of the invoice test.
    EXPECT_EQ(log.calls, QStringList({"purchase.load_bills", "purchase.load_archives"}));
}

TEST_F(AdminToolsPageTest, ChartToolsAskReportAndRefreshTheChartPage)
{
    // Starts with everything unlocked, so that the first confirmed lock has to report the full
    // number of accounts.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET is_locked = 0"));
    const qint64 accounts = count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts"));

    // Declining must leave every account unlocked, which the count on the database confirms.
    ui.answer_no();
    click(page.get(), QStringLiteral("🔒 Lock All Accounts"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts WHERE is_locked = 1")), 0);
    // Two answers for two clicks, since the question is asked again even when every account is
    // already locked. The second run then reports 0 updates.
    ui.answer_yes().answer_yes();
    click(page.get(), QStringLiteral("🔒 Lock All Accounts"));
    click(page.get(), QStringLiteral("🔒 Lock All Accounts"));
    const QVector<ScriptedUserInteraction::Call> done = ui.calls_of(Kind::Information);
    ASSERT_EQ(done.size(), 2) << ui.transcript().toStdString();
    EXPECT_EQ(done.at(0).text, QStringLiteral("All accounts have been locked.\n%1 account(s) updated.").arg(accounts));
    EXPECT_EQ(done.at(1).text, QStringLiteral("All accounts have been locked.\n0 account(s) updated."));

    ui.clear();
    // The chart and its references are still intact, so the search ends in a message and opens no
    // dialog.
    click(page.get(), QStringLiteral("👻 Track Ghost CoA"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("No Ghost Accounts")));

    // Enforcement has to be off for this insert, since 5399 is not in the chart and the row would
    // otherwise be refused. Turning it on again does not recheck the row.
    db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db().execute(QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('Old', '5399', 'GBP')"));
    db().execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    // The dialog is modal and blocks the click that opens it, so the driver must exist beforehand.
    // Its callback runs while the dialog is open and has to accept it, or the click would not
    // return.
    ModalDialogDriver<GhostAccountsDialog> report([](GhostAccountsDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ghost CoA Accounts"));
        ASSERT_EQ(drive(dialog).table()->rowCount(), 1);
        EXPECT_EQ(drive(dialog).table()->item(0, 0)->text(), QStringLiteral("5399"));
        // The one bank account row is the sole use of 5399, so its count in column 3 and the total
        // in column 4 are both 1.
        EXPECT_EQ(drive(dialog).table()->item(0, 3)->text(), QStringLiteral("1"));
        EXPECT_EQ(drive(dialog).table()->item(0, 4)->text(), QStringLiteral("1"));
        dialog.accept();
    });
    click(page.get(), QStringLiteral("👻 Track Ghost CoA"));
    // The checks on the dialog live in the callback, so without this line a dialog that never
    // opened would go unnoticed.
    EXPECT_TRUE(report.ran());

    // With every account a system account there is nothing to delete. The user must then get one
    // message and no question at all.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET is_system = 1"));
    ui.clear();
    click(page.get(), QStringLiteral("🗑️ Delete All Chart of Accounts"));
    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("No User Accounts")));

    // Both accounts are locked as well as user-created; the lock must not keep them out of the
    // delete.
    for (const char* code : {"2101", "2102"})
        db().execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, category, is_system, is_locked) "
                                    "VALUES (?, 'Travel', 'Expense', 'Admin Expenses', 0, 1)"),
                     {QString::fromLatin1(code)});
    ui.clear();
    log.clear();
    // Deleting takes two confirmations. Yes to the first and No to the second must still leave
    // both new accounts in place, hence accounts + 2.
    ui.answer_yes().answer_no();
    click(page.get(), QStringLiteral("🗑️ Delete All Chart of Accounts"));
    EXPECT_EQ(ui.calls_of(Kind::Question).last().title, QStringLiteral("Final Confirmation"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts")), accounts + 2);

    ui.clear();
    ui.answer_yes().answer_yes();
    click(page.get(), QStringLiteral("🗑️ Delete All Chart of Accounts"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("User-created Chart of Accounts have been deleted.\n\n2 user-created account(s) removed.")))
        << ui.transcript().toStdString();
    // The chart is back to its size before the two inserts, so no system account was removed with
    // them.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts")), accounts);
    testing_support::reload_stale_pages(*window);
    EXPECT_TRUE(log.calls.contains(QStringLiteral("coa.refresh")));
}

TEST_F(AdminToolsPageTest, UnlockingAllKeepsTheDeveloperLocksAndAsksWithANoteOnThem)
{
    // Every account is plainly locked except 1000, which also has the developer lock. An unlock
    // must therefore change accounts - 1 rows and keep one locked.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET is_locked = 1, locked_by_dev = 0, is_system = 0"));
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET locked_by_dev = 1 WHERE code = '1000'"));
    const qint64 accounts = count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts"));

    ui.answer_yes();
    click(page.get(), QStringLiteral("🔓 Unlock All Accounts"));
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text,
              QStringLiteral("This will unlock all accounts in the Chart of Accounts.\n\nNote: System default accounts "
                             "(locked by developer) will remain locked.\n\nUnlocked accounts can be modified and "
                             "deleted.\n\nContinue?"));
    // The result names the one developer lock and has no paragraph on system accounts, because
    // none is marked as system here.
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("All non-system and non-developer-locked accounts have been unlocked.\n%1 account(s) "
                                      "updated.\n\nDeveloper-locked accounts remain locked (1 account(s)).")
                           .arg(accounts - 1)))
        << ui.transcript().toStdString();
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts WHERE is_locked = 1")), 1);
}

TEST_F(AdminToolsPageTest, TheDemoResetPutsTheSavedDatasetBackAndReloadsTheWindow)
{
    // The reset is offered in demo mode alone, so every step up to the last one depends on this
    // starting mode.
    ASSERT_EQ(window->current_mode, QStringLiteral("demo"));
    const QString invoices = QStringLiteral("SELECT COUNT(*) AS n FROM sales_invoices");
    add_invoice(QStringLiteral("INV-00001"), QStringLiteral("2025-03-01"));

    // Without a saved dataset the question is about new data; No changes nothing.
    ui.clear();
    ui.answer_no();
    click(page.get(), QStringLiteral("🔄 Reset Demo to Default"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Reset Demo to Default"));
    EXPECT_TRUE(ui.calls_of(Kind::Question).first().text.contains(QStringLiteral("No saved default dataset found.")));
    EXPECT_EQ(count(db(), invoices), 1);

    db().execute(QStringLiteral("UPDATE company_settings SET business_name = 'Saved Co', year_end = '31/12/2025'"));
    // Taken while the book holds one invoice and the name "Saved Co". The changes made after it
    // are what the restore has to undo.
    QJsonObject snapshot = demo_snapshot::export_demo_data(db());
    // Stores the data as compact JSON text under the setting that the reset looks up. Whether that
    // setting is filled decides between restoring and generating new data.
    const auto save = [this](const QJsonObject& data) {
        db().set_app_setting(QStringLiteral("demo_default_data"),
                             QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    };
    save(snapshot);
    // A second invoice and a changed company name make the book differ from the saved data, so a
    // restore can be told from a reset that did nothing.
    add_invoice(QStringLiteral("INV-00002"), QStringLiteral("2025-03-02"));
    db().execute(QStringLiteral("UPDATE company_settings SET business_name = 'Changed Co'"));

    ui.clear();
    ui.answer_no();
    click(page.get(), QStringLiteral("🔄 Reset Demo to Default"));
    // The same button now asks a different question, because a saved dataset exists. Answering No
    // keeps both invoices.
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Reset Demo to Saved Default"));
    EXPECT_EQ(count(db(), invoices), 2);

    ui.clear();
    log.clear();
    ui.answer_yes();
    click(page.get(), QStringLiteral("🔄 Reset Demo to Default"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Default Dataset Restored"))) << ui.transcript().toStdString();
    // Back from two invoices to the one in the saved data, with the saved company name as well.
    EXPECT_EQ(count(db(), invoices), 1);
    EXPECT_EQ(db().get_company_settings()->value(QStringLiteral("business_name")).toString(), QStringLiteral("Saved Co"));
    testing_support::reload_stale_pages(*window);
    // Restoring goes through the named loaders of several pages. The check is for presence and not
    // for order or completeness, and a failure prints the call it was looking for together with
    // the full log.
    for (const char* call : {"dashboard.refresh", "sales.refresh", "reports.load_company_year_end", "reports.refresh_all",
                             "dashboard.update_summary", "settings.load_company_settings", "coa.load_accounts",
                             "banking.load_accounts"})
        EXPECT_TRUE(log.calls.contains(QString::fromLatin1(call))) << call << "\n" << log.calls.join("\n").toStdString();

    // A table that cannot be restored is named, never reported as a plain success.
    QJsonArray customers = snapshot.value(QStringLiteral("customers")).toArray();
    // The JSON values are copies, so the changed row has to be put back into the array, and the
    // array into the snapshot, before saving.
    QJsonObject first = customers.first().toObject();
    // The added key is not a column of the customers table, so the row cannot be written back.
    first.insert(QStringLiteral("code) VALUES (1); --"), 1);
    customers.replace(0, first);
    snapshot.insert(QStringLiteral("customers"), customers);
    save(snapshot);
    ui.clear();
    ui.answer_yes();
    click(page.get(), QStringLiteral("🔄 Reset Demo to Default"));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Default Dataset Restored")));
    // The saved invoice belongs to the customer that could not be restored, so sales_invoices is
    // named along with customers.
    EXPECT_TRUE(ui.messages().last().text.contains(QStringLiteral("\n\nTables not restored: customers, sales_invoices")))
        << ui.transcript().toStdString();
    // The earlier customer rows are gone and none came back, which is why the result is shown as a
    // warning that lists the tables.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM customers")), 0);

    // Live mode: refused before anything is read or asked.
    window->current_mode = QStringLiteral("live");
    ui.clear();
    click(page.get(), QStringLiteral("🔄 Reset Demo to Default"));
    // One call in all, the warning, so no question was put to the user first.
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Not in Demo Mode")));
    window->current_mode = QStringLiteral("demo");
}

namespace {

TEST_F(AdminToolsPageTest, TheDemoResetWithoutASavedDatasetGeneratesANewYearOnTheSameBankAccounts)
{
    // Fixes the date at 30 June 2026, because the generated year depends on the current day and
    // the year end is checked against it below.
    app_clock::set_now_function([] { return QDateTime(QDate(2026, 6, 30), QTime(9, 0)); });
    add_invoice(QStringLiteral("INV-00077"), QStringLiteral("2025-03-01"));
    const BankAccountOutcome current =
        add_bank_account(db(), {QStringLiteral("Current"), QStringLiteral("1"), QStringLiteral("HSBC"), QStringLiteral("GBP")});
    // A second account in another currency, so that the generator has to serve a EUR account as
    // well as a GBP one.
    const BankAccountOutcome euro =
        add_bank_account(db(), {QStringLiteral("Euro"), QStringLiteral("2"), QStringLiteral("HSBC"), QStringLiteral("EUR")});
    ASSERT_TRUE(current.ok && euro.ok);
    // A balance other than zero on both accounts, so that the return to 0 after the reset is
    // visible.
    db().execute(QStringLiteral("UPDATE bank_accounts SET opening_balance = 250"));
    // Counted after the bank accounts are added, so anything that adding them does to the chart is
    // already part of the figure the reset must preserve.
    const qint64 chart = count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts"));

    ui.clear();
    log.clear();
    ui.answer_yes();
    click(page.get(), QStringLiteral("🔄 Reset Demo to Default"));
    // The replaced clock is shared state outside the fixture, so it is cleared as soon as the
    // click has returned and before any check runs.
    app_clock::set_now_function({});

    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Demo database has been reset to default!")))
        << ui.transcript().toStdString();
    // The bank accounts are kept, with their balances set to 0, while the documents around them
    // are replaced.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM bank_accounts")), 2);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM bank_accounts WHERE opening_balance = 0")), 2);
    // The transactions are looked up by the ids from before the reset, so the accounts must keep
    // those ids and each must receive at least 50 new lines.
    for (qint64 id : {current.account_id, euro.account_id})
        EXPECT_GE(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions WHERE bank_account_id = %1").arg(id)),
                  50);
    // The old invoice must be gone, so the 50 invoices counted next are all newly generated ones.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM sales_invoices WHERE invoice_number = 'INV-00077'")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM sales_invoices")), 50);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM customers")), 10);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts")), chart);
    // The year end follows from the fixed date: 30 June 2026 becomes 30/06/2026 in the company
    // settings.
    EXPECT_EQ(db().get_company_settings()->value(QStringLiteral("year_end")).toString(), QStringLiteral("30/06/2026"));
    // The short reload: every page's refresh, not the named loaders of the full form.
    testing_support::reload_stale_pages(*window);
    EXPECT_TRUE(log.calls.contains(QStringLiteral("dashboard.refresh")));
    EXPECT_FALSE(log.calls.contains(QStringLiteral("reports.load_company_year_end")));
}

TEST_F(AdminToolsPageTest, AFailedGenerationLeavesTheDemoBookAsItWas)
{
    // Adds one invoice and, through the helper, its customer. These two rows are what the failed
    // run must leave behind.
    add_invoice(QStringLiteral("INV-00077"), QStringLiteral("2025-03-01"));
    // Without a trade debtors account no invoice can be posted, so the run stops.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Customers' WHERE code = '5500'"));
    ui.clear();
    ui.answer_yes();
    click(page.get(), QStringLiteral("🔄 Reset Demo to Default"));
    // The expected text stops at the line break, where the reason for the failure follows, so the
    // check does not depend on its wording.
    EXPECT_TRUE(ui.saw(Kind::Critical, QStringLiteral("Error"), QStringLiteral("Failed to reset demo to default:\n")))
        << ui.transcript().toStdString();
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM sales_invoices WHERE invoice_number = 'INV-00077'")), 1);
    // Exactly the one earlier customer: it was not removed, and no generated customer from the
    // stopped run stayed in the book.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) AS n FROM customers")), 1);
}

}  // namespace
