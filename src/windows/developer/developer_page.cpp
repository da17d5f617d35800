/*
 * Builds the developer page, a warning banner and a title above a tab widget, and passes work
 * between its tabs. The constructor reads the company's currency, builds and connects the tabs,
 * then leaves the first loads to short timers. Later, a change of tab reloads what some tabs show,
 * and refresh() rereads paths and settings after a database switch. The loader methods only hand a
 * call on to the tab that does the work. What concerns two tabs, such as the guide following the
 * branding, is joined here through the tab pointers that init_ui() sets.
 */
#include "windows/developer/developer_page.h"

#include "storage/database.h"
#include "windows/developer/branding_tab.h"
#include "windows/developer/coa_management_tab.h"
#include "windows/developer/data_audit_tab.h"
#include "windows/developer/database_mode_tab.h"
#include "windows/developer/demo_data_tab.h"
#include "windows/developer/publication_tab.h"
#include "windows/developer/system_info_tab.h"
#include "windows/developer/ui_ux_audit_tab.h"
#include "windows/developer/user_guide_tab.h"
#include "windows/developer/visual_check_tab.h"
#include "windows/page_factory.h"

#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

DeveloperPage::DeveloperPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    // Read before the tabs are built: the audits and the demo data panel take it.
    try {
        // Missing settings or a currency of blanks only, trimmed to nothing, leave the field's
        // initial value in place as well.
        if (const auto settings = db->get_company_settings()) {
            const QString code = settings->value(QStringLiteral("default_currency")).toString().trimmed();
            if (!code.isEmpty())
                default_currency = code;
        }
    } catch (const std::exception&) {
        // "GBP" stands.
    }
    // init_ui() has to come first: the two calls after it use tab pointers that are null until it
    // has run.
    init_ui();
    _connect_tabs();
    database_mode->update_mode_display();
    // Starts a one-shot timer owned by the page, so a page destroyed before the delay is over
    // takes its pending load with it. Timers fire from the event loop, so the constructor has
    // finished by then.
    const auto first_load = [this](int delay_ms, const std::function<void()>& load) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, load);
        timer->start(delay_ms);
        return timer;
    };
    categories_load_timer = first_load(50, [this] { load_categories(); });
    branding_load_timer = first_load(100, [this] { branding->load_branding_settings(); });
    visual_period_timer = first_load(150, [this] { _setup_visual_year_period(); });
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

    // Made without a parent: the scroll area at the end of this method takes it over in
    // setWidget().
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
    // The member is assigned inside the call, so it is set before the next tab is built. The title
    // is also the key on_tab_changed() compares, so a new wording has to be made in both places.
    add_tab(coa_management = new CoaManagementTab(*this), QStringLiteral("CoA Management"));
    add_tab(database_mode = new DatabaseModeTab(*this), QStringLiteral("Database Mode"));
    add_tab(publication = new PublicationTab(*this), QStringLiteral("Publication"));
    add_tab(demo_data = new DemoDataTab(*this, default_currency), QStringLiteral("Demo Data"));
    add_tab(data_audit = new DataAuditTab(*this, default_currency), QStringLiteral("Data Audit"));
    add_tab(visual_check = new VisualCheckTab(*this, default_currency), QStringLiteral("Visual Check"));
    add_tab(ui_ux_audit = new UiUxAuditTab(*this), QStringLiteral("UI/UX Audit"));
    add_tab(system_info = new SystemInfoTab(*this), QStringLiteral("System Info"));
    // Uses both system_info and publication, which are set by now. With the page as its receiver,
    // the call is dropped if the page goes first.
    QTimer::singleShot(100, this, &DeveloperPage::load_exe_settings);
    // "&&" shows one "&"; a single one would underline the "C" as a shortcut and hide the "&".
    add_tab(branding = new BrandingTab(*this), QStringLiteral("Branding && Customization"));
    add_tab(user_guide = new UserGuideTab(*this), QStringLiteral("User Guide"));
    // Connected only after the tabs are in: the first addTab() makes index 0 current and emits
    // currentChanged, which would load the categories in the middle of the build.
    connect(tabs, &QTabWidget::currentChanged, this, &DeveloperPage::on_tab_changed);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(tabs);
    layout->addWidget(scroll, 1);
}

void DeveloperPage::_connect_tabs()
{
    // The guide is loaded with the branding.
    connect(branding, &BrandingTab::branding_loaded, user_guide, &UserGuideTab::load_user_guide);
}

// Chooses by title, not by index, so tabs can change places in init_ui() without a change here. A
// title with no branch, such as "Publication", loads nothing, and so does the empty title of index
// -1.
void DeveloperPage::on_tab_changed(int index)
{
    const QString title = tabs->tabText(index);
    if (title == QLatin1String("CoA Management")) {
        coa_management->load_categories();
    } else if (title == QLatin1String("Demo Data")) {
        demo_data->_load_demo_data_tab();
    } else if (title == QLatin1String("Visual Check")) {
        // The period goes first, so that the check is updated with it already in place.
        visual_check->_setup_visual_year_period();
        visual_check->update_visual_check();
    } else if (title == QLatin1String("User Guide")) {
        user_guide->load_user_guide();
    }
}

void DeveloperPage::refresh()
{
    // A mode switch hands the page the other database: show what that one holds.
    publication->show_database_paths();
    // Only the live choice is loaded here; the demo choice follows from load_exe_settings() on the
    // next line.
    publication->_load_exe_live_source_choice();
    load_exe_settings();
    branding->load_branding_settings();
}

void DeveloperPage::load_exe_settings()
{
    // When the System Info tab returns false, the demo choice is left as it stands.
    if (system_info->load_exe_settings())
        publication->load_exe_demo_source_choice();
}

void DeveloperPage::load_categories() { coa_management->load_categories(); }

void DeveloperPage::_load_visual_year_end() { visual_check->_load_visual_year_end(); }

// Serves both the shell's hook and the constructor's 150 ms timer.
void DeveloperPage::_setup_visual_year_period() { visual_check->_setup_visual_year_period(); }

namespace {

// A free function, because the shell is given its address and not a page.
BasePage* make_developer_page(std::shared_ptr<DatabaseService> db, MainWindow* window)
{
    return new DeveloperPage(std::move(db), window);
}

}  // namespace

void install_developer_page() { set_developer_page_maker(&make_developer_page); }
