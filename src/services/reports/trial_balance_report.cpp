/*
 * Builds the trial balance as a tree of display rows and picks what a double-click on a row opens.
 * One engine call gives the figures for the period and, when wanted, the comparative one; they are
 * joined to the chart of accounts, sorted and walked once. In that walk an account feeds two
 * separate sums: the grand totals from its raw net, and its category's header from the cells just
 * written. A header is filled when the next category starts or the walk ends, and the total row
 * comes last because it needs the finished totals.
 */
#include "services/reports/trial_balance_report.h"

#include "services/reports/report_period.h"
#include "core/console.h"
#include "storage/database.h"
#include "core/error_text.h"
#include "ledger/chart_accounts.h"
#include "ledger/ledger.h"

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

using column::kAccount;
using column::kCompareCredit;
using column::kCompareDebit;
using column::kCredit;
using column::kDebit;
constexpr int kColumns = column::kCount;

// Both nets are signed: above zero is a debit balance, below zero a credit one. put_net and
// SideTotals::add choose the side by that sign.
struct Account {
    QString code;
    QString name;
    QString category;
    double net = 0.0;
    double compare_net = 0.0;
};

// A net on the side it falls: the Debit cell when positive, the Credit cell (as its size) when
// negative, both empty at nothing.
void put_net(ReportRow& row, int debit_column, double net, const QString& symbol)
{
    // Leaves both cells without a figure; the header sums later read such cells as zero through
    // value_or.
    if (is_nothing(net))
        return;
    // Relies on each Credit column standing directly after its Debit column: -250 with kDebit
    // writes 250 into kCredit, and with kCompareDebit into kCompareCredit.
    const int column = net > 0 ? debit_column : debit_column + 1;
    ReportCell& cell = row.cells[static_cast<size_t>(column)];
    cell.figure = std::fabs(net);
    cell.text = format_money(std::fabs(net), symbol);
}

void set_bold_amounts(ReportRow& row)
{
    for (int column = kDebit; column < kColumns; ++column)
        row.cells[static_cast<size_t>(column)].bold = true;
}

// The accounts, active or not, with a figure in either period, by category and code.
std::vector<Account> listed_accounts(DatabaseService& db, const TrialBalance& current, const TrialBalance& previous)
{
    std::vector<Account> accounts;
    for (const ChartAccount& account : chart_accounts(db)) {
        const QString code = account.code.trimmed();
        if (code.isEmpty())
            continue;
        if (!has_figures(current, previous, code))
            continue;
        accounts.push_back({code, account.shown_name(), account.category, current.value(code).balance(),
                            previous.value(code).balance()});
    }
    // build_trial_balance starts a new header whenever the category changes, so a category's
    // accounts must stand together or it would be listed twice. Codes compare as text, so "1000"
    // comes before "200".
    std::stable_sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) {
        return a.category != b.category ? a.category < b.category : a.code < b.code;
    });
    return accounts;
}

// The unrealised exchange adjustments at To; none when they cannot be worked out.
FxRevaluations fx_adjustments(LedgerEngine& engine, const QString& to)
{
    // A failure here costs only the adjustment rows; the rest of the report is still built.
    try {
        return engine.calculate_unrealized_fx_adjustments(to);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("FX adjustment calculation failed: ") + error_text(error));
        return {};
    }
}

// The sides of every account's net, listed or not.
struct SideTotals {
    double debit = 0.0;
    double credit = 0.0;
    double compare_debit = 0.0;
    double compare_credit = 0.0;

    void add(const Account& account)
    {
        // An account counts on one side per period: a net of -80 adds 80 to credit and nothing to
        // debit. The is_nothing test is the one put_net uses, so an amount too small to show is
        // not totalled either.
        debit += account.net > 0 && !is_nothing(account.net) ? account.net : 0.0;
        credit += account.net < 0 && !is_nothing(account.net) ? -account.net : 0.0;
        compare_debit += account.compare_net > 0 && !is_nothing(account.compare_net) ? account.compare_net : 0.0;
        compare_credit += account.compare_net < 0 && !is_nothing(account.compare_net) ? -account.compare_net : 0.0;
    }
};

ReportRow category_row(const QString& category)
{
    ReportRow row = make_row(ReportRow::Kind::Header, kColumns);
    row.cells[kAccount].text = category.toUpper();
    row.cells[kAccount].bold = true;
    row.cells[kAccount].foreground = kHeaderBlue;
    // Set while the cells are still empty; put_net later writes only figure and text, so the bold
    // stays.
    set_bold_amounts(row);
    return row;
}

// A category's net of its accounts' cells as shown, and its variance.
void fill_category(ReportRow& row, double net, double compare_net, bool comparatives, const QString& symbol)
{
    // A category shows one side only: accounts at 300 debit and 100 credit give 200 under Debit.
    put_net(row, kDebit, net, symbol);
    if (comparatives) {
        put_net(row, kCompareDebit, compare_net, symbol);
        put_variance(row, net - compare_net, symbol);
    }
}

// The account's temporary unrealised-exchange row, shown for information only: it counts in
// no total and in no balance check.
std::optional<ReportRow> fx_row(const FxRevaluations& adjustments, const QString& code, const QString& to,
                                const QString& symbol)
{
    // `code` arrives trimmed from listed_accounts, so the other side is trimmed to match. Should
    // several adjustments carry one code, the first alone gets a row.
    const auto adjustment = std::find_if(adjustments.begin(), adjustments.end(),
                                         [&](const FxRevaluation& r) { return r.coa_code.trimmed() == code; });
    if (adjustment == adjustments.end())
        return std::nullopt;
    ReportRow fx = make_row(ReportRow::Kind::Adjustment, kColumns);
    ReportCell& text = fx.cells[kAccount];
    text.text = QStringLiteral("  └─ FX Adjustment @ ") + to + QStringLiteral(" (") + adjustment->currency +
                QStringLiteral(") [Temporary]");
    text.italic = true;
    text.smaller = true;
    text.foreground = kGrey;
    ReportCell& amount = fx.cells[adjustment->adjustment > 0 ? kCredit : kDebit];
    amount.figure = std::fabs(adjustment->adjustment);
    amount.text = format_money(std::fabs(adjustment->adjustment), symbol);
    return fx;
}

ReportRow account_row(const Account& account, int tick, bool comparatives, const QString& symbol)
{
    ReportRow row = make_row(ReportRow::Kind::Account, kColumns);
    row.code = account.code;
    row.tick = tick;
    // trial_balance_drill_down cuts the name out of this text at the " - ", so the two must change
    // together.
    row.cells[kAccount].text = account.code + QStringLiteral(" - ") + account.name;
    put_net(row, kDebit, account.net, symbol);
    row.cells[kCredit].foreground = kRed;
    if (comparatives) {
        put_net(row, kCompareDebit, account.compare_net, symbol);
        row.cells[kCompareCredit].foreground = kRed;
        // Taken from the signed nets, so a move from 100 debit to 50 credit is a variance of -150.
        put_variance(row, account.net - account.compare_net, symbol);
    }
    return row;
}

ReportRow total_row(const TrialBalanceReport& report, const SideTotals& totals, bool comparatives,
                    const QString& symbol)
{
    ReportRow total = make_row(ReportRow::Kind::Total, kColumns);
    ReportCell& label = total.cells[kAccount];
    label.text = report.balanced ? QStringLiteral("TOTAL ✓ (Dr = Cr)")
                                 : QStringLiteral("TOTAL ✗ (Dr ≠ Cr by ") + format_money(report.difference, symbol) +
                                       QLatin1Char(')');
    label.bold = true;
    label.background = kLightBackground;
    label.foreground = report.balanced ? kBalancedGreen : kRed;
    // Unlike put_net, this writes a zero amount too.
    auto put = [&](int column, double amount) {
        total.cells[static_cast<size_t>(column)].figure = amount;
        total.cells[static_cast<size_t>(column)].text = format_money(amount, symbol);
    };
    put(kDebit, totals.debit);
    put(kCredit, totals.credit);
    if (comparatives) {
        put(kCompareDebit, totals.compare_debit);
        put(kCompareCredit, totals.compare_credit);
        // Compares the two periods' imbalances, not their sizes: when both periods balance the
        // variance is zero, however much the totals differ.
        put_variance(total, (totals.debit - totals.credit) - (totals.compare_debit - totals.compare_credit), symbol);
    }
    set_bold_amounts(total);
    return total;
}

}  // namespace

TrialBalanceReport build_trial_balance(DatabaseService& db, const QString& from, const QString& to,
                                       bool period_balances_only, bool comparatives)
{
    LedgerEngine engine(db);
    const TextPeriod compare = comparative_period(from, to);
    // The current window goes first and the comparative one second; front() and back() below
    // depend on that order. With one window back() would be the current figures again, hence the
    // empty balance passed in its place.
    std::vector<TrialBalanceWindow> windows = {{from, to, period_balances_only, false}};
    if (comparatives)
        windows.push_back({compare.from, compare.to, period_balances_only, true});
    const std::vector<TrialBalance> figures = engine.get_trial_balances(windows);
    const TrialBalance no_comparatives;
    const FxRevaluations adjustments = fx_adjustments(engine, to);
    const std::vector<Account> accounts =
        listed_accounts(db, figures.front(), comparatives ? figures.back() : no_comparatives);

    const QString symbol = home_report_symbol(db);
    TrialBalanceReport report;
    ReportTree& tree = report.tree;
    set_amount_columns(tree, comparatives);

    SideTotals totals;
    int row_number = 0;
    QString category;
    // Points into tree.rows, where a push_back may move the rows. The old header is therefore
    // filled before the next one is pushed, and the pointer is taken afresh after it.
    ReportRow* header = nullptr;
    double header_net = 0.0, header_compare = 0.0;
    for (const Account& account : accounts) {
        // Every account counts in the totals; one without a category is not listed.
        totals.add(account);
        if (account.category.isEmpty())
            continue;
        if (!header || account.category != category) {
            if (header)
                fill_category(*header, header_net, header_compare, comparatives, symbol);
            category = account.category;
            tree.rows.push_back(category_row(account.category));
            header = &tree.rows.back();
            header_net = header_compare = 0.0;
            ++row_number;
        }
        // Headers use up a number as well, adjustment rows do not: a first category with two
        // accounts gives them ticks 1 and 2, and the next category's first account gets 4.
        ReportRow row = account_row(account, row_number++, comparatives, symbol);
        header_net += row.figure(kDebit).value_or(0.0) - row.figure(kCredit).value_or(0.0);
        header_compare += row.figure(kCompareDebit).value_or(0.0) - row.figure(kCompareCredit).value_or(0.0);
        if (std::optional<ReportRow> fx = fx_row(adjustments, account.code, to, symbol))
            row.children.push_back(std::move(*fx));
        header->children.push_back(std::move(row));
    }
    // The last category has no successor to trigger its filling; with no account listed there is
    // no header at all.
    if (header)
        fill_category(*header, header_net, header_compare, comparatives, symbol);

    // Only the current period is judged. The margin absorbs floating-point drift: 0.004 apart
    // still balances, 0.02 does not. total_row reads both fields, so they are set before it runs.
    report.difference = std::fabs(totals.debit - totals.credit);
    report.balanced = report.difference < 0.01;
    const BalanceIndicator indicator = balance_indicator(report.balanced, report.difference, symbol);
    report.indicator_text = indicator.text;
    report.indicator_style = indicator.style;
    tree.rows.push_back(total_row(report, totals, comparatives, symbol));
    return report;
}

std::optional<DrillDownTarget> trial_balance_drill_down(const ReportRow& row, bool top_level)
{
    // Headers and the total are top-level rows; a bank account with an adjustment row below it has
    // a child and so opens nothing either.
    if (top_level || !row.children.empty())
        return std::nullopt;
    const QString code = row.code.trimmed();
    if (!is_digits_code(code))
        return std::nullopt;
    const QString text = row.text(kAccount);
    // Only the first separator counts, so "4000 - Sales - Export" gives "Sales - Export". Text
    // without one is used whole.
    const int dash = text.indexOf(QStringLiteral(" - "));
    return DrillDownTarget{code, dash >= 0 ? text.mid(dash + 3) : text};
}

}  // namespace reports
