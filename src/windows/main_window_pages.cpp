// The page map, page switching, the refresh contract and the demo/live switch.
#include "windows/main_window.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "installation/database_opener.h"
#include "services/shell/access_control.h"
#include "services/shell/startup_settings.h"
#include "services/shell/user_accounts.h"
#include "services/shell/user_guide.h"
#include "storage/database.h"
#include "storage/opening_state.h"
#include "windows/dashboard/dashboard_page.h"
#include "windows/developer_page_hooks.h"
#include "windows/inventory_listing/inventory_listing_page.h"
#include "windows/reports/reports_page.h"
#include "windows/window_manager.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>

BasePage* MainWindow::create_page_instance(const QString& page_id)
{
    if (!standard_page_ids(developer_mode).contains(page_id))
        return nullptr;
    return page_factory_(page_id, db, this);
}

void MainWindow::show_page(const QString& page_id)
{
    if (!pages.contains(page_id))
        return;
    if (!check_page_permission(page_id)) {
        show_access_denied();
        // A click has toggled the refused page's button; the current page stays marked.
        _check_nav_button(pages.id_of(stacked_widget->currentWidget()));
        return;
    }
    BasePage* page = nullptr;
    try {
        page = pages.ensure(page_id);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error building page ") + page_id + QStringLiteral(": ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("The page could not be opened:\n") + error_text(error));
    }
    if (!page) {
        _check_nav_button(pages.id_of(stacked_widget->currentWidget()));
        return;
    }
    stacked_widget->setCurrentWidget(page);
    _check_nav_button(page_id);
    // A shown window has run these at the page's show event already.
    page->reload_if_stale();
    bool up_to_date = false;
    try {
        up_to_date = loaded_data_.contains(page_id) && loaded_data_.value(page_id) == _loaded_data_now();
    } catch (const std::exception&) {
        up_to_date = false;
    }
    if (!up_to_date)
        refresh_current_page();
    if (zoom_level != 10)
        apply_zoom();
}

MainWindow::LoadedData MainWindow::_loaded_data_now()
{
    LoadedData loaded;
    loaded.db = db.get();
    if (db)
        loaded.version = data_version(*db);
    loaded.day = QDate::currentDate();
    return loaded;
}

void MainWindow::show_access_denied(QObject* parent)
{
    user_interaction().warning(parent ? parent : this, access_control::access_denied_title,
                               access_control::page_refused_text);
}

void MainWindow::_check_nav_button(const QString& page_id)
{
    for (auto it = nav_buttons.cbegin(); it != nav_buttons.cend(); ++it)
        it.value()->setChecked(it.key() == page_id);
}

void MainWindow::refresh_current_page()
{
    QWidget* current = stacked_widget ? stacked_widget->currentWidget() : nullptr;
    if (!current)
        return;
    const QString page_id = pages.id_of(current);
    loaded_data_.remove(page_id);
    try {
        if (auto* page = qobject_cast<BasePage*>(current))
            page->refresh();
        _call_page_loaders(current);
        load_company_name();
        load_software_branding();
        // Read after the loaders: what they wrote themselves (repairs) is part of what is shown.
        if (!page_id.isEmpty())
            loaded_data_.insert(page_id, _loaded_data_now());
        status_bar->showMessage(QStringLiteral("✓ Page refreshed - data reloaded from database"), 3000);
    } catch (const std::exception& error) {
        status_bar->showMessage(QStringLiteral("Refresh error: ") + error_text(error), 5000);
        user_interaction().warning(this, QStringLiteral("Refresh Error"),
                                   QStringLiteral("Error refreshing page:\n") + error_text(error));
    }
}

void MainWindow::_call_page_loaders(QWidget* page)
{
    // The settings, banking, chart, journals, sales, purchase and admin pages reload everything
    // they show in their own refresh, the current tab's list included: loading them again here
    // would double the wait on a large book.
    if (auto* dashboard = qobject_cast<DashboardPage*>(page)) {
        dashboard->update_summary();
    } else if (auto* inventory = qobject_cast<InventoryListingPage*>(page)) {
        inventory->load_products();
        inventory->load_services();
    } else if (auto* reports = qobject_cast<ReportsPage*>(page)) {
        reports->refresh_all();
    } else if (auto* developer = dynamic_cast<DeveloperPageHooks*>(page)) {
        developer->load_categories();
        developer->_load_visual_year_end();
        developer->_setup_visual_year_period();
    }
}

QString MainWindow::_settings_button_text() const
{
    return current_mode == app_mode::demo ? QStringLiteral("⚙️ Demo Settings") : QStringLiteral("⚙️ Settings");
}

std::shared_ptr<DatabaseService> MainWindow::_open_mode_database(const QString& mode)
{
    std::optional<ReplacedDatabase> replaced;
    auto opened = open_mode_database(database_name_for_mode(mode), QString(), &replaced);
    if (!opened->is_open())
        throw DatabaseError(QStringLiteral("Could not open ") + opened->db_path());
    _show_replaced_demo_notice(replaced);
    return opened;
}

void MainWindow::_hand_database_to_pages()
{
    for (const PageMap::Entry& entry : pages.entries()) {
        if (!entry.second)
            continue;
        try {
            entry.second->set_database(db);
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error updating page ") + entry.first +
                           QStringLiteral(" to the new database: ") + error_text(error));
        }
    }
}

void MainWindow::toggle_mode()
{
    const QString new_mode = current_mode == app_mode::demo ? app_mode::live : app_mode::demo;
    const QString target = new_mode == app_mode::live ? QStringLiteral("Live") : QStringLiteral("Demo");
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Switch Mode"),
                                       QStringLiteral("Switch to ") + target + QStringLiteral(" mode?")))
        return;

    // The other database is opened, and its login asked, before anything changes: a failure or
    // a cancelled login leaves the window working on the database and user it had.
    std::shared_ptr<DatabaseService> new_db;
    bool login_on = false;
    try {
        new_db = _open_mode_database(new_mode);
        login_on = access_control::is_login_enabled(*new_db);
    } catch (const std::exception& error) {
        if (new_db)
            new_db->close();
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Could not switch to ") + target + QStringLiteral(" mode:\n") +
                                        error_text(error));
        return;
    }
    UserRecord new_user;
    if (login_on) {
        user_accounts::ensure_default_admin_user(*new_db);
        new_user = _ask_login_for_switch(new_db, target);
        if (!new_user) {
            new_db->close();
            return;
        }
    }

    // A first start stores the shipped guide in its own mode's database only; without this the
    // other mode would show the built-in guide until the program is started in it.
    user_guide::import_guide_if_missing(*new_db);

    current_mode = new_mode;
    status_bar->showMessage(QStringLiteral("Mode: ") + current_mode.toUpper());
    if (demo_banner)
        demo_banner->setVisible(current_mode == app_mode::demo);
    update_mode_button_text();
    if (QPushButton* settings_button = nav_buttons.value(QStringLiteral("settings")))
        settings_button->setText(_settings_button_text());
    _swap_database(new_db);
    _begin_session_after_mode_switch(new_user);
}

void MainWindow::adopt_database(std::shared_ptr<DatabaseService> new_db, bool start_session)
{
    _swap_database(std::move(new_db));
    if (start_session)
        _begin_session_on_adopted_database();
}

void MainWindow::_swap_database(std::shared_ptr<DatabaseService> new_db)
{
    if (window_manager)
        window_manager->close_all_windows();
    if (db && db != new_db)
        db->close();
    db = std::move(new_db);
    _hand_database_to_pages();
    load_software_branding();
    load_company_name();
}

void MainWindow::hard_refresh()
{
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Hard Refresh"),
                                       QStringLiteral("This will reload all pages and reconnect to the database.\n"
                                                      "Any unsaved changes may be lost.\n\nContinue?")))
        return;
    try {
        if (window_manager)
            window_manager->close_all_windows();
        // Opened before the old one closes, so a failure leaves the window as it was.
        std::shared_ptr<DatabaseService> new_db = _open_mode_database(current_mode);
        db->close();
        db = new_db;

        const QString current_id = pages.id_of(stacked_widget->currentWidget());
        while (stacked_widget->count() > 0) {
            QWidget* widget = stacked_widget->widget(0);
            stacked_widget->removeWidget(widget);
            widget->deleteLater();
        }
        pages.clear();
        loaded_data_.clear();
        add_pages();
        // A refused login has closed the window.
        if (login_refused)
            return;
        if (!current_id.isEmpty())
            show_page(current_id);
        _hand_database_to_pages();
        for (const PageMap::Entry& entry : pages.entries()) {
            if (entry.second)
                entry.second->refresh();
        }
        status_bar->showMessage(QStringLiteral("Application reloaded successfully"), 3000);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Error during hard refresh:\n") + error_text(error));
        status_bar->showMessage(QStringLiteral("Hard refresh failed"), 3000);
    }
}
