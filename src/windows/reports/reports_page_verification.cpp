// The reports page's "✓ Verify System" report, its repairs and the balance-sheet difference
// analysis, handed to VerifySystem.
#include "windows/reports/reports_page.h"

#include "windows/reports/verify_system.h"

// Both dates are taken at the moment of the call, not from the report loaded last.
void ReportsPage::show_transaction_coverage() { verify_system_->show_report(_from_text(), _to_text()); }

void ReportsPage::show_balance_sheet_difference_details(double difference, double current_year_result,
                                                        const QString& from, const QString& to, double assets,
                                                        double liabilities, double equity, double net_assets)
{
    // The braces fill BalanceSheetShown by position. Six of the eight values are doubles, so two
    // of them swapped would still compile and put a figure under the wrong name.
    verify_system_->show_difference_details(
        {difference, current_year_result, from, to, assets, liabilities, equity, net_assets});
}

void ReportsPage::fix_missing_bank_nominal_codes() { verify_system_->fix_missing_bank_nominal_codes(); }

// Only looks, so it needs no permission to write. An exception from the search reaches the caller,
// whereas the matching fix shows it in a box.
QVector<qint64> ReportsPage::find_orphan_interbank_journals() { return verify_system_->find_orphan_interbank_journals(); }

void ReportsPage::fix_orphan_interbank_journals() { verify_system_->fix_orphan_interbank_journals(); }

void ReportsPage::fix_missing_receipt_payment_journals() { verify_system_->fix_missing_receipt_payment_journals(); }

void ReportsPage::remove_duplicate_bank_transactions() { verify_system_->remove_duplicate_bank_transactions(); }
