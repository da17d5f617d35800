// The reports page's frame: its widgets, the period and its navigation, the reload rules.
#include "windows/reports/reports_page.h"

#include "services/reports/report_period.h"
#include "services/reports/report_rows.h"
#include "core/app_clock.h"
#include "core/console.h"
#include "storage/database.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "widgets/report_tree_model.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kTreeStyle = QStringLiteral(
    "QTreeView { background-color: white; border: 1px solid #e0e0e0; border-radius: 4px; font-size: 11px; }"
    "QTreeView::item { border-bottom: 1px solid #f5f5f5; }"
    "QTreeView::item:hover { background-color: #f5f5f5; }"
    "QTreeView::item:selected { background-color: #e3f2fd; color: #1976d2; }"
    "QHeaderView::section { font-weight: bold; color: #495057; background-color: #f8f9fa; border: none; "
    "border-bottom: 2px solid #dee2e6; padding: 4px; }");
const QString kHeaderStyle = QStringLiteral(
    "font-size: 14px; font-weight: bold; color: #2c3e50; background-color: #ecf0f1; padding: 6px; border-radius: 4px;");
const QString kIndicatorStyle = QStringLiteral("font-size: 12px; font-weight: bold; border-radius: 4px;");
const QString kRunningTotalStyle =
    QStringLiteral("font-size: 12px; font-weight: bold; color: #2c3e50; background-color: #f8f9fa; padding: 4px;");
const QString kNavigationStyle = QStringLiteral(
    "QPushButton { font-weight: bold; color: white; background-color: #7f8c8d; padding: 5px 10px; border: none; "
    "border-radius: 4px; } QPushButton:hover { background-color: #95a5a6; }");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QPushButton* button(const QString& text, const QString& tooltip = QString())
{
    auto* push = new QPushButton(text);
    if (!tooltip.isEmpty())
        push->setToolTip(tooltip);
    return push;
}

}  // namespace

ReportsPage::ReportsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    reload_on({BookChange::company}, [this] {
        try {
            load_company_year_end();
            setup_year_period();
            refresh_all();
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error refreshing reports: ") + error_text(error));
        }
    });
    init_ui();
    load_company_year_end();
    load_latest_closing_date();
    // The period and the button only: the first showing builds the current tab, so that a
    // large book does not slow the program's start.
    setup_year_period();

    connect(from_date, &QDateEdit::dateChanged, this, [this] { _reload([this] { on_date_changed(); }); });
    connect(to_date, &QDateEdit::dateChanged, this, [this] { _reload([this] { on_date_changed(); }); });
    dates_wired_ = true;
}

void ReportsPage::init_ui()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Reports"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    top->addWidget(title);
    latest_closing_label = new QLabel(QStringLiteral("Latest Closing: Not Available"));
    latest_closing_label->setTextFormat(Qt::PlainText);
    latest_closing_label->setStyleSheet(QStringLiteral(
        "font-size: 11px; color: #2c3e50; background-color: #ecf0f1; padding: 4px 8px; border-radius: 4px;"));
    top->addWidget(latest_closing_label);
    top->addStretch(1);
    export_csv_btn = button(QStringLiteral("📤 Export CSV"), QStringLiteral("Export current report to CSV"));
    export_pdf_btn = button(QStringLiteral("📄 Export PDF"), QStringLiteral("Export current report to PDF"));
    verify_btn = button(QStringLiteral("✓ Verify System"),
                        QStringLiteral("Verify GL accuracy: Check if debits = credits, data integrity, and "
                                       "transaction completeness"));
    verify_btn->setStyleSheet(QStringLiteral(
        "QPushButton { font-weight: bold; color: white; background-color: #27ae60; padding: 5px 10px; border: none; "
        "border-radius: 4px; } QPushButton:hover { background-color: #229954; }"));
    top->addWidget(export_csv_btn);
    top->addWidget(export_pdf_btn);
    top->addWidget(verify_btn);
    connect(verify_btn, &QPushButton::clicked, this, &ReportsPage::show_transaction_coverage);
    connect(export_csv_btn, &QPushButton::clicked, this, &ReportsPage::export_csv);
    connect(export_pdf_btn, &QPushButton::clicked, this, &ReportsPage::export_pdf);
    layout->addLayout(top);

    auto* navigation = new QHBoxLayout;
    previous_year_btn = button(QStringLiteral("◀ Previous Year"));
    year_end_btn = button(QStringLiteral("YE 31/12/2024"));
    next_year_btn = button(QStringLiteral("Next Year ▶"));
    for (QPushButton* push : {previous_year_btn, year_end_btn, next_year_btn}) {
        push->setStyleSheet(kNavigationStyle);
        navigation->addWidget(push);
    }
    processing_label = new QLabel;
    processing_label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold; color: #3498db;"));
    processing_label->hide();
    navigation->addWidget(processing_label);
    navigation->addStretch(1);
    layout->addLayout(navigation);
    connect(previous_year_btn, &QPushButton::clicked, this, [this] { _reload([this] { previous_year(); }); });
    connect(next_year_btn, &QPushButton::clicked, this, [this] { _reload([this] { next_year(); }); });
    connect(year_end_btn, &QPushButton::clicked, this, [this] { _reload([this] { navigate_to_year_end(); }); });

    auto* period = new QHBoxLayout;
    const QDate today = app_clock::now().date();
    from_date = new QDateEdit(today.addMonths(-1));
    to_date = new QDateEdit(today);
    for (QDateEdit* edit : {from_date, to_date}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setMinimumWidth(100);
    }
    period->addWidget(new QLabel(QStringLiteral("From:")));
    period->addWidget(from_date);
    period->addWidget(new QLabel(QStringLiteral("To:")));
    period->addWidget(to_date);
    refresh_btn = button(QStringLiteral("Refresh"));
    period->addWidget(refresh_btn);
    period_balances_checkbox = new QCheckBox(QStringLiteral("Period Balances Only"));
    period_balances_checkbox->setToolTip(QStringLiteral("Show only transactions/balances for the selected period"));
    comparatives_checkbox = new QCheckBox(QStringLiteral("Show Comparatives"));
    comparatives_checkbox->setToolTip(QStringLiteral("Compare current period with the same period one year earlier"));
    period->addWidget(period_balances_checkbox);
    period->addWidget(comparatives_checkbox);
    period->addStretch(1);
    layout->addLayout(period);
    connect(refresh_btn, &QPushButton::clicked, this, [this] { _reload([this] { refresh_all(); }); });
    connect(period_balances_checkbox, &QCheckBox::toggled, this, [this] { _reload([this] { on_options_changed(); }); });
    connect(comparatives_checkbox, &QCheckBox::toggled, this, [this] { _reload([this] { on_comparatives_changed(); }); });

    tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideNone);
    const QString accounts_placeholder = QStringLiteral("Search by account code or name...");
    const QString category_placeholder = QStringLiteral("Search by account or category...");
    tabs->addTab(_build_tab(QStringLiteral("gl"), gl_table, gl_model,
                            {QStringLiteral("Date"), QStringLiteral("Reference"), QStringLiteral("Description"),
                             QStringLiteral("Debit"), QStringLiteral("Credit"), QStringLiteral("Balance")},
                            gl_report_header, &gl_balance_indicator, nullptr, gl_search_input, accounts_placeholder,
                            gl_account_count_label, nullptr, nullptr),
                 QStringLiteral("General Ledger"));
    const QStringList amount_headers = {QString(), QStringLiteral("Account"), QStringLiteral("Debit"),
                                        QStringLiteral("Credit"), QString(), QString(), QString()};
    tabs->addTab(_build_tab(QStringLiteral("tb"), tb_table, tb_model, amount_headers, tb_report_header,
                            &tb_balance_indicator, nullptr, tb_search_input, accounts_placeholder,
                            tb_account_count_label, &tb_running_total_widget, &tb_running_total_label),
                 QStringLiteral("Trial Balance"));
    tabs->addTab(_build_tab(QStringLiteral("pl"), pl_table, pl_model,
                            {QString(), QStringLiteral("Account"), QStringLiteral("Amount"), QStringLiteral("Type")},
                            pl_report_header, nullptr, nullptr, pl_search_input, category_placeholder,
                            pl_account_count_label, &pl_running_total_widget, &pl_running_total_label),
                 QStringLiteral("Profit && Loss"));
    tabs->addTab(_build_tab(QStringLiteral("bs"), bs_table, bs_model, amount_headers, bs_report_header,
                            &bs_balance_indicator, &bs_footer_label, bs_search_input, category_placeholder,
                            bs_account_count_label, &bs_running_total_widget, &bs_running_total_label),
                 QStringLiteral("Balance Sheet"));
    layout->addWidget(tabs, 1);
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) { _reload([this, index] { on_tab_changed(index); }); });

    // Every ledger row is one line of one font: "Expand All" lays out a year's lines without
    // measuring each.
    gl_table->setUniformRowHeights(true);
    // Column sizes as each tree starts.
    QHeaderView* gl_header = gl_table->header();
    gl_header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    gl_header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    gl_header->setSectionResizeMode(2, QHeaderView::Stretch);
    for (int column = 3; column < 6; ++column) {
        gl_header->setSectionResizeMode(column, QHeaderView::Interactive);
        gl_table->setColumnWidth(column, 120);
    }
    for (QTreeView* tree : {tb_table, pl_table, bs_table}) {
        QHeaderView* header = tree->header();
        header->setSectionResizeMode(0, QHeaderView::Fixed);
        tree->setColumnWidth(0, 50);
        header->setSectionResizeMode(1, QHeaderView::Stretch);
        // Debit and Credit at 150 px; the comparative columns, shown later, as wide.
        for (int column = 2; column < tree->model()->columnCount(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            tree->setColumnWidth(column, 150);
        }
    }
    for (QTreeView* tree : {tb_table, bs_table}) {
        for (int column = 4; column < 7; ++column)
            tree->setColumnHidden(column, true);
    }
}

QWidget* ReportsPage::_build_tab(const QString& key, QTreeView*& tree, ReportTreeModel*& model,
                                 const QStringList& headers, QLabel*& header, QLabel** indicator, QLabel** footer,
                                 QLineEdit*& search, const QString& placeholder, QLabel*& count,
                                 QWidget** total_widget, QLabel** total_label)
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    header = new QLabel;
    header->setTextFormat(Qt::PlainText);
    header->setStyleSheet(kHeaderStyle);
    layout->addWidget(header);
    if (indicator) {
        *indicator = new QLabel;
        (*indicator)->setTextFormat(Qt::PlainText);
        (*indicator)->setStyleSheet(kIndicatorStyle);
        (*indicator)->installEventFilter(this);
        layout->addWidget(*indicator);
    }
    if (footer) {
        *footer = new QLabel(QStringLiteral("Balance Sheet As of: "));
        (*footer)->setTextFormat(Qt::PlainText);
        (*footer)->setStyleSheet(QStringLiteral("font-size: 11px; font-style: italic; color: #666;"));
        layout->addWidget(*footer);
    }

    tree = new QTreeView;
    tree->setObjectName(key + QStringLiteral("_table"));
    model = new ReportTreeModel(headers, tree);
    tree->setModel(model);
    tree->setItemDelegateForColumn(0, new CentredCheckDelegate(tree));
    tree->setMinimumWidth(500);
    tree->setRootIsDecorated(true);
    tree->setAlternatingRowColors(true);
    tree->setIndentation(20);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setUniformRowHeights(false);
    tree->header()->setStretchLastSection(false);
    tree->setStyleSheet(kTreeStyle);
    tree->installEventFilter(this);
    QTreeView* view = tree;
    connect(model, &ReportTreeModel::tick_changed, this,
            [this, key](int tick, Qt::CheckState state) { on_row_checkbox_changed(tick, key, state); });

    auto* search_row = new QHBoxLayout;
    search_row->addWidget(new QLabel(QStringLiteral("Search:")));
    search = new QLineEdit;
    search->setMinimumWidth(120);
    search->setPlaceholderText(placeholder);
    search_row->addWidget(search);
    QLineEdit* field = search;
    auto* clear = button(QStringLiteral("Clear"));
    connect(clear, &QPushButton::clicked, field, &QLineEdit::clear);
    search_row->addWidget(clear);
    auto* expand = button(QStringLiteral("▶ Expand All"), QStringLiteral("Expand all accounts"));
    auto* collapse = button(QStringLiteral("▼ Collapse All"), QStringLiteral("Collapse all accounts"));
    connect(expand, &QPushButton::clicked, view, &QTreeView::expandAll);
    connect(collapse, &QPushButton::clicked, view, &QTreeView::collapseAll);
    search_row->addWidget(expand);
    search_row->addWidget(collapse);
    search_row->addStretch(1);
    count = new QLabel(QStringLiteral("Accounts: 0"));
    count->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: bold; color: #34495e;"));
    search_row->addWidget(count);
    layout->addLayout(search_row);
    connect(search, &QLineEdit::textChanged, this, [this, key] {
        if (key == QLatin1String("gl"))
            filter_general_ledger();
        else if (key == QLatin1String("tb"))
            filter_trial_balance();
        else if (key == QLatin1String("pl"))
            filter_profit_loss();
        else
            filter_balance_sheet();
    });

    if (total_widget) {
        *total_widget = new QWidget;
        auto* total_layout = new QHBoxLayout(*total_widget);
        total_layout->setContentsMargins(0, 0, 0, 0);
        *total_label = new QLabel;
        (*total_label)->setTextFormat(Qt::PlainText);
        (*total_label)->setStyleSheet(kRunningTotalStyle);
        total_layout->addWidget(*total_label);
        (*total_widget)->hide();
        layout->addWidget(*total_widget);
    }

    auto* holder = new QScrollArea;
    holder->setWidgetResizable(true);
    holder->setMinimumHeight(200);
    holder->setFrameShape(QFrame::NoFrame);
    holder->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    holder->setWidget(tree);
    layout->addWidget(holder, 1);

    if (key == QLatin1String("gl"))
        connect(tree, &QTreeView::doubleClicked, this, &ReportsPage::on_gl_item_double_clicked);
    else if (key == QLatin1String("tb"))
        connect(tree, &QTreeView::doubleClicked, this, &ReportsPage::on_tb_item_double_clicked);
    else if (key == QLatin1String("pl"))
        connect(tree, &QTreeView::doubleClicked, this, &ReportsPage::on_pl_item_double_clicked);
    else if (key == QLatin1String("bs"))
        connect(tree, &QTreeView::doubleClicked, this, &ReportsPage::on_bs_item_double_clicked);
    return tab;
}

void ReportsPage::showEvent(QShowEvent* event)
{
    BasePage::showEvent(event);
    // The shell refreshes the page it shows; a pop-out window does not, so the first showing
    // builds the current tab once the event loop comes back, unless a refresh did it meanwhile.
    if (!built_) {
        QTimer::singleShot(0, this, [this] {
            if (!built_ && !refreshing_ && isVisible())
                _reload([this] { refresh_all(); });
        });
    }
}

void ReportsPage::_reload(const std::function<void()>& reload)
{
    try {
        reload();
    } catch (const std::exception& error) {
        hide_processing();
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Error loading report:\n") + error_text(error));
    }
}

void ReportsPage::load_company_year_end() { current_year_end = reports::load_company_year_end(*db); }

void ReportsPage::load_latest_closing_date()
{
    const reports::LatestClosing closing = reports::load_latest_closing(*db);
    latest_closing_label->setText(closing.label);
    latest_closing_date = closing.date;
}

void ReportsPage::setup_year_period()
{
    if (current_year_end.isNull())
        load_company_year_end();
    current_year = reports::financial_year_holding(current_year_end, app_clock::now().date());
    update_year_period();
}

void ReportsPage::update_year_period()
{
    if (current_year_end.isNull())
        load_company_year_end();
    const reports::ReportPeriod period = reports::financial_year(current_year_end, *current_year);
    _set_dates(period.from, period.to);
    year_end_btn->setText(reports::year_end_button_text(current_year_end));
}

void ReportsPage::_set_dates(const QDate& from, const QDate& to)
{
    // Both dates move together and the current tab reloads once: one date at a time would
    // build a report for a period nobody asked for.
    const bool changed = from_date->date() != from || to_date->date() != to;
    {
        const QSignalBlocker from_blocker(from_date);
        const QSignalBlocker to_blocker(to_date);
        from_date->setDate(from);
        to_date->setDate(to);
    }
    if (changed && dates_wired_)
        _reload([this] { on_date_changed(); });
}

void ReportsPage::previous_year()
{
    if (!current_year)
        return;
    show_processing();
    current_year = *current_year - 1;
    update_year_period();
    refresh_all();
    _hide_processing_later();
}

void ReportsPage::next_year()
{
    if (!current_year)
        return;
    show_processing();
    current_year = *current_year + 1;
    update_year_period();
    refresh_all();
    _hide_processing_later();
}

void ReportsPage::navigate_to_year_end()
{
    if (current_year_end.isNull())
        load_company_year_end();
    current_year = current_year_end.year();
    const reports::ReportPeriod period = reports::financial_year(current_year_end, *current_year);
    _set_dates(period.from, period.to);
    refresh_all();
    _hide_processing_later();
}

void ReportsPage::refresh_all()
{
    const QScopedValueRollback<bool> refreshing(refreshing_, true);
    if (!processing_label->isVisible())
        show_processing();
    load_company_year_end();
    load_latest_closing_date();
    year_end_btn->setText(reports::year_end_button_text(current_year_end));
    on_tab_changed(tabs->currentIndex());
    _hide_processing_later();
}

void ReportsPage::on_date_changed()
{
    show_processing();
    update_report_headers();
    on_tab_changed(tabs->currentIndex());
    _hide_processing_later();
}

void ReportsPage::on_options_changed()
{
    period_balances_only = period_balances_checkbox->isChecked();
    on_tab_changed(tabs->currentIndex());
}

void ReportsPage::on_comparatives_changed()
{
    comparatives_enabled = comparatives_checkbox->isChecked();
    on_tab_changed(tabs->currentIndex());
}

void ReportsPage::on_tab_changed(int index)
{
    selected_gl_rows.clear();
    selected_tb_rows.clear();
    selected_pl_rows.clear();
    selected_bs_rows.clear();
    update_report_headers();
    switch (index) {
    case 0:
        load_general_ledger();
        break;
    case 1:
        load_trial_balance();
        break;
    case 2:
        load_profit_loss();
        break;
    case 3:
        load_balance_sheet();
        break;
    default:
        break;
    }
    built_ = true;
}

QString ReportsPage::get_currency_symbol(const QString& code) { return reports::report_symbol(*db, code); }

QString ReportsPage::get_company_name() { return reports::company_name(*db); }

QString ReportsPage::get_date_range_string() const
{
    return reports::date_range_text(from_date->date(), to_date->date());
}

std::optional<QDate> ReportsPage::parse_date_string(const QString& text) { return reports::parse_date_string(text); }

void ReportsPage::update_report_headers()
{
    const QString company = get_company_name();
    const QString range = get_date_range_string();
    const QString to = to_date->date().toString(QStringLiteral("dd/MM/yyyy"));
    gl_report_header->setText(QStringLiteral("General Ledger - ") + company + QStringLiteral(" - ") + range);
    tb_report_header->setText(QStringLiteral("Trial Balance - ") + company + QStringLiteral(" - ") + range);
    pl_report_header->setText(QStringLiteral("Profit & Loss - ") + company + QStringLiteral(" - ") + range);
    bs_report_header->setText(QStringLiteral("Balance Sheet - ") + company + QStringLiteral(" - As at ") + to);
    bs_footer_label->setText(QStringLiteral("Balance Sheet As of: ") + to);
}

void ReportsPage::show_processing()
{
    processing_label->setText(QStringLiteral("⏳ Processing..."));
    processing_label->show();
    // Painted before the reload starts; the user's own input waits for the reload.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ReportsPage::hide_processing()
{
    processing_label->clear();
    processing_label->hide();
}

void ReportsPage::_hide_processing_later() { QTimer::singleShot(100, this, &ReportsPage::hide_processing); }

QString ReportsPage::_from_text() const { return from_date->date().toString(kDateFormat); }

QString ReportsPage::_to_text() const { return to_date->date().toString(kDateFormat); }

bool ReportsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bs_balance_indicator && event->type() == QEvent::MouseButtonPress) {
        if (bs_out_of_balance_) {
            const reports::BalanceSheetShown shown = *bs_out_of_balance_;
            show_balance_sheet_difference_details(shown.difference, shown.current_year_result, shown.from, shown.to,
                                                  shown.assets, shown.liabilities, shown.equity, shown.net_assets);
        }
        return true;
    }
    // The Delete key does nothing in a report.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        (watched == gl_table || watched == tb_table || watched == pl_table || watched == bs_table))
        return true;
    return BasePage::eventFilter(watched, event);
}
