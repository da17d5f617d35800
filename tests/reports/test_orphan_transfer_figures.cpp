// The orphan repair and the banking check on older books whose transfer lines carry no link:
// a standing line belongs to a journal only where the figures prove it, the banking check says
// so where they cannot, and the verification offers only what the repair then does.
#include "services/banking/bank_transfer.h"
#include "services/reports/bank_agreement.h"
#include "services/reports/ledger_repairs.h"
#include "services/reports/system_verification.h"

#include "support/purchase_book.h"

#include "net/exchange_rate_service.h"
#include "storage/database.h"

#include <QDate>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testing_support::PurchaseBook;

namespace {

const QString kEuroCode = QStringLiteral("5040");
const QString kDepositCode = QStringLiteral("5050");

// Pounds current, savings and deposit (5050) accounts, a euro account (5040) and a dollar
// account (5030); the rates of March are 0.85 to the euro and 0.80 to the dollar.
class OlderTransferFiguresTest : public ::testing::Test {
public:
    void SetUp() override
    {
        book.add_account(kEuroCode, "Euro Account", "Bank & Cash");
        current = book.add_bank_account("Current", PurchaseBook::current_account());
        savings = book.add_bank_account("Savings", PurchaseBook::savings_account());
        euro = book.add_bank_account("Euro", kEuroCode, "EUR");
        dollar = book.add_bank_account("Dollar", PurchaseBook::dollar_account(), "USD");
        book.add_account(kDepositCode, "Deposit Account", "Bank & Cash");
        deposit = book.add_bank_account("Deposit", kDepositCode);
        book.add_rate("EUR", "2025-03-01", 0.85);
        book.add_rate("USD", "2025-03-01", 0.80);
    }

    struct Made {
        qint64 journal = 0;
        qint64 sent = 0;
        qint64 received = 0;
    };

    // A transfer as the program makes it, with the program's own text, its lines then left
    // without their link as an older version kept them.
    Made transfer(qint64 from, qint64 to, double amount, const QString& rate, const QString& date)
    {
        const qint64 journal = book.add_transfer(from, to, amount, date, QString(), rate);
        Made made{journal, line_of(journal, from), line_of(journal, to)};
        book.db().execute("UPDATE bank_transactions SET transfer_journal_id = NULL WHERE transfer_journal_id = ?",
                          {journal});
        return made;
    }

    qint64 line_of(qint64 journal, qint64 account)
    {
        return book.db()
            .query("SELECT id FROM bank_transactions WHERE transfer_journal_id = ? AND bank_account_id = ?",
                   {journal, account})
            .first()
            .value("id")
            .toLongLong();
    }

    void delete_lines(const Made& made)
    {
        book.db().execute("DELETE FROM bank_transactions WHERE id IN (?, ?)", {made.sent, made.received});
    }
    void delete_line(qint64 line) { book.db().execute("DELETE FROM bank_transactions WHERE id = ?", {line}); }
    void move_lines(const Made& made, const QString& date)
    {
        book.db().execute("UPDATE bank_transactions SET transaction_date = ? WHERE id IN (?, ?)",
                          {date, made.sent, made.received});
    }
    void describe_journal(qint64 journal, const QString& description)
    {
        book.db().execute("UPDATE journal_entries SET description = ? WHERE id = ?", {description, journal});
    }
    // A later rate update stores the rates of `date` again, as fetched then.
    void store_rates_again(const QDate& date, double euro_rate, double dollar_rate)
    {
        ExchangeRateService rates(std::shared_ptr<DatabaseService>(&book.db(), [](DatabaseService*) {}));
        ASSERT_TRUE(rates.manual_override_rate("EUR", euro_rate, date).success);
        ASSERT_TRUE(rates.manual_override_rate("USD", dollar_rate, date).success);
    }
    // Empty for a journal that is gone.
    QString reference_of(qint64 journal)
    {
        const Records rows = book.db().query("SELECT reference FROM journal_entries WHERE id = ?", {journal});
        return rows.isEmpty() ? QString() : rows.first().value("reference").toString();
    }
    bool journal_exists(qint64 journal)
    {
        return !book.db().query("SELECT 1 FROM journal_entries WHERE id = ?", {journal}).isEmpty();
    }

    reports::VerificationRecord verify() { return reports::verify_system(book.db(), "2025-01-01", "2025-12-31"); }

    static bool offers_orphan_repair(const reports::VerificationRecord& record)
    {
        for (const reports::VerificationRepairButton& button : reports::verification_repairs(record))
            if (button.repair == reports::VerificationRepair::FixOrphanInterbank)
                return true;
        return false;
    }

    // What the verification says, then what the repair does: it deletes exactly what the report
    // counted. Returns the repair's search.
    reports::RepairSearch verify_then_repair()
    {
        const reports::VerificationRecord record = verify();
        const reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());
        EXPECT_EQ(record.orphan_transfer_journals, found.ids);
        EXPECT_EQ(offers_orphan_repair(record), !found.ids.isEmpty());
        const QString text = reports::verification_report_text(record);
        if (found.ids.isEmpty())
            EXPECT_FALSE(text.contains("(use Fix Orphan Interbank Journals)")) << text.toStdString();
        else
            EXPECT_TRUE(text.contains("   ✗ Orphan interbank journals: " + QString::number(found.ids.size()) +
                                      " (use Fix Orphan Interbank Journals)"))
                << text.toStdString();
        EXPECT_EQ(reports::delete_orphan_interbank_journals(book.db(), found).done, found.ids.size());
        return found;
    }

    // The banking check after the repair: every bank agrees, or the report says which does not
    // and never reads as good.
    void expect_banking_truth(bool all_agree, const QStringList& shown_off = {})
    {
        const reports::VerificationRecord record = verify();
        const QString text = reports::verification_report_text(record);
        if (all_agree) {
            EXPECT_TRUE(text.contains("   ✓ Banking balances match GL")) << text.toStdString();
            for (const reports::BankAgreement& bank : reports::bank_agreement(book.db()))
                EXPECT_TRUE(bank.checked() && bank.agrees()) << bank.code.toStdString() << " " << bank.difference();
            return;
        }
        EXPECT_FALSE(text.contains("✓ Banking balances match GL")) << text.toStdString();
        EXPECT_FALSE(text.contains("SYSTEM INTEGRITY GOOD")) << text.toStdString();
        EXPECT_FALSE(record.integrity_good());
        for (const QString& shown : shown_off)
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
    }

    PurchaseBook book;
    qint64 current = 0;
    qint64 savings = 0;
    qint64 euro = 0;
    qint64 dollar = 0;
    qint64 deposit = 0;
};

// Two transfers from the euro to the dollar account: K, 300 EUR for 318.75 USD, whose lines are
// gone, and J, 100 EUR for 106.25 USD, whose lines stand; K was made first. A line is J's only
// where its figures say so; where they cannot tell J from K neither journal goes.
struct OlderPairCase {
    const char* name;
    std::function<void(OlderTransferFiguresTest&, const OlderTransferFiguresTest::Made& j,
                       const OlderTransferFiguresTest::Made& k)>
        change;
    const char* k_date;  // dd/mm/yyyy; J is of 10/03/2025
    bool k_deleted;
    // Texts the answer holds when nothing is deleted: the line and the journals it names.
    QStringList refused_names;
    QStringList banking_shown;  // what the report says of the banks afterwards, when they do not agree
};

void PrintTo(const OlderPairCase& c, std::ostream* out) { *out << c.name; }

class OlderPairTest : public OlderTransferFiguresTest, public ::testing::WithParamInterface<OlderPairCase> {};

TEST_P(OlderPairTest, TheJournalWhoseLinesStandIsNeverOfferedAndOneThatCannotBeToldApartStays)
{
    const OlderPairCase& c = GetParam();
    const Made k = transfer(euro, dollar, 300.0, "1.0625", c.k_date);
    delete_lines(k);
    const Made j = transfer(euro, dollar, 100.0, "1.0625", "10/03/2025");
    c.change(*this, j, k);

    const reports::RepairSearch found = verify_then_repair();

    EXPECT_FALSE(found.ids.contains(j.journal));
    EXPECT_TRUE(journal_exists(j.journal));
    EXPECT_EQ(!journal_exists(k.journal), c.k_deleted);
    if (c.k_deleted) {
        EXPECT_EQ(found.ids, QVector<qint64>({k.journal}));
        expect_banking_truth(true);
        return;
    }
    EXPECT_TRUE(found.ids.isEmpty());
    const QString answer = found.refused.join("\n");
    for (const QString& name : c.refused_names)
        EXPECT_TRUE(answer.contains(name)) << name.toStdString() << "\n" << answer.toStdString();
    // References of one second differ by a suffix: each is named with its date.
    EXPECT_TRUE(answer.contains(reference_of(j.journal) + " (")) << answer.toStdString();
    EXPECT_TRUE(answer.contains(reference_of(k.journal) + " (")) << answer.toStdString();
    const UserMessage box = reports::no_orphan_interbank_journals_message(found.closed, found.refused);
    EXPECT_NE(box.title, "Fixed");
    expect_banking_truth(false, c.banking_shown);
}

const QString kJEuroLine = "Euro, 12/03/2025, \"Transfer from Euro to Dollar\", -100.00 EUR";

INSTANTIATE_TEST_SUITE_P(
    OlderBooks, OlderPairTest,
    ::testing::Values(
        // 10/03's rates stored again at what was fetched later: J's lines are worth 86.00 and
        // 85.79 now, neither journal's figure, and either journal may be theirs.
        OlderPairCase{"RatesOfTheDayStoredAgain",
                      [](OlderTransferFiguresTest& t, const auto&, const auto&) {
                          t.store_rates_again(QDate(2025, 3, 10), 0.86, 0.8075);
                      },
                      "10/03/2025", false,
                      {"Euro, 10/03/2025, \"Transfer from Euro to Dollar\", -100.00 EUR"},
                      {"   ⚠ 5040: cannot be checked", "   ⚠ 5030: cannot be checked"}},
        // J's lines dated as the statement shows them, nearer K's day than J's.
        OlderPairCase{"LinesOnTheStatementsDate",
                      [](OlderTransferFiguresTest& t, const auto& j, const auto&) { t.move_lines(j, "2025-03-12"); },
                      "13/03/2025", true, {}, {}},
        OlderPairCase{"JournalTextChangedByAnOlderVersion",
                      [](OlderTransferFiguresTest& t, const auto& j, const auto&) {
                          t.describe_journal(j.journal, "Euros to dollars");
                      },
                      "10/03/2025", true, {}, {}},
        OlderPairCase{"StatementsDateAndTheRatesStoredAgain",
                      [](OlderTransferFiguresTest& t, const auto& j, const auto&) {
                          t.move_lines(j, "2025-03-12");
                          t.store_rates_again(QDate(2025, 3, 10), 0.86, 0.8075);
                      },
                      "13/03/2025", false, {kJEuroLine}, {"   ⚠ 5040: cannot be checked"}},
        // K's journal that of 100 EUR on 12/03, when the euro was 0.86 (86.00): J's euro line,
        // moved to 12/03, is worth K's figure at its own day's rate and J's at J's. Its dollar
        // line is J's alone, but the euro line may be either transfer's.
        OlderPairCase{"ALineTwoJournalsOfOtherFiguresProve",
                      [](OlderTransferFiguresTest& t, const auto& j, const auto& k) {
                          t.move_lines(j, "2025-03-12");
                          t.book.db().execute("UPDATE journal_entry_lines SET debit = CASE WHEN debit > 0 THEN 86 "
                                              "ELSE debit END, credit = CASE WHEN credit > 0 THEN 86 ELSE credit END "
                                              "WHERE journal_entry_id = ?",
                                              {k.journal});
                          t.book.add_rate("EUR", "2025-03-12", 0.86);
                      },
                      "12/03/2025", false, {kJEuroLine}, {}}),
    [](const ::testing::TestParamInfo<OlderPairCase>& info) { return std::string(info.param.name); });

// K, deposit to savings, both its lines gone; J, current to savings of the same 100.00, its
// current line gone and its savings line standing. That line fits a leg of each, so neither is
// shown to have lost every line: both stay (deleting either would leave the other's bank off for
// good once its year is closed), and each answer names the line and the other journal.
struct SharedLegCase {
    const char* name;
    bool k_first;  // K written first, so of the lower id
    const char* k_date;
    const char* j_line_date;  // J is of 10/03/2025
    bool euro;  // both to the euro account instead: 100.00 for 117.65 EUR
};

void PrintTo(const SharedLegCase& c, std::ostream* out) { *out << c.name; }

class SharedLegTest : public OlderTransferFiguresTest, public ::testing::WithParamInterface<SharedLegCase> {};

TEST_P(SharedLegTest, ALineTwoJournalsCouldOwnKeepsBothAndTheAnswerNamesItWithBoth)
{
    const SharedLegCase& c = GetParam();
    const qint64 to = c.euro ? euro : savings;
    const QString rate = c.euro ? "1.1765" : QString();
    Made k;
    Made j;
    for (const bool k_now : {c.k_first, !c.k_first}) {
        if (k_now) {
            k = transfer(deposit, to, 100.0, rate, c.k_date);
            delete_lines(k);
        } else {
            j = transfer(current, to, 100.0, rate, "10/03/2025");
            delete_line(j.sent);
        }
    }
    book.db().execute("UPDATE bank_transactions SET transaction_date = ? WHERE id = ?", {c.j_line_date, j.received});

    const reports::RepairSearch found = verify_then_repair();

    EXPECT_TRUE(found.ids.isEmpty());
    EXPECT_TRUE(journal_exists(k.journal));
    EXPECT_TRUE(journal_exists(j.journal));
    const QString line = (c.euro ? QStringLiteral("Euro, ") : QStringLiteral("Savings, ")) +
                         QDate::fromString(c.j_line_date, Qt::ISODate).toString("dd/MM/yyyy") +
                         (c.euro ? QStringLiteral(", \"Transfer from Current to Euro\", 117.65 EUR")
                                 : QStringLiteral(", \"Transfer from Current to Savings\", 100.00 GBP"));
    const QString k_name = reference_of(k.journal) + " (" + c.k_date + ")";
    const QString j_name = reference_of(j.journal) + " (10/03/2025)";
    ASSERT_EQ(found.refused.size(), 2) << found.refused.join("\n").toStdString();
    for (const QString& reason : found.refused) {
        const bool of_k = reason.startsWith(k_name + ": ");
        EXPECT_TRUE(of_k || reason.startsWith(j_name + ": ")) << reason.toStdString();
        EXPECT_TRUE(reason.contains("stands (" + line + ", which may as well be the line of " + (of_k ? j_name : k_name)))
            << reason.toStdString();
    }
    // The report lists both as left alone, and the closing box says nothing was deleted.
    const reports::VerificationRecord record = verify();
    EXPECT_EQ(record.orphan_count(), 0);
    EXPECT_EQ(record.orphans_left_alone, found.refused);
    const UserMessage box = reports::no_orphan_interbank_journals_message(found.closed, found.refused);
    EXPECT_EQ(box.title, "Nothing Deleted");
    for (const QString& reason : found.refused)
        EXPECT_TRUE(box.text.contains(reason)) << box.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    OlderBooks, SharedLegTest,
    ::testing::Values(SharedLegCase{"KFirstOnOneDay", true, "10/03/2025", "2025-03-10", false},
                      SharedLegCase{"JFirstOnOneDay", false, "10/03/2025", "2025-03-10", false},
                      SharedLegCase{"KNearerTheLine", false, "13/03/2025", "2025-03-13", false},
                      SharedLegCase{"KFartherFromTheLine", true, "12/03/2025", "2025-03-10", false},
                      SharedLegCase{"OnAForeignBank", true, "10/03/2025", "2025-03-10", true}),
    [](const ::testing::TestParamInfo<SharedLegCase>& info) { return std::string(info.param.name); });

// Seven transfers of 100.00 from current to savings whose lines are gone, beside one whose savings
// line alone stands: each of the eight could own that line, so none goes, and each answer names
// the first five others and counts the rest, however many transfers of that figure the book holds.
TEST_F(OlderTransferFiguresTest, ALineManyJournalsCouldOwnIsNamedWithTheFirstFiveAndACount)
{
    delete_line(transfer(current, savings, 100.0, QString(), "01/03/2025").sent);
    QStringList names;
    for (int day = 2; day <= 8; ++day) {
        const Made gone = transfer(current, savings, 100.0, QString(), QString("0%1/03/2025").arg(day));
        delete_lines(gone);
        names << reference_of(gone.journal) + QString(" (0%1/03/2025)").arg(day);
    }

    const reports::RepairSearch found = verify_then_repair();

    EXPECT_TRUE(found.ids.isEmpty());
    ASSERT_EQ(found.refused.size(), 8);
    const QString last = found.refused.last();
    EXPECT_TRUE(last.startsWith(names.last() + ": ")) << last.toStdString();
    EXPECT_TRUE(last.contains(names.at(3) + ", ... and 2 more journal(s))")) << last.toStdString();
    EXPECT_FALSE(last.contains(names.at(4))) << last.toStdString();
}

// A real orphan, current to savings 100.00 with both its lines gone, beside a whole transfer
// whose lines no leg of the orphan fits: it goes, and every bank then meets its register.
struct UnrelatedLinesCase {
    const char* name;
    qint64 OlderTransferFiguresTest::*from;
    qint64 OlderTransferFiguresTest::*to;
    double amount;
    const char* rate;
};

void PrintTo(const UnrelatedLinesCase& c, std::ostream* out) { *out << c.name; }

class UnrelatedLinesTest : public OlderTransferFiguresTest,
                           public ::testing::WithParamInterface<UnrelatedLinesCase> {};

TEST_P(UnrelatedLinesTest, AnOrphanBesideLinesItsFiguresDoNotProveGoes)
{
    const UnrelatedLinesCase& c = GetParam();
    const Made orphan = transfer(current, savings, 100.0, QString(), "10/03/2025");
    delete_lines(orphan);
    transfer(this->*c.from, this->*c.to, c.amount, c.rate, "10/03/2025");

    EXPECT_EQ(verify_then_repair().ids, QVector<qint64>({orphan.journal}));
    expect_banking_truth(true);
}

INSTANTIATE_TEST_SUITE_P(
    OlderBooks, UnrelatedLinesTest,
    ::testing::Values(
        UnrelatedLinesCase{"OfAnotherFigure", &OlderTransferFiguresTest::current, &OlderTransferFiguresTest::savings, 55.0, ""},
        UnrelatedLinesCase{"OnOtherBanks", &OlderTransferFiguresTest::deposit, &OlderTransferFiguresTest::euro, 100.0, "1.1765"},
        UnrelatedLinesCase{"TheOtherWay", &OlderTransferFiguresTest::savings, &OlderTransferFiguresTest::current, 100.0, ""}),
    [](const ::testing::TestParamInfo<UnrelatedLinesCase>& info) { return std::string(info.param.name); });

// A transfer of 100.00 whose lines are gone beside whole transfers of the same figure: their lines
// fit its legs too, but whichever of them owns those lines, deleting the one without lines leaves
// every bank equal to its register, so it goes (a figure that recurs month by month never keeps
// a lost transfer).
struct BesideWholeCase {
    const char* name;
    qint64 OlderTransferFiguresTest::*whole_from;
    QStringList whole_dates;
    bool twin;  // a whole transfer of the orphan's own day and banks
};

void PrintTo(const BesideWholeCase& c, std::ostream* out) { *out << c.name; }

class BesideWholeTransfersTest : public OlderTransferFiguresTest,
                                 public ::testing::WithParamInterface<BesideWholeCase> {};

TEST_P(BesideWholeTransfersTest, AnOrphanBesideWholeTransfersOfItsFigureGoes)
{
    const BesideWholeCase& c = GetParam();
    const Made orphan = transfer(deposit, savings, 100.0, QString(), "10/03/2025");
    delete_lines(orphan);
    for (const QString& date : c.whole_dates)
        transfer(this->*c.whole_from, savings, 100.0, QString(), date);

    const reports::RepairSearch found = verify_then_repair();

    // Twins of one day and banks cannot be told apart: either may go, never both.
    if (c.twin)
        EXPECT_EQ(found.ids.size(), 1);
    else
        EXPECT_EQ(found.ids, QVector<qint64>({orphan.journal}));
    expect_banking_truth(true);
}

INSTANTIATE_TEST_SUITE_P(
    OlderBooks, BesideWholeTransfersTest,
    ::testing::Values(BesideWholeCase{"OfTheSameBanksOnItsDay", &OlderTransferFiguresTest::deposit, {"10/03/2025"}, true},
                      BesideWholeCase{"FromAnotherBankOnItsDay", &OlderTransferFiguresTest::current, {"10/03/2025"}, false},
                      BesideWholeCase{"MonthByMonth", &OlderTransferFiguresTest::deposit,
                                      {"10/01/2025", "10/02/2025", "10/04/2025", "10/05/2025"}, false}),
    [](const ::testing::TestParamInfo<BesideWholeCase>& info) { return std::string(info.param.name); });

// Current to euro: K, 100.00 for 115.29 EUR (98.00 on the euro account, the rest an exchange
// loss), made first on 14/03 and its lines gone; J, 100.00 for 117.65 EUR (100.00), on 10/03,
// its lines moved to 13/03. The current line fits either; the euro line J's alone.
TEST_F(OlderTransferFiguresTest, LinesMovedNearerAnotherJournalOfTheirPoundsFigureStayTheirs)
{
    const Made k = transfer(current, euro, 100.0, "1.1529", "14/03/2025");
    delete_lines(k);
    const Made j = transfer(current, euro, 100.0, "1.1765", "10/03/2025");
    move_lines(j, "2025-03-13");

    const reports::RepairSearch found = verify_then_repair();

    EXPECT_EQ(found.ids, QVector<qint64>({k.journal}));
    EXPECT_TRUE(journal_exists(j.journal));
    expect_banking_truth(true);
}

// A euro line exactly its own transfer's figure, that transfer's journal since described
// otherwise and its current line gone; 579 days later a transfer of the line's text whose euro
// line is gone while a current line of its figure stands. Neither journal can go, and the euro
// line is never the later one's.
TEST_F(OlderTransferFiguresTest, ALineOfItsOwnJournalsFigureIsNeverGivenToAFarJournalOfItsText)
{
    book.add_rate("EUR", "2023-07-01", 0.85);
    book.add_rate("USD", "2023-07-01", 0.80);
    const Made own = transfer(euro, current, 50.0, "0.8500", "09/08/2023");
    describe_journal(own.journal, "Euros home");
    book.db().execute("DELETE FROM bank_transactions WHERE id = ?", {own.received});
    const Made far = transfer(euro, current, 100.0, "0.8500", "10/03/2025");
    book.db().execute("DELETE FROM bank_transactions WHERE id = ?", {far.sent});

    const reports::RepairSearch found = verify_then_repair();

    EXPECT_TRUE(found.ids.isEmpty());
    EXPECT_TRUE(journal_exists(own.journal));
    EXPECT_TRUE(journal_exists(far.journal));
    for (const QString& reason : found.refused) {
        if (reason.startsWith(reference_of(far.journal)))
            EXPECT_FALSE(reason.contains("-50.00 EUR")) << reason.toStdString();
    }
}

// A real orphan between the two pounds accounts, its lines gone, beside an uncoded 40.00
// "Interest" line on savings months later. Savings is off by 60.00 only: the journal stays, and
// the answer says which bank is off and by how much, not that the interest may be the transfer.
TEST_F(OlderTransferFiguresTest, ARefusalNamesNoLineThatCannotBeTheJournalsButTheBankAndHowFarOff)
{
    const Made orphan = transfer(current, savings, 100.0, QString(), "10/03/2025");
    delete_lines(orphan);
    book.add_bank_line(savings, "2025-07-15", 40.0, QVariant(), "Interest");

    const reports::RepairSearch found = verify_then_repair();

    EXPECT_TRUE(found.ids.isEmpty());
    ASSERT_EQ(found.refused.size(), 1);
    const QString reason = found.refused.first();
    EXPECT_FALSE(reason.contains("Interest")) << reason.toStdString();
    EXPECT_TRUE(reason.startsWith(reference_of(orphan.journal) + " (10/03/2025): ")) << reason.toStdString();
    EXPECT_TRUE(reason.contains("5020")) << reason.toStdString();
    EXPECT_TRUE(reason.contains("£60.00")) << reason.toStdString();
    EXPECT_TRUE(reason.contains("£100.00")) << reason.toStdString();
    const UserMessage box = reports::no_orphan_interbank_journals_message(found.closed, found.refused);
    EXPECT_EQ(box.title, "Nothing Deleted");
    EXPECT_TRUE(box.text.startsWith("No orphan interbank journal can be deleted.")) << box.text.toStdString();
    EXPECT_EQ(reports::no_orphan_interbank_journals_message(0).title, "No Orphans");

    // Once the interest has its own code, the journal is the orphan it is.
    reports::fix_missing_bank_nominal_codes(book.db());
    EXPECT_EQ(verify_then_repair().ids, QVector<qint64>({orphan.journal}));
    expect_banking_truth(true);
}

// The banking check values an unlinked euro line only at a journal whose figure proves it: with
// the day's rate stored again, the one journal of its day and text no longer does, and the bank
// cannot be checked; a line no journal could be is valued at its day's rate.
TEST_F(OlderTransferFiguresTest, AForeignBankWhoseTransferLineNoFigureProvesCannotBeChecked)
{
    const Made j = transfer(euro, savings, 100.0, "0.8500", "10/03/2025");
    EXPECT_TRUE(reports::verification_report_text(verify()).contains("   ✓ Banking balances match GL"));

    store_rates_again(QDate(2025, 3, 10), 0.86, 0.80);
    reports::VerificationRecord record = verify();
    QString text = reports::verification_report_text(record);
    EXPECT_TRUE(text.contains("   ⚠ 5040: cannot be checked: no transfer journal's figure proves its line (Euro, "
                              "10/03/2025, \"Transfer from Euro to Savings\", -100.00 EUR)"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("SYSTEM INTEGRITY GOOD")) << text.toStdString();
    EXPECT_FALSE(offers_orphan_repair(record));

    // With its journal gone, nothing else can be that line's: the ledger lacks it.
    book.db().execute("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?", {j.journal});
    book.db().execute("DELETE FROM journal_entries WHERE id = ?", {j.journal});
    text = reports::verification_report_text(verify());
    EXPECT_TRUE(text.contains("   ✗ 5040: GL=£0.00, Trans=-£86.00")) << text.toStdString();
}

}  // namespace
