#include "services/reports/report_rows.h"

#include "core/amount_text.h"
#include "core/rounding.h"
#include "storage/database.h"
#include "storage/money.h"

#include <algorithm>

namespace reports {

namespace {

// Returns whether the row stays visible.
bool filter_row(ReportRow& row, const QString& lower_text)
{
    QString joined;
    for (const ReportCell& cell : row.cells)
        joined += cell.shown_text().toLower() + QLatin1Char(' ');
    const bool matches = joined.contains(lower_text);
    ensure_children(row);
    bool child_visible = false;
    for (ReportRow& child : row.children)
        child_visible = filter_row(child, lower_text) || child_visible;
    row.hidden = !matches && !child_visible;
    if (matches && !row.children.empty())
        row.expanded = true;
    return !row.hidden;
}

void show_all(std::vector<ReportRow>& rows)
{
    for (ReportRow& row : rows) {
        row.hidden = false;
        show_all(row.children);
    }
}

void ensure_rows(std::vector<ReportRow>& rows)
{
    for (ReportRow& row : rows) {
        ensure_children(row);
        ensure_rows(row.children);
    }
}

const ReportRow* find_tick(const std::vector<ReportRow>& rows, int tick)
{
    for (const ReportRow& row : rows) {
        if (row.tick == tick)
            return &row;
        if (const ReportRow* found = find_tick(row.children, tick))
            return found;
    }
    return nullptr;
}

}  // namespace

int child_count(const ReportRow& row)
{
    return row.make_children ? row.deferred_count : static_cast<int>(row.children.size());
}

void ensure_children(ReportRow& row)
{
    if (!row.make_children)
        return;
    row.children = row.make_children();
    row.make_children = nullptr;
    row.deferred_count = 0;
}

void prepare_all_rows(ReportTree& tree)
{
    if (tree.prepare_all_rows)
        tree.prepare_all_rows();
}

void ensure_all_children(ReportTree& tree)
{
    prepare_all_rows(tree);
    ensure_rows(tree.rows);
}

QString ReportCell::shown_text() const
{
    return amount && figure ? format_money(*figure, symbol) : text;
}

ReportCell amount_cell(double amount, const QString& symbol, bool bold)
{
    ReportCell cell;
    cell.figure = amount;
    cell.symbol = symbol;
    cell.amount = true;
    cell.bold = bold;
    return cell;
}

QString ReportRow::text(int column) const
{
    return column >= 0 && column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)].shown_text()
                                                                   : QString();
}

std::optional<double> ReportRow::figure(int column) const
{
    return column >= 0 && column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)].figure
                                                                   : std::nullopt;
}

ReportRow make_row(ReportRow::Kind kind, int columns)
{
    ReportRow row;
    row.kind = kind;
    row.cells.resize(static_cast<size_t>(columns));
    return row;
}

void put_variance(ReportRow& row, double variance, const QString& symbol)
{
    ReportCell& cell = row.cells[column::kVariance];
    cell.figure = variance;
    cell.text = format_money(variance, symbol);
    // Coloured by the figure shown: a variance that shows as nothing takes no colour from the
    // binary noise of its sums.
    const double shown = round_money(variance);
    if (shown > 0)
        cell.foreground = kRed;
    else if (shown < 0)
        cell.foreground = kGreen;
}

void set_amount_columns(ReportTree& tree, bool comparatives)
{
    tree.headers = QStringList{QString(), QStringLiteral("Account")};
    if (comparatives) {
        tree.headers << QStringLiteral("Current Debit") << QStringLiteral("Current Credit")
                     << QStringLiteral("Compare Debit") << QStringLiteral("Compare Credit") << QStringLiteral("Variance");
        tree.hidden_columns.clear();
    } else {
        tree.headers << QStringLiteral("Debit") << QStringLiteral("Credit") << QString() << QString() << QString();
        tree.hidden_columns = {column::kCompareDebit, column::kCompareCredit, column::kVariance};
    }
}

bool is_digits_code(const QString& code)
{
    return !code.isEmpty() && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

void filter_rows(ReportTree& tree, const QString& text)
{
    const QString lower_text = text.toLower();
    if (lower_text.isEmpty()) {
        show_all(tree.rows);
        return;
    }
    prepare_all_rows(tree);
    for (ReportRow& row : tree.rows)
        filter_row(row, lower_text);
}

int visible_top_level_rows(const ReportTree& tree, int column, const QString& except)
{
    int count = 0;
    for (const ReportRow& row : tree.rows)
        count += row.hidden || (column >= 0 && row.text(column) == except) ? 0 : 1;
    return count;
}

const ReportRow* row_with_tick(const ReportTree& tree, int tick) { return find_tick(tree.rows, tick); }

std::optional<QString> ticked_totals_text(const ReportTree& tree, const QSet<int>& ticks, const QString& table,
                                          const QString& symbol)
{
    if ((table != QLatin1String("tb") && table != QLatin1String("pl")) || ticks.size() < 2)
        return std::nullopt;
    // The figures, not the texts: a text would need the symbol taken off again.
    double debit = 0.0;
    double credit = 0.0;
    for (const int tick : ticks) {
        if (const ReportRow* row = row_with_tick(tree, tick)) {
            debit += row->figure(2).value_or(0.0);
            credit += row->figure(3).value_or(0.0);
        }
    }
    const QString selected = QStringLiteral("Selected %1 rows | ").arg(ticks.size());
    if (table == QLatin1String("tb")) {
        return selected + QStringLiteral("Total Debit: ") + format_money(debit, symbol) +
               QStringLiteral(" | Total Credit: ") + format_money(credit, symbol) +
               QStringLiteral(" | Total Balance: ") + format_money(debit - credit, symbol);
    }
    return selected + QStringLiteral("Total Amount: ") + format_money(credit - debit, symbol);
}

QString report_symbol(DatabaseService& db, const QString& code)
{
    const QString pound = QStringLiteral("£");
    if (code.isEmpty())
        return pound;
    const Records rows = db.query(QStringLiteral("SELECT symbol FROM currencies WHERE code = ?"), {code});
    const QString symbol = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("symbol")).toString();
    return symbol.isEmpty() ? pound : symbol;
}

QString home_report_symbol(DatabaseService& db) { return report_symbol(db, home_currency(db)); }

BalanceIndicator balance_indicator(bool balanced, double difference, const QString& symbol)
{
    const QString box = QStringLiteral("font-size: 12px; font-weight: bold; padding: 6px 12px; border-radius: 4px; "
                                       "margin: 4px 0;");
    if (balanced)
        return {QStringLiteral("✓ Dr = Cr (Balanced)"),
                QStringLiteral("background-color: #d4edda; color: #155724; border: 1px solid #c3e6cb; ") + box};
    return {QStringLiteral("✗ Dr ≠ Cr by ") + format_money(difference, symbol),
            QStringLiteral("background-color: #f8d7da; color: #721c24; border: 1px solid #f5c6cb; ") + box};
}

}  // namespace reports
