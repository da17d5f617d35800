#pragma once

#include "services/reports/balance_sheet_check.h"

#include <QString>
#include <QVector>

#include <vector>

class DatabaseService;

// The breakdown behind an out-of-balance balance sheet: every account's balance at To
// recomputed as the verification does it, set beside the totals the report showed, and, when
// the recomputation is out of balance too, the receipts and payments without journals and the
// unbalanced journals. Reads only.
namespace reports {

// What the balance sheet showed, rounded to pennies.
struct BalanceSheetShown {
    // Net assets less equity, signed.
    double difference = 0.0;
    // The figure of the 7002 row.
    double current_year_result = 0.0;
    QString from;  // "yyyy-MM-dd"
    QString to;
    double assets = 0.0;
    double liabilities = 0.0;
    double equity = 0.0;
    double net_assets = 0.0;
};

struct UnbalancedJournal {
    QString reference;
    QString date;  // as stored
    double debit = 0.0;
    double credit = 0.0;
};

struct BalanceSheetAnalysis {
    QString symbol;
    // Rounded to pennies. Equity is the accounts' alone when retained earnings or the period's
    // profit could not be worked out.
    double assets = 0.0;
    double liabilities = 0.0;
    double equity = 0.0;
    double retained_earnings = 0.0;
    double net_assets = 0.0;
    // Net assets less equity, signed.
    double difference = 0.0;
    // The accounts with a balance, by code; an account in two classes is in both lists.
    std::vector<ClassifiedAccount> asset_accounts;
    std::vector<ClassifiedAccount> liability_accounts;
    std::vector<ClassifiedAccount> equity_accounts;
    // Only looked for when the recomputation is out by more than a penny.
    bool investigated = false;
    int receipts_without_journal = 0;
    int payments_without_journal = 0;
    // Ten at most, by date.
    QVector<UnbalancedJournal> unbalanced_journals;
    // Transfer journals have lost their bank lines.
    bool orphan_transfer_journals = false;

    // Each repair is offered only where it has something to mend.
    bool offers_missing_entries() const
    {
        return investigated && receipts_without_journal + payments_without_journal > 0;
    }
    bool offers_orphan_repair() const { return investigated && orphan_transfer_journals; }
};

// Database errors reach the caller.
BalanceSheetAnalysis analyse_balance_sheet(DatabaseService& db, const BalanceSheetShown& shown);

// The dialog's text, line by line in a fixed-pitch font.
QString balance_sheet_analysis_text(const BalanceSheetAnalysis& analysis, const BalanceSheetShown& shown);

// "Out of Balance: " and the size of the report's difference.
QString balance_sheet_analysis_heading(const BalanceSheetAnalysis& analysis, const BalanceSheetShown& shown);

}  // namespace reports
