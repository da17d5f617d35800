/*
 * Checks that a query sent off the window answers through the window's events, and that an answer
 * counts just when it is the latest asked for and its book is still the one shown. read_name hands
 * the runner a job and two callbacks that write into a Shown; finish_readings lets the job end and
 * its answer arrive. The second test covers the choice of whether a book is read off the window at
 * all.
 */
#include "core/latest_job_runner.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/reading_answers.h"
#include "windows/off_window_reading.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using testing_support::finish_readings;
using testing_support::TempDatabase;

namespace {

// What a page shows of its readings: the answers it was given, in order.
struct Shown {
    QStringList answers;
    QStringList failures;
};

// Reads the book's file name through a reader, or throws `failure` when it is set.
void read_name(LatestJobRunner& runner, const std::shared_ptr<DatabaseService>& current, Shown& shown,
               const QString& tag, const char* failure = nullptr)
{
    // The callbacks hold a reference to `shown`, so it must live until finish_readings has run.
    read_off_window(
        runner, current,
        [tag, failure](DatabaseService& reader) -> QString {
            if (failure)
                throw std::runtime_error(failure);
            // COUNT(*) gives one row whatever the book holds, so size() is 1 and the tag "newer"
            // is answered as "newer 1".
            return tag + QLatin1Char(' ') +
                   QString::number(reader.query(QStringLiteral("SELECT COUNT(*) AS n FROM sqlite_master")).size());
        },
        [&shown](const QString& answer) { shown.answers << answer; },
        [&shown](const QString& error) { shown.failures << error; });
}

TEST(OffWindowReading, OnlyTheLatestReadingOfTheBookShownIsAnswered)
{
    TempDatabase first;
    TempDatabase second;
    std::shared_ptr<DatabaseService> current = first.shared();
    LatestJobRunner runner;
    Shown shown;

    read_name(runner, current, shown, QStringLiteral("older"));
    read_name(runner, current, shown, QStringLiteral("newer"));
    EXPECT_TRUE(shown.answers.isEmpty()) << "nothing is shown before the window's events run";
    finish_readings(&runner);
    EXPECT_EQ(shown.answers, QStringList({QStringLiteral("newer 1")}));

    // The page's book replaced meanwhile (a mode switch): the answer is dropped.
    read_name(runner, current, shown, QStringLiteral("of the first book"));
    current = second.shared();
    finish_readings(&runner);
    EXPECT_EQ(shown.answers.size(), 1);

    // `current` is the second book by now, so this reading belongs to the book shown and its error
    // is reported, not dropped.
    read_name(runner, current, shown, QStringLiteral("failing"), "disk I/O error");
    finish_readings(&runner);
    EXPECT_EQ(shown.failures, QStringList({QStringLiteral("disk I/O error")}));
}

TEST(OffWindowReading, ABookInATransactionOrSmallIsReadOnTheWindow)
{
    TempDatabase book;
    EXPECT_FALSE(reads_off_window(book.db(), false)) << "a small book";
    EXPECT_TRUE(reads_off_window(book.db(), true));
    TransactionScope scope(book.db());
    EXPECT_FALSE(reads_off_window(book.db(), true)) << "a reader would not see the writes of the transaction";
}

}  // namespace
