/*
 * Recomputes assets, liabilities and equity straight from ledger balances, without building any
 * report rows. recompute_balance_sheet reads three trial balances in one engine call and hands
 * them to balance_sheet_figures, which sums the chart accounts by the classes that
 * classified_accounts gives them. Ledger balances are debit minus credit, so liabilities and
 * equity are subtracted to make credits positive. A caller that already holds the balances can
 * start at balance_sheet_figures, provided they are keyed by trimmed code.
 */
#include "services/reports/balance_sheet_check.h"

#include "core/dates.h"
#include "ledger/chart_accounts.h"
#include "ledger/ledger.h"
#include "storage/database.h"

#include <cmath>

namespace reports {

double BalanceSheetFigures::difference() const
{
    // Not rounded: floating-point residue can remain on balanced books, so a test against exactly
    // zero would fail.
    return std::fabs((assets - liabilities) - equity);
}

TrialBalanceWindow retained_earnings_window(const QString& from_date)
{
    // Ends the day before From, where period_profit_window begins, so no posting date falls in
    // both: From 2024-04-01 ends this window at 2024-03-31.
    return {LedgerEngine::beginning_of_books(), date_to_text(date_from_text(from_date).addDays(-1)), true, true};
}

TrialBalanceWindow period_profit_window(const QString& from_date, const QString& to_date)
{
    return {from_date, to_date, true, true};
}

std::vector<ClassifiedAccount> classified_accounts(DatabaseService& db, const QHash<QString, double>& balances)
{
    std::vector<ClassifiedAccount> accounts;
    // Letter case ignored; an account in two classes counts in both.
    const auto in_class = [](const ChartAccount& account, const QString& word) {
        // The category matches on part of its text, the type only as a whole: category "Fixed
        // Assets" makes an asset, type "Fixed Asset" on its own does not.
        return account.category.contains(word, Qt::CaseInsensitive) ||
               account.type.compare(word, Qt::CaseInsensitive) == 0;
    };
    for (const ChartAccount& account : chart_accounts(db)) {
        const bool equity = in_class(account, QStringLiteral("Equity")) && account.code != QLatin1String("7001") &&
                            account.code != QLatin1String("7002");
        // An account missing from the balances gets 0.0 and is still listed.
        accounts.push_back({account.code, account.shown_name(), balances.value(account.code.trimmed()),
                            in_class(account, QStringLiteral("Asset")), in_class(account, QStringLiteral("Liability")),
                            equity});
    }
    return accounts;
}

QHash<QString, double> balances_by_trimmed_code(const QHash<QString, double>& balances)
{
    QHash<QString, double> trimmed;
    // Adding instead of inserting keeps both amounts when keys collide: "1200" with 50 and "1200 "
    // with 20 give 70.
    for (auto it = balances.cbegin(); it != balances.cend(); ++it)
        trimmed[it.key().trimmed()] += it.value();
    return trimmed;
}

QHash<QString, double> trial_balance_balances(const TrialBalance& trial_balance)
{
    QHash<QString, double> balances;
    for (auto it = trial_balance.cbegin(); it != trial_balance.cend(); ++it)
        balances.insert(it.key(), it.value().balance());
    return balances;
}

BalanceSheetFigures balance_sheet_figures(DatabaseService& db, const QHash<QString, double>& balances,
                                          const TrialBalance& before_from, const TrialBalance& period)
{
    LedgerEngine engine(db);
    BalanceSheetFigures figures;
    for (const ClassifiedAccount& account : classified_accounts(db, balances)) {
        if (account.asset)
            figures.assets += account.balance;
        // A ledger balance of -300 raises liabilities by 300.
        if (account.liability)
            figures.liabilities -= account.balance;
        if (account.equity)
            figures.equity -= account.balance;
    }
    // Retained earnings and the period's profit by the rule of calculate_retained_earnings and
    // calculate_net_income, on trial balances the caller read in its one pass.
    figures.retained_earnings = engine.net_income_of(before_from).net_income;
    figures.period_profit = engine.net_income_of(period).net_income;
    figures.equity += figures.retained_earnings + figures.period_profit;
    return figures;
}

BalanceSheetFigures recompute_balance_sheet(DatabaseService& db, const QString& from_date, const QString& to_date)
{
    LedgerEngine engine(db);
    // The results are used by position below, so the order of these windows must stay as it is.
    const std::vector<TrialBalance> trial_balances =
        engine.get_trial_balances({{from_date, to_date, false, false}, retained_earnings_window(from_date),
                                   period_profit_window(from_date, to_date)});
    return balance_sheet_figures(db, trial_balance_balances(trial_balances[0]), trial_balances[1], trial_balances[2]);
}

}  // namespace reports
