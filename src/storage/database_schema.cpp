/*
 * Describes the tables, columns and indexes of the SQLite book as data and turns that data into
 * the statements that create or extend them. The builder functions fill two lists, kept for the
 * life of the program, and the lookups by name search those lists. The SQL makers work from the
 * entries found there, so table creation, the migrations' column additions and index building
 * share one definition. init_database walks the tables in list order, makes some in-place
 * additions for older files, builds indexes that are absent or differ in columns, and ends with
 * the default data, all inside one outer transaction.
 */
#include "storage/database_schema.h"

#include "storage/database.h"
#include "storage/kept_schema.h"
#include "storage/opening_progress.h"
#include "storage/system_journals.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <stdexcept>

namespace schema {

namespace {

// With AUTOINCREMENT, SQLite does not hand the id of a deleted row to a new one. Ids kept without
// a foreign key, such as transfer_journal_id on bank lines, depend on this: they cannot come to
// point at a later, unrelated journal.
Column id_column() { return {"id", "INTEGER PRIMARY KEY AUTOINCREMENT"}; }
// SQLite writes this default in UTC with a resolution of one second, so rows inserted together
// usually share it. ALTER TABLE refuses a CURRENT_TIMESTAMP default on a table that has rows, so
// this column has to come with its table and cannot go through add_column_if_missing on a filled
// one.
Column created_at() { return {"created_at", "TEXT DEFAULT CURRENT_TIMESTAMP"}; }
// The default applies at insert alone. Nothing in the definition moves the value later, so a
// statement that changes a row has to set it itself.
Column updated_at() { return {"updated_at", "TEXT DEFAULT CURRENT_TIMESTAMP"}; }
// Where foreign keys are enforced, a row that relies on the default needs a 'GBP' row in
// currencies first.
Column currency_column() { return {"currency", "TEXT DEFAULT 'GBP'", "currencies(code)"}; }
// Marks a column as a later addition to its table: the fourth field lets create_table_sql leave it
// out on request and makes added_when_missing answer true for it. The null third field means that
// no REFERENCES clause is written.
Column appended(const char* name, const char* definition) { return {name, definition, nullptr, true}; }

// Document lines share one layout; only the header column differs.
Table line_table(const char* name, const char* header_column, const char* header_reference)
{
    // inventory_item_id stands third here, but in a file where it was added in place it is the
    // last column, since ALTER TABLE appends. Code that reads these tables has to go by column
    // name, not by position.
    return {name,
            {id_column(),
             {header_column, "INTEGER NOT NULL", header_reference},
             {"inventory_item_id", "INTEGER", "inventory_items(id)"},
             {"description", "TEXT NOT NULL"},
             {"quantity", "REAL DEFAULT 1"},
             {"unit_price", "REAL NOT NULL"},
             {"total", "REAL NOT NULL"},
             {"account_code", "TEXT", "chart_of_accounts(code)"}},
            {}};
}

// Invoices and bills: one layout, each with its own later columns.
Table invoice_table(const char* name, const char* number_column, const char* party_column,
                    const char* party_reference, const char* date_column, std::vector<Column> later_columns)
{
    // The number is unique within its own table, so an invoice and a bill may carry the same one.
    // Reference is free text with no constraint.
    Table t{name,
            {id_column(),
             {number_column, "TEXT UNIQUE NOT NULL"},
             {party_column, "INTEGER NOT NULL", party_reference},
             {date_column, "TEXT NOT NULL"},
             {"due_date", "TEXT NOT NULL"},
             {"reference", "TEXT"},
             {"subtotal", "REAL DEFAULT 0"},
             {"total", "REAL DEFAULT 0"},
             currency_column(),
             {"status", "TEXT DEFAULT 'Draft'"},
             {"paid_date", "TEXT"},
             created_at(),
             updated_at()},
            {}};
    // Later columns go behind updated_at, where ALTER TABLE would put them too. Keep them in the
    // order in which the migrations add them, so that new and upgraded files list their columns
    // alike.
    t.columns.insert(t.columns.end(), later_columns.begin(), later_columns.end());
    return t;
}

// Estimates and purchase orders: a document that may be converted into an invoice or a bill.
Table order_table(const char* name, const char* number_column, const char* party_column, const char* party_reference,
                  const char* date_column, const char* end_date_column, const char* converted_column,
                  const char* converted_reference)
{
    // The end date may be null, unlike an invoice's due date. The converted column is also
    // nullable, so an order can exist before any invoice or bill is made from it, and its
    // reference ties it to the resulting document.
    return {name,
            {id_column(),
             {number_column, "TEXT UNIQUE NOT NULL"},
             {party_column, "INTEGER NOT NULL", party_reference},
             {date_column, "TEXT NOT NULL"},
             {end_date_column, "TEXT"},
             {"reference", "TEXT"},
             {"subtotal", "REAL DEFAULT 0"},
             {"total", "REAL DEFAULT 0"},
             currency_column(),
             {"status", "TEXT DEFAULT 'Draft'"},
             {converted_column, "INTEGER", converted_reference},
             {"is_deleted", "BOOLEAN DEFAULT 0"},
             created_at(),
             updated_at(),
             appended("attachment_path", "TEXT")},
            {}};
}

// Receipts from customers and payments to suppliers share one layout; the document is null
// for money on account.
Table payment_table(const char* name, const char* number_column, const char* document_column,
                    const char* document_reference, const char* party_column, const char* party_reference,
                    const char* date_column)
{
    // The party is required although the document is not, so money on account still belongs to a
    // customer or supplier. bank_account_id has no reference, so the database does not check it.
    // When ALTER TABLE adds exchange_rate, the rows already there read as 1.0.
    return {name,
            {id_column(),
             {number_column, "TEXT UNIQUE NOT NULL"},
             {document_column, "INTEGER", document_reference},
             {party_column, "INTEGER NOT NULL", party_reference},
             {date_column, "TEXT NOT NULL"},
             {"amount", "REAL NOT NULL"},
             {"payment_method", "TEXT"},
             {"reference", "TEXT"},
             currency_column(),
             created_at(),
             appended("bank_account_id", "INTEGER"),
             appended("exchange_rate", "REAL DEFAULT 1.0"),
             appended("notes", "TEXT")},
            {}};
}

// Customers and suppliers differ only in the credit limit.
Table party_table(const char* name, bool with_credit_limit)
{
    Table t{name,
            {id_column(),
             {"code", "TEXT UNIQUE NOT NULL"},
             {"name", "TEXT NOT NULL"},
             {"contact_name", "TEXT"},
             {"email", "TEXT"},
             {"phone", "TEXT"},
             {"address", "TEXT"}},
            {}};
    // Pushed before the remaining columns so that the credit limit sits between the address and
    // the payment terms. Moving this below the next insert would change the column order of new
    // files.
    if (with_credit_limit)
        t.columns.push_back({"credit_limit", "REAL DEFAULT 0"});
    t.columns.insert(t.columns.end(), {{"payment_terms", "TEXT"},
                                       currency_column(),
                                       {"is_active", "BOOLEAN DEFAULT 1"},
                                       created_at(),
                                       updated_at()});
    return t;
}

// Credit notes and debit notes share one layout.
Table note_table(const char* name, const char* number_column, const char* document_column,
                 const char* document_reference, const char* party_column, const char* party_reference,
                 const char* date_column)
{
    // The document may be null here as well, so a note can stand without an invoice or bill, but
    // not without its customer or supplier. No column is marked as appended, so a column added
    // here later needs that mark and a migration step.
    return {name,
            {id_column(),
             {number_column, "TEXT UNIQUE NOT NULL"},
             {document_column, "INTEGER", document_reference},
             {party_column, "INTEGER NOT NULL", party_reference},
             {date_column, "TEXT NOT NULL"},
             {"reference", "TEXT"},
             {"subtotal", "REAL DEFAULT 0"},
             {"total", "REAL DEFAULT 0"},
             currency_column(),
             {"status", "TEXT DEFAULT 'Draft'"},
             {"is_deleted", "BOOLEAN DEFAULT 0"},
             created_at(),
             updated_at()},
            {}};
}

// init_database creates the tables in this order. SQLite does not look for a referenced table at
// CREATE time, so sales_invoice_lines may name inventory_items, which is listed further down. A
// new table needs just an entry here, but a new column on a listed table also needs a migration
// step, because CREATE TABLE IF NOT EXISTS leaves an existing table as it is.
std::vector<Table> build_tables()
{
    std::vector<Table> t;
    t.push_back({"app_settings",
                 {id_column(), {"setting_key", "TEXT UNIQUE NOT NULL"}, {"setting_value", "TEXT"}, created_at(),
                  updated_at()},
                 {}});
    // The appended columns have constant defaults, which ALTER TABLE also gives to a row already
    // present: an older file's settings row reads 32, 50 and 150 for the three logo sizes without
    // an UPDATE.
    t.push_back({"company_settings",
                 {id_column(),
                  {"business_name", "TEXT"},
                  {"year_end", "TEXT"},
                  {"default_currency", "TEXT DEFAULT 'GBP'"},
                  {"logo_path", "TEXT"},
                  created_at(),
                  updated_at(),
                  appended("company_address", "TEXT"),
                  appended("company_email", "TEXT"),
                  appended("company_website", "TEXT"),
                  appended("show_logo_in_header", "BOOLEAN DEFAULT 1"),
                  appended("header_logo_size", "INTEGER DEFAULT 32"),
                  appended("invoice_logo_height", "INTEGER DEFAULT 50"),
                  appended("invoice_logo_width", "INTEGER DEFAULT 150"),
                  appended("logo_data", "BLOB")},
                 {}});
    // Keyed by the code itself, which is why other tables store the code and not an id. The
    // migration of old exchange rates skips a rate whose currency has no row here.
    t.push_back({"currencies",
                 {{"code", "TEXT PRIMARY KEY"},
                  {"name", "TEXT NOT NULL"},
                  {"country", "TEXT NOT NULL"},
                  {"symbol", "TEXT"},
                  {"is_default", "BOOLEAN DEFAULT 0"},
                  created_at()},
                 {}});
    // One rate for each currency and day; a second insert for the same pair fails, so the
    // migration from the old layout keeps the newest. The rate multiplies a foreign amount into
    // home currency: an old home-to-foreign rate of 1.25 is stored as 1 / 1.25 = 0.8, and 100
    // foreign units become 80. The source and override columns are not marked as appended, so that
    // migration leaves them out by name and a later step adds them.
    t.push_back({"exchange_rates",
                 {id_column(),
                  {"currency_code", "TEXT NOT NULL", "currencies(code)"},
                  {"rate_to_default", "REAL NOT NULL"},
                  {"effective_date", "TEXT NOT NULL"},
                  {"source", "TEXT DEFAULT 'MANUAL'"},
                  {"is_manual_override", "INTEGER DEFAULT 0"},
                  created_at(),
                  updated_at()},
                 {"UNIQUE(currency_code, effective_date)"}});
    // UNIQUE on the name is more than a check for duplicates: chart_of_accounts.category refers to
    // this column, and SQLite accepts a foreign key only to a primary key or a unique column.
    t.push_back({"coa_categories",
                 {id_column(),
                  {"name", "TEXT NOT NULL UNIQUE"},
                  {"range_from", "INTEGER NOT NULL"},
                  {"range_to", "INTEGER NOT NULL"},
                  {"display_order", "INTEGER DEFAULT 0"},
                  {"is_active", "BOOLEAN DEFAULT 1"},
                  {"is_system_default", "BOOLEAN DEFAULT 0"},
                  created_at()},
                 {}});
    // Codes are text, so leading zeros survive and comparisons go by characters, not by value.
    // parent_code refers to the same table, so where foreign keys are enforced a parent has to
    // exist by the time its child is committed.
    t.push_back({"chart_of_accounts",
                 {{"code", "TEXT PRIMARY KEY"},
                  {"name", "TEXT NOT NULL"},
                  {"type", "TEXT"},
                  {"category", "TEXT", "coa_categories(name)"},
                  {"parent_code", "TEXT", "chart_of_accounts(code)"},
                  {"is_active", "BOOLEAN DEFAULT 1"},
                  {"is_locked", "BOOLEAN DEFAULT 0"},
                  {"is_customized", "BOOLEAN DEFAULT 0"},
                  {"is_system", "BOOLEAN DEFAULT 0"},
                  created_at(),
                  appended("locked_by_dev", "BOOLEAN DEFAULT 0"),
                  appended("is_system_default", "BOOLEAN DEFAULT 0")},
                 {}});
    // coa_code is nullable, which lets ALTER TABLE add it to a filled table. The migration then
    // numbers the accounts of such a file from 5001 in id order: ids 2, 5 and 9 get 5001, 5002 and
    // 5003.
    t.push_back({"bank_accounts",
                 {id_column(),
                  {"name", "TEXT NOT NULL"},
                  {"account_number", "TEXT"},
                  {"bank_name", "TEXT"},
                  {"coa_code", "TEXT", "chart_of_accounts(code)"},
                  {"opening_balance", "REAL DEFAULT 0"},
                  {"currency", "TEXT NOT NULL DEFAULT 'GBP'", "currencies(code)"},
                  created_at(),
                  updated_at()},
                 {}});
    t.push_back({"bank_transactions",
                 {id_column(),
                  {"bank_account_id", "INTEGER NOT NULL", "bank_accounts(id)"},
                  {"transaction_date", "TEXT NOT NULL"},
                  {"description", "TEXT"},
                  {"amount", "REAL NOT NULL"},
                  {"balance", "REAL"},
                  {"nominal_code", "TEXT", "chart_of_accounts(code)"},
                  created_at(),
                  appended("attachment_path", "TEXT"),
                  // The journal of the inter-bank transfer the line is one side of, on both its
                  // lines: what finds the two lines and the journal again as one, where the journal
                  // proves it (ledger/transfer_linking.h). No foreign key: a journal deleted alone
                  // leaves its id on the lines, and nothing follows it then.
                  appended("transfer_journal_id", "INTEGER")},
                 {}});
    // The reference is plain text, neither unique nor a foreign key. Filling the bills' rates
    // finds a bill's journals by comparing it with bill_number, so several journals may match one
    // bill and their credits are summed.
    t.push_back({"journal_entries",
                 {id_column(),
                  {"entry_date", "TEXT NOT NULL"},
                  {"reference", "TEXT"},
                  {"description", "TEXT"},
                  created_at(),
                  {"is_system", "BOOLEAN DEFAULT 0"},
                  appended("is_year_end", "BOOLEAN DEFAULT 0")},
                 {}});
    // The reference to the journal has no ON DELETE action, so where foreign keys are enforced the
    // lines have to be deleted before their journal.
    t.push_back({"journal_entry_lines",
                 {id_column(),
                  {"journal_entry_id", "INTEGER NOT NULL", "journal_entries(id)"},
                  {"account_code", "TEXT NOT NULL", "chart_of_accounts(code)"},
                  {"debit", "REAL DEFAULT 0"},
                  {"credit", "REAL DEFAULT 0"},
                  {"description", "TEXT"}},
                 {}});
    t.push_back(party_table("customers", true));
    t.push_back(invoice_table("sales_invoices", "invoice_number", "customer_id", "customers(id)", "invoice_date",
                              {appended("converted_from_estimate_id", "INTEGER"),
                               appended("exchange_rate", "REAL DEFAULT 1.0")}));
    t.push_back(line_table("sales_invoice_lines", "invoice_id", "sales_invoices(id)"));
    t.push_back(payment_table("sales_receipts", "receipt_number", "invoice_id", "sales_invoices(id)", "customer_id",
                              "customers(id)", "receipt_date"));
    t.push_back(order_table("sales_estimates", "estimate_number", "customer_id", "customers(id)", "estimate_date",
                            "expiry_date", "converted_to_invoice_id", "sales_invoices(id)"));
    // Written out because estimate lines have no inventory_item_id, which line_table would add.
    // For the same reason the table is absent from the in-place additions in init_database.
    t.push_back({"sales_estimate_lines",
                 {id_column(),
                  {"estimate_id", "INTEGER NOT NULL", "sales_estimates(id)"},
                  {"description", "TEXT NOT NULL"},
                  {"quantity", "REAL DEFAULT 1"},
                  {"unit_price", "REAL NOT NULL"},
                  {"total", "REAL NOT NULL"},
                  {"account_code", "TEXT", "chart_of_accounts(code)"}},
                 {}});
    t.push_back(note_table("sales_credit_notes", "credit_note_number", "invoice_id", "sales_invoices(id)", "customer_id",
                           "customers(id)", "credit_note_date"));
    t.push_back(line_table("sales_credit_note_lines", "credit_note_id", "sales_credit_notes(id)"));
    // The comparison in the CHECK is case-sensitive: 'Product' passes and 'product' is refused.
    // Changing the list here affects newly created tables alone, as existing files keep the check
    // they were made with.
    t.push_back({"inventory_items",
                 {id_column(),
                  {"code", "TEXT UNIQUE NOT NULL"},
                  {"name", "TEXT NOT NULL"},
                  {"type", "TEXT NOT NULL CHECK(type IN ('Product', 'Service'))"},
                  {"description", "TEXT"},
                  {"unit_price", "REAL NOT NULL DEFAULT 0"},
                  {"account_code", "TEXT", "chart_of_accounts(code)"},
                  {"is_active", "BOOLEAN DEFAULT 1"},
                  created_at(),
                  updated_at()},
                 {}});
    // One row for each mode. A table constraint cannot come with ALTER TABLE ADD COLUMN, so a file
    // that gains the mode column in place gets the column and its default but not this UNIQUE.
    t.push_back({"email_settings",
                 {id_column(),
                  {"mode", "TEXT DEFAULT 'live'"},
                  {"smtp_server", "TEXT"},
                  {"smtp_port", "INTEGER DEFAULT 587"},
                  {"smtp_username", "TEXT"},
                  {"smtp_password", "TEXT"},
                  {"use_tls", "BOOLEAN DEFAULT 1"},
                  {"from_email", "TEXT"},
                  {"from_name", "TEXT"},
                  created_at(),
                  updated_at(),
                  appended("skip_ssl_verify", "BOOLEAN DEFAULT 0")},
                 {"UNIQUE(mode)"}});
    t.push_back({"email_templates",
                 {id_column(),
                  {"template_type", "TEXT NOT NULL UNIQUE"},
                  {"subject", "TEXT NOT NULL"},
                  {"body", "TEXT NOT NULL"},
                  created_at(),
                  updated_at()},
                 {}});
    t.push_back(party_table("suppliers", false));
    // Unlike the sales side, the bill's rate has no default, so null can mean that it is not known
    // yet. The migration fills it: for a foreign bill of 200 with a journal credit of 160, a
    // stored rate of 0.8 gives 160 and is kept, while a stored 0.75 gives 150 and is replaced by
    // 160 / 200 = 0.8. A foreign bill without a journal stays null. A default of 1.0 would hide
    // that difference.
    t.push_back(invoice_table("purchase_bills", "bill_number", "supplier_id", "suppliers(id)", "bill_date",
                              {appended("converted_from_po_id", "INTEGER"), appended("attachment_path", "TEXT"),
                               appended("exchange_rate", "REAL")}));
    t.push_back(line_table("purchase_bill_lines", "bill_id", "purchase_bills(id)"));
    t.push_back(payment_table("purchase_payments", "payment_number", "bill_id", "purchase_bills(id)", "supplier_id",
                              "suppliers(id)", "payment_date"));
    t.push_back(order_table("purchase_orders", "po_number", "supplier_id", "suppliers(id)", "po_date", "expected_date",
                            "converted_to_bill_id", "purchase_bills(id)"));
    t.push_back(line_table("purchase_order_lines", "po_id", "purchase_orders(id)"));
    t.push_back(note_table("purchase_debit_notes", "debit_note_number", "bill_id", "purchase_bills(id)", "supplier_id",
                           "suppliers(id)", "debit_note_date"));
    t.push_back(line_table("purchase_debit_note_lines", "debit_note_id", "purchase_debit_notes(id)"));
    // The unique date allows one closing for each year end. The journal may be null, so a closing
    // can be recorded without one.
    t.push_back({"year_end_closings",
                 {id_column(),
                  {"year_end_date", "TEXT UNIQUE NOT NULL"},
                  {"journal_entry_id", "INTEGER", "journal_entries(id)"},
                  {"net_profit_loss", "REAL DEFAULT 0"},
                  created_at()},
                 {}});
    t.push_back({"users",
                 {id_column(),
                  {"username", "TEXT UNIQUE NOT NULL"},
                  {"password_hash", "TEXT"},
                  {"full_name", "TEXT"},
                  {"role", "TEXT DEFAULT 'Standard'"},
                  {"is_active", "BOOLEAN DEFAULT 1"},
                  created_at(),
                  updated_at()},
                 {}});
    // The ON DELETE CASCADE is carried in the reference text, which create_table_sql copies as it
    // stands after REFERENCES. A permission row inserted with just a user and a feature allows
    // viewing and nothing more.
    t.push_back({"user_permissions",
                 {id_column(),
                  {"user_id", "INTEGER NOT NULL", "users(id) ON DELETE CASCADE"},
                  {"feature_name", "TEXT NOT NULL"},
                  {"can_view", "BOOLEAN DEFAULT 1"},
                  {"can_add", "BOOLEAN DEFAULT 0"},
                  {"can_edit", "BOOLEAN DEFAULT 0"},
                  {"can_delete", "BOOLEAN DEFAULT 0"},
                  created_at(),
                  updated_at()},
                 {"UNIQUE(user_id, feature_name)"}});
    // document_id has no foreign key because the table it belongs to depends on document_type.
    // Deleting a document therefore neither fails on its log entries nor removes them.
    t.push_back({"document_activity_log",
                 {id_column(),
                  {"document_type", "TEXT NOT NULL"},
                  {"document_id", "INTEGER NOT NULL"},
                  {"activity_type", "TEXT NOT NULL"},
                  {"activity_description", "TEXT"},
                  {"user_name", "TEXT"},
                  created_at()},
                 {}});
    // Listed here so that the lookups know it, but init_database passes over it and a migration
    // step creates it.
    t.push_back({"branding_assets",
                 {{"asset_key", "TEXT PRIMARY KEY"}, {"blob_data", "BLOB"}, updated_at()},
                 {}});
    return t;
}

// Write the columns separated by a comma and one space: index_has_other_columns compares this text
// exactly, so "a,b" would look different at each run and be rebuilt every time. Only the columns
// are compared, so a changed condition under an old name does not reach existing files. An index
// on a column that older files lack must also be named in migration_indexes and created by a
// migration step.
std::vector<Index> build_indexes()
{
    // SQLite uses a partial index only where a query's own WHERE implies the index's condition, so
    // the two have to be kept in step. For the uneven lines: debit 10 with credit 3 shows 10 on
    // the chart but nets to 7, and debit -5 with credit 0 shows 0 but nets to -5, so both are
    // indexed. Debit 10 with credit 0 gives 10 both ways and stays out.
    return {
        {"idx_doc_activity_doc", "document_activity_log", "document_type, document_id"},
        {"idx_doc_activity_date", "document_activity_log", "created_at"},
        {"idx_sales_receipts_bank_account", "sales_receipts", "bank_account_id"},
        {"idx_purchase_payments_bank_account", "purchase_payments", "bank_account_id"},
        {"idx_sales_invoices_converted_from_estimate", "sales_invoices", "converted_from_estimate_id"},
        {"idx_purchase_bills_converted_from_po", "purchase_bills", "converted_from_po_id"},
        // The ledger engine, the general ledger and the document loaders read by these.
        {"idx_journal_entry_lines_entry", "journal_entry_lines", "journal_entry_id"},
        // Covering: an account's balance is summed from the index alone, in the order of the
        // lines' ids, with each line's journal (the banking page's cards on a large book).
        {"idx_journal_entry_lines_account", "journal_entry_lines", "account_code, id, journal_entry_id, debit, credit"},
        {"idx_journal_entries_date", "journal_entries", "entry_date"},
        // The few lines whose figure on the chart of accounts (the debit when positive, else
        // minus the credit) is not their debit less their credit: that page reads the rest from
        // the day totals, and these alone.
        {"idx_journal_entry_lines_uneven", "journal_entry_lines", "account_code",
         QStringLiteral("debit < 0 OR (debit > 0 AND credit <> 0)")},
        // The few year-end closing journals, which post nothing, found without reading every journal.
        {"idx_journal_entries_year_end", "journal_entries", "id", QStringLiteral("COALESCE(is_year_end, 0) <> 0")},
        // Covering: the receipt and payment journals' days, which the bank cards' exclusion needs.
        {"idx_journal_entries_reference", "journal_entries", "reference, entry_date"},
        // The journals list with the hide switch on, in its order (the entries end with the id),
        // and its count: the journals the switch leaves, without reading every journal's text.
        {"idx_journal_entries_shown", "journal_entries", "entry_date",
         QStringLiteral("NOT (") + system_journals::hidden_condition() + QLatin1Char(')')},
        // Covering: an account's register balance summed from the index alone.
        {"idx_bank_transactions_account", "bank_transactions", "bank_account_id, amount"},
        {"idx_bank_transactions_date", "bank_transactions", "transaction_date"},
        // The register's order: an account's lines by date, then id, read without sorting.
        {"idx_bank_transactions_account_date", "bank_transactions", "bank_account_id, transaction_date, id"},
        // The few lines with an attachment: whether a register shows any, without reading its
        // every line.
        {"idx_bank_transactions_attachments", "bank_transactions", "bank_account_id, transaction_date",
         QStringLiteral("attachment_path <> ''")},
        // A transfer's lines by their journal, and whether a journal is any transfer's.
        {"idx_bank_transactions_transfer_journal", "bank_transactions", "transfer_journal_id",
         QStringLiteral("transfer_journal_id IS NOT NULL")},
        // The transfer lines without their link: few, mostly none, found without reading every
        // line by a book's first opening, which links an older version's, and by Verify System.
        {"idx_bank_transactions_unlinked_transfers", "bank_transactions", "transaction_date",
         unlinked_transfer_lines_condition()},
        {"idx_sales_invoice_lines_invoice", "sales_invoice_lines", "invoice_id"},
        // The accounts the document lines name, found without reading every line (the chart of
        // accounts' Delete buttons, and the store's own check when an account is deleted).
        {"idx_sales_invoice_lines_account", "sales_invoice_lines", "account_code"},
        {"idx_sales_estimate_lines_account", "sales_estimate_lines", "account_code"},
        {"idx_sales_credit_note_lines_account", "sales_credit_note_lines", "account_code"},
        {"idx_purchase_bill_lines_account", "purchase_bill_lines", "account_code"},
        {"idx_purchase_order_lines_account", "purchase_order_lines", "account_code"},
        {"idx_purchase_debit_note_lines_account", "purchase_debit_note_lines", "account_code"},
        {"idx_sales_receipts_invoice", "sales_receipts", "invoice_id"},
        {"idx_purchase_bill_lines_bill", "purchase_bill_lines", "bill_id"},
        {"idx_purchase_payments_bill", "purchase_payments", "bill_id"},
    };
}

// Body of a template: the greeting, the middle paragraphs, the closing; no final line break.
QString template_body(const QStringList& paragraphs)
{
    // The names in braces are kept literally in the stored text. Blank lines separate the parts,
    // while the closing keeps a single break between its two lines.
    QStringList all;
    all << QStringLiteral("Dear {customer_name},") << paragraphs << QStringLiteral("Best regards,\n{company_name}");
    return all.join(QStringLiteral("\n\n"));
}

}  // namespace

// Built at the first call and unchanged afterwards, so references to its entries, such as those
// table() returns, stay valid for the rest of the program.
const std::vector<Table>& tables()
{
    static const std::vector<Table> all = build_tables();
    return all;
}

// The match is exact, including case. An unknown name is a programming mistake and throws
// std::logic_error, which the migrations' handlers for DatabaseError do not catch, so a misspelt
// name in a step is not merely printed and passed over.
const Table& table(const QString& name)
{
    for (const Table& t : tables()) {
        if (name == QLatin1String(t.name))
            return t;
    }
    throw std::logic_error("unknown table " + name.toStdString());
}

// An unknown table throws from table() before any column is compared. A reference into the shared
// layout is returned, so callers need no copy.
const Column& column(const QString& table_name, const QString& column_name)
{
    for (const Column& c : table(table_name).columns) {
        if (column_name == QLatin1String(c.name))
            return c;
    }
    throw std::logic_error("unknown column " + table_name.toStdString() + "." + column_name.toStdString());
}

// Builds the statement from the columns in list order and then the table constraints, which SQL
// requires to come last. The old exchange rates migration uses the optional arguments: it creates
// exchange_rates_new from the definition of exchange_rates without two columns, fills it, and
// renames it.
QString create_table_sql(const Table& t, bool with_appended, const QString& as_name, const QStringList& omit)
{
    QStringList parts;
    for (const Column& c : t.columns) {
        // The two exclusions are independent: a name in omit is left out even if it is not marked
        // as appended. A table constraint is not filtered along with it, so omitting a column that
        // a constraint names would make the statement fail.
        if ((c.appended && !with_appended) || omit.contains(QLatin1String(c.name)))
            continue;
        QString part = QLatin1String(c.name) + QLatin1Char(' ') + QLatin1String(c.definition);
        if (c.references)
            part += QStringLiteral(" REFERENCES ") + QLatin1String(c.references);
        parts << part;
    }
    for (const char* constraint : t.constraints)
        parts << QLatin1String(constraint);
    const QString name = as_name.isEmpty() ? QString::fromLatin1(t.name) : as_name;
    // For a table that exists already this does nothing, whatever its columns are, so differences
    // in older files have to be handled by separate ALTER TABLE steps.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + name + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// init_database keeps pointers to these entries while it builds indexes, which is sound because
// the list is static and is not changed after its first use.
const std::vector<Index>& indexes()
{
    static const std::vector<Index> all = build_indexes();
    return all;
}

// Throws like table() for an unknown name, so a migration step cannot silently go without its
// index.
const Index& index(const QString& name)
{
    for (const Index& i : indexes()) {
        if (name == QLatin1String(i.name))
            return i;
    }
    throw std::logic_error("unknown index " + name.toStdString());
}

// Matches a line with no journal link whose nominal code is null, blank or 5001 once spaces are
// trimmed: ' 5001 ' counts, '5002' does not. The text is shared because it is the condition of a
// partial index, and a query has to repeat it for SQLite to choose that index. An edit here does
// not alter the index in files that already have it.
QString unlinked_transfer_lines_condition()
{
    return QStringLiteral("transfer_journal_id IS NULL AND (nominal_code IS NULL OR trim(nominal_code) IN ('', '5001'))");
}

// Key of a row in app_settings. The migration deletes that row when it has just added
// transfer_journal_id, because an earlier record of linking says nothing about a new, empty
// column. The text is stored in books, so a different one would no longer match their rows.
QString transfers_linked_key() { return QStringLiteral("transfer_lines_linked_once"); }

QString create_index_sql(const Index& i)
{
    QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                      .arg(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.columns));
    // Appended after the place markers are filled, so a percent sign in a condition cannot be
    // taken for one of them.
    if (!i.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + i.where;
    return sql;
}

// SQLite lists no columns for an index that does not exist, so a missing index gives false here
// and callers have to test for its presence separately. An index made on reference alone differs
// from a layout of "reference, entry_date" and gives true. The order of the columns counts, the
// WHERE condition does not.
bool index_has_other_columns(DatabaseService& db, const Index& i)
{
    QStringList columns;
    // Index names come from the layout above, never from input.
    for (const Record& row : db.query(QStringLiteral("PRAGMA index_info(") + QLatin1String(i.name) + QLatin1Char(')')))
        columns << row.value(QStringLiteral("name")).toString();
    return !columns.isEmpty() && columns.join(QStringLiteral(", ")) != QLatin1String(i.columns);
}

bool added_when_missing(const QString& table_name, const QString& column_name)
{
    // Columns created with their tables that the opening still adds to older files: the
    // migrations' steps and the line tables' and e-mail settings' in-place additions.
    static const QSet<QString> added_in_place = {
        QStringLiteral("chart_of_accounts.category"),         QStringLiteral("chart_of_accounts.is_system"),
        QStringLiteral("coa_categories.is_system_default"),   QStringLiteral("bank_accounts.coa_code"),
        QStringLiteral("journal_entries.is_system"),          QStringLiteral("exchange_rates.source"),
        QStringLiteral("exchange_rates.is_manual_override"),  QStringLiteral("email_settings.mode"),
        QStringLiteral("sales_invoice_lines.inventory_item_id"),
        QStringLiteral("sales_credit_note_lines.inventory_item_id"),
        QStringLiteral("purchase_bill_lines.inventory_item_id"),
        QStringLiteral("purchase_order_lines.inventory_item_id"),
        QStringLiteral("purchase_debit_note_lines.inventory_item_id")};
    if (added_in_place.contains(table_name + QLatin1Char('.') + column_name))
        return true;
    for (const Table& t : tables()) {
        if (table_name != QLatin1String(t.name))
            continue;
        for (const Column& c : t.columns) {
            if (column_name == QLatin1String(c.name))
                return c.appended;
        }
    }
    return false;
}

// Both old columns must be there and the new one absent. An empty list, as for a missing table,
// gives false, and so does a migrated table, so the conversion does not run twice.
bool is_old_exchange_rates_layout(const QStringList& columns)
{
    return columns.contains(QLatin1String("from_currency")) && columns.contains(QLatin1String("to_currency")) &&
           !columns.contains(QLatin1String("rate_to_default"));
}

QStringList table_columns(DatabaseService& db, const QString& table_name)
{
    QStringList names;
    // Table names come from the layout above, never from input.
    for (const Record& row : db.query(QStringLiteral("PRAGMA table_info(") + table_name + QLatin1Char(')')))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

// Views and indexes of the same name do not count, and the name has to match in case.
bool table_exists(DatabaseService& db, const QString& table_name)
{
    return !db.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table_name})
                .isEmpty();
}

// Returns true only when this call added the column. Callers rely on that to fill existing rows
// once, at the moment of the addition, so that later openings do not overwrite values changed
// since. For a missing table the column list is empty, and the ALTER TABLE then fails.
bool add_column_if_missing(DatabaseService& db, const QString& table_name, const QString& column_name)
{
    if (table_columns(db, table_name).contains(column_name))
        return false;
    const Column& c = column(table_name, column_name);
    // The definition goes in without its reference, so a column added this way has no foreign key:
    // coa_code is checked against the chart in a table created with it, but not where it was
    // added. SQLite also refuses to add a UNIQUE column, or a NOT NULL one without a non-null
    // default, so definitions used here must avoid both.
    db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                   .arg(table_name, column_name, QLatin1String(c.definition)));
    return true;
}

// The first text is the template's type, which init_database uses to see whether a file has it
// already. Files with a row of that type keep their own subject and body, so a change to the
// wording here reaches only files without one.
std::vector<EmailTemplate> default_email_templates()
{
    return {
        {QStringLiteral("customer"), QStringLiteral("Welcome {customer_name}"),
         template_body({QStringLiteral("Thank you for being our customer.")})},
        {QStringLiteral("estimate"), QStringLiteral("Estimate {estimate_number} from {company_name}"),
         template_body({QStringLiteral("Please find attached your estimate {estimate_number} dated {estimate_date}."),
                        QStringLiteral("Total Amount: {total_amount}")})},
        {QStringLiteral("invoice"), QStringLiteral("Invoice {invoice_number} from {company_name}"),
         template_body({QStringLiteral("Please find attached invoice {invoice_number} dated {invoice_date}."),
                        QStringLiteral("Total Amount: {total_amount}\nDue Date: {due_date}"),
                        QStringLiteral("Please make payment by the due date.")})},
        {QStringLiteral("credit_note"), QStringLiteral("Credit Note {credit_note_number} from {company_name}"),
         template_body(
             {QStringLiteral("Please find attached credit note {credit_note_number} dated {credit_note_date}."),
              QStringLiteral("Total Amount: {total_amount}")})},
        {QStringLiteral("statement"), QStringLiteral("Account Statement from {company_name}"),
         template_body({QStringLiteral("Please find attached your account statement as of {statement_date}."),
                        QStringLiteral("Outstanding Balance: {outstanding_balance}")})},
        {QStringLiteral("payment_receipt"), QStringLiteral("Payment Receipt {receipt_number} from {company_name}"),
         template_body({QStringLiteral("Thank you for your payment. This is a confirmation of payment received."),
                        QStringLiteral("Receipt Number: {receipt_number}\nPayment Amount: {payment_amount}\n"
                                       "Payment Date: {payment_date}")})},
        {QStringLiteral("invoice_reminder"), QStringLiteral("Payment Reminder - Invoice {invoice_number}"),
         template_body(
             {QStringLiteral("This is a reminder that invoice {invoice_number} dated {invoice_date} is now overdue."),
              QStringLiteral("Outstanding Amount: {outstanding_amount}\nDue Date: {due_date}\n"
                             "Days Overdue: {days_overdue}"),
              QStringLiteral("Please arrange payment at your earliest convenience.")})},
    };
}

}  // namespace schema

// Tables come first, then in-place columns, then indexes, because each step needs what the one
// before it made. The inner scopes confine a failed optional step, so the rest goes on. A failure
// outside them leaves the method before the commit at the end. A second run finds the tables,
// columns, templates and indexes in place and skips them.
void DatabaseService::init_database()
{
    // One transaction: a new file is created in one write, and a failure leaves nothing half-made.
    TransactionScope scope(*this);
    // These are the tables made by line_table, which have inventory_item_id. Another table built
    // with it belongs in this list, and in the set in added_when_missing, if older files may have
    // it without the column.
    static const QStringList line_tables = {
        QStringLiteral("sales_invoice_lines"), QStringLiteral("sales_credit_note_lines"),
        QStringLiteral("purchase_bill_lines"), QStringLiteral("purchase_order_lines"),
        QStringLiteral("purchase_debit_note_lines")};

    for (const schema::Table& t : schema::tables()) {
        const QString name = QString::fromLatin1(t.name);
        if (name == QLatin1String("branding_assets"))
            continue;  // a migration step creates it
        // On an existing file this leaves the table as it was, and the branches below then add
        // what it may lack. On a new file they find their columns present and change nothing.
        execute(schema::create_table_sql(t));

        if (line_tables.contains(name)) {
            // Lines of older files predate the catalogue.
            try {
                TransactionScope step(*this);
                schema::add_column_if_missing(*this, name, QStringLiteral("inventory_item_id"));
                step.commit();
            } catch (const DatabaseError&) {
            }
        } else if (name == QLatin1String("email_settings")) {
            // Older files kept one row with no mode; it held the live settings.
            try {
                // The column and its fill share one scope, so a failed UPDATE also takes the
                // column back. The next opening then finds it missing again and repeats both.
                TransactionScope step(*this);
                if (schema::add_column_if_missing(*this, name, QStringLiteral("mode")))
                    execute(QStringLiteral("UPDATE email_settings SET mode = 'live' WHERE mode IS NULL"));
                step.commit();
            } catch (const DatabaseError&) {
            }
            try {
                // A scope of its own, so that a failure here does not undo the mode column, nor
                // the other way round.
                TransactionScope step(*this);
                schema::add_column_if_missing(*this, name, QStringLiteral("skip_ssl_verify"));
                step.commit();
            } catch (const DatabaseError&) {
            }
        } else if (name == QLatin1String("email_templates")) {
            for (const schema::EmailTemplate& e : schema::default_email_templates()) {
                // The type is bound twice, first as the value to insert and last for the existence
                // check. A user's edited template is therefore kept, while one that was deleted
                // comes back with the default text.
                execute(QStringLiteral("INSERT INTO email_templates (template_type, subject, body) "
                                       "SELECT ?, ?, ? WHERE NOT EXISTS "
                                       "(SELECT 1 FROM email_templates WHERE template_type = ?)"),
                        {e.template_type, e.subject, e.body, e.template_type});
            }
        }
    }

    // Indexes whose columns every layout has; the other named ones come with their columns
    // in the migrations.
    static const QSet<QString> migration_indexes = {
        QStringLiteral("idx_sales_receipts_bank_account"), QStringLiteral("idx_purchase_payments_bank_account"),
        QStringLiteral("idx_sales_invoices_converted_from_estimate"),
        QStringLiteral("idx_purchase_bills_converted_from_po"), QStringLiteral("idx_journal_entries_year_end"),
        QStringLiteral("idx_bank_transactions_transfer_journal"),
        QStringLiteral("idx_bank_transactions_unlinked_transfers"), QStringLiteral("idx_bank_transactions_attachments")};
    // Indexes a later version added, or an older layout made on other columns, are built from
    // their tables' rows once: on a large book a step the opening tells of, counted in rows.
    QSet<QString> present;
    // Read after the tables are made. SQLite's automatic indexes for unique columns appear here
    // too, but their names match none in the layout, so they have no effect.
    for (const Record& row : query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")))
        present.insert(row.value(QStringLiteral("name")).toString());
    QVector<const schema::Index*> to_build;
    QHash<QString, qint64> table_rows;
    qint64 rows_to_index = 0;
    for (const schema::Index& i : schema::indexes()) {
        const QString table = QLatin1String(i.table);
        if (migration_indexes.contains(QLatin1String(i.name)))
            continue;
        // An index is left alone only if it is present with the same columns. One with other
        // columns goes on the list like a missing one and is dropped before it is built again.
        if (present.contains(QLatin1String(i.name)) && !schema::index_has_other_columns(*this, i))
            continue;
        to_build.append(&i);
        // Each table is measured once, even when several of its indexes are to be built, but its
        // figure is added for each of them, as each build reads the table again. With two indexes
        // on a table measured at 10,000 and one on a table measured at 500, the total is 20,500.
        if (!table_rows.contains(table))
            table_rows.insert(table, kept_schema::row_span(*this, table));
        rows_to_index += table_rows.value(table);
    }
    // Skipped when nothing is to be built, so opening a current file announces no indexing step.
    if (!to_build.isEmpty()) {
        OpeningStep indexing(opening_progress(), connection(),
                             QStringLiteral("Adding the indexes of this version to the book (once)..."), rows_to_index);
        qint64 indexed = 0;
        // qAsConst keeps the loop from detaching the Qt container, which would copy it if it were
        // shared.
        for (const schema::Index* i : qAsConst(to_build)) {
            try {
                // Dropping and creating share a scope, so if the new index cannot be built the old
                // one returns. A failure is passed over because these are plain indexes, not
                // unique ones: their absence costs speed but no rule on the data. The index is
                // still missing or different at the next run and is tried again.
                TransactionScope step(*this);
                // Without the drop, CREATE INDEX IF NOT EXISTS would find the name taken and leave
                // the old columns in place.
                if (present.contains(QLatin1String(i->name)))
                    execute(QStringLiteral("DROP INDEX ") + QLatin1String(i->name));
                execute(schema::create_index_sql(*i));
                step.commit();
            } catch (const DatabaseError&) {
            }
            // Counted after a failure too, so progress still ends at the announced total: 10,000,
            // then 20,000, then 20,500 in the example above.
            indexed += table_rows.value(QLatin1String(i->table));
            indexing.advance(indexed);
        }
    }

    // Runs before the commit, when the tables exist, so an error that leaves it also takes back
    // the tables and indexes made above.
    _init_default_data();
    scope.commit();
}
