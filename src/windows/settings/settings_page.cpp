#include "windows/settings/settings_page.h"

#include "installation/runtime_environment.h"
#include "net/exchange_rate_service.h"
#include "storage/database.h"
#include "windows/main_window.h"

#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

SettingsPage::SettingsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
    startup_rates_timer = _single_shot(2000, &SettingsPage::_auto_update_exchange_rates_on_startup);

    is_demo_mode = _demo_mode_now();
    is_exe = RuntimeEnvironment::current().packaged;
    _stored_visibility_settings.demo_mode = is_demo_mode;
    _stored_visibility_settings.packaged = is_exe;
    tab_visibility::read_hide_flags(*db, _stored_visibility_settings);

    init_ui();

    // The first loads wait for the window to be up; each is a timer of its own.
    first_load_timers = {_single_shot(100, &SettingsPage::load_company_settings),
                         _single_shot(100, &SettingsPage::load_currencies),
                         _single_shot(100, &SettingsPage::load_email_settings),
                         _single_shot(100, &SettingsPage::load_backup_settings)};
    email_reload_timer = new QTimer(this);
    email_reload_timer->setSingleShot(true);
    email_reload_timer->setInterval(200);
    connect(email_reload_timer, &QTimer::timeout, this, &SettingsPage::load_email_settings);
}

SettingsPage::~SettingsPage() = default;

QTimer* SettingsPage::_single_shot(int interval_ms, void (SettingsPage::*slot)())
{
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(interval_ms);
    connect(timer, &QTimer::timeout, this, slot);
    timer->start();
    return timer;
}

void SettingsPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    // Never left on the other mode's database: without a new one the page has none.
    exchange_rate_service.reset();
    BasePage::set_database(std::move(new_db));
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
}

bool SettingsPage::_demo_mode_now() const
{
    return parent_window && parent_window->current_mode == QLatin1String("demo");
}

bool SettingsPage::_can_modify() { return !parent_window || parent_window->ensure_can_modify(this); }

void SettingsPage::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);

    tabs = new QTabWidget(scroll);
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideNone);
    tabs->tabBar()->setExpanding(false);

    const QVector<QPair<QString, QWidget*>> built = {
        {tab_visibility::company_tab, _create_company_tab()},
        {tab_visibility::currencies_tab, _create_currencies_tab()},
        {tab_visibility::email_tab, _create_email_tab()},
        {tab_visibility::backup_tab, _create_backup_tab()},
    };
    for (const auto& tab : built) {
        tabs->addTab(tab.second, tab.first);
        _tab_widgets.insert(tab.first, tab.second);
    }
    scroll->setWidget(tabs);
    layout->addWidget(scroll);
}

void SettingsPage::apply_tab_visibility_settings()
{
    if (!tabs || tabs->count() == 0 || visibility_pass_running_)
        return;
    visibility_pass_running_ = true;

    is_demo_mode = _demo_mode_now();
    _stored_visibility_settings.demo_mode = is_demo_mode;
    _stored_visibility_settings.packaged = RuntimeEnvironment::current().packaged;
    is_exe = _stored_visibility_settings.packaged;
    if (db)
        tab_visibility::read_hide_flags(*db, _stored_visibility_settings);

    auto index_of = [this](const QString& title) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == title)
                return i;
        }
        return -1;
    };

    const QStringList optional_tabs = {tab_visibility::company_tab, tab_visibility::email_tab,
                                       tab_visibility::backup_tab};
    QVector<int> to_remove;
    for (const QString& title : optional_tabs) {
        const int index = index_of(title);
        if (index >= 0 && tab_visibility::is_hidden(title, _stored_visibility_settings))
            to_remove.append(index);
    }
    std::sort(to_remove.begin(), to_remove.end(), std::greater<int>());
    for (const int index : to_remove) {
        _tab_widgets.insert(tabs->tabText(index), tabs->widget(index));
        tabs->removeTab(index);
    }

    // Each comes back before the tab that follows it in the page's order.
    const QVector<QPair<QString, QString>> put_back = {
        {tab_visibility::company_tab, tab_visibility::currencies_tab},
        {tab_visibility::email_tab, tab_visibility::backup_tab},
        {tab_visibility::backup_tab, QString()},
    };
    for (const auto& entry : put_back) {
        const QString& title = entry.first;
        QWidget* widget = _tab_widgets.value(title);
        if (!widget || index_of(title) >= 0 || tab_visibility::is_hidden(title, _stored_visibility_settings))
            continue;
        const int before = entry.second.isEmpty() ? -1 : index_of(entry.second);
        if (before >= 0)
            tabs->insertTab(before, widget, title);
        else
            tabs->addTab(widget, title);
    }
    visibility_pass_running_ = false;
}

void SettingsPage::showEvent(QShowEvent* event)
{
    BasePage::showEvent(event);
    if (tabs && tabs->count() > 0)
        apply_tab_visibility_settings();
    // The rights now, the stored values a moment later.
    _apply_email_form_rights();
    email_reload_timer->start();
}

void SettingsPage::refresh()
{
    apply_tab_visibility_settings();
    load_company_settings();
    load_currencies();
    load_email_settings();
    load_backup_settings();
}
