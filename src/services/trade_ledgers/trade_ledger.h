#pragma once

#include <QString>

// The sales and purchase ledgers have one shape: a party (customer, supplier), its documents
// (invoice, bill), the orders that turn into them (estimate, purchase order), the notes against
// them (credit note, debit note) and what settles them (receipt, payment). Code that is the same
// for both takes a `TradeLedger` and reads its tables and texts from it; where the two ledgers'
// rules differ, the difference is a field here or one named function, never a copy.
namespace trade {

enum class LedgerKind { Sales, Purchase };

// A document table and the columns every piece reads by name (the names are the program's own,
// never input, so they may go into SQL text).
struct DocumentTable {
    QString table;          // "sales_invoices"
    QString number_column;  // "invoice_number"
    QString date_column;    // "invoice_date"
    QString lines_table;    // "sales_invoice_lines"; empty for receipts and payments
    QString lines_key;      // "invoice_id" in the lines table
    QString noun;           // "Invoice", as the pages and messages name one
};

struct TradeLedger {
    LedgerKind kind = LedgerKind::Sales;
    QString party_table;   // "customers"
    QString party_key;     // "customer_id" in every document table
    QString party_noun;    // "Customer"
    QString party_plural;  // "Customers"
    DocumentTable document;    // invoices, bills
    DocumentTable order;       // estimates, purchase orders
    DocumentTable note;        // credit notes, debit notes
    DocumentTable settlement;  // receipts, payments
};

const TradeLedger& sales_ledger();
const TradeLedger& purchase_ledger();
const TradeLedger& ledger(LedgerKind kind);

}  // namespace trade
