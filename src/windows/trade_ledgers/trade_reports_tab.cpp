#include "windows/trade_ledgers/trade_reports_tab.h"

#include "core/app_clock.h"
#include "core/dates.h"
#include "core/latest_job_runner.h"
#include "documents/user_interaction.h"
#include "services/purchase/creditors_report.h"
#include "services/sales/debtors_report.h"
#include "widgets/column_fit.h"
#include "widgets/entry_fields.h"
#include "widgets/report_table_item.h"
#include "windows/base_page.h"
#include "windows/off_window_reading.h"
#include "windows/page_style.h"
#include "windows/trade_ledgers/document_tab_parts.h"

#include <QBrush>
#include <QColor>
#include <QDate>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <utility>

namespace {

constexpr int kHistoricColumns = 7;
constexpr int kPartyColumn = 0;
constexpr int kOutstandingColumn = 4;
constexpr int kDaysColumn = 6;

QFont arial_bold() { return QFont(QStringLiteral("Arial"), 10, QFont::Bold); }

// Debtors: days overdue red above 0, dark green below, black at 0.
void colour_debtors_days(QTableWidget* table, int row, const aging::HistoricDocument& invoice)
{
    QTableWidgetItem* days = table->item(row, kDaysColumn);
    if (invoice.days_overdue > 0)
        days->setForeground(QBrush(Qt::red));
    else if (invoice.days_overdue < 0)
        days->setForeground(QBrush(Qt::darkGreen));
    else
        days->setForeground(QBrush(Qt::black));
}

// Debtors: every cell of the TOTAL row bold (Arial 10 pt).
void style_debtors_total(QTableWidget* table, int row, double)
{
    for (int column = 0; column < kHistoricColumns; ++column)
        table->item(row, column)->setFont(arial_bold());
}

// Red above zero, dark green otherwise.
QBrush owed_colour(double value) { return QBrush(value > 0 ? QColor(Qt::red) : QColor(Qt::darkGreen)); }

// Creditors: the balance and the days overdue red above zero, dark green otherwise.
void colour_creditors_owed(QTableWidget* table, int row, const aging::HistoricDocument& bill)
{
    table->item(row, kOutstandingColumn)->setForeground(owed_colour(bill.outstanding));
    table->item(row, kDaysColumn)->setForeground(owed_colour(static_cast<double>(bill.days_overdue)));
}

// Creditors: the row on light grey, "TOTAL" and the sum bold, the sum coloured unless it is zero.
void style_creditors_total(QTableWidget* table, int row, double total)
{
    QFont bold;
    bold.setBold(true);
    const QBrush grey(QColor(211, 211, 211));
    for (int column = 0; column < kHistoricColumns; ++column) {
        QTableWidgetItem* cell = table->item(row, column);
        cell->setBackground(grey);
        if (column == 0 || column == kOutstandingColumn)
            cell->setFont(bold);
    }
    if (std::abs(total) > 0.0)
        table->item(row, kOutstandingColumn)->setForeground(owed_colour(total));
}

TradeReportsDescription make_debtors()
{
    TradeReportsDescription d;
    d.aging_title = QStringLiteral("Aging Debtors");
    d.aging_placeholder = QStringLiteral("Search customers...");
    d.historic_title = QStringLiteral("Historic Debtors");
    d.historic_placeholder = QStringLiteral("Search customers or invoices...");
    d.aging_error = QStringLiteral("Failed to load aging debtors report:\n");
    d.historic_error = QStringLiteral("Failed to load historic debtors report:\n");
    d.aged_texts = {QStringLiteral("Customer"),
                    QStringLiteral("Invoice #"),
                    QStringLiteral("Invoices"),
                    QStringLiteral("No Invoices"),
                    QStringLiteral("No invoices found for this selection."),
                    true,
                    false};
    d.historic_headers = QStringList{QStringLiteral("Customer"),     QStringLiteral("Invoice #"),
                                     QStringLiteral("Invoice Date"), QStringLiteral("Due Date"),
                                     QStringLiteral("Outstanding"),  QStringLiteral("Last Payment"),
                                     QStringLiteral("Days Overdue")};
    d.load_aged = sales::load_aging_debtors;
    d.load_historic = sales::load_historic_debtors;
    d.responsive_tables = true;
    d.nothing_to_report = QStringLiteral("No data to report");
    d.no_payment = QStringLiteral("None");
    d.colour_historic_row = colour_debtors_days;
    d.style_historic_total = style_debtors_total;
    return d;
}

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
    d.historic_headers = QStringList{QStringLiteral("Supplier"),            QStringLiteral("Bill #"),
                                     QStringLiteral("Bill Date"),           QStringLiteral("Due Date"),
                                     QStringLiteral("Outstanding Balance"), QStringLiteral("Paid Date"),
                                     QStringLiteral("Days Overdue")};
    d.load_aged = purchase::load_aging_creditors;
    d.load_historic = purchase::load_historic_creditors;
    d.colour_historic_row = colour_creditors_owed;
    d.style_historic_total = style_creditors_total;
    return d;
}

}  // namespace

const TradeReportsDescription& sales_reports()
{
    static const TradeReportsDescription description = make_debtors();
    return description;
}

const TradeReportsDescription& purchase_reports()
{
    static const TradeReportsDescription description = make_creditors();
    return description;
}

TradeReportsTab::TradeReportsTab(BasePage& page, const TradeReportsDescription& description)
    : aging_reader(new LatestJobRunner(this)), historic_reader(new LatestJobRunner(this)), page(page),
      description(description)
{
    _build();
    connect(aging_search_input, &QLineEdit::textChanged, this, [this] { filter_aging(); });
    connect(aging_table, &QTableWidget::cellDoubleClicked, this, &TradeReportsTab::show_aging_drill_down);
    on_as_of_date_finished(historic_date_input, this, [this] { load_historic_report(); });
    connect(load_report_btn, &QPushButton::clicked, this, [this] { load_historic_report(); });
    connect(historic_search_input, &QLineEdit::textChanged, this, [this] { filter_historic(); });
    connect(reports_sub_tabs, &QTabWidget::currentChanged, this, &TradeReportsTab::on_reports_sub_tab_changed);
    if (description.responsive_tables) {
        for (QTableWidget* table : {aging_table, historic_table})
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
    historic_date_input = create_date_input(app_clock::now().date(), 0, historic);
    as_of_row->addWidget(historic_date_input);
    load_report_btn = new QPushButton(QStringLiteral("Load Report"));
    as_of_row->addWidget(load_report_btn);
    as_of_row->addStretch();
    historic_layout->addLayout(as_of_row);
    historic_search_input = search_row(historic_layout, description.historic_placeholder);
    historic_table = list_table({});
    historic_layout->addWidget(historic_table);
    reports_sub_tabs->addTab(historic, description.historic_title);

    layout->addWidget(reports_sub_tabs);
}

void TradeReportsTab::load() { on_reports_sub_tab_changed(reports_sub_tabs->currentIndex()); }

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
    read_now_or_off_window(
        *aging_reader, page.db, reads_always_off_window,
        [load = description.load_aged, today = app_clock::now().date()](DatabaseService& db) { return load(db, today); },
        [this](QVector<aging::AgedParty> parties) { _show_aging(std::move(parties)); },
        [this](const QString& error) { _aging_failed(error); });
}

void TradeReportsTab::_show_aging(QVector<aging::AgedParty> parties)
{
    all_aging_data = std::move(parties);
    filter_aging();
}

void TradeReportsTab::_aging_failed(const QString& error)
{
    all_aging_data.clear();
    aging_table->setRowCount(0);
    user_interaction().warning(this, QStringLiteral("Error"), description.aging_error + error);
}

void TradeReportsTab::filter_aging()
{
    fill_aged_table(aging_table, all_aging_data, aging::search_aged_parties(all_aging_data, aging_search_input->text()),
                    report_money(*page.db), description.aged_texts);
    // The party's name gives way first where the room runs out: every figure stays in sight.
    fit_columns_in_view(aging_table, {kPartyColumn});
}

void TradeReportsTab::show_aging_drill_down(int row, int column)
{
    open_aged_drill_down(this, aging_table, row, column, all_aging_data, description.aged_texts,
                         report_money(*page.db));
}

void TradeReportsTab::load_historic_report()
{
    const std::optional<QString> as_of = read_as_of_date(this, historic_date_input);
    if (!as_of)
        return;
    read_now_or_off_window(
        *historic_reader, page.db, reads_always_off_window,
        [load = description.load_historic, date = *as_of](DatabaseService& db) { return load(db, date); },
        [this](QVector<aging::HistoricDocument> documents) { _show_historic(std::move(documents)); },
        [this](const QString& error) { _historic_failed(error); });
}

void TradeReportsTab::_show_historic(QVector<aging::HistoricDocument> documents)
{
    all_historic_data = std::move(documents);
    filter_historic();
}

void TradeReportsTab::_historic_failed(const QString& error)
{
    all_historic_data.clear();
    historic_table->clearSpans();
    historic_table->setRowCount(0);
    user_interaction().warning(this, QStringLiteral("Error"), description.historic_error + error);
}

void TradeReportsTab::filter_historic()
{
    QTableWidget* table = historic_table;
    const QVector<int> shown = aging::search_historic_documents(all_historic_data, historic_search_input->text());
    const auto money = report_money(*page.db);
    const bool sorting = table->isSortingEnabled();
    table->setSortingEnabled(false);
    table->clearSpans();
    table->setRowCount(0);
    table->setColumnCount(kHistoricColumns);
    table->setHorizontalHeaderLabels(description.historic_headers);
    if (shown.isEmpty() && !description.nothing_to_report.isEmpty()) {
        table->setRowCount(1);
        auto* nothing = new QTableWidgetItem(description.nothing_to_report);
        nothing->setTextAlignment(Qt::AlignCenter);
        nothing->setFont(arial_bold());
        table->setItem(0, 0, nothing);
        table->setSpan(0, 0, 1, kHistoricColumns);
        table->setSortingEnabled(sorting);
        fit_columns_in_view(table, {kPartyColumn});
        return;
    }
    table->setRowCount(shown.size() + 1);
    double total = 0.0;
    int row = 0;
    for (const int position : shown) {
        const aging::HistoricDocument& document = all_historic_data.at(position);
        total += document.outstanding;
        const QVector<ReportTableItem*> cells = {
            new ReportTableItem(document.party_code + QStringLiteral(" - ") + document.party_name),
            new ReportTableItem(document.number),
            ReportTableItem::date_cell(format_date_for_display(document.date), document.date),
            ReportTableItem::date_cell(format_date_for_display(document.due_date), document.due_date),
            new ReportTableItem(money(document.outstanding), document.outstanding),
            document.last_payment.isEmpty() && !description.no_payment.isEmpty()
                ? new ReportTableItem(description.no_payment, QString())
                : ReportTableItem::date_cell(format_date_for_display(document.last_payment), document.last_payment),
            new ReportTableItem(QString::number(document.days_overdue), document.days_overdue)};
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, cells.at(column));
        description.colour_historic_row(table, row, document);
        ++row;
    }
    for (int column = 0; column < kHistoricColumns; ++column)
        table->setItem(row, column,
                       ReportTableItem::total_cell(column == 0                    ? QStringLiteral("TOTAL")
                                                   : column == kOutstandingColumn ? money(total)
                                                                                  : QString()));
    description.style_historic_total(table, row, total);
    table->setSortingEnabled(sorting);
    fit_columns_in_view(table, {kPartyColumn});
}
