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
#include "windows/shell_databases.h"
#include "windows/shell_header.h"
#include "windows/shell_page_loads.h"
#include "windows/shell_sidebar.h"
#include "windows/window_manager.h"

#include <QStackedWidget>
#include <QStatusBar>

BasePage* MainWindow::create_page_instance(const QString& page_id)
{
    // With developer_mode off, "developer" is not among the ids, so the request ends here with
    // null and the factory is never asked.
    if (!standard_page_ids(developer_mode).contains(page_id))
        return nullptr;
    // The page is built apart from the page map: nothing here inserts it into `pages` or the
    // stack, so pages.ensure() will not return it and _hand_database_to_pages() does not reach it.
    return page_factory_(page_id, db, this);
}

// Goes from cheap checks to costly work: known id, permission, build, show, then reload if needed.
// Each way out after the permission check fails puts the sidebar mark back on the page still on
// screen.
void MainWindow::show_page(const QString& page_id)
{
    if (!pages.contains(page_id))
        return;
    if (!check_page_permission(page_id)) {
        show_access_denied();
        // A click has toggled the refused page's button; the current page stays marked.
        sidebar->check_page(pages.id_of(stacked_widget->currentWidget()));
        return;
    }
    BasePage* page = nullptr;
    try {
        // The first visit builds the page here. Null can also come back without an exception, for
        // example when the page asks for itself while it is being built.
        page = pages.ensure(page_id);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error building page ") + page_id + QStringLiteral(": ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("The page could not be opened:\n") + error_text(error));
    }
    // Reached after a caught exception as well as after a plain null; only the exception has told
    // the user anything.
    if (!page) {
        sidebar->check_page(pages.id_of(stacked_widget->currentWidget()));
        return;
    }
    stacked_widget->setCurrentWidget(page);
    sidebar->check_page(page_id);
    // A shown window has run these at the page's show event already.
    page->reload_if_stale();
    bool up_to_date = false;
    // A check that throws counts as not up to date, so doubt costs one more refresh and does not
    // leave old figures on screen.
    try {
        up_to_date = page_loads_.is_up_to_date(page_id, db.get());
    } catch (const std::exception&) {
        up_to_date = false;
    }
    if (!up_to_date)
        refresh_current_page();
    // Comes after the build and the refresh; at a zoom level of 10 nothing is applied.
    if (zoom_level != 10)
        apply_zoom();
}

void MainWindow::refresh_current_page()
{
    // Tolerates a window whose stack does not exist yet or holds no page.
    QWidget* current = stacked_widget ? stacked_widget->currentWidget() : nullptr;
    if (!current)
        return;
    const QString page_id = pages.id_of(current);
    // Forgotten before the loaders run and marked again only once they have all succeeded, so a
    // refresh that throws half-way does not leave the page marked as loaded.
    page_loads_.forget(page_id);
    try {
        // A widget on the stack that is no BasePage skips this step but still goes through the
        // page loaders below.
        if (auto* page = qobject_cast<BasePage*>(current))
            page->refresh();
        call_page_loaders(current);
        load_company_name();
        load_software_branding();
        // Read after the loaders: what they wrote themselves (repairs) is part of what is shown.
        if (!page_id.isEmpty())
            page_loads_.mark_loaded(page_id, db.get());
        status_bar->showMessage(QStringLiteral("✓ Page refreshed - data reloaded from database"), 3000);
    } catch (const std::exception& error) {
        status_bar->showMessage(QStringLiteral("Refresh error: ") + error_text(error), 5000);
        user_interaction().warning(this, QStringLiteral("Refresh Error"),
                                   QStringLiteral("Error refreshing page:\n") + error_text(error));
    }
}

void MainWindow::_hand_database_to_pages(bool other_books)
{
    // entries() returns a copy holding only built pages, so a page built meanwhile cannot upset
    // the loop. A page not built yet needs no handing over: create_page_instance() and the factory
    // take a database at build time.
    for (const PageMap::Entry& entry : pages.entries()) {
        // The entry is a QPointer and turns null if the page is deleted while an earlier one is
        // being handed the database.
        if (!entry.second)
            continue;
        // Caught for each page, so one that fails does not keep the later ones on the old
        // database.
        try {
            // Set before books_replaced(), so that whatever the page does there already finds the
            // new database.
            entry.second->set_database(db);
            if (other_books)
                entry.second->books_replaced();
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error updating page ") + entry.first +
                           QStringLiteral(" to the new database: ") + error_text(error));
        }
    }
}

void MainWindow::toggle_mode()
{
    // From demo this gives live and the label "Live"; from any other mode it gives demo.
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
        new_db = shell_databases::open_mode_database(new_mode, this);
        login_on = access_control::is_login_enabled(*new_db);
    } catch (const std::exception& error) {
        // Null when the opening itself failed; set when the login check threw, and then the
        // database just opened must be closed again.
        if (new_db)
            new_db->close();
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Could not switch to ") + target + QStringLiteral(" mode:\n") +
                                        error_text(error));
        return;
    }
    // Stays empty when the new database has login off, and is handed on like that to
    // begin_after_mode_switch().
    UserRecord new_user;
    if (login_on) {
        user_accounts::ensure_default_admin_user(*new_db);
        new_user = session->ask_login_for_switch(new_db, target, current_mode);
        if (!new_user) {
            new_db->close();
            return;
        }
    }

    // A first start stores the shipped guide in its own mode's database only; without this the
    // other mode would show the built-in guide until the program is started in it.
    user_guide::import_guide_if_missing(*new_db);

    // From here on the switch is carried out. The mode and header change before the swap, so pages
    // reloading during it see the new mode, and the session begins last, on the database already
    // in place.
    current_mode = new_mode;
    status_bar->showMessage(QStringLiteral("Mode: ") + current_mode.toUpper());
    header->set_demo_mode(current_mode == app_mode::demo);
    update_mode_button_text();
    _swap_database(new_db, true);
    session->begin_after_mode_switch(new_user);
}

void MainWindow::adopt_database(std::shared_ptr<DatabaseService> new_db, bool other_books)
{
    _swap_database(std::move(new_db), other_books);
    if (other_books)
        session->begin_on_adopted_database();
}

// Shared by the mode switch and adopt_database(). The order matters: pop-out windows close while
// the old database is still open, the old one closes before `db` is replaced, and the pages and
// company details follow from the new one.
void MainWindow::_swap_database(std::shared_ptr<DatabaseService> new_db, bool other_books)
{
    if (window_manager)
        window_manager->close_all_windows();
    // Adopting the database already in use must not close it.
    if (db && db != new_db)
        db->close();
    db = std::move(new_db);
    _hand_database_to_pages(other_books);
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
        std::shared_ptr<DatabaseService> new_db = shell_databases::open_mode_database(current_mode, this);
        db->close();
        db = new_db;

        // Read before the stack is emptied and the map cleared, as neither could name the current
        // page afterwards.
        const QString current_id = pages.id_of(stacked_widget->currentWidget());
        // removeWidget() takes the page off the stack without deleting it, so index 0 is the next
        // page each time round. deleteLater() puts the deletion off until control is back in the
        // event loop.
        while (stacked_widget->count() > 0) {
            QWidget* widget = stacked_widget->widget(0);
            stacked_widget->removeWidget(widget);
            widget->deleteLater();
        }
        pages.clear();
        // The load marks belong to the pages just discarded; kept, they could pass a newly built
        // page off as already loaded.
        page_loads_.clear();
        add_pages();
        // A refused login has closed the window.
        if (login_refused)
            return;
        if (!current_id.isEmpty())
            show_page(current_id);
        // False because the same mode's books were reopened: pages get the connection without
        // books_replaced().
        _hand_database_to_pages(false);
        // Covers only the pages built by now; the others are built when first asked for.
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
