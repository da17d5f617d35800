/*
 * Builds the profit and loss tree from trial balances and turns a clicked account row back into a
 * drill-down target. The build first reads the shown categories, then the current and, if asked
 * for, comparative trial balance, and sorts the accounts into categories. Each category becomes a
 * header whose net is summed from its account rows, while the bottom rows come from the engine's
 * net income of the same trial balances. One row counter runs through the categories, so they must
 * be built in display order. Variances read figures already in the cells, so they come after the
 * amounts. The drill-down relies on the "code - name" text that the account rows are given.
 */
#include "services/reports/profit_loss_report.h"

#include "services/reports/report_period.h"
#include "storage/database.h"
#include "ledger/chart_accounts.h"
#include "ledger/ledger.h"
#include "storage/money.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace reports {

namespace {

using column::kAccount;
using column::kCompareCredit;
using column::kCompareDebit;
using column::kCredit;
using column::kDebit;
constexpr int kColumns = column::kCount;

// These names are compared letter for letter with the category names in the database and in the
// chart of accounts. A category spelt differently there drops out of the report.
const QString kIncome = QStringLiteral("Income");
const QString kAdminExpenses = QStringLiteral("Admin Expenses");
const QString kFinanceCost = QStringLiteral("Finance Cost");
const QString kForex = QStringLiteral("Forex Gain/Loss");
const QString kTaxation = QStringLiteral("Taxation(P&L)");
const QString kFxCode = QStringLiteral("2044");

// Used only to test membership. The order on screen comes from display_order in the database, not
// from this list.
const QStringList kProfitAndLossCategories = {kIncome,       QStringLiteral("Cost of Sale"),
                                              kAdminExpenses, QStringLiteral("Depreciation(P&L)"),
                                              kFinanceCost,   kForex,
                                              kTaxation};

// The code is kept as the chart gives it, so each trial balance lookup trims it first.
struct Account {
    QString code;
    QString name;
};

// An amount in a cell, the cell left empty at nothing.
void put(ReportRow& row, int column, double amount, const QString& symbol)
{
    // The figure stays unset as well as the text, so the cell later counts as 0.0 when rows are
    // summed or compared.
    if (is_nothing(amount))
        return;
    ReportCell& cell = row.cells[static_cast<size_t>(column)];
    cell.figure = amount;
    cell.text = format_money(amount, symbol);
}

// A net credit on the credit side, a net debit as its size on the debit side.
void put_credit_net(ReportRow& row, int debit_column, double credit_net, const QString& symbol)
{
    // Counts on the credit column standing directly after its debit column. A net of -75 is
    // written as 75 on the debit side, and +75 as 75 on the credit side. A net of zero goes to the
    // credit branch, where put leaves the cell empty.
    if (credit_net >= 0)
        put(row, debit_column + 1, credit_net, symbol);
    else
        put(row, debit_column, -credit_net, symbol);
}

double figure(const ReportRow& row, int column) { return row.figure(column).value_or(0.0); }

// (Credit - Debit) - (Compare Credit - Compare Debit): positive when the net credit grew.
void put_row_variance(ReportRow& row, const QString& symbol)
{
    // Works on the cells, so both periods must be in the row before this runs. With a debit of 100
    // now and 150 in the comparative period it gives (0 - 100) - (0 - 150) = 50, so a smaller
    // expense counts as an improvement.
    put_variance(row,
                 (figure(row, kCredit) - figure(row, kDebit)) - (figure(row, kCompareCredit) - figure(row, kCompareDebit)),
                 symbol);
}

ReportRow bottom_row(const QString& label)
{
    ReportRow row = make_row(ReportRow::Kind::Total, kColumns);
    row.cells[kAccount].text = label;
    row.cells[kAccount].background = kLightBackground;
    for (ReportCell& cell : row.cells)
        cell.bold = true;
    return row;
}

// The profit-and-loss categories that are active, in display order.
QStringList shown_categories(DatabaseService& db)
{
    QStringList categories;
    // A name that occurs twice is taken once, at its first place in the order. Otherwise its
    // accounts would be listed under two headers.
    db.query_each(QStringLiteral("SELECT name FROM coa_categories WHERE is_active = 1 ORDER BY display_order"), {},
                  [&categories](const RowView& row) {
                      const QString name = row.text(0);
                      if (kProfitAndLossCategories.contains(name) && !categories.contains(name))
                          categories << name;
                  });
    return categories;
}

// The accounts of each profit-and-loss category, by code: the active ones, and the inactive
// ones that hold figures in either trial balance.
QHash<QString, QVector<Account>> category_accounts(DatabaseService& db, const QStringList& categories,
                                                   const TrialBalance& current, const TrialBalance& previous)
{
    // Keyed by category name and filled even for categories that are not shown. The caller picks
    // out the shown ones, so lists under other names never reach the report.
    QHash<QString, QVector<Account>> lists;
    std::optional<std::pair<Account, QString>> fx_account;
    for (const ChartAccount& chart : chart_accounts(db)) {
        // An inactive account with figures has to stay, because the bottom rows are taken from the
        // whole trial balance and its amount would otherwise have no row of its own.
        if (!chart.active && !has_figures(current, previous, chart.code.trimmed()))
            continue;
        const Account account{chart.code, chart.shown_name()};
        if (kProfitAndLossCategories.contains(chart.category))
            lists[chart.category].append(account);
        // Remembered whatever its category, even one outside profit and loss, since the steps
        // below may move it. The comparison is exact, so a code with blanks around it is not taken
        // for this account.
        if (account.code == kFxCode)
            fx_account = std::make_pair(account, chart.category);
    }
    // 2044 outside Admin Expenses, Finance Cost and a Forex Gain/Loss category of its own is
    // listed (and counted) once, last under Admin Expenses.
    if (!fx_account)
        return lists;
    const QString& category = fx_account->second;
    // Its own forex category counts only when that category is shown. If it is not, the account
    // would sit in a list nobody displays, so it moves to Admin Expenses instead.
    const bool stays = category == kAdminExpenses || category == kFinanceCost ||
                       (category == kForex && categories.contains(kForex));
    if (stays)
        return lists;
    // Takes the account out of its old list before it is appended to the other, so that it cannot
    // appear under both. A category outside profit and loss has no list here, and then only the
    // append happens.
    if (lists.contains(category)) {
        QVector<Account>& own = lists[category];
        own.erase(std::remove_if(own.begin(), own.end(), [](const Account& a) { return a.code == kFxCode; }),
                  own.end());
    }
    lists[kAdminExpenses].append(fx_account->first);
    return lists;
}

// The figures the rows come from and how they show.
struct Figures {
    // Held by reference, as is the symbol. The trial balances and the text must outlive this
    // struct, which is why build_profit_loss keeps them in locals of its own.
    const TrialBalance& current;
    const TrialBalance& previous;
    bool comparatives = false;
    const QString& symbol;
};

ReportRow account_row(const Figures& figures, const Account& account, const TrialBalanceEntry& now,
                      const TrialBalanceEntry& then, int tick)
{
    const QString& symbol = figures.symbol;
    ReportRow row = make_row(ReportRow::Kind::Account, kColumns);
    row.tick = tick;
    row.cells[kAccount].text = account.code + QStringLiteral(" - ") + account.name;
    // Only the net of the two sides is shown, on one side. With a debit of 120 and a credit of 20
    // the debit cell gets 100, and the credit cell gets max(0, -100) = 0 and stays empty.
    put(row, kDebit, std::max(0.0, now.debit - now.credit), symbol);
    put(row, kCredit, std::max(0.0, now.credit - now.debit), symbol);
    row.cells[kCredit].foreground = kRed;
    if (figures.comparatives) {
        put(row, kCompareDebit, std::max(0.0, then.debit - then.credit), symbol);
        put(row, kCompareCredit, std::max(0.0, then.credit - then.debit), symbol);
        row.cells[kCompareCredit].foreground = kRed;
        put_row_variance(row, symbol);
    }
    return row;
}

// A category with its accounts that have a figure in either period, and its net.
ReportRow category_rows(const Figures& figures, const QString& category, const QVector<Account>& accounts,
                        int& row_number)
{
    ReportRow header = make_row(ReportRow::Kind::Header, kColumns);
    header.cells[kAccount].text = category.toUpper();
    header.cells[kAccount].foreground = kHeaderBlue;
    for (ReportCell& cell : header.cells)
        cell.bold = true;
    double debits = 0.0, credits = 0.0, compare_debits = 0.0, compare_credits = 0.0;
    for (const Account& account : accounts) {
        const TrialBalanceEntry now = figures.current.value(account.code.trimmed());
        const TrialBalanceEntry then = figures.previous.value(account.code.trimmed());
        // An account is left out only when both periods are nothing. The number is taken after
        // this test, so skipped accounts leave no gap in the numbering.
        if (is_nothing(now.balance()) && is_nothing(then.balance()))
            continue;
        ReportRow row = account_row(figures, account, now, then, row_number++);
        // Sums what the row itself holds, so the header agrees with the lines below it. Without
        // comparatives those cells are unset and both compare sums stay 0.
        debits += figure(row, kDebit);
        credits += figure(row, kCredit);
        compare_debits += figure(row, kCompareDebit);
        compare_credits += figure(row, kCompareCredit);
        header.children.push_back(std::move(row));
    }
    // A category whose accounts were all skipped keeps its bare header, without figures.
    if (!header.children.empty()) {
        put_credit_net(header, kDebit, credits - debits, figures.symbol);
        if (figures.comparatives) {
            put_credit_net(header, kCompareDebit, compare_credits - compare_debits, figures.symbol);
            put_row_variance(header, figures.symbol);
        }
    }
    return header;
}

// Total expenses, the profit before tax, the taxation and the profit after tax: expenses and
// taxation on the debit side, a net credit (a rebate, a tax refund) on the other.
std::vector<ReportRow> bottom_rows(const NetIncome& income, const std::optional<NetIncome>& compare_income,
                                   const QString& symbol)
{
    // Takes a function that gives the amount as a net credit, so costs are passed in negated.
    // Total expenses of 800 become -800 and land as 800 on the debit side, while expenses of -50
    // become +50 and land on the credit side.
    const auto row_of = [&](const QString& label, const std::function<double(const NetIncome&)>& credit_net) {
        ReportRow row = bottom_row(label);
        put_credit_net(row, kDebit, round_money(credit_net(income)), symbol);
        if (compare_income)
            put_credit_net(row, kCompareDebit, round_money(credit_net(*compare_income)), symbol);
        return row;
    };
    std::vector<ReportRow> rows;
    rows.push_back(row_of(QStringLiteral("Total Expenses"), [](const NetIncome& n) { return -n.total_expenses; }));
    rows.push_back(
        row_of(QStringLiteral("Profit / (Loss) Before Tax"), [](const NetIncome& n) { return n.profit_before_tax(); }));
    rows.push_back(row_of(QStringLiteral("Taxation(P&L)"), [](const NetIncome& n) { return -n.taxation; }));
    rows.push_back(row_of(QStringLiteral("Profit / (Loss) After Tax"), [](const NetIncome& n) { return n.net_income; }));
    // Picks the two profit rows by position, so adding or reordering rows above means changing
    // these indices.
    for (ReportRow* row : {&rows[1], &rows[3]}) {
        row->cells[kCredit].foreground = kGreen;
        row->cells[kDebit].foreground = kRed;
        if (compare_income) {
            row->cells[kCompareCredit].foreground = kGreen;
            row->cells[kCompareDebit].foreground = kRed;
        }
    }
    if (compare_income) {
        for (ReportRow& row : rows)
            put_row_variance(row, symbol);
    }
    return rows;
}

}  // namespace

ReportTree build_profit_loss(DatabaseService& db, const QString& from, const QString& to, bool comparatives)
{
    const QStringList categories = shown_categories(db);

    LedgerEngine engine(db);
    const TextPeriod compare = comparative_period(from, to);
    std::vector<TrialBalanceWindow> windows = {{from, to, true, true}};
    if (comparatives)
        windows.push_back({compare.from, compare.to, true, true});
    // The windows and the results are matched by position: the front is the current period and the
    // back the comparative one. With a single window both ends are the same trial balance, so the
    // empty one below stands in for the comparatives.
    const std::vector<TrialBalance> trial_balances = engine.get_trial_balances(windows);
    const TrialBalance no_comparatives;
    const QString symbol = home_report_symbol(db);
    const Figures figures{trial_balances.front(), comparatives ? trial_balances.back() : no_comparatives,
                          comparatives, symbol};
    const QHash<QString, QVector<Account>> lists = category_accounts(db, categories, figures.current, figures.previous);

    ReportTree tree;
    set_amount_columns(tree, comparatives);
    int row_number = 0;
    for (const QString& category : categories) {
        const QVector<Account> accounts = lists.value(category);
        // A category without accounts gets no header at all, unlike one whose accounts merely have
        // no figures.
        if (!accounts.isEmpty())
            tree.rows.push_back(category_rows(figures, category, accounts, row_number));
    }
    // Every bottom row is the engine's profit of the very trial balance the rows come from, so
    // the report's own lines add up to the profit the balance sheet, the dashboard and the
    // closing take.
    const std::optional<NetIncome> compare_income =
        comparatives ? std::optional<NetIncome>(engine.net_income_of(figures.previous)) : std::nullopt;
    for (ReportRow& row : bottom_rows(engine.net_income_of(figures.current), compare_income, symbol))
        tree.rows.push_back(std::move(row));
    return tree;
}

std::optional<DrillDownTarget> profit_loss_drill_down(const ReportRow& row, bool top_level)
{
    // A category header without children has no child rows to tell it from an account, so the
    // top-level flag is what rules it out.
    if (top_level || !row.children.empty())
        return std::nullopt;
    const QString text = row.text(kAccount);
    if (text.isEmpty() || text.startsWith(QStringLiteral("TOTAL"), Qt::CaseInsensitive))
        return std::nullopt;
    QString code;
    QString name;
    // Splits at the first separator only, so "1000 - Bank - Main" gives the code "1000" and the
    // name "Bank - Main".
    const int dash = text.indexOf(QStringLiteral(" - "));
    if (dash >= 0) {
        code = text.left(dash);
        name = text.mid(dash + 3);
    } else if (text.at(0).isDigit()) {
        const int blank = text.indexOf(QLatin1Char(' '));
        code = blank >= 0 ? text.left(blank) : text;
        name = blank >= 0 ? text.mid(blank + 1) : QString();
    }
    code = code.trimmed();
    if (!is_digits_code(code))
        return std::nullopt;
    return DrillDownTarget{code, name};
}

}  // namespace reports
