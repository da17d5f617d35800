#include "support/shell_fixtures.h"

#include "installation/database_opener.h"
#include "storage/database.h"
#include "windows/admin/admin_page.h"
#include "windows/banking/banking_page.h"
#include "windows/chart_of_accounts/chart_of_accounts_page.h"
#include "windows/dashboard/dashboard_page.h"
#include "windows/developer_page_hooks.h"
#include "windows/inventory_listing/inventory_listing_page.h"
#include "windows/journals/journals_page.h"
#include "windows/main_window.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/reports/reports_page.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "windows/settings/settings_page.h"

#include <QDir>
#include <QTabWidget>

namespace testing_support {

// Works out the path only; neither this nor live_db_path creates the file or its folders.
QString ScopedDataHome::demo_db_path() const
{
    return QDir(path()).filePath(QStringLiteral("Corvella/Demo Data/bookkeeping_demo.db"));
}

QString ScopedDataHome::live_db_path() const
{
    return QDir(path()).filePath(QStringLiteral("Corvella/Live Data/bookkeeping.db"));
}

void store_app_setting(const QString& db_name, const QString& key, const QString& value)
{
    const auto db = open_mode_database(db_name);
    // Throws rather than returning a status, so a test cannot carry on with a setting that was not
    // stored.
    if (!db->set_app_setting(key, value))
        throw DatabaseError(QStringLiteral("could not store ") + key);
    db->close();
}

// Makes a database that can be told apart by its company name and its number of bank transactions.
// The label written here is what company_name_of reads back.
void make_sample_database(const QString& path, const QString& label, int transactions)
{
    const QFileInfo info(path);
    const auto opened = open_mode_database(info.fileName(), info.absolutePath());
    DatabaseService& db = *opened;
    // An UPDATE adds no row, so this relies on company_settings already having one once the
    // database is open.
    db.execute(QStringLiteral("UPDATE company_settings SET business_name = ?"), {label});
    // With zero transactions no bank account is made either. Otherwise all rows share one account,
    // date and amount, so 3 transactions add up to 37.5.
    if (transactions > 0) {
        const qint64 account = db.execute_return_id(
            QStringLiteral("INSERT INTO bank_accounts (name, currency) VALUES ('Current', 'GBP')"));
        for (int i = 0; i < transactions; ++i)
            db.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, amount) "
                                      "VALUES (?, '2026-01-05', 12.5)"),
                       {account});
    }
    db.close();
}

QString company_name_of(const QString& path)
{
    // Opened read-only so that looking at the name does not alter the file under test.
    SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
    const Records rows = connection.query(QStringLiteral("SELECT business_name FROM company_settings"));
    // No settings row gives an empty string, the same result as an empty name.
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("business_name")).toString();
}

void PageCallLog::record(const QString& call)
{
    // Logged before the check, so a call that is made to fail still appears in the list.
    // failing_call must equal the whole entry, for example "banking.refresh".
    calls.append(call);
    if (call == failing_call)
        throw DatabaseError(QStringLiteral("database disk image is malformed"));
}

namespace {

// A page class whose calls go to the log as "<id>.<method>"; a database it is handed is logged
// by its file name.
template <typename Page>
class Recording : public Page {
public:
    // The real page is constructed first, and virtual calls made during that time do not reach the
    // overrides below, so they are not logged. The log is kept by reference and must outlive the
    // page.
    Recording(std::shared_ptr<DatabaseService> db_service, MainWindow* window, PageCallLog& log, const char* id)
        : Page(std::move(db_service), window), log_(log), id_(QString::fromLatin1(id))
    {
    }

    void set_database(std::shared_ptr<DatabaseService> new_db) override
    {
        // The real method runs first, so overridden loads that it triggers are logged ahead of
        // this entry. The pointer is passed as a copy because its path is needed on the next line,
        // which also means it must not be null.
        Page::set_database(new_db);
        // Appended directly instead of through record, so failing_call cannot make this one throw.
        // A sales page handed bookkeeping.db logs "sales.set_database bookkeeping.db".
        log_.calls.append(id_ + QStringLiteral(".set_database ") + QFileInfo(new_db->db_path()).fileName());
    }

protected:
    // Joins id and method into one entry, and passes on the DatabaseError that record throws for
    // the chosen failing call.
    void note(const char* method) { log_.record(id_ + QLatin1Char('.') + QString::fromLatin1(method)); }

private:
    PageCallLog& log_;
    QString id_;
};

// The overrides here and in the classes below do not call the base versions, so a logged refresh
// or load does none of the page's real work. A refresh therefore does not lead to further load
// entries.
class RecordingDashboardPage : public Recording<DashboardPage> {
public:
    using Recording::Recording;
    void refresh() override { note("refresh"); }
    void update_summary() override { note("update_summary"); }
    void load_company_year_end() override { note("load_company_year_end"); }
    void setup_year_period() override { note("setup_year_period"); }
};

class RecordingSettingsPage : public Recording<SettingsPage> {
public:
    using Recording::Recording;
    void refresh() override { note("refresh"); }
    void load_company_settings() override { note("load_company_settings"); }
    void load_currencies() override { note("load_currencies"); }
};

class RecordingBankingPage : public Recording<BankingPage> {
public:
    using Recording::Recording;
    void refresh() override { note("refresh"); }
    void load_accounts() override { note("load_accounts"); }
    void load_transactions() override { note("load_transactions"); }
};

class RecordingChartOfAccountsPage : public Recording<ChartOfAccountsPage> {
public:
    using Recording::Recording;
    void refresh() override { note("refresh"); }
    void load_accounts() override { note("load_accounts"); }
};

class RecordingJournalsPage : public Recording<JournalsPage> {
public:
    using Recording::Recording;
    void refresh() override { note("refresh"); }
    void load_journals() override { note("load_journals"); }
};

// The ledger pages get three tabs so a test can choose the current one.
QTabWidget* three_tabs(QWidget* page)
{
    // The page is the parent and deletes the tab widget with itself. The tabs are titled 0, 1 and
    // 2, and the first one added becomes current.
    auto* tabs = new QTabWidget(page);
    for (int i = 0; i < 3; ++i)
        tabs->addTab(new QWidget(tabs), QString::number(i));
    return tabs;
}

class RecordingSalesLedgerPage : public Recording<SalesLedgerPage> {
public:
    RecordingSalesLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* window, PageCallLog& log,
                             const char* id)
        : Recording(std::move(db_service), window, log, id)
    {
        // tabs belongs to the base page, so it can only be assigned in the body, once the base is
        // built.
        tabs = three_tabs(this);
    }
    void refresh() override { note("refresh"); }
    void load_customers() override { note("load_customers"); }
    void load_invoices() override { note("load_invoices"); }
    void load_archives() override { note("load_archives"); }
};

class RecordingPurchaseLedgerPage : public Recording<PurchaseLedgerPage> {
public:
    RecordingPurchaseLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* window, PageCallLog& log,
                                const char* id)
        : Recording(std::move(db_service), window, log, id)
    {
        // Set for the same reason as in RecordingSalesLedgerPage.
        tabs = three_tabs(this);
    }
    void refresh() override { note("refresh"); }
    void load_suppliers() override { note("load_suppliers"); }
    void load_bills() override { note("load_bills"); }
    void load_archives() override { note("load_archives"); }
    void load_payments() override { note("load_payments"); }
};

// Logs the two loads only; a refresh leaves no entry of its own.
class RecordingInventoryListingPage : public Recording<InventoryListingPage> {
public:
    using Recording::Recording;
    void load_products() override { note("load_products"); }
    void load_services() override { note("load_services"); }
};

// refresh and refresh_all are logged under separate names, so a test can tell which one was
// called.
class RecordingReportsPage : public Recording<ReportsPage> {
public:
    using Recording::Recording;
    void refresh() override { note("refresh"); }
    void refresh_all() override { note("refresh_all"); }
    void load_company_year_end() override { note("load_company_year_end"); }
    void setup_year_period() override { note("setup_year_period"); }
};

class RecordingAdminPage : public Recording<AdminPage> {
public:
    using Recording::Recording;
    void refresh() override { note("refresh"); }
};

// The shell knows the developer page by its hooks only.
class DeveloperHooksPage : public BasePage, public DeveloperPageHooks {
public:
    using BasePage::BasePage;
};

// Combines the logging base with the hook interface, so calls made through DeveloperPageHooks land
// in the same log as the others.
class RecordingDeveloperPage : public Recording<DeveloperHooksPage> {
public:
    using Recording::Recording;
    void refresh() override { note("refresh"); }
    void load_categories() override { note("load_categories"); }
    void _load_visual_year_end() override { note("_load_visual_year_end"); }
    void _setup_visual_year_period() override { note("_setup_visual_year_period"); }
};

// Gives each page class a plain function of the same signature, which lets different classes share
// one table of function pointers. The page is returned as a raw pointer and is not deleted here.
template <typename Page>
BasePage* make_recording(std::shared_ptr<DatabaseService> db, MainWindow* window, PageCallLog& log, const char* id)
{
    return new Page(std::move(db), window, log, id);
}

struct RecordingClass {
    // Serves twice: it is matched against the id the factory is asked for, and it is the prefix of
    // the page's log entries.
    const char* page_id;
    BasePage* (*make)(std::shared_ptr<DatabaseService>, MainWindow*, PageCallLog&, const char*);
};

// A page missing from this table gets a null pointer from the factory, so a new page needs a row
// here.
const RecordingClass kRecordingClasses[] = {
    {"dashboard", &make_recording<RecordingDashboardPage>},
    {"settings", &make_recording<RecordingSettingsPage>},
    {"banking", &make_recording<RecordingBankingPage>},
    {"coa", &make_recording<RecordingChartOfAccountsPage>},
    {"journals", &make_recording<RecordingJournalsPage>},
    {"sales", &make_recording<RecordingSalesLedgerPage>},
    {"purchase", &make_recording<RecordingPurchaseLedgerPage>},
    {"inventory", &make_recording<RecordingInventoryListingPage>},
    {"reports", &make_recording<RecordingReportsPage>},
    {"admin", &make_recording<RecordingAdminPage>},
    {"developer", &make_recording<RecordingDeveloperPage>},
};

}  // namespace

PageFactory recording_page_factory(PageCallLog& log)
{
    // The log is captured by reference, so it must outlive both the factory and the pages it
    // makes.
    return [&log](const QString& page_id, std::shared_ptr<DatabaseService> db, MainWindow* window) -> BasePage* {
        for (const RecordingClass& page_class : kRecordingClasses) {
            if (page_id == QLatin1String(page_class.page_id))
                return page_class.make(std::move(db), window, log, page_class.page_id);
        }
        return nullptr;
    };
}

void build_every_page(MainWindow& window)
{
    // Asks for each id in turn, so that later lookups with window.pages.value can find the pages.
    for (const QString& page_id : window.pages.ids())
        window.pages.ensure(page_id);
}

void reload_stale_pages(MainWindow& window, const QStringList& page_ids)
{
    // An empty list means all the window's pages, not none.
    for (const QString& page_id : page_ids.isEmpty() ? window.pages.ids() : page_ids) {
        // Ids whose lookup gives null are skipped, so this does not build pages. Whether a page
        // really reloads is left to its own reload_if_stale.
        if (BasePage* page = window.pages.value(page_id))
            page->reload_if_stale();
    }
}

}  // namespace testing_support
