#include "storage/database_schema.h"
#include "storage/sqlite_connection.h"
#include "support/database_dump.h"
#include "support/fixtures.h"
#include "storage/bank_line_totals.h"
#include "storage/journal_totals.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::column_layout;
using testing_support::ConsoleCapture;
using testing_support::dump_database;
using testing_support::TempDatabase;

namespace {

// A column text is the name, the type, marks such as PK or NN, then = with the default as SQL
// spells it, quotes included. The mark comes before the default, as in "currency TEXT NN ='GBP'".
// These texts must match what column_layout() returns character for character.
#define TS "created_at TEXT =CURRENT_TIMESTAMP"
#define TU "updated_at TEXT =CURRENT_TIMESTAMP"
#define ID "id INTEGER PK"
#define CUR "currency TEXT ='GBP'"

// One expected table. The order of columns counts, because they are compared as listed; the order
// of entries in uniques and foreign_keys does not, because the test sorts both sides. A table
// without such constraints has empty lists, which then demand that the file has none either.
struct TableLayout {
    const char* table;
    // A column that stands late in the file's table must stand late here too: sales_invoices has
    // converted_from_estimate_id after updated_at, not beside customer_id.
    QStringList columns;
    // Column sets of the unique constraints, comma-separated.
    QStringList uniques;
    // "column->table.column", with " CASCADE" for a cascading delete.
    QStringList foreign_keys;
};

// Gives the eight columns shared by the document line tables, with the link to the parent document
// in second place: line_columns("bill_id") yields "bill_id INTEGER NN" there. sales_estimate_lines
// is spelled out in the layout instead, because it has no inventory_item_id.
QStringList line_columns(const char* header)
{
    return {ID, QString::fromUtf8(header) + " INTEGER NN", "inventory_item_id INTEGER", "description TEXT NN",
            "quantity REAL =1", "unit_price REAL NN", "total REAL NN", "account_code TEXT"};
}

// The layout of a new file, written out from the design rather than from the code.
const std::vector<TableLayout>& golden_layout()
{
    // Built once, on the first call, and shared by the tests, which copy a list before sorting it.
    // Linking columns without an entry in the last list, such as transfer_journal_id or
    // converted_from_po_id, are expected to carry no foreign key, so adding a reference to one of
    // them fails the comparison.
    static const std::vector<TableLayout> layout = {
        {"app_settings", {ID, "setting_key TEXT NN", "setting_value TEXT", TS, TU}, {"setting_key"}, {}},
        {"company_settings",
         {ID, "business_name TEXT", "year_end TEXT", "default_currency TEXT ='GBP'", "logo_path TEXT", TS, TU,
          "company_address TEXT", "company_email TEXT", "company_website TEXT", "show_logo_in_header BOOLEAN =1",
          "header_logo_size INTEGER =32", "invoice_logo_height INTEGER =50", "invoice_logo_width INTEGER =150",
          "logo_data BLOB"},
         {},
         {}},
        {"currencies",
         {"code TEXT PK", "name TEXT NN", "country TEXT NN", "symbol TEXT", "is_default BOOLEAN =0", TS},
         {"code"},
         {}},
        {"exchange_rates",
         {ID, "currency_code TEXT NN", "rate_to_default REAL NN", "effective_date TEXT NN", "source TEXT ='MANUAL'",
          "is_manual_override INTEGER =0", TS, TU},
         {"currency_code,effective_date"},
         {"currency_code->currencies.code"}},
        {"coa_categories",
         {ID, "name TEXT NN", "range_from INTEGER NN", "range_to INTEGER NN", "display_order INTEGER =0",
          "is_active BOOLEAN =1", "is_system_default BOOLEAN =0", TS},
         {"name"},
         {}},
        {"chart_of_accounts",
         {"code TEXT PK", "name TEXT NN", "type TEXT", "category TEXT", "parent_code TEXT", "is_active BOOLEAN =1",
          "is_locked BOOLEAN =0", "is_customized BOOLEAN =0", "is_system BOOLEAN =0", TS,
          "locked_by_dev BOOLEAN =0", "is_system_default BOOLEAN =0"},
         {"code"},
         {"category->coa_categories.name", "parent_code->chart_of_accounts.code"}},
        {"bank_accounts",
         {ID, "name TEXT NN", "account_number TEXT", "bank_name TEXT", "coa_code TEXT", "opening_balance REAL =0",
          "currency TEXT NN ='GBP'", TS, TU},
         {},
         {"coa_code->chart_of_accounts.code", "currency->currencies.code"}},
        {"bank_transactions",
         {ID, "bank_account_id INTEGER NN", "transaction_date TEXT NN", "description TEXT", "amount REAL NN",
          "balance REAL", "nominal_code TEXT", TS, "attachment_path TEXT", "transfer_journal_id INTEGER"},
         {},
         {"bank_account_id->bank_accounts.id", "nominal_code->chart_of_accounts.code"}},
        {"journal_entries",
         {ID, "entry_date TEXT NN", "reference TEXT", "description TEXT", TS, "is_system BOOLEAN =0",
          "is_year_end BOOLEAN =0"},
         {},
         {}},
        {"journal_entry_lines",
         {ID, "journal_entry_id INTEGER NN", "account_code TEXT NN", "debit REAL =0", "credit REAL =0",
          "description TEXT"},
         {},
         {"journal_entry_id->journal_entries.id", "account_code->chart_of_accounts.code"}},
        {"customers",
         {ID, "code TEXT NN", "name TEXT NN", "contact_name TEXT", "email TEXT", "phone TEXT", "address TEXT",
          "credit_limit REAL =0", "payment_terms TEXT", CUR, "is_active BOOLEAN =1", TS, TU},
         {"code"},
         {"currency->currencies.code"}},
        {"sales_invoices",
         {ID, "invoice_number TEXT NN", "customer_id INTEGER NN", "invoice_date TEXT NN", "due_date TEXT NN",
          "reference TEXT", "subtotal REAL =0", "total REAL =0", CUR, "status TEXT ='Draft'", "paid_date TEXT", TS, TU,
          "converted_from_estimate_id INTEGER", "exchange_rate REAL =1.0"},
         {"invoice_number"},
         {"customer_id->customers.id", "currency->currencies.code"}},
        {"sales_invoice_lines",
         line_columns("invoice_id"),
         {},
         {"invoice_id->sales_invoices.id", "inventory_item_id->inventory_items.id",
          "account_code->chart_of_accounts.code"}},
        {"sales_receipts",
         {ID, "receipt_number TEXT NN", "invoice_id INTEGER", "customer_id INTEGER NN", "receipt_date TEXT NN",
          "amount REAL NN", "payment_method TEXT", "reference TEXT", CUR, TS, "bank_account_id INTEGER",
          "exchange_rate REAL =1.0", "notes TEXT"},
         {"receipt_number"},
         {"invoice_id->sales_invoices.id", "customer_id->customers.id", "currency->currencies.code"}},
        {"sales_estimates",
         {ID, "estimate_number TEXT NN", "customer_id INTEGER NN", "estimate_date TEXT NN", "expiry_date TEXT",
          "reference TEXT", "subtotal REAL =0", "total REAL =0", CUR, "status TEXT ='Draft'",
          "converted_to_invoice_id INTEGER", "is_deleted BOOLEAN =0", TS, TU, "attachment_path TEXT"},
         {"estimate_number"},
         {"customer_id->customers.id", "currency->currencies.code", "converted_to_invoice_id->sales_invoices.id"}},
        {"sales_estimate_lines",
         {ID, "estimate_id INTEGER NN", "description TEXT NN", "quantity REAL =1", "unit_price REAL NN",
          "total REAL NN", "account_code TEXT"},
         {},
         {"estimate_id->sales_estimates.id", "account_code->chart_of_accounts.code"}},
        {"sales_credit_notes",
         {ID, "credit_note_number TEXT NN", "invoice_id INTEGER", "customer_id INTEGER NN",
          "credit_note_date TEXT NN", "reference TEXT", "subtotal REAL =0", "total REAL =0", CUR,
          "status TEXT ='Draft'", "is_deleted BOOLEAN =0", TS, TU},
         {"credit_note_number"},
         {"invoice_id->sales_invoices.id", "customer_id->customers.id", "currency->currencies.code"}},
        {"sales_credit_note_lines",
         line_columns("credit_note_id"),
         {},
         {"credit_note_id->sales_credit_notes.id", "inventory_item_id->inventory_items.id",
          "account_code->chart_of_accounts.code"}},
        {"inventory_items",
         {ID, "code TEXT NN", "name TEXT NN", "type TEXT NN", "description TEXT", "unit_price REAL NN =0",
          "account_code TEXT", "is_active BOOLEAN =1", TS, TU},
         {"code"},
         {"account_code->chart_of_accounts.code"}},
        {"email_settings",
         {ID, "mode TEXT ='live'", "smtp_server TEXT", "smtp_port INTEGER =587", "smtp_username TEXT",
          "smtp_password TEXT", "use_tls BOOLEAN =1", "from_email TEXT", "from_name TEXT", TS, TU,
          "skip_ssl_verify BOOLEAN =0"},
         {"mode"},
         {}},
        {"email_templates",
         {ID, "template_type TEXT NN", "subject TEXT NN", "body TEXT NN", TS, TU},
         {"template_type"},
         {}},
        {"suppliers",
         {ID, "code TEXT NN", "name TEXT NN", "contact_name TEXT", "email TEXT", "phone TEXT", "address TEXT",
          "payment_terms TEXT", CUR, "is_active BOOLEAN =1", TS, TU},
         {"code"},
         {"currency->currencies.code"}},
        {"purchase_bills",
         {ID, "bill_number TEXT NN", "supplier_id INTEGER NN", "bill_date TEXT NN", "due_date TEXT NN",
          "reference TEXT", "subtotal REAL =0", "total REAL =0", CUR, "status TEXT ='Draft'", "paid_date TEXT", TS, TU,
          "converted_from_po_id INTEGER", "attachment_path TEXT", "exchange_rate REAL"},
         {"bill_number"},
         {"supplier_id->suppliers.id", "currency->currencies.code"}},
        {"purchase_bill_lines",
         line_columns("bill_id"),
         {},
         {"bill_id->purchase_bills.id", "inventory_item_id->inventory_items.id", "account_code->chart_of_accounts.code"}},
        {"purchase_payments",
         {ID, "payment_number TEXT NN", "bill_id INTEGER", "supplier_id INTEGER NN", "payment_date TEXT NN",
          "amount REAL NN", "payment_method TEXT", "reference TEXT", CUR, TS, "bank_account_id INTEGER",
          "exchange_rate REAL =1.0", "notes TEXT"},
         {"payment_number"},
         {"bill_id->purchase_bills.id", "supplier_id->suppliers.id", "currency->currencies.code"}},
        {"purchase_orders",
         {ID, "po_number TEXT NN", "supplier_id INTEGER NN", "po_date TEXT NN", "expected_date TEXT",
          "reference TEXT", "subtotal REAL =0", "total REAL =0", CUR, "status TEXT ='Draft'",
          "converted_to_bill_id INTEGER", "is_deleted BOOLEAN =0", TS, TU, "attachment_path TEXT"},
         {"po_number"},
         {"supplier_id->suppliers.id", "currency->currencies.code", "converted_to_bill_id->purchase_bills.id"}},
        {"purchase_order_lines",
         line_columns("po_id"),
         {},
         {"po_id->purchase_orders.id", "inventory_item_id->inventory_items.id", "account_code->chart_of_accounts.code"}},
        {"purchase_debit_notes",
         {ID, "debit_note_number TEXT NN", "bill_id INTEGER", "supplier_id INTEGER NN", "debit_note_date TEXT NN",
          "reference TEXT", "subtotal REAL =0", "total REAL =0", CUR, "status TEXT ='Draft'",
          "is_deleted BOOLEAN =0", TS, TU},
         {"debit_note_number"},
         {"bill_id->purchase_bills.id", "supplier_id->suppliers.id", "currency->currencies.code"}},
        {"purchase_debit_note_lines",
         line_columns("debit_note_id"),
         {},
         {"debit_note_id->purchase_debit_notes.id", "inventory_item_id->inventory_items.id",
          "account_code->chart_of_accounts.code"}},
        {"year_end_closings",
         {ID, "year_end_date TEXT NN", "journal_entry_id INTEGER", "net_profit_loss REAL =0", TS},
         {"year_end_date"},
         {"journal_entry_id->journal_entries.id"}},
        {"users",
         {ID, "username TEXT NN", "password_hash TEXT", "full_name TEXT", "role TEXT ='Standard'",
          "is_active BOOLEAN =1", TS, TU},
         {"username"},
         {}},
        {"user_permissions",
         {ID, "user_id INTEGER NN", "feature_name TEXT NN", "can_view BOOLEAN =1", "can_add BOOLEAN =0",
          "can_edit BOOLEAN =0", "can_delete BOOLEAN =0", TS, TU},
         {"user_id,feature_name"},
         {"user_id->users.id CASCADE"}},
        {"document_activity_log",
         {ID, "document_type TEXT NN", "document_id INTEGER NN", "activity_type TEXT NN",
          "activity_description TEXT", "user_name TEXT", TS},
         {},
         {}},
        {"branding_assets", {"asset_key TEXT PK", "blob_data BLOB", TU}, {"asset_key"}, {}},
    };
    // The reference stays valid after the return because the vector is static.
    return layout;
}

// Lists the unique column sets of a table by walking its indexes and then the columns of each
// index. A set over several columns becomes one text, so user_permissions gives
// "user_id,feature_name".
QStringList unique_sets(DatabaseService& db, const QString& table)
{
    QStringList sets;
    for (const Record& index : db.query(QStringLiteral("PRAGMA index_list(") + table + QLatin1Char(')'))) {
        const QString origin = index.value("origin").toString();
        // Origin "c" marks an index made by CREATE INDEX; those are checked by name in the first
        // test. What remains comes from a UNIQUE or PRIMARY KEY constraint, which is why a table
        // with a text key, such as currencies, lists "code" among its uniques.
        if (!index.value("unique").toInt() || origin == QLatin1String("c"))
            continue;
        QStringList columns;
        for (const Record& column :
             db.query(QStringLiteral("PRAGMA index_info(") + index.value("name").toString() + QLatin1Char(')')))
            columns << column.value("name").toString();
        // The columns keep their order within the index, so the same two columns the other way
        // round would be a different text and fail.
        sets << columns.join(QLatin1Char(','));
    }
    // An INTEGER PRIMARY KEY has no index of its own; a text key has one, listed here too.
    sets.sort();
    return sets;
}

// Writes each foreign key as one text, for instance "user_id->users.id CASCADE". SQLite reports a
// key over several columns as one row per column; the keys in the layout each have a single
// column.
QStringList foreign_keys(DatabaseService& db, const QString& table)
{
    QStringList keys;
    for (const Record& key : db.query(QStringLiteral("PRAGMA foreign_key_list(") + table + QLatin1Char(')'))) {
        QString line = key.value("from").toString() + QStringLiteral("->") + key.value("table").toString() +
                       QLatin1Char('.') + key.value("to").toString();
        // Only a cascading delete leaves a mark in the text; a key with the default action ends at
        // the column name.
        if (key.value("on_delete").toString() == QLatin1String("CASCADE"))
            line += QStringLiteral(" CASCADE");
        keys << line;
    }
    // SQLite's listing order need not follow the order of declaration, so both sides are sorted
    // before they are compared.
    keys.sort();
    return keys;
}

// Returns the first value of the first row as a number. The query must yield at least one row,
// which SELECT COUNT(*) does even on an empty table, where the result is 0.
qint64 count(DatabaseService& db, const QString& sql, const QVariantList& params = {})
{
    return db.query(sql, params).first().first().toLongLong();
}

// GoogleTest constructs a new fixture object for each test, so each one has its own TempDatabase
// and the rows one test edits or deletes are not seen by the next.
class SchemaTest : public ::testing::Test {
protected:
    // Asks temp on each call instead of keeping a reference, so a test that calls temp.reopen()
    // reaches the database through temp again afterwards.
    DatabaseService& db() { return temp.db(); }
    TempDatabase temp;
};

TEST_F(SchemaTest, ANewFileHasThe34TablesAndTheIndexes)
{
    // The layout's tables, and beside them the totals the file keeps of its journals.
    QStringList tables;
    // Tables named by journal_totals or bank_line_totals are set apart here. A new totals table
    // has to appear in one of their table_names() lists, or it lands among the ordinary tables and
    // breaks the count of 34.
    QStringList totals;
    // The NOT LIKE clause leaves out the tables SQLite makes for itself, such as sqlite_sequence.
    for (const Record& row : db().query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        const QString name = row.value("name").toString();
        const bool kept_totals =
            journal_totals::table_names().contains(name) || bank_line_totals::table_names().contains(name);
        (kept_totals ? totals : tables) << name;
    }
    QStringList expected;
    for (const TableLayout& layout : golden_layout())
        expected << QString::fromUtf8(layout.table);
    // The query returns the names ordered by SQLite, so the expected names are sorted as well. For
    // lower-case ASCII names with underscores both orderings agree.
    expected.sort();
    // The number is fixed apart from the layout: a table added to both the code and
    // golden_layout() still fails here until the count is changed on purpose. The list comparison
    // after it shows which name is missing or extra.
    EXPECT_EQ(tables.size(), 34);
    EXPECT_EQ(tables, expected);
    // This counts the tables of both totals modules together.
    EXPECT_EQ(totals.size(), 4);

    // An index is described by its name, its table and its key columns in order, joined with
    // commas.
    struct IndexCase {
        const char* name;
        const char* table;
        const char* columns;
    };
    // Only these three facts are compared, not a WHERE clause, so two indexes may show the same
    // columns, as idx_journal_entries_date and idx_journal_entries_shown do. An index that exists
    // in the file but is not listed here does not fail the test.
    const IndexCase indexes[] = {
        {"idx_doc_activity_doc", "document_activity_log", "document_type,document_id"},
        {"idx_doc_activity_date", "document_activity_log", "created_at"},
        {"idx_sales_receipts_bank_account", "sales_receipts", "bank_account_id"},
        {"idx_purchase_payments_bank_account", "purchase_payments", "bank_account_id"},
        {"idx_sales_invoices_converted_from_estimate", "sales_invoices", "converted_from_estimate_id"},
        {"idx_purchase_bills_converted_from_po", "purchase_bills", "converted_from_po_id"},
        {"idx_journal_entry_lines_entry", "journal_entry_lines", "journal_entry_id"},
        {"idx_journal_entries_date", "journal_entries", "entry_date"},
        {"idx_journal_entries_reference", "journal_entries", "reference,entry_date"},
        {"idx_journal_entries_year_end", "journal_entries", "id"},
        {"idx_journal_entries_shown", "journal_entries", "entry_date"},
        {"idx_journal_entry_lines_account", "journal_entry_lines", "account_code,id,journal_entry_id,debit,credit"},
        {"idx_bank_transactions_date", "bank_transactions", "transaction_date"},
        {"idx_bank_transactions_account", "bank_transactions", "bank_account_id,amount"},
        {"idx_bank_transactions_account_date", "bank_transactions", "bank_account_id,transaction_date,id"},
        {"idx_bank_transactions_transfer_journal", "bank_transactions", "transfer_journal_id"},
        {"idx_bank_transactions_unlinked_transfers", "bank_transactions", "transaction_date"},
        {"idx_bank_transactions_attachments", "bank_transactions", "bank_account_id,transaction_date"},
        {"idx_journal_entry_lines_uneven", "journal_entry_lines", "account_code"},
        {"idx_sales_invoice_lines_account", "sales_invoice_lines", "account_code"},
        {"idx_sales_estimate_lines_account", "sales_estimate_lines", "account_code"},
        {"idx_sales_credit_note_lines_account", "sales_credit_note_lines", "account_code"},
        {"idx_purchase_bill_lines_account", "purchase_bill_lines", "account_code"},
        {"idx_purchase_order_lines_account", "purchase_order_lines", "account_code"},
        {"idx_purchase_debit_note_lines_account", "purchase_debit_note_lines", "account_code"},
    };
    for (const IndexCase& index : indexes) {
        // Adds the index name to any failure inside the loop, since the comparisons alone would
        // not tell which case they belong to.
        SCOPED_TRACE(index.name);
        const Records rows = db().query(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?"),
                                        {QString::fromUtf8(index.name)});
        // A missing index ends the test here, before rows.first() is called on an empty result;
        // the cases after it are then not run.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().value("tbl_name").toString(), QString::fromUtf8(index.table));
        QStringList columns;
        // The rows come in key order, and the rowid that SQLite appends to an index is not among
        // them, so "id" shows up only where the index names it.
        for (const Record& column : db().query(QStringLiteral("PRAGMA index_info(%1)").arg(QString::fromUtf8(index.name))))
            columns << column.value("name").toString();
        EXPECT_EQ(columns.join(QLatin1Char(',')), QString::fromUtf8(index.columns));
    }
}

// Takes the tables from golden_layout() and compares three descriptions of each. These are EXPECT
// checks, so one run reports the differences of all the tables.
TEST_F(SchemaTest, EveryTableHasTheColumnsKeysAndReferencesOfTheLayout)
{
    for (const TableLayout& layout : golden_layout()) {
        const QString table = QString::fromUtf8(layout.table);
        SCOPED_TRACE(layout.table);
        // Compared without sorting: a column in the wrong place fails just like a wrong type or
        // default.
        EXPECT_EQ(column_layout(db(), table), layout.columns);
        // Copied because the shared layout is const and sort() works in place.
        QStringList uniques = layout.uniques;
        uniques.sort();
        EXPECT_EQ(unique_sets(db(), table), uniques);
        // Sorting turns the order written for sales_receipts, invoice_id, customer_id, currency,
        // into currency, customer_id, invoice_id, which is how foreign_keys() returns them.
        QStringList references = layout.foreign_keys;
        references.sort();
        EXPECT_EQ(foreign_keys(db(), table), references);
    }
}

TEST_F(SchemaTest, ANewFileHoldsTheSeededRows)
{
    QStringList currencies;
    // Ordering by rowid checks the order of insertion too, which the text key would not show: by
    // code, EUR would come first.
    for (const Record& row : db().query(QStringLiteral("SELECT * FROM currencies ORDER BY rowid")))
        currencies << QStringList{row.value("code").toString(), row.value("name").toString(),
                                  row.value("country").toString(), row.value("symbol").toString(),
                                  row.value("is_default").toString()}
                          .join(QLatin1Char('|'));
    // The last field is is_default, so GBP alone is expected to be the default currency.
    EXPECT_EQ(currencies, (QStringList{QStringLiteral("GBP|British Pound|United Kingdom|£|1"),
                                       QStringLiteral("USD|US Dollar|United States|$|0"),
                                       QStringLiteral("EUR|Euro|European Union|€|0")}));

    const Records company = db().query(QStringLiteral("SELECT * FROM company_settings"));
    // Stops the test if the row is missing, because the checks below all read company.first().
    ASSERT_EQ(company.size(), 1);
    EXPECT_EQ(company.first().value("business_name").toString(), QStringLiteral("My Company"));
    // The year end is expected as one fixed text, so a seed that took it from the current date
    // would fail.
    EXPECT_EQ(company.first().value("year_end").toString(), QStringLiteral("31/12/2024"));
    EXPECT_EQ(company.first().value("default_currency").toString(), QStringLiteral("GBP"));
    EXPECT_EQ(company.first().value("show_logo_in_header").toInt(), 1);
    EXPECT_EQ(company.first().value("header_logo_size").toInt(), 32);
    EXPECT_EQ(company.first().value("invoice_logo_height").toInt(), 50);
    EXPECT_EQ(company.first().value("invoice_logo_width").toInt(), 150);
    // The column must hold NULL, not an empty blob; isNull() tells the two apart.
    EXPECT_TRUE(company.first().value("logo_data").isNull());

    QStringList categories;
    // Packs a row into one text so that the whole list is compared at once. In "Income 1000-1499
    // #1 10" the final "10" is two flags, is_active 1 and is_system_default 0, not the number ten.
    for (const Record& row : db().query(QStringLiteral("SELECT * FROM coa_categories ORDER BY id")))
        categories << QStringLiteral("%1 %2-%3 #%4 %5%6")
                          .arg(row.value("name").toString(), row.value("range_from").toString(),
                               row.value("range_to").toString(), row.value("display_order").toString(),
                               row.value("is_active").toString(), row.value("is_system_default").toString());
    EXPECT_EQ(categories, (QStringList{
                              "Income 1000-1499 #1 10", "Cost of Sale 1500-1999 #2 10",
                              "Admin Expenses 2000-2499 #3 10", "Depreciation(P&L) 2500-2999 #4 10",
                              "Finance Cost 3000-3499 #5 10", "Taxation(P&L) 3500-3999 #6 10",
                              "Fixed Assets 4000-4499 #7 10", "Accumulated Depreciation(BS) 4500-4999 #8 10",
                              "Bank & Cash 5000-5499 #9 10", "Current Assets 5500-5999 #10 10",
                              "Current Liabilities 6000-6499 #11 10", "Long Term Liabilities 6500-6999 #12 10",
                              "Equity and Reserves 7000-7499 #13 10"}));

    // Only a lower bound is set for the seeded accounts, so the chart may grow. It also keeps the
    // next check from passing on an empty table, where 0 would equal 0.
    EXPECT_GE(count(db(), QStringLiteral("SELECT COUNT(*) FROM chart_of_accounts")), 10);
    // The filtered count equals the full count only if no account lacks either flag, so an
    // inactive or non-system account in the seed fails here.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM chart_of_accounts WHERE is_system = 1 AND is_active = 1")),
              count(db(), QStringLiteral("SELECT COUNT(*) FROM chart_of_accounts")));
}

// Compares the stored templates with their full text. Placeholders such as {customer_name} must be
// stored as they stand, since they are part of the compared text.
TEST_F(SchemaTest, TheSevenEmailTemplatesAreSeededByteForByte)
{
    struct TemplateCase {
        const char* type;
        const char* subject;
        const char* body;
    };
    const TemplateCase cases[] = {
        {"customer", "Welcome {customer_name}",
         "Dear {customer_name},\n\nThank you for being our customer.\n\nBest regards,\n{company_name}"},
        {"estimate", "Estimate {estimate_number} from {company_name}",
         "Dear {customer_name},\n\nPlease find attached your estimate {estimate_number} dated {estimate_date}.\n\n"
         "Total Amount: {total_amount}\n\nBest regards,\n{company_name}"},
        {"invoice", "Invoice {invoice_number} from {company_name}",
         "Dear {customer_name},\n\nPlease find attached invoice {invoice_number} dated {invoice_date}.\n\n"
         "Total Amount: {total_amount}\nDue Date: {due_date}\n\nPlease make payment by the due date.\n\n"
         "Best regards,\n{company_name}"},
        {"credit_note", "Credit Note {credit_note_number} from {company_name}",
         "Dear {customer_name},\n\nPlease find attached credit note {credit_note_number} dated {credit_note_date}.\n\n"
         "Total Amount: {total_amount}\n\nBest regards,\n{company_name}"},
        {"statement", "Account Statement from {company_name}",
         "Dear {customer_name},\n\nPlease find attached your account statement as of {statement_date}.\n\n"
         "Outstanding Balance: {outstanding_balance}\n\nBest regards,\n{company_name}"},
        {"payment_receipt", "Payment Receipt {receipt_number} from {company_name}",
         "Dear {customer_name},\n\nThank you for your payment. This is a confirmation of payment received.\n\n"
         "Receipt Number: {receipt_number}\nPayment Amount: {payment_amount}\nPayment Date: {payment_date}\n\n"
         "Best regards,\n{company_name}"},
        {"invoice_reminder", "Payment Reminder - Invoice {invoice_number}",
         "Dear {customer_name},\n\nThis is a reminder that invoice {invoice_number} dated {invoice_date} is now "
         "overdue.\n\nOutstanding Amount: {outstanding_amount}\nDue Date: {due_date}\nDays Overdue: {days_overdue}\n\n"
         "Please arrange payment at your earliest convenience.\n\nBest regards,\n{company_name}"},
    };
    // Together with the seven lookups below, this rules out an extra template of a type not
    // listed.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM email_templates")), 7);
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.type);
        const Records rows = db().query(QStringLiteral("SELECT subject, body FROM email_templates WHERE template_type = ?"),
                                        {QString::fromUtf8(c.type)});
        // One row per type is required before its text is read.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().value("subject").toString(), QString::fromUtf8(c.subject));
        // Compared as UTF-8 bytes, so a different line ending or a lost blank line counts as a
        // difference. The adjacent literals in the table are joined by the compiler into one body.
        EXPECT_EQ(rows.first().value("body").toString().toUtf8(), QByteArray(c.body));
    }
}

// Guards the seeding and the column additions against running twice: a second opening has to find
// nothing left to do.
TEST_F(SchemaTest, OpeningAgainChangesNothingAndPrintsNothing)
{
    // The dump is taken as text before the reopening, so it still holds the earlier state when the
    // two are compared.
    const QString before = dump_database(db());
    // Capturing starts only now, so messages from the first opening, when the file was created, do
    // not count.
    ConsoleCapture console;
    temp.reopen();
    EXPECT_EQ(console.lines(), QStringList());
    EXPECT_EQ(dump_database(db()), before);
}

// Shows that seeding on opening works template by template: a type already present is left alone,
// whatever its text, and a missing one is inserted again.
TEST_F(SchemaTest, AnEditedTemplateSurvivesAndADeletedOneComesBack)
{
    db().execute(QStringLiteral("UPDATE email_templates SET body = 'Custom' WHERE template_type = 'invoice'"));
    // The seeded body is read before the row is deleted, to have something to compare the restored
    // row with.
    const QString statement_body =
        db().query(QStringLiteral("SELECT body FROM email_templates WHERE template_type = 'statement'")).first().value("body").toString();
    db().execute(QStringLiteral("DELETE FROM email_templates WHERE template_type = 'statement'"));
    temp.reopen();
    EXPECT_EQ(db().query(QStringLiteral("SELECT body FROM email_templates WHERE template_type = 'invoice'")).first().value("body").toString(),
              QStringLiteral("Custom"));
    EXPECT_EQ(db().query(QStringLiteral("SELECT body FROM email_templates WHERE template_type = 'statement'")).first().value("body").toString(),
              statement_body);
    // Seven again means that the edited invoice template was kept in place and not joined by a
    // second copy.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM email_templates")), 7);
}

// Tries the constraints with real statements. SQLite enforces foreign keys only on a connection
// where they are switched on, so the refusals here also show that opening the database does that.
TEST_F(SchemaTest, ConstraintsGuardTheData)
{
    const qint64 journal =
        db().execute_return_id(QStringLiteral("INSERT INTO journal_entries (entry_date) VALUES ('2026-01-31')"));
    // Account 2000 is not created by the test; it has to be among the seeded accounts, or this
    // insert would itself be refused.
    db().execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit) VALUES (?, '2000', 10)"),
                 {journal});
    // A journal that still has lines cannot be deleted, because the reference from
    // journal_entry_lines does not cascade.
    EXPECT_THROW(db().execute(QStringLiteral("DELETE FROM journal_entries WHERE id = ?"), {journal}), DatabaseError);
    // The journal exists, so the unknown account 9999 is what makes the insert fail.
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code) VALUES (?, '9999')"),
                              {journal}),
                 DatabaseError);

    const qint64 user = db().execute_return_id(QStringLiteral("INSERT INTO users (username) VALUES ('anna')"));
    db().execute(QStringLiteral("INSERT INTO user_permissions (user_id, feature_name) VALUES (?, 'sales')"), {user});
    db().execute(QStringLiteral("DELETE FROM users WHERE id = ?"), {user});
    // The permission row was never deleted directly; it goes with its user through the cascading
    // key. The whole table can be counted because the test added its only row.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM user_permissions")), 0);

    // The category must name an existing row in coa_categories.
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, category) VALUES ('8000', 'X', 'No Such')")),
                 DatabaseError);
    // A NULL in a foreign key column is not checked against the parent table, so an account
    // without a category is accepted.
    EXPECT_NO_THROW(db().execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, category) VALUES ('8001', 'Y', NULL)")));

    // The layout has no notation for the allowed values of a column, so the item type is tested
    // here by trying one.
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO inventory_items (code, name, type) VALUES ('A', 'Widget', 'Gadget')")),
                 DatabaseError);
    // The same columns are filled as in the refused insert, which shows that the type is at fault
    // there and not a value left out.
    EXPECT_NO_THROW(db().execute(QStringLiteral("INSERT INTO inventory_items (code, name, type) VALUES ('B', 'Fitting', 'Service')")));

    // The first insert must succeed, so a new file has no row for this mode yet; the second then
    // meets the unique constraint on mode.
    db().execute(QStringLiteral("INSERT INTO email_settings (mode) VALUES ('live')"));
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO email_settings (mode) VALUES ('live')")), DatabaseError);
}

}  // namespace

namespace {

// A restore takes a backup lacking a column only when the opening adds that column back: a file
// lacking every column said to be added (with the constraints that name them) has each of them
// once opened.
TEST(SchemaColumns, EveryColumnSaidToBeAddedWhenMissingIsAddedByTheOpening)
{
    // Declared first and therefore destroyed last, so the directory is removed only after the
    // database object opened in it is gone.
    QTemporaryDir dir;
    // Collects "table.column" texts while the older file is built and is read again after the
    // opening.
    QStringList expected;
    {
        // Lives only inside this block, so the connection is destroyed before DatabaseService
        // opens the same file.
        SqliteConnection older(dir.filePath(QStringLiteral("older.db")));
        for (const schema::Table& table : schema::tables()) {
            const QString table_name = QString::fromLatin1(table.name);
            QStringList omitted;
            for (const schema::Column& column : table.columns) {
                // The schema itself says which columns the opening adds, so a column newly marked
                // that way is tested without a change here.
                if (schema::added_when_missing(table_name, QString::fromLatin1(column.name)))
                    omitted.append(QString::fromLatin1(column.name));
            }
            QString sql = schema::create_table_sql(table, true, QString(), omitted);
            // SQLite refuses a CREATE TABLE whose constraint names a column the table lacks, so
            // such constraints are cut out together with the comma before them. If two omitted
            // columns match one constraint, the second removal finds nothing and changes nothing.
            // Only columns are checked later, so the loss of a constraint does not affect the
            // result.
            for (const char* constraint : table.constraints) {
                for (const QString& column : omitted) {
                    if (QString::fromLatin1(constraint).contains(column))
                        sql.remove(QStringLiteral(", ") + QString::fromLatin1(constraint));
                }
            }
            older.execute_script(sql);
            for (const QString& column : omitted)
                expected.append(table_name + QLatin1Char('.') + column);
        }
    }
    // Without this bound the test would pass with nothing checked if added_when_missing() returned
    // false throughout, because the final loop would be empty.
    ASSERT_GT(expected.size(), 30);
    // Takes in what the opening prints; unlike in the reopening test, the lines are not examined.
    ConsoleCapture quiet;
    // Name and directory together must give the path used for the older file, otherwise a new file
    // with the full layout would be opened and the test would prove nothing.
    DatabaseService opened(QStringLiteral("older.db"), dir.path());
    for (const QString& column : expected) {
        // Splits the text at the dot: "users.role" would give the table "users" and the column
        // "role". The loop goes on after a failure and prints the full text, so one run names all
        // the columns that were not added.
        EXPECT_TRUE(schema::table_columns(opened, column.section(QLatin1Char('.'), 0, 0))
                        .contains(column.section(QLatin1Char('.'), 1)))
            << column.toStdString();
    }
}

}  // namespace
