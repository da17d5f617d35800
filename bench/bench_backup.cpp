// Times a backup and a restore of the benchmarks' book (bench_book.h, 100,000 journals by
// default): the backup whole, and its two parts, what holds the window (the copy staged from the
// books, then put in place) and what runs away from it (SQLite's quick check of the copy); the
// restore with every check of the backup it makes before the books are replaced;
// SQLite's integrity and foreign key checks alone, the part of those checks that reads the
// whole file; the reading of the books' own tables against the program's layout; the first
// opening of the book as an older version left it; and the opening's linking of transfers, with
// nothing to link and with every transfer to link.
// Run on a million bank lines: build/bench/bench_backup --book-bank-lines=1000000
#include "bench_book.h"
#include "installation/backup_restore.h"
#include "installation/database_opener.h"
#include "ledger/transfer_linking.h"
#include "storage/bank_line_totals.h"
#include "storage/database.h"
#include "storage/database_schema.h"
#include "storage/journal_totals.h"
#include "storage/sqlite_connection.h"
#include "storage/table_alterations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using bench_book::timed;

// A backup of the book, made once for the restore and check benchmarks.
QString backup_of_book()
{
    static QTemporaryDir folder;
    static QString path;
    if (path.isEmpty()) {
        const BackupResult backup =
            BackupRestoreService::backup_database(bench_book::book().db_path(), folder.path(), QStringLiteral("book"));
        if (!backup.success)
            qFatal("backup failed: %s", qPrintable(backup.error));
        path = backup.backup_path;
        benchmark::AddCustomContext("backup_kib", std::to_string(QFile(path).size() / 1024));
    }
    return path;
}

void BM_BackupOfTheBook(benchmark::State& state)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        const BackupResult backup =
            BackupRestoreService::backup_database(bench_book::book().db_path(), folder.path(), QStringLiteral("b"));
        if (!backup.success)
            state.SkipWithError(qPrintable(backup.error));
    }
}
BENCHMARK(BM_BackupOfTheBook)->Apply(timed);

// A copy of the book staged for a backup into `folder`; null, with the benchmark told, when none
// could be made.
std::shared_ptr<StagedBackup> staged_copy_of_book(benchmark::State& state, const QTemporaryDir& folder)
{
    BackupResult failure;
    std::shared_ptr<StagedBackup> staged = BackupRestoreService::stage_backup(
        bench_book::book().db_path(), folder.path(), QStringLiteral("b"), false, &failure);
    if (!staged)
        state.SkipWithError(qPrintable(failure.error));
    return staged;
}

void keep_checked_copy(benchmark::State& state, StagedBackup& staged)
{
    const BackupResult kept = BackupRestoreService::keep_checked_backup(staged);
    if (!kept.success)
        state.SkipWithError(qPrintable(kept.error));
}

// The window's part of a backup: the copy staged from the books and, once checked, put in place.
void BM_BackupOnTheWindow(benchmark::State& state)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        const std::shared_ptr<StagedBackup> staged = staged_copy_of_book(state, folder);
        if (!staged)
            break;
        state.PauseTiming();
        BackupRestoreService::check_staged_backup(*staged);
        state.ResumeTiming();
        keep_checked_copy(state, *staged);
    }
}
BENCHMARK(BM_BackupOnTheWindow)->Apply(timed);

// The part away from the window: SQLite's quick check of the staged copy.
void BM_BackupCheckOffTheWindow(benchmark::State& state)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        state.PauseTiming();
        const std::shared_ptr<StagedBackup> staged = staged_copy_of_book(state, folder);
        if (!staged)
            break;
        state.ResumeTiming();
        BackupRestoreService::check_staged_backup(*staged);
        state.PauseTiming();
        keep_checked_copy(state, *staged);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BackupCheckOffTheWindow)->Apply(timed);

// Into a live folder of its own, over the books restored the time before (so with the chart
// check against them and a safety copy of them, as a user's restore does).
void BM_RestoreOfTheBook(benchmark::State& state)
{
    const QString backup = backup_of_book();
    QTemporaryDir live;
    const QString target = QDir(live.path()).filePath(QStringLiteral("bookkeeping.db"));
    QFile::copy(backup, target);
    for (auto _ : state) {
        const RestoreResult restored = BackupRestoreService::restore_database(backup, target);
        if (!restored.success)
            state.SkipWithError(qPrintable(restored.error));
        state.PauseTiming();
        QFile::remove(restored.safety_path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RestoreOfTheBook)->Apply(timed);

void BM_IntegrityAndForeignKeyChecks(benchmark::State& state)
{
    const QString backup = backup_of_book();
    for (auto _ : state) {
        SqliteConnection connection(backup, SqliteConnection::OpenMode::ReadOnly);
        benchmark::DoNotOptimize(connection.query(QStringLiteral("PRAGMA integrity_check(4)")));
        benchmark::DoNotOptimize(connection.query(QStringLiteral("PRAGMA foreign_key_check")));
    }
}
BENCHMARK(BM_IntegrityAndForeignKeyChecks)->Apply(timed);

// Each of the books' own tables read as the program makes it, as every door does: from SQLite's
// schema alone, so the same on any book.
void BM_OwnTablesReadAsTheProgramMakesThem(benchmark::State& state)
{
    SqliteConnection connection(backup_of_book(), SqliteConnection::OpenMode::ReadOnly);
    for (auto _ : state) {
        for (const schema::Table& table : schema::tables())
            benchmark::DoNotOptimize(schema::table_alterations(connection, QString::fromLatin1(table.name)));
    }
}
BENCHMARK(BM_OwnTablesReadAsTheProgramMakesThem)->Apply(timed)->Unit(benchmark::kMicrosecond);

// The book as an older version left it: without the tables the program keeps beside the books
// (the journal and bank line day totals) and, with argument 1, also without the indexes added
// since (the journals the hide switch leaves, the closings, the uneven lines, the document lines
// by account), as the last version before the kept tables. Its first opening makes what is
// missing; the copy is made outside the timing.
void BM_FirstOpeningOfAnOlderBook(benchmark::State& state)
{
    const bool without_indexes = state.range(0) != 0;
    QTemporaryDir folder;
    const QString name = QStringLiteral("bookkeeping.db");
    const QString path = QDir(folder.path()).filePath(name);
    const char* const added_since[] = {
        "idx_journal_entries_shown",           "idx_journal_entries_year_end",
        "idx_journal_entry_lines_uneven",      "idx_sales_invoice_lines_account",
        "idx_sales_estimate_lines_account",    "idx_sales_credit_note_lines_account",
        "idx_purchase_bill_lines_account",     "idx_purchase_order_lines_account",
        "idx_purchase_debit_note_lines_account"};
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        bench_book::book().execute(QStringLiteral("VACUUM INTO ?"), {path});
        {
            SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
            journal_totals::drop(connection);
            bank_line_totals::drop(connection);
            if (without_indexes) {
                for (const char* index : added_since)
                    connection.execute(QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(index));
            }
            connection.execute(QStringLiteral("VACUUM"));
        }
        state.ResumeTiming();
        open_mode_database(name, folder.path())->close();
    }
}
BENCHMARK(BM_FirstOpeningOfAnOlderBook)->Apply(timed)->Arg(0)->Arg(1)->Iterations(1);

// Every opening asks whether the book's transfer lines were read for links; after its first
// opening every book was, and one setting says so.
void BM_TransferLinkingWithNothingToLink(benchmark::State& state)
{
    DatabaseService& book = bench_book::book();
    for (auto _ : state)
        benchmark::DoNotOptimize(transfer_linking::link_older_transfers(book));
    state.counters["bank_lines"] = static_cast<double>(
        book.query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions")).first().value(QStringLiteral("n")).toLongLong());
}
BENCHMARK(BM_TransferLinkingWithNothingToLink)->Apply(timed)->Unit(benchmark::kMicrosecond);

// A whole opening of a copy of the book: with argument 0 as it is (read for links before); with 1
// with every transfer's link taken away first and never read for links, as an older version kept
// them, so that the opening links them all. The copy is made outside the timing.
void BM_OpeningThatLinksTransfers(benchmark::State& state)
{
    const bool unlinked = state.range(0) != 0;
    QTemporaryDir folder;
    const QString name = QStringLiteral("bookkeeping.db");
    const QString path = QDir(folder.path()).filePath(name);
    qint64 linked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        bench_book::book().execute(QStringLiteral("VACUUM INTO ?"), {path});
        if (unlinked) {
            SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
            connection.execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = NULL "
                                              "WHERE transfer_journal_id IS NOT NULL"));
            connection.execute(QStringLiteral("DELETE FROM app_settings WHERE setting_key = ?"),
                               {schema::transfers_linked_key()});
        }
        state.ResumeTiming();
        const auto opened = open_mode_database(name, folder.path());
        state.PauseTiming();
        linked = opened->query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions WHERE transfer_journal_id "
                                              "IS NOT NULL"))
                     .first()
                     .value(QStringLiteral("n"))
                     .toLongLong();
        opened->close();
        state.ResumeTiming();
    }
    state.counters["linked_lines"] = static_cast<double>(linked);
}
BENCHMARK(BM_OpeningThatLinksTransfers)->Apply(timed)->Arg(0)->Arg(1)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench_book::run(argc, argv); }
