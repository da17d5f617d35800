#pragma once

#include "services/reports/report_rows.h"
#include "services/reports/trial_balance_report.h"

#include <QString>

#include <memory>
#include <optional>

class DatabaseService;

namespace reports {

// The General Ledger tab: one row per listed account with its brought-forward, line,
// period-total and carried-forward rows below, and the grand total last. Six columns: Date,
// Reference, Description, Debit, Credit, Balance.
namespace gl_column {
constexpr int kDate = 0;
constexpr int kReference = 1;
constexpr int kDescription = 2;
constexpr int kDebit = 3;
constexpr int kCredit = 4;
constexpr int kBalance = 5;
constexpr int kCount = 6;
}  // namespace gl_column

struct GeneralLedgerReport {
    ReportTree tree;
    double total_debit = 0.0;
    double total_credit = 0.0;
    double total_balance = 0.0;
    bool balanced = true;
    double difference = 0.0;
    QString indicator_text;
    QString indicator_style;
};

// From and To as "yyyy-MM-dd". The period's lines are the ledger engine's postings, so a bank
// line its own receipt or payment journal covers is left out whole and each account's period
// totals are the trial balance's. The brought-forward balance is the cumulative trial balance of
// the day before From, with the closing journals before From when From is after the latest
// closing. Database errors reach the caller.
// Each account's figures come from the engine's movements (the journals' day totals and the bank
// lines), not from its lines: a year of a large book is listed at once. With `Deferred` rows, an
// account's B/F, line, period-total and C/F rows are made at their first use
// (ReportRow::make_children), its lines read then through `db`, which the report keeps; with
// `Made` rows the period's lines are read with the report. The figures are the same either way.
enum class LedgerRows { Made, Deferred };
GeneralLedgerReport build_general_ledger(const std::shared_ptr<DatabaseService>& db, const QString& from,
                                         const QString& to, bool period_balances_only,
                                         LedgerRows rows = LedgerRows::Made);
// The same on a database the caller keeps for as long as deferred rows may be made.
GeneralLedgerReport build_general_ledger(DatabaseService& db, const QString& from, const QString& to,
                                         bool period_balances_only, LedgerRows rows = LedgerRows::Made);

// What a double-click opens: only an account row (top level, not the grand total) whose text
// names a code of digits.
std::optional<DrillDownTarget> general_ledger_drill_down(const ReportRow& row, bool top_level);

// A stored date as dd/mm/yyyy when it reads as yyyy-mm-dd, dd/mm/yyyy, dd-mm-yyyy or yyyy/mm/dd;
// otherwise as stored.
QString ledger_date_text(const QString& stored);

}  // namespace reports
