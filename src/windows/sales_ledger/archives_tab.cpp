// The Archives and Deleted Items tabs, and the soft deletes of estimates and credit notes.
#include "windows/sales_ledger/sales_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "storage/database.h"
#include "storage/money.h"
#include "windows/item_change.h"
#include "windows/page_style.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

std::function<std::optional<UserMessage>()> refusal_of(DatabaseService& db, const sales::ArchivedItem& entry,
                                                      sales::ItemChange change)
{
    return [&db, entry, change]() -> std::optional<UserMessage> {
        // An unknown type is told after the question, as the delete asks it.
        if (entry.type != sales::invoice_item_type && !sales::is_deletable_item_type(entry.type))
            return std::nullopt;
        return sales::item_change_refusal(db, entry.type, entry.id, change);
    };
}

}  // namespace

// The dates show as stored.
void SalesLedgerPage::load_archives()
{
    show_archived_items(
        archives_table, *db, archived_items, [this] { return sales::load_archived_invoices(*db); },
        [](const QString& date) { return date; }, [this](const sales::ArchivedItem& entry) { unarchive_item(entry); });
}

void SalesLedgerPage::unarchive_item(const sales::ArchivedItem& entry)
{
    ItemChangeSteps steps = unarchive_steps(entry.type);
    steps.refusal = refusal_of(*db, entry, sales::ItemChange::Unarchive);
    steps.change = [this, &entry] {
        sales::unarchive_invoice(*db, entry.id);
        return true;
    };
    if (!run_item_change(this, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Success"),
                                   entry.type + QStringLiteral(" unarchived successfully!"));
    load_archives();
    load_invoices();
}

void SalesLedgerPage::load_deleted_items()
{
    show_deleted_items(
        deleted_table, *db, deleted_items, [this] { return sales::load_soft_deleted_documents(*db); },
        [](const QString& date) { return date; }, [this](const sales::ArchivedItem& entry) { restore_deleted_item(entry); },
        [this](const sales::ArchivedItem& entry) { permanently_delete_item(entry); });
}

void SalesLedgerPage::restore_deleted_item(const sales::ArchivedItem& entry)
{
    ItemChangeSteps steps = restore_steps(entry.type);
    steps.refusal = refusal_of(*db, entry, sales::ItemChange::Restore);
    steps.change = [this, &entry] {
        sales::set_document_deleted(*db, entry.type, entry.id, false);
        return true;
    };
    if (!run_item_change(this, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Success"), entry.type + QStringLiteral(" restored successfully!"));
    load_deleted_items();
    if (entry.type == sales::estimate_item_type)
        load_estimates();
    else
        load_credit_notes();
}

void SalesLedgerPage::permanently_delete_item(const sales::ArchivedItem& entry)
{
    ItemChangeSteps steps = permanent_delete_steps(entry.type, entry.number);
    steps.refusal = refusal_of(*db, entry, sales::ItemChange::PermanentDelete);
    steps.change = [this, &entry] {
        if (!sales::is_deletable_item_type(entry.type)) {
            user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Unknown item type: ") + entry.type);
            return false;
        }
        sales::delete_document_permanently(*db, entry.type, entry.id);
        return true;
    };
    if (!run_item_change(this, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Item Deleted"),
                                   entry.type + QLatin1Char(' ') + entry.number +
                                       QStringLiteral(" has been permanently deleted."));
    load_deleted_items();
}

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
    steps.failure_text = QStringLiteral("Failed to delete ") + type.toLower() + QLatin1Char(':');
    steps.critical_failure = true;
    steps.refusal = refusal_of(db, {type, id}, sales::ItemChange::SoftDelete);
    steps.change = [&db, &type, id] {
        sales::set_document_deleted(db, type, id, true);
        return true;
    };
    return run_item_change(page, id, steps);
}

}  // namespace

void SalesLedgerPage::delete_estimate(qint64 estimate_id)
{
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
