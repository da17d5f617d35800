#pragma once

#include "services/reports/report_rows.h"
#include "services/reports/trial_balance_report.h"

#include <QString>

#include <optional>

class DatabaseService;

namespace reports {

// The Profit & Loss tab: one header row per profit-and-loss category in display order with its
// accounts below, then "Total Expenses", "Profit / (Loss) Before Tax", "Taxation(P&L)" and
// "Profit / (Loss) After Tax". Seven columns as the trial balance's. Always the movements of
// From to To without the year-end closing journals; "Period Balances Only" plays no part.
// The four bottom rows are the engine's one profit rule on the very trial balance the rows come
// from: every account at its net, so a refund lowers the revenue and a rebate the expenses.
ReportTree build_profit_loss(DatabaseService& db, const QString& from, const QString& to, bool comparatives);

// The profit and loss's rule: an account row without rows below it, its text "code - name"
// (or a code of digits, a blank and the name); nothing for a total.
std::optional<DrillDownTarget> profit_loss_drill_down(const ReportRow& row, bool top_level);

}  // namespace reports
