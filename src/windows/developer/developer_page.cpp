#include "windows/developer/developer_page.h"

#include "core/file_paths.h"
#include "installation/data_folders.h"
#include "services/developer/demo_module_generator.h"
#include "storage/database.h"
#include "widgets/busy_notice.h"
#include "windows/page_factory.h"

#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

DeveloperPage::DeveloperPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    generator_factory = demo_reset::make_demo_module_generator;
    init_ui();
    try {
        if (const auto settings = db->get_company_settings()) {
            const QString code = settings->value(QStringLiteral("default_currency")).toString().trimmed();
            if (!code.isEmpty())
                default_currency = code;
        }
    } catch (const std::exception&) {
        // "GBP" stands.
    }
    update_mode_display();
    _define_ui_checks();
    const auto first_load = [this](int delay_ms, void (DeveloperPage::*load)()) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, load);
        timer->start(delay_ms);
        return timer;
    };
    categories_load_timer = first_load(50, &DeveloperPage::load_categories);
    branding_load_timer = first_load(100, &DeveloperPage::load_branding_settings);
    visual_period_timer = first_load(150, &DeveloperPage::_setup_visual_year_period);
}

void DeveloperPage::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto* banner = new QLabel(
        QStringLiteral("⚠️ DEVELOPER TOOLS - System settings only. Do not modify unless you know what you're doing."),
        this);
    banner->setTextFormat(Qt::PlainText);
    banner->setWordWrap(true);
    banner->setStyleSheet(QStringLiteral("background-color: #e67e22; color: white; font-weight: bold; padding: 10px;"
                                         " border-radius: 5px;"));
    layout->addWidget(banner);

    auto* title = new QLabel(QStringLiteral("Developer Tools"), this);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    layout->addWidget(title);

    tabs = new QTabWidget;
    tabs->setMinimumHeight(400);
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideRight);
    // Each tab scrolls on its own: the page's scroll area never scrolls sideways, so a tab wider
    // than the window (the visual-check grid, the two branding groups) would otherwise widen the
    // whole tab widget past the window's edge, cutting off its right side and the tab bar's
    // scroll arrows.
    const auto add_tab = [this](QWidget* page, const QString& title) {
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(page);
        tabs->addTab(area, title);
    };
    add_tab(_build_coa_management_tab(), QStringLiteral("CoA Management"));
    add_tab(_build_database_mode_tab(), QStringLiteral("Database Mode"));
    add_tab(_build_publication_tab(), QStringLiteral("Publication"));
    add_tab(_build_demo_data_tab(), QStringLiteral("Demo Data"));
    add_tab(_build_data_audit_tab(), QStringLiteral("Data Audit"));
    add_tab(_build_visual_check_tab(), QStringLiteral("Visual Check"));
    add_tab(_build_ui_ux_audit_tab(), QStringLiteral("UI/UX Audit"));
    add_tab(_build_system_info_tab(), QStringLiteral("System Info"));
    // "&&" shows one "&"; a single one would underline the "C" as a shortcut and hide the "&".
    add_tab(_build_branding_tab(), QStringLiteral("Branding && Customization"));
    add_tab(_build_user_guide_tab(), QStringLiteral("User Guide"));
    connect(tabs, &QTabWidget::currentChanged, this, &DeveloperPage::on_tab_changed);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(tabs);
    layout->addWidget(scroll, 1);
}

void DeveloperPage::on_tab_changed(int index)
{
    const QString title = tabs->tabText(index);
    if (title == QLatin1String("CoA Management")) {
        load_categories();
    } else if (title == QLatin1String("Demo Data")) {
        _load_demo_data_tab();
    } else if (title == QLatin1String("Visual Check")) {
        _setup_visual_year_period();
        update_visual_check();
    } else if (title == QLatin1String("User Guide")) {
        load_user_guide();
    }
}

void DeveloperPage::refresh()
{
    // A mode switch hands the page the other database: show what that one holds.
    if (dev_demo_db_path_label) {
        dev_demo_db_path_label->setText(_get_demo_db_path());
        dev_live_db_path_label->setText(_get_live_db_path());
    }
    _load_exe_live_source_choice();
    load_exe_settings();
    load_branding_settings();
}

QLabel* DeveloperPage::_database_label()
{
    const QString path = db ? db->db_path() : QString();
    const QString mode = is_demo_database_path(path) ? QStringLiteral("Demo") : QStringLiteral("Live");
    auto* label = new QLabel(QStringLiteral("📊 Database: <b>%1</b> (%2)")
                                 .arg(mode, QFileInfo(path).fileName().toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    return label;
}

namespace {

BasePage* make_developer_page(std::shared_ptr<DatabaseService> db, MainWindow* window)
{
    return new DeveloperPage(std::move(db), window);
}

}  // namespace

void install_developer_page() { set_developer_page_maker(&make_developer_page); }
