#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "services/demo_data/demo_book.h"
#include "services/demo_data/demo_data.h"
#include "services/journals/journal_list.h"
#include "services/journals/journal_search.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/generated_book.h"
#include "support/ledger_book.h"
#include "support/packaged_layout.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using testing_support::LedgerBook;

namespace {

const QVector<LedgerBook::Line> kLines = {{LedgerBook::rent(), 1234.5, 0.0, "Rent"},
                                          {LedgerBook::debtors(), 0.0, 1234.5, "Owed"}};

// The list as it was read before the search left the window: the whole list through the hide
// switch, kept by the search's own test.
QVector<qint64> searched_in_the_list(DatabaseService& db, bool hide_system, const QString& search)
{
    QVector<qint64> ids;
    for (const journals::JournalRecord& journal : journals::load_journal_records(db, hide_system)) {
        if (journals::journal_matches_search(journal, search))
            ids.append(journal.id);
    }
    return ids;
}

QVector<qint64> searched_apart(DatabaseService& db, bool hide_system, const QString& search)
{
    SqliteConnection connection(db.db_path(), SqliteConnection::OpenMode::ReadOnly);
    return journals::search_journal_list(connection, hide_system, search, [] { return false; }).value();
}

class JournalListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        book.add_journal("2024-01-15", kLines, "INV-00001", "[System] Sales Invoice INV-00001");
        book.add_journal("2024-01-15", kLines, "ADJ-7", "Accrual for Rent");
        book.add_journal("2023-01-15", kLines, "Payroll", "January wages");
        book.add_journal("2024-03-05", kLines, "ÉTÉ-1", "Summer été");
        book.add_journal("2024-03-06", kLines, "K-1", QString::fromUtf8("\u212Aelvin scale"));  // the Kelvin sign
        book.add_journal("2024-04-01", kLines, "Straße", "Fußball");
        book.add_journal("2024-04-02", kLines, "DEP-1", "receipt of deposit");
        book.add_journal("2024-04-03", {}, "5500", "No lines, named after an account");
        book.db().execute(QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description) VALUES "
                                         "('2024-03-07', NULL, NULL), ('15 Jan', 'ODD', 'Stored as typed')"));
    }

    // Journals of one day past the search's stretch of 20,000, every tenth the program's own: a
    // stretch ends inside the day.
    void add_many_of_one_day()
    {
        book.db().execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20050) "
            "INSERT INTO journal_entries (entry_date, reference, description) "
            "SELECT '2024-05-01', 'BULK-' || i, CASE WHEN i % 10 = 0 THEN '[System] Bulk ' || i "
            "ELSE 'Bulk accrual ' || i END FROM n"));
    }

    LedgerBook book;
};

}  // namespace

// The search gives the journals the list kept before it ran away from the window, in the same
// order: text in the reference or description in any letter case of any alphabet, both date
// forms; an account code or an amount finds only journals whose texts hold it, since the search
// reads no lines.
TEST_F(JournalListTest, TheSearchFindsWhatTheListKeptBefore)
{
    add_many_of_one_day();
    const char* const searches[] = {"",          "   ",     "15/01",      "2024-01-15", "01/2024", "adj",
                                    "RENT",      "inv",     "[system]",   "5500",       "1234.50", "1,234.50",
                                    "été",       "ÉTÉ",     "kelvin",     "K",          "ss",      "ß",
                                    "bulk 1999", "BULK-2",  "-",          "/",          "15 jan",  "receipt ",
                                    " wages ",   "nothing like it"};
    for (const bool hide_system : {false, true}) {
        for (const char* search : searches) {
            SCOPED_TRACE(std::string(search) + (hide_system ? " (hiding)" : ""));
            const QString text = QString::fromUtf8(search);
            const QVector<qint64> before = searched_in_the_list(book.db(), hide_system, text);
            EXPECT_EQ(searched_apart(book.db(), hide_system, text), before);
        }
    }
    // The table holds real finds on both sides of the stretch and the letter-case rules.
    EXPECT_EQ(searched_apart(book.db(), false, QStringLiteral("kelvin")).size(), 1);
    EXPECT_EQ(searched_apart(book.db(), false, QStringLiteral("ÉTÉ")).size(), 1);
    EXPECT_EQ(searched_apart(book.db(), false, QStringLiteral("bulk")).size(), 20050);
    EXPECT_EQ(searched_apart(book.db(), true, QStringLiteral("bulk")).size(), 20050 - 2005);
}

// On a book entered late and imported, whose ids are far from date order, with journals of one
// day on both sides of a stretch and dates stored oddly (empty, as typed, as bytes), the search
// still gives the list's journals in the list's order.
TEST(JournalSearchOutOfDateOrder, FindsWhatTheListKeptInItsOrder)
{
    testing_support::TempDatabase temp;
    DatabaseService& db = temp.db();
    testing_support::GeneratedBookShape shape;
    shape.journals = 3000;
    shape.bank_lines = 100;
    testing_support::generate_book(db, shape);
    db.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20500) "
        "INSERT INTO journal_entries (id, entry_date, reference, description) "
        "SELECT 5000000 - 7 * i, CASE i % 3 WHEN 0 THEN '2024-06-30' WHEN 1 THEN '2023-02-0' || (i % 9) "
        "ELSE '2025-11-1' || (i % 7) END, CASE WHEN i % 11 = 0 THEN 'bill ' || i WHEN i % 13 = 0 THEN 'CT' "
        "ELSE 'IMP-' || i END, CASE WHEN i % 17 = 0 THEN 'receipt of goods ' || i ELSE 'Imported accrual ' || i END "
        "FROM n"));
    db.execute(QStringLiteral(
        "INSERT INTO journal_entries (id, entry_date, reference, description) VALUES "
        "(0, '2024-06-30', 'ct', 'Lower-case CT'), (9000001, '', 'NODATE', 'Imported accrual, no date'), "
        "(9000002, '30/06/2024', 'TYPED', 'Imported accrual as typed'), (-1, X'323032342D30362D3330', 'BLOB', "
        "'Imported accrual, date as bytes'), (9000003, ' ', 'BLANK', 'Imported accrual, a blank for a date'), "
        "(-2, '2024-06-30', NULL, NULL)"));
    const char* const searches[] = {"imported accrual", "30/06", "2024-06-30", "bill", "receipt", "ct", "imp-1",
                                    "2023", "/", "adjustment 1", "nothing like it"};
    for (const bool hide_system : {false, true}) {
        for (const char* search : searches) {
            SCOPED_TRACE(std::string(search) + (hide_system ? " (hiding)" : ""));
            const QString text = QString::fromUtf8(search);
            EXPECT_EQ(searched_apart(db, hide_system, text), searched_in_the_list(db, hide_system, text));
        }
    }
    // The book holds finds on every side: many of one day across the stretches, the odd dates.
    EXPECT_GT(searched_apart(db, false, QStringLiteral("imported accrual")).size(), 19000);
    EXPECT_EQ(searched_apart(db, false, QStringLiteral("imported accrual")).last(), 9000001);
    EXPECT_GT(searched_apart(db, true, QStringLiteral("adjustment 1")).size(), 100);
}

// A search stops between stretches once it is abandoned, and gives nothing.
TEST_F(JournalListTest, AnAbandonedSearchStopsAndGivesNothing)
{
    add_many_of_one_day();
    SqliteConnection connection(book.db().db_path(), SqliteConnection::OpenMode::ReadOnly);
    int asked = 0;
    const auto found = journals::search_journal_list(connection, false, QStringLiteral("bulk"), [&asked] {
        return ++asked > 1;
    });
    EXPECT_FALSE(found.has_value());
    EXPECT_EQ(asked, 2);
}

// The list is the same read from its end as from its start, through either switch position.
TEST_F(JournalListTest, PagesReadBackwardsAreTheListInItsOrder)
{
    add_many_of_one_day();
    for (const bool hide_system : {false, true}) {
        SCOPED_TRACE(hide_system);
        const QVector<journals::JournalRecord> all = journals::load_journal_records(book.db(), hide_system);
        ASSERT_EQ(journals::count_journal_list(book.db(), hide_system), all.size());
        const auto ids = [](const QVector<journals::JournalRecord>& records) {
            QVector<qint64> result;
            for (const journals::JournalRecord& record : records)
                result.append(record.id);
            return result;
        };
        const QVector<journals::JournalRecord> last = journals::load_journal_list_page_before(book.db(), hide_system, std::nullopt, 0, 7);
        EXPECT_EQ(ids(last), ids(all.mid(all.size() - 7)));
        const journals::JournalListPosition middle{all[9000].entry_date, all[9000].id};
        EXPECT_EQ(ids(journals::load_journal_list_page_before(book.db(), hide_system, middle, 3, 5)),
                  ids(all.mid(9000 - 8, 5)));
        EXPECT_EQ(ids(journals::load_journal_list_page(book.db(), hide_system, middle, 3, 5)), ids(all.mid(9004, 5)));
        EXPECT_DOUBLE_EQ(last.first().total_debit, all[all.size() - 7].total_debit);

        QVector<qint64> wanted = {all[5].id, all[2].id, 999999, all[0].id};
        const QVector<journals::JournalRecord> by_id = journals::load_journals_by_id(book.db(), wanted);
        wanted.removeAll(999999);
        EXPECT_EQ(ids(by_id), wanted);
        EXPECT_EQ(by_id.first().total_credit, all[5].total_credit);
    }
}

// The hide switch hides exactly the journals its test names, on the demo book as on any, and the
// list and its count read them from the index of the journals it leaves, testing no text.
TEST(JournalListHideSwitch, TheDemoBookHidesTheSameJournalsThroughTheIndex)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    ASSERT_TRUE(demo_book::make_demo_book(path, DemoDataGenerator::default_seed, QDate(2025, 3, 31)).ok);
    DatabaseService db(QStringLiteral("demo.db"), dir.path());

    QVector<qint64> kept;
    int hidden = 0;
    for (const journals::JournalRecord& journal : journals::load_journal_records(db, false)) {
        if (journals::is_hidden_system_journal(journal.description, journal.reference))
            ++hidden;
        else
            kept.append(journal.id);
    }
    ASSERT_GT(hidden, 100);
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(journals::load_journal_list_ids(db, true), kept);
    EXPECT_EQ(journals::count_journal_list(db, true), kept.size());

    // Every statement of the list with the switch on goes through the index.
    QStringList plans;
    sqlite3* handle = db.connection().handle();
    const auto record_plan = [](unsigned, void* context, void* statement, void*) {
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        static_cast<QStringList*>(context)->append(QString::fromUtf8(sqlite3_sql(stmt)));
        return 0;
    };
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, record_plan, &plans);
    journals::count_journal_list(db, true);
    journals::load_journal_list_page(db, true, std::nullopt, 0, 10);
    journals::load_journal_list_page_before(db, true, std::nullopt, 0, 10);
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    ASSERT_EQ(plans.size(), 3);
    for (const QString& sql : plans) {
        QString detail;
        db.query_each(QStringLiteral("EXPLAIN QUERY PLAN ") + sql.section(QStringLiteral(" LIMIT"), 0, 0), {},
                      [&detail](const RowView& row) { detail += row.text(3) + QLatin1Char('\n'); });
        EXPECT_TRUE(detail.contains(QStringLiteral("USING INDEX idx_journal_entries_shown"))) << detail.toStdString();
        EXPECT_FALSE(detail.contains(QStringLiteral("TEMP B-TREE"))) << detail.toStdString();
    }

    // A book from before the index gets it at its next opening, and the list is the same.
    db.execute(QStringLiteral("DROP INDEX idx_journal_entries_shown"));
    db.close();
    DatabaseService reopened(QStringLiteral("demo.db"), dir.path());
    EXPECT_EQ(reopened.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'idx_journal_entries_shown'")).size(), 1);
    EXPECT_EQ(journals::load_journal_list_ids(reopened, true), kept);
}

// The search's thread tells only the latest search's answer, on the thread that asked; a file it
// cannot read is told as a failure; a book put in place under the same name (a restore) is
// searched as it is now.
TEST(JournalSearchThread, OnlyTheLatestSearchIsAnswered)
{
    LedgerBook book;
    book.add_journal("2024-01-15", kLines, "ADJ-1", "Accrual");
    const qint64 second = book.add_journal("2024-01-16", kLines, "ADJ-2", "Accrual");
    qRegisterMetaType<QVector<qint64>>();
    JournalSearch search;
    QSignalSpy found(&search, &JournalSearch::found);
    QSignalSpy failed(&search, &JournalSearch::failed);
    const auto answer = [&search](std::shared_ptr<DatabaseService> book, const QString& text) {
        search.start(std::move(book), false, text);
        search.wait_until_answered();
        QCoreApplication::sendPostedEvents(&search);
    };

    search.start(book.shared(), false, QStringLiteral("ADJ"));
    search.wait_until_answered();
    search.start(book.shared(), false, QStringLiteral("ADJ-2"));
    search.wait_until_answered();
    EXPECT_TRUE(search.is_pending());
    QCoreApplication::sendPostedEvents(&search);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().first().value<QVector<qint64>>(), QVector<qint64>{second});
    EXPECT_FALSE(search.is_pending());

    book.db().close();
    ASSERT_TRUE(QFile::remove(book.db().db_path()));
    answer(book.shared(), QStringLiteral("ADJ"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    EXPECT_EQ(found.size(), 1);

    LedgerBook other;
    other.add_journal("2024-02-01", kLines, "ADJ-9", "Accrual");
    other.db().close();
    ASSERT_TRUE(QFile::copy(other.db().db_path(), book.db().db_path()));
    answer(book.shared(), QStringLiteral("ADJ"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.last().first().value<QVector<qint64>>().size(), 1);
}

// The search reads through a connection of its own: damage it meets marks the file as any other
// reading does, so the next opening checks it whole.
TEST(JournalSearchThread, DamageTheSearchMeetsMarksTheFile)
{
    QTemporaryDir dir;
    auto book = open_mode_database(QStringLiteral("books.db"), dir.path());
    book->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                 "INSERT INTO journal_entries (entry_date, reference, description) "
                                 "SELECT '2024-01-15', printf('ADJ-%05d', i), 'An accrual of the month' FROM n"));
    book->close();
    const QString file = book->db_path();
    testing_support::damage_page(file, testing_support::page_of(file, QStringLiteral("journal_entries"),
                                                                testing_support::TreePage::MiddleLeaf));
    JournalSearch search;
    QSignalSpy failed(&search, &JournalSearch::failed);

    search.start(book, false, QStringLiteral("ADJ-01"));
    search.wait_until_answered();
    QCoreApplication::sendPostedEvents(&search);

    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().first().toString(), QStringLiteral("database disk image is malformed"));
    EXPECT_TRUE(QFileInfo::exists(database_damage_marker(file)));
}
