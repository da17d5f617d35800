/*
 * Puts off the check on changing an archived sales document until the returned function is called,
 * so the answer reflects the database at that moment.
 */
#include "windows/sales_ledger/item_refusal.h"

std::function<std::optional<UserMessage>()> sales_item_refusal(DatabaseService& db, const sales::ArchivedItem& entry,
                                                               sales::ItemChange change)
{
    // The entry is copied, but the database is held by reference and must outlive the returned
    // function.
    return [&db, entry, change]() -> std::optional<UserMessage> {
        if (entry.type != sales::invoice_item_type && !sales::is_deletable_item_type(entry.type))
            return std::nullopt;
        return sales::item_change_refusal(db, entry.type, entry.id, change);
    };
}
