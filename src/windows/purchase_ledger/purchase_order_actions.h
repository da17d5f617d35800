#pragma once

#include "storage/sqlite_connection.h"

#include <optional>

class PurchaseLedgerContext;

// The purchase order operations: the order dialog, the conversion into a bill (asking the bill
// date) and deletion, each with its question and messages.
class PurchaseOrderActions {
public:
    explicit PurchaseOrderActions(PurchaseLedgerContext& context) : context(context) {}

    void convert_po_to_bill(const Record& po);
    void delete_po(qint64 po_id);
    // New (no record) or for an order record to edit; an error that escapes it is shown as
    // "PO Edit Error".
    void show_add_po_dialog(const std::optional<Record>& po);
    void _show_add_po_dialog_impl(const std::optional<Record>& po);

private:
    PurchaseLedgerContext& context;
};
