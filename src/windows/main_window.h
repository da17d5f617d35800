#pragma once

#include "installation/database_opener.h"
#include "services/shell/access_control.h"
#include "services/shell/screen_layout.h"
#include "windows/book_events.h"
#include "windows/page_factory.h"
#include "windows/page_host.h"
#include "windows/page_map.h"
#include "windows/shell_databases.h"
#include "windows/shell_page_loads.h"
#include "windows/shell_session.h"

#include <QMainWindow>
#include <QVariantMap>

#include <memory>
#include <optional>

class DatabaseService;
class LoadingOverlay;
class QHBoxLayout;
class QStackedWidget;
class QStatusBar;
class QToolBar;
class QVBoxLayout;
class ShellHeader;
class ShellSidebar;
class WindowManager;
namespace testing_support {
class MainWindowDriver;
}

// The developer tools page and its sidebar button; off in the shipped build. Configure with
// -DCORVELLA_DEVELOPER_MODE=ON to link their library into the program, whose main then hands
// the shell the page's maker (install_developer_page); `developer_mode` follows that maker.
#ifdef CORVELLA_DEVELOPER_MODE
inline constexpr bool DEVELOPER_MODE_ENABLED = true;
#else
inline constexpr bool DEVELOPER_MODE_ENABLED = false;
#endif

// The program's one main window: sidebar, header, page stack and status bar, the database of
// the current mode shared by every page, and the switch between the demo and live databases.
// The chrome and the session are classes of their own (shell_sidebar, shell_header,
// shell_session); the window keeps its named methods as forwards to them.
class MainWindow : public QMainWindow, public ShellSessionHost {
    Q_OBJECT
public:
    // `page_factory` builds the pages (the program's own classes when empty); tests pass one
    // that watches the pages' loaders.
    explicit MainWindow(PageFactory page_factory = {});
    ~MainWindow() override;

    // Start-up and frame.
    void init_ui();
    void add_pages();
    std::shared_ptr<DatabaseService> _initialize_demo_database(const QString& db_name);
    void center_window();
    void update_mode_button_text();
    void create_footer();

    // Page map, switching, refresh and mode switch.
    // A new page object for the id, apart from the page map; null for an unknown id.
    BasePage* create_page_instance(const QString& page_id) override;
    // Makes a page current, building it at its first visit. It is loaded again only when the
    // books may have changed since it last loaded (or the day has); "Refresh Page" always loads.
    void show_page(const QString& page_id) override;
    void refresh_current_page() override;
    void toggle_mode();
    // Makes `new_db` the database of the window and of every page, as a mode switch does once
    // the other database is open: pop-out windows closed, every page handed the database,
    // branding and company name reloaded, and, when it holds `other_books` (a restore that
    // replaced them), the pages told so and a new session begun (nobody signed in; the login
    // asked when the database has login on). The old database is closed.
    void adopt_database(std::shared_ptr<DatabaseService> new_db, bool other_books = true);
    void hard_refresh();

    // Chrome.
    void create_sidebar(QHBoxLayout* parent_layout);
    void create_top_header(QVBoxLayout* parent_layout);
    void create_menu_bar();
    void create_toolbar();
    void show_page_context_menu(const QString& page_id, const QPoint& position);
    void open_page_in_new_window(const QString& page_id);
    void backup_data();
    void restore_data();
    void show_settings();

    // Busy overlay over the page area.
    void show_loading(const QString& message = QStringLiteral("Loading..."));
    void hide_loading();

    // Login, page permissions and logout (ShellSession). With `login_enabled` "1" the login is
    // asked at start-up, after a logout and at a mode switch. A refused login at start-up or
    // after a logout ends the program; at a mode switch it keeps the mode it had.
    void check_and_authenticate();
    bool check_page_permission(const QString& page_id) override;
    // The warning for a page the permission check refuses, over `parent` (this window when null).
    void show_access_denied(QObject* parent = nullptr) override;
    void update_admin_menu_visibility();
    void restore_ui_after_login();
    void logout_user();
    void show_logout_screen();
    // Whether the signed-in user may change the books or the settings: false for a "Read Only"
    // user, and while login is on and nobody is signed in.
    bool can_modify() override;
    // Every action a user starts that changes the books or the settings asks this first: false
    // after the "Access Denied" / "Your role is read-only." warning over `parent`.
    bool ensure_can_modify(QObject* parent = nullptr) override;

    // The change signal of the open book, heard by every page of the window.
    BookEvents& book_events() override { return book_events_; }
    std::optional<QVariantMap> signed_in_user() const override { return current_user; }
    QWidget* host_widget() override { return this; }

    // Branding and the company header, read afresh at every call.
    void load_company_name();
    void load_company_logo(const QString& logo_path);
    void load_software_branding();
    void load_developer_branding();
    void open_developer_website();
    void show_about();

    // Zoom, the user guide and the text tools of the current page.
    void zoom_in();
    void zoom_out();
    void reset_zoom();
    void apply_zoom();
    void scale_widget_fonts(QWidget* widget, int point_size);
    void show_user_guide();
    QString get_user_guide_html();
    void load_default_user_guide_if_missing();
    void copy_selected_text();
    void check_spelling();

    bool developer_mode = DEVELOPER_MODE_ENABLED;
    // "demo" or "live".
    QString current_mode;
    // The open database of the current mode, shared with every page.
    std::shared_ptr<DatabaseService> db;
    // The logged-in user's record; empty while nobody is logged in.
    std::optional<QVariantMap> current_user;
    // A login was refused: the program ends. main() does not show a window whose start-up
    // login was refused; a shown one closes.
    bool login_refused = false;
    std::unique_ptr<WindowManager> window_manager;
    // In tenths: 10 is 100 %.
    int zoom_level = 10;

    PageMap pages;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The page map's builder: the page of the id, added to the stack.
    BasePage* _build_page(const QString& page_id);
    // Every page of the map gets the window's database (and its services anew), and is told
    // when it holds `other_books`.
    void _hand_database_to_pages(bool other_books);
    // Pop-outs closed, the old database closed, every page handed `new_db`, branding reloaded.
    void _swap_database(std::shared_ptr<DatabaseService> new_db, bool other_books);
    void _fit_loading_overlay();
    // What the shell itself shows of a change: the header's company name, the branding, and
    // the current page after everything changed.
    void _on_book_changed(BookChange change);

    // What the session asks of the window.
    std::shared_ptr<DatabaseService> session_database() override { return db; }
    UserRecord& session_user() override { return current_user; }
    QString page_id_of(QWidget* page) override { return pages.id_of(page); }
    WindowManager* pop_out_windows() override { return window_manager.get(); }
    void end_after_refused_login() override;

    ShellSidebar* sidebar = nullptr;
    ShellHeader* header = nullptr;
    ShellSession* session = nullptr;
    QWidget* content_widget = nullptr;
    QStackedWidget* stacked_widget = nullptr;
    QStatusBar* status_bar = nullptr;
    QToolBar* toolbar = nullptr;
    // The window has no footer.
    QWidget* footer_widget = nullptr;
    QHBoxLayout* footer_layout = nullptr;
    LoadingOverlay* loading_overlay = nullptr;

    BookEvents book_events_;
    PageFactory page_factory_;
    ChromeMetrics metrics_;
    // By page id: what each built page last loaded.
    PageLoadRecord page_loads_;

    friend class testing_support::MainWindowDriver;
};
