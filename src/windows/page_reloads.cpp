/*
 * Refreshes pages whose data has just been swapped. Both reload functions look each page up in the
 * window's page map, skip it when the lookup gives null, and run its loading calls through
 * try_page_reload. That guard turns an exception into a console warning, so control goes on to the
 * next page.
 */
#include "windows/page_reloads.h"

#include "core/console.h"
#include "core/error_text.h"
#include "windows/banking/banking_page.h"
#include "windows/chart_of_accounts/chart_of_accounts_page.h"
#include "windows/dashboard/dashboard_page.h"
#include "windows/main_window.h"
#include "windows/reports/reports_page.h"
#include "windows/settings/settings_page.h"

void try_page_reload(const std::function<void()>& reload)
{
    try {
        // Exceptions derived from std::exception stop here; anything else thrown passes on to the
        // caller.
        reload();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Reload after the demo reset failed: ") + error_text(error));
    }
}

void reload_company_pages(MainWindow& window)
{
    try_page_reload([&window] { window.load_company_name(); });
    const PageMap& pages = window.pages;
    if (auto* reports = pages.built<ReportsPage>(QStringLiteral("reports"))) {
        // The three calls share one guard: if loading the year end throws, the year period and the
        // figures are not reloaded either.
        try_page_reload([reports] {
            reports->load_company_year_end();
            reports->setup_year_period();
            reports->refresh_all();
        });
    }
    if (auto* dashboard = pages.built<DashboardPage>(QStringLiteral("dashboard"))) {
        try_page_reload([dashboard] {
            dashboard->load_company_year_end();
            dashboard->setup_year_period();
            dashboard->update_summary();
        });
    }
    if (auto* settings = pages.built<SettingsPage>(QStringLiteral("settings")))
        try_page_reload([settings] { settings->load_company_settings(); });
}

void reload_account_pages(MainWindow& window)
{
    const PageMap& pages = window.pages;
    if (auto* chart = pages.built<ChartOfAccountsPage>(QStringLiteral("coa")))
        try_page_reload([chart] { chart->load_accounts(); });
    if (auto* banking = pages.built<BankingPage>(QStringLiteral("banking")))
        try_page_reload([banking] { banking->load_accounts(); });
}
