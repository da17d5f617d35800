#include "bench_book.h"

#include "bench_main.h"
#include "installation/database_opener.h"
#include "storage/database.h"
#include "storage/system_journals.h"
#include "support/generated_book.h"
#include "support/process_memory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench_book {

namespace {

DatabaseService* database = nullptr;
// "--book-file=PATH": the book is copied from there when the file exists, and kept there after
// it is built otherwise, so that runs on a large book need not build it each time.
QString book_file;

qint64 count(const QString& sql) { return database->query(sql).first().first().toLongLong(); }

// "--book-journals=N" and "--book-bank-lines=N" change the book's size (a bank line for every
// two journals keeps its mix); they are taken out of the arguments before the benchmark library
// sees them.
testing_support::GeneratedBookShape shape_from_arguments(int& argc, char** argv)
{
    testing_support::GeneratedBookShape shape;
    shape.journals = 100000;
    shape.bank_lines = -1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strncmp(argument, "--book-file=", 12) == 0)
            book_file = QString::fromLocal8Bit(argument + 12);
        else if (std::strncmp(argument, "--book-journals=", 16) == 0)
            shape.journals = std::atoi(argument + 16);
        else if (std::strncmp(argument, "--book-bank-lines=", 18) == 0)
            shape.bank_lines = std::atoi(argument + 18);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (shape.bank_lines < 0)
        shape.bank_lines = shape.journals / 2;
    return shape;
}

// The book's counts, the generator's own when it was built in this run, else counted.
void describe(const testing_support::GeneratedBookCounts* counts, qint64 build_ms)
{
    const auto add = [](const char* key, qint64 value) { benchmark::AddCustomContext(key, std::to_string(value)); };
    add("book_build_ms", build_ms);
    if (counts) {
        add("journals", counts->journals);
        add("journal_lines", counts->journal_lines);
        add("bank_lines", counts->bank_lines);
        add("dollar_bank_lines", counts->dollar_bank_lines);
        add("covered_bank_lines", counts->covered_bank_lines);
        add("dollar_rates", counts->rates);
        if (counts->invoices > 0) {
            add("invoices", counts->invoices);
            add("bills", counts->bills);
        }
    } else {
        add("journals", count(QStringLiteral("SELECT COUNT(*) FROM journal_entries")));
        add("journal_lines", count(QStringLiteral("SELECT COUNT(*) FROM journal_entry_lines")));
        add("bank_lines", count(QStringLiteral("SELECT COUNT(*) FROM bank_transactions")));
        if (count(QStringLiteral("SELECT COUNT(*) FROM sales_invoices")) > 0) {
            add("invoices", count(QStringLiteral("SELECT COUNT(*) FROM sales_invoices")));
            add("bills", count(QStringLiteral("SELECT COUNT(*) FROM purchase_bills")));
        }
    }
    add("shown_journals", count(QStringLiteral("SELECT COUNT(*) FROM journal_entries WHERE NOT (") +
                                system_journals::hidden_condition() + QLatin1Char(')')));
    // How far the ids stray from date order: the journals whose next in date order is not the
    // next id, in percent.
    add("journals_out_of_id_order_percent",
        count(QStringLiteral("SELECT 100 * SUM(next_id IS NOT id + 1) / MAX(COUNT(*), 1) FROM (SELECT id, LEAD(id) "
                             "OVER (ORDER BY entry_date, id) AS next_id FROM journal_entries)")));
    add("largest_account_bank_lines", count(QStringLiteral("SELECT MAX(lines) FROM (SELECT COUNT(*) AS lines "
                                                           "FROM bank_transactions GROUP BY bank_account_id)")));
    add("year_journal_lines", count(QStringLiteral("SELECT COUNT(*) FROM journal_entry_lines l JOIN journal_entries e "
                                                   "ON e.id = l.journal_entry_id WHERE e.entry_date >= '2025-01-01'")));
    add("year_bank_lines",
        count(QStringLiteral("SELECT COUNT(*) FROM bank_transactions WHERE transaction_date >= '2025-01-01'")));
    add("days_with_receipts", count(QStringLiteral("SELECT COUNT(DISTINCT transaction_date) FROM bank_transactions "
                                                   "WHERE description LIKE 'Receipt %'")));
    const qint64 bytes = count(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"));
    add("file_kib", bytes / 1024);
}

}  // namespace

DatabaseService& book() { return *database; }

void reset_peak_memory() { testing_support::reset_peak_memory(); }

double peak_memory_mib() { return testing_support::peak_memory_mib(); }

double resident_memory_mib() { return testing_support::resident_memory_mib(); }

void timed(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->ComputeStatistics("min", [](const std::vector<double>& times) {
        return *std::min_element(times.begin(), times.end());
    });
}

int run(int argc, char** argv, bool documents)
{
    testing_support::GeneratedBookShape shape = shape_from_arguments(argc, argv);
    shape.documents = documents;
    return run_benchmarks(argc, argv, QStringLiteral("bench_book.db"), [&shape](DatabaseService& db) {
        QElapsedTimer timer;
        timer.start();
        database = &db;
        if (!book_file.isEmpty() && QFileInfo::exists(book_file)) {
            db.close();
            QFile::remove(db.db_path());
            if (!QFile::copy(book_file, db.db_path()))
                qFatal("cannot copy %s", qPrintable(book_file));
            // Opened once as the program opens a file, so that a book an older version kept gets
            // this version's kept tables, indexes and bank line figures before anything reads it.
            const QFileInfo copy(db.db_path());
            open_mode_database(copy.fileName(), copy.path());
            describe(nullptr, timer.elapsed());
        } else {
            const testing_support::GeneratedBookCounts counts = testing_support::generate_book(db, shape);
            describe(&counts, timer.elapsed());
        }
        // Opened again, as the program opens a book that is there: the connection made on the
        // empty file had the smallest page cache.
        db.close();
        if (!book_file.isEmpty() && !QFileInfo::exists(book_file))
            QFile::copy(db.db_path(), book_file);
    });
}

}  // namespace bench_book
