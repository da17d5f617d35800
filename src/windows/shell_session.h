#pragma once

#include "services/shell/access_control.h"
#include "windows/page_host.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class DatabaseService;
class QStackedWidget;
class QStatusBar;
class QTimer;
class ShellHeader;
class ShellSidebar;
class WindowManager;
namespace testing_support {
class MainWindowDriver;
}

// What the session asks of the window it runs in, beyond what its pages ask.
class ShellSessionHost : public PageHost {
public:
    // The open database of the current mode.
    virtual std::shared_ptr<DatabaseService> session_database() = 0;
    // The signed-in user's record, which the session sets and clears.
    virtual UserRecord& session_user() = 0;
    virtual void show_page(const QString& page_id) = 0;
    virtual void refresh_current_page() = 0;
    // The page id of a widget of the page stack; empty for any other.
    virtual QString page_id_of(QWidget* page) = 0;
    // Null while the window is being built.
    virtual WindowManager* pop_out_windows() = 0;
    // A login was refused: the program ends.
    virtual void end_after_refused_login() = 0;
};

// Login, logout and what the signed-in user sees of the window: the page buttons and the
// logout button, the blank screen while nobody is signed in and the login 300 ms after a
// logout. With `login_enabled` "1" the login is asked at start-up, after a logout and at a
// mode switch; the rules are in services/shell/access_control.
class ShellSession : public QObject {
    Q_OBJECT
public:
    ShellSession(ShellSessionHost& host, ShellSidebar* sidebar, ShellHeader* header, QStackedWidget* page_stack,
                 QStatusBar* status_bar);

    void check_and_authenticate();
    void update_admin_menu_visibility();
    void restore_ui_after_login();
    void logout_user();
    void show_logout_screen();
    // The warnings over `parent`, the host's window when null.
    void show_access_denied(QObject* parent);
    bool ensure_can_modify(QObject* parent);

    // The login a mode switch asks on the database switched to, with the window blank behind
    // it; a cancelled login puts the window back as it was and gives no user.
    UserRecord ask_login_for_switch(const std::shared_ptr<DatabaseService>& new_db, const QString& target,
                                    const QString& current_mode);
    // After a mode switch: the user signed in to the new database, or nobody when it has no login.
    void begin_after_mode_switch(const UserRecord& user);
    // The session on a database adopted without a mode switch: the login asked when it has
    // login on, else nobody signed in.
    void begin_on_adopted_database();

private:
    // "Login Required", then the program ends.
    void _refuse_login();
    void _show_logout_for_user(bool login_on);
    void _start_login_timer();

    ShellSessionHost& host_;
    ShellSidebar* sidebar_;
    ShellHeader* header_;
    QStackedWidget* page_stack_;
    QStatusBar* status_bar_;
    // The blank page while nobody is logged in, made the first time it is needed (and again
    // after a hard refresh has rebuilt the page stack).
    QPointer<QWidget> logout_screen;
    // The login 300 ms after a logout.
    QTimer* login_timer = nullptr;

    friend class testing_support::MainWindowDriver;
};
