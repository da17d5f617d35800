#pragma once

#include "storage/sqlite_connection.h"

#include <optional>

class SalesLedgerContext;

// Customer receipts: one over the ticked invoices, one against a single invoice from its preview,
// a payment on account, the general receipt and deleting a receipt. A receipt reaches the bank
// register, so each one announces a banking change.
class CustomerReceiptActions {
public:
    explicit CustomerReceiptActions(SalesLedgerContext& context) : context(context) {}

    void bulk_record_receipt();
    void record_receipt_for_invoice(const Record& invoice);
    void record_customer_payment(const Record& customer);
    void show_add_receipt_dialog();
    void delete_receipt(qint64 receipt_id);

private:
    SalesLedgerContext& context;
};
