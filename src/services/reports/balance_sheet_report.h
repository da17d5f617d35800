#pragma once

#include "services/reports/report_rows.h"
#include "services/reports/trial_balance_report.h"

#include <QString>
#include <QStringList>

#include <optional>

class DatabaseService;

namespace reports {

// The Balance Sheet tab: the sections ASSETS, LIABILITIES and EQUITY with their categories and
// accounts, retained earnings and the current-year result. The seven columns of the trial
// balance (the first stays empty).
struct BalanceSheetReport {
    ReportTree tree;
    // Rounded to pennies, as the check and the difference analysis take them.
    double assets = 0.0;
    double liabilities = 0.0;
    double equity = 0.0;
    double net_assets = 0.0;
    double difference = 0.0;
    // The figure of the 7002 row.
    double current_year_result = 0.0;
    bool balanced = true;
    QString indicator_text;
    QString indicator_style;
    // "DEBUG …" and "WARNING: …" lines for the console.
    QStringList diagnostics;
};

// From and To as "yyyy-MM-dd". Every trial balance, retained earnings and profit it needs come
// from one pass of the ledger engine; equity accounts take their figures from the same trial
// balance as the other sections. Database errors reach the caller.
BalanceSheetReport build_balance_sheet(DatabaseService& db, const QString& from, const QString& to,
                                       bool period_balances_only, bool comparatives);

// Rows with rows below them and section rows open nothing; a row without a stored code is read
// from its text ("7001 - Retained Earnings").
std::optional<DrillDownTarget> balance_sheet_drill_down(const ReportRow& row, bool top_level);

}  // namespace reports
