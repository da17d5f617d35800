#pragma once

#include "storage/sqlite_connection.h"

#include <optional>

class QDialog;
class SalesLedgerContext;

// Invoice entry, marking invoices as sent, deleting invoices (one from its preview or the ticked
// ones) and copying one. Each reloads the invoice list after a change.
class InvoiceActions {
public:
    explicit InvoiceActions(SalesLedgerContext& context) : context(context) {}

    // New (no record), edit (a record with `id`) or copy (a record without `id`, its lines under
    // `_copied_lines`).
    void show_add_invoice_dialog(const std::optional<Record>& invoice);
    // Posts and sets "Invoiced"; asks and shows nothing, errors reach the caller.
    void apply_mark_as_sent(const Record& invoice);
    void mark_invoice_as_sent(const Record& invoice);
    void bulk_mark_as_sent();

    void bulk_delete_invoices();
    // Asks, deletes, closes `dialog` (the preview) and reloads; the preview stays open when the
    // deletion is refused or fails.
    void delete_invoice_from_preview(qint64 invoice_id, QDialog* dialog);
    void copy_invoice(const Record& invoice);

private:
    SalesLedgerContext& context;
};
