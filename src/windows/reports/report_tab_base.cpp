/*
 * Supplies the common body of a report tab: header, optional indicator, footer and running total,
 * a search row and the report tree. A derived tab describes itself with a layout, fills the model
 * in its load and answers which account a row drills down to. The tree held by the model is the
 * shared state: searching, counting, totalling and exporting all work on it. Ticks are kept apart
 * from it as row numbers, so they mean something only for the tree they were made on. Parts that
 * the layout leaves out stay null.
 */
#include "windows/reports/report_tab_base.h"

#include "services/reports/report_rows.h"
#include "widgets/column_fit.h"
#include "widgets/report_tree_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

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

// Plain text keeps any markup characters in the text visible instead of having them rendered.
QLabel* plain_label(const QString& text, const QString& style)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

// The button has no parent yet; the layout it is added to gives it one.
QPushButton* report_button(const QString& text, const QString& tooltip)
{
    auto* push = new QPushButton(text);
    if (!tooltip.isEmpty())
        push->setToolTip(tooltip);
    return push;
}

ReportTabBase::ReportTabBase(const Layout& layout, DatabaseSource database, QWidget* parent)
    : QWidget(parent), key_(layout.key), report_(layout.report), database_(std::move(database))
{
    // The layout comes in as an argument because a virtual call from this constructor would not
    // reach the derived tab.
    _build(layout);
}

void ReportTabBase::_build(const Layout& layout)
{
    auto* column = new QVBoxLayout(this);
    // The header parts exist before they are placed, and the indicator and footer are added only
    // if the layout asked for them.
    _build_header(layout);
    column->addWidget(parts_.header);
    if (parts_.indicator)
        column->addWidget(parts_.indicator);
    if (parts_.footer)
        column->addWidget(parts_.footer);
    // The tree has to exist before the search row, which connects its collapse button straight to
    // it.
    _build_tree(layout);
    column->addLayout(_build_search_row(layout.search_placeholder));
    if (layout.running_total) {
        _build_total_bar();
        column->addWidget(parts_.total_bar);
    }
    auto* holder = new QScrollArea;
    holder->setWidgetResizable(true);
    holder->setMinimumHeight(200);
    holder->setFrameShape(QFrame::NoFrame);
    holder->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area takes ownership of the tree.
    holder->setWidget(parts_.tree);
    column->addWidget(holder, 1);
}

void ReportTabBase::_build_header(const Layout& layout)
{
    parts_.header = plain_label(QString(), kHeaderStyle);
    if (layout.indicator)
        parts_.indicator = plain_label(QString(), kIndicatorStyle);
    if (layout.footer)
        parts_.footer = plain_label(QStringLiteral("Balance Sheet As of: "),
                                    QStringLiteral("font-size: 11px; font-style: italic; color: #666;"));
}

void ReportTabBase::_build_tree(const Layout& layout)
{
    auto* tree = new QTreeView;
    parts_.tree = tree;
    // The key makes the name distinct for each tab: "pl" gives "pl_table".
    tree->setObjectName(layout.key + QStringLiteral("_table"));
    parts_.model = new ReportTreeModel(layout.headers, tree);
    tree->setModel(parts_.model);
    // A view does not own its delegates, so the tree is passed as the parent to have the delegate
    // deleted with it.
    tree->setItemDelegateForColumn(0, new CentredCheckDelegate(tree));
    tree->setMinimumWidth(500);
    tree->setRootIsDecorated(true);
    tree->setAlternatingRowColors(true);
    tree->setIndentation(20);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are measured one by one by default; a tab whose rows all have one height can turn this
    // on, as the general ledger does.
    tree->setUniformRowHeights(false);
    // Leaves the last column at the width it is given instead of filling the spare room.
    tree->header()->setStretchLastSection(false);
    tree->setStyleSheet(kTreeStyle);
    connect(parts_.model, &ReportTreeModel::tick_changed, this, &ReportTabBase::set_ticked);
    connect(tree, &QTreeView::doubleClicked, this, &ReportTabBase::open_drill_down);
}

QLayout* ReportTabBase::_build_search_row(const QString& placeholder)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Search:")));
    parts_.search = new QLineEdit;
    parts_.search->setMinimumWidth(120);
    parts_.search->setPlaceholderText(placeholder);
    row->addWidget(parts_.search);
    auto* clear = report_button(QStringLiteral("Clear"));
    // Clearing the box changes its text, so textChanged runs filter() with an empty search; no
    // separate reset is needed.
    connect(clear, &QPushButton::clicked, parts_.search, &QLineEdit::clear);
    row->addWidget(clear);
    auto* expand = report_button(QStringLiteral("▶ Expand All"), QStringLiteral("Expand all accounts"));
    auto* collapse = report_button(QStringLiteral("▼ Collapse All"), QStringLiteral("Collapse all accounts"));
    connect(expand, &QPushButton::clicked, this, [this] {
        // The general ledger defers its rows, so they are prepared before the view is told to open
        // everything.
        reports::prepare_all_rows(parts_.model->tree());
        parts_.tree->expandAll();
    });
    connect(collapse, &QPushButton::clicked, parts_.tree, &QTreeView::collapseAll);
    row->addWidget(expand);
    row->addWidget(collapse);
    row->addStretch(1);
    parts_.count = new QLabel(QStringLiteral("Accounts: 0"));
    parts_.count->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: bold; color: #34495e;"));
    row->addWidget(parts_.count);
    connect(parts_.search, &QLineEdit::textChanged, this, &ReportTabBase::filter);
    return row;
}

void ReportTabBase::_build_total_bar()
{
    parts_.total_bar = new QWidget;
    auto* bar_layout = new QHBoxLayout(parts_.total_bar);
    bar_layout->setContentsMargins(0, 0, 0, 0);
    parts_.total_label = plain_label(QString(), kRunningTotalStyle);
    bar_layout->addWidget(parts_.total_label);
    // Stays hidden until update_running_total() finds at least two ticks.
    parts_.total_bar->hide();
}

void ReportTabBase::set_header(const QString& text) { parts_.header->setText(text); }

void ReportTabBase::filter()
{
    // The order matters: the search is applied to the tree, the view then takes over the result,
    // and the count comes last because it counts the rows left visible.
    reports::filter_rows(parts_.model->tree(), parts_.search->text());
    parts_.model->apply_to(parts_.tree);
    update_account_count();
}

// Counts each visible top-level row; a tab whose top level holds other rows overrides this, as the
// general ledger does for its grand total.
int ReportTabBase::account_count() const { return reports::visible_top_level_rows(parts_.model->tree()); }

void ReportTabBase::update_account_count()
{
    parts_.count->setText(QStringLiteral("Accounts: %1").arg(account_count()));
}

void ReportTabBase::set_ticked(int row, Qt::CheckState state)
{
    // Any state but Checked removes the row. With row 3 ticked, ticking 5 makes two and can show
    // the total; unticking 3 leaves one and hides it.
    if (state == Qt::Checked)
        ticks_.insert(row);
    else
        ticks_.remove(row);
    update_running_total();
}

void ReportTabBase::update_running_total()
{
    // Tabs without a running total have no bar, so ticks there change nothing on screen.
    if (!parts_.total_bar)
        return;
    if (ticks_.size() < 2) {
        parts_.total_bar->hide();
        return;
    }
    const std::optional<QString> text =
        reports::ticked_totals_text(parts_.model->tree(), ticks_, key_, reports::home_report_symbol(database()));
    // Even with two or more ticks there may be no text to show; the bar is then hidden so that an
    // earlier total does not linger.
    if (!text) {
        parts_.total_bar->hide();
        return;
    }
    parts_.total_label->setText(*text);
    parts_.total_bar->show();
}

std::optional<reports::ExportTable> ReportTabBase::export_table() const
{
    // The export takes every row, the general ledger's lines of accounts never opened too.
    reports::ensure_all_children(parts_.model->tree());
    return reports::export_table(parts_.model->tree(), report_, reports::home_report_symbol(database()));
}

// Goes with watch_tree(): an object that filters the tree's events can ask here whether an event
// came from this tab's tree.
bool ReportTabBase::shows_tree(const QObject* watched) const { return watched == parts_.tree; }

void ReportTabBase::watch_tree(QObject* filter) const { parts_.tree->installEventFilter(filter); }

void ReportTabBase::open_drill_down(const QModelIndex& index)
{
    const reports::ReportRow* row = parts_.model->row_at(index);
    if (!row)
        return;
    // An index without a parent is a top-level row, which the derived tab may treat differently
    // from the rows below it. Without a target the double click does nothing.
    if (const auto target = drill_down_target(*row, !index.parent().isValid()))
        emit drill_down_requested(target->code, target->name, shows_balances_to_date());
}

void ReportTabBase::show_indicator(const QString& text, const QString& style) const
{
    // Only for tabs whose layout asked for an indicator, as the pointer is null otherwise. The
    // style replaces the one set at construction entirely, font and corners included.
    parts_.indicator->setText(text);
    parts_.indicator->setStyleSheet(style);
}

void ReportTabBase::size_account_columns(bool comparative_columns_hidden)
{
    QTreeView* view = parts_.tree;
    QHeaderView* header = view->header();
    // The tick column stays at 50 pixels, and the account column takes the room the others leave.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    view->setColumnWidth(0, 50);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    // Debit and Credit at 150 px; the comparative columns, shown later, as wide.
    for (int column = 2; column < parts_.model->columnCount(); ++column) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        view->setColumnWidth(column, 150);
    }
    if (comparative_columns_hidden) {
        // Columns 4 to 6 must already be in the model when this is asked for.
        for (int column = 4; column < 7; ++column)
            view->setColumnHidden(column, true);
    }
}

void ReportTabBase::present_report()
{
    QTreeView* view = parts_.tree;
    // Called after the new tree is in the model, because the hidden columns come from that tree.
    // Each column is set either way, so one hidden by the last report shows again if this one has
    // it.
    for (int column = 0; column < parts_.model->columnCount(); ++column)
        view->setColumnHidden(column, parts_.model->tree().hidden_columns.contains(column));
    // Fitted while every row shows, so the tick boxes of the account rows count; the report
    // then opens with every category closed.
    view->expandAll();
    view->resizeColumnToContents(0);
    // 50 pixels is the least: a fitted width of 34 becomes 50, while 72 stays.
    view->setColumnWidth(0, std::max(view->columnWidth(0), 50));
    view->collapseAll();
    // Every figure whole, the largest of any row included.
    fit_tree_columns(view, parts_.model->amount_columns());
    if (parts_.total_bar)
        parts_.total_bar->hide();
    // The total is worked out afresh from the ticks held when the timer fires, so it stays hidden
    // with fewer than two. The timer is dropped if the tab is destroyed first.
    QTimer::singleShot(100, this, [this] { update_running_total(); });
}
