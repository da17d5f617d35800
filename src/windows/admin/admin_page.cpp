#include "windows/admin/admin_page.h"

#include "services/shell/user_accounts.h"
#include "storage/database.h"
#include "windows/main_window.h"

#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kUserManagementTab = QStringLiteral("User Management");

}  // namespace

AdminPage::AdminPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    init_ui();
    load_latest_closing_info();
    load_numbering_settings();
    load_login_settings();
    ensure_default_admin_user();
    load_document_customizations();
}

void AdminPage::init_ui()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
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
    tabs->addTab(_create_year_end_tab(), QStringLiteral("Year-End Closing"));
    tabs->addTab(_create_demo_reset_tab(), QStringLiteral("Reset Demo"));
    tabs->addTab(_create_chart_tools_tab(), QStringLiteral("Chart of Accounts"));
    tabs->addTab(_create_users_tab(), kUserManagementTab);
    tabs->addTab(_create_numbering_tab(), QStringLiteral("Numbering Settings"));
    tabs->addTab(_create_customisation_tab(), QStringLiteral("Invoice Customization"));
    tabs->addTab(_create_archives_tab(), QStringLiteral("Archives"));
    layout->addWidget(tabs, 1);
    scroll->setWidget(content);

    connect(tabs, &QTabWidget::currentChanged, this, &AdminPage::on_tab_changed);
}

void AdminPage::refresh()
{
    load_latest_closing_info();
    if (tabs && tabs->tabText(tabs->currentIndex()) == kUserManagementTab) {
        load_users();
        load_login_settings();
    }
}

void AdminPage::on_tab_changed(int index)
{
    if (tabs->tabText(index) == kUserManagementTab) {
        load_users();
        load_login_settings();
    }
}

void AdminPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    BasePage::set_database(std::move(new_db));
    _clear_permissions();
    _clear_archive_previews();
    load_numbering_settings();
    load_document_customizations();
}

QVBoxLayout* AdminPage::_tab_column(QWidget* tab, const QString& title, int title_px, const QString& note)
{
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(15);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, tab);
        heading->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: bold;").arg(title_px));
        layout->addWidget(heading);
    }
    if (!note.isEmpty())
        layout->addWidget(new QLabel(note, tab));
    return layout;
}

bool AdminPage::_can_modify() { return !parent_window || parent_window->ensure_can_modify(this); }

void AdminPage::ensure_default_admin_user() { user_accounts::ensure_default_admin_user(*db); }
