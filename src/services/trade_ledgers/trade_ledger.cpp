#include "services/trade_ledgers/trade_ledger.h"

namespace trade {

const TradeLedger& sales_ledger() {
    static const TradeLedger ledger{
        LedgerKind::Sales,
        QStringLiteral("customers"),
        QStringLiteral("customer_id"),
        QStringLiteral("Customer"),
        QStringLiteral("Customers"),
        {QStringLiteral("sales_invoices"), QStringLiteral("invoice_number"), QStringLiteral("invoice_date"),
         QStringLiteral("sales_invoice_lines"), QStringLiteral("invoice_id"), QStringLiteral("Invoice")},
        {QStringLiteral("sales_estimates"), QStringLiteral("estimate_number"), QStringLiteral("estimate_date"),
         QStringLiteral("sales_estimate_lines"), QStringLiteral("estimate_id"), QStringLiteral("Estimate")},
        {QStringLiteral("sales_credit_notes"), QStringLiteral("credit_note_number"),
         QStringLiteral("credit_note_date"), QStringLiteral("sales_credit_note_lines"),
         QStringLiteral("credit_note_id"), QStringLiteral("Credit Note")},
        {QStringLiteral("sales_receipts"), QStringLiteral("receipt_number"), QStringLiteral("receipt_date"),
         QString(), QString(), QStringLiteral("Receipt")},
    };
    return ledger;
}

const TradeLedger& purchase_ledger() {
    static const TradeLedger ledger{
        LedgerKind::Purchase,
        QStringLiteral("suppliers"),
        QStringLiteral("supplier_id"),
        QStringLiteral("Supplier"),
        QStringLiteral("Suppliers"),
        {QStringLiteral("purchase_bills"), QStringLiteral("bill_number"), QStringLiteral("bill_date"),
         QStringLiteral("purchase_bill_lines"), QStringLiteral("bill_id"), QStringLiteral("Bill")},
        {QStringLiteral("purchase_orders"), QStringLiteral("po_number"), QStringLiteral("po_date"),
         QStringLiteral("purchase_order_lines"), QStringLiteral("po_id"), QStringLiteral("Purchase Order")},
        {QStringLiteral("purchase_debit_notes"), QStringLiteral("debit_note_number"),
         QStringLiteral("debit_note_date"), QStringLiteral("purchase_debit_note_lines"),
         QStringLiteral("debit_note_id"), QStringLiteral("Debit Note")},
        {QStringLiteral("purchase_payments"), QStringLiteral("payment_number"), QStringLiteral("payment_date"),
         QString(), QString(), QStringLiteral("Payment")},
    };
    return ledger;
}

const TradeLedger& ledger(LedgerKind kind) {
    return kind == LedgerKind::Sales ? sales_ledger() : purchase_ledger();
}

}  // namespace trade
