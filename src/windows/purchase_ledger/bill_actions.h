#pragma once

#include "storage/sqlite_connection.h"

#include <optional>

class PurchaseLedgerContext;
class QDialog;

// Bill entry, copying and deletion on the purchase page, each with its question and messages.
class BillActions {
public:
    explicit BillActions(PurchaseLedgerContext& context) : context(context) {}

    // New (no record), edit (a record with `id`) or copy (a record without `id`, with its lines).
    void show_add_bill_dialog(const std::optional<Record>& bill, const Records& lines_to_copy);
    void copy_bill(const Record& bill_data, const Records& lines);
    // Asks, deletes the bill with what hangs on it, closes the preview and reloads the bills.
    void delete_bill_from_preview(qint64 bill_id, QDialog* preview);

private:
    PurchaseLedgerContext& context;
};
