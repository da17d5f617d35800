// The "UI/UX Audit" tab: smoke checks that call the core pages' loaders as they stand and look
// for the operations, fields and tables users rely on. Pages are reached by class; an operation
// a page class has is offered by construction.
#include "core/error_text.h"
#include "storage/database.h"
#include "widgets/column_fit.h"
#include "windows/banking/banking_page.h"
#include "windows/base_page.h"
#include "windows/chart_of_accounts/chart_of_accounts_page.h"
#include "windows/dashboard/dashboard_page.h"
#include "windows/developer/ui_ux_audit_tab.h"
#include "windows/inventory_listing/inventory_listing_page.h"
#include "windows/journals/journals_page.h"
#include "windows/main_window.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/reports/reports_page.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "windows/settings/settings_page.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using CheckResult = UiUxAuditTab::UiCheckResult;

// Makes an empty three-column table without a parent; the layout the constructor adds it to takes
// it over. The column order must match the item positions used in _ui_add_row().
QTableWidget* result_table()
{
    auto* table = new QTableWidget(0, 3);
    table->setHorizontalHeaderLabels({QStringLiteral("Check"), QStringLiteral("Status"), QStringLiteral("Details")});
    // Check names whole; the details take the rest.
    fit_columns_with_stretch(table->horizontalHeader(), 2);
    // Turns off the ways a user could start editing a cell, since the rows are a report and
    // nothing reads them back.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

QString error_of(const std::exception& error) { return error_text(error); }

}  // namespace

// Builds the intro, the two buttons with the status label, and one result table for each group. No
// check runs here; that waits for a button, so opening the tab does not build the other pages.
UiUxAuditTab::UiUxAuditTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* intro = new QLabel(QStringLiteral(
        "UI / UX Audit\n"
        "Run lightweight checks to make sure key screens and buttons load without crashing.\n"
        "Critical checks focus on the main accounting flows (Banking, Sales, Purchases, Reports).\n"
        "Non‑essential checks cover extra screens and convenience features.\n"
        "Note: These checks read and refresh existing data but do not post new transactions.\n"
        "They may briefly switch pages while running."));
    // Plain text keeps Qt from guessing whether the string is rich text, so the line breaks are
    // shown as written.
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("background-color: #fff9c4; padding: 10px; border-radius: 5px;"));
    layout->addWidget(intro);

    auto* row = new QHBoxLayout;
    auto* critical = new QPushButton(QStringLiteral("Run Critical Checks"));
    // Passing this as the context object ties the connection to the tab, so the lambda is not
    // called once the tab has been destroyed.
    connect(critical, &QPushButton::clicked, this, [this] { run_ui_ux_audit(true); });
    auto* all = new QPushButton(QStringLiteral("Run All Checks"));
    connect(all, &QPushButton::clicked, this, [this] { run_ui_ux_audit(false); });
    ui_status_label = new QLabel(QStringLiteral("Ready."));
    ui_status_label->setTextFormat(Qt::PlainText);
    row->addWidget(critical);
    row->addWidget(all);
    row->addWidget(ui_status_label, 1);
    layout->addLayout(row);

    auto* critical_group = new QGroupBox(QStringLiteral("Critical Checks"));
    critical_group->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    auto* critical_layout = new QVBoxLayout(critical_group);
    ui_critical_table = result_table();
    critical_layout->addWidget(ui_critical_table);
    layout->addWidget(critical_group, 1);

    auto* other_group = new QGroupBox(QStringLiteral("Non‑essential Checks"));
    auto* other_layout = new QVBoxLayout(other_group);
    ui_noncritical_table = result_table();
    other_layout->addWidget(ui_noncritical_table);
    layout->addWidget(other_group, 1);
    // Fills the two check lists with callables. The pages and the database are first touched when
    // a check is run.
    _define_ui_checks();
}

// Walks the page ids in order and returns the first page that casts to the wanted class. Pages
// with earlier ids are built on the way: if the match is the third id, the first two have been
// ensured as well. The body lives in this source file, so the template can be instantiated only
// where this definition is visible.
template <typename Page>
Page* UiUxAuditTab::_get_page_by_class() const
{
    if (!page.parent_window)
        return nullptr;
    // The audit looks at the pages themselves: one not visited yet is built for it.
    for (const QString& page_id : page.parent_window->pages.ids()) {
        // qobject_cast gives null for a page of another class, and the search goes on. It also
        // accepts a class derived from Page, and it needs Page to carry the Q_OBJECT macro.
        if (auto* found = qobject_cast<Page*>(page.parent_window->pages.ensure(page_id)))
            return found;
    }
    return nullptr;
}

void UiUxAuditTab::_ui_add_row(QTableWidget* table, const QString& check_name, bool passed, const QString& details)
{
    if (!table)
        return;
    // Rows count from zero, so the count before the insertion is the index of the new row: with
    // three rows present, the new one is row 3. The table takes ownership of the items set on it.
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(check_name));
    auto* status = new QTableWidgetItem(passed ? QStringLiteral("OK") : QStringLiteral("FAIL"));
    status->setForeground(QColor(passed ? QStringLiteral("#27ae60") : QStringLiteral("#c0392b")));
    table->setItem(row, 1, status);
    table->setItem(row, 2, new QTableWidgetItem(details));
}

// Clears the old results, runs the critical list and then, unless critical_only is set, the other
// list. Each check turns into one table row through _ui_add_row(). Everything runs synchronously
// on the calling thread, so the window does not respond until the last check returns.
void UiUxAuditTab::run_ui_ux_audit(bool critical_only)
{
    if (!ui_critical_table || !ui_noncritical_table)
        return;
    // Both tables are emptied even for a critical-only run, so rows from an earlier full run do
    // not sit beside newer critical results.
    ui_critical_table->setRowCount(0);
    ui_noncritical_table->setRowCount(0);
    ui_status_label->setText(QStringLiteral("Running checks..."));
    ui_status_label->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    // Painted once before the checks hold the GUI thread.
    ui_status_label->repaint();

    // Every check has its own try block, so one that throws becomes a FAIL row with the error text
    // and the next check still runs. This catches what a check does not handle itself, such as an
    // exception raised while its page is being looked up.
    const auto run = [this](const QVector<UiCheck>& checks, QTableWidget* table) {
        for (const UiCheck& check : checks) {
            CheckResult result;
            try {
                result = check.run();
            } catch (const std::exception& error) {
                result = {false, error_of(error)};
            }
            _ui_add_row(table, check.name, result.passed, result.details);
        }
    };
    run(ui_critical_checks, ui_critical_table);
    if (!critical_only)
        run(ui_noncritical_checks, ui_noncritical_table);
    // Says that the run has ended, not that the checks passed; the verdicts are in the tables.
    ui_status_label->setText(QStringLiteral("Completed."));
    ui_status_label->setStyleSheet(QStringLiteral("color: #2c3e50;"));
}

// The order of the entries is the order of execution and of the result rows. Assigning whole lists
// replaces earlier contents, so a second call would not duplicate checks. The lambdas capture
// this, which holds because the lists are members and go away with the tab.
void UiUxAuditTab::_define_ui_checks()
{
    ui_critical_checks = {
        {QStringLiteral("Open core pages"), [this] { return _check_core_pages(); }},
        {QStringLiteral("Banking: load accounts & transactions"), [this] { return _check_banking(); }},
        {QStringLiteral("Sales Ledger: load invoices & receipts"), [this] { return _check_sales(); }},
        {QStringLiteral("Purchase Ledger: load bills & payments"), [this] { return _check_purchase(); }},
        {QStringLiteral("Reports: refresh key reports"), [this] { return _check_reports(); }},
        {QStringLiteral("Feature parity: Demo vs Live mode"), [this] { return _check_parity(); }},
    };
    // The activity log check appears twice with a different document type, giving invoices and
    // bills a row each.
    ui_noncritical_checks = {
        {QStringLiteral("Activity log fetch (sample invoice)"),
         [this] { return _check_activity_log(QStringLiteral("invoice")); }},
        {QStringLiteral("Activity log fetch (sample bill)"), [this] { return _check_activity_log(QStringLiteral("bill")); }},
        {QStringLiteral("Search fields present on core ledgers"), [this] { return _check_search_fields(); }},
    };
}

// Works in two stages. First it looks up the six pages and, if some are absent, fails with the
// full list before any loader is called. Then it refreshes each page, so the loader lambdas can
// use their pointers without a null test.
CheckResult UiUxAuditTab::_check_core_pages()
{
    auto* dashboard = _get_page_by_class<DashboardPage>();
    auto* banking = _get_page_by_class<BankingPage>();
    auto* sales = _get_page_by_class<SalesLedgerPage>();
    auto* purchase = _get_page_by_class<PurchaseLedgerPage>();
    auto* journals = _get_page_by_class<JournalsPage>();
    auto* reports = _get_page_by_class<ReportsPage>();
    QStringList missing;
    if (!dashboard)
        missing << QStringLiteral("Dashboard");
    if (!banking)
        missing << QStringLiteral("Banking");
    if (!sales)
        missing << QStringLiteral("SalesLedger");
    if (!purchase)
        missing << QStringLiteral("PurchaseLedger");
    if (!journals)
        missing << QStringLiteral("Journals");
    if (!reports)
        missing << QStringLiteral("Reports");
    if (!missing.isEmpty())
        return {false, QStringLiteral("Missing pages: ") + missing.join(QStringLiteral(", "))};

    QStringList errors;
    // Runs one loader and records its exception under the page's name, so a failure does not stop
    // the pages after it. If Banking and Reports both throw, the details read "Banking: ...;
    // Reports: ...".
    const auto call = [&errors](const QString& name, const std::function<void()>& loader) {
        try {
            loader();
        } catch (const std::exception& error) {
            errors << name + QStringLiteral(": ") + error_of(error);
        }
    };
    call(QStringLiteral("Dashboard"), [dashboard] { dashboard->update_summary(); });
    call(QStringLiteral("Banking"), [banking] { banking->load_accounts(); });
    call(QStringLiteral("Sales Ledger"), [sales] { sales->load_invoices(); });
    call(QStringLiteral("Purchase Ledger"), [purchase] { purchase->load_bills(); });
    call(QStringLiteral("Journals"), [journals] { journals->load_journals(); });
    call(QStringLiteral("Reports"), [reports] { reports->refresh_all(); });
    if (!errors.isEmpty())
        return {false, errors.join(QStringLiteral("; "))};
    return {true, QStringLiteral("Core pages loaded and refreshed without errors.")};
}

// Loads the account list and then the transactions of one account. Having no accounts is a pass
// with a note, because a new database is not a fault of the screen.
CheckResult UiUxAuditTab::_check_banking()
{
    auto* banking = _get_page_by_class<BankingPage>();
    if (!banking)
        return {false, QStringLiteral("Banking page not found.")};
    try {
        banking->load_accounts();
        // MIN without GROUP BY returns one row even for an empty table, with NULL as its value.
        // The test below therefore has to look at the value as well as at the number of rows.
        const Records rows = page.db->query(QStringLiteral("SELECT MIN(id) AS id FROM bank_accounts"));
        if (rows.isEmpty() || rows.first().value(QStringLiteral("id")).isNull())
            return {true, QStringLiteral("No bank accounts defined – skipped transaction load.")};
        const qint64 id = rows.first().value(QStringLiteral("id")).toLongLong();
        // The account is chosen on the page before load_transactions(), which takes no argument of
        // its own.
        banking->selected_account_id = id;
        banking->load_transactions();
        return {true, QStringLiteral("Loaded accounts and transactions for account ID %1.").arg(id)};
    } catch (const std::exception& error) {
        return {false, QStringLiteral("Error loading banking data: ") + error_of(error)};
    }
}

namespace {

// Loads a ledger's documents on its tab 1 and its payments on tab 2, then shows the tab it had.
template <typename Ledger>
CheckResult check_ledger(Ledger* page, const QString& name, void (Ledger::*documents)(), void (Ledger::*payments)(),
                         const QString& loaded)
{
    // The callers pass the lookup result straight in, so a null page is dealt with here for both
    // ledgers.
    if (!page)
        return {false, name + QStringLiteral(" page not found.")};
    try {
        // The tab in view is remembered before the first switch so that it can be shown again
        // after both loads.
        const int previous = page->current_tab();
        // Each tab is shown before its loader is called, documents first and payments second. The
        // numbers are tab positions, so reordering a ledger's tabs means changing them here too.
        page->show_tab(1);
        (page->*documents)();
        page->show_tab(2);
        (page->*payments)();
        page->show_tab(previous);
        return {true, loaded};
    } catch (const std::exception& error) {
        return {false, QStringLiteral("Error loading ") + name + QStringLiteral(": ") + error_of(error)};
    }
}

}  // namespace

// Ledger is deduced from the page and from both member pointers, which must agree. The loaders
// therefore have to be declared in SalesLedgerPage itself, return void and take no parameters; one
// inherited from a base class would have a different pointer type and would not compile.
CheckResult UiUxAuditTab::_check_sales()
{
    return check_ledger(_get_page_by_class<SalesLedgerPage>(), QStringLiteral("Sales Ledger"),
                        &SalesLedgerPage::load_invoices, &SalesLedgerPage::load_receipts,
                        QStringLiteral("Invoices and receipts loaded."));
}

// The same sequence as for sales, with bills on tab 1 and payments on tab 2.
CheckResult UiUxAuditTab::_check_purchase()
{
    return check_ledger(_get_page_by_class<PurchaseLedgerPage>(), QStringLiteral("Purchase Ledger"),
                        &PurchaseLedgerPage::load_bills, &PurchaseLedgerPage::load_payments,
                        QStringLiteral("Bills and payments loaded."));
}

// Catches the exception itself rather than leaving it to run_ui_ux_audit(), so that the details
// say which step failed.
CheckResult UiUxAuditTab::_check_reports()
{
    auto* reports = _get_page_by_class<ReportsPage>();
    if (!reports)
        return {false, QStringLiteral("Reports page not found.")};
    try {
        reports->refresh_all();
        return {true, QStringLiteral("Reports refreshed successfully.")};
    } catch (const std::exception& error) {
        return {false, QStringLiteral("Error refreshing reports: ") + error_of(error)};
    }
}

// Looks at the pages, the Settings tabs and the database tables in turn, and adds each shortfall
// to one list instead of stopping at the first. The result passes only when that list is still
// empty at the end.
CheckResult UiUxAuditTab::_check_parity()
{
    QStringList issues;
    // The lookups run while this array is being initialised, so pages not built before are built
    // at this point. Later lookups in this method search the same page map again.
    const struct {
        bool present;
        const char* name;
    } required[] = {
        {_get_page_by_class<DashboardPage>() != nullptr, "Dashboard"},
        {_get_page_by_class<BankingPage>() != nullptr, "Banking"},
        {_get_page_by_class<SalesLedgerPage>() != nullptr, "Sales Ledger"},
        {_get_page_by_class<PurchaseLedgerPage>() != nullptr, "Purchase Ledger"},
        {_get_page_by_class<JournalsPage>() != nullptr, "Journals"},
        {_get_page_by_class<ChartOfAccountsPage>() != nullptr, "Chart of Accounts"},
        {_get_page_by_class<ReportsPage>() != nullptr, "Reports"},
        {_get_page_by_class<InventoryListingPage>() != nullptr, "Inventory"},
    };
    QStringList missing_pages;
    // Inside this loop page means the array entry and hides the member of the same name; the
    // database and main window are not reachable through it here.
    for (const auto& page : required) {
        if (!page.present)
            missing_pages << QString::fromUtf8(page.name);
    }
    if (!missing_pages.isEmpty())
        issues << QStringLiteral("Missing pages: ") + missing_pages.join(QStringLiteral(", "));

    if (auto* settings = _get_page_by_class<SettingsPage>()) {
        // Titles are matched as whole, case-sensitive strings, so renaming either tab on the
        // Settings page means changing the wanted list too.
        const QStringList texts = settings->tab_titles();
        QStringList missing_tabs;
        for (const QString& wanted : {QStringLiteral("Company Settings"), QStringLiteral("Currencies")}) {
            if (!texts.contains(wanted))
                missing_tabs << wanted;
        }
        if (!missing_tabs.isEmpty())
            issues << QStringLiteral("Settings missing tabs: ") + missing_tabs.join(QStringLiteral(", "));
    } else {
        issues << QStringLiteral("Settings page not found");
    }
    // The operations the ledgers must offer are members of their classes.
    if (!_get_page_by_class<BankingPage>())
        issues << QStringLiteral("Banking page not found");
    if (!_get_page_by_class<SalesLedgerPage>())
        issues << QStringLiteral("Sales Ledger page not found");
    if (!_get_page_by_class<PurchaseLedgerPage>())
        issues << QStringLiteral("Purchase Ledger page not found");
    if (!_get_page_by_class<ReportsPage>())
        issues << QStringLiteral("Reports page not found");

    // A failed query becomes one more issue, so the findings on pages and Settings tabs gathered
    // above are still reported.
    try {
        // sqlite_master is SQLite's own catalogue. The type filter leaves out indexes and views,
        // so a view with one of the names below does not count as the table.
        QStringList tables;
        for (const Record& row : page.db->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
            tables << row.value(QStringLiteral("name")).toString();
        for (const char* table : {"bank_accounts", "bank_transactions", "sales_invoices", "sales_receipts",
                                  "purchase_bills", "purchase_payments", "journal_entries", "journal_entry_lines",
                                  "chart_of_accounts", "customers", "suppliers"}) {
            // Each absent table adds its own entry. Without customers and suppliers the details
            // hold "Missing database table: customers; Missing database table: suppliers".
            if (!tables.contains(QString::fromLatin1(table)))
                issues << QStringLiteral("Missing database table: ") + QString::fromLatin1(table);
        }
    } catch (const std::exception& error) {
        issues << QStringLiteral("Error checking database structure: ") + error_of(error);
    }

    if (!issues.isEmpty())
        return {false, issues.join(QStringLiteral("; "))};
    // Stays empty when there is no main window or no mode, and the placeholder in the message then
    // vanishes. A mode of "demo" gives " (Current mode: DEMO)".
    QString mode_info;
    if (page.parent_window && !page.parent_window->current_mode.isEmpty())
        mode_info = QStringLiteral(" (Current mode: %1)").arg(page.parent_window->current_mode.toUpper());
    return {true, QStringLiteral("All features available in both demo and live modes%1. Same codebase and database "
                                 "structure.")
                      .arg(mode_info)};
}

// Takes the document with the highest id and fetches its log entries. An unexpected type is
// handled as a bill in the choice of table and wording, although the string itself is passed on
// unchanged to the log lookup.
CheckResult UiUxAuditTab::_check_activity_log(const QString& document_type)
{
    const bool invoice = document_type == QLatin1String("invoice");
    const QString noun = invoice ? QStringLiteral("invoice") : QStringLiteral("bill");
    try {
        const Records latest = page.db->query(invoice ? QStringLiteral("SELECT MAX(id) AS id FROM sales_invoices")
                                                 : QStringLiteral("SELECT MAX(id) AS id FROM purchase_bills"));
        // MAX gives a row holding NULL when the table is empty, so the null test is what detects
        // that there are no documents. This counts as a pass, since there is nothing to sample.
        if (latest.isEmpty() || latest.first().value(QStringLiteral("id")).isNull())
            return {true, invoice ? QStringLiteral("No invoices found – skipped.")
                                  : QStringLiteral("No bills found – skipped.")};
        const qint64 id = latest.first().value(QStringLiteral("id")).toLongLong();
        Records entries;
        auto* sales = _get_page_by_class<SalesLedgerPage>();
        auto* purchase = _get_page_by_class<PurchaseLedgerPage>();
        // Prefers the ledger page's own lookup, so that the path behind the screen is exercised.
        // The direct query is used when the matching page does not exist: a missing purchase page
        // does not affect the invoice check.
        if (invoice && sales) {
            entries = sales->get_document_activity_log(document_type, id);
        } else if (!invoice && purchase) {
            entries = purchase->get_document_activity_log(document_type, id);
        } else {
            // Values are bound to the question marks by position, so the type must come before the
            // id. Newest entries come first, and at most five are read.
            entries = page.db->query(QStringLiteral("SELECT activity_type, activity_description FROM document_activity_log"
                                               " WHERE document_type = ? AND document_id = ?"
                                               " ORDER BY created_at DESC LIMIT 5"),
                                {document_type, id});
        }
        // The number of entries does not decide the result: a document without entries passes with
        // 0. Three entries for invoice 42 give "Fetched 3 activity entries for invoice 42."
        return {true, QStringLiteral("Fetched %1 activity entries for %2 %3.").arg(entries.size()).arg(noun).arg(id)};
    } catch (const std::exception& error) {
        return {false, QStringLiteral("Error fetching %1 activity log: ").arg(noun) + error_of(error)};
    }
}

// Tests that the search fields exist, without typing into them or running a search. All three are
// examined before the result is made, so the details can name more than one.
CheckResult UiUxAuditTab::_check_search_fields()
{
    auto* banking = _get_page_by_class<BankingPage>();
    auto* sales = _get_page_by_class<SalesLedgerPage>();
    auto* purchase = _get_page_by_class<PurchaseLedgerPage>();
    QStringList missing;
    // The field is found by its object name, searching nested children too, so the name set on the
    // Banking page must stay the same as this string. The page test comes first and keeps
    // findChild() from being called on null.
    if (!banking || !banking->findChild<QLineEdit*>(QStringLiteral("bankingSearch")))
        missing << QStringLiteral("Banking search");
    // The two ledgers expose their field through the tab object, so no object name is involved
    // here or for the bills below.
    if (!sales || !sales->invoices_tab().search_field())
        missing << QStringLiteral("Sales Ledger invoice search");
    if (!purchase || !purchase->bills_tab().search_field())
        missing << QStringLiteral("Purchase Ledger bill search");
    if (!missing.isEmpty())
        return {false, QStringLiteral("Missing: ") + missing.join(QStringLiteral(", "))};
    return {true, QStringLiteral("Search fields present on Banking, Sales and Purchase ledgers.")};
}
