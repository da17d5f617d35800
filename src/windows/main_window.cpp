#include "windows/main_window.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/thread_answers.h"
#include "documents/user_interaction.h"
#include "installation/database_files.h"
#include "services/shell/database_problems.h"
#include "services/shell/startup_settings.h"
#include "services/shell/user_accounts.h"
#include "storage/database.h"
#include "widgets/loading_overlay.h"
#include "widgets/screen_fit.h"
#include "windows/developer_page_hooks.h"
#include "windows/reports/reports_page.h"
#include "windows/shell_databases.h"
#include "windows/shell_header.h"
#include "windows/shell_sidebar.h"
#include "windows/window_manager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

MainWindow::MainWindow(PageFactory page_factory) : page_factory_(std::move(page_factory))
{
    if (!page_factory_)
        page_factory_ = create_standard_page;
    // The switch holds only when the developer page's library is linked and has handed its maker over.
    developer_mode = developer_page_maker() != nullptr;
    current_user.reset();
    // Damage SQLite finds while a page reads is told once that page's work is done.
    set_database_damage_listener([window = QPointer<MainWindow>(this)](const QString& db_path, const QString& reason) {
        post_thread_answer(qApp, [window, db_path, reason] {
            if (window)
                user_interaction().warning(window, database_problems::damaged_in_use_title,
                                           database_problems::damaged_in_use_text(db_path, reason));
        });
    });

    current_mode = shell_databases::startup_mode(this);
    db = shell_databases::open_startup_database(current_mode, this);

    connect(&book_events_, &BookEvents::changed, this,
            [this](BookChange change, const QObject*, const ChangedRecords&) { _on_book_changed(change); });
    window_manager.reset();
    init_ui();
    window_manager = std::make_unique<WindowManager>(this);
    zoom_level = 10;
    loading_overlay = new LoadingOverlay(content_widget);
    QTimer::singleShot(0, this, &MainWindow::_fit_loading_overlay);
}

MainWindow::~MainWindow() = default;

PageHost* page_host_of(MainWindow* window) { return window; }

void MainWindow::_on_book_changed(BookChange change)
{
    try {
        if (change == BookChange::company) {
            load_company_name();
        } else if (change == BookChange::branding) {
            load_software_branding();
            load_developer_branding();
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Reload after a change failed: ") + error_text(error));
    }
    if (change == BookChange::everything)
        refresh_current_page();
}

void MainWindow::init_ui()
{
    QString app_title;
    try {
        app_title = db->get_app_setting(QStringLiteral("app_title"));
    } catch (const std::exception&) {
        app_title.clear();
    }
    setWindowTitle(window_title_from_setting(app_title));

    setMinimumSize(minimum_window_size());
    // The room the screen offers a window, without the desktop's panels.
    const QRect screen_rect = available_screen_area();
    metrics_ = chrome_metrics(screen_rect.width());
    resize(initial_window_size(screen_rect.size()));
    QTimer::singleShot(0, this, &MainWindow::center_window);

    auto* central = new QWidget(this);
    auto* main_layout = new QHBoxLayout(central);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);
    setCentralWidget(central);

    create_sidebar(main_layout);

    content_widget = new QWidget(central);
    content_widget->setObjectName(QStringLiteral("content_widget"));
    content_widget->setAttribute(Qt::WA_StyledBackground);
    content_widget->setStyleSheet(QStringLiteral("#content_widget { background-color: #f5f5f5; }"));
    auto* content_layout = new QVBoxLayout(content_widget);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(0);
    main_layout->addWidget(content_widget, 1);

    create_top_header(content_layout);

    auto* zoom_container = new QWidget(content_widget);
    auto* zoom_layout = new QVBoxLayout(zoom_container);
    zoom_layout->setContentsMargins(0, 0, 0, 0);
    stacked_widget = new QStackedWidget(zoom_container);
    zoom_layout->addWidget(stacked_widget);
    content_layout->addWidget(zoom_container, 1);

    create_footer();

    status_bar = new QStatusBar(this);
    setStatusBar(status_bar);
    status_bar->showMessage(QStringLiteral("Ready"));
    session = new ShellSession(*this, sidebar, header, stacked_widget, status_bar);

    create_menu_bar();
    create_toolbar();

    pages.clear();
    add_pages();

    load_software_branding();
    load_developer_branding();
}

void MainWindow::add_pages()
{
    // current_mode and db are set by now: pages read them while they are built.
    pages.set_builder([this](const QString& page_id) { return _build_page(page_id); });
    for (const QString& page_id : standard_page_ids(developer_mode))
        pages.add_id(page_id);
    // The admin page used to make the built-in administrator when it was built; the login below
    // needs the account whichever pages are built.
    user_accounts::ensure_default_admin_user(*db);
    // Before the first pages are built: a first start stores the guide, and a write after a
    // page's build would have the page loaded a second time at its first showing.
    load_default_user_guide_if_missing();
    // The start page, and the settings page, whose timers keep the exchange rates and the
    // automatic backups going whether or not the user opens it.
    pages.ensure(QStringLiteral("dashboard"));
    pages.ensure(QStringLiteral("settings"));

    check_and_authenticate();
    // The program ends: nothing more is shown.
    if (login_refused)
        return;
    show_page(QStringLiteral("dashboard"));
    load_company_name();
    update_mode_button_text();
    update_admin_menu_visibility();
}

BasePage* MainWindow::_build_page(const QString& page_id)
{
    BasePage* page = nullptr;
    if (page_id == QLatin1String("developer")) {
        // The developer tools are left out silently when they cannot be built.
        try {
            page = create_page_instance(page_id);
        } catch (const std::exception&) {
            page = nullptr;
        }
    } else {
        page = create_page_instance(page_id);
    }
    if (!page)
        return nullptr;
    stacked_widget->addWidget(page);
    // Building a page loads what it shows (or starts its own timers to): showing it now does
    // not load it a second time. The reports page leaves its first report to its first showing,
    // and the developer page loads in its refresh and the shell's loaders.
    if (!qobject_cast<ReportsPage*>(page) && !dynamic_cast<DeveloperPageHooks*>(page)) {
        try {
            page_loads_.mark_loaded(page_id, db.get());
        } catch (const std::exception&) {
            page_loads_.forget(page_id);
        }
    }
    return page;
}

std::shared_ptr<DatabaseService> MainWindow::_initialize_demo_database(const QString& db_name)
{
    return shell_databases::initialize_demo_database(db_name, this);
}

void MainWindow::center_window()
{
    QRect frame = frameGeometry();
    frame.moveCenter(available_screen_area(this).center());
    move(frame.topLeft());
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    _fit_loading_overlay();
}

void MainWindow::_fit_loading_overlay()
{
    if (loading_overlay && content_widget)
        loading_overlay->setGeometry(0, 0, content_widget->width(), content_widget->height());
}

void MainWindow::update_mode_button_text()
{
    if (sidebar)
        sidebar->set_mode(current_mode);
}

void MainWindow::create_footer()
{
    footer_widget = nullptr;
    footer_layout = nullptr;
}

void MainWindow::show_loading(const QString& message)
{
    if (!loading_overlay)
        return;
    _fit_loading_overlay();
    loading_overlay->show_loading(message);
}

void MainWindow::hide_loading()
{
    if (loading_overlay)
        loading_overlay->hide_loading();
}
