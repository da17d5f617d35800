// The demo book a fresh machine opens, as corvella_demo_book writes it.
#include "services/demo_data/demo_book.h"
#include "services/demo_data/demo_data.h"

#include "book_checks.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

// A fixed date keeps the generated books independent of the day the tests run.
const QDate end_date(2026, 6, 30);

// Counts the rows returned, so callers select id; a SELECT COUNT(*) would give 1 whatever the
// table holds.
qint64 count(DatabaseService& db, const QString& sql) { return db.query(sql).size(); }

TEST(DemoBookTest, TheDefaultSeedsBookIsTheSampleCompanyWithTwoTransfers)
{
    // Declared before the database, so it is destroyed after it and removes the folder only then.
    QTemporaryDir dir;
    // As scripts/run.sh writes it: into a data folder that does not exist yet.
    const QString folder = dir.filePath(QStringLiteral("share/Corvella"));
    const QString path = folder + QStringLiteral("/book.db");
    const demo_book::DemoBookResult result = demo_book::make_demo_book(path, DemoDataGenerator::default_seed, end_date);
    // Stops the test here on failure, since everything below reads the written file.
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_NEAR(result.debits, result.credits, 0.005);
    // An empty book would pass the check above with 0 equal to 0.
    EXPECT_GT(result.debits, 0.0);
#ifdef Q_OS_UNIX
    // The folders it makes are the user's alone, as every folder the program makes.
    const QFileDevice::Permissions owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Qt reports the current user's rights in separate User bits beside the Owner bits, so these
    // are masked off before comparing. A folder with mode 0700 gives 0x7700, which becomes 0x7000;
    // a right for group or others would remain and fail.
    for (const QString& made : {dir.filePath(QStringLiteral("share")), folder})
        EXPECT_EQ(QFileInfo(made).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                  owner_only)
            << made.toStdString();
    // ExeUser is not masked here, so an executable file fails as well as one that others can read.
    EXPECT_EQ(QFile(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif

    // Opens the file from disk after the generator has returned, so the checks see what was really
    // stored.
    DatabaseService db(QStringLiteral("book.db"), folder);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM customers")), 10);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM suppliers")), 10);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM inventory_items")), 16);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM bank_accounts WHERE IFNULL(coa_code, '') <> ''")), 3);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM bank_accounts WHERE currency <> 'GBP'")), 2)
        << "the default seed gives two foreign bank accounts, so both transfers cross currencies";
    // Matches J and exactly three digits, such as J001, so journals with other references, like
    // the TRF-DEMO ones, stay out of the 20.
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM journal_entries WHERE reference GLOB 'J[0-9][0-9][0-9]'")), 20);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM sales_invoices")), 50);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM purchase_bills")), 50);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM sales_credit_notes")), 2);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM purchase_debit_notes")), 2);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM journal_entries WHERE reference LIKE 'TRF-DEMO-%'")), 2);
    // Two transfers give four bank lines, two for each.
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM bank_transactions WHERE nominal_code = '5001'")), 4);
    // The setting is day/month/year text and must fall on the same day as end_date.
    EXPECT_EQ(db.get_company_settings()->value(QStringLiteral("year_end")).toString(), QStringLiteral("30/06/2026"));
    demo_book_checks::expect_consistent_book(db);
    demo_book_checks::expect_believable_book(db, end_date);
}

TEST(DemoBookTest, OneSeedGivesOneBookAndAnExistingFileIsRefused)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.db"));
    const QString second = dir.filePath(QStringLiteral("second.db"));
    // Seed and end date are both the same in the two calls; only the path differs, so it must not
    // influence the contents.
    ASSERT_TRUE(demo_book::make_demo_book(first, 7, end_date).ok);
    ASSERT_TRUE(demo_book::make_demo_book(second, 7, end_date).ok);
    {
        // The inner block destroys both services before the file is measured and the generator is
        // called on it again.
        DatabaseService a(QStringLiteral("first.db"), dir.path());
        DatabaseService b(QStringLiteral("second.db"), dir.path());
        EXPECT_EQ(demo_book_checks::book_text(a), demo_book_checks::book_text(b));
    }
    // Taken before the repeated call, so the last check can show that the refusal left the file's
    // length as it was.
    const qint64 size = QFile(first).size();
    const demo_book::DemoBookResult again = demo_book::make_demo_book(first, 7, end_date);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.error.contains(QStringLiteral("exists already")));
    EXPECT_EQ(QFile(first).size(), size);
}

}  // namespace
