// Times the imports of 50,000 rows into the benchmarks' book (bench_book.h, with its documents):
// a bank statement into its busiest account, 25,000 journals of two lines, bills, suppliers,
// purchase orders, debit notes and invoices, all dated in the book's open year among its own
// entries. Each repetition imports a file of its own (new numbers and descriptions) into the same
// book, so run with --benchmark_repetitions; the book is a copy, the --book-file is never
// written. Run: build/bench/bench_book_imports --book-file=PATH --benchmark_repetitions=3
#include "bench_book.h"
#include "core/csv_reader.h"
#include "services/banking/bank_files.h"
#include "services/journals/journal_csv.h"
#include "services/purchase/purchase_csv.h"
#include "services/sales/sales_csv.h"
#include "storage/database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVector>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Each benchmark first reads what it needs from the book (an account, party names, bill numbers),
// then gives time_import one function that makes the records and one that imports them. Trade
// documents go by way of time_trade, which also reports the first error. For each iteration
// time_import advances `run`, has kRows records made under a header, passes them through a file
// and runs the clock for the import alone. Imported rows stay in the book, so all the benchmarks
// share `run` to keep their numbers apart, and later imports meet a larger book than earlier ones.
constexpr int kRows = 50000;

// The book's open year: the years before it are closed.
QDate day(int offset) { return QDate(2025, 1, 1).addDays(offset % 365); }
// The offset wraps after 365 days, which keeps every document date inside 2025: offset 364 gives
// 2025-12-31 and offset 365 is 2025-01-01 again.
QString iso_day(int offset) { return day(offset).toString(QStringLiteral("yyyy-MM-dd")); }
// The 30 days are added after the wrap, so a due date always follows its document's date and may
// pass the year's end: offset 364 gives 2026-01-30.
QString iso_due(int offset) { return day(offset).addDays(30).toString(QStringLiteral("yyyy-MM-dd")); }
QString uk_day(int offset) { return day(offset).toString(QStringLiteral("dd/MM/yyyy")); }

// The repetition under way, from 1.
int run = 0;

// A number no earlier repetition and no document of the book used (a document's number is
// compared by its digits alone).
QString numbered(const QString& prefix, int n) { return prefix + QString::number(10000000 + run * 100000 + n); }

// Collects the first column of every row as text, in the query's order; a query that finds nothing
// gives an empty list.
QStringList cells_of(const QString& sql)
{
    QStringList cells;
    bench_book::book().query_each(sql, {}, [&](const RowView& row) { cells << row.text(0); });
    return cells;
}

// The file written beside the book, read back through the one reader of imported files.
QVector<QStringList> read_back(const QString& name, const QVector<QStringList>& records)
{
    // The folder is the one holding the open book, and the fixed name is reused by each import in
    // turn.
    const QString path = QFileInfo(bench_book::book().db_path()).dir().filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(format_csv(records).toUtf8());
    // Closed before the read below, since QFile buffers its writes and the reader opens the path
    // for itself.
    file.close();
    const ImportFileReading reading = read_import_file(path, ImportText::Utf8OrWindows1252);
    QFile::remove(path);
    return reading.records;
}

// Each repetition: a file made by `make` for that repetition's prefix, written and read untimed,
// then the import timed.
void time_import(benchmark::State& state, const char* kind,
                 const std::function<QVector<QStringList>(const QString& prefix)>& make,
                 const std::function<void(DatabaseService&, const QVector<QStringList>&)>& import)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Advanced before make() is called, because numbered() reads it: run 1 numbers its rows
        // from 10100000 to 10149999 and run 2 from 10200000 to 10249999. The step of 100000 must
        // stay above kRows or two runs would share numbers.
        ++run;
        // The kind's letter and the run make the prefix, such as "S1-", so texts built on it also
        // differ between benchmarks and repetitions.
        const QString prefix = QLatin1String(kind) + QString::number(run) + QLatin1Char('-');
        const QVector<QStringList> records = read_back(QStringLiteral("import.csv"), make(prefix));
        state.ResumeTiming();
        import(bench_book::book(), records);
    }
}

// Assigns the counters and does not add to them, so they hold the figures of the last import; with
// one iteration that is the whole repetition.
void count(benchmark::State& state, int imported, int refused)
{
    state.counters["imported"] = imported;
    state.counters["refused"] = refused;
}

// Drops the header record, which the importers take as a separate argument; a file of the header
// alone gives no rows.
QVector<QStringList> rows_of(const QVector<QStringList>& records) { return records.mid(1); }

void BM_BankStatement(benchmark::State& state)
{
    // The account with the most lines is looked up before the timed loop starts, so the query
    // costs the figure nothing. The two first() calls need at least one bank line in the book.
    const qint64 account = bench_book::book()
                               .query(QStringLiteral("SELECT bank_account_id FROM bank_transactions GROUP BY "
                                                     "bank_account_id ORDER BY COUNT(*) DESC LIMIT 1"))
                               .first()
                               .first()
                               .toLongLong();
    time_import(
        state, "S",
        [](const QString& prefix) {
            // The header comes from the importer's own sample, so the cells appended below must
            // follow that order of columns.
            QVector<QStringList> records{banking::transactions_sample().headers};
            // Odd rows fill the third cell with 12.00 and even rows the fourth with 7.50, never
            // both, giving 25,000 of each. The last cell is blank on every third row, so both
            // filled and blank values are imported.
            for (int i = 0; i < kRows; ++i)
                records.append({uk_day(i), prefix + QStringLiteral("Payment %1").arg(i),
                                i % 2 ? QStringLiteral("12.00") : QString(), i % 2 ? QString() : QStringLiteral("7.50"),
                                QString(), i % 3 ? QStringLiteral("2000") : QString()});
            return records;
        },
        [&](DatabaseService& db, const QVector<QStringList>& records) {
            const auto outcome = banking::import_bank_statement(db, account, records.first(), rows_of(records));
            count(state, outcome.imported, outcome.errors);
        });
}
// One iteration for each repetition: left to choose, the library could run the loop many times,
// each pass adding another 50,000 rows to the same book.
BENCHMARK(BM_BankStatement)->Apply(bench_book::timed)->Iterations(1);

void BM_Journals(benchmark::State& state)
{
    // Ordered by code so that the same two accounts are picked each time. They are read below with
    // value(), which gives a blank code if the book has fewer than two.
    const QStringList accounts = cells_of(QStringLiteral("SELECT code FROM chart_of_accounts WHERE is_active = 1 AND "
                                                         "category = 'Admin Expenses' ORDER BY code LIMIT 2"));
    time_import(
        state, "J",
        [&](const QString& prefix) {
            QVector<QStringList> records{journals::journal_csv_headers()};
            for (int i = 0; i < kRows; ++i) {
                // Two neighbouring rows make one journal: rows 6 and 7 both become journal 3, with
                // the same date, number and description. The even row debits the first account
                // 125.50 and the odd row credits the second the same, so each journal balances.
                const int journal = i / 2;
                const bool debit = i % 2 == 0;
                records.append({uk_day(journal), numbered(prefix, journal), QStringLiteral("Accrual %1").arg(journal),
                                accounts.value(debit ? 0 : 1), QString(), QStringLiteral("Line"),
                                debit ? QStringLiteral("125.50") : QStringLiteral("0.00"),
                                debit ? QStringLiteral("0.00") : QStringLiteral("125.50")});
            }
            return records;
        },
        [&](DatabaseService& db, const QVector<QStringList>& records) {
            const auto outcome = journals::import_regular_journal(db, records.first(), rows_of(records));
            // The refused counter is a fixed 0 here and is not taken from the outcome.
            count(state, outcome.imported, 0);
        });
}
BENCHMARK(BM_Journals)->Apply(bench_book::timed)->Iterations(1);

// The book's suppliers or customers as an import names them: "code - name".
QStringList parties(const char* table)
{
    // The table's name is joined into the statement because a bound value cannot stand for a
    // table; callers pass literals. They also divide by the list's length to pick a party, so the
    // table must not be empty.
    return cells_of(QStringLiteral("SELECT code || ' - ' || name FROM ") + QLatin1String(table) +
                    QStringLiteral(" ORDER BY id LIMIT 100"));
}

// Import is any callable that returns a trade::CsvImportResult; the lambda below turns it into the
// callback without a result that time_import expects.
template <typename Import>
void time_trade(benchmark::State& state, const char* kind, const std::function<QVector<QStringList>(const QString&)>& make,
                Import import)
{
    time_import(state, kind, make, [&](DatabaseService& db, const QVector<QStringList>& records) {
        const trade::CsvImportResult result = import(db, records);
        count(state, result.imported, result.errors.size());
        // The first error becomes the benchmark's label, so a run whose rows were refused shows
        // why beside its time.
        if (!result.errors.isEmpty())
            state.SetLabel(result.errors.first().toStdString());
    });
}

void BM_Bills(benchmark::State& state)
{
    // Bills take the suppliers in turn: with 100 of them, each gets 500 of the 50,000 bills.
    const QStringList suppliers = parties("suppliers");
    time_trade(
        state, "B",
        [&](const QString& prefix) {
            QVector<QStringList> records{purchase::bill_csv_headers};
            for (int i = 0; i < kRows; ++i)
                records.append({numbered(prefix, i), suppliers.at(i % suppliers.size()), iso_day(i), iso_due(i),
                                QStringLiteral("80.00"), QStringLiteral("80.00"), QStringLiteral("Unpaid"),
                                QStringLiteral("GBP"), QString()});
            return records;
        },
        [](DatabaseService& db, const QVector<QStringList>& records) {
            return purchase::import_documents(db, purchase::PurchaseCsvKind::Bill, records.first(), rows_of(records));
        });
}
BENCHMARK(BM_Bills)->Apply(bench_book::timed)->Iterations(1);

void BM_Suppliers(benchmark::State& state)
{
    time_trade(
        state, "U",
        [](const QString& prefix) {
            // Both code and name carry the run, so a repetition brings new suppliers and does not
            // repeat those of the one before.
            QVector<QStringList> records{purchase::supplier_csv_headers};
            for (int i = 0; i < kRows; ++i)
                records.append({numbered(prefix, i), prefix + QStringLiteral("Supplier %1").arg(i), QStringLiteral("Bob"),
                                QStringLiteral("bob@example.com"), QStringLiteral("020 5678"), QStringLiteral("GBP")});
            return records;
        },
        [](DatabaseService& db, const QVector<QStringList>& records) {
            return purchase::import_suppliers(db, records.first(), rows_of(records));
        });
}
BENCHMARK(BM_Suppliers)->Apply(bench_book::timed)->Iterations(1);

void BM_PurchaseOrders(benchmark::State& state)
{
    const QStringList suppliers = parties("suppliers");
    time_trade(
        state, "P",
        [&](const QString& prefix) {
            // Orders use the same suppliers and dates as the bills but have a shorter row, without
            // currency or a second amount.
            QVector<QStringList> records{purchase::purchase_order_csv_headers};
            for (int i = 0; i < kRows; ++i)
                records.append({numbered(prefix, i), suppliers.at(i % suppliers.size()), iso_day(i), iso_due(i),
                                QStringLiteral("80.00"), QStringLiteral("Draft")});
            return records;
        },
        [](DatabaseService& db, const QVector<QStringList>& records) {
            return purchase::import_documents(db, purchase::PurchaseCsvKind::PurchaseOrder, records.first(),
                                              rows_of(records));
        });
}
BENCHMARK(BM_PurchaseOrders)->Apply(bench_book::timed)->Iterations(1);

// Debit notes against the book's own bills, each naming its bill's supplier.
void BM_DebitNotes(benchmark::State& state)
{
    // Number and supplier are read together through the join, so a note cannot name a supplier
    // other than its bill's. Ordering by id puts the book's own bills ahead of those BM_Bills may
    // have added to the same year.
    QVector<QStringList> bills;
    bench_book::book().query_each(
        QStringLiteral("SELECT b.bill_number, s.code || ' - ' || s.name FROM purchase_bills b JOIN suppliers s ON "
                       "s.id = b.supplier_id WHERE b.bill_date >= '2025-01-01' ORDER BY b.id LIMIT 1000"),
        {}, [&](const RowView& row) { bills.append({row.text(0), row.text(1)}); });
    time_trade(
        state, "D",
        [&](const QString& prefix) {
            QVector<QStringList> records{purchase::debit_note_csv_headers};
            for (int i = 0; i < kRows; ++i) {
                // With 1,000 bills found, each is named by 50 notes of 1.00, so one file puts
                // 50.00 of draft notes against a bill.
                const QStringList& bill = bills.at(i % bills.size());
                records.append({numbered(prefix, i), bill.at(0), bill.at(1), iso_day(i), QStringLiteral("1.00"),
                                QStringLiteral("Draft")});
            }
            return records;
        },
        [](DatabaseService& db, const QVector<QStringList>& records) {
            return purchase::import_documents(db, purchase::PurchaseCsvKind::DebitNote, records.first(),
                                              rows_of(records));
        });
}
BENCHMARK(BM_DebitNotes)->Apply(bench_book::timed)->Iterations(1);

void BM_Invoices(benchmark::State& state)
{
    // Invoices name customers in the same "code - name" form, again taken in turn from the first
    // 100 by id.
    const QStringList customers = parties("customers");
    time_trade(
        state, "I",
        [&](const QString& prefix) {
            QVector<QStringList> records{sales::invoice_csv_headers};
            for (int i = 0; i < kRows; ++i)
                records.append({numbered(prefix, i), customers.at(i % customers.size()), iso_day(i), iso_due(i),
                                QStringLiteral("250.00"), QStringLiteral("250.00"), QStringLiteral("Draft"),
                                QStringLiteral("GBP"), QString()});
            return records;
        },
        [](DatabaseService& db, const QVector<QStringList>& records) {
            return sales::import_documents(db, sales::CsvDocumentKind::Invoice, records.first(), rows_of(records));
        });
}
BENCHMARK(BM_Invoices)->Apply(bench_book::timed)->Iterations(1);

}  // namespace

// The documents are asked for because the trade benchmarks draw their customers, suppliers and
// bills from the book.
int main(int argc, char** argv) { return bench_book::run(argc, argv, true); }
