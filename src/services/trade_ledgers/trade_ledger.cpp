/*
 * Builds the two fixed descriptions that shared ledger code reads instead of branching on sales or
 * purchase: table and column names, wording and posting rules. Each is made on the first call of
 * its accessor and then handed out by reference to the same constant object. Nothing here checks
 * the names against the database, so a misspelt one shows up only when a query uses it.
 */
#include "services/trade_ledgers/trade_ledger.h"

#include "ledger/account_lookups.h"

namespace trade {

namespace {

// The arguments are all plain strings in the field order of DocumentTable, so two swapped ones
// still compile.
DocumentTable table(const char* name, const char* number, const char* date, const char* lines,
                    const char* lines_key, const char* noun) {
    return {QString::fromLatin1(name),  QString::fromLatin1(number),    QString::fromLatin1(date),
            QString::fromLatin1(lines), QString::fromLatin1(lines_key), QString::fromLatin1(noun)};
}

TradeLedger make_sales() {
    TradeLedger l;
    l.kind = LedgerKind::Sales;
    l.party_table = QStringLiteral("customers");
    l.party_key = QStringLiteral("customer_id");
    l.party_noun = QStringLiteral("Customer");
    l.party_plural = QStringLiteral("Customers");
    l.document = table("sales_invoices", "invoice_number", "invoice_date", "sales_invoice_lines", "invoice_id",
                       "Invoice");
    l.order = table("sales_estimates", "estimate_number", "estimate_date", "sales_estimate_lines", "estimate_id",
                    "Estimate");
    l.note = table("sales_credit_notes", "credit_note_number", "credit_note_date", "sales_credit_note_lines",
                   "credit_note_id", "Credit Note");
    // Receipts have no lines table, so both line fields are empty and must not be put into SQL.
    l.settlement = table("sales_receipts", "receipt_number", "receipt_date", "", "", "Receipt");
    // Holds the lookup function rather than its result, so this shared object keeps nothing that
    // belongs to one particular database.
    l.posting.control_account = find_debtors_account;
    l.posting.control_on_debit = true;
    l.posting.journal_description = QStringLiteral("[System] Sales Invoice ");
    l.posting.control_text = QStringLiteral("Debtor: ");
    l.posting.line_text = QStringLiteral("Revenue: ");
    l.posting.null_and_empty_codes_apart = true;
    l.posting.stored_rate_one_is_none = true;
    return l;
}

TradeLedger make_purchase() {
    TradeLedger l;
    l.kind = LedgerKind::Purchase;
    l.party_table = QStringLiteral("suppliers");
    l.party_key = QStringLiteral("supplier_id");
    l.party_noun = QStringLiteral("Supplier");
    l.party_plural = QStringLiteral("Suppliers");
    l.document = table("purchase_bills", "bill_number", "bill_date", "purchase_bill_lines", "bill_id", "Bill");
    l.order = table("purchase_orders", "po_number", "po_date", "purchase_order_lines", "po_id", "Purchase Order");
    l.note = table("purchase_debit_notes", "debit_note_number", "debit_note_date", "purchase_debit_note_lines",
                   "debit_note_id", "Debit Note");
    l.settlement = table("purchase_payments", "payment_number", "payment_date", "", "", "Payment");
    l.posting.control_account = find_creditors_account;
    l.posting.control_on_debit = false;
    l.posting.journal_description = QStringLiteral("[System] Purchase Bill ");
    l.posting.control_text = QStringLiteral("Creditor: ");
    l.posting.line_text = QStringLiteral("Expense: ");
    // The two flags that sales sets stay at their default of false here.
    l.posting.control_follows_lines_apart = true;
    return l;
}

}  // namespace

const TradeLedger& sales_ledger() {
    static const TradeLedger ledger = make_sales();
    return ledger;
}

const TradeLedger& purchase_ledger() {
    static const TradeLedger ledger = make_purchase();
    return ledger;
}

const TradeLedger& ledger(LedgerKind kind) {
    // Any kind other than Sales yields the purchase ledger, so a third enumerator would land there
    // silently.
    return kind == LedgerKind::Sales ? sales_ledger() : purchase_ledger();
}

}  // namespace trade
