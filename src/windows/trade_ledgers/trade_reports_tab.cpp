/*
 * Shows the aged and the historic report of a ledger in two sub-tabs, with one class serving
 * debtors and creditors through a description of texts, loaders and cell styles. Showing a sub-tab
 * starts a reading through that report's runner; the result is kept whole in `all_aging_data` or
 * `all_historic_data`, and a filter step then fills the table from it. Typing in a search box
 * repeats only the filter step, without reading the database. A failed reading empties both the
 * kept data and the table before the warning appears.
 */
#include "windows/trade_ledgers/trade_reports_tab.h"

#include "core/app_clock.h"
#include "core/dates.h"
#include "core/latest_job_runner.h"
#include "documents/user_interaction.h"
#include "services/purchase/creditors_report.h"
#include "services/sales/debtors_report.h"
#include "widgets/column_fit.h"
#include "widgets/entry_fields.h"
#include "windows/base_page.h"
#include "windows/off_window_reading.h"
#include "windows/page_style.h"
#include "windows/trade_ledgers/document_tab_parts.h"

#include <QBrush>
#include <QColor>
#include <QDate>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

// Both reports have the party's name in their first column, and it is the one column handed to
// `fit_columns_in_view` as free to shrink.
constexpr int kPartyColumn = 0;

QFont arial_bold() { return QFont(QStringLiteral("Arial"), 10, QFont::Bold); }

// Debtors: days overdue red above 0, dark green below, black at 0.
QVariant debtors_document_style(int column, int role, const aging::HistoricDocument& invoice)
{
    // An empty `QVariant` means this style has nothing to say about the cell, so only the text
    // colour of one column is ever set here.
    if (column != HistoricReportModel::DaysOverdue || role != Qt::ForegroundRole)
        return {};
    if (invoice.days_overdue > 0)
        return QBrush(Qt::red);
    if (invoice.days_overdue < 0)
        return QBrush(Qt::darkGreen);
    return QBrush(Qt::black);
}

// Debtors: every cell of the TOTAL row bold (Arial 10 pt).
QVariant debtors_total_style(int, int role, double)
{
    // The explicit `QVariant` gives both branches of the conditional the same type.
    return role == Qt::FontRole ? QVariant(arial_bold()) : QVariant();
}

// Red above zero, dark green otherwise.
QBrush owed_colour(double value) { return QBrush(value > 0 ? QColor(Qt::red) : QColor(Qt::darkGreen)); }

// Creditors: the balance and the days overdue red above zero, dark green otherwise.
QVariant creditors_document_style(int column, int role, const aging::HistoricDocument& bill)
{
    if (role != Qt::ForegroundRole)
        return {};
    if (column == HistoricReportModel::Outstanding)
        return owed_colour(bill.outstanding);
    // The cast is there because `owed_colour` takes a double. A bill with 0 days overdue comes out
    // dark green, where the debtors' style gives black.
    if (column == HistoricReportModel::DaysOverdue)
        return owed_colour(static_cast<double>(bill.days_overdue));
    return {};
}

// Creditors: the row on light grey, "TOTAL" and the sum bold, the sum coloured unless it is zero.
QVariant creditors_total_style(int column, int role, double total)
{
    // These are the two cells of the row that get bold type: the one with the word "TOTAL" and the
    // one with the sum.
    const bool figure = column == HistoricReportModel::Party || column == HistoricReportModel::Outstanding;
    switch (role) {
    case Qt::BackgroundRole:
        // Returned without looking at the column, so the grey runs across the whole row.
        return QBrush(QColor(211, 211, 211));
    case Qt::FontRole: {
        if (!figure)
            return {};
        // A default `QFont` starts from the application's font, so unlike the debtors' total this
        // fixes no family or size.
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::ForegroundRole:
        // Zero is kept out because `owed_colour` would turn it dark green. A total of 250 becomes
        // red, -40 dark green, and 0 keeps the default colour.
        if (column == HistoricReportModel::Outstanding && std::abs(total) > 0.0)
            return owed_colour(total);
        return {};
    default:
        return {};
    }
}

// Gathers all that makes the tab a debtors' report. The loaders are stored as callables, so the
// tab itself never names the sales or purchase service.
TradeReportsDescription make_debtors()
{
    TradeReportsDescription d;
    d.aging_title = QStringLiteral("Aging Debtors");
    d.aging_placeholder = QStringLiteral("Search customers...");
    d.historic_title = QStringLiteral("Historic Debtors");
    d.historic_placeholder = QStringLiteral("Search customers or invoices...");
    d.aging_error = QStringLiteral("Failed to load aging debtors report:\n");
    d.historic_error = QStringLiteral("Failed to load historic debtors report:\n");
    // Filled by position: the flags at the end have the same type, so swapping them would still
    // compile and change the report's behaviour.
    d.aged_texts = {QStringLiteral("Customer"),
                    QStringLiteral("Invoice #"),
                    QStringLiteral("Invoices"),
                    QStringLiteral("No Invoices"),
                    QStringLiteral("No invoices found for this selection."),
                    true,
                    false};
    // The headings go by position and must follow the model's columns. The style functions pick
    // cells by the model's column names, so a heading moved alone would stand over another
    // column's values.
    d.historic_look.headers = QStringList{QStringLiteral("Customer"),     QStringLiteral("Invoice #"),
                                          QStringLiteral("Invoice Date"), QStringLiteral("Due Date"),
                                          QStringLiteral("Outstanding"),  QStringLiteral("Last Payment"),
                                          QStringLiteral("Days Overdue")};
    d.load_aged = sales::load_aging_debtors;
    d.load_historic = sales::load_historic_debtors;
    d.responsive_tables = true;
    d.historic_look.nothing_to_report = QStringLiteral("No data to report");
    d.historic_look.no_payment = QStringLiteral("None");
    d.historic_look.document_style = debtors_document_style;
    d.historic_look.total_style = debtors_total_style;
    return d;
}

// Leaves `responsive_tables`, `nothing_to_report` and `no_payment` unset, so for creditors these
// keep the defaults of their structs; a change to those defaults shows up here but not for
// debtors.
TradeReportsDescription make_creditors()
{
    TradeReportsDescription d;
    d.aging_title = QStringLiteral("Aging Creditors");
    d.aging_placeholder = QStringLiteral("Search suppliers...");
    d.historic_title = QStringLiteral("Historic Creditors");
    d.historic_placeholder = QStringLiteral("Search suppliers or bills...");
    d.aging_error = QStringLiteral("Failed to load aging creditors report:\n");
    d.historic_error = QStringLiteral("Failed to load historic creditors report:\n");
    d.aged_texts = {QStringLiteral("Supplier"),
                    QStringLiteral("Bill #"),
                    QStringLiteral("Bills"),
                    QStringLiteral("No Bills"),
                    QStringLiteral("No bills found for this selection."),
                    false,
                    true,
                    false};
    d.historic_look.headers = QStringList{QStringLiteral("Supplier"),            QStringLiteral("Bill #"),
                                          QStringLiteral("Bill Date"),           QStringLiteral("Due Date"),
                                          QStringLiteral("Outstanding Balance"), QStringLiteral("Paid Date"),
                                          QStringLiteral("Days Overdue")};
    d.load_aged = purchase::load_aging_creditors;
    d.load_historic = purchase::load_historic_creditors;
    d.historic_look.document_style = creditors_document_style;
    d.historic_look.total_style = creditors_total_style;
    return d;
}

}  // namespace

const TradeReportsDescription& sales_reports()
{
    // Made at the first call, after which all callers share the one object.
    static const TradeReportsDescription description = make_debtors();
    return description;
}

const TradeReportsDescription& purchase_reports()
{
    static const TradeReportsDescription description = make_creditors();
    return description;
}

// Reads nothing itself; the first report is read when `load` is called. Each report has a runner
// of its own, so the two readings do not go through the same one.
TradeReportsTab::TradeReportsTab(BasePage& page, const TradeReportsDescription& description)
    : aging_reader(new LatestJobRunner(this)), historic_reader(new LatestJobRunner(this)), page(page),
      description(description)
{
    // Has to come before the connections, which need the widgets. It also means that the first
    // sub-tab becoming current during the building is not yet heard and starts no reading.
    _build();
    connect(aging_search_input, &QLineEdit::textChanged, this, [this] { filter_aging(); });
    connect(aging_table, &QTableWidget::cellDoubleClicked, this, &TradeReportsTab::show_aging_drill_down);
    on_as_of_date_finished(historic_date_input, this, [this] { load_historic_report(); });
    connect(load_report_btn, &QPushButton::clicked, this, [this] { load_historic_report(); });
    connect(historic_search_input, &QLineEdit::textChanged, this, [this] { filter_historic(); });
    connect(reports_sub_tabs, &QTabWidget::currentChanged, this, &TradeReportsTab::on_reports_sub_tab_changed);
    if (description.responsive_tables) {
        // The element type is spelled out because the two pointers have different types,
        // `QTableWidget*` and `QTableView*`, and the compiler could not deduce a common one.
        for (QTableView* table : std::initializer_list<QTableView*>{aging_table, historic_table})
            make_table_responsive(table);
        measure_few_rows(historic_table);
    }
}

void TradeReportsTab::_build()
{
    QVBoxLayout* layout = tab_layout(this);
    reports_sub_tabs = new QTabWidget;
    reports_sub_tabs->setUsesScrollButtons(true);
    reports_sub_tabs->setElideMode(Qt::ElideRight);

    auto* aging = new QWidget;
    QVBoxLayout* aging_layout = tab_layout(aging);
    aging_search_input = search_row(aging_layout, description.aging_placeholder);
    aging_table = list_table({});
    aging_layout->addWidget(aging_table);
    reports_sub_tabs->addTab(aging, description.aging_title);

    auto* historic = new QWidget;
    QVBoxLayout* historic_layout = tab_layout(historic);
    auto* as_of_row = new QHBoxLayout;
    as_of_row->addWidget(new QLabel(QStringLiteral("As of Date:")));
    // The field starts at the application clock's date, the same clock that dates the aged report.
    historic_date_input = create_date_input(app_clock::now().date(), 0, historic);
    as_of_row->addWidget(historic_date_input);
    load_report_btn = new QPushButton(QStringLiteral("Load Report"));
    as_of_row->addWidget(load_report_btn);
    as_of_row->addStretch();
    historic_layout->addLayout(as_of_row);
    historic_search_input = search_row(historic_layout, description.historic_placeholder);
    historic_table = new QTableView;
    historic_model = new HistoricReportModel(description.historic_look, historic_table);
    historic_table->setModel(historic_model);
    historic_table->setAlternatingRowColors(true);
    historic_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    historic_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The report's own order until a header is clicked.
    historic_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Qt sorts at once when sorting is switched on, by whatever column the header's indicator
    // names. The indicator therefore has to be set to -1 first, or the report would start out
    // sorted by a column.
    historic_table->setSortingEnabled(true);
    historic_layout->addWidget(historic_table);
    reports_sub_tabs->addTab(historic, description.historic_title);

    layout->addWidget(reports_sub_tabs);
}

// Goes through the sub-tab handler, so only the report showing is read; the other waits until its
// sub-tab is opened.
void TradeReportsTab::load() { on_reports_sub_tab_changed(reports_sub_tabs->currentIndex()); }

// Chooses by title rather than by index, so the sub-tabs can change places without a change here.
// The two titles of a description must differ, and a title that matches neither loads nothing.
void TradeReportsTab::on_reports_sub_tab_changed(int index)
{
    const QString title = reports_sub_tabs->tabText(index);
    if (title == description.aging_title)
        load_aging_report();
    else if (title == description.historic_title)
        load_historic_report();
}

void TradeReportsTab::load_aging_report()
{
    // The loader and today's date are copied into the first lambda, and the database comes as its
    // argument, so the reading never touches the tab or its widgets. The other two lambdas do
    // touch widgets and must run on the window's thread.
    read_now_or_off_window(
        *aging_reader, page.db, reads_always_off_window,
        [load = description.load_aged, today = app_clock::now().date()](DatabaseService& db) { return load(db, today); },
        [this](QVector<aging::AgedParty> parties) { _show_aging(std::move(parties)); },
        [this](const QString& error) { _aging_failed(error); });
}

void TradeReportsTab::_show_aging(QVector<aging::AgedParty> parties)
{
    // The full list is kept, not just the matches, so that a later change of the search text can
    // bring back parties hidden now. Text already in the search box applies to the new data as
    // well.
    all_aging_data = std::move(parties);
    filter_aging();
}

void TradeReportsTab::_aging_failed(const QString& error)
{
    // Emptying the table alone would not be enough: the next keystroke in the search box would
    // fill it again from the old list.
    all_aging_data.clear();
    aging_table->setRowCount(0);
    user_interaction().warning(this, QStringLiteral("Error"), description.aging_error + error);
}

void TradeReportsTab::filter_aging()
{
    // The money format is asked for at each fill, from the database the page has at that moment,
    // so none is kept from an earlier one.
    fill_aged_table(aging_table, all_aging_data, aging::search_aged_parties(all_aging_data, aging_search_input->text()),
                    report_money(*page.db), description.aged_texts);
    // The party's name gives way first where the room runs out: every figure stays in sight.
    fit_columns_in_view(aging_table, {kPartyColumn});
}

void TradeReportsTab::show_aging_drill_down(int row, int column)
{
    // `row` counts the rows showing, which a search may have cut down, so it must not be used as
    // an index into `all_aging_data`. That is why the table is passed along with the whole list.
    open_aged_drill_down(this, aging_table, row, column, all_aging_data, description.aged_texts,
                         report_money(*page.db));
}

void TradeReportsTab::load_historic_report()
{
    // Without a usable date nothing is started, and the report already showing stays as it is.
    const std::optional<QString> as_of = read_as_of_date(this, historic_date_input);
    if (!as_of)
        return;
    // The date is copied into the lambda, so changing the field during the reading does not affect
    // the report being read.
    read_now_or_off_window(
        *historic_reader, page.db, reads_always_off_window,
        [load = description.load_historic, date = *as_of](DatabaseService& db) { return load(db, date); },
        [this](QVector<aging::HistoricDocument> documents) { _show_historic(std::move(documents)); },
        [this](const QString& error) { _historic_failed(error); });
}

void TradeReportsTab::_show_historic(QVector<aging::HistoricDocument> documents)
{
    // The model is given the address of this vector, so its contents change under the model here.
    // `filter_historic` has to follow directly, before the view draws again, because rows picked
    // from the old list need not fit the new one.
    all_historic_data = std::move(documents);
    filter_historic();
}

void TradeReportsTab::_historic_failed(const QString& error)
{
    // The model is cleared in the same go as the vector it was pointed at, and both before the
    // warning, so that nothing is drawn from an emptied list while the message is open.
    all_historic_data.clear();
    historic_table->clearSpans();
    historic_model->clear();
    user_interaction().warning(this, QStringLiteral("Error"), description.historic_error + error);
}

void TradeReportsTab::filter_historic()
{
    QTableView* table = historic_table;
    // Spans belong to the view and outlast a change of rows. One left by an earlier empty result
    // would stretch the first cell of the first row across the whole table and hide that row's
    // other cells.
    table->clearSpans();
    historic_model->set_rows(&all_historic_data,
                             aging::search_historic_documents(all_historic_data, historic_search_input->text()),
                             report_money(*page.db));
    // When there is nothing to show, row 0 holds a message, which gets the full width and is not
    // sorted. Otherwise the sort is repeated by hand: the view sorts on a header click, not when
    // the model receives new rows, so the chosen order would be lost at each keystroke.
    if (historic_model->shows_nothing())
        table->setSpan(0, 0, 1, HistoricReportModel::ColumnCount);
    else if (table->isSortingEnabled())
        historic_model->sort(table->horizontalHeader()->sortIndicatorSection(),
                             table->horizontalHeader()->sortIndicatorOrder());
    // Comes last, so that the widths are fitted to the rows and the span as they now stand.
    fit_columns_in_view(table, {kPartyColumn});
}
