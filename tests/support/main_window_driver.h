/*
 * Gives tests access to widgets that the main window, the login dialog and pop-out windows keep
 * private, which takes a friend declaration in those classes. Each driver holds a bare pointer to
 * its window and reads the member anew at every call, so it owns nothing and must not outlive the
 * window. Tests get a driver from one of the drive() overloads, which pick the type by the window
 * passed in.
 */
#pragma once

#include "widgets/loading_overlay.h"
#include "windows/login_dialog.h"
#include "windows/main_window.h"
#include "windows/shell_header.h"
#include "windows/shell_session.h"
#include "windows/shell_sidebar.h"
#include "windows/window_manager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace testing_support {

// The main window's chrome, page stack and session for a test, which the window and its
// sidebar, header and session keep private.
class MainWindowDriver {
public:
    // Keeps the address of the reference it is given, so the window has to be a lasting object and
    // not a temporary.
    explicit MainWindowDriver(const MainWindow& window) : window_(&window) {}

    // The window is const here but the widgets are not: a const object's pointer members still
    // lead to changeable objects, so a test can click and type through them.
    ShellSidebar* sidebar() const { return window_->sidebar; }
    QWidget* title_container() const { return window_->sidebar->title_container; }
    QLabel* software_icon_label() const { return window_->sidebar->software_icon_label; }
    QLabel* software_name_label() const { return window_->sidebar->software_name_label; }
    // A reference to the sidebar's own map: it follows later changes and is valid only as long as
    // the sidebar.
    const QMap<QString, QPushButton*>& nav_buttons() const { return window_->sidebar->nav_buttons; }
    QWidget* developer_branding() const { return window_->sidebar->developer_branding; }
    QLabel* developer_logo() const { return window_->sidebar->developer_logo; }
    QLabel* developer_name_label() const { return window_->sidebar->developer_name_label; }
    QPushButton* mode_btn() const { return window_->sidebar->mode_btn; }
    QString developer_website_url() const { return window_->sidebar->developer_website_url(); }

    QWidget* content_widget() const { return window_->content_widget; }
    // Header parts are reached through the window's header pointer, so the header must have been
    // built before the call.
    QWidget* demo_banner() const { return window_->header->demo_banner; }
    QLabel* company_logo_label() const { return window_->header->company_logo_label; }
    QLabel* company_label() const { return window_->header->company_label; }
    QPushButton* logout_btn() const { return window_->header->logout_btn; }
    QStackedWidget* stacked_widget() const { return window_->stacked_widget; }
    QStatusBar* status_bar() const { return window_->status_bar; }
    QToolBar* toolbar() const { return window_->toolbar; }
    QWidget* footer_widget() const { return window_->footer_widget; }
    LoadingOverlay* loading_overlay() const { return window_->loading_overlay; }

    // The screen and the timer belong to the session, so ask again after an action that may
    // replace them instead of keeping the pointer.
    QWidget* logout_screen() const { return window_->session->logout_screen; }
    QTimer* login_timer() const { return window_->session->login_timer; }

private:
    const MainWindow* window_;
};

// The login dialog's fields and buttons.
class LoginDialogDriver {
public:
    explicit LoginDialogDriver(const LoginDialog& dialog) : dialog_(&dialog) {}

    QLineEdit* username_input() const { return dialog_->username_input; }
    QLineEdit* password_input() const { return dialog_->password_input; }
    QPushButton* login_btn() const { return dialog_->login_btn; }
    QPushButton* cancel_btn() const { return dialog_->cancel_btn; }

private:
    const LoginDialog* dialog_;
};

// A pop-out window's page stack, its pages and its sidebar's buttons.
class PopOutWindowDriver {
public:
    explicit PopOutWindowDriver(const PopOutWindow& window) : window_(&window) {}

    QStackedWidget* page_stack() const { return window_->page_stack; }
    // Also a reference, so pages that are added later show up in it; take a copy to compare the
    // state before and after an action.
    const QMap<QString, BasePage*>& window_pages() const { return window_->window_pages; }
    const QMap<QString, QPushButton*>& sidebar_buttons() const { return window_->sidebar_buttons; }

private:
    const PopOutWindow* window_;
};

// Returned by value, which copies one pointer, so drive(window) can be written afresh in every
// expression.
inline MainWindowDriver drive(const MainWindow& window) { return MainWindowDriver(window); }
inline LoginDialogDriver drive(const LoginDialog& dialog) { return LoginDialogDriver(dialog); }
inline PopOutWindowDriver drive(const PopOutWindow& window) { return PopOutWindowDriver(window); }

}  // namespace testing_support
