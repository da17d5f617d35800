// A bank line's link to a transfer is followed only to the line's own transfer: the journal it
// names is one a transfer wrote (never a manual journal) of the line's day, its figure on the
// line's bank is the line's amount (to the penny in pounds, at the day's rate a penny either way
// in another currency, or through the other line of the transfer written with it), and no other
// such line of that bank and side names it. A restore, the demo fill and a demo dataset import
// take every other link away, and a deletion or a move that meets one anyway goes alone, saying so
// and naming the journal it left. A dataset saved before links has its transfers linked by its
// import, and nothing typed afterwards is taken for an older transfer's line.
#include "support/ledger_book.h"

#include "installation/backup_restore.h"
#include "installation/database_opener.h"
#include "installation/runtime_environment.h"
#include "ledger/transfer_linking.h"
#include "services/bank_transactions/bank_line_deletion.h"
#include "services/bank_transactions/bank_transaction_save.h"
#include "services/banking/bank_transfer.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "services/journals/journal_entry.h"
#include "services/shell/demo_database_setup.h"
#include "storage/database.h"

#include <QDate>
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

// How a question or an answer names a journal: "journal TRF-1 of 12/03/2025".
QString named_journal(DatabaseService& db, qint64 journal)
{
    const Records rows =
        db.query(QStringLiteral("SELECT reference, entry_date FROM journal_entries WHERE id = ?"), {journal});
    if (rows.isEmpty())
        return QStringLiteral("(journal %1 is gone)").arg(journal);
    const Record& row = rows.first();
    return QStringLiteral("journal ") + row.value(QStringLiteral("reference")).toString() + QStringLiteral(" of ") +
           QDate::fromString(row.value(QStringLiteral("entry_date")).toString(), Qt::ISODate)
               .toString(QStringLiteral("dd/MM/yyyy"));
}

// What the question, the answer and a move's answer say of a line whose link names `journal`
// and is not followed.
QString not_followed(const QString& journal, bool answer)
{
    return (answer ? QStringLiteral("This line's link named ") : QStringLiteral("This line's link names ")) + journal +
           QStringLiteral(", which is not shown by its date and figures to be this line's own interbank transfer, so "
                          "the link ") +
           (answer ? QStringLiteral("was") : QStringLiteral("is")) + QStringLiteral(" not followed: ");
}

QString deleted_not_following(const QString& journal)
{
    return QStringLiteral("Transaction deleted!\n\n") + not_followed(journal, true) +
           QStringLiteral("that journal and any other side of it were left as they are. Verify System shows what "
                          "stays.");
}

QString moved_not_following(const QString& journal)
{
    return QStringLiteral("Transaction updated!\n\n") + not_followed(journal, false) +
           QStringLiteral("its new date was saved on this line alone, and that journal and any other side of it were "
                          "left as they are. Verify System shows what stays.");
}

const QString kMovedUnlinked =
    QStringLiteral("Transaction updated!\n\nThis line has no link to the other side or the journal of an interbank "
                   "transfer: its new date was saved on this line alone, and any such other side or journal was left "
                   "as it is. Verify System shows what stays.");

// Deletes the line through the banking page's service: it goes alone, answering `answer`, and the
// journal its link named stays.
void expect_deleted_alone(DatabaseService& db, qint64 line, qint64 named_journal,
                          const QString& answer = kUnlinkedAnswer)
{
    const BankDeletionPlan plan = plan_bank_deletion(db, {line});
    ASSERT_FALSE(plan.refusal);
    EXPECT_FALSE(plan.lines.first().other_side);
    EXPECT_FALSE(plan.lines.first().transfer_journal);
    const BankDeletionOutcome outcome = delete_bank_lines(db, plan, false);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, answer);
    EXPECT_FALSE(exists(db, QStringLiteral("bank_transactions"), line));
    EXPECT_TRUE(exists(db, QStringLiteral("journal_entries"), named_journal));
}

// Moves the line to 11/03/2025 through the banking page's service: it moves alone, answering
// `answer`.
void expect_moved_alone(DatabaseService& db, qint64 line, const QString& answer)
{
    const Record row = db.query(QStringLiteral("SELECT * FROM bank_transactions WHERE id = ?"), {line}).first();
    BankTransactionInput input;
    input.bank_account_id = row.value(QStringLiteral("bank_account_id")).toLongLong();
    input.original = row;
    input.date_text = QStringLiteral("11/03/2025");
    input.description = row.value(QStringLiteral("description")).toString();
    input.amount = std::fabs(row.value(QStringLiteral("amount")).toDouble());
    input.money_in = row.value(QStringLiteral("amount")).toDouble() > 0;
    const BankTransactionPlan plan = plan_bank_transaction(db, input);
    ASSERT_FALSE(plan.refusal) << plan.refusal->text.toStdString();
    EXPECT_TRUE(plan.unlinked_transfer);
    EXPECT_FALSE(plan.other_side);
    const BankTransactionOutcome saved = save_bank_transaction(db, plan);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(saved.message, answer);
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
                      const QString& description = QStringLiteral("Sweep"), const QString& rate_text = QString(),
                      double charges = 0.0)
    {
        const qint64 journal = book.add_transfer(from, to, amount, date_text, description, rate_text, charges);
        const Records lines = db().query(QStringLiteral("SELECT id FROM bank_transactions ORDER BY id DESC LIMIT 2"));
        return {lines.at(1).value(QStringLiteral("id")).toLongLong(), lines.at(0).value(QStringLiteral("id")).toLongLong(),
                journal};
    }

    // A line coded as a transfer's that carries the id of `journal`.
    qint64 line_naming(qint64 bank, double amount, qint64 journal, const QString& description = QStringLiteral("Rent"))
    {
        const qint64 line = book.add_bank_line(bank, kDay, amount, LedgerBook::transfers(), description);
        db().execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = ? WHERE id = ?"),
                     {journal, line});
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
        EXPECT_EQ(saved.message, moved_not_following(named_journal(db(), c.journal)));
        const Records journal =
            db().query(QStringLiteral("SELECT entry_date FROM journal_entries WHERE id = ?"), {c.journal});
        ASSERT_EQ(journal.size(), 1);
        EXPECT_EQ(journal.first().value(QStringLiteral("entry_date")).toString(), kDay);

        expect_deleted_alone(db(), moved, c.journal, deleted_not_following(named_journal(db(), c.journal)));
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

enum class Path { Opened, Restore, DemoFill, DatasetImport };

const char* path_name(Path path)
{
    switch (path) {
    case Path::Opened: return "Opened";
    case Path::Restore: return "Restore";
    case Path::DemoFill: return "DemoFill";
    case Path::DatasetImport: return "DatasetImport";
    }
    return "";
}

// A line carrying the link to a journal that is not its own transfer's: a line of transfer A
// (Current to Savings, 100.00 on 10/03) naming B's journal, or a manual journal; or a line
// typed with the transfers' code naming a manual journal of rent.
enum class Named {
    ByMoneyOutAnotherDaysTransfer,  // B: Current to Savings, 200.00 on 12/03
    ByMoneyInAnotherDaysTransfer,
    ByMoneyOutASameDayTransfer,  // B: 200.00 on 10/03
    ByBothLinesATransferOfTheSameDayAndFigure,  // B: 100.00 on 10/03
    ByMoneyOutAFourLineManualJournal,  // crediting Current and debiting Savings 250.00, with rent
    ByATypedLineARentJournal,
    // Typed on the journals page: Cr Current 100.00, Dr Savings 100.00 on 10/03.
    ByMoneyOutAManualJournalOfTheDayAndFigure,
    ByBothLinesAManualJournalOfTheDayAndFigure,
};

const char* named_name(Named named)
{
    switch (named) {
    case Named::ByMoneyOutAnotherDaysTransfer: return "MoneyOutNamingAnotherDaysTransfer";
    case Named::ByMoneyInAnotherDaysTransfer: return "MoneyInNamingAnotherDaysTransfer";
    case Named::ByMoneyOutASameDayTransfer: return "MoneyOutNamingASameDayTransfer";
    case Named::ByBothLinesATransferOfTheSameDayAndFigure: return "BothLinesNamingATransferOfTheSameDayAndFigure";
    case Named::ByMoneyOutAFourLineManualJournal: return "MoneyOutNamingAFourLineManualJournal";
    case Named::ByATypedLineARentJournal: return "ATypedLineNamingARentJournal";
    case Named::ByMoneyOutAManualJournalOfTheDayAndFigure: return "MoneyOutNamingAManualJournalOfTheDayAndFigure";
    case Named::ByBothLinesAManualJournalOfTheDayAndFigure: return "BothLinesNamingAManualJournalOfTheDayAndFigure";
    }
    return "";
}

class BroughtInTest : public TransferLinkTrustTest {
protected:
    // The book as the path leaves it and the program opens it.
    DatabaseService& brought_in(Path path)
    {
        if (path == Path::Opened) {
            book.reopen();
            return book.db();
        }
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

class LinksFromElsewhereTest : public BroughtInTest, public ::testing::WithParamInterface<std::tuple<Path, Named>> {};

// The line named goes alone, deleted or moved, and says so; the journal it names and the lines of
// that journal's transfer stay as they were, and so does the line's own transfer's journal.
TEST_P(LinksFromElsewhereTest, ALinkToAJournalNotTheLinesOwnTransferIsNotFollowed)
{
    const Path path = std::get<0>(GetParam());
    const Named named = std::get<1>(GetParam());
    const Transfer standing = transfer(current, savings, 25.00, QStringLiteral("03/03/2025"));
    const Transfer a = transfer(current, savings, 100.00);
    Transfer b;
    qint64 journal = 0;
    QVector<qint64> naming{a.sending};
    switch (named) {
    case Named::ByMoneyOutAnotherDaysTransfer:
    case Named::ByMoneyInAnotherDaysTransfer:
        b = transfer(current, savings, 200.00, QStringLiteral("12/03/2025"));
        if (named == Named::ByMoneyInAnotherDaysTransfer)
            naming = {a.receiving};
        break;
    case Named::ByMoneyOutASameDayTransfer:
        b = transfer(current, savings, 200.00);
        break;
    case Named::ByBothLinesATransferOfTheSameDayAndFigure:
        b = transfer(current, savings, 100.00);
        naming = {a.sending, a.receiving};
        break;
    case Named::ByMoneyOutAFourLineManualJournal:
        journal = book.add_journal(kDay,
                                   {{LedgerBook::savings_account(), 250, 0}, {LedgerBook::current_account(), 0, 250},
                                    {LedgerBook::rent(), 40, 0}, {LedgerBook::other_income(), 0, 40}},
                                   QStringLiteral("MJ-7"), QStringLiteral("Sweep"));
        break;
    case Named::ByATypedLineARentJournal:
        journal = manual_journal();
        naming = {line_naming(current, -40.00, journal)};
        break;
    case Named::ByMoneyOutAManualJournalOfTheDayAndFigure:
    case Named::ByBothLinesAManualJournalOfTheDayAndFigure:
        journal = journals::save_journal(db(), std::nullopt, kDay, QStringLiteral("TRF-MJ-8"), QStringLiteral("Sweep"),
                                         {{LedgerBook::current_account(), QStringLiteral("To savings"), 0, 100},
                                          {LedgerBook::savings_account(), QStringLiteral("From current"), 100, 0}});
        if (named == Named::ByBothLinesAManualJournalOfTheDayAndFigure)
            naming = {a.sending, a.receiving};
        break;
    }
    if (b.journal != 0)
        journal = b.journal;
    for (const qint64 line : naming)
        db().execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = ? WHERE id = ?"),
                     {journal, line});
    const qint64 line = naming.first();
    const QString journal_lines = QStringLiteral("SELECT account_code, debit, credit FROM journal_entry_lines "
                                                 "WHERE journal_entry_id = ? ORDER BY id");
    const Records journal_before = db().query(journal_lines, {journal});
    const QVector<qint64> others{b.sending, b.receiving};

    DatabaseService& books = brought_in(path);

    const bool kept = path == Path::Opened;
    EXPECT_EQ(link_of(books, line), kept ? journal : 0);
    EXPECT_EQ(link_of(books, standing.sending), standing.journal);
    EXPECT_EQ(link_of(books, standing.receiving), standing.journal);
    const QString shown = named_journal(books, journal);
    expect_moved_alone(books, line, kept ? moved_not_following(shown) : kMovedUnlinked);
    const QString question = single_deletion_question(plan_bank_deletion(books, {line}).lines.first());
    EXPECT_TRUE(question.endsWith(
        kept ? not_followed(shown, false) +
                   QStringLiteral("only this line will be deleted, and that journal and any other side of it are left "
                                  "as they are.")
             : QStringLiteral("This line has no link to the other side or the journal of an interbank transfer: only "
                              "this line will be deleted, and any such other side or journal is left as it is.")))
        << question.toStdString();
    expect_deleted_alone(books, line, journal, kept ? deleted_not_following(shown) : kUnlinkedAnswer);

    EXPECT_EQ(books.query(journal_lines, {journal}), journal_before);
    const Records day = books.query(QStringLiteral("SELECT entry_date FROM journal_entries WHERE id = ?"), {journal});
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day.first().value(QStringLiteral("entry_date")).toString(),
              named == Named::ByMoneyOutAnotherDaysTransfer || named == Named::ByMoneyInAnotherDaysTransfer
                  ? QStringLiteral("2025-03-12")
                  : kDay);
    for (const qint64 id : others) {
        if (id != 0) {
            EXPECT_TRUE(exists(books, QStringLiteral("bank_transactions"), id)) << "line " << id;
        }
    }
    EXPECT_TRUE(exists(books, QStringLiteral("journal_entries"), a.journal));
    for (const qint64 id : {a.sending, a.receiving, standing.sending, standing.receiving}) {
        if (id != line) {
            EXPECT_TRUE(exists(books, QStringLiteral("bank_transactions"), id)) << "line " << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LinksFromElsewhereTest,
    ::testing::Combine(::testing::Values(Path::Opened, Path::Restore, Path::DemoFill, Path::DatasetImport),
                       ::testing::Values(Named::ByMoneyOutAnotherDaysTransfer, Named::ByMoneyInAnotherDaysTransfer,
                                         Named::ByMoneyOutASameDayTransfer,
                                         Named::ByBothLinesATransferOfTheSameDayAndFigure,
                                         Named::ByMoneyOutAFourLineManualJournal, Named::ByATypedLineARentJournal,
                                         Named::ByMoneyOutAManualJournalOfTheDayAndFigure,
                                         Named::ByBothLinesAManualJournalOfTheDayAndFigure)),
    [](const ::testing::TestParamInfo<std::tuple<Path, Named>>& info) {
        return std::string(path_name(std::get<0>(info.param))) + "_" + named_name(std::get<1>(info.param));
    });

// The transfers the program writes keep their links through every door and are deleted whole: in
// one currency, across currencies (at the day's rate, and with an exchange difference), with bank
// charges, moved to another day, and one whose typed reference an older version kept as typed.
class WrittenTransfersTest : public BroughtInTest, public ::testing::WithParamInterface<Path> {};

TEST_P(WrittenTransfersTest, EachIsFollowedAndDeletedWhole)
{
    // 125.00 dollars are 100.00 pounds on 10/03.
    book.add_rate(QStringLiteral("USD"), kDay, 0.80);
    const Transfer made[] = {
        transfer(current, savings, 100.00),
        transfer(current, dollars, 100.00, QStringLiteral("10/03/2025"), QStringLiteral("Into dollars"),
                 QStringLiteral("1.25")),
        transfer(current, dollars, 100.00, QStringLiteral("10/03/2025"), QStringLiteral("Into dollars"),
                 QStringLiteral("1.30")),
        transfer(savings, current, 50.00, QStringLiteral("11/03/2025"), QStringLiteral("Sweep back"), QString(), 2.50),
        transfer(savings, current, 30.00),
        transfer(current, savings, 40.00, QStringLiteral("13/03/2025"), QStringLiteral("Typed")),
    };
    BankTransactionInput move;
    move.bank_account_id = savings;
    move.original =
        db().query(QStringLiteral("SELECT * FROM bank_transactions WHERE id = ?"), {made[4].sending}).first();
    move.date_text = QStringLiteral("12/03/2025");
    move.description = QStringLiteral("Sweep");
    move.amount = 30.00;
    move.money_in = false;
    const BankTransactionPlan plan = plan_bank_transaction(db(), move);
    ASSERT_FALSE(plan.refusal) << plan.refusal->text.toStdString();
    ASSERT_TRUE(plan.other_side);
    ASSERT_TRUE(save_bank_transaction(db(), plan).ok);
    db().execute(QStringLiteral("UPDATE journal_entries SET reference = 'SWEEP-7' WHERE id = ?"), {made[5].journal});
    // The one with an exchange difference and the one with charges, as written.
    const QString lines_of = QStringLiteral("SELECT 1 FROM journal_entry_lines WHERE journal_entry_id = ?");
    EXPECT_EQ(db().query(lines_of, {made[2].journal}).size(), 3);
    EXPECT_EQ(db().query(lines_of, {made[3].journal}).size(), 3);

    DatabaseService& books = brought_in(GetParam());

    for (const Transfer& t : made) {
        SCOPED_TRACE(t.journal);
        EXPECT_EQ(link_of(books, t.sending), t.journal);
        EXPECT_EQ(link_of(books, t.receiving), t.journal);
        const BankDeletionPlan deletion = plan_bank_deletion(books, {t.receiving});
        ASSERT_FALSE(deletion.refusal);
        const BankDeletionOutcome deleted = delete_bank_lines(books, deletion, false);
        ASSERT_TRUE(deleted.ok) << deleted.message.toStdString();
        EXPECT_EQ(deleted.message,
                  QStringLiteral("Transaction deleted!\n\nLinked interbank transfer transaction also deleted."));
        EXPECT_FALSE(exists(books, QStringLiteral("bank_transactions"), t.sending));
        EXPECT_FALSE(exists(books, QStringLiteral("journal_entries"), t.journal));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, WrittenTransfersTest,
                         ::testing::Values(Path::Opened, Path::Restore, Path::DemoFill, Path::DatasetImport),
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

// A transfer of this version across currencies stays one after the day's rate is stored again,
// or after a move to a day of another rate, though its journal keeps the figures of the rate it
// was valued at: its line in pounds proves it to the penny, and the other line was written with
// it. Deleting its foreign line takes it whole, also after a restore. Between two dollar banks
// neither line holds a figure the rates stored now prove, and the line goes alone, saying so.
enum class Since { DaysRateStoredAgain, MovedToADayOfAnotherRate };

struct KeptWhole {
    const char* name;
    int from;  // 0: Current, 1: Dollars, 2: Reserve
    int to;
    double amount;
    const char* rate;
    Since since;
    bool restored;
    bool whole;
};

void PrintTo(const KeptWhole& c, std::ostream* out) { *out << c.name; }

class ForeignTransferKeptWholeTest : public TransferLinkTrustTest, public ::testing::WithParamInterface<KeptWhole> {};

TEST_P(ForeignTransferKeptWholeTest, DeletingItsForeignLineTakesItWhole)
{
    const KeptWhole& c = GetParam();
    book.add_account(QStringLiteral("5040"), QStringLiteral("Dollar Reserve"), QStringLiteral("Bank & Cash"));
    const qint64 reserve =
        book.add_bank_account(QStringLiteral("Reserve"), QStringLiteral("5040"), QStringLiteral("USD"));
    const qint64 banks[] = {current, dollars, reserve};
    // 125.00 dollars are 100.00 pounds on 10/03, 106.25 on 12/03.
    book.add_rate(QStringLiteral("USD"), kDay, 0.80);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-03-12"), 0.85);
    const Transfer made = transfer(banks[c.from], banks[c.to], c.amount, QStringLiteral("10/03/2025"),
                                   QStringLiteral("Sweep"), QLatin1String(c.rate));
    const qint64 foreign = c.to != 0 ? made.receiving : made.sending;
    if (c.since == Since::DaysRateStoredAgain) {
        // As a later rate update stores the day's rate again.
        db().execute(QStringLiteral("UPDATE exchange_rates SET rate_to_default = 0.85, source = 'API', updated_at = "
                                    "CURRENT_TIMESTAMP WHERE currency_code = 'USD' AND effective_date = ?"),
                     {kDay});
    } else {
        const Record row =
            db().query(QStringLiteral("SELECT * FROM bank_transactions WHERE id = ?"), {made.sending}).first();
        BankTransactionInput move;
        move.bank_account_id = row.value(QStringLiteral("bank_account_id")).toLongLong();
        move.original = row;
        move.date_text = QStringLiteral("12/03/2025");
        move.description = QStringLiteral("Sweep");
        move.amount = -row.value(QStringLiteral("amount")).toDouble();
        move.money_in = false;
        const BankTransactionPlan plan = plan_bank_transaction(db(), move);
        ASSERT_FALSE(plan.refusal) << plan.refusal->text.toStdString();
        ASSERT_TRUE(save_bank_transaction(db(), plan).ok);
        ASSERT_EQ(
            db().query(QStringLiteral("SELECT 1 FROM bank_transactions WHERE transaction_date = '2025-03-12'")).size(),
            2);
    }
    QTemporaryDir folder;
    std::shared_ptr<DatabaseService> restored;
    if (c.restored) {
        const BackupResult backup = BackupRestoreService::backup_database(db().db_path(), folder.filePath("backups"));
        ASSERT_TRUE(backup.success) << backup.error.toStdString();
        ASSERT_TRUE(
            BackupRestoreService::restore_database(backup.backup_path, folder.filePath("bookkeeping.db")).success);
        restored = open_mode_database(QStringLiteral("bookkeeping.db"), folder.path());
    }
    DatabaseService& books = c.restored ? *restored : db();

    const BankDeletionPlan plan = plan_bank_deletion(books, {foreign});
    ASSERT_FALSE(plan.refusal);
    const BankDeletionOutcome deleted = delete_bank_lines(books, plan, false);
    ASSERT_TRUE(deleted.ok) << deleted.message.toStdString();
    if (c.whole) {
        EXPECT_EQ(deleted.message,
                  QStringLiteral("Transaction deleted!\n\nLinked interbank transfer transaction also deleted."));
        EXPECT_TRUE(books.query(QStringLiteral("SELECT 1 FROM bank_transactions")).isEmpty());
        EXPECT_FALSE(exists(books, QStringLiteral("journal_entries"), made.journal));
    } else {
        EXPECT_EQ(deleted.message, deleted_not_following(named_journal(books, made.journal)));
        EXPECT_EQ(books.query(QStringLiteral("SELECT 1 FROM bank_transactions")).size(), 1);
    }
}

const KeptWhole kKeptWhole[] = {
    {"IntoDollarsWhoseDaysRateWasStoredAgain", 0, 1, 100.00, "1.2500", Since::DaysRateStoredAgain, false, true},
    {"OutOfDollarsWhoseDaysRateWasStoredAgain", 1, 0, 125.00, "0.8000", Since::DaysRateStoredAgain, false, true},
    {"IntoDollarsWhoseDaysRateWasStoredAgainRestored", 0, 1, 100.00, "1.2500", Since::DaysRateStoredAgain, true, true},
    {"IntoDollarsMovedToADayOfAnotherRate", 0, 1, 100.00, "1.2500", Since::MovedToADayOfAnotherRate, false, true},
    {"OutOfDollarsMovedToADayOfAnotherRate", 1, 0, 125.00, "0.8000", Since::MovedToADayOfAnotherRate, false, true},
    {"BetweenDollarBanksWhoseDaysRateWasStoredAgain", 1, 2, 125.00, "1.0000", Since::DaysRateStoredAgain, false, false},
};

INSTANTIATE_TEST_SUITE_P(ThisVersion, ForeignTransferKeptWholeTest, ::testing::ValuesIn(kKeptWhole),
                         [](const ::testing::TestParamInfo<KeptWhole>& info) { return std::string(info.param.name); });

// The question before a deletion tells the truth of a link it does not follow: it names the
// journal, or says it is gone, where "no link" would be untrue.
TEST_F(TransferLinkTrustTest, TheQuestionNamesTheJournalOfALinkNotFollowed)
{
    // Two banks on one chart code: their transfer's journal posts nothing on it.
    const qint64 twin = book.add_bank_account(QStringLiteral("Current 2"), LedgerBook::current_account());
    const Transfer shared = transfer(current, twin, 50.00);
    const Transfer gone = transfer(current, savings, 60.00, QStringLiteral("11/03/2025"));
    db().execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?"), {gone.journal});
    db().execute(QStringLiteral("DELETE FROM journal_entries WHERE id = ?"), {gone.journal});
    const QString head =
        QStringLiteral("Are you sure you want to delete this transaction?\n\nThis action cannot be undone!\n\n");
    const QString shared_journal = named_journal(db(), shared.journal);

    BankDeletionPlan plan = plan_bank_deletion(db(), {shared.receiving});
    EXPECT_EQ(single_deletion_question(plan.lines.first()),
              head + not_followed(shared_journal, false) +
                  QStringLiteral("only this line will be deleted, and that journal and any other side of it are left as "
                                 "they are."));
    plan = plan_bank_deletion(db(), {gone.sending});
    EXPECT_EQ(single_deletion_question(plan.lines.first()),
              head + QStringLiteral("This line's link names a journal that no longer exists, so the link is not "
                                    "followed: only this line will be deleted, and any other side of it is left as it "
                                    "is."));
    BankDeletionOutcome outcome = delete_bank_lines(db(), plan, false);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, QStringLiteral("Transaction deleted!\n\nThis line's link named a journal that no longer "
                                              "exists, so the link was not followed: any other side of it was left as "
                                              "it is. Verify System shows what stays."));

    // Ticked together: a line without a link, two whose links are not followed, and a transfer.
    const Transfer whole = transfer(current, savings, 25.00, QStringLiteral("03/03/2025"));
    const qint64 unlinked = book.add_bank_line(savings, kDay, 10.00, LedgerBook::transfers(), QStringLiteral("Sweep"));
    plan = plan_bank_deletion(db(), {whole.sending, unlinked, shared.sending, gone.receiving});
    ASSERT_FALSE(plan.refusal);
    EXPECT_EQ(bulk_deletion_question(plan),
              QStringLiteral("Are you sure you want to delete 4 transaction(s)?\n\nThis action cannot be undone!\n\n"
                             "Detected 1 linked interbank transfer(s). The opposite side will also be deleted.\n\n"
                             "1 line has no link to the other side or the journal of an interbank transfer: only that "
                             "line will be deleted, and any such other side or journal is left as it is.\n\n"
                             "2 lines have links that are not followed, as the journals they name are not shown by "
                             "their dates and figures to be those lines' own interbank transfers: only those lines will "
                             "be deleted, and those journals and any other sides of them are left as they are."));
    outcome = delete_bank_lines(db(), plan, true);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message,
              QStringLiteral("5 transaction(s) deleted successfully.\n\n1 interbank transfer journal entry/entries also "
                             "deleted.\n\n1 line had no link to the other side or the journal of an interbank transfer: "
                             "any such other side or journal was left as it is. Verify System shows what stays.\n\n"
                             "2 lines had links that were not followed, as the journals they named are not shown by "
                             "their dates and figures to be those lines' own interbank transfers: those journals and "
                             "any other sides of them were left as they are. Verify System shows what stays."));
    EXPECT_TRUE(exists(db(), QStringLiteral("journal_entries"), shared.journal));
    EXPECT_TRUE(exists(db(), QStringLiteral("bank_transactions"), shared.receiving));
}

}  // namespace
