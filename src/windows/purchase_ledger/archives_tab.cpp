// The Archives and Deleted Items tabs.
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/sales/sales_archives.h"
#include "storage/database.h"
#include "storage/money.h"
#include "windows/item_change.h"
#include "windows/page_style.h"

#include <QTableWidget>

namespace {

QVector<QStringList> item_cells(const QVector<purchase::PurchaseItem>& items,
                                const std::function<QString(const purchase::PurchaseItem&)>& fifth_column)
{
    QVector<QStringList> cells;
    cells.reserve(items.size());
    for (const purchase::PurchaseItem& item : items)
        cells.append({item.type, item.number, item.supplier_name,
                      PurchaseLedgerPage::_format_date_display(item.date), fifth_column(item)});
    return cells;
}

std::function<std::optional<UserMessage>()> refusal_of(DatabaseService& db, const purchase::PurchaseItem& entry,
                                                      purchase::PurchaseItemChange change)
{
    return [&db, entry, change] { return purchase::purchase_item_change_refusal(db, entry.type, entry.id, change); };
}

}  // namespace

void PurchaseLedgerPage::load_archives()
{
    try {
        archived_items = purchase::load_archived_bills(*db);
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
    // The amount is the bill's own, so it takes its own currency's sign.
    fill_item_list(archives_table,
                   item_cells(archived_items,
                              [&symbols](const purchase::PurchaseItem& item) -> QString {
                                  return (symbols ? symbols->of(item.currency) : item.currency + QLatin1Char(' ')) +
                                         format_amount(item.total);
                              }),
                   [](QTableWidgetItem*) {});
}

void PurchaseLedgerPage::unarchive_item(const purchase::PurchaseItem& entry)
{
    ItemChangeSteps steps;
    steps.verb = QStringLiteral("unarchive");
    steps.question_title = QStringLiteral("Unarchive Item");
    steps.question = QStringLiteral("Are you sure you want to unarchive this ") + entry.type + QStringLiteral("?");
    steps.failure_text = QStringLiteral("Failed to unarchive item:");
    steps.refusal = refusal_of(*db, entry, purchase::PurchaseItemChange::Unarchive);
    steps.change = [this, &entry] {
        purchase::unarchive_bill(*db, entry.id);
        return true;
    };
    if (!run_item_change(this, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Success"),
                                   entry.type + QStringLiteral(" unarchived successfully!"));
    load_archives();
    load_bills();
}

void PurchaseLedgerPage::load_deleted_items()
{
    try {
        deleted_items = purchase::load_soft_deleted_purchase_documents(*db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading deleted items: ") + error_text(error));
        deleted_items.clear();
    }
    ActionButtonsDelegate* delegate = item_list_actions(
        deleted_table, {{QStringLiteral("Restore"), QStringLiteral("#27ae60"), QStringLiteral("#229954")},
                        {QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QStringLiteral("#c0392b")}});
    if (!delegate->property("connected").toBool()) {
        delegate->setProperty("connected", true);
        connect(delegate, &ActionButtonsDelegate::button_clicked, this, [this](const QModelIndex& index, int button) {
            const int position = item_list_entry(deleted_table, index.row());
            if (position < 0 || position >= deleted_items.size())
                return;
            const purchase::PurchaseItem entry = deleted_items.at(position);
            if (button == 0)
                restore_deleted_item(entry);
            else
                permanently_delete_item(entry);
        });
    }
    const QVector<QStringList> cells = item_cells(
        deleted_items, [](const purchase::PurchaseItem& item) { return _format_date_display(item.created_at); });
    // The setting is read as each row is drawn, so a change shows at the next load.
    fill_item_list(deleted_table, cells, [this](QTableWidgetItem* cell) {
        bool delete_button = false;
        try {
            delete_button = sales::deleted_items_delete_buttons_enabled(*db);
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error loading deleted items: ") + error_text(error));
        }
        cell->setData(ActionButtonsDelegate::VisibleRole, QVariantList{true, delete_button});
    });
}

void PurchaseLedgerPage::restore_deleted_item(const purchase::PurchaseItem& entry)
{
    ItemChangeSteps steps;
    steps.verb = QStringLiteral("restore");
    steps.question_title = QStringLiteral("Restore Item");
    steps.question = QStringLiteral("Are you sure you want to restore this ") + entry.type + QStringLiteral("?");
    steps.failure_text = QStringLiteral("Failed to restore item:");
    steps.refusal = refusal_of(*db, entry, purchase::PurchaseItemChange::Restore);
    steps.change = [this, &entry] {
        purchase::restore_purchase_document(*db, entry.type, entry.id);
        return true;
    };
    if (!run_item_change(this, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Success"),
                                   entry.type + QStringLiteral(" restored successfully!"));
    load_deleted_items();
    if (entry.type == purchase::purchase_order_item_type)
        load_purchase_orders();
    else if (entry.type == purchase::bill_item_type)
        load_bills();
    else
        load_debit_notes();
}

void PurchaseLedgerPage::permanently_delete_item(const purchase::PurchaseItem& entry)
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
    steps.refusal = refusal_of(*db, entry, purchase::PurchaseItemChange::PermanentDelete);
    steps.change = [this, &entry] {
        purchase::delete_purchase_document_permanently(*db, entry.type, entry.id);
        return true;
    };
    if (!run_item_change(this, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Item Deleted"),
                                   entry.type + QLatin1Char(' ') + entry.number +
                                       QStringLiteral(" has been permanently deleted."));
    load_deleted_items();
}
