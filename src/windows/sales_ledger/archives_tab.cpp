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

// One list row's five text columns; the fifth is the amount or the deleted date.
QVector<QStringList> item_cells(const QVector<sales::ArchivedItem>& items,
                                const std::function<QString(const sales::ArchivedItem&)>& fifth_column)
{
    QVector<QStringList> cells;
    cells.reserve(items.size());
    for (const sales::ArchivedItem& item : items)
        cells.append({item.type, item.number, item.customer_name, item.date, fifth_column(item)});
    return cells;
}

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

void SalesLedgerPage::load_archives()
{
    try {
        archived_items = sales::load_archived_invoices(*db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading archives: ") + error_text(error));
        archived_items.clear();
    }
    ActionButtonsDelegate* delegate = item_list_actions(
        archives_table, {{QStringLiteral("Unarchive"), QStringLiteral("#27ae60"), QStringLiteral("#229954")}});
    if (!delegate->property("connected").toBool()) {
        delegate->setProperty("connected", true);
        connect(delegate, &ActionButtonsDelegate::button_clicked, this, [this](const QModelIndex& index, int) {
            const int position = item_list_entry(archives_table, index.row());
            if (position >= 0 && position < archived_items.size())
                unarchive_item(archived_items.at(position));
        });
    }
    std::optional<CurrencySymbols> symbols;
    try {
        symbols.emplace(*db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading archives: ") + error_text(error));
    }
    fill_item_list(archives_table,
                   item_cells(archived_items,
                              [&symbols](const sales::ArchivedItem& item) -> QString {
                                  return (symbols ? symbols->of(item.currency) : item.currency + QLatin1Char(' ')) +
                                         format_amount(item.total);
                              }),
                   [](QTableWidgetItem*) {});
}

void SalesLedgerPage::unarchive_item(const sales::ArchivedItem& entry)
{
    ItemChangeSteps steps;
    steps.verb = QStringLiteral("unarchive");
    steps.question_title = QStringLiteral("Unarchive Item");
    steps.question = QStringLiteral("Are you sure you want to unarchive this ") + entry.type + QStringLiteral("?");
    steps.failure_text = QStringLiteral("Failed to unarchive item:");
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
    try {
        deleted_items = sales::load_soft_deleted_documents(*db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading deleted items: ") + error_text(error));
        deleted_items.clear();
    }
    ActionButtonsDelegate* delegate =
        item_list_actions(deleted_table, {{QStringLiteral("Restore"), QStringLiteral("#27ae60"), QStringLiteral("#229954")},
                                         {QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QStringLiteral("#c0392b")}});
    if (!delegate->property("connected").toBool()) {
        delegate->setProperty("connected", true);
        connect(delegate, &ActionButtonsDelegate::button_clicked, this, [this](const QModelIndex& index, int button) {
            const int position = item_list_entry(deleted_table, index.row());
            if (position < 0 || position >= deleted_items.size())
                return;
            const sales::ArchivedItem entry = deleted_items.at(position);
            if (button == 0)
                restore_deleted_item(entry);
            else
                permanently_delete_item(entry);
        });
    }
    bool delete_buttons = false;
    try {
        delete_buttons = sales::deleted_items_delete_buttons_enabled(*db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading deleted items: ") + error_text(error));
    }
    fill_item_list(
        deleted_table, item_cells(deleted_items, [](const sales::ArchivedItem& item) { return item.created_at; }),
        [delete_buttons](QTableWidgetItem* cell) {
            cell->setData(ActionButtonsDelegate::VisibleRole, QVariantList{true, delete_buttons});
        });
}

void SalesLedgerPage::restore_deleted_item(const sales::ArchivedItem& entry)
{
    ItemChangeSteps steps;
    steps.verb = QStringLiteral("restore");
    steps.question_title = QStringLiteral("Restore Item");
    steps.question = QStringLiteral("Are you sure you want to restore this ") + entry.type + QStringLiteral("?");
    steps.failure_text = QStringLiteral("Failed to restore item:");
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
    ItemChangeSteps steps;
    steps.verb = QStringLiteral("delete");
    steps.question_title = QStringLiteral("Permanently Delete Item");
    steps.question = QStringLiteral("⚠️ WARNING: This will PERMANENTLY DELETE this ") + entry.type +
                     QStringLiteral(":\n\nNumber: ") + entry.number +
                     QStringLiteral("\n\nThis action CANNOT be undone!\n\nAre you sure?");
    steps.default_answer = UserInteraction::Answer::No;
    steps.warning_question = true;
    steps.failure_text = QStringLiteral("Failed to delete item:");
    steps.critical_failure = true;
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
