#pragma once

#include "core/amount_text.h"
#include "storage/ledger_types.h"

#include <QColor>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class DatabaseService;

// The rows of a report as the reports page shows them in its trees, built headless: texts,
// figures, colours, the stored account code and the tick box's number. The search, the counts
// and the ticked totals work on these rows, and so will the export.
namespace reports {

inline const QColor kHeaderBlue(25, 118, 210);
inline const QColor kRed(220, 53, 69);
inline const QColor kGreen(40, 167, 69);
inline const QColor kBalancedGreen(34, 139, 34);
inline const QColor kGrey(128, 128, 128);
inline const QColor kLightBackground(248, 249, 250);

// A cell's colour in four bytes (a QColor takes sixteen, and a large general ledger has close
// to a million cells). Transparent black stands for none.
class CellColor {
public:
    CellColor() = default;
    CellColor(const QColor& color) : rgba_(color.isValid() ? color.rgba() : 0) {}

    bool isValid() const { return rgba_ != 0; }
    QColor color() const { return isValid() ? QColor::fromRgba(rgba_) : QColor(); }
    friend bool operator==(CellColor a, CellColor b) { return a.rgba_ == b.rgba_; }
    friend bool operator!=(CellColor a, CellColor b) { return a.rgba_ != b.rgba_; }

private:
    QRgb rgba_ = 0;
};

struct ReportCell {
    // What the cell shows; an amount cell keeps none (see `amount`).
    QString text;
    // An amount cell shows its figure through format_money with this symbol, formatted only
    // when it is shown, searched or exported: a general ledger of a year has some 150,000 rows.
    QString symbol;
    // The amount the text shows; none for a cell without one.
    std::optional<double> figure;
    CellColor foreground;  // invalid: the tree's own
    CellColor background;  // invalid: none
    bool amount = false;
    bool bold = false;
    bool italic = false;
    bool smaller = false;  // one point below the tree's text

    QString shown_text() const;
};

// An amount cell: the figure, shown with the symbol when the cell is shown.
ReportCell amount_cell(double amount, const QString& symbol, bool bold = false);

struct ReportRow {
    enum class Kind { Header, Account, Adjustment, Total };

    Kind kind = Kind::Account;
    std::vector<ReportCell> cells;  // one per column
    // An account row's trimmed chart code where the report keeps one (the trial balance).
    QString code;
    // The tick box's row number; -1 for a row without one.
    int tick = -1;
    // Set by the search.
    bool hidden = false;
    bool expanded = false;
    std::vector<ReportRow> children;
    // Rows below this one made at their first use (ensure_children) rather than with the report:
    // a year's general ledger has some 150,000 lines, of which a user opens a few accounts.
    // Set, `children` is empty and `deferred_count` says how many rows it will make.
    std::function<std::vector<ReportRow>()> make_children;
    int deferred_count = 0;

    QString text(int column) const;
    std::optional<double> figure(int column) const;
};

struct ReportTree {
    QStringList headers;
    // Columns the tree hides (the comparative columns without comparatives).
    QSet<int> hidden_columns;
    // The column whose item carries an account row's code (the general ledger's first).
    int code_column = 1;
    std::vector<ReportRow> rows;
    // Run before the deferred rows are all made (a search, an export, Expand All): the report
    // reads what they need in one go rather than row by row.
    std::function<void()> prepare_all_rows;
};

// A report row with `columns` empty cells.
ReportRow make_row(ReportRow::Kind kind, int columns);

// The rows below a row, made or not.
int child_count(const ReportRow& row);
// Makes a row's deferred rows; nothing for a row whose rows are made.
void ensure_children(ReportRow& row);
// Every deferred row of the tree, at any depth: for what reads every row (the search, exports).
void ensure_all_children(ReportTree& tree);
// What the tree's report does before all its deferred rows are made (ReportTree::prepare_all_rows).
void prepare_all_rows(ReportTree& tree);

// The columns of the trial balance and the profit and loss.
namespace column {
constexpr int kTick = 0;
constexpr int kAccount = 1;
constexpr int kDebit = 2;
constexpr int kCredit = 3;
constexpr int kCompareDebit = 4;
constexpr int kCompareCredit = 5;
constexpr int kVariance = 6;
constexpr int kCount = 7;
}  // namespace column

// A variance cell, shown also at nothing: red above zero, green below.
void put_variance(ReportRow& row, double variance, const QString& symbol);

// The headers of those seven columns: the tick box's and "Account", then "Debit" and "Credit";
// with comparatives "Current Debit", "Current Credit", "Compare Debit", "Compare Credit" and
// "Variance", without them the last three hidden.
void set_amount_columns(ReportTree& tree, bool comparatives);

// Below this an amount is nothing: binary noise left by adding up.
inline bool is_nothing(double amount) { return amount < 1e-9 && amount > -1e-9; }

// Whether the account (by trimmed code) has a debit or a credit in either trial balance.
inline bool has_figures(const TrialBalance& current, const TrialBalance& previous, const QString& code)
{
    const TrialBalanceEntry now = current.value(code);
    const TrialBalanceEntry then = previous.value(code);
    return !is_nothing(now.debit) || !is_nothing(now.credit) || !is_nothing(then.debit) || !is_nothing(then.credit);
}

// A drill-down opens only on a code made of digits.
bool is_digits_code(const QString& code);

// The search of every report tree: an empty text shows every row again; otherwise a row stays
// when the lower-cased texts of all its columns, each followed by a blank, hold the text, or
// when a row below it stays; a staying row that matches and has rows below it is expanded.
void filter_rows(ReportTree& tree, const QString& text);

// The top-level rows the search left visible: what the count labels show. With `column` set,
// rows whose text there is `except` (the general ledger's grand total) are not counted.
int visible_top_level_rows(const ReportTree& tree, int column = -1, const QString& except = QString());

// The row whose tick box carries the number, at any depth; null when none does.
const ReportRow* row_with_tick(const ReportTree& tree, int tick);

// The text of a ticked-rows bar: for the trial balance ("tb") the sums of the ticked rows'
// Debit and Credit figures and debits less credits, for the profit and loss ("pl") credits less
// debits; nothing with fewer than two ticked rows or for another report.
std::optional<QString> ticked_totals_text(const ReportTree& tree, const QSet<int>& ticks, const QString& table,
                                          const QString& symbol);

// The green or red box under a report that shows whether its debits equal its credits.
struct BalanceIndicator {
    QString text;
    QString style;
};
BalanceIndicator balance_indicator(bool balanced, double difference, const QString& symbol);

// The symbol of a currency: "£" for an empty code, one without a row or one with an empty symbol.
QString report_symbol(DatabaseService& db, const QString& code);
// The home currency's.
QString home_report_symbol(DatabaseService& db);

}  // namespace reports
