#pragma once

#include <QString>

class DatabaseService;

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

// How a ledger posts its documents (document_journal.h): the rest of the journal is the same.
struct DocumentPosting {
    // The control account, found by name (Trade Debtors, Trade Creditors); empty when the book has
    // none, and then no document is posted.
    QString (*control_account)(DatabaseService& db) = nullptr;
    // The control account takes the debit and the lines the credits (sales); else the reverse.
    bool control_on_debit = true;
    QString journal_description;  // "[System] Sales Invoice ", before the number
    QString control_text;         // "Debtor: ", before the number
    QString line_text;            // "Revenue: ", before the number
    // Lines with a null account code and lines with an empty one are two suspense groups (sales);
    // else one.
    bool null_and_empty_codes_apart = false;
    // A stored rate of exactly 1.0 on a foreign document stands for none, so the rate of its date
    // is taken (sales); else only a missing, zero or negative rate does.
    bool stored_rate_one_is_none = false;
    // The control account takes the lines' sum when the stored total is more than a penny away
    // from it (purchase); else always the stored total.
    bool control_follows_lines_apart = false;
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
    DocumentPosting posting;   // of the documents
};

const TradeLedger& sales_ledger();
const TradeLedger& purchase_ledger();
const TradeLedger& ledger(LedgerKind kind);

}  // namespace trade
