#include "installation/backup_restore.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "installation/demo_database_protection.h"
#include "installation/deployment.h"
#include "installation/incoming_books.h"
#include "installation/intake_turn.h"
#include "services/shell/demo_database_setup.h"
#include "storage/database.h"
#include "storage/opening_progress.h"
#include "storage/sqlite_connection.h"

#include "support/fixtures.h"
#include "support/packaged_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

using testing_support::FixedClock;
using testing_support::PackagedLayout;
using testing_support::database_label;
using testing_support::make_backup_database;
using testing_support::make_sample_book;
using testing_support::read_file;
using testing_support::unfinished_copies;

namespace {

constexpr qint64 kMiB = 1048576;
const QString kTrigger = QStringLiteral("take_lines");

// Every file a packaged copy may take its books from, and the step that takes it: the first run's
// deployment, the opening's template, the demo safeguard's shipped sample.
struct CopyPath {
    const char* name;
    // Makes the files this path needs besides the one under test; returns where that one goes.
    std::function<QString(const PackagedLayout&)> place;
    // Makes the file under test at that place (a sample, a template).
    std::function<void(const QString&)> make;
    std::function<void(const PackagedLayout&)> run;
    std::function<QString(const PackagedLayout&)> target;
    // The label the books carry afterwards (a template taken instead), or none: no books at all.
    const char* target_label;
};

QString books_folder(const PackagedLayout& layout) { return layout.root() + QStringLiteral("/books"); }
QString product(const PackagedLayout& layout) { return layout.app_data_dir() + QStringLiteral("/Corvella"); }

void live_template(const QString& path) { make_backup_database(path, 12, QStringLiteral("hostile"), true, 400000); }
void demo_sample(const QString& path) { make_sample_book(path, QStringLiteral("hostile")); }
void deploy(const PackagedLayout&) { deploy_portable_dbs(); }
void prepare_live(const PackagedLayout& layout)
{
    prepare_packaged_database_file(books_folder(layout) + QStringLiteral("/bookkeeping.db"), QStringLiteral("bookkeeping.db"));
}
void prepare_demo(const PackagedLayout& layout)
{
    prepare_packaged_database_file(books_folder(layout) + QStringLiteral("/bookkeeping_demo.db"),
                                   QStringLiteral("bookkeeping_demo.db"));
}
void protect(const PackagedLayout&) { protect_demo_database(); }
QString demo_db(const PackagedLayout& layout) { return layout.demo_db(); }
QString live_db(const PackagedLayout& layout) { return layout.live_db(); }
QString opened_live(const PackagedLayout& layout) { return books_folder(layout) + QStringLiteral("/bookkeeping.db"); }
QString opened_demo(const PackagedLayout& layout) { return books_folder(layout) + QStringLiteral("/bookkeeping_demo.db"); }

// A small live template that is taken before the saved default of full size is looked for.
QString beside_small_live_template(const PackagedLayout& layout, const QString& saved)
{
    make_backup_database(layout.exe_dir() + QStringLiteral("/bookkeeping_live_default.db"), 12,
                         QStringLiteral("live template"));
    return saved;
}

const CopyPath kCopyPaths[] = {
    {"first run: the demo template beside the executable",
     [](const PackagedLayout& l) -> QString { return l.exe_dir() + QStringLiteral("/bookkeeping_demo_default.db"); }, demo_sample,
     deploy, demo_db, nullptr},
    {"first run: the live template kept in OriginalDBs",
     [](const PackagedLayout& l) -> QString { return l.data_dir() + QStringLiteral("/OriginalDBs/bookkeeping_live_default.db"); },
     live_template, deploy, live_db, nullptr},
    {"first run: the saved live default a small template gives way to",
     [](const PackagedLayout& l) -> QString {
         return beside_small_live_template(l, product(l) + QStringLiteral("/bookkeeping_live_default.db"));
     },
     live_template, deploy, live_db, "live template"},
    {"first run: the live books of the build from sources, taken the same way",
     [](const PackagedLayout& l) -> QString {
         return beside_small_live_template(l, product(l) + QStringLiteral("/Live Data/bookkeeping.db"));
     },
     live_template, deploy, live_db, "live template"},
    {"opening: the live template in the bundle",
     [](const PackagedLayout& l) -> QString { return l.bundle_dir() + QStringLiteral("/bookkeeping_live_default.db"); },
     live_template, prepare_live, opened_live, nullptr},
    {"opening: the saved live default",
     [](const PackagedLayout& l) -> QString { return product(l) + QStringLiteral("/bookkeeping_live_default.db"); }, live_template,
     prepare_live, opened_live, nullptr},
    {"opening: the demo template beside the executable",
     [](const PackagedLayout& l) -> QString { return l.exe_dir() + QStringLiteral("/bookkeeping_demo_default.db"); }, demo_sample,
     prepare_demo, opened_demo, nullptr},
    {"safeguard: the shipped sample in the bundle",
     [](const PackagedLayout& l) -> QString { return l.bundle_dir() + QStringLiteral("/bookkeeping_demo_default.db"); },
     demo_sample, protect, demo_db, nullptr},
    {"safeguard: a database beside the executable named like a demo",
     [](const PackagedLayout& l) -> QString { return l.exe_dir() + QStringLiteral("/my_demo_copy.db"); }, demo_sample, protect,
     demo_db, nullptr},
    {"safeguard: the largest database in the bundle, without data",
     [](const PackagedLayout& l) -> QString { return l.bundle_dir() + QStringLiteral("/large.db"); },
     [](const QString& path) { make_backup_database(path, 12, QStringLiteral("hostile"), true, 6 * kMiB); }, protect,
     demo_db, nullptr},
    {"safeguard: the saved demo default in the data folder",
     [](const PackagedLayout& l) -> QString { return product(l) + QStringLiteral("/bookkeeping_demo_default.db"); }, demo_sample,
     protect, demo_db, nullptr},
};

// The file under test, made where the path looks for it.
QString make_file_of(const CopyPath& path, const PackagedLayout& layout)
{
    const QString file = path.place(layout);
    path.make(file);
    return file;
}

// The one refusal a step is expected to have recorded (an empty one when there is none).
RefusedBookFile the_one_refusal()
{
    const QVector<RefusedBookFile> refusals = take_untold_book_refusals();
    EXPECT_EQ(refusals.size(), 1);
    return refusals.value(0);
}

bool holds_object(const QString& path, const QString& name)
{
    return !SqliteConnection(path, SqliteConnection::OpenMode::ReadOnly)
                .query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"), {name})
                .isEmpty();
}

// The file, its log and its shared memory, as they lie.
QVector<QByteArray> file_with_companions(const QString& path)
{
    return {read_file(path), read_file(path + QStringLiteral("-wal")), read_file(path + QStringLiteral("-shm"))};
}

class IncomingBooksTest : public ::testing::Test {
protected:
    void SetUp() override { take_untold_book_refusals(); }

    FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0))};
};

// Whoever can write beside the program or in the data folder could hand a packaged copy books
// with a trigger of their own, run on every write: each path refuses such a file by name, leaves
// it byte for byte, and keeps the books it was to become as they were.
TEST_F(IncomingBooksTest, EveryPathAPackagedCopyTakesBooksFromRefusesAFileCarryingATrigger)
{
    for (const CopyPath& path : kCopyPaths) {
        SCOPED_TRACE(path.name);
        PackagedLayout layout(true);
        const QString hostile = make_file_of(path, layout);
        testing_support::add_trigger(hostile, kTrigger);
        const QByteArray before = read_file(hostile);

        path.run(layout);

        const QString target = path.target(layout);
        const RefusedBookFile refused = the_one_refusal();
        EXPECT_EQ(refused.source, hostile);
        EXPECT_EQ(refused.target, target);
        EXPECT_EQ(refused.reason, QStringLiteral("it holds database objects this program does not make, which "
                                                          "could change the books unseen: trigger \"take_lines\""));
        EXPECT_TRUE(read_file(hostile) == before);
        if (path.target_label) {
            EXPECT_EQ(database_label(target), QString::fromLatin1(path.target_label));
            EXPECT_FALSE(holds_object(target, kTrigger));
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
        }
        EXPECT_TRUE(unfinished_copies(layout.root()).isEmpty()) << unfinished_copies(layout.root()).join(' ').toStdString();
    }
}

// One of the books' own tables altered is refused at every path as a trigger is: journal lines
// carrying a column that takes them away with the bank line they name.
TEST_F(IncomingBooksTest, EveryPathAPackagedCopyTakesBooksFromRefusesAnOwnTableThatCascadesADeletion)
{
    for (const CopyPath& path : kCopyPaths) {
        SCOPED_TRACE(path.name);
        PackagedLayout layout(true);
        const QString hostile = make_file_of(path, layout);
        SqliteConnection(hostile).execute_script(QStringLiteral(
            "ALTER TABLE journal_entry_lines ADD COLUMN bank_line_id INTEGER REFERENCES bank_transactions(id) "
            "ON DELETE CASCADE"));
        const QByteArray before = read_file(hostile);

        path.run(layout);

        const RefusedBookFile refused = the_one_refusal();
        EXPECT_EQ(refused.source, hostile);
        EXPECT_EQ(refused.reason, QStringLiteral("it holds database objects under this program's own names but altered "
                                                 "from what it makes, which could change the books unseen: table "
                                                 "\"journal_entry_lines\" (a foreign key from bank_line_id to "
                                                 "bank_transactions(id) ON DELETE CASCADE)"));
        EXPECT_TRUE(read_file(hostile) == before);
        const QString target = path.target(layout);
        if (path.target_label)
            EXPECT_EQ(database_label(target), QString::fromLatin1(path.target_label));
        else
            EXPECT_FALSE(QFileInfo::exists(target));
    }
}

// A refused file is passed over: the next candidate that passes the checks becomes the books.
TEST_F(IncomingBooksTest, ARefusedFileGivesWayToTheNextCandidate)
{
    const struct {
        const char* name;
        const char* hostile;
        std::function<QString(const PackagedLayout&)> good;
        std::function<void(const QString&, const QString&)> make;
        std::function<void(const PackagedLayout&)> run;
        std::function<QString(const PackagedLayout&)> target;
    } cases[] = {
        {"first run: a demo template beside the executable, then OriginalDBs", "exe/bookkeeping_demo_default.db",
         [](const PackagedLayout& l) -> QString { return l.data_dir() + QStringLiteral("/OriginalDBs/bookkeeping_demo_default.db"); },
         [](const QString& file, const QString& label) { make_sample_book(file, label); }, deploy, demo_db},
        {"opening: a live template in the bundle, then the saved default", "bundle/bookkeeping_live_default.db",
         [](const PackagedLayout& l) -> QString { return product(l) + QStringLiteral("/bookkeeping_live_default.db"); },
         [](const QString& file, const QString& label) { make_backup_database(file, 12, label, true, 400000); },
         prepare_live, opened_live},
        {"safeguard: the shipped sample in the bundle, then one beside the executable",
         "bundle/bookkeeping_demo_default.db",
         [](const PackagedLayout& l) -> QString { return l.exe_dir() + QStringLiteral("/bookkeeping_demo_default.db"); },
         [](const QString& file, const QString& label) { make_sample_book(file, label); }, protect, demo_db},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackagedLayout layout(true);
        const QString hostile = layout.root() + QLatin1Char('/') + QString::fromLatin1(c.hostile);
        c.make(hostile, QStringLiteral("hostile"));
        testing_support::add_trigger(hostile, kTrigger);
        c.make(c.good(layout), QStringLiteral("good"));

        c.run(layout);

        EXPECT_EQ(database_label(c.target(layout)), QStringLiteral("good"));
        EXPECT_FALSE(holds_object(c.target(layout), kTrigger));
        EXPECT_TRUE(QFileInfo::exists(hostile));
        EXPECT_EQ(the_one_refusal().source, hostile);
    }
}

// The header gives the database's size: a file longer than its pages is refused from its size and
// first bytes, before a single byte of it is copied.
TEST_F(IncomingBooksTest, AFileWithBytesAfterItsPagesIsRefusedBeforeAnythingIsCopied)
{
    for (const CopyPath& path : kCopyPaths) {
        SCOPED_TRACE(path.name);
        PackagedLayout layout(true);
        const QString padded = make_file_of(path, layout);
        const qint64 pages = QFileInfo(padded).size();
        testing_support::pad_file(padded, 64 * kMiB);
        // Only the small template some paths take first is copied.
        const QString taken_first = layout.exe_dir() + QStringLiteral("/bookkeeping_live_default.db");
        const qint64 other_bytes = path.target_label ? QFileInfo(taken_first).size() : 0;
        const qint64 staged = database_bytes_staged();

        path.run(layout);

        EXPECT_EQ(database_bytes_staged() - staged, other_bytes);
        const RefusedBookFile refused = the_one_refusal();
        EXPECT_EQ(refused.source, padded);
        EXPECT_TRUE(refused.reason.startsWith(QStringLiteral("the file is "))) << refused.reason.toStdString();
        EXPECT_TRUE(refused.reason.contains(QStringLiteral("(67,108,864 bytes more): it is damaged or has had something "
                                                           "added to it")))
            << refused.reason.toStdString();
        EXPECT_EQ(QFileInfo(padded).size(), pages + 64 * kMiB);
        const QString target = path.target(layout);
        if (path.target_label)
            EXPECT_EQ(database_label(target), QString::fromLatin1(path.target_label));
        else
            EXPECT_FALSE(QFileInfo::exists(target));
    }
}

// A sample kept in a write-ahead log is refused as it lies: its log is not merged into it nor
// removed, and its shared memory is not touched.
TEST_F(IncomingBooksTest, ARefusedSampleInAWriteAheadLogIsLeftByteForByteWithItsLogFiles)
{
    for (const CopyPath& path : kCopyPaths) {
        SCOPED_TRACE(path.name);
        PackagedLayout layout(true);
        const QString sample = make_file_of(path, layout);
        testing_support::add_trigger(sample, kTrigger);
        testing_support::add_uncheckpointed_rows(sample, 3);
        ASSERT_GT(QFileInfo(sample + QStringLiteral("-wal")).size(), 0);
        ASSERT_TRUE(QFileInfo::exists(sample + QStringLiteral("-shm")));
        const QVector<QByteArray> before = file_with_companions(sample);

        path.run(layout);

        EXPECT_TRUE(file_with_companions(sample) == before);
        // What the log holds is part of the copy that was checked.
        const RefusedBookFile refused = the_one_refusal();
        EXPECT_TRUE(refused.reason.contains(QStringLiteral("table \"wal_rows\""))) << refused.reason.toStdString();
    }
}

// What the listener of the opening under way is told of the books taken in, on a very slow
// machine: its clock moves a third of a second at each look, longer than the window waits, so
// every part of an intake that looks at the clock once is told.
class IntakeProgress : public OpeningProgress {
public:
    struct Part {
        QString what;
        qint64 total = 0;
        QVector<qint64> done;
        // Which file stood at the books' path when the part was told.
        DatabaseFileIdentity books;
        bool finished = false;
    };

    explicit IntakeProgress(QString books) : books_(std::move(books)) {}
    void step_started(const QString& what, qint64 total) override
    {
        parts.append({what, total, {}, database_file_identity(books_), false});
    }
    void step_advanced(qint64 done) override
    {
        ASSERT_FALSE(parts.isEmpty());
        EXPECT_FALSE(parts.last().finished);
        parts.last().done.append(done);
    }
    void step_finished() override
    {
        ASSERT_FALSE(parts.isEmpty());
        parts.last().finished = true;
    }
    qint64 clock_ms() const override { return now_ms_ += 300; }

    // Where the part told as `what` is, when it was told once; -1 otherwise.
    int index_of(const QString& what) const
    {
        int found = -1;
        for (int i = 0; i < parts.size(); ++i) {
            if (parts.at(i).what == what)
                found = found < 0 ? i : -2;
        }
        return std::max(found, -1);
    }

    QVector<Part> parts;

private:
    QString books_;
    mutable qint64 now_ms_ = 0;
};

// The copy of `source` told with its bytes, then its check told at once after it, both before the
// copy took the books' place, the check finished with the intake.
void expect_intake_told(const IntakeProgress& progress, const QString& source, qint64 bytes, const QString& books)
{
    // The name, and the size on one line.
    const QString named = QFileInfo(source).fileName() + QStringLiteral(" (") +
                          BackupRestoreService::format_file_size(bytes).replace(QLatin1Char(' '), QChar::Nbsp) +
                          QLatin1Char(')');
    const QString database = books.contains(QLatin1String("demo")) ? QStringLiteral("demo database")
                                                                   : QStringLiteral("live database");
    const int copy = progress.index_of(QStringLiteral("Copying %1 for the %2...").arg(named, database));
    ASSERT_GE(copy, 0);
    ASSERT_LT(copy + 1, progress.parts.size());
    const IntakeProgress::Part& copying = progress.parts.at(copy);
    const IntakeProgress::Part& checking = progress.parts.at(copy + 1);
    EXPECT_EQ(copying.total, bytes);
    ASSERT_FALSE(copying.done.isEmpty());
    EXPECT_EQ(copying.done.last(), bytes);
    EXPECT_FALSE(copying.finished);
    EXPECT_EQ(checking.what,
              QStringLiteral("Checking the copy of %1, every page of it, before it becomes the %2...").arg(named, database));
    EXPECT_EQ(checking.total, 0);
    EXPECT_TRUE(checking.finished);
    EXPECT_TRUE(checking.books == copying.books);
    EXPECT_TRUE(database_file_identity(books) != copying.books);
}

// The copy and the check of a book taken in take seconds on a large file, before any window of the
// program is up: every path that takes one tells the opening's listener of its copy as it goes
// and of its check at once after it, until the check is over.
TEST_F(IncomingBooksTest, EveryIntakeTellsTheOpeningOfItsCopyAndOfItsLongCheckAsTheyRun)
{
    for (const CopyPath& path : kCopyPaths) {
        SCOPED_TRACE(path.name);
        PackagedLayout layout(true);
        const QString file = make_file_of(path, layout);
        const qint64 bytes = QFileInfo(file).size();
        const QString books = path.target(layout);
        IntakeProgress progress(books);
        {
            const OpeningProgressScope listening(&progress);
            path.run(layout);
        }
        expect_intake_told(progress, file, bytes, books);
        EXPECT_EQ(database_label(books), QStringLiteral("hostile"));
    }
    // The openings that are handed the listener tell it of the books they take in.
    const struct {
        const char* name;
        bool packaged;
        // Makes the file taken in; returns it.
        std::function<QString(const PackagedLayout&)> make;
        const char* db_name;
        std::function<std::shared_ptr<DatabaseService>(const char* db_name, OpeningProgress*)> open;
    } openings[] = {
        {"the packaged opening's live template", true,
         [](const PackagedLayout& l) -> QString {
             const QString file = l.bundle_dir() + QStringLiteral("/bookkeeping_live_default.db");
             live_template(file);
             return file;
         },
         "bookkeeping.db",
         [](const char* db_name, OpeningProgress* progress) {
             return open_mode_database(QString::fromLatin1(db_name), QString(), nullptr, progress);
         }},
        {"the demo fill from the demo book", false,
         [](const PackagedLayout& l) -> QString {
             const QString file = product(l) + QStringLiteral("/bookkeeping_demo_default.db");
             make_sample_book(file, QStringLiteral("hostile"));
             return file;
         },
         "bookkeeping_demo.db",
         [](const char* db_name, OpeningProgress* progress) {
             return initialize_demo_database(QString::fromLatin1(db_name), nullptr, progress);
         }},
    };
    for (const auto& opening : openings) {
        SCOPED_TRACE(opening.name);
        PackagedLayout layout(true);
        layout.set_packaged(opening.packaged);
        const QString file = opening.make(layout);
        const qint64 bytes = QFileInfo(file).size();
        const QString books = QDir(mode_database_folder(QString::fromLatin1(opening.db_name)))
                                  .filePath(QString::fromLatin1(opening.db_name));
        IntakeProgress progress(books);
        opening.open(opening.db_name, &progress)->close();
        expect_intake_told(progress, file, bytes, books);
        EXPECT_EQ(database_label(books), QStringLiteral("hostile"));
    }
}


// A start, or a restore, that finds another start holding the turn (here a thread of the same
// process: two processes wait on the lock file the same way) says in the opening's window what it
// waits for, and goes on once the other lets the turn go.
TEST_F(IncomingBooksTest, WhatWaitsForItsTurnSaysWhatItWaitsFor)
{
    struct Waiting {
        const char* name;
        std::function<bool(const PackagedLayout&)> run;  // whether it went on as it should
    };
    const Waiting cases[] = {
        {"a start", [](const PackagedLayout&) { return IntakeTurn().waited(); }},
        {"a restore",
         [](const PackagedLayout& layout) {
             const QString backup = layout.root() + QStringLiteral("/backup.db");
             make_backup_database(backup, 12, QStringLiteral("restored"));
             const RestoreResult restored = BackupRestoreService::restore_database(backup, layout.live_db());
             EXPECT_TRUE(restored.success) << restored.error.toStdString();
             return database_label(layout.live_db()) == QStringLiteral("restored");
         }},
    };
    for (const Waiting& waiting : cases) {
        SCOPED_TRACE(waiting.name);
        PackagedLayout layout(true);
        std::promise<void> holding;
        std::promise<void> let_go;
        std::shared_future<void> told = let_go.get_future().share();
        std::thread other([&] {
            const IntakeTurn turn;
            holding.set_value();
            told.wait();
        });
        holding.get_future().wait();

        struct LettingGo : IntakeProgress {
            using IntakeProgress::IntakeProgress;
            std::promise<void>* let_go = nullptr;
            void step_started(const QString& what, qint64 total) override
            {
                IntakeProgress::step_started(what, total);
                // The first step told is the wait: the other start lets go then.
                if (let_go) {
                    told_waiting = what;
                    std::exchange(let_go, nullptr)->set_value();
                }
            }
            QString told_waiting;
        } progress(layout.live_db());
        progress.let_go = &let_go;
        bool went_on = false;
        {
            const OpeningProgressScope listening(&progress);
            went_on = waiting.run(layout);
        }
        if (progress.let_go)
            let_go.set_value();
        other.join();

        EXPECT_TRUE(went_on);
        EXPECT_EQ(progress.told_waiting,
                  QStringLiteral("Waiting for another start of Corvella to finish putting its books in place..."));
    }
}

}  // namespace
