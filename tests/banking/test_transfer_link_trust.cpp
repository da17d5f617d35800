// A bank line's link to a transfer is trusted only where the journal it names is a transfer of the
// line's banks: it credits one bank account's code and debits another's, the line's own bank on the
// line's side. A restore, the demo fill and a demo dataset import take every other link away, and
// a deletion or a move that meets one anyway treats the line as unlinked: the journal it names
// stays. A dataset saved before links has its transfers linked by its import, and nothing typed
// afterwards is taken for an older transfer's line.
#include "support/ledger_book.h"

#include "installation/backup_restore.h"
#include "installation/database_opener.h"
#include "installation/runtime_environment.h"
#include "ledger/transfer_linking.h"
#include "services/bank_transactions/bank_line_deletion.h"
#include "services/bank_transactions/bank_transaction_save.h"
#include "services/banking/bank_transfer.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "services/shell/demo_database_setup.h"
#include "storage/database.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using testing_support::LedgerBook;
using namespace banking;

namespace {

const QString kDay = QStringLiteral("2025-03-10");

const QString kUnlinkedAnswer =
    QStringLiteral("Transaction deleted!\n\nThis line had no link to the other side or the journal of an interbank "
                   "transfer: any such other side or journal was left as it is. Verify System shows what stays.");

struct Transfer {
    qint64 sending = 0;
    qint64 receiving = 0;
    qint64 journal = 0;
};

qint64 link_of(DatabaseService& db, qint64 line)
{
    const Records rows = db.query(
        QStringLiteral("SELECT IFNULL(transfer_journal_id, 0) AS link FROM bank_transactions WHERE id = ?"), {line});
    return rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("link")).toLongLong();
}

bool exists(DatabaseService& db, const QString& table, qint64 id)
{
    return !db.query(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE id = ?"), {id}).isEmpty();
}

// Deletes the line through the banking page's service: it goes alone, saying so, and the journal
// its link named stays.
void expect_deleted_alone(DatabaseService& db, qint64 line, qint64 named_journal)
{
    const BankDeletionPlan plan = plan_bank_deletion(db, {line});
    ASSERT_FALSE(plan.refusal);
    EXPECT_FALSE(plan.lines.first().other_side);
    EXPECT_FALSE(plan.lines.first().transfer_journal);
    const BankDeletionOutcome outcome = delete_bank_lines(db, plan, false);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, kUnlinkedAnswer);
    EXPECT_FALSE(exists(db, QStringLiteral("bank_transactions"), line));
    EXPECT_TRUE(exists(db, QStringLiteral("journal_entries"), named_journal));
}

// A book with two pound accounts and a dollar one.
class TransferLinkTrustTest : public ::testing::Test {
protected:
    TransferLinkTrustTest()
    {
        book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-01-01"), 0.79);
        current = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
        savings = book.add_bank_account(QStringLiteral("Savings"), LedgerBook::savings_account());
        dollars = book.add_bank_account(QStringLiteral("Dollars"), LedgerBook::dollar_account(), QStringLiteral("USD"));
    }

    DatabaseService& db() { return book.db(); }

    Transfer transfer(qint64 from, qint64 to, double amount, const QString& date_text = QStringLiteral("10/03/2025"),
                      const QString& description = QStringLiteral("Sweep"))
    {
        TransferInput input;
        input.from_account = from;
        input.to_account = to;
        input.date_text = date_text;
        input.amount = amount;
        input.description = description;
        const TransferOutcome outcome = make_transfer(db(), input);
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        const Records lines = db().query(QStringLiteral("SELECT id FROM bank_transactions ORDER BY id DESC LIMIT 2"));
        return {lines.at(1).value(QStringLiteral("id")).toLongLong(), lines.at(0).value(QStringLiteral("id")).toLongLong(),
                outcome.journal_id};
    }

    // A line coded as a transfer's that carries the id of `journal`.
    qint64 line_naming(qint64 bank, double amount, qint64 journal, const QString& description = QStringLiteral("Rent"))
    {
        const qint64 line = book.add_bank_line(bank, kDay, amount, LedgerBook::transfers(), description);
        db().execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = ? WHERE id = ?"), {journal, line});
        return line;
    }

    // J001: two lines, rent paid from the current account; not a transfer.
    qint64 manual_journal()
    {
        return book.add_journal(kDay, {{LedgerBook::rent(), 40, 0}, {LedgerBook::current_account(), 0, 40}},
                                QStringLiteral("J001"), QStringLiteral("Rent"));
    }

    LedgerBook book;
    qint64 current = 0;
    qint64 savings = 0;
    qint64 dollars = 0;
};

// In a book opened as any other: links no transfer of the line's banks wrote, each met by a
// deletion and by a move of the line.
TEST_F(TransferLinkTrustTest, ALinkToAJournalThatIsNoTransferOfTheLinesBanksIsNotFollowed)
{
    const Transfer standing = transfer(current, savings, 25.00);
    const qint64 crediting_two = book.add_journal(
        kDay, {{LedgerBook::rent(), 60, 0}, {LedgerBook::current_account(), 0, 20}, {LedgerBook::savings_account(), 0, 40}},
        QStringLiteral("J002"), QStringLiteral("Rent"));
    const struct {
        const char* name;
        qint64 bank;
        double amount;
        qint64 journal;
    } cases[] = {
        {"a manual journal of the line's bank and rent", current, -40.00, manual_journal()},
        {"a journal crediting two banks", current, -20.00, crediting_two},
        {"a transfer's journal named from a third bank", dollars, -25.00, standing.journal},
        {"a transfer's journal named on its sending bank by money in", current, 25.00, standing.journal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 moved = line_naming(c.bank, c.amount, c.journal);
        BankTransactionInput input;
        input.bank_account_id = c.bank;
        input.original = db().query(QStringLiteral("SELECT * FROM bank_transactions WHERE id = ?"), {moved}).first();
        input.date_text = QStringLiteral("12/03/2025");
        input.description = QStringLiteral("Rent");
        input.amount = std::fabs(c.amount);
        input.money_in = c.amount > 0;
        const BankTransactionPlan plan = plan_bank_transaction(db(), input);
        ASSERT_FALSE(plan.refusal) << plan.refusal->text.toStdString();
        EXPECT_TRUE(plan.unlinked_transfer);
        const BankTransactionOutcome saved = save_bank_transaction(db(), plan);
        ASSERT_TRUE(saved.ok) << saved.message.toStdString();
        EXPECT_TRUE(saved.message.contains(QLatin1String("its new date was saved on this line alone")))
            << saved.message.toStdString();
        const Records journal =
            db().query(QStringLiteral("SELECT entry_date FROM journal_entries WHERE id = ?"), {c.journal});
        ASSERT_EQ(journal.size(), 1);
        EXPECT_EQ(journal.first().value(QStringLiteral("entry_date")).toString(), kDay);

        expect_deleted_alone(db(), moved, c.journal);
        EXPECT_EQ(link_of(db(), standing.sending), standing.journal);
        EXPECT_EQ(link_of(db(), standing.receiving), standing.journal);
    }
}

// The other side is a line of the journal's other bank on the other side: a third line carrying
// the same id is not taken for it.
TEST_F(TransferLinkTrustTest, OnlyTheLineOfTheJournalsOtherBankIsTheOtherSide)
{
    // Written first, so that it comes before the transfer's own lines.
    const qint64 stray = book.add_bank_line(dollars, kDay, 25.00, LedgerBook::transfers(), QStringLiteral("Sweep"));
    const Transfer made = transfer(current, savings, 25.00);
    db().execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = ? WHERE id = ?"), {made.journal, stray});

    const BankDeletionPlan plan = plan_bank_deletion(db(), {made.sending});
    ASSERT_FALSE(plan.refusal);
    ASSERT_TRUE(plan.lines.first().other_side);
    EXPECT_EQ(plan.lines.first().other_side->value(QStringLiteral("id")).toLongLong(), made.receiving);
    EXPECT_EQ(plan.lines.first().transfer_journal, made.journal);
}

enum class Path { Restore, DemoFill, DatasetImport };

const char* path_name(Path path)
{
    switch (path) {
    case Path::Restore: return "Restore";
    case Path::DemoFill: return "DemoFill";
    case Path::DatasetImport: return "DatasetImport";
    }
    return "";
}

class LinksFromElsewhereTest : public TransferLinkTrustTest, public ::testing::WithParamInterface<Path> {
protected:
    // The book as the path leaves it and the program opens it.
    DatabaseService& brought_in(Path path)
    {
        if (path == Path::DatasetImport) {
            // Into a book of the same chart, as a dataset's journals need.
            const demo_snapshot::ImportResult imported =
                demo_snapshot::import_demo_data(other.db(), demo_snapshot::export_demo_data(db()));
            EXPECT_TRUE(imported.failed.isEmpty()) << imported.failed.join(", ").toStdString();
            return other.db();
        }
        const QString name = path == Path::DemoFill ? QStringLiteral("bookkeeping_demo.db") : QStringLiteral("bookkeeping.db");
        const QString target = folder.filePath(name);
        const BackupResult backup = BackupRestoreService::backup_database(db().db_path(), folder.filePath("backups"));
        EXPECT_TRUE(backup.success) << backup.error.toStdString();
        if (path == Path::Restore) {
            const RestoreResult restored = BackupRestoreService::restore_database(backup.backup_path, target);
            EXPECT_TRUE(restored.success) << restored.error.toStdString();
        } else {
            QString error;
            EXPECT_TRUE(fill_demo_database(target, backup.backup_path, RuntimeEnvironment(), &error)) << error.toStdString();
        }
        opened = open_mode_database(name, folder.path());
        return *opened;
    }

    QTemporaryDir folder;
    std::shared_ptr<DatabaseService> opened;
    LedgerBook other;
};

TEST_P(LinksFromElsewhereTest, ALinkNamingNoTransferOfTheLinesBanksIsDropped)
{
    const Transfer standing = transfer(current, savings, 25.00);
    const qint64 j001 = manual_journal();
    const qint64 line = line_naming(current, -40.00, j001);

    DatabaseService& books = brought_in(GetParam());

    EXPECT_EQ(link_of(books, line), 0);
    EXPECT_EQ(link_of(books, standing.sending), standing.journal);
    EXPECT_EQ(link_of(books, standing.receiving), standing.journal);
    expect_deleted_alone(books, line, j001);
    EXPECT_TRUE(exists(books, QStringLiteral("bank_transactions"), standing.sending));
}

INSTANTIATE_TEST_SUITE_P(Paths, LinksFromElsewhereTest,
                         ::testing::Values(Path::Restore, Path::DemoFill, Path::DatasetImport),
                         [](const ::testing::TestParamInfo<Path>& info) { return std::string(path_name(info.param)); });

// A dataset saved before transfers carried their links: its import links the whole transfers at
// once and marks the book, so a deletion made before the next opening takes a transfer whole, and
// a line typed afterwards is never taken for the transfer whose money-in line is gone.
TEST_F(TransferLinkTrustTest, ADatasetSavedBeforeLinksIsLinkedByItsImportAndALineTypedAfterIsNever)
{
    const Transfer whole = transfer(current, savings, 60.00);
    const Transfer halved = transfer(current, savings, 100.00, QStringLiteral("12/03/2025"), QStringLiteral("Top up"));
    db().execute(QStringLiteral("DELETE FROM bank_transactions WHERE id = ?"), {halved.receiving});
    const QJsonObject dataset = testing_support::without_transfer_links(demo_snapshot::export_demo_data(db()));

    // Into a book of the same chart, as a dataset's journals need.
    LedgerBook other;
    DatabaseService& target = other.db();
    ASSERT_TRUE(demo_snapshot::import_demo_data(target, dataset).failed.isEmpty());
    EXPECT_TRUE(transfer_linking::transfers_were_linked(target));
    EXPECT_EQ(link_of(target, whole.sending), whole.journal);
    EXPECT_EQ(link_of(target, whole.receiving), whole.journal);
    EXPECT_EQ(link_of(target, halved.sending), 0);

    const qint64 typed = other.add_bank_line(savings, QStringLiteral("2025-03-12"), 100.00, LedgerBook::transfers(),
                                             QStringLiteral("Top up"));
    const BankDeletionPlan plan = plan_bank_deletion(target, {whole.receiving});
    ASSERT_FALSE(plan.refusal);
    ASSERT_TRUE(delete_bank_lines(target, plan, false).ok);
    EXPECT_FALSE(exists(target, QStringLiteral("bank_transactions"), whole.sending));
    EXPECT_FALSE(exists(target, QStringLiteral("journal_entries"), whole.journal));

    other.reopen();
    EXPECT_EQ(link_of(other.db(), typed), 0);
    expect_deleted_alone(other.db(), typed, halved.journal);
    EXPECT_TRUE(exists(other.db(), QStringLiteral("bank_transactions"), halved.sending));
}

}  // namespace
