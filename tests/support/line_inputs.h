#pragma once

#include "services/trade_ledgers/document_entry.h"

#include <QString>

#include <optional>

namespace testing_support {

// A document line as the line grid hands it to either ledger's save: a typed account, no item
// account behind it.
inline trade::DocumentLineInput line_input(const QString& account, double quantity, double price,
                                           const QString& description, std::optional<qint64> item = std::nullopt)
{
    trade::DocumentLineInput input;
    input.inventory_item_id = item;
    input.account_code = account;
    input.description = description;
    input.quantity = quantity;
    input.unit_price = price;
    return input;
}

}  // namespace testing_support
