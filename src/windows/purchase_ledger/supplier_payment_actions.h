#pragma once

#include "storage/sqlite_connection.h"

class PurchaseLedgerContext;

// Supplier payments: against one bill, and on account from the Suppliers tab.
class SupplierPaymentActions {
public:
    explicit SupplierPaymentActions(PurchaseLedgerContext& context) : context(context) {}

    // A payment of the bill (a record with its `id`); an unexpected error is shown as
    // "Record Payment Error".
    void record_payment_for_bill(const Record& bill);
    void _record_payment_for_bill_impl(const Record& bill);
    // A payment on account: the Suppliers tab's Payment.
    void record_prepayment_for_supplier(const Record& supplier);

private:
    PurchaseLedgerContext& context;
};
