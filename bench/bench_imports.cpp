// Times every CSV import at 50,000 rows, each from a file on disk through the one reader of
// imported files into a fresh copy of a book of 300 customers, 300 suppliers, 1,000 invoices,
// 1,000 bills and one bank account: the chart of accounts, journals, items, customers, invoices,
// estimates, credit notes, suppliers, bills, purchase orders, debit notes, bank accounts and a
// bank statement; and a file with one key on every row, 10,000 and 100,000 rows, into each import
// that keys its rows by a code. Run: build/bench/bench_imports
// Into a large book: --book-file=PATH takes a book the benchmarks' book generator made (bench_book.h,
// with its documents) and adds the same to it; the statement goes into its bank account with the
// most lines, and the imported documents are numbered after the book's own.
#include "bench_main.h"
#include "core/csv_reader.h"
#include "installation/database_files.h"
#include "services/banking/bank_accounts.h"
#include "services/banking/bank_files.h"
#include "services/chart_of_accounts/chart_csv.h"
#include "services/inventory/items_csv.h"
#include "services/journals/journal_csv.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/purchase_csv.h"
#include "services/sales/sales_csv.h"
#include "storage/database.h"
#include "support/process_memory.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Data rows in each generated file; the header record comes on top of these.
constexpr int kRows = 50000;

// Set by build_book and read by the rest: the CSV files and the working copy all go into the
// folder of this book. Nothing below works before build_book has run.
QString base_path;
// An id in the base book. It holds in each working copy as well, since a copy is made from the
// base file.
qint64 bank_account_id = 0;
// Index 0 takes the debit lines of the journals file and index 1 the credit lines. value() gives
// an empty string for an index the chart query did not fill.
QStringList journal_accounts;
// "--book-file=PATH": the book the imports go into, instead of an empty one.
QString book_file;
// Added to the numbers of the imported documents, so that they follow a large book's own.
int number_base = 0;

// Dates run from 2026-01-01 to 2026-11-26 and then start again: offset 329 is the last day and
// offset 330 is 2026-01-01 once more. However many rows there are, they stay within one calendar
// year.
QString day(int offset) { return QDate(2026, 1, 1).addDays(offset % 330).toString(QStringLiteral("yyyy-MM-dd")); }
// The width is a minimum, padded with zeros: numbered("C", 7, 4) is C0007, while 2000001 at width
// 5 keeps its seven digits. Codes written here are looked up again by other files' rows, so prefix
// and width must agree on both sides.
QString numbered(const char* prefix, int n, int width = 5)
{
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Fills the base book once; the benchmarks import into copies of it. The order matters: a given
// book file is put in place first, then the parties, then the documents that point at them, and
// the bank account and journal accounts are picked last.
void build_book(DatabaseService& db)
{
    base_path = db.db_path();
    if (!book_file.isEmpty()) {
        // The connection is closed before its file is replaced, so that it does not go on working
        // with the old one. QFile::copy refuses to overwrite, which is why the old file is removed
        // first.
        db.close();
        QFile::remove(base_path);
        if (!QFile::copy(book_file, base_path))
            qFatal("cannot copy %s", qPrintable(book_file));
        // With this offset the imported invoices start at INV-2000001 and the bills at
        // BILL2000001.
        number_base = 2000000;
    }
    // One transaction around the thousands of inserts; SQLite would otherwise commit each
    // statement by itself, which is far slower.
    TransactionScope scope(db);
    // A generated book holds the first of them already, named alike.
    for (int i = 1; i <= 300; ++i) {
        db.execute(QStringLiteral("INSERT OR IGNORE INTO customers (code, name, currency) VALUES (?, ?, 'GBP')"),
                   {numbered("C", i, 4), QStringLiteral("Customer %1 Ltd").arg(i)});
        db.execute(QStringLiteral("INSERT OR IGNORE INTO suppliers (code, name, currency) VALUES (?, ?, 'GBP')"),
                   {numbered("S", i, 4), QStringLiteral("Supplier %1 Ltd").arg(i)});
    }
    for (int i = 1; i <= 1000; ++i) {
        // 1 + i % 300 spreads the documents over ids 1 to 300: i = 299 gives 300 and i = 300 gives
        // 1. The numbers OLD-00001 to OLD-01000 are the ones the credit notes file refers to.
        const qint64 invoice = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, subtotal, "
                           "total, currency) VALUES (?, ?, ?, ?, 100, 100, 'GBP')"),
            {numbered("OLD-", i), 1 + i % 300, day(i), day(i + 30)});
        db.execute(QStringLiteral("INSERT INTO sales_invoice_lines (invoice_id, description, quantity, unit_price, "
                                  "total) VALUES (?, 'Work', 1, 100, 100)"),
                   {invoice});
        // Numbered OLDB000001 to OLDB001000, at width 6, because the debit notes file names its
        // bills in that form.
        const qint64 bill = db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, subtotal, total, "
                           "currency, status) VALUES (?, ?, ?, ?, 100, 100, 'GBP', 'Outstanding')"),
            {numbered("OLDB", i, 6), 1 + i % 300, day(i), day(i + 30)});
        db.execute(QStringLiteral("INSERT INTO purchase_bill_lines (bill_id, description, quantity, unit_price, total, "
                                  "account_code) VALUES (?, 'Goods', 1, 100, 100, '2045')"),
                   {bill});
        // The journal is written from the bill's id alone, so the bill and its line are stored
        // before this call.
        purchase::write_bill_journal(db, bill);
    }
    scope.commit();
    bank_account_id = add_bank_account(db, {QStringLiteral("Current"), QStringLiteral("1234"), QStringLiteral("Bank"),
                                             QStringLiteral("GBP")})
                          .account_id;
    // In a given book the statement goes to the account with the most lines instead of the one
    // just added. If the book has no bank transactions the callback does not run, and the new
    // account stays chosen.
    if (!book_file.isEmpty()) {
        db.query_each(QStringLiteral("SELECT bank_account_id FROM bank_transactions GROUP BY bank_account_id "
                                     "ORDER BY COUNT(*) DESC LIMIT 1"),
                      {}, [](const RowView& row) { bank_account_id = row.integer(0); });
        // Puts the size of that account into the benchmark's context, so that the statement timing
        // can be read against it. COUNT(*) gives one row even for no matches, so first() has a row
        // to take.
        benchmark::AddCustomContext("statement_account_lines",
                                    std::to_string(db.query(QStringLiteral("SELECT COUNT(*) FROM bank_transactions "
                                                                           "WHERE bank_account_id = ?"),
                                                            {bank_account_id})
                                                       .first()
                                                       .first()
                                                       .toLongLong()));
    }
    // Two active accounts of the chart that take manual journals.
    db.query_each(QStringLiteral("SELECT code FROM chart_of_accounts WHERE is_active = 1 AND category = 'Admin "
                                 "Expenses' ORDER BY code LIMIT 2"),
                  {}, [](const RowView& row) { journal_accounts << row.text(0); });
}

// The file of the rows, written once per import kind beside the book.
QString write_file(const QString& name, const QVector<QStringList>& records)
{
    const QString path = QFileInfo(base_path).dir().filePath(name);
    QFile file(path);
    // WriteOnly truncates, so a file left by an earlier run or an earlier call is replaced and not
    // added to.
    file.open(QIODevice::WriteOnly);
    file.write(format_csv(records).toUtf8());
    // The QFile closes as the function returns, which flushes its buffer; the timed reading
    // therefore finds the whole file on disk.
    return path;
}

// Runs `import` on a fresh copy of the book for each iteration; only the reading of the file and
// the import are timed. With `peak_mib`, the most memory the reading and the import took above
// what the process held before them (MiB), over the iterations.
void time_import(benchmark::State& state, const QString& file,
                 const std::function<void(DatabaseService&, const QVector<QStringList>& records)>& import,
                 double* peak_mib = nullptr)
{
    // One name is used for every working copy, so a copy must be closed and removed before the
    // next is made.
    const QString copy = QFileInfo(base_path).dir().filePath(QStringLiteral("copy.db"));
    for (auto _ : state) {
        state.PauseTiming();
        // The copy that the last iteration filled goes away first. Importing into it again would
        // meet the rows already there, and would time another case than a first import.
        QFile::remove(copy);
        copy_database_file(base_path, copy);
        auto db = std::make_unique<DatabaseService>(QStringLiteral("copy.db"), QFileInfo(base_path).path());
        // Taken after the book is opened, so that the memory of opening it is part of the baseline
        // and not of the import. The peak is then reset, since it would otherwise still show the
        // building of the book and of the CSV file.
        const double resident = testing_support::resident_memory_mib();
        testing_support::reset_peak_memory();
        state.ResumeTiming();
        {
            // The inner block ends before the clock is paused, so freeing the records counts in
            // the time along with the reading and the import.
            const ImportFileReading reading = read_import_file(file, ImportText::Utf8OrWindows1252);
            if (reading.state != ImportFileReading::State::Read) {
                // SkipWithError only marks the run as failed; a range-for loop over the state has
                // to be left by hand, hence the break.
                state.SkipWithError(reading.message.toStdString().c_str());
                break;
            }
            import(*db, reading.records);
        }
        state.PauseTiming();
        // Keeps the largest growth of the iterations: a peak of 180 over 120 held gives 60, and a
        // later growth of 55 leaves it at 60.
        if (peak_mib)
            *peak_mib = std::max(*peak_mib, testing_support::peak_memory_mib() - resident);
        // Closing the book is kept out of the time, and has to come before the next iteration
        // removes the file.
        db.reset();
        // The clock must be running when an iteration ends, because the next one starts by pausing
        // it.
        state.ResumeTiming();
    }
}

// Drops the header record that the importers take separately. A file with nothing but a header
// gives an empty list. The new list is made inside the timed part.
QVector<QStringList> rows_of(const QVector<QStringList>& records) { return records.mid(1); }

// Shows the counts beside the time, so that a run that refused its rows can be told from one that
// took them in. Over several iterations the counts of the last one stand.
void check_imported(benchmark::State& state, int imported, int errors)
{
    state.counters["imported"] = imported;
    state.counters["refused"] = errors;
}

// The static file is written on the first call only, outside the timed loop, and reused if the
// library calls the function again. This holds for the other static files below too.
void BM_ChartOfAccounts(benchmark::State& state)
{
    // The ranges hold 6,500 codes: those rows go in or update; the rest carry codes that are no
    // numbers and are refused.
    static const QString file = [] {
        QVector<QStringList> records{chart_of_accounts::chart_csv_headers()};
        // Rows 0 to 6499 get the codes 1000 to 7499; from row 6500 on they are X06500 to X49999,
        // which makes 43,500 rows to refuse.
        for (int i = 0; i < kRows; ++i)
            records.append({i < 6500 ? QString::number(1000 + i) : numbered("X", i), QStringLiteral("Account %1").arg(i),
                            QString(), QString(), QString(), QStringLiteral("Yes"), QStringLiteral("No")});
        return write_file(QStringLiteral("chart.csv"), records);
    }();
    time_import(state, file, [&](DatabaseService& db, const QVector<QStringList>& records) {
        const auto result = chart_of_accounts::import_chart_rows(db, records.first(), rows_of(records));
        check_imported(state, result.imported, result.errors.size());
    });
}

void BM_Journals(benchmark::State& state)
{
    static const QString file = [] {
        QVector<QStringList> records{journals::journal_csv_headers()};
        for (int i = 0; i < kRows; ++i) {
            // Two rows make one balanced journal, so the file holds 25,000: rows 0 and 1 are both
            // J00000, 125.50 debit on the first account and 125.50 credit on the second.
            const int journal = i / 2;
            const bool debit = i % 2 == 0;
            // The file carries day-first dates while day() gives ISO ones, so each is converted:
            // journal 31 has 2026-02-01, written 01/02/2026.
            records.append({QDate::fromString(day(journal), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy")),
                            numbered("J", journal), QStringLiteral("Accrual %1").arg(journal),
                            journal_accounts.value(debit ? 0 : 1), QString(), QStringLiteral("Line"),
                            debit ? QStringLiteral("125.50") : QStringLiteral("0.00"),
                            debit ? QStringLiteral("0.00") : QStringLiteral("125.50")});
        }
        return write_file(QStringLiteral("journals.csv"), records);
    }();
    time_import(state, file, [&](DatabaseService& db, const QVector<QStringList>& records) {
        const auto outcome = journals::import_regular_journal(db, records.first(), rows_of(records));
        // The refused counter is a fixed 0 for this import and is not taken from the outcome;
        // `imported` is the figure to look at.
        check_imported(state, outcome.imported, 0);
    });
}

void BM_Items(benchmark::State& state)
{
    static const QString file = [] {
        QVector<QStringList> records{inventory::item_csv_headers()};
        for (int i = 0; i < kRows; ++i)
            records.append({numbered("P", i), QStringLiteral("Product %1").arg(i), QStringLiteral("A product"),
                            QStringLiteral("12.50"), QString()});
        return write_file(QStringLiteral("items.csv"), records);
    }();
    // Repeats the loop of time_import, since this import wants a path and not records. A change to
    // how copies are made or timed there belongs here as well.
    const QString copy = QFileInfo(base_path).dir().filePath(QStringLiteral("copy.db"));
    // The item import reads its file itself.
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        copy_database_file(base_path, copy);
        auto db = std::make_unique<DatabaseService>(QStringLiteral("copy.db"), QFileInfo(base_path).path());
        state.ResumeTiming();
        // The reading happens inside this call, so the time covers reading plus import, as in the
        // other benchmarks.
        const auto result = inventory::import_items_csv(*db, inventory::ItemKind::Product, file);
        check_imported(state, result.imported, result.errors.size());
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}

// Joins time_import to the sales and purchase imports, which share one result type: it runs the
// given callable and reports its counts. The callable is held by reference, which is enough as
// time_import returns before it goes away.
template <typename Import>
void time_trade(benchmark::State& state, const QString& file, Import import)
{
    time_import(state, file, [&](DatabaseService& db, const QVector<QStringList>& records) {
        const trade::CsvImportResult result = import(db, records);
        check_imported(state, result.imported, result.errors.size());
    });
}

// The NC prefix keeps the new codes, NC00000 to NC49999, apart from the seeded C0001 to C0300, so
// the rows add customers and do not meet existing ones.
void BM_Customers(benchmark::State& state)
{
    static const QString file = [] {
        QVector<QStringList> records{sales::customer_csv_headers};
        for (int i = 0; i < kRows; ++i)
            records.append({numbered("NC", i), QStringLiteral("New Customer %1").arg(i), QStringLiteral("Ann"),
                            QStringLiteral("ann@example.com"), QStringLiteral("020 1234"), QStringLiteral("1000.00"),
                            QStringLiteral("GBP")});
        return write_file(QStringLiteral("customers.csv"), records);
    }();
    time_trade(state, file, [](DatabaseService& db, const QVector<QStringList>& records) {
        return sales::import_customers(db, records.first(), rows_of(records));
    });
}

// Builds the code and name exactly as build_book stored them: row 0 and row 300 both give "C0001 -
// Customer 1 Ltd". A change to the seeded names has to be made here too.
QString customer_cell(int i) { return numbered("C", 1 + i % 300, 4) + QStringLiteral(" - Customer %1 Ltd").arg(1 + i % 300); }
QString supplier_cell(int i) { return numbered("S", 1 + i % 300, 4) + QStringLiteral(" - Supplier %1 Ltd").arg(1 + i % 300); }

void BM_Invoices(benchmark::State& state)
{
    static const QString file = [] {
        QVector<QStringList> records{sales::invoice_csv_headers};
        // number_base is read when the file is first written, which is after build_book has set
        // it. The numbers run from INV-00001, or from INV-2000001 in a given book.
        for (int i = 0; i < kRows; ++i)
            records.append({numbered("INV-", number_base + i + 1), customer_cell(i), day(i), day(i + 30), QStringLiteral("250.00"),
                            QStringLiteral("250.00"), QStringLiteral("Draft"), QStringLiteral("GBP"), QString()});
        return write_file(QStringLiteral("invoices.csv"), records);
    }();
    time_trade(state, file, [](DatabaseService& db, const QVector<QStringList>& records) {
        return sales::import_documents(db, sales::CsvDocumentKind::Invoice, records.first(), rows_of(records));
    });
}

// Goes through the same import_documents as the invoices; the kind and the columns differ, with
// one amount per row where an invoice has two.
void BM_Estimates(benchmark::State& state)
{
    static const QString file = [] {
        QVector<QStringList> records{sales::estimate_csv_headers};
        for (int i = 0; i < kRows; ++i)
            records.append({numbered("EST-", i + 1), customer_cell(i), day(i), day(i + 30), QStringLiteral("250.00"),
                            QStringLiteral("Draft"), QStringLiteral("GBP")});
        return write_file(QStringLiteral("estimates.csv"), records);
    }();
    time_trade(state, file, [](DatabaseService& db, const QVector<QStringList>& records) {
        return sales::import_documents(db, sales::CsvDocumentKind::Estimate, records.first(), rows_of(records));
    });
}

void BM_CreditNotes(benchmark::State& state)
{
    static const QString file = [] {
        QVector<QStringList> records{sales::credit_note_csv_headers};
        // Each seeded invoice is named by 50 rows (50,000 over 1,000), at 1.00 apiece. That adds
        // up to 50.00 against an invoice total of 100, so the credits stay below it.
        for (int i = 0; i < kRows; ++i)
            records.append({numbered("CN-", i + 1), numbered("OLD-", 1 + i % 1000), customer_cell(i), day(i),
                            QStringLiteral("1.00"), QStringLiteral("Draft"), QStringLiteral("GBP")});
        return write_file(QStringLiteral("credit_notes.csv"), records);
    }();
    time_trade(state, file, [](DatabaseService& db, const QVector<QStringList>& records) {
        return sales::import_documents(db, sales::CsvDocumentKind::CreditNote, records.first(), rows_of(records));
    });
}

// As with the customers, the NS prefix keeps these codes clear of the seeded S0001 to S0300.
void BM_Suppliers(benchmark::State& state)
{
    static const QString file = [] {
        QVector<QStringList> records{purchase::supplier_csv_headers};
        for (int i = 0; i < kRows; ++i)
            records.append({numbered("NS", i), QStringLiteral("New Supplier %1").arg(i), QStringLiteral("Bob"),
                            QStringLiteral("bob@example.com"), QStringLiteral("020 5678"), QStringLiteral("GBP")});
        return write_file(QStringLiteral("suppliers.csv"), records);
    }();
    time_trade(state, file, [](DatabaseService& db, const QVector<QStringList>& records) {
        return purchase::import_suppliers(db, records.first(), rows_of(records));
    });
}

void BM_Bills(benchmark::State& state)
{
    static const QString file = [] {
        QVector<QStringList> records{purchase::bill_csv_headers};
        // At width 6 the first number is BILL000001; with the offset of a given book it is
        // BILL2000001, seven digits, as the width does not cut.
        for (int i = 0; i < kRows; ++i)
            records.append({numbered("BILL", number_base + i + 1, 6), supplier_cell(i), day(i), day(i + 30), QStringLiteral("80.00"),
                            QStringLiteral("80.00"), QStringLiteral("Unpaid"), QStringLiteral("GBP"), QString()});
        return write_file(QStringLiteral("bills.csv"), records);
    }();
    time_trade(state, file, [](DatabaseService& db, const QVector<QStringList>& records) {
        return purchase::import_documents(db, purchase::PurchaseCsvKind::Bill, records.first(), rows_of(records));
    });
}

void BM_PurchaseOrders(benchmark::State& state)
{
    static const QString file = [] {
        QVector<QStringList> records{purchase::purchase_order_csv_headers};
        for (int i = 0; i < kRows; ++i)
            records.append({numbered("PO", i + 1, 6), supplier_cell(i), day(i), day(i + 30), QStringLiteral("80.00"),
                            QStringLiteral("Draft")});
        return write_file(QStringLiteral("orders.csv"), records);
    }();
    time_trade(state, file, [](DatabaseService& db, const QVector<QStringList>& records) {
        return purchase::import_documents(db, purchase::PurchaseCsvKind::PurchaseOrder, records.first(), rows_of(records));
    });
}

void BM_DebitNotes(benchmark::State& state)
{
    static const QString file = [] {
        QVector<QStringList> records{purchase::debit_note_csv_headers};
        // The same proportion as the credit notes: 50 rows of 1.00 for each seeded bill of 100.
        for (int i = 0; i < kRows; ++i)
            records.append({numbered("DN-", i + 1), numbered("OLDB", 1 + i % 1000, 6), supplier_cell(i), day(i),
                            QStringLiteral("1.00"), QStringLiteral("Draft")});
        return write_file(QStringLiteral("debit_notes.csv"), records);
    }();
    time_trade(state, file, [](DatabaseService& db, const QVector<QStringList>& records) {
        return purchase::import_documents(db, purchase::PurchaseCsvKind::DebitNote, records.first(), rows_of(records));
    });
}

void BM_BankAccounts(benchmark::State& state)
{
    // Bank & Cash has under 500 free codes: the rows after them are refused.
    static const QString file = [] {
        QVector<QStringList> records{banking::accounts_sample().headers};
        // The account numbers 10000000 to 10049999 are all different, so no row is refused for
        // repeating a number; the free codes set the limit.
        for (int i = 0; i < kRows; ++i)
            records.append({QStringLiteral("Account %1").arg(i), QString::number(10000000 + i), QStringLiteral("HSBC"),
                            QStringLiteral("100.00"), QStringLiteral("GBP")});
        return write_file(QStringLiteral("bank_accounts.csv"), records);
    }();
    time_import(state, file, [&](DatabaseService& db, const QVector<QStringList>& records) {
        const auto outcome = banking::import_bank_accounts(db, records.first(), rows_of(records));
        check_imported(state, outcome.imported, outcome.errors);
    });
}

void BM_BankStatement(benchmark::State& state)
{
    static const QString file = [] {
        QVector<QStringList> records{banking::transactions_sample().headers};
        // Odd rows fill the third cell with 12.00 and even rows the fourth with 7.50, leaving the
        // other empty. Rows 0 and 330 share date and amount, so only the description, numbered by
        // row, tells them apart.
        for (int i = 0; i < kRows; ++i)
            records.append({QDate::fromString(day(i), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy")),
                            QStringLiteral("Payment %1").arg(i), i % 2 ? QStringLiteral("12.00") : QString(),
                            i % 2 ? QString() : QStringLiteral("7.50"), QString(), QString()});
        return write_file(QStringLiteral("statement.csv"), records);
    }();
    time_import(state, file, [&](DatabaseService& db, const QVector<QStringList>& records) {
        const auto outcome = banking::import_bank_statement(db, bank_account_id, records.first(), rows_of(records));
        check_imported(state, outcome.imported, outcome.errors);
    });
}

// One key on every row of a file of state.range(0) rows, into the chart, items, customers,
// suppliers and bank accounts: every row refused, the key named once. Besides the time, the peak
// memory above what the process held before the import and the length of the answer shown.
enum class KeyedImport { Chart, Items, Customers, Suppliers, BankAccounts };

// The file is not static here, because it depends on both the kind and the row count; each call
// writes it anew under the same name.
void BM_RepeatedKey(benchmark::State& state, KeyedImport kind)
{
    const int rows = static_cast<int>(state.range(0));
    QVector<QStringList> records;
    const auto fill = [&](const QStringList& headers, const std::function<QStringList(int)>& record) {
        records.append(headers);
        for (int i = 0; i < rows; ++i)
            records.append(record(i));
    };
    switch (kind) {
    case KeyedImport::Chart:
        fill(chart_of_accounts::chart_csv_headers(), [](int) {
            return QStringList{"2310", "Travel", "", "", "", "Yes", "No"};
        });
        break;
    case KeyedImport::Items:
        fill(inventory::item_csv_headers(), [](int) { return QStringList{"P1", "Pen", "", "1.00", ""}; });
        break;
    case KeyedImport::Customers:
        fill(sales::customer_csv_headers, [](int) { return QStringList{"C1", "Acme", "", "", "", "0", "GBP"}; });
        break;
    case KeyedImport::Suppliers:
        fill(purchase::supplier_csv_headers, [](int) { return QStringList{"S9", "Acme", "", "", "", "GBP"}; });
        break;
    case KeyedImport::BankAccounts:
        // The key here is the account number, 12345678 on every row; the names differ, so that the
        // number alone repeats.
        fill(banking::accounts_sample().headers, [](int i) {
            return QStringList{QStringLiteral("Reserve %1").arg(i), "12345678", "HSBC", "0.00", "GBP"};
        });
        break;
    }
    const QString file = write_file(QStringLiteral("repeated_key.csv"), records);
    // Lets go of the generated rows before time_import measures, so that they are not part of the
    // memory held during the import.
    records.clear();
    QString answer;
    double peak_mib = 0.0;
    // Making the text of the answer is part of the timed work and of the peak, as a long list of
    // errors would cost there too.
    const auto import_file = [&](DatabaseService& db, const QVector<QStringList>& read) {
        switch (kind) {
        case KeyedImport::Chart:
            answer = chart_of_accounts::chart_import_message(
                         chart_of_accounts::import_chart_rows(db, read.first(), rows_of(read)))
                         .text;
            break;
        // The records already read stay in memory while the import reads the file again, so the
        // time and the peak of the items include both readings.
        case KeyedImport::Items:
            // The item import reads its file itself: the file is read twice here.
            answer = inventory::item_import_message(inventory::import_items_csv(db, inventory::ItemKind::Product, file)).text;
            break;
        case KeyedImport::Customers:
            answer = trade::import_summary_text(sales::import_customers(db, read.first(), rows_of(read)),
                                                QStringLiteral("customer"));
            break;
        case KeyedImport::Suppliers:
            answer = trade::import_summary_text(purchase::import_suppliers(db, read.first(), rows_of(read)),
                                                QStringLiteral("supplier"));
            break;
        case KeyedImport::BankAccounts:
            answer = banking::import_bank_accounts(db, read.first(), rows_of(read)).message;
            break;
        }
    };
    time_import(state, file, import_file, &peak_mib);
    state.counters["peak_mib_more"] = peak_mib;
    // Counted in UTF-16 units. An answer that named the key once per row would be about ten times
    // longer at 100,000 rows than at 10,000.
    state.counters["answer_chars"] = answer.size();
}

}  // namespace

// Two sizes a factor of ten apart show how the cost grows: about ten times the time is linear,
// about a hundred times is quadratic. The iteration count is left to the library.
BENCHMARK_CAPTURE(BM_RepeatedKey, chart, KeyedImport::Chart)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_RepeatedKey, items, KeyedImport::Items)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_RepeatedKey, customers, KeyedImport::Customers)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_RepeatedKey, suppliers, KeyedImport::Suppliers)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_RepeatedKey, bank_accounts, KeyedImport::BankAccounts)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000);

// One iteration each: the library would otherwise repeat a short import to fill its minimum time,
// copying the whole book again for every pass.
BENCHMARK(BM_ChartOfAccounts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Journals)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Items)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Customers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Invoices)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Estimates)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CreditNotes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Suppliers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Bills)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PurchaseOrders)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DebitNotes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BankAccounts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BankStatement)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Takes out the book option and moves the other arguments down, argv[0] staying in place. With
    // the program, --book-file=x and a filter, argc goes from 3 to 2. `kept` is never ahead of
    // `i`, so no unread argument is overwritten.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        // 12 is the length of "--book-file=", both for the comparison and for finding the path
        // after it. An empty path counts as no book given, and the last of several wins.
        if (std::strncmp(argv[i], "--book-file=", 12) == 0)
            book_file = QString::fromLocal8Bit(argv[i] + 12);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // build_book is handed over as a function, and it reads book_file, so the options have to be
    // taken out before this call.
    return run_benchmarks(argc, argv, QStringLiteral("bench_imports.db"), build_book);
}
