/*
 * Checks demo_database_has_data against a folder that goes from no file to an empty database to
 * one with a bank transaction, and against a text file under the database's name. The helper adds
 * the one row that turns the answer to true.
 */
#include "services/shell/demo_database_setup.h"

#include "shared/database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kDemo = QStringLiteral("bookkeeping_demo.db");

void add_bank_transaction(DatabaseService& db)
{
    // The account goes in first, because the transaction row is bound to the id it returns.
    const qint64 account = db.execute_return_id(
        QStringLiteral("INSERT INTO bank_accounts (name, currency) VALUES ('Current', 'GBP')"));
    db.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, amount) "
                              "VALUES (?, '2026-01-05', 12.5)"),
               {account});
}

}  // namespace

TEST(DemoDatabaseSetup, HoldsDataOnlyWithAtLeastOneBankTransaction)
{
    QTemporaryDir folder;
    EXPECT_FALSE(demo_database_has_data(folder.path(), kDemo));
    EXPECT_FALSE(QFile::exists(folder.filePath(kDemo))) << "looking must not create the file";

    {
        // Opening the service creates the file and its tables, so the next check meets a real
        // database without transactions.
        DatabaseService db(kDemo, folder.path());
        db.close();
    }
    EXPECT_FALSE(demo_database_has_data(folder.path(), kDemo));

    {
        DatabaseService db(kDemo, folder.path());
        add_bank_transaction(db);
        db.close();
    }
    EXPECT_TRUE(demo_database_has_data(folder.path(), kDemo));
}

TEST(DemoDatabaseSetup, AFileThatIsNoDatabaseHoldsNoData)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(kDemo));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a database, just some text that is long enough to look like a header.");
    file.close();
    EXPECT_FALSE(demo_database_has_data(folder.path(), kDemo));
}
