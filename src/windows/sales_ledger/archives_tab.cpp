// The Archives and Deleted Items tabs, and the soft deletes of estimates and credit notes.
#include "windows/sales_ledger/sales_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/action_buttons_delegate.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

enum Column { SerialNo, Type, Number, Customer, Date, AmountOrDeleted, Actions };

// The entry's position in the page's list, on the row's actions cell: sorting moves rows.
constexpr int kEntryRole = Qt::UserRole + 1;

ActionButtonsDelegate* actions_delegate(QTableWidget* table, QVector<ActionButtonsDelegate::Button> buttons)
{
    if (auto* existing = qobject_cast<ActionButtonsDelegate*>(table->itemDelegateForColumn(Actions)))
        return existing;
    auto* delegate = new ActionButtonsDelegate(std::move(buttons), table);
    table->setItemDelegateForColumn(Actions, delegate);
    return delegate;
}

// Fills the rows without redrawing each: sorting off while filling, on again after.
void fill_rows(QTableWidget* table, const QVector<sales::ArchivedItem>& items,
               const std::function<QString(const sales::ArchivedItem&)>& fifth_column,
               const std::function<void(QTableWidgetItem*)>& actions)
{
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    table->setRowCount(0);
    table->setRowCount(items.size());
    for (int row = 0; row < items.size(); ++row) {
        const sales::ArchivedItem& item = items.at(row);
        auto* serial = new QTableWidgetItem;
        serial->setData(Qt::DisplayRole, row + 1);
        table->setItem(row, SerialNo, serial);
        table->setItem(row, Type, new QTableWidgetItem(item.type));
        table->setItem(row, Number, new QTableWidgetItem(item.number));
        table->setItem(row, Customer, new QTableWidgetItem(item.customer_name));
        table->setItem(row, Date, new QTableWidgetItem(item.date));
        table->setItem(row, AmountOrDeleted, new QTableWidgetItem(fifth_column(item)));
        auto* cell = new QTableWidgetItem;
        cell->setData(kEntryRole, row);
        actions(cell);
        table->setItem(row, Actions, cell);
    }
    table->setSortingEnabled(true);
    table->setUpdatesEnabled(true);
    table->resizeColumnsToContents();
}

// What every change of a listed document asks first: the Read Only role, the entry's id ("Cannot
// {verb}: Item ID not found") and the rules' refusal. True when the change may go on; database
// errors reach the caller.
bool may_change(SalesLedgerPage* page, DatabaseService& db, const sales::ArchivedItem& entry, sales::ItemChange change,
                const QString& verb)
{
    if (!page->ensure_can_modify())
        return false;
    if (entry.id == 0) {
        user_interaction().warning(page, QStringLiteral("Error"),
                                   QStringLiteral("Cannot ") + verb + QStringLiteral(": Item ID not found"));
        return false;
    }
    // An unknown type is told after the question, as the delete asks it.
    if (entry.type != sales::invoice_item_type && !sales::is_deletable_item_type(entry.type))
        return true;
    if (const std::optional<UserMessage> refusal = sales::item_change_refusal(db, entry.type, entry.id, change)) {
        show_user_message(page, *refusal);
        return false;
    }
    return true;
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
    ActionButtonsDelegate* delegate = actions_delegate(
        archives_table, {{QStringLiteral("Unarchive"), QStringLiteral("#27ae60"), QStringLiteral("#229954")}});
    if (!delegate->property("connected").toBool()) {
        delegate->setProperty("connected", true);
        connect(delegate, &ActionButtonsDelegate::button_clicked, this, [this](const QModelIndex& index, int) {
            const int position = archives_table->item(index.row(), Actions)->data(kEntryRole).toInt();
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
    fill_rows(
        archives_table, archived_items,
        [&symbols](const sales::ArchivedItem& item) -> QString {
            return (symbols ? symbols->of(item.currency) : item.currency + QLatin1Char(' ')) + format_amount(item.total);
        },
        [](QTableWidgetItem*) {});
}

void SalesLedgerPage::unarchive_item(const sales::ArchivedItem& entry)
{
    try {
        if (!may_change(this, *db, entry, sales::ItemChange::Unarchive, QStringLiteral("unarchive")))
            return;
        if (!user_interaction().ask_yes_no(this, QStringLiteral("Unarchive Item"),
                                           QStringLiteral("Are you sure you want to unarchive this ") +
                                               entry.type + QStringLiteral("?"),
                                           UserInteraction::Answer::Yes))
            return;
        sales::unarchive_invoice(*db, entry.id);
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to unarchive item:\n") + error_text(error));
        return;
    }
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
        actions_delegate(deleted_table, {{QStringLiteral("Restore"), QStringLiteral("#27ae60"), QStringLiteral("#229954")},
                                         {QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QStringLiteral("#c0392b")}});
    if (!delegate->property("connected").toBool()) {
        delegate->setProperty("connected", true);
        connect(delegate, &ActionButtonsDelegate::button_clicked, this, [this](const QModelIndex& index, int button) {
            const int position = deleted_table->item(index.row(), Actions)->data(kEntryRole).toInt();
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
    fill_rows(
        deleted_table, deleted_items, [](const sales::ArchivedItem& item) { return item.created_at; },
        [delete_buttons](QTableWidgetItem* cell) {
            cell->setData(ActionButtonsDelegate::VisibleRole, QVariantList{true, delete_buttons});
        });
}

void SalesLedgerPage::restore_deleted_item(const sales::ArchivedItem& entry)
{
    try {
        if (!may_change(this, *db, entry, sales::ItemChange::Restore, QStringLiteral("restore")))
            return;
        if (!user_interaction().ask_yes_no(this, QStringLiteral("Restore Item"),
                                           QStringLiteral("Are you sure you want to restore this ") +
                                               entry.type + QStringLiteral("?"),
                                           UserInteraction::Answer::Yes))
            return;
        sales::set_document_deleted(*db, entry.type, entry.id, false);
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to restore item:\n") + error_text(error));
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"), entry.type + QStringLiteral(" restored successfully!"));
    load_deleted_items();
    if (entry.type == sales::estimate_item_type)
        load_estimates();
    else
        load_credit_notes();
}

void SalesLedgerPage::permanently_delete_item(const sales::ArchivedItem& entry)
{
    try {
        if (!may_change(this, *db, entry, sales::ItemChange::PermanentDelete, QStringLiteral("delete")))
            return;
        const QString question = QStringLiteral("⚠️ WARNING: This will PERMANENTLY DELETE this ") +
                                 entry.type + QStringLiteral(":\n\nNumber: ") + entry.number +
                                 QStringLiteral("\n\nThis action CANNOT be undone!\n\nAre you sure?");
        if (user_interaction().ask_warning_question(this, QStringLiteral("Permanently Delete Item"), question,
                                                    UserInteraction::Answer::No) != UserInteraction::Answer::Yes)
            return;
        if (!sales::is_deletable_item_type(entry.type)) {
            user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Unknown item type: ") + entry.type);
            return;
        }
        sales::delete_document_permanently(*db, entry.type, entry.id);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete item:\n") + error_text(error));
        return;
    }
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
    try {
        if (!may_change(page, db, {type, id}, sales::ItemChange::SoftDelete, QStringLiteral("delete")))
            return false;
        if (!user_interaction().ask_yes_no(page, title, question))
            return false;
        sales::set_document_deleted(db, type, id, true);
    } catch (const std::exception& error) {
        user_interaction().critical(page, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete ") + type.toLower() + QStringLiteral(":\n") +
                                        error_text(error));
        return false;
    }
    return true;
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
