/*
 * Builds the admin page as a scrolling column of banner, title and tabs, and passes page-level
 * events on to the tabs. Construction loads the closing, numbering, login and customisation
 * values, while the user list is requested here when its tab becomes current or is refreshed. A
 * change of database goes through set_database, which reloads two forms and clears what belonged
 * to the previous one.
 */
#include "windows/admin/admin_page.h"

#include "services/shell/user_accounts.h"
#include "storage/database.h"
#include "windows/admin/archiving_tab.h"
#include "windows/admin/chart_tools_tab.h"
#include "windows/admin/customisation_tab.h"
#include "windows/admin/demo_reset_tab.h"
#include "windows/admin/numbering_tab.h"
#include "windows/admin/users_tab.h"
#include "windows/admin/year_end_tab.h"
#include "windows/page_style.h"

#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Serves both as the tab's title and as the test for whether it is current, so the tabs can be
// reordered without touching the handlers.
const QString kUserManagementTab = QStringLiteral("User Management");

}  // namespace

AdminPage::AdminPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    // Has to come first: the tab pointers used below are null until init_ui has created the tabs.
    init_ui();
    year_end->load_latest_closing_info();
    numbering->load_numbering_settings();
    users->load_login_settings();
    ensure_default_admin_user();
    customisation->load_document_customizations();
}

void AdminPage::init_ui()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = page_scroll_area(this);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto* banner = new QLabel(QStringLiteral("⚠️ ADMIN TOOLS - Administrative functions only. Use with caution."), content);
    banner->setStyleSheet(QStringLiteral("background-color: #e74c3c; color: white; font-weight: bold; padding: 10px;"));
    layout->addWidget(banner);
    auto* title = new QLabel(QStringLiteral("Admin Tools"), content);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    layout->addWidget(title);

    tabs = new QTabWidget(content);
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideNone);
    tabs->tabBar()->setExpanding(false);
    // The tabs receive a page whose BasePage part is complete but whose tab pointers are still
    // being filled, so a tab's constructor cannot rely on its siblings. addTab then makes the tab
    // widget their owner.
    year_end = new YearEndTab(*this);
    demo_reset = new DemoResetTab(*this);
    chart_tools = new ChartToolsTab(*this);
    users = new UsersTab(*this);
    numbering = new NumberingTab(*this);
    customisation = new CustomisationTab(*this);
    archiving = new ArchivingTab(*this);
    tabs->addTab(year_end, QStringLiteral("Year-End Closing"));
    tabs->addTab(demo_reset, QStringLiteral("Reset Demo"));
    tabs->addTab(chart_tools, QStringLiteral("Chart of Accounts"));
    tabs->addTab(users, kUserManagementTab);
    tabs->addTab(numbering, QStringLiteral("Numbering Settings"));
    tabs->addTab(customisation, QStringLiteral("Invoice Customization"));
    tabs->addTab(archiving, QStringLiteral("Archives"));
    layout->addWidget(tabs, 1);
    scroll->setWidget(content);

    // Connected after the tabs are in place, so the currentChanged signal of the first addTab does
    // not reach on_tab_changed.
    connect(tabs, &QTabWidget::currentChanged, this, &AdminPage::on_tab_changed);
}

void AdminPage::refresh()
{
    year_end->load_latest_closing_info();
    if (tabs && tabs->tabText(tabs->currentIndex()) == kUserManagementTab) {
        users->load_users();
        users->load_login_settings();
    }
}

void AdminPage::on_tab_changed(int index)
{
    // When no tab is current the index is -1 and the text empty, which does not match.
    if (tabs->tabText(index) == kUserManagementTab) {
        users->load_users();
        users->load_login_settings();
    }
}

void AdminPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    // The base class takes the new database before the forms reload. The move leaves new_db empty,
    // so later lines must use the page's own pointer.
    BasePage::set_database(std::move(new_db));
    users->_clear_permissions();
    archiving->_clear_archive_previews();
    numbering->load_numbering_settings();
    customisation->load_document_customizations();
}

void AdminPage::ensure_default_admin_user() { user_accounts::ensure_default_admin_user(*db); }
