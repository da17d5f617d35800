/*
 * Checks the purchase bill register: the repairs that bring the ledger into line with the bills,
 * the rows and statuses of the list, its filters and its totals. Most tests fill a PurchaseBook,
 * leave out or damage journals, call the purchase functions on its database and compare the
 * journal lines as text. A repair is a search followed by writes, and the search may run ahead on
 * a thread, so its findings hold only while the book stays as it was searched. A pass is due once
 * per opened connection, and again after one that reached its limit or when an import asks.
 */
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_register.h"
#include "services/purchase/bill_repair_check.h"
#include "storage/database.h"
#include "support/database_dump.h"
#include "support/fixtures.h"
#include "support/purchase_book.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include <sqlite3.h>

#include <gtest/gtest.h>

using testing_support::ConsoleCapture;
using testing_support::PurchaseBook;
using Line = testing_support::PurchaseBook::BillLine;

namespace {

// GoogleTest builds a new object for each test, so each starts with a book of its own and two
// suppliers, one in pounds and one in dollars, and no journal or rate carries over to the next
// test.
class BillRegisterTest : public ::testing::Test {
protected:
    BillRegisterTest()
    {
        gbp = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme Supplies"));
        usd = book.add_supplier(QStringLiteral("SUP002"), QStringLiteral("Yankee Parts"), QStringLiteral("USD"));
    }

    DatabaseService& db() { return book.db(); }

    // Adds the bill without a journal, so it counts as unposted until a test or a repair writes
    // one. Supplier 0 stands for the pound supplier. The supplier does not set the currency: a
    // dollar bill needs both usd and "USD" passed in.
    qint64 bill(const QString& number, const QString& date, QVector<Line> lines, qint64 supplier = 0,
                const QString& currency = QStringLiteral("GBP"))
    {
        return book.add_bill(number, supplier ? supplier : gbp, date, lines, currency);
    }

    // Loads the whole register as the list does and picks out one row. The fixed default date
    // keeps overdue statuses from changing with the calendar. An unknown id fails the test but
    // still returns an empty row, so the caller's other checks go on.
    purchase::BillRow row_of(qint64 bill_id, const QDate& today = QDate(2025, 6, 1))
    {
        for (const purchase::BillRow& row : purchase::load_bill_rows(db(), today)) {
            if (row.id == bill_id)
                return row;
        }
        ADD_FAILURE() << "no row for bill " << bill_id;
        return {};
    }

    PurchaseBook book;
    // These two hold supplier ids, not amounts or rates: gbp is SUP001 and usd is SUP002.
    qint64 gbp = 0;
    qint64 usd = 0;
};

// ---- Repairs ---------------------------------------------------------------------------------

TEST_F(BillRegisterTest, UnpostedBillsArePostedFiftyALoadAndOnlyWithACreditorsAccount)
{
    for (int i = 1; i <= 120; ++i)
        bill(QStringLiteral("BILL%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("2025-03-01"),
             {{PurchaseBook::rent(), 1, 10.0}});
    // Only the name changes and the code stays 6000, so this shows that the creditors account is
    // looked up by its name. Once it is called Trade Creditors it is found again.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Suppliers' WHERE code = '6000'"));
    EXPECT_EQ(purchase::repair_bill_postings(db()).posted, 0);
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), 0) << "no creditors account, nothing posted";

    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Trade Creditors' WHERE code = '6000'"));
    // A pass posts at most 50 bills, so 120 take passes of 50, 50 and 20. The fourth finds nothing
    // left, which also shows that no bill is posted twice.
    EXPECT_EQ(purchase::repair_bill_postings(db()).posted, 50);
    EXPECT_EQ(purchase::repair_bill_postings(db()).posted, 50);
    EXPECT_EQ(purchase::repair_bill_postings(db()).posted, 20);
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), 120);
    EXPECT_EQ(purchase::repair_bill_postings(db()).posted, 0);
}

TEST_F(BillRegisterTest, TheListsRepairsRunOncePerOpeningUntilTheBacklogIsDoneAndAgainAfterAnImport)
{
    for (int i = 1; i <= 70; ++i)
        bill(QStringLiteral("BILL%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("2025-03-01"),
             {{PurchaseBook::rent(), 1, 10.0}});
    // Gives -1 when no pass was made, to tell that apart from a pass that ran and posted 0.
    const auto posted = [this] {
        const std::optional<purchase::BillRepairReport> report = purchase::repair_bill_postings_once(db());
        return report ? report->posted : -1;
    };
    // The first pass stops at its limit of 50, so the repairs stay due. The second posts the last
    // 20 of the 70, stays below the limit and so settles this opening.
    EXPECT_EQ(posted(), 50);
    EXPECT_EQ(posted(), 20) << "a pass that reached its limit leaves the rest to the next load";
    EXPECT_EQ(posted(), -1) << "then the loads of this opening repair nothing";

    // A bill that came in without its journal waits for an import's call, or the next opening.
    bill(QStringLiteral("BILL000071"), QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 1, 10.0}});
    EXPECT_EQ(posted(), -1);
    // Makes the repairs due again on the same open connection; without it the new bill would stay
    // unposted until the next opening, as the -1 above shows.
    purchase::ask_for_bill_repairs(db());
    EXPECT_EQ(posted(), 1);
    bill(QStringLiteral("BILL000072"), QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 1, 10.0}});
    // Ends this opening. The next use of db() connects again, and the note that the repairs have
    // run does not outlive the old connection, so bill 72 is posted without being asked for.
    db().close();
    EXPECT_EQ(posted(), 1);
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), 72);
}

TEST_F(BillRegisterTest, ABillWithoutLinesPostsItsTotalToSuspense)
{
    const qint64 empty = bill(QStringLiteral("BILL000001"), QStringLiteral("2025-03-01"), {});
    // With no lines to make up an amount, the total is set straight in the table. The repair then
    // has 40 to debit and no account code to debit it to, which is what sends it to suspense,
    // 2045.
    db().execute(QStringLiteral("UPDATE purchase_bills SET total = 40 WHERE id = ?"), {empty});
    purchase::repair_bill_postings(db());
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000001")),
              QStringList({"2045 40.0 0.0 Expense: BILL000001 [Suspense - No account code]",
                           "6000 0.0 40.0 Creditor: BILL000001"}));
}

TEST_F(BillRegisterTest, ADebitNoteDebitOn2000MovesToCreditorsOnce)
{
    // A debit note lowers what is owed to the supplier, so its debit belongs on creditors, 6000.
    // The repair changes the account and leaves the 12 as it is, so the journal stays balanced,
    // and a second pass finds no debit on 2000 to move.
    book.add_journal(QStringLiteral("2025-03-05"), {{QStringLiteral("2000"), 12, 0}, {PurchaseBook::purchases(), 0, 12}},
                     QStringLiteral("dn-00001"));
    ConsoleCapture console;
    EXPECT_EQ(purchase::repair_bill_postings(db()).notes_moved, 1);
    EXPECT_EQ(book.journal_text(QStringLiteral("dn-00001")), QStringList({"6000 12.0 0.0 ", "1500 0.0 12.0 "}));
    EXPECT_TRUE(console.lines().contains(
        QStringLiteral("Fixed debit note journal entry dn-00001: Changed debit from account 2000 to 6000")));
    EXPECT_EQ(purchase::repair_bill_postings(db()).notes_moved, 0);
}

TEST_F(BillRegisterTest, ADebitNoteIsKnownByItsReferenceBeginningDnInAnyLetterCase)
{
    // The eight journals have the same lines, so the reference alone decides. The hyphen is part
    // of the prefix: "DN-" passes by itself, while "DN", "DNX-4" and "DN.6" do not. XDN-5 shows
    // that the prefix must stand at the very start.
    const struct {
        const char* reference;
        bool debit_note;
    } cases[] = {{"DN-1", true},  {"Dn-2", true},   {"dN-3", true}, {"DN-", true},
                 {"DNX-4", false}, {"XDN-5", false}, {"DN", false},  {"DN.6", false}};
    for (const auto& c : cases)
        book.add_journal(QStringLiteral("2025-03-05"), {{QStringLiteral("2000"), 12, 0}, {PurchaseBook::purchases(), 0, 12}},
                         QString::fromLatin1(c.reference));
    ConsoleCapture console;
    purchase::repair_bill_postings(db());
    for (const auto& c : cases) {
        // value(0) gives an empty string when there is no journal text, where indexing an empty
        // list would be an error. The journal's first line is its debit, the one the repair would
        // move.
        const QString first_line = book.journal_text(QString::fromLatin1(c.reference)).value(0);
        EXPECT_EQ(first_line.startsWith(QLatin1String("6000 ")), c.debit_note) << c.reference << ": " << first_line.toStdString();
    }
}

TEST_F(BillRegisterTest, AShortJournalIsRebuiltAndACorrectForeignOneIsLeftAlone)
{
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-01-01"), 0.8);
    // Each line converts to 10.01 * 0.8 = 8.008 and is rounded to 8.01, so the two debits make
    // 16.02. Held against the bill's own 20.02 dollars, the journal would look short at each load
    // and be rewritten again and again.
    const qint64 foreign = bill(QStringLiteral("BILL000001"), QStringLiteral("2025-03-01"),
                                {{PurchaseBook::rent(), 1, 10.01}, {PurchaseBook::purchases(), 1, 10.01}}, usd,
                                QStringLiteral("USD"));
    purchase::write_bill_journal(db(), foreign);
    const qint64 journal_before =
        db().query(QStringLiteral("SELECT MAX(id) AS id FROM journal_entry_lines")).first().value("id").toLongLong();
    for (int load = 0; load < 3; ++load)
        EXPECT_EQ(purchase::repair_bill_postings(db()).rebuilt_short, 0)
            << "16.02 of rounded debits is what the journal would debit, not round(20.02 * 0.8) = 16.02 by luck";
    EXPECT_EQ(db().query(QStringLiteral("SELECT MAX(id) AS id FROM journal_entry_lines")).first().value("id").toLongLong(),
              journal_before)
        << "no line rewritten";

    // Only 20 of this bill's 50 is in its journal. Debits and credits agree with each other, so
    // nothing but the comparison with the bill can show that it is short.
    bill(QStringLiteral("BILL000002"), QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 1, 50.0}});
    book.add_journal(QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 20, 0}, {PurchaseBook::creditors(), 0, 20}},
                     QStringLiteral("BILL000002"), QStringLiteral("[System] Purchase Bill BILL000002"));
    EXPECT_EQ(purchase::repair_bill_postings(db()).rebuilt_short, 1);
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000002")),
              QStringList({"2000 50.0 0.0 Expense: BILL000002", "6000 0.0 50.0 Creditor: BILL000002"}));
}

// Journals of the older rule rounded each account's group on its own: up to half a penny a
// group away from the bill's total, and still whole.
TEST_F(BillRegisterTest, AJournalOffByHalfAPennyAGroupIsWholeAndOneFurtherOffIsShort)
{
    // The bill is 20.00 over two accounts. rent_debit shifts one of them and the creditors' credit
    // follows, so the journal stays balanced and only the comparison with the bill's total can set
    // off a repair. The allowance for two groups is 0.01: debits of 20.01 pass and 20.02 do not.
    const auto two_groups = [this](const char* number, double rent_debit) {
        const QString reference = QString::fromLatin1(number);
        bill(reference, QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 1, 10.0}, {PurchaseBook::purchases(), 1, 10.0}});
        book.add_journal(QStringLiteral("2025-03-01"),
                         {{PurchaseBook::rent(), rent_debit, 0},
                          {PurchaseBook::purchases(), 10.0, 0},
                          {PurchaseBook::creditors(), 0, rent_debit + 10.0}},
                         reference, QStringLiteral("[System] Purchase Bill ") + reference);
    };
    two_groups("BILL000001", 10.01);
    EXPECT_EQ(purchase::repair_bill_postings(db()).rebuilt_short, 0) << "a penny off, two groups";
    two_groups("BILL000002", 10.02);
    // These debits are above the bill's total, not below it, so the repair called short acts on a
    // difference in either direction.
    EXPECT_EQ(purchase::repair_bill_postings(db()).rebuilt_short, 1) << "two pennies off, two groups";
    // The second pass has seen this journal too, and its 10.01 still stands: a journal within the
    // allowance is kept, not rounded into line at a later load.
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000001")).value(0), QStringLiteral("2000 10.01 0.0 "));
}

// A bill's journals count together wherever they lie among the book's other journals; a short
// bill gets its first journal rewritten.
TEST_F(BillRegisterTest, ABillsJournalsCountTogetherWhateverJournalsLieBetweenThem)
{
    const QString first = QStringLiteral("BILL000001");
    const QString other = QStringLiteral("BILL000002");
    bill(first, QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 1, 50.0}});
    bill(other, QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 1, 30.0}});
    book.add_journal(QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 20, 0}, {PurchaseBook::creditors(), 0, 20}}, first);
    book.add_journal(QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 30, 0}, {PurchaseBook::creditors(), 0, 30}}, other);
    // The id is kept so that the updates below spoil only this journal and leave the bill's first
    // one as it was.
    const qint64 later = book.add_journal(QStringLiteral("2025-03-03"),
                                          {{PurchaseBook::rent(), 30, 0}, {PurchaseBook::creditors(), 0, 30}}, first);
    EXPECT_EQ(purchase::repair_bill_postings(db()).rebuilt_short, 0) << "20 and 30 are the bill's 50";

    // Debit and credit both go to 25, so the later journal stays balanced. Only the sum over the
    // bill's journals, 20 + 25 = 45 against 50, can then start the repair.
    db().execute(QStringLiteral("UPDATE journal_entry_lines SET debit = 25 WHERE journal_entry_id = ? AND debit > 0"), {later});
    db().execute(QStringLiteral("UPDATE journal_entry_lines SET credit = 25 WHERE journal_entry_id = ? AND credit > 0"), {later});
    EXPECT_EQ(purchase::repair_bill_postings(db()).rebuilt_short, 1) << "20 and 25 fall short of 50";
    EXPECT_EQ(book.journal_text(first),
              QStringList({"2000 25.0 0.0 ", "6000 0.0 25.0 ", "2000 50.0 0.0 Expense: BILL000001",
                           "6000 0.0 50.0 Creditor: BILL000001"}))
        << "the first journal rewritten, the later one left";
    EXPECT_EQ(book.journal_text(other), QStringList({"2000 30.0 0.0 ", "6000 0.0 30.0 "}));
}

TEST_F(BillRegisterTest, AnUnbalancedBillJournalIsRebuiltAndOneMatchingNoBillIsLeft)
{
    // The debits equal the bill's 30, so the journal is not short. Only its credits, 25, are
    // wrong, which makes it a case for the unbalanced repair. BILL999999 has the same fault, but
    // there is no bill to rebuild it from.
    bill(QStringLiteral("BILL000001"), QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 1, 30.0}});
    book.add_journal(QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 30, 0}, {PurchaseBook::creditors(), 0, 25}},
                     QStringLiteral("BILL000001"));
    book.add_journal(QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 30, 0}, {PurchaseBook::creditors(), 0, 25}},
                     QStringLiteral("BILL999999"));
    const purchase::BillRepairReport report = purchase::repair_bill_postings(db());
    EXPECT_EQ(report.rebuilt_unbalanced, 1);
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000001")),
              QStringList({"2000 30.0 0.0 Expense: BILL000001", "6000 0.0 30.0 Creditor: BILL000001"}));
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL999999")).size(), 2);
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL999999")).last(), QStringLiteral("6000 0.0 25.0 "));
}

// The short and the unbalanced repairs share one read of the journals: the second must see what
// the first rewrote, and take "bill" references in any case as before.
TEST_F(BillRegisterTest, TheUnbalancedRepairSeesWhatTheShortRepairRewrote)
{
    bill(QStringLiteral("bill000002"), QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 1, 30.0}});
    book.add_journal(QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 30, 0}, {PurchaseBook::creditors(), 0, 25}},
                     QStringLiteral("bill000002"));
    // Unbalanced, its debits the bill's, but not a "BILL" reference: left alone.
    bill(QStringLiteral("XB000003"), QStringLiteral("2025-03-03"), {{PurchaseBook::rent(), 1, 30.0}});
    book.add_journal(QStringLiteral("2025-03-03"), {{PurchaseBook::rent(), 30, 0}, {PurchaseBook::creditors(), 0, 25}},
                     QStringLiteral("XB000003"));
    purchase::BillRepairReport report = purchase::repair_bill_postings(db());
    // Both journals debit the full 30 of their bills, so neither is short. That leaves the
    // reference as the one thing that parts the rebuilt journal from the one left alone.
    EXPECT_EQ(report.rebuilt_short, 0);
    EXPECT_EQ(report.rebuilt_unbalanced, 1);
    EXPECT_EQ(book.journal_text(QStringLiteral("bill000002")),
              QStringList({"2000 30.0 0.0 Expense: bill000002", "6000 0.0 30.0 Creditor: bill000002"}));
    EXPECT_EQ(book.journal_text(QStringLiteral("XB000003")).last(), QStringLiteral("6000 0.0 25.0 "));

    // Short and unbalanced at once: the short repair mends it, and the unbalanced one finds
    // nothing left to do.
    bill(QStringLiteral("BILL000001"), QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 1, 50.0}});
    // Debits of 20 miss the bill's 50, and credits of 10 miss the debits, so each search alone
    // would claim this journal. After the short repair it stands at 50 and 50; a count of 1 from
    // the unbalanced repair would mean that it had worked from the lines as first read.
    book.add_journal(QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 20, 0}, {PurchaseBook::creditors(), 0, 10}},
                     QStringLiteral("BILL000001"));
    report = purchase::repair_bill_postings(db());
    EXPECT_EQ(report.rebuilt_short, 1);
    EXPECT_EQ(report.rebuilt_unbalanced, 0);
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000001")),
              QStringList({"2000 50.0 0.0 Expense: BILL000001", "6000 0.0 50.0 Creditor: BILL000001"}));
}

TEST_F(BillRegisterTest, RepairsLeaveClosedPeriodsAloneAndSayHowMany)
{
    book.close_year(QStringLiteral("2024-12-31"));
    bill(QStringLiteral("BILL000001"), QStringLiteral("2024-11-01"), {{PurchaseBook::rent(), 1, 30.0}});
    bill(QStringLiteral("BILL000002"), QStringLiteral("2024-11-02"), {{PurchaseBook::rent(), 1, 30.0}});
    // This journal is both short, 10 against 30, and unbalanced, 10 against 5, while BILL000001
    // has none at all. Two bills thus give three kinds of repair something to pass over in the
    // closed year.
    book.add_journal(QStringLiteral("2024-11-02"), {{PurchaseBook::rent(), 10, 0}, {PurchaseBook::creditors(), 0, 5}},
                     QStringLiteral("BILL000002"));
    ConsoleCapture console;
    const purchase::BillRepairReport report = purchase::repair_bill_postings(db());
    // The counts cannot be negative, so a sum of 0 means that each of the three is 0.
    EXPECT_EQ(report.posted + report.rebuilt_short + report.rebuilt_unbalanced, 0);
    EXPECT_EQ(book.journal_count(QStringLiteral("BILL000001")), 0);
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000002")).size(), 2);
    // One warning for each kind of repair that passed something over. BILL000002 is counted in two
    // of them, since nothing mended it between the short and the unbalanced search.
    EXPECT_EQ(console.lines().filter(QStringLiteral("Warning: 1 ")).size(), 3) << console.lines().join('\n').toStdString();
}

TEST_F(BillRegisterTest, LoadingReadsAFixedNumberOfStatementsWhateverTheNumberOfBills)
{
    // Each call builds a book of its own, so the two sizes cannot affect each other. The bills are
    // posted before counting starts, which leaves the repairs their searches but nothing to write;
    // writes would grow with the number of bills and hide what is measured.
    auto statements_for = [](int bills) {
        PurchaseBook local;
        const qint64 supplier = local.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme"));
        for (int i = 1; i <= bills; ++i) {
            const qint64 id = local.add_bill(QStringLiteral("BILL%1").arg(i, 6, 10, QLatin1Char('0')), supplier,
                                             QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 1, 10.0}});
            purchase::write_bill_journal(local.db(), id);
        }
        int count = 0;
        sqlite3* handle = local.db().connection().handle();
        // SQLite calls the hook as a statement starts to run. It takes a plain C function pointer,
        // so the lambda may capture nothing and reaches the counter through the context pointer
        // instead.
        sqlite3_trace_v2(
            handle, SQLITE_TRACE_STMT,
            [](unsigned, void* counter, void*, void*) {
                ++*static_cast<int*>(counter);
                return 0;
            },
            &count);
        purchase::repair_bill_postings(local.db());
        purchase::load_bill_rows(local.db());
        // Tracing must end here. The connection holds the address of count, which is destroyed
        // before local, so a statement run while the book closes would write to a dead variable.
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        return count;
    };
    // One query per bill anywhere in the repairs or the load would put at least 490 statements
    // between the two counts.
    EXPECT_EQ(statements_for(10), statements_for(500));
}

// ---- The repairs' searches made ahead ---------------------------------------------------------

// The statements the window's connection runs while `work` runs.
QStringList statements_during(DatabaseService& db, const std::function<void()>& work)
{
    QStringList statements;
    sqlite3* handle = db.connection().handle();
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* list, void* statement, void*) {
            // The list comes in through the context pointer, and for this event SQLite passes the
            // running statement as the third argument. The expanded text has the bound values
            // filled in, so a failed check shows what was really asked.
            static_cast<QStringList*>(list)->append(
                QString::fromUtf8(sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))));
            return 0;
        },
        &statements);
    work();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return statements;
}

// Starts from a book whose one bill is correctly posted, so whatever a test sees repaired comes
// from the damage it added itself. The tests inherited from belong to the base fixture and are not
// run again for this one.
class BillRepairCheckTest : public BillRegisterTest {
protected:
    BillRepairCheckTest()
    {
        check.search_every_book();
        const qint64 sound = bill(QStringLiteral("BILL000001"), QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 1, 30.0}});
        purchase::write_bill_journal(db(), sound);
    }

    // A bill whose journal's credits fall short of its debits.
    void add_unbalanced_bill(const QString& number = QStringLiteral("BILL000002"))
    {
        bill(number, QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 1, 30.0}});
        book.add_journal(QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 30, 0}, {PurchaseBook::creditors(), 0, 25}},
                         number);
    }
    // Goes with add_unbalanced_bill: the 30 is that bill's total, so a change to the amount there
    // has to be made here too.
    static QStringList mended(const QString& number)
    {
        return {QStringLiteral("2000 30.0 0.0 Expense: ") + number, QStringLiteral("6000 0.0 30.0 Creditor: ") + number};
    }

    purchase::BillRepairCheck check;
};

TEST_F(BillRepairCheckTest, ABookTheSearchesFoundSoundIsNotReadAgainByTheLoad)
{
    check.start(book.shared());
    ASSERT_TRUE(check.started());
    // Waiting settles the race: the searches have finished and nothing was written since, so their
    // answer still fits the book and the load can use it.
    check.wait();
    std::optional<purchase::BillRepairReport> report;
    const QStringList statements = statements_during(db(), [&] { report = check.repair_once(db()); });
    ASSERT_TRUE(report.has_value()) << "the repairs count as run";
    EXPECT_EQ(report->posted + report->notes_moved + report->rebuilt_short + report->rebuilt_unbalanced, 0);
    // The fragment matches journal_entries and journal_entry_lines alike, so a read of either
    // table by the load would turn up here.
    EXPECT_TRUE(statements.filter(QStringLiteral("journal_entr")).isEmpty()) << statements.join('\n').toStdString();
    EXPECT_FALSE(purchase::bill_repairs_due(db()));
    // The first call counted as this opening's pass even though it had nothing to mend, so the
    // second returns no report at all, not a report of zeros.
    EXPECT_FALSE(check.repair_once(db()).has_value()) << "once per opening";
}

// Whatever the searches found or however far they got, a damaged book is repaired by the load,
// before it returns: found damaged, damaged after the searches began, or loaded before they answered.
TEST_F(BillRepairCheckTest, ADamagedBookIsRepairedByTheLoadHoweverTheSearchesWent)
{
    // Looks at the journal as soon as repair_once returns, because the load must not show rows
    // before the repair is done. A failed ASSERT leaves only this lambda, so the cases after it
    // still run.
    const auto repaired_by_load = [this](const QString& number) {
        const std::optional<purchase::BillRepairReport> report = check.repair_once(db());
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->rebuilt_unbalanced, 1);
        EXPECT_EQ(book.journal_text(number), mended(number));
        // A new connection: the repairs are due again.
        db().close();
        // If the repairs were not due again, the next case would get no report and would test
        // nothing.
        ASSERT_TRUE(purchase::bill_repairs_due(db()));
    };
    {
        SCOPED_TRACE("found damaged");
        add_unbalanced_bill(QStringLiteral("BILL000002"));
        check.start(book.shared());
        check.wait();
        repaired_by_load(QStringLiteral("BILL000002"));
    }
    {
        SCOPED_TRACE("damaged after the searches");
        check.start(book.shared());
        check.wait();
        // The book was sound when it was searched, so the findings know nothing of this bill. A
        // load that trusted them would leave its journal at 30 against 25.
        add_unbalanced_bill(QStringLiteral("BILL000003"));
        repaired_by_load(QStringLiteral("BILL000003"));
    }
    {
        SCOPED_TRACE("loaded before they answered, or after");
        add_unbalanced_bill(QStringLiteral("BILL000004"));
        check.start(book.shared());
        // There is no wait before this call on purpose. Which side finishes first can change from
        // run to run, and the checks pass only if the book is repaired either way.
        repaired_by_load(QStringLiteral("BILL000004"));
    }
}

// Each repair's search counts: a bill without a journal, a debit note's debit on 2000, a short
// journal and an unbalanced one.
TEST_F(BillRepairCheckTest, TheSearchesFindWhatEachRepairWouldMend)
{
    // The starting point has to need no repair, or the cases below would pass whatever damage they
    // did.
    EXPECT_FALSE(purchase::bill_postings_need_repair(db()));
    const struct {
        const char* damage;
        std::function<void()> make;
    } cases[] = {
        {"a bill without a journal",
         [this] { bill(QStringLiteral("BILL000009"), QStringLiteral("2025-03-09"), {{PurchaseBook::rent(), 1, 5.0}}); }},
        {"a debit note's debit on 2000",
         [this] {
             book.add_journal(QStringLiteral("2025-03-09"), {{QStringLiteral("2000"), 5, 0}, {PurchaseBook::rent(), 0, 5}},
                              QStringLiteral("DN-0009"));
         }},
        {"a short journal",
         [this] {
             // The updates name no journal, but the book holds only the one from the constructor.
             // Its 30 becomes 20 on both sides, so it stays balanced and is short of the bill.
             db().execute(QStringLiteral("UPDATE journal_entry_lines SET debit = 20 WHERE debit > 0"));
             db().execute(QStringLiteral("UPDATE journal_entry_lines SET credit = 20 WHERE credit > 0"));
         }},
        {"an unbalanced journal", [this] { add_unbalanced_bill(); }},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.damage);
        // Left uncommitted, so that each case starts from the sound book.
        TransactionScope scope(db());
        damage.make();
        // The search has to run on the connection that made the damage: a separate one would not
        // see uncommitted rows and would find the book sound.
        EXPECT_TRUE(purchase::bill_postings_need_repair(db()));
    }
}

// ---- Rows and the shown status ---------------------------------------------------------------

TEST(ShownBillStatusTest, FollowsTheRegistersTable)
{
    // Fixed, so that the due dates in the table stay before, on or after today whenever the test
    // is run.
    const QDate today(2025, 6, 1);
    struct Case {
        const char* stored;
        double paid;
        double debited;
        double balance;
        const char* due;
        const char* po;
        const char* shown;
        purchase::BillStatusTone tone;
    };
    using Tone = purchase::BillStatusTone;
    // Settled needs more than a zero balance: Outstanding with nothing paid or debited stays
    // Outstanding, or Overdue once late, while Draft with the same figures shows Paid. A balance
    // of 0.005 or -20 counts as cleared. A bill due on 2025-05-31 is late on 1 June, and one due
    // that day is not. Overdue replaces even a status such as Archived, a date that cannot be read
    // is not late, and an empty status shows as Draft. The order number is added after an arrow
    // and leaves the tone alone.
    const Case cases[] = {
        {"Outstanding", 60, 40, 0, "2025-05-01", "", "Paid/DN", Tone::Settled},
        {"Outstanding", 0, 100, 0.005, "2025-05-01", "", "Debit Note Applied", Tone::Settled},
        {"Outstanding", 100, 0, 0, "2025-05-01", "", "Paid", Tone::Settled},
        {"Draft", 0, 0, 0, "2025-05-01", "", "Paid", Tone::Settled},
        {"Outstanding", 0, 0, 0, "2025-07-01", "", "Outstanding", Tone::Plain},
        {"Outstanding", 0, 0, 0, "2025-05-01", "", "Overdue", Tone::Overdue},
        {"Outstanding", 40, 0, 60, "2025-05-31", "", "Partially Paid (Overdue)", Tone::Overdue},
        {"Outstanding", 40, 0, 60, "2025-06-01", "", "Partially Paid", Tone::Plain},
        {"Outstanding", 40, 10, 50, "2025-07-01", "", "Partially Paid/DN", Tone::Plain},
        {"Outstanding", 0, 10, 90, "2025-07-01", "", "Partially Credited", Tone::Plain},
        {"Archived", 0, 0, 90, "2025-07-01", "", "Archived", Tone::Plain},
        {"Archived", 0, 0, 90, "2025-05-01", "", "Overdue", Tone::Overdue},
        {"", 0, 0, 90, "not a date", "", "Draft", Tone::Plain},
        {"Outstanding", 0, 0, 90, "2025-05-01", "PO000001", "Overdue ← PO000001", Tone::Overdue},
        {"Outstanding", 120, 0, -20, "2025-05-01", "", "Paid", Tone::Settled},
    };
    for (const Case& c : cases) {
        const purchase::ShownBillStatus shown =
            purchase::shown_bill_status(QString::fromUtf8(c.stored), c.paid, c.debited, c.balance,
                                        QString::fromUtf8(c.due), QString::fromUtf8(c.po), today);
        EXPECT_EQ(shown.text, QString::fromUtf8(c.shown)) << c.stored << " " << c.balance << " " << c.due;
        EXPECT_EQ(shown.tone, c.tone) << c.shown;
    }
}

TEST_F(BillRegisterTest, RowsCountPaymentsAndCountedNotesOnlyAndShowTheCurrencySign)
{
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    const qint64 paid = bill(QStringLiteral("BILL000001"), QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 1, 100.0}});
    book.add_payment(paid, QStringLiteral("PAY-00001"), QStringLiteral("2025-03-05"), 60.0, bank);
    book.add_debit_note(paid, QStringLiteral("DN-00001"), QStringLiteral("2025-03-06"), 40.0, PurchaseBook::rent());
    // Of the four notes only the first counts. The Draft, the Reversed and the one added with a
    // final true are left out, so 60 paid and 40 noted clear the 100 exactly; counting any of the
    // others would take the balance below zero.
    book.add_debit_note(paid, QStringLiteral("DN-00002"), QStringLiteral("2025-03-06"), 5.0, PurchaseBook::rent(),
                        QStringLiteral("Draft"));
    book.add_debit_note(paid, QStringLiteral("DN-00003"), QStringLiteral("2025-03-06"), 5.0, PurchaseBook::rent(),
                        QStringLiteral("Reversed"));
    book.add_debit_note(paid, QStringLiteral("DN-00004"), QStringLiteral("2025-03-06"), 5.0, PurchaseBook::rent(),
                        QStringLiteral("Applied"), true);
    const purchase::BillRow row = row_of(paid);
    EXPECT_DOUBLE_EQ(row.paid_amount, 60.0);
    EXPECT_DOUBLE_EQ(row.noted, 40.0);
    EXPECT_DOUBLE_EQ(row.balance, 0.0);
    EXPECT_EQ(row.shown.text, QStringLiteral("Paid/DN"));
    EXPECT_EQ(row.party_code, QStringLiteral("SUP001"));
    EXPECT_EQ(row.symbol, QStringLiteral("£"));

    book.add_rate(QStringLiteral("ZAR"), QStringLiteral("2025-01-01"), 0.05);
    // With no symbol stored, the row falls back to the currency's code, so the amount is not shown
    // without any sign of its currency.
    db().execute(QStringLiteral("UPDATE currencies SET symbol = NULL WHERE code = 'ZAR'"));
    const qint64 rand = bill(QStringLiteral("BILL000002"), QStringLiteral("2025-02-01"), {{PurchaseBook::rent(), 1, 7.0}},
                             gbp, QStringLiteral("ZAR"));
    EXPECT_EQ(row_of(rand).symbol, QStringLiteral("ZAR"));
    const QVector<purchase::BillRow> rows = purchase::load_bill_rows(db(), QDate(2025, 6, 1));
    ASSERT_EQ(rows.size(), 2);
    // This bill was added second but is dated a month earlier, so its place comes from the date
    // and not from its id.
    EXPECT_EQ(rows.first().id, rand) << "oldest bill date first";
}

// The register sorts as SQLite's ORDER BY bill_date, id would, whatever the dates hold, and each
// bill's payments add up as SQLite's SUM adds them.
TEST_F(BillRegisterTest, TheRegisterIsInTheOrderOfItsDatesAsStoredWithItsPaymentsSummed)
{
    // Among the texts the order goes character by character: "2025-03-01" comes before "2025-3-1",
    // and "31/01/2025" after both. The two equal dates fall back to the id. Numbers are mixed in
    // as well, so the expected order is asked of SQLite below and not written out by hand.
    const QVariant dates[] = {QStringLiteral("2025-03-01"), QStringLiteral("2024-12-31"), QStringLiteral(""),
                              20250101,                     QStringLiteral("2025-03-01"), QStringLiteral("31/01/2025"),
                              9.5,                          QStringLiteral("2025-3-1")};
    int n = 0;
    for (const QVariant& date : dates) {
        const qint64 id = bill(QStringLiteral("BILL%1").arg(++n, 6, 10, QLatin1Char('0')), QStringLiteral("2025-01-01"),
                               {{PurchaseBook::rent(), 1, 10.0 * n}});
        // The bill is created with a proper date and changed afterwards, straight in the table, so
        // that the odd values are the ones the register has to read.
        db().execute(QStringLiteral("UPDATE purchase_bills SET bill_date = ? WHERE id = ?"), {date, id});
        // 0.1, 0.2 and 0.7 have no exact binary form, so the last digits of the sum depend on how
        // the amounts are added.
        for (double amount : {0.1, 0.2, 0.7 * n})
            db().execute(QStringLiteral("INSERT INTO purchase_payments (payment_number, bill_id, supplier_id, "
                                        "payment_date, amount) VALUES (?, ?, ?, '2025-04-01', ?)"),
                         {QStringLiteral("PAY-%1-%2").arg(n).arg(amount), id, gbp, amount});
    }
    QVector<qint64> expected;
    QHash<qint64, double> paid;
    for (const Record& row : db().query(QStringLiteral(
             "SELECT b.id, (SELECT SUM(amount) FROM purchase_payments p WHERE p.bill_id = b.id) AS paid "
             "FROM purchase_bills b ORDER BY b.bill_date, b.id"))) {
        expected.append(row.value(QStringLiteral("id")).toLongLong());
        paid.insert(expected.last(), row.value(QStringLiteral("paid")).toDouble());
    }
    QVector<qint64> listed;
    for (const purchase::BillRow& row : purchase::load_bill_rows(db(), QDate(2025, 6, 1))) {
        listed.append(row.id);
        // Compares exactly, where EXPECT_DOUBLE_EQ would forgive a difference in the last digits,
        // because the sum has to be the very one SQLite's SUM gives.
        EXPECT_EQ(row.paid_amount, paid.value(row.id)) << row.number.toStdString();
    }
    EXPECT_EQ(listed, expected);
}

TEST_F(BillRegisterTest, AMissingAttachmentLeavesItsPathStored)
{
    QTemporaryDir dir;
    const QString there = dir.filePath(QStringLiteral("bill.pdf"));
    QFile file(there);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed with nothing written to it: an empty file is enough, since only its
    // existence is asked about.
    file.close();
    const qint64 with_file = bill(QStringLiteral("BILL000001"), QStringLiteral("2025-03-01"), {});
    const qint64 gone = bill(QStringLiteral("BILL000002"), QStringLiteral("2025-03-01"), {});
    db().execute(QStringLiteral("UPDATE purchase_bills SET attachment_path = ? WHERE id = ?"), {there, with_file});
    db().execute(QStringLiteral("UPDATE purchase_bills SET attachment_path = '/nowhere/gone.pdf' WHERE id = ?"), {gone});
    EXPECT_TRUE(row_of(with_file).attachment_exists);
    EXPECT_FALSE(row_of(gone).attachment_exists);
    // Two loads have passed over this row by now. The missing file shows only in the row's flag,
    // and the load does not clear the path in the table.
    EXPECT_EQ(book.bill(gone).value(QStringLiteral("attachment_path")).toString(), QStringLiteral("/nowhere/gone.pdf"));
}

// ---- Filters and the running total -----------------------------------------------------------

TEST_F(BillRegisterTest, FiltersKeepWhatTheirTestsSay)
{
    bill(QStringLiteral("BILL000001"), QStringLiteral("2024-03-15"), {{PurchaseBook::rent(), 1, 100.0}});
    const qint64 near = bill(QStringLiteral("BILL000002"), QStringLiteral("2024-04-01"), {{PurchaseBook::rent(), 1, 100.0}});
    // Less than a penny above 100, to try the tolerance of the "=" test further down.
    db().execute(QStringLiteral("UPDATE purchase_bills SET total = 100.009 WHERE id = ?"), {near});
    bill(QStringLiteral("BILL000003"), QStringLiteral("2025-01-01"), {{PurchaseBook::rent(), 1, 250.0}}, usd,
         QStringLiteral("USD"));
    const QVector<purchase::BillRow> rows = purchase::load_bill_rows(db(), QDate(2025, 6, 1));
    // Writes the kept rows as the last digits of their numbers, so "12" means BILL000001 and
    // BILL000002 in that order. filter_bill_rows returns positions in rows, not bill ids, so the
    // result is only good for the same list.
    auto numbers = [&rows](const purchase::BillFilter& filter) {
        QStringList kept;
        for (int i : purchase::filter_bill_rows(rows, filter))
            kept << rows.at(i).number.right(1);
        return kept.join(QString());
    };
    purchase::BillFilter filter;
    EXPECT_EQ(numbers(filter), QStringLiteral("123"));
    // The blanks around the text are ignored, and part of a date is enough to match.
    filter.search = QStringLiteral(" 2024-03 ");
    EXPECT_EQ(numbers(filter), QStringLiteral("1"));
    filter.search = QStringLiteral("15/03/2024");
    EXPECT_EQ(numbers(filter), QString()) << "the stored date is searched, not the shown one";
    // Found through the supplier's name, Yankee Parts, whatever the letter case.
    filter.search = QStringLiteral("yankee");
    EXPECT_EQ(numbers(filter), QStringLiteral("3"));
    filter.search.clear();

    filter.total = {true, QStringLiteral("="), 100.0};
    EXPECT_EQ(numbers(filter), QStringLiteral("12")) << "within 0.01";
    filter.total = {true, QStringLiteral(">"), 0.0};
    EXPECT_EQ(numbers(filter), QStringLiteral("123")) << "0 filters nothing";
    filter.total = {true, QStringLiteral("<"), 200.0};
    EXPECT_EQ(numbers(filter), QStringLiteral("12"));
    // Back to the default, which tests nothing, so that the balance is tried alone.
    filter.total = {};
    filter.balance = {true, QStringLiteral(">"), 200.0};
    EXPECT_EQ(numbers(filter), QStringLiteral("3"));
    filter.balance = {};

    filter.date_from = QStringLiteral("2024-03-16");
    filter.date_to = QStringLiteral("2024-12-31");
    EXPECT_EQ(numbers(filter), QStringLiteral("123")) << "dates count only while filters are enabled";
    filter.filters_enabled = true;
    // The other two lie one day outside the range, at 2024-03-15 and 2025-01-01, so a bound that
    // is off by a day would let one of them in.
    EXPECT_EQ(numbers(filter), QStringLiteral("2"));
}

TEST_F(BillRegisterTest, TheRunningTotalConvertsBillsAndTheirNotesAtEachBillsPostingRate)
{
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-01-01"), 0.8);
    // This later rate is there to catch a wrong choice of date. The dollar bill of 1 February
    // takes 0.8, while its note of 2 March would take 0.5 if it went by its own date and come to
    // 10 pounds, not 16.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-03-01"), 0.5);
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    const qint64 home = bill(QStringLiteral("BILL000001"), QStringLiteral("2025-02-01"), {{PurchaseBook::rent(), 1, 100.0}});
    book.add_payment(home, QStringLiteral("PAY-00001"), QStringLiteral("2025-02-05"), 30.0, bank);
    const qint64 dollars = bill(QStringLiteral("BILL000002"), QStringLiteral("2025-02-01"),
                                {{PurchaseBook::rent(), 1, 200.0}}, usd, QStringLiteral("USD"));
    const qint64 note = book.add_debit_note(dollars, QStringLiteral("DN-00001"), QStringLiteral("2025-03-02"), 20.0,
                                            PurchaseBook::rent());
    db().execute(QStringLiteral("UPDATE purchase_debit_notes SET currency = 'USD' WHERE id = ?"), {note});
    book.add_debit_note(dollars, QStringLiteral("DN-00002"), QStringLiteral("2025-03-02"), 20.0, PurchaseBook::rent(),
                        QStringLiteral("Draft"));

    // There is no bill 999: it is counted among the ticked ids but adds nothing to the amounts.
    const purchase::BillSelectionTotals totals = purchase::bill_selection_totals(db(), {home, dollars, 999});
    EXPECT_EQ(totals.count, 3) << "the count is the ticked ids";
    EXPECT_DOUBLE_EQ(totals.total, 100.0 + 160.0);
    EXPECT_DOUBLE_EQ(totals.paid, 30.0);
    EXPECT_DOUBLE_EQ(totals.debit_notes, 16.0) << "the note at its bill's 0.8, as it clears it";
    // The balance is worked out from the other three: 260 - 30 - 16 = 214. The draft note is left
    // out here too.
    EXPECT_EQ(purchase::bill_selection_text(totals, purchase::home_sign_for_totals(db())),
              QStringLiteral("Selected: 3 bill(s) | Total: £260.00 | Paid: £30.00 | Debit Notes: £16.00 | "
                             "Balance: £214.00"));

    // Each bill counts as the pounds it shows: three of $100.01 at 0.5 are £50.01 each.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-04-01"), 0.5);
    // One bill is 100.01 * 0.5 = 50.005, shown as 50.01, and three of those make 150.03.
    // Converting the dollars in one sum would give 300.03 * 0.5 = 150.015, which no longer matches
    // the rows on the screen.
    QSet<qint64> halves;
    for (int i = 1; i <= 3; ++i)
        halves.insert(bill(QStringLiteral("BILL00001%1").arg(i), QStringLiteral("2025-04-01"),
                           {{PurchaseBook::rent(), 1, 100.01}}, usd, QStringLiteral("USD")));
    EXPECT_EQ(purchase::bill_selection_text(purchase::bill_selection_totals(db(), halves), QStringLiteral("£")),
              QStringLiteral("Selected: 3 bill(s) | Total: £150.03 | Paid: £0.00 | Debit Notes: £0.00 | "
                             "Balance: £150.03"));
}

}  // namespace

// The searches may run ahead on a thread and the writes later, on the book as it was searched:
// what gets written is what the repairs write when they search for themselves, on a book needing
// every kind of repair, some of it in a closed period.
TEST_F(BillRegisterTest, WritingWhatTheSearchesFoundEqualsRepairingAtOnce)
{
    book.close_year(QStringLiteral("2024-12-31"));
    // Every ninth bill falls in the closed year, six of the 60, which leaves 54 to post. One pass
    // takes 50 of them, and the other four are what the last check of this test finds.
    for (int i = 1; i <= 60; ++i)
        bill(QStringLiteral("BILL%1").arg(i, 6, 10, QLatin1Char('0')), i % 9 == 0 ? QStringLiteral("2024-11-01")
                                                                                  : QStringLiteral("2025-03-01"),
             {{PurchaseBook::rent(), 1, 10.0 + i}});
    bill(QStringLiteral("BILL000061"), QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 1, 50.0}});
    book.add_journal(QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 20, 0}, {PurchaseBook::creditors(), 0, 20}},
                     QStringLiteral("BILL000061"));
    bill(QStringLiteral("BILL000062"), QStringLiteral("2025-03-03"), {{PurchaseBook::rent(), 1, 30.0}});
    book.add_journal(QStringLiteral("2025-03-03"), {{PurchaseBook::rent(), 30, 0}, {PurchaseBook::creditors(), 0, 25}},
                     QStringLiteral("BILL000062"));
    book.add_journal(QStringLiteral("2025-03-05"), {{QStringLiteral("2000"), 12, 0}, {PurchaseBook::purchases(), 0, 12}},
                     QStringLiteral("DN-00001"));
    QTemporaryDir folder;
    const QString copy_path = folder.filePath(QStringLiteral("copy.db"));
    // Copied after all the damage is in and before either repair, so both books start with the
    // same bills and journals and any later difference comes from the repairs.
    db().execute(QStringLiteral("VACUUM INTO ?"), {copy_path});
    DatabaseService copy(QStringLiteral("copy.db"), folder.path());

    // Searched before anything is written. The repair of db() that follows touches the other book,
    // so these findings still fit the copy when they are used.
    const std::shared_ptr<const purchase::BillRepairFindings> found = purchase::find_bill_repairs(copy);
    EXPECT_TRUE(purchase::bill_repairs_needed(*found));
    ConsoleCapture console;
    const purchase::BillRepairReport at_once = purchase::repair_bill_postings(db());
    const QStringList said_at_once = console.lines();
    const purchase::BillRepairReport from_found = purchase::repair_bill_postings(copy, *found);
    // One capture gathers the messages of both runs, so the second run's are the lines after those
    // of the first.
    const QStringList said_from_found = console.lines().mid(said_at_once.size());

    EXPECT_EQ(at_once.posted, 50);
    EXPECT_EQ(at_once.notes_moved, 1);
    EXPECT_EQ(at_once.rebuilt_short, 1);
    EXPECT_EQ(at_once.rebuilt_unbalanced, 1);
    // std::tie compares the four counts as one, so a repair missed in one kind cannot be made up
    // for by an extra one in another, as it could in a sum.
    EXPECT_EQ(std::tie(from_found.posted, from_found.notes_moved, from_found.rebuilt_short, from_found.rebuilt_unbalanced),
              std::tie(at_once.posted, at_once.notes_moved, at_once.rebuilt_short, at_once.rebuilt_unbalanced));
    EXPECT_EQ(said_from_found, said_at_once);
    // The same rows; when each was written (created_at, updated_at) is the clock's, not the repairs'.
    EXPECT_EQ(testing_support::book_rows(copy), testing_support::book_rows(db()));
    EXPECT_TRUE(purchase::bill_repairs_needed(*purchase::find_bill_repairs(copy))) << "four bills wait for the next load";
}
