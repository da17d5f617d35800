// The sidebar, the header above the pages, the menu bar and the toolbar.
#include "windows/main_window.h"

#include "documents/user_interaction.h"
#include "services/shell/startup_settings.h"
#include "windows/shell_header.h"
#include "windows/shell_sidebar.h"
#include "windows/window_manager.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

// Called from init_ui() once metrics_, developer_mode and current_mode are set, since the sidebar
// is built from all three. The sidebar does not act itself: its signals lead to the window's own
// methods, so a click on a page ends in show_page().
void MainWindow::create_sidebar(QHBoxLayout* parent_layout)
{
    sidebar = new ShellSidebar(metrics_, developer_mode, current_mode, this);
    connect(sidebar, &ShellSidebar::page_requested, this, &MainWindow::show_page);
    connect(sidebar, &ShellSidebar::page_menu_requested, this, &MainWindow::show_page_context_menu);
    connect(sidebar, &ShellSidebar::mode_switch_requested, this, &MainWindow::toggle_mode);
    connect(sidebar, &ShellSidebar::developer_website_requested, this, &MainWindow::open_developer_website);
    // Added without a stretch factor, while init_ui() gives the content area a stretch of 1, so
    // spare width goes to the pages. The layout also moves the sidebar from this window to the
    // central widget as its parent.
    parent_layout->addWidget(sidebar);
}

// Needs content_widget to exist already, and must run before the page stack is added to the same
// layout, or the header would end up below the pages. The session and load_company_name() use the
// header afterwards.
void MainWindow::create_top_header(QVBoxLayout* parent_layout)
{
    header = new ShellHeader(metrics_, current_mode == app_mode::demo, content_widget);
    connect(header, &ShellHeader::logout_requested, this, &MainWindow::logout_user);
    parent_layout->addWidget(header);
}

void MainWindow::create_menu_bar()
{
    // QMainWindow creates its menu bar at the first call and owns it; the menus and their actions
    // belong to the bar in turn, so no pointers are kept.
    QMenuBar* bar = menuBar();

    QMenu* file_menu = bar->addMenu(QStringLiteral("File"));
    connect(file_menu->addAction(QStringLiteral("Backup")), &QAction::triggered, this, &MainWindow::backup_data);
    connect(file_menu->addAction(QStringLiteral("Restore")), &QAction::triggered, this, &MainWindow::restore_data);
    file_menu->addSeparator();
    // Goes through close(), as the window frame's close button does, so both ways out meet the
    // same close handling.
    connect(file_menu->addAction(QStringLiteral("Exit")), &QAction::triggered, this, &QWidget::close);

    QMenu* view_menu = bar->addMenu(QStringLiteral("View"));
    connect(view_menu->addAction(QStringLiteral("Refresh Page")), &QAction::triggered, this,
            &MainWindow::refresh_current_page);
    view_menu->addSeparator();
    // The keys live on these entries only: a key on two enabled actions fires neither.
    QAction* zoom_in_action = view_menu->addAction(QStringLiteral("Zoom In"));
    // The first plus joins the keys and the second is the key itself: Ctrl together with "+".
    zoom_in_action->setShortcut(QKeySequence(QStringLiteral("Ctrl++")));
    connect(zoom_in_action, &QAction::triggered, this, &MainWindow::zoom_in);
    QAction* zoom_out_action = view_menu->addAction(QStringLiteral("Zoom Out"));
    zoom_out_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+-")));
    connect(zoom_out_action, &QAction::triggered, this, &MainWindow::zoom_out);
    QAction* reset_zoom_action = view_menu->addAction(QStringLiteral("Reset Zoom (100%)"));
    reset_zoom_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
    connect(reset_zoom_action, &QAction::triggered, this, &MainWindow::reset_zoom);
    view_menu->addSeparator();
    // The same slot as the sidebar's mode button, so both ways of switching behave alike.
    connect(view_menu->addAction(QStringLiteral("Switch Mode")), &QAction::triggered, this, &MainWindow::toggle_mode);

    QMenu* tools_menu = bar->addMenu(QStringLiteral("Tools"));
    connect(tools_menu->addAction(QStringLiteral("Settings")), &QAction::triggered, this, &MainWindow::show_settings);

    QMenu* help_menu = bar->addMenu(QStringLiteral("Help"));
    QAction* guide_action = help_menu->addAction(QStringLiteral("User Guide / Manual"));
    guide_action->setShortcut(QKeySequence(Qt::Key_F1));
    connect(guide_action, &QAction::triggered, this, &MainWindow::show_user_guide);
    connect(help_menu->addAction(QStringLiteral("About")), &QAction::triggered, this, &MainWindow::show_about);
}

void MainWindow::create_toolbar()
{
    toolbar = addToolBar(QStringLiteral("Main Toolbar"));
    toolbar->setObjectName(QStringLiteral("main_toolbar"));
    toolbar->setMovable(false);
    // The choice rests on metrics_, which init_ui() works out from the screen's width before the
    // toolbar is built; it is made once and does not follow later resizing.
    toolbar->setToolButtonStyle(metrics_.toolbar_icons_only ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);

    // Each entry's key is on its twin in the menus; the tooltip names it.
    auto add_entry = [this](const QString& text, const QString& tooltip, void (MainWindow::*slot)()) {
        QAction* action = toolbar->addAction(text);
        action->setToolTip(tooltip);
        // The slots take no arguments, so the checked flag that triggered() carries is dropped. A
        // method with a parameter would not fit this helper.
        connect(action, &QAction::triggered, this, slot);
    };
    add_entry(QStringLiteral("🔄 Refresh Page"), QStringLiteral("Refresh current page"),
              &MainWindow::refresh_current_page);
    toolbar->addSeparator();
    add_entry(QStringLiteral("🔍➖ Zoom Out"), QStringLiteral("Zoom Out (Ctrl + -)"), &MainWindow::zoom_out);
    add_entry(QStringLiteral("🔍➕ Zoom In"), QStringLiteral("Zoom In (Ctrl + +)"), &MainWindow::zoom_in);
    add_entry(QStringLiteral("🔍↺ Reset Zoom"), QStringLiteral("Reset Zoom to 100% (Ctrl + 0)"),
              &MainWindow::reset_zoom);
    toolbar->addSeparator();
    add_entry(QStringLiteral("📖 User Guide"), QStringLiteral("User Guide / Manual (F1)"), &MainWindow::show_user_guide);
}

void MainWindow::show_page_context_menu(const QString& page_id, const QPoint& position)
{
    // Turns the position on the sidebar's button into the point where the menu opens; with no
    // point for this page id, no menu is shown.
    const std::optional<QPoint> point = sidebar->page_button_point(page_id, position);
    if (!point)
        return;
    // On the heap because popup() returns at once, while the menu is still open; the attribute
    // below deletes it when it closes, so menus do not pile up on the window.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // page_id is captured by value: the entry is chosen after this method has returned, when the
    // caller's reference may be gone.
    connect(menu->addAction(QStringLiteral("Open in New Window")), &QAction::triggered, this,
            [this, page_id] { open_page_in_new_window(page_id); });
    // The second entry appears when this page already has a pop-out window. The manager is tested
    // again inside the handler, which runs later.
    if (window_manager && window_manager->has_window(page_id)) {
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Close Window")), &QAction::triggered, this, [this, page_id] {
            if (window_manager)
                window_manager->close_window(page_id);
        });
    }
    menu->popup(*point);
}

void MainWindow::open_page_in_new_window(const QString& page_id)
{
    // An id the page map does not know is ignored without a message.
    if (!pages.contains(page_id))
        return;
    // Permission is asked before the page is built, so a refused user gets the warning and no page
    // object is created.
    if (!check_page_permission(page_id)) {
        show_access_denied();
        return;
    }
    // A second object, separate from the one in the page map, so the main window keeps its own
    // page in the stack while the pop-out shows this one.
    BasePage* page = create_page_instance(page_id);
    // Without a manager to take it, a freshly built page is deleted here, as nothing else would
    // hold it. When the factory returned null, the same branch runs and deleting null does
    // nothing.
    if (page && window_manager)
        window_manager->open_in_new_window(page_id, page);
    else
        delete page;
}

void MainWindow::backup_data()
{
    status_bar->showMessage(QStringLiteral("Backup functionality - to be implemented"));
}

void MainWindow::restore_data()
{
    status_bar->showMessage(QStringLiteral("Restore functionality - to be implemented"));
}

void MainWindow::show_settings() { status_bar->showMessage(QStringLiteral("Settings - to be implemented")); }
