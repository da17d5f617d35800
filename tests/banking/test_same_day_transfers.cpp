// Two inter-bank transfers on one day with one description stay two: deleting or re-dating one
// of them, alone or ticked with the other, takes exactly its own two lines and its own journal,
// through the services the banking page calls, whether the transfers carry the link to their
// journal or were written before it (an older book's, linked when the book is opened again), or
// one of each. After every step each bank's ledger holds what the transfers still standing post
// on it and its register what they move.
#include "support/control_accounts.h"
#include "support/purchase_book.h"

#include "core/app_clock.h"
#include "ledger/ledger.h"
#include "ledger/transfer_linking.h"
#include "services/bank_transactions/bank_line_deletion.h"
#include "services/bank_transactions/bank_transaction_save.h"
#include "services/banking/bank_transfer.h"
#include "storage/database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using testing_support::PurchaseBook;
using namespace banking;

namespace {

struct TransferSpec {
    const char* from;
    const char* to;
    double amount;
    double charges;
    const char* rate;
};

struct Scenario {
    const char* name;
    const char* date;  // dd/mm/yyyy
    TransferSpec first;
    TransferSpec second;
};

const Scenario kScenarios[] = {
    {"between the same banks", "03/09/2024", {"Current", "Savings", 1401.02, 7.68, ""},
     {"Current", "Savings", 677.19, 0.0, ""}},
    {"into one bank from two others", "28/01/2025", {"Savings", "Current", 899.18, 0.0, ""},
     {"Euro", "Current", 1000.00, 0.0, "0.8500"}},
    {"out of one bank into two others", "25/10/2025", {"Current", "Savings", 570.55, 2.50, ""},
     {"Current", "Euro", 800.00, 5.00, "1.1700"}},
    {"with equal amounts", "14/02/2025", {"Current", "Savings", 250.00, 0.0, ""},
     {"Current", "Savings", 250.00, 0.0, ""}},
};

enum class Step { DeleteFirst, DeleteFirstByItsReceivingLine, DeleteSecond, DeleteSecondByItsReceivingLine,
                  BulkDeleteBothSendingLines, RedateEachInTurn };

const char* step_name(Step step)
{
    switch (step) {
    case Step::DeleteFirst: return "DeleteFirst";
    case Step::DeleteFirstByItsReceivingLine: return "DeleteFirstByItsReceivingLine";
    case Step::DeleteSecond: return "DeleteSecond";
    case Step::DeleteSecondByItsReceivingLine: return "DeleteSecondByItsReceivingLine";
    case Step::BulkDeleteBothSendingLines: return "BulkDeleteBothSendingLines";
    case Step::RedateEachInTurn: return "RedateEachInTurn";
    }
    return "";
}

// One transfer as written: its lines, its journal and what the journal posts on each chart code.
struct Made {
    qint64 sending = 0;
    qint64 receiving = 0;
    qint64 journal = 0;
    QString date;  // "YYYY-MM-DD"
    QHash<QString, double> posted;
    bool standing = true;
};

// A book with two pound accounts and a euro one, and the two transfers of a scenario.
class TransferBook {
public:
    TransferBook()
    {
        app_clock::set_now_function([] { return QDateTime(QDate(2025, 11, 30), QTime(9, 30, 0)); });
        book_.add_rate(QStringLiteral("EUR"), QStringLiteral("2024-01-01"), 0.8459);
        accounts_.insert(QStringLiteral("Current"),
                         book_.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account()));
        accounts_.insert(QStringLiteral("Savings"),
                         book_.add_bank_account(QStringLiteral("Savings"), PurchaseBook::savings_account()));
        accounts_.insert(QStringLiteral("Euro"), book_.add_bank_account(QStringLiteral("Euro"),
                                                                       PurchaseBook::dollar_account(), QStringLiteral("EUR")));
    }
    ~TransferBook() { app_clock::set_now_function({}); }

    DatabaseService& db() { return book_.db(); }
    PurchaseBook& ledger() { return book_; }
    qint64 account(const QString& name) const { return accounts_.value(name); }

    // Another bank account, on a chart code of its own.
    void add_bank(const QString& name, const QString& code, const QString& currency)
    {
        book_.add_account(code, name + QStringLiteral(" Account"), QStringLiteral("Bank & Cash"));
        accounts_.insert(name, book_.add_bank_account(name, code, currency));
    }

    Made transfer(const TransferSpec& spec, const QString& date, const QString& description = QStringLiteral("Monthly sweep"))
    {
        TransferInput input;
        input.from_account = accounts_.value(QLatin1String(spec.from));
        input.to_account = accounts_.value(QLatin1String(spec.to));
        input.date_text = date;
        input.amount = spec.amount;
        input.charges = spec.charges;
        input.rate_text = QLatin1String(spec.rate);
        input.description = description;
        const TransferOutcome outcome = make_transfer(db(), input);
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        Made made;
        const Records lines = db().query(QStringLiteral("SELECT id, transaction_date FROM bank_transactions "
                                                        "ORDER BY id DESC LIMIT 2"));
        made.receiving = lines.at(0).value(QStringLiteral("id")).toLongLong();
        made.sending = lines.at(1).value(QStringLiteral("id")).toLongLong();
        made.date = lines.at(0).value(QStringLiteral("transaction_date")).toString();
        made.journal = outcome.journal_id;
        for (const Record& line : db().query(QStringLiteral("SELECT account_code, debit - credit AS net FROM "
                                                            "journal_entry_lines WHERE journal_entry_id = ?"),
                                             {made.journal}))
            made.posted[line.value(QStringLiteral("account_code")).toString()] += line.value(QStringLiteral("net")).toDouble();
        made_.append(made);
        return made;
    }

    void make(const Scenario& scenario)
    {
        transfer(scenario.first, QLatin1String(scenario.date));
        transfer(scenario.second, QLatin1String(scenario.date));
    }

    Made& made(int i) { return made_[i]; }

    // As an older book holds the transfer: its lines carry no link to the journal, and the book
    // was never read for links.
    void forget_link(int i)
    {
        db().execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = NULL WHERE id IN (?, ?)"),
                     {made_[i].sending, made_[i].receiving});
        transfer_linking::link_at_next_opening(db());
    }

    // As a book made before transfers were linked: its lines have no column for the link.
    void drop_link_column()
    {
        for (const Record& index : db().query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                                             "AND tbl_name = 'bank_transactions' AND sql LIKE "
                                                             "'%transfer_journal_id%'")))
            db().execute(QStringLiteral("DROP INDEX ") + index.value(QStringLiteral("name")).toString());
        db().execute(QStringLiteral("ALTER TABLE bank_transactions DROP COLUMN transfer_journal_id"));
    }

    // Closed and opened again as the program opens a file.
    void reopen() { book_.reopen(); }

    // Whether both lines of the transfer carry its journal's id.
    bool linked(int i)
    {
        for (const qint64 id : {made_[i].sending, made_[i].receiving}) {
            if (line(id).value(QStringLiteral("transfer_journal_id")).toLongLong() != made_[i].journal)
                return false;
        }
        return true;
    }

    void delete_lines(const QVector<qint64>& ids, const QVector<int>& transfers)
    {
        const BankDeletionPlan plan = plan_bank_deletion(db(), ids);
        ASSERT_FALSE(plan.refusal) << plan.refusal->text.toStdString();
        const BankDeletionOutcome outcome = delete_bank_lines(db(), plan, ids.size() > 1);
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        for (const int i : transfers)
            made_[i].standing = false;
    }

    // The transaction dialog opened on the line and saved with another date.
    void redate(qint64 line_id, int transfer, const QDate& date)
    {
        const Record row = line(line_id);
        BankTransactionInput input;
        input.bank_account_id = row.value(QStringLiteral("bank_account_id")).toLongLong();
        input.original = row;
        input.date_text = date.toString(QStringLiteral("dd/MM/yyyy"));
        input.description = row.value(QStringLiteral("description")).toString();
        input.amount = std::abs(row.value(QStringLiteral("amount")).toDouble());
        input.money_in = row.value(QStringLiteral("amount")).toDouble() >= 0;
        const BankTransactionPlan plan = plan_bank_transaction(db(), input);
        ASSERT_FALSE(plan.refusal) << plan.refusal->text.toStdString();
        ASSERT_TRUE(save_bank_transaction(db(), plan).ok);
        made_[transfer].date = date.toString(QStringLiteral("yyyy-MM-dd"));
    }

    Record line(qint64 id)
    {
        const Records rows = db().query(QStringLiteral("SELECT * FROM bank_transactions WHERE id = ?"), {id});
        return rows.isEmpty() ? Record() : rows.first();
    }

    // Each transfer standing has its two lines and its journal on its date, each deleted one has
    // none of them; every bank's ledger holds what the standing journals post on its code and its
    // register what the standing lines move; and the control checks agree.
    ::testing::AssertionResult whole()
    {
        QStringList wrong;
        QHash<QString, double> ledger;
        QHash<qint64, double> register_sums;
        for (int i = 0; i < made_.size(); ++i) {
            const Made& m = made_.at(i);
            const QString name = QStringLiteral("transfer %1").arg(i + 1);
            for (const qint64 id : {m.sending, m.receiving}) {
                const Record row = line(id);
                if (row.isEmpty() == m.standing)
                    wrong << name + QStringLiteral(": line %1 %2").arg(id).arg(m.standing ? "gone" : "still there");
                else if (m.standing && row.value(QStringLiteral("transaction_date")).toString() != m.date)
                    wrong << name + QStringLiteral(": line %1 dated %2").arg(id).arg(row.value(QStringLiteral("transaction_date")).toString());
                if (m.standing && !row.isEmpty())
                    register_sums[row.value(QStringLiteral("bank_account_id")).toLongLong()] +=
                        row.value(QStringLiteral("amount")).toDouble();
            }
            const Records journal =
                db().query(QStringLiteral("SELECT entry_date FROM journal_entries WHERE id = ?"), {m.journal});
            if (journal.isEmpty() == m.standing)
                wrong << name + (m.standing ? QStringLiteral(": journal gone") : QStringLiteral(": journal still there"));
            else if (m.standing && journal.first().value(QStringLiteral("entry_date")).toString() != m.date)
                wrong << name + QStringLiteral(": journal dated ") + journal.first().value(QStringLiteral("entry_date")).toString();
            if (m.standing)
                for (auto it = m.posted.cbegin(); it != m.posted.cend(); ++it)
                    ledger[it.key()] += it.value();
        }
        LedgerEngine engine(db());
        for (const Record& bank : db().query(QStringLiteral("SELECT id, coa_code, (SELECT IFNULL(SUM(amount), 0) FROM "
                                                            "bank_transactions t WHERE t.bank_account_id = b.id) AS "
                                                            "register FROM bank_accounts b ORDER BY id"))) {
            const QString code = bank.value(QStringLiteral("coa_code")).toString();
            const double in_ledger = engine.get_account_balance(code, QStringLiteral("9999-12-31"));
            if (std::fabs(in_ledger - ledger.value(code)) > 0.001)
                wrong << QStringLiteral("bank %1: ledger %2, the standing transfers post %3")
                             .arg(code)
                             .arg(in_ledger, 0, 'f', 2)
                             .arg(ledger.value(code), 0, 'f', 2);
            const double in_register = bank.value(QStringLiteral("register")).toDouble();
            if (std::fabs(in_register - register_sums.value(bank.value(QStringLiteral("id")).toLongLong())) > 0.001)
                wrong << QStringLiteral("bank %1: register %2").arg(code).arg(in_register, 0, 'f', 2);
        }
        const ::testing::AssertionResult control = testing_support::control_accounts_agree(db());
        if (!control)
            wrong << QString::fromStdString(control.message());
        if (wrong.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong.join(QStringLiteral("; ")).toStdString();
    }

private:
    PurchaseBook book_;
    QHash<QString, qint64> accounts_;
    QVector<Made> made_;
};

// Which of the two transfers were written before the link.
enum class Links { Written, OlderBook, OlderBesideNew };

const char* links_name(Links links)
{
    switch (links) {
    case Links::Written: return "Linked";
    case Links::OlderBook: return "OlderBook";
    case Links::OlderBesideNew: return "OlderBesideNew";
    }
    return "";
}

// Every step on a book of its own, so each case says which of them breaks.
void run_step(TransferBook& book, const Scenario& scenario, Links links, Step step)
{
    book.make(scenario);
    if (links != Links::Written) {
        book.forget_link(0);
        if (links == Links::OlderBook)
            book.forget_link(1);
        book.reopen();
        EXPECT_TRUE(book.linked(0));
        EXPECT_TRUE(book.linked(1));
    }
    ASSERT_TRUE(book.whole()) << "as made";
    const Made first = book.made(0);
    const Made second = book.made(1);
    switch (step) {
    case Step::DeleteFirst:
        book.delete_lines({first.sending}, {0});
        break;
    case Step::DeleteFirstByItsReceivingLine:
        book.delete_lines({first.receiving}, {0});
        break;
    case Step::DeleteSecond:
        book.delete_lines({second.sending}, {1});
        break;
    case Step::DeleteSecondByItsReceivingLine:
        book.delete_lines({second.receiving}, {1});
        break;
    case Step::BulkDeleteBothSendingLines:
        book.delete_lines({first.sending, second.sending}, {0, 1});
        break;
    case Step::RedateEachInTurn: {
        const QDate day = QDate::fromString(QLatin1String(scenario.date), QStringLiteral("dd/MM/yyyy"));
        book.redate(first.sending, 0, day.addDays(1));
        ASSERT_TRUE(book.whole()) << "the first moved";
        book.redate(second.receiving, 1, day.addDays(2));
        break;
    }
    }
    EXPECT_TRUE(book.whole()) << step_name(step);
}

class SameDayTransfersTest : public ::testing::TestWithParam<std::tuple<int, Links, Step>> {};

TEST_P(SameDayTransfersTest, EachStepTouchesExactlyItsOwnTransfer)
{
    const Scenario& scenario = kScenarios[std::get<0>(GetParam())];
    SCOPED_TRACE(scenario.name);
    TransferBook book;
    run_step(book, scenario, std::get<1>(GetParam()), std::get<2>(GetParam()));
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<int, Links, Step>>& info)
{
    static const char* const scenario_names[] = {"SameBanks", "IntoOneFromTwo", "OutOfOneIntoTwo", "EqualAmounts"};
    return std::string(scenario_names[std::get<0>(info.param)]) + "_" + links_name(std::get<1>(info.param)) + "_" +
           step_name(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, SameDayTransfersTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kScenarios))),
                                            ::testing::Values(Links::Written, Links::OlderBook, Links::OlderBesideNew),
                                            ::testing::Values(Step::DeleteFirst, Step::DeleteFirstByItsReceivingLine,
                                                              Step::DeleteSecond, Step::DeleteSecondByItsReceivingLine,
                                                              Step::BulkDeleteBothSendingLines, Step::RedateEachInTurn)),
                         case_name);

// The book an earlier version wrote: three transfers of one day described alike, two of them
// twins, without links or without even the column for them.
enum class OlderLinks { Emptied, ColumnMissing };

class OlderTwinsTest : public ::testing::TestWithParam<OlderLinks> {};

TEST_P(OlderTwinsTest, DeletingTwoTwinsTogetherLeavesTheThirdTransferWhole)
{
    TransferBook book;
    const QString day = QStringLiteral("10/03/2025");
    const Made a = book.transfer({"Current", "Savings", 100.00, 0.0, ""}, day, QStringLiteral("Twin"));
    const Made b = book.transfer({"Current", "Savings", 100.00, 0.0, ""}, day, QStringLiteral("Twin"));
    book.transfer({"Current", "Euro", 100.00, 0.0, "1.1700"}, day, QStringLiteral("Twin"));
    if (GetParam() == OlderLinks::Emptied) {
        for (int i = 0; i < 3; ++i)
            book.forget_link(i);
    } else {
        book.drop_link_column();
    }
    book.reopen();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(book.linked(i)) << "transfer " << i + 1;

    book.delete_lines({a.sending, b.sending}, {0, 1});
    EXPECT_TRUE(book.whole());
}

INSTANTIATE_TEST_SUITE_P(OlderBooks, OlderTwinsTest, ::testing::Values(OlderLinks::Emptied, OlderLinks::ColumnMissing),
                         [](const ::testing::TestParamInfo<OlderLinks>& info) {
                             return std::string(info.param == OlderLinks::Emptied ? "LinksEmptied" : "ColumnMissing");
                         });

const QString kUnlinkedQuestion =
    QStringLiteral("\n\nThis line has no link to the other side or the journal of an interbank transfer: only this "
                   "line will be deleted, and any such other side or journal is left as it is.");
const QString kUnlinkedAnswer =
    QStringLiteral("\n\nThis line had no link to the other side or the journal of an interbank transfer: any such "
                   "other side or journal was left as it is. Verify System shows what stays.");

// An older transfer the opening cannot pair stays unlinked: its deletion and its date edit touch
// its own line alone, and the deletion says what it left.
struct Unpairable {
    const char* name;
    bool journal_gone;
    // A line like the receiving one, the same day and text: two other sides for one.
    bool third_line;
};

class UnpairableOlderTransferTest : public ::testing::TestWithParam<Unpairable> {};

TEST_P(UnpairableOlderTransferTest, ItStaysUnlinkedAndOnlyItsOwnLineIsDeletedOrMoved)
{
    const Unpairable& c = GetParam();
    TransferBook book;
    const Made lone = book.transfer({"Current", "Savings", 60.00, 0.0, ""}, QStringLiteral("12/03/2025"),
                                    QStringLiteral("Lone"));
    book.forget_link(0);
    if (c.journal_gone) {
        book.db().execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?"), {lone.journal});
        book.db().execute(QStringLiteral("DELETE FROM journal_entries WHERE id = ?"), {lone.journal});
    }
    qint64 third = 0;
    if (c.third_line) {
        const Record receiving = book.line(lone.receiving);
        third = book.db().execute_return_id(
            QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                           "nominal_code) VALUES (?, ?, 'Lone', 60, '5001')"),
            {receiving.value(QStringLiteral("bank_account_id")), lone.date});
    }
    book.reopen();
    for (const qint64 id : {lone.sending, lone.receiving, third}) {
        if (id != 0) {
            EXPECT_TRUE(book.line(id).value(QStringLiteral("transfer_journal_id")).isNull()) << "line " << id;
        }
    }

    // Moved to another day, the sending line goes alone.
    book.redate(lone.sending, 0, QDate(2025, 3, 14));
    EXPECT_EQ(book.line(lone.receiving).value(QStringLiteral("transaction_date")).toString(), lone.date);
    if (!c.journal_gone) {
        EXPECT_EQ(book.db()
                      .query(QStringLiteral("SELECT entry_date FROM journal_entries WHERE id = ?"), {lone.journal})
                      .first()
                      .value(QStringLiteral("entry_date"))
                      .toString(),
                  lone.date);
    }

    const BankDeletionPlan plan = plan_bank_deletion(book.db(), {lone.sending});
    ASSERT_FALSE(plan.refusal);
    EXPECT_FALSE(plan.lines.first().other_side);
    EXPECT_FALSE(plan.lines.first().transfer_journal);
    EXPECT_EQ(single_deletion_question(plan.lines.first()),
              QStringLiteral("Are you sure you want to delete this transaction?\n\nThis action cannot be undone!") +
                  kUnlinkedQuestion);
    const BankDeletionOutcome outcome = delete_bank_lines(book.db(), plan, false);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, QStringLiteral("Transaction deleted!") + kUnlinkedAnswer);
    EXPECT_TRUE(book.line(lone.sending).isEmpty());
    EXPECT_FALSE(book.line(lone.receiving).isEmpty());
    if (third != 0) {
        EXPECT_FALSE(book.line(third).isEmpty());
    }
    EXPECT_EQ(book.db().query(QStringLiteral("SELECT 1 FROM journal_entries WHERE id = ?"), {lone.journal}).size(),
              c.journal_gone ? 0 : 1);
}

const Unpairable kUnpairable[] = {{"ItsJournalGone", true, false}, {"AThirdLineAlike", false, true}};

INSTANTIATE_TEST_SUITE_P(OlderBooks, UnpairableOlderTransferTest, ::testing::ValuesIn(kUnpairable),
                         [](const ::testing::TestParamInfo<Unpairable>& info) { return std::string(info.param.name); });

// Ticked beside a linked transfer: one line without its link, or both lines of one.
struct UnlinkedInBulk {
    const char* name;
    bool both_lines;
    const char* question;
    const char* answer;
};

void PrintTo(const UnlinkedInBulk& c, std::ostream* out) { *out << c.name; }

class UnlinkedLinesInABulkDeletionTest : public ::testing::TestWithParam<UnlinkedInBulk> {};

TEST_P(UnlinkedLinesInABulkDeletionTest, TheQuestionAndTheAnswerCountWhatWasLeft)
{
    const UnlinkedInBulk& c = GetParam();
    TransferBook book;
    const Made linked = book.transfer({"Current", "Savings", 25.00, 0.0, ""}, QStringLiteral("03/03/2025"));
    const Made lone = book.transfer({"Current", "Savings", 60.00, 0.0, ""}, QStringLiteral("12/03/2025"),
                                    QStringLiteral("Lone"));
    // As an older book holds a transfer whose journal is gone.
    book.forget_link(1);
    book.db().execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?"), {lone.journal});
    book.db().execute(QStringLiteral("DELETE FROM journal_entries WHERE id = ?"), {lone.journal});
    QVector<qint64> ticked{linked.sending, lone.sending};
    if (c.both_lines)
        ticked.append(lone.receiving);

    const BankDeletionPlan plan = plan_bank_deletion(book.db(), ticked);
    ASSERT_FALSE(plan.refusal);
    EXPECT_EQ(bulk_deletion_question(plan),
              QStringLiteral("Are you sure you want to delete %1 transaction(s)?\n\nThis action cannot be undone!\n\n"
                             "Detected 1 linked interbank transfer(s). The opposite side will also be deleted.\n\n")
                      .arg(ticked.size()) +
                  QLatin1String(c.question));
    const BankDeletionOutcome outcome = delete_bank_lines(book.db(), plan, true);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, QStringLiteral("%1 transaction(s) deleted successfully.\n\n1 interbank transfer journal "
                                              "entry/entries also deleted.\n\n")
                                       .arg(ticked.size() + 1) +
                                   QLatin1String(c.answer));
    EXPECT_EQ(book.line(lone.receiving).isEmpty(), c.both_lines);
}

const UnlinkedInBulk kUnlinkedInBulk[] = {
    {"OneLine", false,
     "1 line has no link to the other side or the journal of an interbank transfer: only that line will be deleted, "
     "and any such other side or journal is left as it is.",
     "1 line had no link to the other side or the journal of an interbank transfer: any such other side or journal "
     "was left as it is. Verify System shows what stays."},
    {"TwoLines", true,
     "2 lines have no link to the other side or the journal of an interbank transfer: only those lines will be "
     "deleted, and any such other side or journal is left as it is.",
     "2 lines had no link to the other side or the journal of an interbank transfer: any such other side or journal "
     "was left as it is. Verify System shows what stays."},
};

INSTANTIATE_TEST_SUITE_P(Counts, UnlinkedLinesInABulkDeletionTest, ::testing::ValuesIn(kUnlinkedInBulk),
                         [](const ::testing::TestParamInfo<UnlinkedInBulk>& info) { return std::string(info.param.name); });

// A transfer's line without its link changes alone, and the answer to a new date or amount says
// so as its deletion's does: the register moves, its other side and journal stay as they were.
// A linked line's edit answers as before, its other side and journal moving with it.
struct LineEdit {
    const char* name;
    bool linked;
    QVariant nominal_code;  // the sending line's
    int days_later;
    double amount;
    const char* description;
    QString answer;
};

void PrintTo(const LineEdit& c, std::ostream* out) { *out << c.name; }

class TransferLineEditTest : public ::testing::TestWithParam<LineEdit> {};

TEST_P(TransferLineEditTest, TheAnswerSaysWhatWasLeftAsItWas)
{
    const LineEdit& c = GetParam();
    TransferBook book;
    const Made made = book.transfer({"Current", "Savings", 100.00, 0.0, ""}, QStringLiteral("10/03/2025"),
                                    QStringLiteral("Twin"));
    if (!c.linked)
        book.forget_link(0);
    book.db().execute(QStringLiteral("UPDATE bank_transactions SET nominal_code = ? WHERE id = ?"),
                      {c.nominal_code, made.sending});
    const Record row = book.line(made.sending);
    BankTransactionInput input;
    input.bank_account_id = row.value(QStringLiteral("bank_account_id")).toLongLong();
    input.original = row;
    input.date_text = QDate(2025, 3, 10).addDays(c.days_later).toString(QStringLiteral("dd/MM/yyyy"));
    input.description = QLatin1String(c.description);
    input.amount = c.amount;
    input.money_in = false;

    const BankTransactionPlan plan = plan_bank_transaction(book.db(), input);
    ASSERT_FALSE(plan.refusal) << plan.refusal->text.toStdString();
    const BankTransactionOutcome outcome = save_bank_transaction(book.db(), plan);

    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, c.answer);
    EXPECT_DOUBLE_EQ(book.line(made.sending).value(QStringLiteral("amount")).toDouble(), -c.amount);
    const QString moved_to = QDate(2025, 3, 10).addDays(c.linked ? c.days_later : 0).toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(book.line(made.receiving).value(QStringLiteral("transaction_date")).toString(), moved_to);
    EXPECT_EQ(book.db()
                  .query(QStringLiteral("SELECT entry_date FROM journal_entries WHERE id = ?"), {made.journal})
                  .first()
                  .value(QStringLiteral("entry_date"))
                  .toString(),
              moved_to);
}

QString saved_alone(const QString& what)
{
    return QStringLiteral("Transaction updated!\n\nThis line has no link to the other side or the journal of an "
                          "interbank transfer: ") +
           what +
           QStringLiteral(" saved on this line alone, and any such other side or journal was left as it is. Verify "
                          "System shows what stays.");
}

const LineEdit kLineEdits[] = {
    {"UnlinkedNewAmount", false, QStringLiteral("5001"), 0, 60.0, "Twin", saved_alone("its new amount was")},
    {"UncodedNewDate", false, QVariant(), 2, 100.0, "Twin", saved_alone("its new date was")},
    {"UnlinkedNewDateAndAmount", false, QStringLiteral("5001"), 2, 60.0, "Twin",
     saved_alone("its new date and amount were")},
    {"UnlinkedNewDescription", false, QStringLiteral("5001"), 0, 100.0, "Sweep", "Transaction updated!"},
    {"LinkedNewDate", true, QStringLiteral("5001"), 2, 100.0, "Twin", "Transaction updated!"},
};

INSTANTIATE_TEST_SUITE_P(Edits, TransferLineEditTest, ::testing::ValuesIn(kLineEdits),
                         [](const ::testing::TestParamInfo<LineEdit>& info) { return std::string(info.param.name); });

// What the opening must not take for a transfer: lines entered by hand in a book of this version,
// and older transfers whose lines no journal's figures pick out for certain. Each stays unlinked,
// and deleting one of its lines takes that line alone.
class UncertainTransferLinksTest : public ::testing::Test {
protected:
    // Deletes the line alone, as an unlinked transfer line goes, and says so.
    void delete_alone(qint64 id)
    {
        const BankDeletionPlan plan = plan_bank_deletion(book.db(), {id});
        ASSERT_FALSE(plan.refusal);
        EXPECT_FALSE(plan.lines.first().other_side);
        EXPECT_FALSE(plan.lines.first().transfer_journal);
        const BankDeletionOutcome outcome = delete_bank_lines(book.db(), plan, false);
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_EQ(outcome.message, QStringLiteral("Transaction deleted!") + kUnlinkedAnswer);
        EXPECT_TRUE(book.line(id).isEmpty());
    }

    bool journal_exists(qint64 id)
    {
        return !book.db().query(QStringLiteral("SELECT 1 FROM journal_entries WHERE id = ?"), {id}).isEmpty();
    }

    bool unlinked(qint64 id) { return book.line(id).value(QStringLiteral("transfer_journal_id")).isNull(); }

    TransferBook book;
};

TEST_F(UncertainTransferLinksTest, LinesCodedByHandBesideAManualJournalInABookOfThisVersion)
{
    const QString day = QStringLiteral("2025-03-10");
    const qint64 manual = book.ledger().add_journal(
        day, {{PurchaseBook::savings_account(), 500, 0}, {PurchaseBook::current_account(), 0, 500}},
        QStringLiteral("MJ-1"), QStringLiteral("Savings"));
    const qint64 minus = book.ledger().add_bank_line(book.account(QStringLiteral("Current")), day, -20,
                                                     PurchaseBook::transfers(), QStringLiteral("Savings"));
    const qint64 plus = book.ledger().add_bank_line(book.account(QStringLiteral("Savings")), day, 30,
                                                    PurchaseBook::transfers(), QStringLiteral("Savings"));
    book.reopen();
    EXPECT_TRUE(unlinked(minus));
    EXPECT_TRUE(unlinked(plus));

    delete_alone(minus);
    EXPECT_FALSE(book.line(plus).isEmpty());
    EXPECT_TRUE(journal_exists(manual));
}

// Two transfers into euros whose journals, as earlier versions wrote them, debited the euro
// account with what left rather than with what arrived.
TEST_F(UncertainTransferLinksTest, OlderTransfersIntoEurosValuedAtWhatLeftAreNotCrossed)
{
    const QString day = QStringLiteral("10/03/2025");
    const Made first = book.transfer({"Current", "Euro", 100.00, 0.0, "1.2000"}, day, QStringLiteral("Twin"));
    const Made second = book.transfer({"Current", "Euro", 101.00, 0.0, "1.1700"}, day, QStringLiteral("Twin"));
    for (const Made& made : {first, second}) {
        book.db().execute(QStringLiteral("UPDATE journal_entry_lines SET debit = (SELECT credit FROM journal_entry_lines "
                                         "WHERE journal_entry_id = ? AND account_code = ?) WHERE journal_entry_id = ? "
                                         "AND account_code = ?"),
                          {made.journal, PurchaseBook::current_account(), made.journal, PurchaseBook::dollar_account()});
        book.db().execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ? AND account_code = ?"),
                          {made.journal, PurchaseBook::fx()});
    }
    book.forget_link(0);
    book.forget_link(1);
    book.reopen();
    // Each pound line is its journal's to the penny; the euro lines at the day's rate are neither.
    EXPECT_TRUE(unlinked(first.receiving));
    EXPECT_TRUE(unlinked(second.receiving));

    delete_alone(first.sending);
    EXPECT_FALSE(book.line(second.receiving).isEmpty());
    EXPECT_FALSE(book.line(first.receiving).isEmpty());
    EXPECT_TRUE(journal_exists(first.journal));
    EXPECT_TRUE(journal_exists(second.journal));
}

// Both in pounds: the first's money-in line was given another text, the second's journal moved a
// day on. Neither journal has both its lines on its day and text.
TEST_F(UncertainTransferLinksTest, ATransferWhoseTextChangedBesideOneWhoseJournalMoved)
{
    const QString day = QStringLiteral("10/03/2025");
    const Made a = book.transfer({"Current", "Savings", 548.97, 0.0, ""}, day, QStringLiteral("Sweep"));
    const Made b = book.transfer({"Current", "Savings", 781.27, 0.0, ""}, day, QStringLiteral("Sweep"));
    book.db().execute(QStringLiteral("UPDATE bank_transactions SET description = 'Sweep (changed)' WHERE id = ?"),
                      {a.receiving});
    book.db().execute(QStringLiteral("UPDATE journal_entries SET entry_date = '2025-03-11' WHERE id = ?"), {b.journal});
    book.forget_link(0);
    book.forget_link(1);
    book.reopen();
    for (const qint64 id : {a.sending, a.receiving, b.sending, b.receiving})
        EXPECT_TRUE(unlinked(id)) << "line " << id;

    delete_alone(a.sending);
    EXPECT_FALSE(book.line(b.receiving).isEmpty());
    EXPECT_TRUE(journal_exists(a.journal));
    EXPECT_TRUE(journal_exists(b.journal));
}

// A transfer's line: its money-out or its money-in line; none for transfer -1.
enum class Leg { Out, In };
struct LegOf {
    int transfer = -1;
    Leg leg = Leg::Out;
};

// An older book's transfer whose line on a foreign bank is gone or was given another text, beside
// the one line of that bank, day, text and direction, which is not the transfer's: neither the
// day's rate, stored before or since, nor a journal without an exchange line ties that line to
// the journal, only its figure could, and it does not.
struct LoneForeignLine {
    const char* name;
    QVector<TransferSpec> transfers;  // each on 10/03/2025, described "Sweep"
    const char* currency;             // the day's rate of this currency
    double day_rate;
    bool rate_stored_since;  // stored after the transfers were written, else before
    LegOf gone;
    LegOf renamed;
    // A line of the day and text put in by hand, on this bank ("" for none).
    const char* bank;
    double amount;
    QVariant nominal_code;
    LegOf deleted;
};

void PrintTo(const LoneForeignLine& c, std::ostream* out) { *out << c.name; }

class LoneForeignLineTest : public ::testing::TestWithParam<LoneForeignLine> {};

TEST_P(LoneForeignLineTest, NothingIsLinkedAndTheDeletionTakesItsOwnLineAlone)
{
    const LoneForeignLine& c = GetParam();
    TransferBook book;
    book.add_bank(QStringLiteral("Dollar"), QStringLiteral("5040"), QStringLiteral("USD"));
    book.ledger().add_rate(QStringLiteral("USD"), QStringLiteral("2024-01-01"), 0.79);
    const QString day = QStringLiteral("2025-03-10");
    const auto add_day_rate = [&](const QString& stored_at) {
        book.ledger().add_rate(QLatin1String(c.currency), day, c.day_rate, stored_at);
    };
    if (!c.rate_stored_since)
        add_day_rate(QStringLiteral("2025-03-10 08:00:00"));
    QVector<Made> made;
    for (const TransferSpec& spec : c.transfers)
        made << book.transfer(spec, QStringLiteral("10/03/2025"), QStringLiteral("Sweep"));
    if (c.rate_stored_since)
        add_day_rate(QDateTime::currentDateTimeUtc().addDays(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const auto id_of = [&made](const LegOf& of) {
        return of.transfer < 0 ? 0 : of.leg == Leg::Out ? made[of.transfer].sending : made[of.transfer].receiving;
    };
    if (c.gone.transfer >= 0)
        book.db().execute(QStringLiteral("DELETE FROM bank_transactions WHERE id = ?"), {id_of(c.gone)});
    if (c.renamed.transfer >= 0)
        book.db().execute(QStringLiteral("UPDATE bank_transactions SET description = 'Sweep (changed)' WHERE id = ?"),
                          {id_of(c.renamed)});
    QVector<qint64> lines;
    for (const Made& m : made) {
        for (const qint64 id : {m.sending, m.receiving}) {
            if (id != id_of(c.gone))
                lines << id;
        }
    }
    if (*c.bank)
        lines << book.ledger().add_bank_line(book.account(QLatin1String(c.bank)), day, c.amount, c.nominal_code,
                                             QStringLiteral("Sweep"));
    book.drop_link_column();
    book.reopen();
    for (const qint64 id : lines)
        EXPECT_TRUE(book.line(id).value(QStringLiteral("transfer_journal_id")).isNull()) << "line " << id;

    const qint64 deleted = id_of(c.deleted);
    const BankDeletionPlan plan = plan_bank_deletion(book.db(), {deleted});
    ASSERT_FALSE(plan.refusal);
    const BankDeletionOutcome outcome = delete_bank_lines(book.db(), plan, false);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, QStringLiteral("Transaction deleted!") + kUnlinkedAnswer);
    for (const qint64 id : lines)
        EXPECT_EQ(book.line(id).isEmpty(), id == deleted) << "line " << id;
    for (const Made& m : made)
        EXPECT_EQ(book.db().query(QStringLiteral("SELECT 1 FROM journal_entries WHERE id = ?"), {m.journal}).size(), 1);
}

const LoneForeignLine kLoneForeignLines[] = {
    // 84.40 pounds at the day's 0.844 are 100.00 euros, whose line is gone; 60.00 euros are 50.64.
    {"IntoEurosAtTheDaysRateBesideALineCodedByHand", {{"Current", "Euro", 84.40, 0.0, "1.1848"}}, "EUR", 0.844, false,
     {0, Leg::In}, {}, "Euro", 60.00, QStringLiteral("5001"), {0, Leg::Out}},
    {"OutOfEurosWhoseTextChangedAndARateStoredSince", {{"Euro", "Current", 100.00, 0.0, "0.8459"}}, "EUR", 0.85, true,
     {}, {0, Leg::Out}, "Euro", -60.00, QStringLiteral("5001"), {0, Leg::In}},
    // Both out of dollars: the first's money-in text changed, the second's money-out line gone,
    // and the day's rate stored again at the value already in effect.
    {"TwoOutOfDollarsAndTheDaysRateStoredAgain",
     {{"Dollar", "Savings", 55.55, 0.0, "0.7900"}, {"Dollar", "Current", 100.00, 0.0, "0.7900"}}, "USD", 0.79, true,
     {1, Leg::Out}, {0, Leg::In}, "", 0.0, QVariant(), {1, Leg::In}},
    // 100.00 pounds at the day's 0.85 are 117.65 euros, whose line is gone.
    {"IntoEurosBesideAnUncodedDeposit", {{"Current", "Euro", 100.00, 0.0, "1.1765"}}, "EUR", 0.85, false,
     {0, Leg::In}, {}, "Euro", 50.00, QVariant(), {0, Leg::Out}},
};

INSTANTIATE_TEST_SUITE_P(OlderBooks, LoneForeignLineTest, ::testing::ValuesIn(kLoneForeignLines),
                         [](const ::testing::TestParamInfo<LoneForeignLine>& info) { return std::string(info.param.name); });

// A book of many transfers written as this version writes them, with twins, charges, and euros
// both ways and between two euro accounts, opened after the link column was dropped, as a book of
// a version before the link: nine in ten of its transfers or more are linked again, and every
// line linked carries its own transfer's journal.
TEST(OlderBookOfManyTransfersTest, NineInTenAreLinkedAgainEachToItsOwnJournal)
{
    TransferBook book;
    book.add_bank(QStringLiteral("Reserve"), QStringLiteral("5040"), QStringLiteral("EUR"));
    const char* const banks[] = {"Current", "Savings", "Euro", "Reserve"};
    const char* const rates[] = {"1.1700", "0.8500", "1.1825", "0.8459"};
    const char* const texts[] = {"Sweep", "Monthly sweep", "Top up"};
    const double amounts[] = {100.00, 250.00, 99.99, 1234.56, 17.05};
    std::mt19937 random(96);
    const auto pick = [&random](int size) { return static_cast<int>(random() % static_cast<unsigned>(size)); };
    for (int day = 0; day < 4; ++day)
        book.ledger().add_rate(QStringLiteral("EUR"), QDate(2025, 3, 10 + day).toString(Qt::ISODate), 0.84 + 0.01 * day);
    QVector<Made> made;
    for (int i = 0; i < 160; ++i) {
        const int from = pick(4);
        const int to = (from + 1 + pick(3)) % 4;
        const bool across = (from >= 2) != (to >= 2);
        const TransferSpec spec{banks[from], banks[to], amounts[pick(5)], pick(3) == 0 ? 2.50 : 0.0,
                                across ? rates[pick(4)] : ""};
        made << book.transfer(spec, QDate(2025, 3, 10 + pick(4)).toString(QStringLiteral("dd/MM/yyyy")),
                              QLatin1String(texts[pick(3)]));
    }
    book.drop_link_column();
    book.reopen();

    int linked = 0;
    for (int i = 0; i < made.size(); ++i) {
        const Made& m = made.at(i);
        int own = 0;
        for (const qint64 id : {m.sending, m.receiving}) {
            const QVariant link = book.line(id).value(QStringLiteral("transfer_journal_id"));
            if (link.isNull())
                continue;
            EXPECT_EQ(link.toLongLong(), m.journal) << "transfer " << i + 1 << ", line " << id;
            own += link.toLongLong() == m.journal;
        }
        EXPECT_NE(own, 1) << "transfer " << i + 1 << " is linked by one line";
        linked += own == 2;
    }
    ::testing::Test::RecordProperty("linked_transfers", linked);
    EXPECT_GE(linked * 10, made.size() * 9) << linked << " of " << made.size();
}

}  // namespace
