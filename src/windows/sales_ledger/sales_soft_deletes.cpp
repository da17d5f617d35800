// The soft deletes of estimates and credit notes: they move to Deleted Items.
#include "windows/sales_ledger/sales_soft_deletes.h"

#include "documents/user_interaction.h"
#include "services/sales/sales_archives.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/item_change.h"
#include "windows/sales_ledger/sales_ledger_context.h"
#include "windows/trade_ledgers/archive_tabs.h"

// Gathers the wording, the rules' answer and the change itself into one ItemChangeSteps and lets
// run_item_change carry them out. The result tells the caller whether its list must be reloaded.
bool SalesSoftDeletes::soft_delete(const QString& type, qint64 id, const QString& title, const QString& question)
{
    DatabaseService& db = context.database();
    ItemChangeSteps steps;
    steps.verb = QStringLiteral("delete");
    steps.question_title = title;
    steps.question = question;
    steps.default_answer = UserInteraction::Answer::No;
    steps.failure_text = QStringLiteral("Failed to delete ") + type.toLower() + QLatin1Char(':');
    steps.critical_failure = true;
    // Worked out before run_item_change is called, so the rules' answer is ready when the steps
    // start.
    steps.refusal = item_refusal(db, sales_archive_tabs(), {type, id}, trade::ItemChange::SoftDelete);
    // `db` and `type` are held by reference, so the steps must run before this method returns;
    // keeping them for later would leave `type` dangling.
    steps.change = [&db, &type, id] {
        trade::set_item_deleted(db, trade::sales_item_lists(), type, id, true);
        return true;
    };
    return run_item_change(&context.page(), id, steps);
}

void SalesSoftDeletes::delete_estimate(qint64 estimate_id)
{
    // The list is read again only after a true result; otherwise it stays as shown.
    if (soft_delete(sales::estimate_item_type, estimate_id, QStringLiteral("Delete Estimate"),
                    QStringLiteral("Are you sure you want to delete this estimate?")))
        context.load_estimates();
}

void SalesSoftDeletes::delete_credit_note(qint64 credit_note_id)
{
    if (soft_delete(sales::credit_note_item_type, credit_note_id, QStringLiteral("Delete Credit Note"),
                    QStringLiteral("Are you sure you want to delete this credit note?")))
        context.load_credit_notes();
}
