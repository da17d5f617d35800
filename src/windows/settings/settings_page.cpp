/*
 * Hosts the company, currencies, email and backup tabs and passes the page's calls on to them. The
 * constructor reads the mode and the hide flags, builds the tabs and starts timers for the first
 * loads, so the data arrives once the event loop runs. Each show, and each refresh, runs
 * apply_tab_visibility_settings, which takes the mode and flags afresh and removes or puts back
 * tabs. The tabs work through a reference to this page, while the mode flag and the exchange rate
 * service are kept here.
 */
#include "windows/settings/settings_page.h"

#include "installation/runtime_environment.h"
#include "net/exchange_rate_service.h"
#include "core/console.h"
#include "core/error_text.h"
#include "storage/database.h"
#include "windows/main_window.h"
#include "windows/page_style.h"
#include "windows/settings/backup_restore_tab.h"
#include "windows/settings/company_settings_tab.h"
#include "windows/settings/currencies_tab.h"
#include "windows/settings/email_settings_tab.h"

#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// The order matters: the exchange rate service must exist before init_ui hands it to the
// currencies tab, and the tabs must exist before any timer calls a loader.
SettingsPage::SettingsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    reload_on({BookChange::company}, [this] { load_company_settings(); });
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
    // Only set up here and started by showEvent. Starting a running timer begins its wait again,
    // so shows at 0 and 150 ms lead to one load, at about 350 ms.
    email_reload_timer = new QTimer(this);
    email_reload_timer->setSingleShot(true);
    email_reload_timer->setInterval(200);
    connect(email_reload_timer, &QTimer::timeout, this, &SettingsPage::load_email_settings);
}

// Defaulted in this file because ExchangeRateService is a complete type here, as a unique_ptr
// needs in order to delete it.
SettingsPage::~SettingsPage() = default;

// Creates a timer owned by the page and starts it at once. It fires only from the event loop,
// which is why the startup timer may be started before init_ui has made the tabs. A pointer to a
// virtual slot still calls the override.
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
    // new_db is moved from here, so the service below is built from db, which must be the new
    // database by then.
    BasePage::set_database(std::move(new_db));
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
}

// A page without a main window counts as not being in demo mode.
bool SettingsPage::_demo_mode_now() const
{
    return parent_window && parent_window->current_mode == QLatin1String("demo");
}

// Builds all four tabs whatever the hide flags say; hiding is left to
// apply_tab_visibility_settings. Tabs that report changes are connected to the page's slots here.
void SettingsPage::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    QScrollArea* scroll = page_scroll_area(this);

    tabs = new QTabWidget(scroll);
    tabs->setDocumentMode(true);
    // With eliding off, titles are shown in full, and a bar too narrow for them scrolls instead.
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideNone);
    tabs->tabBar()->setExpanding(false);

    company_tab = new CompanySettingsTab(*this);
    currencies_tab = new CurrenciesTab(*this, exchange_rate_service);
    // The callback stores the mode in the page as well as returning it, so the page's flag agrees
    // with the mode the email tab is about to use.
    email_tab = new EmailSettingsTab(*this, [this] { return is_demo_mode = _demo_mode_now(); });
    backup_tab = new BackupRestoreTab(*this);
    // The page's loaders are virtual: a tab's reload after a write goes through them.
    connect(company_tab, &CompanySettingsTab::company_saved, this, &SettingsPage::_refresh_after_company_save);
    connect(currencies_tab, &CurrenciesTab::currencies_changed, this, &SettingsPage::load_currencies);
    connect(backup_tab, &BackupRestoreTab::restore_requested, this, &SettingsPage::manual_restore);

    // This sequence is the order on the tab bar. The title also identifies a tab: it is the key in
    // _tab_widgets and what the visibility pass searches for, so a title changed on the bar alone
    // would no longer be found.
    const QVector<QPair<QString, QWidget*>> built = {
        {tab_visibility::company_tab, company_tab},
        {tab_visibility::currencies_tab, currencies_tab},
        {tab_visibility::email_tab, email_tab},
        {tab_visibility::backup_tab, backup_tab},
    };
    for (const auto& tab : built) {
        tabs->addTab(tab.second, tab.first);
        _tab_widgets.insert(tab.first, tab.second);
    }
    scroll->setWidget(tabs);
    layout->addWidget(scroll);
}

// Removes the tabs that are now hidden, then puts back those that are missing and no longer
// hidden. The currencies tab is not among the optional ones, so it stays on the bar and gives the
// company tab a fixed place to return to.
void SettingsPage::apply_tab_visibility_settings()
{
    // Changing tabs can set off further events, so a call made while a pass is running returns at
    // once instead of shifting the indexes in use.
    if (!tabs || tabs->count() == 0 || visibility_pass_running_)
        return;
    visibility_pass_running_ = true;

    is_demo_mode = _demo_mode_now();
    _stored_visibility_settings.demo_mode = is_demo_mode;
    _stored_visibility_settings.packaged = RuntimeEnvironment::current().packaged;
    is_exe = _stored_visibility_settings.packaged;
    // Without a database the hide flags keep the values read last.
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
    // Removed from the highest index down, because each removal shifts the tabs after it. With
    // company at 0 and email at 2, removing 0 first would leave backup at 2, and the wrong tab
    // would go.
    std::sort(to_remove.begin(), to_remove.end(), std::greater<int>());
    for (const int index : to_remove) {
        // removeTab does not delete the page widget but the bar no longer knows it, so the map
        // keeps the pointer for putting it back.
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
        // If the following tab is missing too, the tab goes to the end. With only currencies left,
        // company is inserted at 0, email is appended because backup is absent, and backup is
        // appended last, which restores the full order.
        const int before = entry.second.isEmpty() ? -1 : index_of(entry.second);
        if (before >= 0)
            tabs->insertTab(before, widget, title);
        else
            tabs->addTab(widget, title);
    }
    visibility_pass_running_ = false;
}

// Settings or rights may have changed while the page was hidden, so both the tabs and the email
// form are brought up to date on each show.
void SettingsPage::showEvent(QShowEvent* event)
{
    BasePage::showEvent(event);
    if (tabs && tabs->count() > 0)
        apply_tab_visibility_settings();
    // The rights now, the stored values a moment later.
    email_tab->_apply_email_form_rights();
    email_reload_timer->start();
}

// Visibility comes first, which also renews the page's mode before the loaders run. The loaders
// run for hidden tabs too, since their widgets still exist.
void SettingsPage::refresh()
{
    apply_tab_visibility_settings();
    load_company_settings();
    load_currencies();
    load_email_settings();
    load_backup_settings();
}

// Gives the titles now on the bar, in order, without the hidden ones; before init_ui has made the
// tabs the list is empty.
QStringList SettingsPage::tab_titles() const
{
    QStringList titles;
    for (int i = 0; tabs && i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// Reloads the company form from what was just stored before the change is announced.
void SettingsPage::_refresh_after_company_save()
{
    load_company_settings();
    announce(BookChange::company);
}

// The tabs do the work; the page keeps the names the rest of the program calls.
void SettingsPage::load_company_settings() { company_tab->load_company_settings(); }
void SettingsPage::browse_logo_file() { company_tab->browse_logo_file(); }
void SettingsPage::clear_logo() { company_tab->clear_logo(); }
void SettingsPage::on_logo_path_changed(const QString& text) { company_tab->on_logo_path_changed(text); }
void SettingsPage::update_logo_preview_size() { company_tab->update_logo_preview_size(); }
void SettingsPage::on_header_logo_size_changed(int value) { company_tab->on_header_logo_size_changed(value); }
void SettingsPage::load_logo_preview(const QString& path) { company_tab->load_logo_preview(path); }
void SettingsPage::load_logo_preview_from_data(const QByteArray& bytes) { company_tab->load_logo_preview_from_data(bytes); }
void SettingsPage::save_settings() { company_tab->save_settings(); }

void SettingsPage::load_currencies() { currencies_tab->load_currencies(); }
void SettingsPage::show_add_currency_dialog(const std::optional<Record>& currency)
{
    currencies_tab->show_add_currency_dialog(currency);
}
void SettingsPage::edit_currency(const Record& currency) { currencies_tab->edit_currency(currency); }
void SettingsPage::delete_currency(const QString& code) { currencies_tab->delete_currency(code); }
void SettingsPage::set_exchange_rate(const QString& currency_code) { currencies_tab->set_exchange_rate(currency_code); }
void SettingsPage::update_exchange_rates_from_api() { currencies_tab->update_exchange_rates_from_api(); }
// Called by the startup timer, about two seconds after the page is built.
void SettingsPage::_auto_update_exchange_rates_on_startup() { currencies_tab->_auto_update_exchange_rates_on_startup(); }
std::optional<double> SettingsPage::get_exchange_rate_to_default(const QString& currency_code,
                                                                 const QString& default_currency)
{
    return currencies_tab->get_exchange_rate_to_default(currency_code, default_currency);
}

// Serves as the slot of both the first load and the delayed reload after a show, besides direct
// calls.
void SettingsPage::load_email_settings() { email_tab->load_email_settings(); }
void SettingsPage::save_smtp_settings() { email_tab->save_smtp_settings(); }
void SettingsPage::send_test_email() { email_tab->send_test_email(); }
void SettingsPage::test_email_connection() { email_tab->test_email_connection(); }
void SettingsPage::clear_email_settings() { email_tab->clear_email_settings(); }

void SettingsPage::load_backup_settings() { backup_tab->load_backup_settings(); }
void SettingsPage::browse_backup_location() { backup_tab->browse_backup_location(); }
void SettingsPage::save_backup_settings() { backup_tab->save_backup_settings(); }
void SettingsPage::manual_backup() { backup_tab->manual_backup(); }
void SettingsPage::setup_auto_backup() { backup_tab->setup_auto_backup(); }
void SettingsPage::perform_auto_backup() { backup_tab->perform_auto_backup(); }
void SettingsPage::_cleanup_old_backups(const QString& backup_path) { backup_tab->_cleanup_old_backups(backup_path); }
