#include "services/reports/balance_sheet_report.h"

#include "core/amount_text.h"
#include "core/rounding.h"
#include "ledger/ledger.h"
#include "services/reports/balance_sheet_check.h"
#include "services/reports/report_period.h"
#include "storage/database.h"

#include <QDate>
#include <QHash>

#include <cmath>
#include <vector>

namespace reports {

namespace {

using namespace column;

const QColor kCategoryGrey(100, 100, 100);

struct Account {
    QString code;  // trimmed
    QString name;
    QString category;
};

// A figure on its side: `debit_side` figures show in Debit when positive, others in Credit.
void put_figure(ReportRow& row, int debit_column, double figure, bool debit_side, const QString& symbol, bool bold)
{
    if (is_nothing(figure))
        return;
    const bool in_debit = debit_side ? figure > 0 : figure < 0;
    ReportCell& cell = row.cells[static_cast<size_t>(in_debit ? debit_column : debit_column + 1)];
    cell.text = format_money(std::fabs(figure), symbol);
    cell.figure = std::fabs(figure);
    cell.bold = bold;
}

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
        put_variance(row, current - compare, symbol);
        row.cells[kVariance].bold = heading;
    }
}

QString net_assets_text(double net_assets, const QString& symbol)
{
    if (net_assets < 0)
        return symbol + QLatin1Char('(') + format_amount(-net_assets) + QLatin1Char(')');
    return format_money(net_assets, symbol);
}

}  // namespace

BalanceSheetReport build_balance_sheet(DatabaseService& db, const QString& from, const QString& to,
                                       bool period_balances_only, bool comparatives)
{
    BalanceSheetReport report;
    const QString symbol = home_report_symbol(db);
    const TextPeriod compare = comparative_period(from, to);

    LedgerEngine engine(db);
    std::vector<TrialBalanceWindow> windows = {{from, to, period_balances_only, false},
                                               retained_earnings_window(from), period_profit_window(from, to)};
    if (comparatives) {
        windows.push_back({compare.from, compare.to, period_balances_only, true});
        windows.push_back(retained_earnings_window(compare.from));
        windows.push_back(period_profit_window(compare.from, compare.to));
    }
    const std::vector<TrialBalance> trial_balances = engine.get_trial_balances(windows);
    const TrialBalance& current = trial_balances[0];
    const TrialBalance empty;
    const TrialBalance& previous = comparatives ? trial_balances[3] : empty;

    QVector<Account> accounts;
    db.query_each(QStringLiteral("SELECT code, name, category FROM chart_of_accounts WHERE is_active = 1 ORDER BY code"),
                  {}, [&](const RowView& row) { accounts.append({row.text(0).trimmed(), row.text(1), row.text(2)}); });

    set_amount_columns(report.tree, comparatives);
    const auto balance_of = [](const TrialBalance& tb, const QString& code) { return tb.value(code).balance(); };

    // One section: its categories (none for equity) with their accounts. Figures are signed on
    // the section's side: debit minus credit for assets, credit minus debit otherwise.
    struct Totals {
        double current = 0.0;
        double compare = 0.0;
    };
    const auto section = [&](const QString& title, const QStringList& categories, bool assets) {
        ReportRow section_row = heading_row(title, kHeaderBlue);
        Totals totals;
        const double sign = assets ? 1.0 : -1.0;
        for (const QString& category : categories) {
            QVector<const Account*> members;
            for (const Account& account : accounts)
                if (account.category == category && !account.code.isEmpty())
                    members.append(&account);
            if (members.isEmpty())
                continue;
            ReportRow category_row = heading_row(category.toUpper(), kCategoryGrey);
            Totals category_totals;
            double debit_cells = 0.0, credit_cells = 0.0, compare_debit_cells = 0.0, compare_credit_cells = 0.0;
            for (const Account* account : members) {
                const double figure = sign * balance_of(current, account->code);
                const double compare_figure = sign * balance_of(previous, account->code);
                if (is_nothing(figure) && is_nothing(compare_figure))
                    continue;
                ReportRow row = make_row(ReportRow::Kind::Account, kCount);
                row.code = account->code;
                row.cells[kAccount].text = account->code + QStringLiteral(" - ") + account->name;
                row.cells[kAccount].bold = true;
                fill_row(row, figure, compare_figure, assets, comparatives, symbol, false);
                debit_cells += row.figure(kDebit).value_or(0.0);
                credit_cells += row.figure(kCredit).value_or(0.0);
                compare_debit_cells += row.figure(kCompareDebit).value_or(0.0);
                compare_credit_cells += row.figure(kCompareCredit).value_or(0.0);
                category_totals.current += figure;
                category_totals.compare += compare_figure;
                category_row.children.push_back(std::move(row));
            }
            if (assets) {
                fill_row(category_row, category_totals.current, category_totals.compare, true, comparatives, symbol, true);
            } else {
                // A liability category shows its accounts' Debit and Credit cells side by side.
                const auto put = [&](int column, double amount) {
                    if (is_nothing(amount))
                        return;
                    ReportCell& cell = category_row.cells[static_cast<size_t>(column)];
                    cell.text = format_money(amount, symbol);
                    cell.figure = amount;
                    cell.bold = true;
                };
                put(kDebit, debit_cells);
                put(kCredit, credit_cells);
                if (comparatives) {
                    put(kCompareDebit, compare_debit_cells);
                    put(kCompareCredit, compare_credit_cells);
                    put_variance(category_row, category_totals.current - category_totals.compare, symbol);
                    category_row.cells[kVariance].bold = true;
                }
            }
            totals.current += category_totals.current;
            totals.compare += category_totals.compare;
            section_row.children.push_back(std::move(category_row));
        }
        return std::make_pair(std::move(section_row), totals);
    };

    auto [assets_row, asset_totals] =
        section(QStringLiteral("ASSETS"),
                {QStringLiteral("Fixed Assets"), QStringLiteral("Accumulated Depreciation(BS)"),
                 QStringLiteral("Bank & Cash"), QStringLiteral("Current Assets")},
                true);
    fill_row(assets_row, asset_totals.current, asset_totals.compare, true, comparatives, symbol, true);
    auto [liabilities_row, liability_totals] = section(
        QStringLiteral("LIABILITIES"), {QStringLiteral("Current Liabilities"), QStringLiteral("Long Term Liabilities")},
        false);
    fill_row(liabilities_row, liability_totals.current, liability_totals.compare, false, comparatives, symbol, true);

    // Equity: its accounts directly under the section, then retained earnings and the result.
    ReportRow equity_row = heading_row(QStringLiteral("EQUITY"), kHeaderBlue);
    Totals equity_totals;
    for (const Account& account : accounts) {
        if (account.category != QLatin1String("Equity and Reserves") || account.code.isEmpty() ||
            account.code == QLatin1String("7001") || account.code == QLatin1String("7002"))
            continue;
        const double figure = -balance_of(current, account.code);
        const double compare_figure = -balance_of(previous, account.code);
        if (is_nothing(figure) && is_nothing(compare_figure))
            continue;
        ReportRow row = make_row(ReportRow::Kind::Account, kCount);
        row.code = account.code;
        row.cells[kAccount].text = account.code + QStringLiteral(" - ") + account.name;
        row.cells[kAccount].bold = true;
        fill_row(row, figure, compare_figure, false, comparatives, symbol, false);
        equity_totals.current += figure;
        equity_totals.compare += compare_figure;
        equity_row.children.push_back(std::move(row));
    }
    const double retained = engine.net_income_of(trial_balances[1]).net_income;
    const NetIncome result = engine.net_income_of(trial_balances[2]);
    const double compare_retained = comparatives ? engine.net_income_of(trial_balances[4]).net_income : 0.0;
    const NetIncome compare_income = comparatives ? engine.net_income_of(trial_balances[5]) : NetIncome();
    const double compare_result = compare_income.net_income;
    for (const auto& [label, figure, compare_figure] :
         {std::make_tuple(QStringLiteral("7001 - Retained Earnings"), retained, compare_retained),
          std::make_tuple(QStringLiteral("7002 - Current Year Profit / (Loss)"), result.net_income, compare_result)}) {
        if (is_nothing(figure) && !(comparatives && !is_nothing(compare_figure)))
            continue;
        ReportRow row = make_row(ReportRow::Kind::Account, kCount);
        row.cells[kAccount].text = label;
        row.cells[kAccount].bold = true;
        fill_row(row, figure, compare_figure, false, comparatives, symbol, false);
        equity_totals.current += figure;
        equity_totals.compare += compare_figure;
        equity_row.children.push_back(std::move(row));
    }
    fill_row(equity_row, equity_totals.current, equity_totals.compare, false, comparatives, symbol, true);

    report.tree.rows.push_back(std::move(assets_row));
    report.tree.rows.push_back(std::move(liabilities_row));
    report.tree.rows.push_back(std::move(equity_row));
    for (ReportRow& row : report.tree.rows)
        row.expanded = true;

    report.assets = round_money(asset_totals.current);
    report.liabilities = round_money(liability_totals.current);
    report.equity = round_money(equity_totals.current);
    report.net_assets = round_money(asset_totals.current - liability_totals.current);
    report.difference = round_money(asset_totals.current - liability_totals.current - equity_totals.current);
    report.current_year_result = round_money(result.net_income);
    report.balanced = std::fabs(report.difference) <= 0.02 + 1e-9;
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

    if (std::fabs(result.net_income) < 0.01 && (result.total_revenue > 0.01 || result.total_expenses > 0.01)) {
        report.diagnostics << QStringLiteral("DEBUG Balance Sheet 7002: revenue %1, expenses %2")
                                  .arg(format_amount(result.total_revenue), format_amount(result.total_expenses));
        report.diagnostics << QStringLiteral("DEBUG Balance Sheet 7002: period %1 to %2").arg(from, to);
    }
    if (!report.balanced && std::fabs(result.net_income) < 0.01) {
        report.diagnostics << QStringLiteral("WARNING: Balance Sheet out of balance by ") + format_amount(report.difference)
                           << QStringLiteral("  Net assets: ") + format_amount(report.net_assets) +
                                  QStringLiteral(", equity total: ") + format_amount(report.equity)
                           << QStringLiteral("  Revenue: ") + format_amount(result.total_revenue) +
                                  QStringLiteral(", expenses: ") + format_amount(result.total_expenses) +
                                  QStringLiteral(", current-year result: ") + format_amount(result.net_income)
                           << QStringLiteral("  Period: ") + from + QStringLiteral(" to ") + to
                           << (comparatives ? QStringLiteral("  Comparatives: on, income ") +
                                                  format_amount(compare_income.total_revenue) +
                                                  QStringLiteral(", expenses ") +
                                                  format_amount(compare_income.total_expenses) +
                                                  QStringLiteral(", result ") + format_amount(compare_result)
                                            : QStringLiteral("  Comparatives: off"))
                           << QStringLiteral("  Profit that would balance it: ") +
                                  format_amount(round_money(report.net_assets - (report.equity - result.net_income)));
    }
    return report;
}

std::optional<DrillDownTarget> balance_sheet_drill_down(const ReportRow& row, bool top_level)
{
    if (top_level || !row.children.empty())
        return std::nullopt;
    const QString text = row.text(kAccount);
    QString code = row.code.trimmed();
    QString name;
    if (!code.isEmpty()) {
        const int dash = text.indexOf(QStringLiteral(" - "));
        name = dash >= 0 ? text.mid(dash + 3).trimmed() : text;
    } else {
        if (text.isEmpty() || text.startsWith(QStringLiteral("TOTAL"), Qt::CaseInsensitive))
            return std::nullopt;
        const int dash = text.indexOf(QStringLiteral(" - "));
        if (dash >= 0) {
            code = text.left(dash).trimmed();
            name = text.mid(dash + 3).trimmed();
        } else if (text.at(0).isDigit()) {
            code = text.section(QLatin1Char(' '), 0, 0);
            name = text.section(QLatin1Char(' '), 1).trimmed();
        }
    }
    if (!is_digits_code(code))
        return std::nullopt;
    return DrillDownTarget{code, name};
}

}  // namespace reports
