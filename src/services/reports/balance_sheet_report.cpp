/*
 * Builds the balance sheet as a tree of rows with totals, a balance indicator and console lines,
 * and works out which account a row opens. build_balance_sheet reads the trial balances in one
 * engine call and binds them, with the chart accounts, into a Sheet that the sections read. Each
 * section adds its unrounded figures to a Totals while it makes its rows, and the report's own
 * figures are rounded from those sums at the end. balance_sheet_drill_down works on a finished row
 * alone, from its stored code or its text.
 */
#include "services/reports/balance_sheet_report.h"

#include "core/amount_text.h"
#include "core/rounding.h"
#include "ledger/chart_accounts.h"
#include "ledger/ledger.h"
#include "services/reports/balance_sheet_check.h"
#include "services/reports/report_period.h"
#include "storage/database.h"

#include <QDate>
#include <QHash>

#include <cmath>
#include <optional>
#include <vector>

namespace reports {

namespace {

using namespace column;

const QColor kCategoryGrey(100, 100, 100);

// A chart account as the sections look it up: the code is trimmed to match the trial balance keys,
// while the category stays as stored and is compared exactly.
struct Account {
    QString code;  // trimmed
    QString name;  // as shown
    QString category;
    bool active = true;
};

// A figure on its side: `debit_side` figures show in Debit when positive, others in Credit.
void put_figure(ReportRow& row, int debit_column, double figure, bool debit_side, const QString& symbol, bool bold)
{
    // The cell is left without a figure, which CellSums::add later counts as zero.
    if (is_nothing(figure))
        return;
    const bool in_debit = debit_side ? figure > 0 : figure < 0;
    // Relies on each credit column standing directly after its debit column, for current and
    // comparative figures alike. On the debit side 50 goes to Debit and -50 goes to Credit as 50.
    ReportCell& cell = row.cells[static_cast<size_t>(in_debit ? debit_column : debit_column + 1)];
    cell.text = format_money(std::fabs(figure), symbol);
    // The cell keeps the size only; the sign is told by the column it stands in.
    cell.figure = std::fabs(figure);
    cell.bold = bold;
}

// Gives a heading without amounts, since the totals are known only after the rows below it have
// been made.
ReportRow heading_row(const QString& text, const QColor& colour)
{
    ReportRow row = make_row(ReportRow::Kind::Header, kCount);
    row.cells[kAccount].text = text;
    row.cells[kAccount].bold = true;
    row.cells[kAccount].foreground = colour;
    row.cells[kAccount].background = kLightBackground;
    return row;
}

// Account rows are bold in their current figures, section and category rows in all of them.
void fill_row(ReportRow& row, double current, double compare, bool debit_side, bool comparatives,
              const QString& symbol, bool heading)
{
    put_figure(row, kDebit, current, debit_side, symbol, true);
    if (comparatives) {
        put_figure(row, kCompareDebit, compare, debit_side, symbol, heading);
        // Both figures are already signed on the section's side, so a liability that grows from
        // 100 to 150 has a variance of 50.
        put_variance(row, current - compare, symbol);
        row.cells[kVariance].bold = heading;
    }
}

QString net_assets_text(double net_assets, const QString& symbol)
{
    // The minus becomes brackets after the symbol, so the size is passed on, not the negative
    // figure.
    if (net_assets < 0)
        return symbol + QLatin1Char('(') + format_amount(-net_assets) + QLatin1Char(')');
    return format_money(net_assets, symbol);
}

// Running sums, unrounded and signed on the section's side, so contrary balances reduce them.
struct Totals {
    double current = 0.0;
    double compare = 0.0;

    void add(double figure, double compare_figure)
    {
        current += figure;
        compare += compare_figure;
    }
};

// What every section of the sheet reads.
struct Sheet {
    // The members are references, so the accounts, trial balances and symbol must outlive the
    // Sheet; build_balance_sheet holds them as locals for that reason.
    const QVector<Account>& accounts;
    const TrialBalance& current;
    const TrialBalance& previous;
    const QString& symbol;
    bool comparatives = false;
};

// The code may be empty, as for the two computed equity rows; a drill-down then has to read it
// from the text.
ReportRow account_row(const Sheet& sheet, const QString& code, const QString& text, double figure,
                      double compare_figure, bool debit_side)
{
    ReportRow row = make_row(ReportRow::Kind::Account, kCount);
    row.code = code;
    row.cells[kAccount].text = text;
    row.cells[kAccount].bold = true;
    fill_row(row, figure, compare_figure, debit_side, sheet.comparatives, sheet.symbol, false);
    return row;
}

// The sums of a category's account cells as shown.
struct CellSums {
    double debit = 0.0;
    double credit = 0.0;
    double compare_debit = 0.0;
    double compare_credit = 0.0;

    // Cell figures are sizes without sign, so debits and credits pile up separately and do not
    // offset each other as they do in Totals.
    void add(const ReportRow& row)
    {
        debit += row.figure(kDebit).value_or(0.0);
        credit += row.figure(kCredit).value_or(0.0);
        compare_debit += row.figure(kCompareDebit).value_or(0.0);
        compare_credit += row.figure(kCompareCredit).value_or(0.0);
    }
};

// A liability category shows its accounts' Debit and Credit cells side by side.
void fill_side_by_side(ReportRow& category_row, const Sheet& sheet, const CellSums& sums, const Totals& totals)
{
    const auto put = [&](int column, double amount) {
        if (is_nothing(amount))
            return;
        ReportCell& cell = category_row.cells[static_cast<size_t>(column)];
        cell.text = format_money(amount, sheet.symbol);
        cell.figure = amount;
        cell.bold = true;
    };
    // A liability of 500 in credit beside one of 80 in debit shows 80 in Debit and 500 in Credit
    // here, while the section total grows by the net 420.
    put(kDebit, sums.debit);
    put(kCredit, sums.credit);
    if (sheet.comparatives) {
        put(kCompareDebit, sums.compare_debit);
        put(kCompareCredit, sums.compare_credit);
        // The variance needs the net totals, because the four column sums carry no sign.
        put_variance(category_row, totals.current - totals.compare, sheet.symbol);
        category_row.cells[kVariance].bold = true;
    }
}

// One category of a section with its accounts that have a figure; nothing when the chart has
// no active account in it and none of its inactive ones has a figure. Figures are signed on the
// section's side: debit minus credit for assets, credit minus debit otherwise.
std::optional<ReportRow> category_rows(const Sheet& sheet, const QString& category, bool assets, Totals& totals)
{
    // Turns the ledger's debit-positive balance to the section's side: a liability standing at
    // -300 becomes 300.
    const double sign = assets ? 1.0 : -1.0;
    bool any = false;
    ReportRow category_row = heading_row(category.toUpper(), kCategoryGrey);
    Totals category_totals;
    CellSums sums;
    for (const Account& account : sheet.accounts) {
        if (account.category != category || account.code.isEmpty())
            continue;
        // An active account keeps the category heading even when no account has a figure; an
        // inactive one counts only once it gets past the test below.
        any = any || account.active;
        const double figure = sign * sheet.current.value(account.code).balance();
        const double compare_figure = sign * sheet.previous.value(account.code).balance();
        // Both figures must be nothing to drop the row, so an account cleared since the
        // comparative period still shows its earlier balance. Without comparatives the previous
        // trial balance is empty and the current figure alone decides.
        if (is_nothing(figure) && is_nothing(compare_figure))
            continue;
        any = true;
        ReportRow row = account_row(sheet, account.code, account.code + QStringLiteral(" - ") + account.name, figure,
                                    compare_figure, assets);
        // The cells have to be read before the row is moved into the children below.
        sums.add(row);
        category_totals.add(figure, compare_figure);
        category_row.children.push_back(std::move(row));
    }
    // Leaves before the caller's totals are touched.
    if (!any)
        return std::nullopt;
    // Assets are netted into one side: accounts of 900 in debit and 100 in credit show 800 in
    // Debit.
    if (assets)
        fill_row(category_row, category_totals.current, category_totals.compare, true, sheet.comparatives,
                 sheet.symbol, true);
    else
        fill_side_by_side(category_row, sheet, sums, category_totals);
    totals.add(category_totals.current, category_totals.compare);
    return category_row;
}

// Shows the categories in the order given and counts just the accounts whose category equals one
// of them exactly. The totals must come in at zero, since the section row prints whatever they
// hold at the end.
ReportRow section_rows(const Sheet& sheet, const QString& title, const QStringList& categories, bool assets,
                       Totals& totals)
{
    ReportRow section_row = heading_row(title, kHeaderBlue);
    for (const QString& category : categories) {
        if (std::optional<ReportRow> row = category_rows(sheet, category, assets, totals))
            section_row.children.push_back(std::move(*row));
    }
    // Has to follow the loop, which is what fills the totals.
    fill_row(section_row, totals.current, totals.compare, assets, sheet.comparatives, sheet.symbol, true);
    return section_row;
}

// The year's figures that equity shows besides its accounts.
struct EquityResults {
    // Profits are positive here and losses negative, so equity_rows adds these figures without the
    // change of sign that account balances need. The comparative pair stays at zero when
    // comparatives are off.
    double retained = 0.0;
    double result = 0.0;
    double compare_retained = 0.0;
    double compare_result = 0.0;
};

// Equity: its accounts directly under the section, then retained earnings and the result.
ReportRow equity_rows(const Sheet& sheet, const EquityResults& results, Totals& totals)
{
    ReportRow equity_row = heading_row(QStringLiteral("EQUITY"), kHeaderBlue);
    for (const Account& account : sheet.accounts) {
        // The stored 7001 and 7002 accounts are passed over because the computed rows below take
        // their place; with both, the same earnings could be counted twice.
        if (account.category != QLatin1String("Equity and Reserves") || account.code.isEmpty() ||
            account.code == QLatin1String("7001") || account.code == QLatin1String("7002"))
            continue;
        const double figure = -sheet.current.value(account.code).balance();
        const double compare_figure = -sheet.previous.value(account.code).balance();
        if (is_nothing(figure) && is_nothing(compare_figure))
            continue;
        equity_row.children.push_back(account_row(sheet, account.code, account.code + QStringLiteral(" - ") + account.name,
                                                  figure, compare_figure, false));
        totals.add(figure, compare_figure);
    }
    for (const auto& [label, figure, compare_figure] :
         {std::make_tuple(QStringLiteral("7001 - Retained Earnings"), results.retained, results.compare_retained),
          std::make_tuple(QStringLiteral("7002 - Current Year Profit / (Loss)"), results.result,
                          results.compare_result)}) {
        // A result that is nothing now still gets its row when the comparative period had one, but
        // only while comparatives are shown.
        if (is_nothing(figure) && !(sheet.comparatives && !is_nothing(compare_figure)))
            continue;
        // No code is stored, so balance_sheet_drill_down takes it from the label's part before " -
        // "; a label in another form would change what the row opens.
        equity_row.children.push_back(account_row(sheet, QString(), label, figure, compare_figure, false));
        totals.add(figure, compare_figure);
    }
    fill_row(equity_row, totals.current, totals.compare, false, sheet.comparatives, sheet.symbol, true);
    return equity_row;
}

// Reads balanced, difference and net_assets, so these must be set before the call.
void set_indicator(BalanceSheetReport& report, const QString& symbol)
{
    const QString box = QStringLiteral("font-size: 12px; font-weight: bold; padding: 6px 12px; border-radius: 4px; "
                                       "margin: 4px 0;");
    if (report.balanced) {
        report.indicator_text = QStringLiteral("✓ Assets = Liabilities + Equity (Balanced) | Net Assets: ") +
                                net_assets_text(report.net_assets, symbol);
        report.indicator_style =
            QStringLiteral("QLabel { background-color: #d4edda; color: #155724; border: 1px solid #c3e6cb; ") + box +
            QStringLiteral(" }");
    } else {
        report.indicator_text = QStringLiteral("✗ Out of Balance: ") +
                                format_money(std::fabs(report.difference), symbol) +
                                QStringLiteral(" | Net Assets: ") + net_assets_text(report.net_assets, symbol) +
                                QStringLiteral(" (Click to investigate)");
        report.indicator_style =
            QStringLiteral("QLabel { background-color: #f8d7da; color: #721c24; border: 1px solid #f5c6cb; ") + box +
            QStringLiteral(" } QLabel:hover { background-color: #f1b0b7; }");
    }
}

// Console lines for a current-year result of nothing beside figures that should make one.
QStringList result_diagnostics(const BalanceSheetReport& report, const NetIncome& result,
                               const std::optional<NetIncome>& compare_income, const QString& from, const QString& to)
{
    QStringList lines;
    // Fires even when the sheet balances: revenue and expenses of 500 each give a result of zero
    // and are logged.
    if (std::fabs(result.net_income) < 0.01 && (result.total_revenue > 0.01 || result.total_expenses > 0.01)) {
        lines << QStringLiteral("DEBUG Balance Sheet 7002: revenue %1, expenses %2")
                     .arg(format_amount(result.total_revenue), format_amount(result.total_expenses));
        lines << QStringLiteral("DEBUG Balance Sheet 7002: period %1 to %2").arg(from, to);
    }
    // The longer report is for a sheet out of balance whose result is under a penny; otherwise the
    // lines gathered so far, perhaps none, are returned.
    if (report.balanced || std::fabs(result.net_income) >= 0.01)
        return lines;
    // The last line takes the result out of equity and subtracts the rest from net assets: net
    // assets of 1000 and equity of 900 with a result of 0 call for a profit of 100.
    lines << QStringLiteral("WARNING: Balance Sheet out of balance by ") + format_amount(report.difference)
          << QStringLiteral("  Net assets: ") + format_amount(report.net_assets) + QStringLiteral(", equity total: ") +
                 format_amount(report.equity)
          << QStringLiteral("  Revenue: ") + format_amount(result.total_revenue) + QStringLiteral(", expenses: ") +
                 format_amount(result.total_expenses) + QStringLiteral(", current-year result: ") +
                 format_amount(result.net_income)
          << QStringLiteral("  Period: ") + from + QStringLiteral(" to ") + to
          << (compare_income ? QStringLiteral("  Comparatives: on, income ") +
                                   format_amount(compare_income->total_revenue) + QStringLiteral(", expenses ") +
                                   format_amount(compare_income->total_expenses) + QStringLiteral(", result ") +
                                   format_amount(compare_income->net_income)
                             : QStringLiteral("  Comparatives: off"))
          << QStringLiteral("  Profit that would balance it: ") +
                 format_amount(round_money(report.net_assets - (report.equity - result.net_income)));
    return lines;
}

// Every account, active or not: an inactive one shows only with a figure.
QVector<Account> sheet_accounts(DatabaseService& db)
{
    QVector<Account> accounts;
    for (const ChartAccount& account : chart_accounts(db))
        accounts.append({account.code.trimmed(), account.shown_name(), account.category, account.active});
    return accounts;
}

}  // namespace

BalanceSheetReport build_balance_sheet(DatabaseService& db, const QString& from, const QString& to,
                                       bool period_balances_only, bool comparatives)
{
    BalanceSheetReport report;
    const QString symbol = home_report_symbol(db);
    const TextPeriod compare = comparative_period(from, to);

    LedgerEngine engine(db);
    // The trial balances are picked by index below: 0 to 2 are the current balances, retained
    // earnings and profit, and 3 to 5 the same for the comparative period. Inserting a window in
    // between would shift them.
    std::vector<TrialBalanceWindow> windows = {{from, to, period_balances_only, false},
                                               retained_earnings_window(from), period_profit_window(from, to)};
    if (comparatives) {
        windows.push_back({compare.from, compare.to, period_balances_only, true});
        windows.push_back(retained_earnings_window(compare.from));
        windows.push_back(period_profit_window(compare.from, compare.to));
    }
    const std::vector<TrialBalance> trial_balances = engine.get_trial_balances(windows);
    const TrialBalance empty;
    const QVector<Account> accounts = sheet_accounts(db);
    // Both choices for the previous balances are const objects of one type, so the reference binds
    // to the object itself; a temporary in place of the named empty one would force a copy.
    const Sheet sheet{accounts, trial_balances[0], comparatives ? trial_balances[3] : empty, symbol, comparatives};
    set_amount_columns(report.tree, comparatives);

    Totals assets;
    Totals liabilities;
    Totals equity;
    report.tree.rows.push_back(section_rows(sheet, QStringLiteral("ASSETS"),
                                            {QStringLiteral("Fixed Assets"), QStringLiteral("Accumulated Depreciation(BS)"),
                                             QStringLiteral("Bank & Cash"), QStringLiteral("Current Assets")},
                                            true, assets));
    report.tree.rows.push_back(section_rows(sheet, QStringLiteral("LIABILITIES"),
                                            {QStringLiteral("Current Liabilities"), QStringLiteral("Long Term Liabilities")},
                                            false, liabilities));
    const NetIncome result = engine.net_income_of(trial_balances[2]);
    // Left empty without comparatives, which is also how result_diagnostics knows to report them
    // as off.
    const std::optional<NetIncome> compare_income =
        comparatives ? std::optional<NetIncome>(engine.net_income_of(trial_balances[5])) : std::nullopt;
    EquityResults results;
    results.retained = engine.net_income_of(trial_balances[1]).net_income;
    results.result = result.net_income;
    // Indexes 3 to 5 exist only with comparatives, hence the test before the read.
    results.compare_retained = comparatives ? engine.net_income_of(trial_balances[4]).net_income : 0.0;
    results.compare_result = compare_income ? compare_income->net_income : 0.0;
    report.tree.rows.push_back(equity_rows(sheet, results, equity));
    for (ReportRow& row : report.tree.rows)
        row.expanded = true;

    report.assets = round_money(assets.current);
    report.liabilities = round_money(liabilities.current);
    report.equity = round_money(equity.current);
    // Rounded from the raw sums, not from the rounded figures above: assets of 10.004 and
    // liabilities of 5.006 show as 10.00 and 5.01, yet net assets are 5.00, not 4.99.
    report.net_assets = round_money(assets.current - liabilities.current);
    report.difference = round_money(assets.current - liabilities.current - equity.current);
    report.current_year_result = round_money(result.net_income);
    // Up to two pennies pass as balanced. The tiny extra keeps a difference of exactly 0.02 from
    // failing on its binary representation; 0.03 is out of balance.
    report.balanced = std::fabs(report.difference) <= 0.02 + 1e-9;
    set_indicator(report, symbol);
    report.diagnostics = result_diagnostics(report, result, compare_income, from, to);
    return report;
}

std::optional<DrillDownTarget> balance_sheet_drill_down(const ReportRow& row, bool top_level)
{
    // A category heading without account rows passes this test. With no code stored and neither a
    // dash nor a leading digit in its text, it reaches the last check with an empty code.
    if (top_level || !row.children.empty())
        return std::nullopt;
    const QString text = row.text(kAccount);
    QString code = row.code.trimmed();
    QString name;
    if (!code.isEmpty()) {
        // Only the first dash separates code and name, so "1200 - Bank - Main" gives the name
        // "Bank - Main". The stored code is kept whatever the text says.
        const int dash = text.indexOf(QStringLiteral(" - "));
        name = dash >= 0 ? text.mid(dash + 3).trimmed() : text;
    } else {
        if (text.isEmpty() || text.startsWith(QStringLiteral("TOTAL"), Qt::CaseInsensitive))
            return std::nullopt;
        const int dash = text.indexOf(QStringLiteral(" - "));
        // "7001 - Retained Earnings" splits into 7001 and "Retained Earnings".
        if (dash >= 0) {
            code = text.left(dash).trimmed();
            name = text.mid(dash + 3).trimmed();
        } else if (text.at(0).isDigit()) {
            // Without a dash the first blank separates them: "1200 Bank Current" gives 1200 and
            // "Bank Current".
            code = text.section(QLatin1Char(' '), 0, 0);
            name = text.section(QLatin1Char(' '), 1).trimmed();
        }
    }
    // Both routes end here, so a stored code must meet the same condition as one read from the
    // text.
    if (!is_digits_code(code))
        return std::nullopt;
    return DrillDownTarget{code, name};
}

}  // namespace reports
