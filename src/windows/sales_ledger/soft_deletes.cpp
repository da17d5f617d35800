// The soft deletes of estimates and credit notes: they move to Deleted Items.
#include "windows/sales_ledger/sales_ledger_page.h"

#include "documents/user_interaction.h"
#include "storage/database.h"
#include "windows/item_change.h"
#include "windows/trade_ledgers/archive_tabs.h"

namespace {

// The soft delete of an estimate or credit note: asked, refused by the rules, or done.
bool soft_delete(SalesLedgerPage* page, DatabaseService& db, const QString& type, qint64 id, const QString& title,
                 const QString& question)
{
    ItemChangeSteps steps;
    steps.verb = QStringLiteral("delete");
    steps.question_title = title;
    steps.question = question;
    steps.default_answer = UserInteraction::Answer::No;
    // Lower case is for the message alone; the refusal and the change below get `type` unaltered,
    // as they look the item up by it.
    steps.failure_text = QStringLiteral("Failed to delete ") + type.toLower() + QLatin1Char(':');
    steps.critical_failure = true;
    steps.refusal = item_refusal(db, sales_archive_tabs(), {type, id}, trade::ItemChange::SoftDelete);
    steps.change = [&db, &type, id] {
        // The final `true` sets the deleted state. The call's own result is not looked at, so the
        // lambda reports success unless an exception leaves it.
        trade::set_item_deleted(db, trade::sales_item_lists(), type, id, true);
        return true;
    };
    // `page` and `id` go in beside the steps, and the answer goes straight back to the caller.
    return run_item_change(page, id, steps);
}

}  // namespace

void SalesLedgerPage::delete_estimate(qint64 estimate_id)
{
    // A false result skips the reload, leaving the page's list untouched.
    if (soft_delete(this, *db, sales::estimate_item_type, estimate_id, QStringLiteral("Delete Estimate"),
                    QStringLiteral("Are you sure you want to delete this estimate?")))
        load_estimates();
}

void SalesLedgerPage::delete_credit_note(qint64 credit_note_id)
{
    if (soft_delete(this, *db, sales::credit_note_item_type, credit_note_id, QStringLiteral("Delete Credit Note"),
                    QStringLiteral("Are you sure you want to delete this credit note?")))
        load_credit_notes();
}
