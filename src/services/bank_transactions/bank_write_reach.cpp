/*
 * Turns a finished bank write into the set of data that other pages may need to show again. The
 * flags come from the plan or the input and nothing is read from the database, so these functions
 * only make sense once the write has succeeded.
 */
#include "services/bank_transactions/bank_write_reach.h"

#include "services/bank_transactions/bank_line_deletion.h"
#include "services/bank_transactions/bank_transaction_save.h"
#include "services/banking/bank_transfer.h"

namespace banking {

BankWriteReach deletion_reach(const BankDeletionPlan& plan, const BankDeletionOutcome& outcome)
{
    BankWriteReach reach;
    reach.accounts = outcome.accounts;
    for (const LineDeletion& line : plan.lines) {
        reach.sales = reach.sales || line.receipt.has_value();
        reach.purchases = reach.purchases || line.payment.has_value();
        reach.journals = reach.journals || line.receipt || line.payment || line.transfer_journal;
    }
    return reach;
}

BankWriteReach save_reach(const BankTransactionPlan& plan, const BankTransactionOutcome& outcome)
{
    BankWriteReach reach;
    reach.accounts = outcome.accounts;
    // A new line leaves all three flags false and reports only its accounts.
    if (!plan.is_edit)
        return reach;
    reach.sales = plan.receipt.has_value();
    reach.purchases = plan.payment.has_value();
    const bool moved_or_renamed = plan.date_changed || plan.description_changed;
    // Judged from the plan's flags alone: on a line without receipt or payment, a changed date
    // reports journals, while a changed description by itself does not.
    const bool older_journals = !plan.interbank && (plan.amount_changed || plan.nominal_changed || plan.date_changed);
    reach.journals = plan.receipt || plan.payment || (plan.interbank && plan.transfer_journal && moved_or_renamed) ||
                     older_journals;
    return reach;
}

BankWriteReach transfer_reach(const TransferInput& input)
{
    BankWriteReach reach;
    // An unset side is skipped.
    for (const std::optional<qint64>& account : {input.from_account, input.to_account}) {
        if (account)
            reach.accounts.insert(*account);
    }
    reach.journals = true;
    return reach;
}

}  // namespace banking
