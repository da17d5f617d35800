// The sidebar, the header above the pages, the menu bar and the toolbar.
#include "windows/main_window.h"

#include "documents/user_interaction.h"
#include "services/shell/startup_settings.h"
#include "windows/window_manager.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

struct NavEntry {
    const char* page_id;
    const char* label;
};

// The settings button's label follows the mode; see _settings_button_text.
const NavEntry kNavEntries[] = {
    {"dashboard", "📊 Dashboard"},
    {"settings", ""},
    {"banking", "🏦 Banking"},
    {"coa", "📋 Chart of Accounts"},
    {"journals", "📝 Journals"},
    {"sales", "💰 Sales Ledger"},
    {"purchase", "📦 Purchase Ledger"},
    {"inventory", "📦 Inventory Listing"},
    {"reports", "📈 Reports"},
    {"admin", "🛡️ Admin"},
    {"developer", "🔧 Developer"},
};

const char* const kSidebarButtonStyle =
    "QPushButton { color: white; font-weight: bold; font-size: 12px; text-align: left;"
    " background-color: #2c3e50; padding: 10px 12px; border: none; border-radius: 0px; }"
    "QPushButton:hover { background-color: #3498db; }"
    "QPushButton:checked { background-color: #3498db; border-left: 4px solid #e74c3c; }";

}  // namespace

void MainWindow::create_sidebar(QHBoxLayout* parent_layout)
{
    sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setAttribute(Qt::WA_StyledBackground);
    sidebar->setFixedWidth(metrics_.sidebar_width);
    sidebar->setStyleSheet(QStringLiteral("#sidebar { background-color: #1a252f; }"
                                          "QLabel { color: white; font-weight: bold; padding: 8px; }"));
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _create_software_title(layout);
    _create_nav_buttons(layout);
    layout->addStretch(1);
    auto* line = new QFrame(sidebar);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: #2c3e50;"));
    layout->addWidget(line);
    _create_developer_branding(layout);
    load_developer_branding();
    _create_mode_button(layout);
    parent_layout->addWidget(sidebar);
}

void MainWindow::_create_software_title(QVBoxLayout* layout)
{
    title_container = new QWidget(sidebar);
    title_container->setObjectName(QStringLiteral("title_container"));
    title_container->setAttribute(Qt::WA_StyledBackground);
    title_container->setStyleSheet(
        QStringLiteral("#title_container { background-color: #141d26; border-bottom: 2px solid #2c3e50; }"));
    auto* title_layout = new QVBoxLayout(title_container);
    title_layout->setContentsMargins(10, 0, 10, 10);
    title_layout->setSpacing(4);
    title_layout->setAlignment(Qt::AlignCenter);
    software_icon_label = new QLabel(title_container);
    software_icon_label->setFixedSize(32, 32);
    software_icon_label->setStyleSheet(QStringLiteral("background: transparent; padding: 0px;"));
    software_icon_label->hide();
    title_layout->addWidget(software_icon_label, 0, Qt::AlignCenter);
    software_name_label = new QLabel(QStringLiteral("Bookkeeping"), title_container);
    software_name_label->setTextFormat(Qt::PlainText);
    software_name_label->setOpenExternalLinks(false);
    software_name_label->setTextInteractionFlags(Qt::NoTextInteraction);
    software_name_label->setAlignment(Qt::AlignCenter);
    software_name_label->setStyleSheet(QStringLiteral("color: #95a5a6; font-size: %1px; font-weight: normal;"
                                                      " border: none; text-decoration: none;")
                                           .arg(metrics_.software_name_font_px));
    title_layout->addWidget(software_name_label, 0, Qt::AlignCenter);
    layout->addWidget(title_container);
}

void MainWindow::_create_nav_buttons(QVBoxLayout* layout)
{
    for (const NavEntry& entry : kNavEntries) {
        const QString page_id = QString::fromLatin1(entry.page_id);
        if (page_id == QLatin1String("developer") && !developer_mode)
            continue;
        const QString label =
            page_id == QLatin1String("settings") ? _settings_button_text() : QString::fromUtf8(entry.label);
        auto* button = new QPushButton(label, sidebar);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QString::fromLatin1(kSidebarButtonStyle));
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QPushButton::clicked, this, [this, page_id] { show_page(page_id); });
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, page_id](const QPoint& position) { show_page_context_menu(page_id, position); });
        nav_buttons.insert(page_id, button);
        layout->addWidget(button);
    }
}

void MainWindow::_create_developer_branding(QVBoxLayout* layout)
{
    developer_branding = new QWidget(sidebar);
    developer_branding->setObjectName(QStringLiteral("developer_branding"));
    developer_branding->setAttribute(Qt::WA_StyledBackground);
    developer_branding->setStyleSheet(
        QStringLiteral("#developer_branding { background-color: #141d26; padding: 8px 10px; }"));
    auto* branding_layout = new QVBoxLayout(developer_branding);
    branding_layout->setContentsMargins(10, 6, 10, 6);
    branding_layout->setSpacing(6);
    auto* caption = new QLabel(QStringLiteral("Software Developed by"), developer_branding);
    caption->setStyleSheet(QStringLiteral("font-size: 9px; font-weight: 600; color: #95a5a6; padding: 0px;"));
    branding_layout->addWidget(caption);
    developer_logo = new QLabel(QStringLiteral("Logo"), developer_branding);
    developer_logo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    developer_logo->setCursor(Qt::PointingHandCursor);
    developer_logo->setMinimumHeight(20);
    developer_logo->setStyleSheet(QStringLiteral(
        "QLabel { color: #95a5a6; font-size: 9px; font-weight: normal; background-color: #2c3e50;"
        " border-left: 1px solid #2c3e50; border-right: 1px solid #2c3e50; border-bottom: 1px solid #2c3e50;"
        " border-radius: 3px; padding: 4px 8px; }"
        "QLabel:hover { border-color: #3498db; background-color: #3498db; color: white; }"));
    developer_logo->installEventFilter(this);
    branding_layout->addWidget(developer_logo);
    developer_name_label = new QLabel(QStringLiteral("Name (placeholder)"), developer_branding);
    developer_name_label->setTextFormat(Qt::PlainText);
    developer_name_label->setWordWrap(true);
    developer_name_label->setCursor(Qt::PointingHandCursor);
    developer_name_label->setStyleSheet(
        QStringLiteral("QLabel { font-size: 10px; font-weight: 600; color: #3498db; text-decoration: underline;"
                       " padding: 0px; }"
                       "QLabel:hover { color: #5dade2; }"));
    developer_name_label->installEventFilter(this);
    branding_layout->addWidget(developer_name_label);
    layout->addWidget(developer_branding);
}

void MainWindow::_create_mode_button(QVBoxLayout* layout)
{
    mode_btn = new QPushButton(sidebar);
    mode_btn->setCursor(Qt::PointingHandCursor);
    mode_btn->setStyleSheet(QStringLiteral("QPushButton { color: white; font-weight: bold; font-size: %1px;"
                                           " text-align: left; background-color: #e74c3c; padding: 10px 12px;"
                                           " border: none; }"
                                           "QPushButton:hover { background-color: #c0392b; }")
                                .arg(metrics_.mode_button_font_px));
    connect(mode_btn, &QPushButton::clicked, this, &MainWindow::toggle_mode);
    layout->addWidget(mode_btn);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == developer_logo || watched == developer_name_label) &&
        event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        open_developer_website();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::create_top_header(QVBoxLayout* parent_layout)
{
    auto* header = new QWidget(content_widget);
    header->setObjectName(QStringLiteral("top_header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#top_header { background-color: #f5f5f5; }"));
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setContentsMargins(0, 0, 0, 0);
    header_layout->setSpacing(0);

    demo_banner = new QWidget(header);
    demo_banner->setObjectName(QStringLiteral("demo_banner"));
    demo_banner->setAttribute(Qt::WA_StyledBackground);
    demo_banner->setStyleSheet(QStringLiteral("#demo_banner { background-color: #e74c3c; padding: 6px; }"));
    auto* banner_layout = new QHBoxLayout(demo_banner);
    banner_layout->setContentsMargins(metrics_.banner_side_margin, 4, metrics_.banner_side_margin, 4);
    auto* banner_label = new QLabel(QStringLiteral("⚠️ YOU ARE IN DEMO MODE"), demo_banner);
    banner_label->setAlignment(Qt::AlignCenter);
    banner_label->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: %1px;"
                                               " background: transparent;")
                                    .arg(metrics_.banner_font_px));
    banner_layout->addWidget(banner_label);
    demo_banner->setVisible(current_mode == app_mode::demo);
    header_layout->addWidget(demo_banner);

    auto* company_row = new QWidget(header);
    company_row->setObjectName(QStringLiteral("company_row"));
    company_row->setAttribute(Qt::WA_StyledBackground);
    company_row->setStyleSheet(QStringLiteral("#company_row { background-color: #f5f5f5; border: none; }"));
    auto* row_layout = new QHBoxLayout(company_row);
    row_layout->setContentsMargins(metrics_.company_row_left_margin, 6, metrics_.company_row_right_margin, 6);
    row_layout->setSpacing(8);
    row_layout->addStretch(1);

    company_logo_label = new QLabel(company_row);
    company_logo_label->setFixedSize(32, 32);
    company_logo_label->setStyleSheet(
        QStringLiteral("background: transparent; border: none; border-radius: 2px; padding: 2px;"));
    company_logo_label->hide();
    row_layout->addWidget(company_logo_label);

    company_label = new QLabel(company_row);
    company_label->setTextFormat(Qt::PlainText);
    company_label->setStyleSheet(QStringLiteral("color: #2c3e50; font-size: %1px; font-weight: 600; padding: 0px;"
                                                " margin: 0px; text-decoration: none;")
                                     .arg(metrics_.company_name_font_px));
    row_layout->addWidget(company_label);

    logout_btn = new QPushButton(QStringLiteral("🚪 Logout"), company_row);
    logout_btn->setCursor(Qt::PointingHandCursor);
    logout_btn->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; font-weight: bold; font-size: 11px; background-color: #e74c3c;"
        " padding: 6px 12px; border: none; border-radius: 3px; margin-left: 10px; }"
        "QPushButton:hover { background-color: #c0392b; }"));
    logout_btn->hide();
    connect(logout_btn, &QPushButton::clicked, this, &MainWindow::logout_user);
    row_layout->addWidget(logout_btn);

    header_layout->addWidget(company_row);
    parent_layout->addWidget(header);
}

void MainWindow::create_menu_bar()
{
    QMenuBar* bar = menuBar();

    QMenu* file_menu = bar->addMenu(QStringLiteral("File"));
    connect(file_menu->addAction(QStringLiteral("Backup")), &QAction::triggered, this, &MainWindow::backup_data);
    connect(file_menu->addAction(QStringLiteral("Restore")), &QAction::triggered, this, &MainWindow::restore_data);
    file_menu->addSeparator();
    connect(file_menu->addAction(QStringLiteral("Exit")), &QAction::triggered, this, &QWidget::close);

    QMenu* view_menu = bar->addMenu(QStringLiteral("View"));
    connect(view_menu->addAction(QStringLiteral("Refresh Page")), &QAction::triggered, this,
            &MainWindow::refresh_current_page);
    view_menu->addSeparator();
    // The keys live on these entries only: a key on two enabled actions fires neither.
    QAction* zoom_in_action = view_menu->addAction(QStringLiteral("Zoom In"));
    zoom_in_action->setShortcut(QKeySequence(QStringLiteral("Ctrl++")));
    connect(zoom_in_action, &QAction::triggered, this, &MainWindow::zoom_in);
    QAction* zoom_out_action = view_menu->addAction(QStringLiteral("Zoom Out"));
    zoom_out_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+-")));
    connect(zoom_out_action, &QAction::triggered, this, &MainWindow::zoom_out);
    QAction* reset_zoom_action = view_menu->addAction(QStringLiteral("Reset Zoom (100%)"));
    reset_zoom_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
    connect(reset_zoom_action, &QAction::triggered, this, &MainWindow::reset_zoom);
    view_menu->addSeparator();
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
    toolbar->setToolButtonStyle(metrics_.toolbar_icons_only ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);

    // Each entry's key is on its twin in the menus; the tooltip names it.
    auto add_entry = [this](const QString& text, const QString& tooltip, void (MainWindow::*slot)()) {
        QAction* action = toolbar->addAction(text);
        action->setToolTip(tooltip);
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
    QPushButton* button = nav_buttons.value(page_id);
    if (!button)
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("Open in New Window")), &QAction::triggered, this,
            [this, page_id] { open_page_in_new_window(page_id); });
    if (window_manager && window_manager->has_window(page_id)) {
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Close Window")), &QAction::triggered, this, [this, page_id] {
            if (window_manager)
                window_manager->close_window(page_id);
        });
    }
    menu->popup(button->mapToGlobal(position));
}

void MainWindow::open_page_in_new_window(const QString& page_id)
{
    if (!pages.contains(page_id))
        return;
    if (!check_page_permission(page_id)) {
        show_access_denied();
        return;
    }
    BasePage* page = create_page_instance(page_id);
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
