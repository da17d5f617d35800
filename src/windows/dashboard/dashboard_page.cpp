/*
 * Lays out the start page and fills its cards with figures for the period in two date fields.
 * Navigation, typed dates and the timer passes lead to _compute_summary(), which reads the figures
 * at once or on a worker thread and hands them to _show_summary(). shown_figures_ records the
 * book, its data version and the period last read, which lets the timer passes skip a repeat. The
 * card choice takes a separate path: it is loaded from an app setting, changed in the dialog,
 * saved again and applied by reorganize_cards().
 */
#include "windows/dashboard/dashboard_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/thread_answers.h"
#include "documents/user_interaction.h"
#include "ledger/sliced_trial_balances.h"
#include "services/dashboard/dashboard_summary.h"
#include "services/reports/report_period.h"
#include "services/reports/report_rows.h"
#include "storage/database.h"
#include "widgets/entry_fields.h"
#include "windows/page_style.h"
#include "windows/dashboard/customize_dashboard_dialog.h"
#include "windows/dashboard/dashboard_card.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <exception>

namespace {

// The field is 100 pixels wide: a smaller font keeps a whole date in view.
const QString kFieldStyle = QStringLiteral("QLineEdit { padding: 2px; font-size: 12px; }");

void add_titles(QVBoxLayout* layout, const dashboard::BandSizes& sizes)
{
    auto* title = new QLabel(QStringLiteral("Dashboard"));
    title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700; color: #2c3e50;").arg(sizes.title_font));
    auto* subtitle = new QLabel(QStringLiteral("Financial Overview & Analytics"));
    subtitle->setStyleSheet(QStringLiteral("font-size: %1px; color: #7f8c8d;").arg(sizes.subtitle_font));
    layout->addWidget(title);
    layout->addWidget(subtitle);
}

QPushButton* nav_button(const QString& text, const dashboard::BandSizes& sizes)
{
    auto* button = new QPushButton(text);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: #7f8c8d; color: white; font-weight: bold; "
                                         "border: none; border-radius: 4px; padding: %1; font-size: %2px; } "
                                         "QPushButton:hover { background-color: #95a5a6; }")
                              .arg(sizes.nav_padding)
                              .arg(sizes.nav_font));
    return button;
}

QLineEdit* period_field()
{
    auto* field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    // Ten characters are exactly one dd/mm/yyyy date.
    field->setMaxLength(10);
    field->setFixedWidth(100);
    field->setStyleSheet(kFieldStyle);
    return field;
}

// One card per kind, four to a row, in the kinds' order; `cards` and `order` take them by key.
void add_cards(QGridLayout* grid, const dashboard::BandSizes& sizes, QMap<QString, DashboardCard*>& cards,
               QStringList& order)
{
    // Filled by position, so the order must follow the members of DashboardCard::Sizes. They are
    // all int, so two swapped values would still compile.
    const DashboardCard::Sizes card_sizes{sizes.card_padding,       sizes.card_spacing,       sizes.icon_font,
                                          sizes.card_title_font, sizes.card_subtitle_font, sizes.value_font};
    int index = 0;
    for (const dashboard::CardSpec& spec : dashboard::dashboard_cards()) {
        auto* card = new DashboardCard(spec.title, spec.money ? QStringLiteral("£0.00") : QStringLiteral("0"),
                                       spec.color, spec.subtitle, spec.icon, QString(), card_sizes);
        cards.insert(spec.key, card);
        order << spec.key;
        // Index 5, the sixth card, lands in row 1, column 1. These cells are provisional: the
        // constructor calls reorganize_cards() after init_ui(), which places the cards again by
        // choice and width.
        grid->addWidget(card, index / 4, index % 4);
        ++index;
    }
}

// The "Quick Summary" box; returns the label the summary is written into.
QLabel* add_quick_summary(QVBoxLayout* layout)
{
    auto* summary_frame = new QFrame;
    summary_frame->setObjectName(QStringLiteral("quickSummary"));
    summary_frame->setStyleSheet(QStringLiteral("QFrame#quickSummary { background-color: white; border: 1px solid "
                                                "#e0e0e0; border-radius: 12px; }"));
    auto* summary_layout = new QVBoxLayout(summary_frame);
    auto* summary_title = new QLabel(QStringLiteral("📊 Quick Summary"));
    summary_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; border: none;"));
    auto* summary_label = new QLabel(QStringLiteral("Loading..."));
    // quick_summary_html() supplies markup, so the format is fixed instead of being guessed from
    // the text.
    summary_label->setTextFormat(Qt::RichText);
    summary_label->setStyleSheet(QStringLiteral("border: none;"));
    summary_layout->addWidget(summary_title);
    summary_layout->addWidget(summary_label);
    layout->addWidget(summary_frame);
    return summary_label;
}

}  // namespace

// The order of the steps matters. init_ui() creates the fields and the grid that the later steps
// use, load_card_visibility() must come before reorganize_cards() reads the choice, and
// setup_year_period() puts dates into the fields before summary_timer asks for figures.
DashboardPage::DashboardPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    relayout_timer = new QTimer(this);
    relayout_timer->setSingleShot(true);
    connect(relayout_timer, &QTimer::timeout, this, [this] {
        reorganize_cards();
        activate_layout();
    });
    summary_timer = new QTimer(this);
    summary_timer->setSingleShot(true);
    connect(summary_timer, &QTimer::timeout, this, &DashboardPage::_compute_summary_if_changed);
    fill_timer = new QTimer(this);
    fill_timer->setSingleShot(true);
    // With a zero interval the timer fires once the event loop has dealt with the events already
    // waiting. It is set here because fill_timer is started without a delay of its own.
    fill_timer->setInterval(0);
    connect(fill_timer, &QTimer::timeout, this, &DashboardPage::_compute_summary_if_changed);

    init_ui();
    // The sales page's running total takes its reference figures for the period shown here.
    for (QLineEdit* field : {from_date, to_date}) {
        // Connected before setup_year_period() runs below, so the first period is announced too.
        // Each change of either text sends both, so while _write_period() replaces the two dates,
        // the first signal still pairs the new start with the old end.
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (BookEvents* events = book_events())
                events->set_dashboard_period({from_date->text(), to_date->text()});
        });
    }
    // A changed company record can move the year end, so the period is reset before the figures
    // are read. An exception from the database is printed here and does not leave the callback.
    reload_on({BookChange::company}, [this] {
        try {
            load_company_year_end();
            setup_year_period();
            update_summary();
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error refreshing dashboard: ") + error_text(error));
        }
    });
    load_card_visibility();
    reorganize_cards();
    setup_year_period();
    activate_layout();
    // The page may not have its final width during construction, so the cards are laid out once
    // more shortly afterwards.
    relayout_timer->start(50);
    summary_timer->start(200);
}

void DashboardPage::init_ui()
{
    // Sizes follow the width the page has while it is built; only the grid follows resizes.
    const int build_width = width() > 0 ? width() : 1024;
    const dashboard::BandSizes sizes = dashboard::band_sizes(dashboard::width_band(build_width));
    margins = sizes.margins;
    spacing = sizes.margins;
    const bool wide = build_width >= 900;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = page_scroll_area();
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(margins, margins, margins, margins);
    layout->setSpacing(spacing);

    add_titles(layout, sizes);

    auto* navigation = new QHBoxLayout;
    navigation->setSpacing(sizes.nav_spacing);
    previous_year_btn = nav_button(wide ? QStringLiteral("◀ Previous Year") : QStringLiteral("◀ Prev"), sizes);
    year_end_btn = nav_button(QStringLiteral("YE ..."), sizes);
    next_year_btn = nav_button(wide ? QStringLiteral("Next Year ▶") : QStringLiteral("Next ▶"), sizes);
    for (QPushButton* button : {previous_year_btn, year_end_btn, next_year_btn})
        navigation->addWidget(button);
    navigation->addStretch(1);
    layout->addLayout(navigation);
    connect(previous_year_btn, &QPushButton::clicked, this, &DashboardPage::previous_year);
    connect(next_year_btn, &QPushButton::clicked, this, &DashboardPage::next_year);
    connect(year_end_btn, &QPushButton::clicked, this, &DashboardPage::navigate_to_year_end);

    auto* period = new QHBoxLayout;
    from_date = period_field();
    to_date = period_field();
    // editingFinished comes from Enter or from losing the focus, not from setText(). Dates written
    // by the program therefore do not arrive in on_date_changed().
    for (QLineEdit* field : {from_date, to_date})
        connect(field, &QLineEdit::editingFinished, this, &DashboardPage::on_date_changed);
    period->addWidget(new QLabel(QStringLiteral("From:")));
    period->addWidget(from_date);
    period->addWidget(new QLabel(QStringLiteral("To:")));
    period->addWidget(to_date);
    period->addStretch(1);
    layout->addLayout(period);

    customize_btn = new QPushButton(QStringLiteral("⚙️ Customize Dashboard"));
    connect(customize_btn, &QPushButton::clicked, this, &DashboardPage::show_customize_dialog);
    auto* customize_row = new QHBoxLayout;
    customize_row->addWidget(customize_btn);
    customize_row->addStretch(1);
    layout->addLayout(customize_row);

    cards_container = new QWidget;
    cards_container->setMinimumHeight(400);
    cards_layout = new QGridLayout(cards_container);
    cards_layout->setContentsMargins(0, 0, 0, 0);
    const int reference_width =
        width() > 0 ? width() : (QApplication::primaryScreen() ? QApplication::primaryScreen()->size().width() : 1024);
    // Only a starting value: reorganize_cards() sets the spacing again from the width band.
    cards_layout->setSpacing(reference_width < 900 ? 10 : 20);
    add_cards(cards_layout, sizes, card_widgets, card_order);
    layout->addWidget(cards_container);

    summary_label = add_quick_summary(layout);
    layout->addStretch(1);
}

// The new card has no parent and is not entered in card_widgets. The caller must place it in a
// layout or delete it, and _show_summary() does not fill it.
DashboardCard* DashboardPage::create_card(const QString& title, const QString& value, const QString& color,
                                          const QString& subtitle, const QString& icon, const QString& trend)
{
    const dashboard::BandSizes sizes = dashboard::band_sizes(dashboard::width_band(width() > 0 ? width() : 1024));
    return new DashboardCard(title, value, color, subtitle, icon, trend,
                             {sizes.card_padding, sizes.card_spacing, sizes.icon_font, sizes.card_title_font,
                              sizes.card_subtitle_font, sizes.value_font});
}

QString DashboardPage::calculate_trend(double current, double previous) const
{
    return dashboard::calculate_trend(current, previous);
}

// Refreshes the year end only. The date fields and current_year stay as they are, so a year
// reached by navigation survives the reload that showEvent() makes.
void DashboardPage::load_company_year_end()
{
    current_year_end = reports::load_company_year_end(*db);
}

// Resets the period without reading figures; the timers started by showEvent() do that through
// _compute_summary_if_changed().
void DashboardPage::books_replaced() { _setup_year_period(); }

void DashboardPage::setup_year_period() { _setup_year_period(); }

void DashboardPage::_setup_year_period()
{
    current_year_end = reports::load_company_year_end(*db);
    _write_period(current_year_end.year());
    current_year = current_year_end.year();
    year_end_btn->setText(QStringLiteral("YE ") + current_year_end.toString(QStringLiteral("dd/MM/yyyy")));
}

void DashboardPage::_write_period(int year)
{
    const reports::ReportPeriod period = reports::financial_year(current_year_end, year);
    // Capital MM is the month in Qt's date formats; lower-case mm would mean minutes.
    from_date->setText(period.from.toString(QStringLiteral("dd/MM/yyyy")));
    to_date->setText(period.to.toString(QStringLiteral("dd/MM/yyyy")));
    // Setting the plain style again clears any other style a field was given since, because the
    // dates just written replace whatever was typed.
    from_date->setStyleSheet(kFieldStyle);
    to_date->setStyleSheet(kFieldStyle);
}

void DashboardPage::update_year_period()
{
    // An invalid QDate reports year 0, so the year end has to be loaded before its year can serve
    // as the fallback.
    if (!current_year_end.isValid())
        load_company_year_end();
    _write_period(current_year.value_or(current_year_end.year()));
}

// Steps the navigation back by one financial year, for example from 2024 to 2023. Without a
// current_year there is nothing to step from, so the click does nothing. Writing the fields does
// not raise editingFinished, hence the direct call to _compute_summary().
void DashboardPage::previous_year()
{
    if (!current_year)
        return;
    current_year = *current_year - 1;
    update_year_period();
    _compute_summary();
}

void DashboardPage::next_year()
{
    if (!current_year)
        return;
    current_year = *current_year + 1;
    update_year_period();
    _compute_summary();
}

void DashboardPage::navigate_to_year_end()
{
    if (!current_year_end.isValid())
        load_company_year_end();
    // Drops any year stepped to and returns to the company's own, so it works without a
    // current_year.
    current_year = current_year_end.year();
    update_year_period();
    _compute_summary();
}

// The leading :: reaches the free function, which the method of the same name would otherwise
// hide.
bool DashboardPage::validate_date_field(QLineEdit* field) { return ::validate_date_field(field, this); }

void DashboardPage::on_date_changed()
{
    // A warning box takes the focus, which ends the other field's editing: ask once.
    static bool validating = false;
    if (validating)
        return;
    validating = true;
    // The second field is not checked when the first one fails, so one pass complains about one
    // date at most.
    const bool valid = validate_date_field(from_date) && validate_date_field(to_date);
    validating = false;
    if (valid)
        _compute_summary();
}

void DashboardPage::update_summary() { _compute_summary(); }

// Identifies what a reading would show now. If the data version cannot be read the result is
// empty, which differs from any stored key and so leads to a new reading.
std::optional<DashboardPage::ShownFigures> DashboardPage::_figures_key() const
{
    try {
        return ShownFigures{db.get(), data_version(*db), from_date->text(), to_date->text()};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void DashboardPage::_compute_summary_if_changed()
{
    // The first test is needed because two empty optionals compare equal. After a failure has
    // cleared shown_figures_, an unreadable version would otherwise pass for unchanged and the
    // reading would not be tried again.
    if (shown_figures_ && shown_figures_ == _figures_key())
        return;
    _compute_summary();
}

void DashboardPage::_compute_summary()
{
    const std::optional<QDate> from = dashboard::read_typed_date(from_date->text());
    const std::optional<QDate> to = dashboard::read_typed_date(to_date->text());
    // With a date that cannot be read, the figures on screen and their key stay as they were.
    if (!from || !to)
        return;
    // Read before the figures: a write while they are read shows at the next pass.
    shown_figures_ = _figures_key();
    if (_reads_in_background()) {
        _read_in_background(*from, *to);
        return;
    }
    _show_summary(dashboard::read_summary(*db, *from, *to));
}

DashboardPage::~DashboardPage()
{
    // The thread uses this page to post its answer, so the page must not go before it ends.
    // Destruction can therefore take as long as the reading still needs.
    if (summary_thread_)
        summary_thread_->wait();
}

bool DashboardPage::_reads_in_background()
{
    if (background_reads_)
        return true;
    try {
        return is_large_ledger(*db);
    } catch (const std::exception&) {
        // If the size cannot be determined, the book is treated as a small one and read at once.
        return false;
    }
}

// Starts one reading on a thread of its own; at most one runs at a time. A request made meanwhile
// starts nothing, but _compute_summary() has by then stored the new key in shown_figures_, and
// _background_read_done() compares the finished reading with the current state.
void DashboardPage::_read_in_background(const QDate& from, const QDate& to)
{
    // A reading under way ends by reading again when what it reads is no longer current.
    if (summary_thread_)
        return;
    // A separate copy, because shown_figures_ moves on when the user changes the period during the
    // reading.
    reading_key_ = shown_figures_;
    // A shared pointer of the thread's own keeps the service alive until the reader is open, even
    // if the page's db is replaced in the meantime.
    std::shared_ptr<DatabaseService> book = db;
    summary_thread_ = QThread::create([this, book, from, to]() mutable {
        dashboard::SummaryReading reading;
        try {
            const std::unique_ptr<DatabaseService> reader = book->open_reader();
            // Gives up that share as soon as the reader exists, so a long reading does not hold on
            // to the service. Changing the captured pointer is why the lambda is mutable.
            book.reset();
            reading = dashboard::read_summary(*reader, from, to);
        } catch (const std::exception& error) {
            // An exception leaving the thread's function would end the program. It becomes the
            // error text of both halves, and since neither half then holds a result,
            // _show_summary() reports both.
            reading.figures_error = reading.quick_error = error_text(error);
        }
        // Posted instead of called directly, because widgets may only be touched on the GUI
        // thread.
        post_thread_answer(this, [this, reading] { _background_read_done(reading); });
    });
    summary_thread_->start();
}

void DashboardPage::_background_read_done(const dashboard::SummaryReading& reading)
{
    // The answer is posted from inside the thread's function, so the thread may still be
    // finishing. Deleting a QThread that is running aborts the program, hence the wait first.
    summary_thread_->wait();
    delete summary_thread_;
    // Must be cleared before _compute_summary() below, or _read_in_background() would take the old
    // reading as still under way.
    summary_thread_ = nullptr;
    // Figures of a period or a book no longer shown are not shown: they are read again.
    const std::optional<ShownFigures> now = _figures_key();
    // Suppose 2024 is being read and Previous Year is clicked: the fields now hold 2023 while
    // reading_key_ still holds 2024. The keys differ, so the 2024 figures are dropped and 2023 is
    // read.
    if (!reading_key_ || !(reading_key_ == now)) {
        _compute_summary();
        return;
    }
    // The key may have been rewritten or cleared while the thread ran, so it is set to the one
    // these figures belong to.
    shown_figures_ = reading_key_;
    _show_summary(reading);
}

// Shows the two halves of a reading independently: the cards can fail while the quick summary
// appears, and the other way round. Either failure clears shown_figures_, so the next timer pass
// reads again instead of taking the error for current figures.
void DashboardPage::_show_summary(const dashboard::SummaryReading& reading)
{
    try {
        // Thrown so that a missing result and a failure while filling the cards end in the same
        // handler.
        if (!reading.figures)
            throw DatabaseError(reading.figures_error);
        const dashboard::SummaryFigures& figures = *reading.figures;
        const QList<QPair<QString, double>> amounts = {
            {QStringLiteral("revenue"), figures.revenue},
            {QStringLiteral("expenses"), figures.expenses},
            {QStringLiteral("profit"), figures.profit},
            {QStringLiteral("bank_balance"), figures.bank_balance},
            {QStringLiteral("outstanding_invoices"), figures.outstanding_invoices},
            {QStringLiteral("outstanding_bills"), figures.outstanding_bills}};
        // QMap::value() returns a null pointer for an unknown key and the result is used at once,
        // so each key named in this method must be one that dashboard_cards() supplies.
        for (const auto& amount : amounts)
            card_widgets.value(amount.first)->set_value(format_money(amount.second, figures.symbol));
        card_widgets.value(QStringLiteral("revenue"))->set_trend(calculate_trend(figures.revenue, figures.previous_revenue));
        card_widgets.value(QStringLiteral("expenses"))->set_trend(calculate_trend(figures.expenses, figures.previous_expenses));
        // A profit of exactly 0 counts as green; -0.01 is red.
        const QString profit_color = figures.profit >= 0 ? QStringLiteral("#27ae60") : QStringLiteral("#e74c3c");
        DashboardCard* profit = card_widgets.value(QStringLiteral("profit"));
        profit->set_value_color(profit_color);
        profit->set_accent(profit_color);
        const QList<QPair<QString, qint64>> counts = {
            {QStringLiteral("customers"), figures.customers}, {QStringLiteral("suppliers"), figures.suppliers},
            {QStringLiteral("transactions"), figures.transactions}, {QStringLiteral("invoices"), figures.invoices},
            {QStringLiteral("bills"), figures.bills},         {QStringLiteral("journals"), figures.journals}};
        for (const auto& count : counts)
            card_widgets.value(count.first)->set_value(QString::number(count.second));
    } catch (const std::exception& error) {
        // The failure may come when some cards are already filled. All of them are set to 0, so
        // new figures do not stand beside old ones.
        shown_figures_.reset();
        console::print(QStringLiteral("Error updating dashboard: ") + error_text(error));
        for (DashboardCard* card : card_widgets)
            card->set_value(QStringLiteral("0"));
    }
    if (reading.quick) {
        summary_label->setText(dashboard::quick_summary_html(*reading.quick));
    } else {
        shown_figures_.reset();
        console::print(QStringLiteral("Error loading summary: ") + reading.quick_error);
        summary_label->setText(QStringLiteral("Error loading summary"));
    }
}

bool DashboardPage::is_small_screen() const
{
    return dashboard::width_band(width()) == dashboard::WidthBand::Narrow;
}

void DashboardPage::update_responsive_spacing()
{
    cards_layout->setSpacing(dashboard::band_sizes(dashboard::width_band(width())).grid_spacing);
}

// Takes the cards out of the grid and puts the chosen ones back in card_order. removeWidget()
// neither deletes a card nor changes its parent, so hidden cards live on and keep receiving
// figures.
void DashboardPage::reorganize_cards()
{
    // Laid out by the choice, so a pass made while the page is hidden fills the grid as well.
    for (DashboardCard* card : card_widgets)
        cards_layout->removeWidget(card);
    const int columns = dashboard::band_sizes(dashboard::width_band(width())).columns;
    // Counts only the shown cards, so a hidden one leaves no gap. With three columns the fifth
    // shown card has cell 4 and goes to row 1, column 1.
    int cell = 0;
    for (const QString& key : card_order) {
        DashboardCard* card = card_widgets.value(key);
        const bool shown = dashboard::is_card_shown(card_visibility, key);
        card->setVisible(shown);
        if (!shown)
            continue;
        cards_layout->addWidget(card, cell / columns, cell % columns);
        ++cell;
    }
    update_responsive_spacing();
}

void DashboardPage::activate_layout()
{
    // activate() lays the grid out now instead of at the next pass of the event loop; the
    // updateGeometry() calls then tell the enclosing layouts that the size hints may have changed.
    cards_layout->activate();
    cards_container->updateGeometry();
    updateGeometry();
}

void DashboardPage::load_card_visibility()
{
    try {
        card_visibility = dashboard::parse_card_visibility(db->get_app_setting(dashboard::card_visibility_key));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading card visibility: ") + error_text(error));
        // A setting that cannot be read is handled like a blank one, so the page still opens.
        card_visibility = dashboard::parse_card_visibility(QString());
    }
}

// A refused write and an exception are both only printed. The choice in card_visibility stays in
// force on this page even when it was not stored.
void DashboardPage::save_card_visibility()
{
    try {
        if (!db->set_app_setting(dashboard::card_visibility_key, dashboard::card_visibility_json(card_visibility)))
            console::print(QStringLiteral("Error saving card visibility: the setting was not written"));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error saving card visibility: ") + error_text(error));
    }
}

void DashboardPage::show_customize_dialog()
{
    // Asked before the dialog opens, because accepting it writes to the database.
    if (!ensure_can_modify())
        return;
    CustomizeDashboardDialog dialog(card_visibility, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QVariantMap chosen = dialog.choice();
    // Merged rather than assigned, so stored entries for keys without a checkbox in the dialog are
    // kept.
    for (auto shown = chosen.cbegin(); shown != chosen.cend(); ++shown)
        card_visibility.insert(shown.key(), shown.value());
    save_card_visibility();
    reorganize_cards();
    relayout_timer->start(50);
}

// Catches up with what may have changed while the page was hidden: the year end on its button, the
// width and the figures. The period in the fields is left alone. start() on a running timer begins
// its delay afresh, so these delays replace those from the constructor, and the summary pass does
// nothing if the fill pass has already read the same key.
void DashboardPage::showEvent(QShowEvent* event)
{
    BasePage::showEvent(event);
    load_company_year_end();
    year_end_btn->setText(QStringLiteral("YE ") + current_year_end.toString(QStringLiteral("dd/MM/yyyy")));
    reorganize_cards();
    _fill_once_on_screen();
    relayout_timer->start(150);
    summary_timer->start(200);
}

void DashboardPage::_fill_once_on_screen()
{
    // Reading the figures of a large book takes a moment: the window is painted first.
    QWindow* handle = window()->windowHandle();
    if (handle && !handle->isExposed()) {
        // A repeated showing in the same window needs no second filter, while a page that now sits
        // in another window moves its filter there. If no window is awaited any more, there is
        // nothing to remove.
        if (awaited_window_ != handle) {
            if (awaited_window_)
                awaited_window_->removeEventFilter(this);
            awaited_window_ = handle;
            handle->installEventFilter(this);
        }
        return;
    }
    fill_timer->start();
}

bool DashboardPage::eventFilter(QObject* watched, QEvent* event)
{
    // Qt also sends Expose when a window stops being visible, so isExposed() is checked too. The
    // filter comes off before the pointer is cleared, which limits it to one fill per wait, and
    // the event is passed on so the window still paints.
    if (watched == awaited_window_ && event->type() == QEvent::Expose && awaited_window_->isExposed()) {
        awaited_window_->removeEventFilter(this);
        awaited_window_.clear();
        fill_timer->start();
    }
    return BasePage::eventFilter(watched, event);
}

void DashboardPage::resizeEvent(QResizeEvent* event)
{
    BasePage::resizeEvent(event);
    // width() already holds the new size when the event arrives, so the column count and the
    // spacing follow it at once.
    reorganize_cards();
}
