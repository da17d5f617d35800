// Deleting bank lines and inter-bank transfers: the page asks, calls the service, shows the
// message and reloads.
#include "windows/banking/banking_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "net/exchange_rate_service.h"
#include "services/bank_transactions/bank_line_deletion.h"
#include "services/banking/bank_transfer.h"
#include "storage/database.h"
#include "windows/banking/bank_register_view.h"
#include "windows/banking/interbank_transfer_dialog.h"

#include <algorithm>

// Deletes bank lines and moves money between bank accounts. Both deletions go through the same
// stages: permission, a plan from the service, the plan's refusal, a question worded from the
// plan, then the delete call with that same plan. A transfer loads its accounts first, lets a
// dialog collect the input and passes it to the service. Once a write succeeds, each method
// reloads this page before announcing the change; a refusal or a failed outcome ends with a
// message and neither step.
void BankingPage::delete_transaction(qint64 trans_id)
{
    if (!ensure_can_modify())
        return;
    banking::BankDeletionPlan plan;
    try {
        plan = banking::plan_bank_deletion(*db, {trans_id});
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete transaction:\n") + error_text(error));
        return;
    }
    if (plan.refusal) {
        show_user_message(this, *plan.refusal);
        return;
    }
    // The question is worded from the first planned line, so a plan without a refusal must hold at
    // least one line.
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete Transaction"),
                                       banking::single_deletion_question(plan.lines.first())))
        return;
    const banking::BankDeletionOutcome outcome = banking::delete_bank_lines(*db, plan, false);
    if (!outcome.ok) {
        show_user_message(this, outcome.shown());
        return;
    }
    // Unticked before the reload, because totals and bulk actions work from the ticked set; ticks
    // on other lines stay.
    register_view->ticked().remove(trans_id);
    load_transactions();
    load_accounts();
    _announce_write(banking::deletion_reach(plan, outcome));
    show_user_message(this, outcome.shown());
}

void BankingPage::bulk_delete_transactions()
{
    // With nothing ticked the method ends silently, before any plan is made.
    if (!ensure_can_modify() || register_view->ticked().isEmpty())
        return;
    QVector<qint64> ids(register_view->ticked().cbegin(), register_view->ticked().cend());
    // Sorting makes the plan independent of the order in which the ticked set is walked: ticks on
    // 12, 3 and 7 are passed as 3, 7, 12.
    std::sort(ids.begin(), ids.end());
    banking::BankDeletionPlan plan;
    try {
        plan = banking::plan_bank_deletion(*db, ids);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete transactions:\n") + error_text(error));
        return;
    }
    if (plan.refusal) {
        show_user_message(this, *plan.refusal);
        return;
    }
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete Transactions"), banking::bulk_deletion_question(plan)))
        return;
    const banking::BankDeletionOutcome outcome = banking::delete_bank_lines(*db, plan, true);
    if (!outcome.ok) {
        show_user_message(this, outcome.shown());
        return;
    }
    // Cleared only after a successful outcome, so a refusal, a "no" or a failed deletion leaves
    // the ticks in place for another try.
    register_view->ticked().clear();
    load_transactions();
    // The cards show balances too: they follow the deletion at once.
    load_accounts();
    update_bulk_action_visibility();
    _announce_write(banking::deletion_reach(plan, outcome));
    show_user_message(this, outcome.shown());
}

void BankingPage::show_interbank_transfer_dialog()
{
    if (!ensure_can_modify())
        return;
    QVector<banking::TransferAccount> accounts;
    try {
        accounts = banking::load_transfer_accounts(*db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Interbank transfer dialog error: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to open interbank transfer dialog:\n") + error_text(error) +
                                        QStringLiteral("\n\nWhile reading the bank accounts."));
        return;
    }
    if (const std::optional<UserMessage> refusal = banking::transfer_refusal(accounts)) {
        show_user_message(this, *refusal);
        return;
    }
    ExchangeRateService rate_service(db);
    // The dialog's rate callback holds rate_service by reference, so the service must be declared
    // before the dialog and outlive it.
    InterbankTransferDialog dialog(
        accounts,
        [this, &rate_service](const QString& from, const QString& to, const QDate& date) {
            return banking::suggested_transfer_rate(*db, &rate_service, from, to, date);
        },
        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const banking::TransferInput input = dialog.input();
    const banking::TransferOutcome outcome = banking::make_transfer(*db, input);
    // The outcome carries the text for success and failure alike, so it is shown before the result
    // is tested.
    show_user_message(this, outcome.shown());
    if (!outcome.ok)
        return;
    load_accounts();
    // The register needs a refill only when the selected account is one side of the transfer: with
    // account 5 selected, a transfer from 2 to 5 reloads it, while one from 2 to 3 changes just
    // the cards.
    if (selected_account_id && (selected_account_id == input.from_account || selected_account_id == input.to_account))
        load_transactions();
    _announce_write(banking::transfer_reach(input));
}
