/*
 * Supplies the check that can refuse a change to a purchase document, and the seven-column table
 * that lists such documents.
 */
#include "windows/purchase_ledger/purchase_item_refusal.h"

#include "windows/page_style.h"

#include <QHeaderView>
#include <QTableWidget>

std::function<std::optional<UserMessage>()> purchase_item_refusal(DatabaseService& db, const purchase::PurchaseItem& entry,
                                                                  purchase::PurchaseItemChange change)
{
    // The entry and the change are copied, but the database is held by reference and must outlive
    // the returned function.
    return [&db, entry, change] { return purchase::purchase_item_change_refusal(db, entry.type, entry.id, change); };
}

QTableWidget* purchase_item_list(const QString& sixth_column)
{
    QTableWidget* table =
        list_table({QStringLiteral("S/No"), QStringLiteral("Type"), QStringLiteral("Number"), QStringLiteral("Supplier"),
                    QStringLiteral("Date"), sixth_column, QStringLiteral("Actions")});
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}
