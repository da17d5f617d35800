// Times a backup and a restore of the benchmarks' book (bench_book.h, 100,000 journals by
// default), the restore with every check of the backup it makes before the books are replaced;
// and SQLite's integrity and foreign key checks alone, the part of those checks that reads the
// whole file.
#include "bench_book.h"
#include "installation/backup_restore.h"
#include "storage/database.h"
#include "storage/sqlite_connection.h"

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

}  // namespace

int main(int argc, char** argv) { return bench_book::run(argc, argv); }
