#pragma once

#include "services/reports/report_rows.h"

#include <QString>

#include <optional>

class DatabaseService;

namespace reports {

// The Trial Balance tab: one header row per category with its accounts below (an exchange
// adjustment row under a foreign bank account), and the grand total last. Seven columns: tick
// box, account, Debit, Credit, Compare Debit, Compare Credit, Variance.
struct TrialBalanceReport {
    ReportTree tree;
    bool balanced = true;
    double difference = 0.0;
    QString indicator_text;
    QString indicator_style;
};

// From and To as "yyyy-MM-dd". The current figures leave out the journals flagged as the
// closing journal; the comparative ones, a year back, those referenced "YEAR-END-CLOSING" too.
// Both come from one pass of the ledger engine. Database errors reach the caller.
TrialBalanceReport build_trial_balance(DatabaseService& db, const QString& from, const QString& to,
                                       bool period_balances_only, bool comparatives);

// What a double-click opens: the account's code and name.
struct DrillDownTarget {
    QString code;
    QString name;
};

// The trial balance's rule: an account row without rows below it, whose stored code is all
// digits; the name is its text after the first " - ".
std::optional<DrillDownTarget> trial_balance_drill_down(const ReportRow& row, bool top_level);

}  // namespace reports
