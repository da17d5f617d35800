#pragma once

#include <QString>

class DatabaseService;

// The balance sheet recomputed from the ledger at To, as the verification compares it: active
// accounts whose category contains "Asset" or whose type is "Asset" are assets, likewise
// liabilities and equity (7001 and 7002 left out, since retained earnings and the period's
// profit stand in for them). Each account's balance enters with its sign, so an overdrawn bank
// lowers the assets instead of dropping out. Equity adds the retained earnings of the day
// before From (nothing when they cannot be computed) and the profit from From to To.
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

// Database errors reach the caller.
BalanceSheetFigures recompute_balance_sheet(DatabaseService& db, const QString& from_date, const QString& to_date);

}  // namespace reports
