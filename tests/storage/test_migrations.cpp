/*
 * Writes SQLite files in earlier layouts with plain scripts, opens them through DatabaseService
 * and checks what the opening made of them: columns, converted rows, indexes, console messages and
 * the layout number. Each test calls make_old_file() first, then open(), and only then values(),
 * which reads through the service that open() leaves in the fixture. Tests that compare console
 * messages create their ConsoleCapture before the opening they listen to. The sample scripts are
 * kept apart so that a test can put its own chart or rate table in place of the usual one.
 */
#include "storage/database_schema.h"
#include "support/database_dump.h"
#include "support/fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using testing_support::column_layout;
using testing_support::ConsoleCapture;
using testing_support::dump_database;

namespace {

// make_old_file() and open() must use the same name in the same folder; otherwise the service
// would not open the file the scripts filled.
const char* const kOldName = "bookkeeping_old.db";

// A file as an early version left it: fewer columns, the pair-wise exchange-rate table, an
// e-mail settings row without a mode and invoice lines without items.
const char* const kOldLayout = R"sql(
CREATE TABLE company_settings (id INTEGER PRIMARY KEY AUTOINCREMENT, business_name TEXT, year_end TEXT,
    default_currency TEXT DEFAULT 'GBP', logo_path TEXT, created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP);
INSERT INTO company_settings (business_name, year_end, default_currency) VALUES ('Old Books Ltd', '31/03/2023', 'GBP');
CREATE TABLE currencies (code TEXT PRIMARY KEY, name TEXT NOT NULL, country TEXT NOT NULL, symbol TEXT,
    is_default BOOLEAN DEFAULT 0, created_at TEXT DEFAULT CURRENT_TIMESTAMP);
INSERT INTO currencies (code, name, country, symbol, is_default) VALUES
    ('GBP', 'British Pound', 'United Kingdom', '£', 1), ('USD', 'US Dollar', 'United States', '$', 0),
    ('EUR', 'Euro', 'European Union', '€', 0);
CREATE TABLE coa_categories (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE,
    range_from INTEGER NOT NULL, range_to INTEGER NOT NULL, display_order INTEGER DEFAULT 0,
    is_active BOOLEAN DEFAULT 1, created_at TEXT DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE bank_accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, account_number TEXT,
    bank_name TEXT, opening_balance REAL DEFAULT 0, currency TEXT DEFAULT 'GBP',
    created_at TEXT DEFAULT CURRENT_TIMESTAMP, updated_at TEXT DEFAULT CURRENT_TIMESTAMP);
INSERT INTO bank_accounts (id, name) VALUES (9, 'Savings'), (4, 'Current'), (12, 'Euro Account');
CREATE TABLE journal_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, entry_date TEXT NOT NULL, reference TEXT,
    description TEXT, created_at TEXT DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE sales_receipts (id INTEGER PRIMARY KEY AUTOINCREMENT, receipt_number TEXT UNIQUE NOT NULL,
    invoice_id INTEGER, customer_id INTEGER NOT NULL, receipt_date TEXT NOT NULL, amount REAL NOT NULL,
    payment_method TEXT, reference TEXT, currency TEXT DEFAULT 'GBP', created_at TEXT DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE email_settings (id INTEGER PRIMARY KEY AUTOINCREMENT, smtp_server TEXT, smtp_port INTEGER DEFAULT 587,
    smtp_username TEXT, smtp_password TEXT, use_tls BOOLEAN DEFAULT 1, from_email TEXT, from_name TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP, updated_at TEXT DEFAULT CURRENT_TIMESTAMP);
INSERT INTO email_settings (smtp_server) VALUES ('mail.example');
CREATE TABLE sales_invoice_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, invoice_id INTEGER NOT NULL,
    description TEXT NOT NULL, quantity REAL DEFAULT 1, unit_price REAL NOT NULL, total REAL NOT NULL, account_code TEXT);
)sql";

// The two earliest rows share one timestamp and the other two are later, which is what separates
// system accounts from added ones. Code 9100 falls in no category range, so it shows what happens
// to an account that cannot be classified.
const char* const kOldChart = R"sql(
CREATE TABLE chart_of_accounts (code TEXT PRIMARY KEY, name TEXT NOT NULL, type TEXT, parent_code TEXT,
    is_active BOOLEAN DEFAULT 1, is_locked BOOLEAN DEFAULT 0, created_at TEXT DEFAULT CURRENT_TIMESTAMP);
INSERT INTO chart_of_accounts (code, name, type, created_at) VALUES
    ('1000', 'Sales', 'Income', '2023-01-01 09:00:00'), ('5500', 'Trade Debtors', 'Asset', '2023-01-01 09:00:00'),
    ('2100', 'Travel', 'Expense', '2023-06-01 10:00:00'), ('9100', 'Old Clearing', 'Other', '2023-06-01 10:00:00');
)sql";

// Each group of rows exercises one rule with GBP as the home currency: an exact repeat, two
// different rates on one day, a rate already pointing to GBP, a pair without GBP, GBP to itself, a
// currency missing from the currencies table, and a rate of zero that cannot be inverted.
const char* const kOldRates = R"sql(
CREATE TABLE exchange_rates (id INTEGER PRIMARY KEY AUTOINCREMENT, from_currency TEXT NOT NULL,
    to_currency TEXT NOT NULL, rate REAL NOT NULL, effective_date TEXT NOT NULL,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP);
INSERT INTO exchange_rates (from_currency, to_currency, rate, effective_date, created_at) VALUES
    ('GBP', 'USD', 1.25, '2024-01-31', '2024-01-31 08:00:00'),
    ('GBP', 'USD', 1.25, '2024-01-31', '2024-01-31 09:00:00'),
    ('GBP', 'USD', 1.30, '2024-02-29', '2024-02-29 08:00:00'),
    ('GBP', 'USD', 1.28, '2024-02-29', '2024-02-29 17:00:00'),
    ('EUR', 'GBP', 0.86, '2024-02-29', '2024-02-29 08:00:00'),
    ('USD', 'EUR', 0.92, '2024-02-29', '2024-02-29 08:00:00'),
    ('GBP', 'GBP', 1.0, '2024-02-29', '2024-02-29 08:00:00'),
    ('GBP', 'JPY', 150, '2024-02-29', '2024-02-29 07:00:00'),
    ('GBP', 'EUR', 0, '2024-03-31', '2024-03-31 08:00:00');
)sql";

// Holds one temporary folder and at most one open service per test. GoogleTest builds a new
// fixture for each test, so no file carries over from one to the next.
class MigrationTest : public ::testing::Test {
protected:
    // Runs the scripts in the given order over one connection. They use CREATE TABLE without IF
    // NOT EXISTS, so two scripts that make the same table cannot go in one call; a test with its
    // own exchange_rates must leave out kOldRates.
    void make_old_file(std::initializer_list<const char*> scripts)
    {
        SqliteConnection connection(dir.filePath(QString::fromLatin1(kOldName)));
        for (const char* script : scripts)
            connection.execute_script(QString::fromUtf8(script));
    }
    // Can be called repeatedly to imitate closing and restarting the program on the same file. The
    // returned reference is valid only until the next call, which destroys the service it refers
    // to.
    DatabaseService& open()
    {
        // make_unique builds the new service before the assignment destroys the old one. Without
        // this close, both would have the file open at once while the new one migrates it.
        if (db)
            db->close();
        db = std::make_unique<DatabaseService>(QString::fromLatin1(kOldName), dir.path());
        return *db;
    }
    // Turns each row into one string with its cells joined by '|', so a whole result can be
    // compared with a short list. Needs an earlier open(), as db is null until then. An empty
    // result gives an empty list.
    QStringList values(const QString& sql)
    {
        // Cells in the query's column order.
        QStringList rows;
        db->query_each(sql, {}, [&rows](const RowView& row) {
            QStringList cells;
            // NULL is spelled out so that it differs from an empty text, which would otherwise
            // look the same in the joined row.
            for (int c = 0; c < row.column_count(); ++c)
                cells << (row.is_null(c) ? QStringLiteral("NULL") : row.value(c).toString());
            rows << cells.join(QLatin1Char('|'));
        });
        return rows;
    }

    // Declared before db on purpose: members are destroyed in reverse order, so the service is
    // gone before the folder and its file are removed.
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> db;
};

// Follows one file through the full set of steps, from the messages printed on the way to the data
// and layout left at the end.
TEST_F(MigrationTest, AnOldFileIsBroughtToTheCurrentLayout)
{
    make_old_file({kOldLayout, kOldChart, kOldRates});
    // Has to exist before open(), since the migrations print while the service is being opened.
    ConsoleCapture console;
    open();
    // The whole list is compared, so a missing, extra or reordered message fails the test. Some
    // tables named here, such as purchase_payments, are not in the old scripts: the opening
    // creates them first and then adds the later columns to them as well. Of the two skipped
    // rates, the one with the later date is reported first, although its row was inserted last.
    EXPECT_EQ(console.lines(), (QStringList{
                                   "✔ Added is_year_end column to journal_entries table",
                                   "Migrating exchange_rates table to new schema...",
                                   "Warning: Skipped exchange rate GBP->EUR on 2024-03-31: rate 0 is not a positive number",
                                   "Warning: Skipped exchange rate GBP->JPY on 2024-02-29: no date or unknown currency",
                                   "Exchange rates migration completed successfully",
                                   "Added bank_account_id column to sales_receipts",
                                   "Added bank_account_id column to purchase_payments",
                                   "Added show_logo_in_header column to company_settings",
                                   "Added header_logo_size column to company_settings",
                                   "Added invoice_logo_height column to company_settings",
                                   "Added invoice_logo_width column to company_settings",
                                   "Added logo_data BLOB column to company_settings",
                                   "Added converted_from_estimate_id column to sales_invoices",
                                   "Added converted_from_po_id column to purchase_bills",
                                   "Added attachment_path column to bank_transactions",
                                   "Added attachment_path column to sales_estimates",
                                   "Added source column to exchange_rates",
                                   "Added is_manual_override column to exchange_rates",
                                   "Added exchange_rate column to sales_invoices",
                                   "Added exchange_rate column to sales_receipts",
                                   "Added exchange_rate column to purchase_payments",
                                   "Added attachment_path column to purchase_bills",
                                   "Added attachment_path column to purchase_orders",
                                   "Added transfer_journal_id column to bank_transactions",
                                   "Added exchange_rate column to purchase_bills",
                               }));

    // Codes are given out by ascending id and not by insertion order: the accounts were inserted
    // as 9, 4, 12, yet 4 gets 5001, 9 gets 5002 and 12 gets 5003.
    EXPECT_EQ(values("SELECT id, coa_code FROM bank_accounts ORDER BY id"),
              (QStringList{"4|5001", "9|5002", "12|5003"}));

    // Accounts made with the file are system accounts; every account in a range gets its
    // category and the category's type.
    EXPECT_EQ(values("SELECT code, type, category, is_system FROM chart_of_accounts ORDER BY code"),
              (QStringList{"1000|Revenue|Income|1", "2100|Expense|Admin Expenses|0", "5500|Asset|Current Assets|1",
                           "9100|Other|NULL|0"}));
    // The old columns keep their places and the new ones follow at the end, in the order the steps
    // add them. Moving a step would change this list even if the same columns resulted.
    EXPECT_EQ(column_layout(*db, "chart_of_accounts"),
              (QStringList{"code TEXT PK", "name TEXT NN", "type TEXT", "parent_code TEXT", "is_active BOOLEAN =1",
                           "is_locked BOOLEAN =0", "created_at TEXT =CURRENT_TIMESTAMP", "category TEXT",
                           "is_system BOOLEAN =0", "locked_by_dev BOOLEAN =0", "is_system_default BOOLEAN =0"}));
    // The old file had this table but no rows in it, so the 13 categories come from the opening.
    // SUM gives 0 only when the rows exist and carry a value; over no rows, or only NULLs, it
    // would be NULL.
    EXPECT_EQ(values("SELECT COUNT(*), SUM(is_system_default) FROM coa_categories"), QStringList{"13|0"});

    // Every rate into the home currency, one per currency and date, the newest row of a day winning.
    EXPECT_EQ(values("SELECT currency_code, effective_date, printf('%.6f', rate_to_default), source, is_manual_override "
                     "FROM exchange_rates ORDER BY currency_code, effective_date"),
              (QStringList{"EUR|2024-02-29|0.860000|MANUAL|0", "USD|2024-01-31|0.800000|MANUAL|0",
                           "USD|2024-02-29|0.781250|MANUAL|0"}));
    // source and is_manual_override come after updated_at because they are added once the table
    // has been rebuilt, as the console list shows. Six decimals in the query above hide binary
    // noise: 1 / 1.25 reads 0.800000, and 1 / 1.28, from the 17:00 row, reads 0.781250.
    EXPECT_EQ(column_layout(*db, "exchange_rates").join(", "),
              QStringLiteral("id INTEGER PK, currency_code TEXT NN, rate_to_default REAL NN, effective_date TEXT NN, "
                             "created_at TEXT =CURRENT_TIMESTAMP, updated_at TEXT =CURRENT_TIMESTAMP, "
                             "source TEXT ='MANUAL', is_manual_override INTEGER =0"));
    // USD already has a rate for 2024-01-31, so a second one must be refused: the converted table
    // keeps currency and date unique together.
    EXPECT_THROW(db->execute("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                             "VALUES ('USD', 0.7, '2024-01-31')"),
                 DatabaseError);

    // The existing row has to survive and take the defaults of the new columns, here live mode
    // with certificate checks left on.
    EXPECT_EQ(values("SELECT smtp_server, mode, skip_ssl_verify FROM email_settings"), QStringList{"mail.example|live|0"});
    EXPECT_EQ(column_layout(*db, "email_settings").last(), QStringLiteral("skip_ssl_verify BOOLEAN =0"));
    EXPECT_EQ(column_layout(*db, "sales_invoice_lines").last(), QStringLiteral("inventory_item_id INTEGER"));
    // The logo columns are filled for the row that was already there, while the business name it
    // held stays as it was.
    EXPECT_EQ(values("SELECT business_name, show_logo_in_header, header_logo_size, invoice_logo_height, "
                     "invoice_logo_width FROM company_settings"),
              QStringList{"Old Books Ltd|1|32|50|150"});
    // Selecting the name gives one row if the table was created and an empty list if it was not.
    EXPECT_EQ(values("SELECT name FROM sqlite_master WHERE name = 'branding_assets'"), QStringList{"branding_assets"});
    // The file now says which layout it has, so an older program can tell it is too new for it.
    EXPECT_EQ(values("PRAGMA user_version"), QStringList{QString::number(schema::kLayoutVersion)});
}

// An index that already exists under the right name but with fewer columns would be left alone by
// a plain CREATE INDEX IF NOT EXISTS. The three indexes in this file are such cases, and rows are
// inserted after them so that the rebuild has data to carry.
TEST_F(MigrationTest, IndexesAnOlderLayoutMadeOnFewerColumnsAreMadeAgain)
{
    make_old_file({kOldLayout, kOldChart, R"sql(
CREATE TABLE journal_entry_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, journal_entry_id INTEGER NOT NULL,
    account_code TEXT NOT NULL, debit REAL DEFAULT 0, credit REAL DEFAULT 0, description TEXT);
CREATE TABLE bank_transactions (id INTEGER PRIMARY KEY AUTOINCREMENT, bank_account_id INTEGER NOT NULL,
    transaction_date TEXT NOT NULL, description TEXT, amount REAL NOT NULL, balance REAL, nominal_code TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP);
CREATE INDEX idx_journal_entry_lines_account ON journal_entry_lines(account_code);
CREATE INDEX idx_journal_entries_reference ON journal_entries(reference);
CREATE INDEX idx_bank_transactions_account ON bank_transactions(bank_account_id);
INSERT INTO journal_entries (id, entry_date, reference, description)
    VALUES (1, '2024-01-05', 'RCP-RCP-00001', 'Receipt');
INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit)
    VALUES (1, '5001', 10, 0), (1, '5500', 0, 10);
INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, nominal_code)
    VALUES (4, '2024-01-05', 'Receipt RCP-00001', 10, '5500');
)sql"});
    open();
    // The first three indexes exist in the old file on one column each and must come back wider.
    // The last is not in the file at all and is made by the opening.
    const struct {
        const char* index;
        QStringList columns;
    } cases[] = {
        {"idx_journal_entry_lines_account", {"account_code", "id", "journal_entry_id", "debit", "credit"}},
        {"idx_journal_entries_reference", {"reference", "entry_date"}},
        {"idx_bank_transactions_account", {"bank_account_id", "amount"}},
        {"idx_journal_entries_year_end", {"id"}},
    };
    // Column order is compared as well as membership, because it decides which lookups an index
    // can serve: one on reference, then entry_date, helps a search by reference but hardly one by
    // date alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        QStringList columns;
        for (const QString& row : values(QStringLiteral("SELECT name FROM pragma_index_info('%1')").arg(c.index)))
            columns << row;
        EXPECT_EQ(columns, c.columns);
    }
    EXPECT_EQ(values("SELECT sql LIKE '%WHERE COALESCE(is_year_end, 0) <> 0' FROM sqlite_master "
                     "WHERE name = 'idx_journal_entries_year_end'"),
              QStringList{"1"});
    // SQLite's check also compares index entries with table rows, so it would report an index left
    // out of step with its table.
    EXPECT_EQ(values("PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(values("SELECT account_code, debit, credit FROM journal_entry_lines ORDER BY id"),
              (QStringList{"5001|10|0", "5500|0|10"}));
}

// Guards against steps that repeat their work on each start. The file includes the two rates that
// cannot be converted, whose warnings must not return once the table has been rebuilt.
TEST_F(MigrationTest, AMigratedFileOpensAgainSilentlyAndUnchanged)
{
    make_old_file({kOldLayout, kOldChart, kOldRates});
    open();
    // Taken after the first opening, so the comparison is between two migrated states and not with
    // the old file.
    const QString before = dump_database(*db);
    // Created only now, because the first opening is expected to print its migration messages.
    ConsoleCapture console;
    open();
    EXPECT_EQ(console.lines(), QStringList());
    EXPECT_EQ(dump_database(*db), before);
}

// Shows that each step stands alone: a failure takes back that step's own changes, keeps those of
// the others and does not stop the opening.
TEST_F(MigrationTest, AFailedStepIsReportedUndoneAndTriedAgainWhileTheOthersRun)
{
    // A chart without timestamps cannot tell its original accounts apart, and a rate table
    // whose rate column has another name cannot be converted.
    make_old_file({kOldLayout, R"sql(
        CREATE TABLE chart_of_accounts (code TEXT PRIMARY KEY, name TEXT NOT NULL, type TEXT);
        INSERT INTO chart_of_accounts (code, name) VALUES ('1000', 'Sales');
        CREATE TABLE exchange_rates (id INTEGER PRIMARY KEY AUTOINCREMENT, from_currency TEXT, to_currency TEXT,
            exchange_rate REAL, effective_date TEXT);
        INSERT INTO exchange_rates (from_currency, to_currency, exchange_rate, effective_date)
            VALUES ('GBP', 'USD', 1.25, '2024-01-31');
    )sql"});
    // The second round must give exactly the same results as the first. If a failed step were
    // recorded as done, or left part of its work behind, its error would be missing or different
    // then.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ConsoleCapture console;
        open();
        QStringList errors;
        // Successful steps print too, so only the lines with a lower-case "error" are kept; their
        // order is still that of the steps.
        for (const QString& line : console.lines()) {
            if (line.contains(QLatin1String("error")))
                errors << line;
        }
        EXPECT_EQ(errors, (QStringList{"is_system migration error: no such column: created_at",
                                       "Exchange rates migration error: no such column: rate"}));
        // The step adds this column before it can fail on created_at, so its absence shows that
        // the change to the table was rolled back too.
        EXPECT_FALSE(column_layout(*db, "chart_of_accounts").contains(QStringLiteral("is_system BOOLEAN =0")));
        // The unconverted rates stay readable in their old form, which is what lets a later
        // opening try again.
        EXPECT_EQ(values("SELECT from_currency, to_currency, exchange_rate, effective_date FROM exchange_rates"),
                  QStringList{"GBP|USD|1.25|2024-01-31"});
        // A leftover working table would get in the way of the next attempt, which has to create
        // it again.
        EXPECT_TRUE(values("SELECT name FROM sqlite_master WHERE name = 'exchange_rates_new'").isEmpty());
        // The steps after the failures still ran.
        EXPECT_TRUE(column_layout(*db, "sales_receipts").join(',').contains(QLatin1String("notes TEXT")));
        // The category is set on the same table whose is_system step failed, so the two cannot
        // share one rollback.
        EXPECT_EQ(values("SELECT code, category FROM chart_of_accounts"), QStringList{"1000|Income"});
    }
}

// The rate is worked out from what was posted, because the rate table may have changed since. For
// BILL000003 the stored 0.7988 would give 1,478.58 and not the posted 1,539.48, so the rate
// becomes 1539.48 / 1851 = 0.831702.
TEST_F(MigrationTest, BillsTakeTheRateTheirJournalWasPostedAt)
{
    // Bills of a version that kept no rate with them, each with the journal it was posted with:
    // BILL000001 in the home currency, BILL000002 at the rate still stored for its day (0.8317 of
    // 1,851.00 = 1,539.48), BILL000003 posted at 0.8317 before 0.7988 was typed for its day,
    // BILL000004 never posted.
    make_old_file({kOldLayout, kOldChart, R"sql(
        CREATE TABLE exchange_rates (id INTEGER PRIMARY KEY AUTOINCREMENT, currency_code TEXT NOT NULL,
            rate_to_default REAL NOT NULL, effective_date TEXT NOT NULL, created_at TEXT DEFAULT CURRENT_TIMESTAMP,
            updated_at TEXT DEFAULT CURRENT_TIMESTAMP);
        INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date, created_at) VALUES
            ('EUR', 0.8317, '2025-02-01', '2025-02-01 08:00:00'), ('EUR', 0.7988, '2025-03-01', '2025-03-09 08:00:00');
        CREATE TABLE purchase_bills (id INTEGER PRIMARY KEY AUTOINCREMENT, bill_number TEXT UNIQUE NOT NULL,
            supplier_id INTEGER NOT NULL, bill_date TEXT NOT NULL, due_date TEXT NOT NULL, reference TEXT,
            subtotal REAL DEFAULT 0, total REAL DEFAULT 0, currency TEXT DEFAULT 'GBP', status TEXT DEFAULT 'Draft',
            paid_date TEXT, created_at TEXT DEFAULT CURRENT_TIMESTAMP, updated_at TEXT DEFAULT CURRENT_TIMESTAMP);
        INSERT INTO purchase_bills (id, bill_number, supplier_id, bill_date, due_date, total, currency) VALUES
            (1, 'BILL000001', 1, '2025-02-01', '2025-03-01', 120, 'GBP'),
            (2, 'BILL000002', 1, '2025-02-01', '2025-03-01', 1851, 'EUR'),
            (3, 'BILL000003', 1, '2025-03-02', '2025-04-01', 1851, 'EUR'),
            (4, 'BILL000004', 1, '2025-03-02', '2025-04-01', 99, 'EUR');
        CREATE TABLE journal_entry_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, journal_entry_id INTEGER NOT NULL,
            account_code TEXT NOT NULL, debit REAL DEFAULT 0, credit REAL DEFAULT 0, description TEXT);
        INSERT INTO journal_entries (id, entry_date, reference) VALUES
            (1, '2025-02-01', 'BILL000001'), (2, '2025-02-01', 'BILL000002'), (3, '2025-03-02', 'BILL000003');
        INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES
            (1, '2100', 120, 0), (1, '6000', 0, 120), (2, '2100', 1539.48, 0), (2, '6000', 0, 1539.48),
            (3, '2100', 1539.48, 0), (3, '6000', 0, 1539.48);
    )sql"});
    ConsoleCapture console;
    open();
    EXPECT_TRUE(console.contains(QStringLiteral("Added exchange_rate column to purchase_bills")));
    // Six decimals are needed to tell the stored rate 0.831700 of BILL000002 from the derived
    // 0.831702 of BILL000003. The CASE keeps a missing rate visible, since SQLite's printf would
    // write NULL as 0.000000.
    EXPECT_EQ(values("SELECT bill_number, CASE WHEN exchange_rate IS NULL THEN NULL ELSE printf('%.6f', exchange_rate) "
                     "END FROM purchase_bills ORDER BY id"),
              (QStringList{"BILL000001|1.000000", "BILL000002|0.831700", "BILL000003|0.831702", "BILL000004|NULL"}));
}

}  // namespace
