#pragma once

#include "storage/ledger_types.h"

#include <QHash>
#include <QString>

#include <vector>

class DatabaseService;

// The balance sheet recomputed at To, as the verification compares it: accounts, active or not,
// whose category contains "Asset" or whose type is "Asset" are assets, likewise liabilities and
// equity (7001 and 7002 left out, since retained earnings and the period's profit stand in for
// them).
// Each account's balance enters with its sign, so an overdrawn bank lowers the assets instead of
// dropping out. Equity adds the retained earnings of the day before From (nothing when they
// cannot be computed) and the profit from From to To.
namespace reports {

struct BalanceSheetFigures {
    double assets = 0.0;
    double liabilities = 0.0;
    // Equity accounts with retained earnings and the period's profit.
    double equity = 0.0;
    double retained_earnings = 0.0;
    double period_profit = 0.0;
    // |(assets - liabilities) - equity|
    double difference() const;
};

// An account with the classes it counts in, and its balance at To (debit positive).
struct ClassifiedAccount {
    QString code;  // as stored
    QString name;  // as shown
    double balance = 0.0;
    bool asset = false;
    bool liability = false;
    bool equity = false;
};

// Every account by code, with its balance from `balances` (keyed by the trimmed code).
std::vector<ClassifiedAccount> classified_accounts(DatabaseService& db, const QHash<QString, double>& balances);

// Balances keyed by the trimmed code: codes that differ only in blanks add up, as in a trial
// balance.
QHash<QString, double> balances_by_trimmed_code(const QHash<QString, double>& balances);
// Each account's balance (debit minus credit) in a trial balance.
QHash<QString, double> trial_balance_balances(const TrialBalance& trial_balance);

// From the ledger engine's figures, as the balance sheet report reads them: each account's
// balance in the cumulative trial balance up to To, retained earnings and the period's profit.
// Database errors reach the caller.
BalanceSheetFigures recompute_balance_sheet(DatabaseService& db, const QString& from_date, const QString& to_date);

// The same from figures already read: every account's balance at To (by trimmed code), the
// trial balance of everything before From and the one of From to To (both without the closing
// journal).
BalanceSheetFigures balance_sheet_figures(DatabaseService& db, const QHash<QString, double>& balances,
                                          const TrialBalance& before_from, const TrialBalance& period);

// The windows those two trial balances are read with.
TrialBalanceWindow retained_earnings_window(const QString& from_date);
TrialBalanceWindow period_profit_window(const QString& from_date, const QString& to_date);

}  // namespace reports
