/*
 * Checks interbank transfers at the service level: a TransferInput goes into make_transfer, and
 * the tests read back the outcome, the two register lines and the journal from a PurchaseBook
 * database. The fixture supplies two accounts, a ready-made input that tests adjust, and helpers
 * that turn stored rows into comparable lists. Other tests cover stored running balances,
 * refusals, rollback after a failed insert, and the rate proposed for a pair of currencies. The
 * clock is fixed because generated references are built from it.
 */
#include "support/database_dump.h"
#include "support/fake_https_client.h"
#include "support/purchase_book.h"

#include "core/app_clock.h"
#include "net/exchange_rate_service.h"
#include "services/banking/bank_register.h"
#include "services/banking/bank_transfer.h"
#include "storage/database.h"

#include <gtest/gtest.h>

using testing_support::FakeHttpsClient;
using testing_support::PurchaseBook;
using namespace banking;

namespace {

class BankTransferTest : public ::testing::Test {
protected:
    BankTransferTest()
    {
        // The five seconds matter: the generated reference carries the time to the second, so this
        // gives TRF-20240630120005.
        app_clock::set_now_function([] { return QDateTime(QDate(2024, 6, 30), QTime(12, 0, 5)); });
        current = book.add_bank_account("Current", PurchaseBook::current_account());
        savings = book.add_bank_account("Savings", PurchaseBook::savings_account());
    }
    ~BankTransferTest() override { app_clock::set_now_function({}); }

    DatabaseService& db() { return book.db(); }

    // Fills the fields as text the way a user types them, day first, so the date is 10 March 2024.
    // The rate of 1.0000 suits two accounts in one currency; tests across currencies replace
    // rate_text.
    TransferInput transfer(qint64 from, qint64 to, double amount, double charges = 0.0)
    {
        TransferInput input;
        input.from_account = from;
        input.to_account = to;
        input.date_text = "10/03/2024";
        input.amount = amount;
        input.charges = charges;
        input.rate_text = "1.0000";
        return input;
    }

    // Flattens each journal line to "code debit credit description" with two decimals, so a whole
    // journal is compared in one go, line order included. The description is filled in last, so a
    // percent sign in it cannot be taken for a placeholder.
    QStringList lines_of(const QString& reference)
    {
        QStringList lines;
        for (const Record& row : book.journal_lines(reference))
            lines << QString("%1 %2 %3 %4")
                         .arg(row.value("account_code").toString())
                         .arg(row.value("debit").toDouble(), 0, 'f', 2)
                         .arg(row.value("credit").toDouble(), 0, 'f', 2)
                         .arg(row.value("description").toString());
        return lines;
    }

    // Ordering by id gives the order of writing, not of transaction date, which is what lets a
    // test take last() as the newest line.
    QVector<double> amounts_of(qint64 account)
    {
        QVector<double> amounts;
        for (const Record& row : db().query("SELECT amount FROM bank_transactions WHERE bank_account_id = ? ORDER BY id",
                                            {account}))
            amounts << row.value("amount").toDouble();
        return amounts;
    }

    PurchaseBook book;
    qint64 current = 0;
    qint64 savings = 0;
};

TEST_F(BankTransferTest, ATransferWritesBothLinesAndOneBalancedJournal)
{
    const TransferOutcome outcome = make_transfer(db(), transfer(current, savings, 100));
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    // With no reference typed, one is made from the fixed clock.
    EXPECT_EQ(outcome.reference, "TRF-20240630120005");
    EXPECT_EQ(amounts_of(current), QVector<double>{-100.0});
    EXPECT_EQ(amounts_of(savings), QVector<double>{100.0});
    // Neither bank line carries the other bank's own code; both are coded 5001, and the link
    // between them is the journal id checked next.
    EXPECT_EQ(db().query("SELECT COUNT(*) AS n FROM bank_transactions WHERE nominal_code = '5001'").first().value("n").toInt(), 2);
    // Both lines carry the journal: what finds the three again as one.
    EXPECT_EQ(db().query("SELECT COUNT(*) AS n FROM bank_transactions WHERE transfer_journal_id = ?", {outcome.journal_id})
                  .first()
                  .value("n")
                  .toInt(),
              2);
    // The receiving bank is debited first and the sending bank credited last; a charge or exchange
    // line goes between them.
    EXPECT_EQ(lines_of(outcome.reference),
              QStringList({"5020 100.00 0.00 Transfer received from Current", "5010 0.00 100.00 Transfer to Savings"}));
    EXPECT_TRUE(outcome.message.startsWith("Interbank transfer completed successfully!\n\nFrom: Current\nTo: Savings\n"
                                           "Amount: £100.00\nBank Charges: £0.00\nJournal Reference: TRF-"));

    // Charges go to 2036 when the chart has it, else to the bank-charges account by name.
    const TransferOutcome charged = make_transfer(db(), transfer(current, savings, 100, 5));
    // The clock has not moved, so the plain reference is already taken and the second transfer
    // gets the suffix -2.
    EXPECT_EQ(charged.reference, "TRF-20240630120005-2");
    // The sender bears the charge: 100 + 5 leaves Current as 105.00, while the journal debits
    // 100.00 to Savings and 5.00 to charges.
    EXPECT_EQ(amounts_of(current), QVector<double>({-100.0, -105.0}));
    EXPECT_EQ(lines_of(charged.reference),
              QStringList({"5020 100.00 0.00 Transfer received from Current",
                           "3000 5.00 0.00 Bank charges for transfer from Current", "5010 0.00 105.00 Transfer to Savings"}));
    // From here the chart has 2036, so the next charge moves there from 3000.
    book.add_account("2036", "Bank Fees", "Admin Expenses");
    TransferInput typed = transfer(current, savings, 10, 1);
    typed.reference = "Savings move";
    const TransferOutcome named = make_transfer(db(), typed);
    // A typed reference keeps its words and gains the TRF- prefix, with no timestamp.
    EXPECT_EQ(named.reference, "TRF-Savings move");
    // Index 1 is the charge, between the receiving and the sending line.
    EXPECT_EQ(book.journal_lines(named.reference).at(1).value("account_code").toString(), "2036");
}

TEST_F(BankTransferTest, AcrossCurrenciesTheRateIsRequiredAndTheJournalBalances)
{
    book.add_rate("EUR", "2024-01-01", 0.86);
    book.add_rate("USD", "2024-01-01", 0.80);
    const qint64 euro = book.add_bank_account("Euro", PurchaseBook::dollar_account(), "EUR");
    book.add_account("5040", "Dollar Bank", "Bank & Cash");
    const qint64 dollar = book.add_bank_account("Dollar", "5040", "USD");

    // Rates for both currencies are stored, yet an empty rate is refused: make_transfer does not
    // fill one in itself.
    TransferInput no_rate = transfer(euro, current, 100);
    no_rate.rate_text = "";
    const TransferOutcome refused = make_transfer(db(), no_rate);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.title, "Validation Error");
    EXPECT_EQ(refused.message, "Please enter an exchange rate.");

    TransferInput to_pounds = transfer(euro, current, 100);
    to_pounds.rate_text = "0.8600";
    const TransferOutcome outcome = make_transfer(db(), to_pounds);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(amounts_of(current), QVector<double>{86.0});
    // The journal is in pounds on both sides. The typed rate equals the stored one, so 86.00 meets
    // 86.00 and no exchange line is needed.
    EXPECT_EQ(lines_of(outcome.reference),
              QStringList({"5010 86.00 0.00 Transfer received from Euro", "5030 0.00 86.00 Transfer to Current"}));

    // A tiny amount across two foreign currencies still balances to the penny.
    TransferInput tiny = transfer(euro, dollar, 0.15, 0.01);
    tiny.rate_text = "1.0750";
    const TransferOutcome small = make_transfer(db(), tiny);
    ASSERT_TRUE(small.ok);
    double debit = 0, credit = 0;
    for (const Record& row : book.journal_lines(small.reference)) {
        debit += row.value("debit").toDouble();
        credit += row.value("credit").toDouble();
    }
    // The tolerance absorbs floating-point noise from adding up, but is far too small to hide a
    // penny.
    EXPECT_NEAR(debit, credit, 1e-9);
}

TEST_F(BankTransferTest, AHomeCurrencyBankPostsWhatItsRegisterShowsAndTheExchangeAccountTheRest)
{
    book.add_rate("EUR", "2024-01-01", 0.8357);
    const qint64 euro = book.add_bank_account("Euro", PurchaseBook::dollar_account(), "EUR");
    // Each case types a rate that differs from the stored 0.8357, so the value sent and the value
    // received disagree in pounds. Account 2044 takes the difference on whichever side closes the
    // journal: 108.32 - 105.26 = 3.06 credited as a gain, 1000.00 - 727.03 = 272.97 debited as a
    // loss.
    const struct {
        const char* name;
        qint64 from;
        qint64 to;
        double amount;
        const char* rate;
        double received;        // on the receiving register
        QStringList journal;
    } cases[] = {
        // €125.95 is £105.26 at the day's rate; the pound account's register gets 125.95 x 0.86.
        {"euro to pounds", euro, current, 125.95, "0.8600", 108.32,
         {"5010 108.32 0.00 Transfer received from Euro", "2044 0.00 3.06 FX Gain on transfer to Current",
          "5030 0.00 105.26 Transfer to Current"}},
        // £1,000.00 at 0.8699685 arrives as whole cents: €869.97, worth £727.03 at the day's rate.
        {"pounds to euro", current, euro, 1000.0, "0.8699685", 869.97,
         {"5030 727.03 0.00 Transfer received from Current", "2044 272.97 0.00 FX Loss on transfer to Euro",
          "5010 0.00 1000.00 Transfer to Euro"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransferInput input = transfer(c.from, c.to, c.amount);
        input.rate_text = c.rate;
        const TransferOutcome outcome = make_transfer(db(), input);
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        // Current takes part in both cases and its lines add up over the loop, so only the newest
        // one is compared.
        EXPECT_DOUBLE_EQ(amounts_of(c.to).last(), c.received);
        EXPECT_EQ(lines_of(outcome.reference), c.journal);
    }
    // Current's ledger balance must equal the sum of its two register lines, 108.32 in and 1000.00
    // out, or -891.68. The far-off date keeps both transfers in range.
    EXPECT_NEAR(db().get_account_balance(PurchaseBook::current_account(), "2099-12-31"), 108.32 - 1000.0, 0.001);
}

TEST_F(BankTransferTest, ABackDatedTransferLeavesStoredBalancesAsTheRegisterShowsThem)
{
    // Both lines are dated April and written before the transfer, which the helper dates 10 March.
    // The transfer therefore lands ahead of them, and their stored running balances have to move:
    // down by 100 on Current, up by 100 on Savings.
    book.add_bank_line(current, "2024-04-01", 500, PurchaseBook::sales(), "Sale");
    book.add_bank_line(savings, "2024-04-02", 50, PurchaseBook::sales(), "Interest");
    ASSERT_TRUE(make_transfer(db(), transfer(current, savings, 100)).ok);
    for (const qint64 account : {current, savings}) {
        for (const RegisterLine& line : load_register(db(), account, {}).lines) {
            // Reads the balance column directly, since the point is that the stored figure agrees
            // with the one load_register gives for the same line.
            const double stored =
                db().query("SELECT balance FROM bank_transactions WHERE id = ?", {line.id}).first().value("balance").toDouble();
            EXPECT_DOUBLE_EQ(stored, line.balance) << line.description.toStdString();
        }
    }
}

TEST_F(BankTransferTest, RefusalsAndFailuresWriteNothing)
{
    // The year closes on 31 December 2023, and the closed case uses that very day: the closing
    // date itself counts as locked.
    book.close_year("2023-12-31");
    const qint64 uncoded = book.add_bank_account("Petty", QString());
    TransferInput closed = transfer(current, savings, 10);
    closed.date_text = "31/12/2023";
    TransferInput bad_date = transfer(current, savings, 10);
    // Well formed but not a real day, as February 2024 ends on the 29th.
    bad_date.date_text = "31/02/2024";
    const struct {
        TransferInput input;
        QString title;
        QString text;
    } cases[] = {
        {transfer(current, current, 10), "Validation Error", "From and To accounts must be different."},
        {transfer(current, savings, 0), "Validation Error", "Transfer amount must be greater than 0."},
        {transfer(current, uncoded, 10), "Missing CoA Codes", "Both bank accounts must have Chart of Accounts codes"},
        {closed, "Period Locked", "Transfer date falls in a locked period."},
        {bad_date, "Invalid Date", "Please enter a valid date"},
    };
    const QString before = testing_support::dump_database(db());
    for (const auto& c : cases) {
        const TransferOutcome outcome = make_transfer(db(), c.input);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.title, c.title);
        // Only the start of the message is compared, so a refusal may go on with further detail.
        EXPECT_TRUE(outcome.message.startsWith(c.text)) << outcome.message.toStdString();
    }
    // The book holds three accounts here, so the list is cut to one to reach the refusal for too
    // few.
    EXPECT_EQ(transfer_refusal(load_transfer_accounts(db()).mid(0, 1))->title, "Insufficient Accounts");

    // The trigger lets the sending line of -10 through and aborts on the receiving line of 10, so
    // the transfer fails partway through its writes.
    db().execute("CREATE TRIGGER fail_second_row BEFORE INSERT ON bank_transactions WHEN NEW.amount > 0 "
                 "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    // Dumped again once the trigger exists, so that the comparison after the failed transfer shows
    // nothing but what the transfer itself left behind.
    const QString with_trigger = testing_support::dump_database(db());
    const TransferOutcome failed = make_transfer(db(), transfer(current, savings, 10));
    EXPECT_EQ(failed.message, "Failed to process transfer:\ninjected failure");
    EXPECT_EQ(testing_support::dump_database(db()), with_trigger);
    EXPECT_NE(before, with_trigger);
}

TEST_F(BankTransferTest, TheRateProposalComesFromStoredRatesTheServiceOrTheCrossRate)
{
    book.add_rate("EUR", "2024-01-01", 0.86);
    book.add_rate("USD", "2024-01-01", 0.80);
    // Rates are stored as pounds per unit of foreign currency, so going from pounds to euro takes
    // the inverse: 1 / 0.86, about 1.1628.
    EXPECT_NEAR(*suggested_transfer_rate(db(), nullptr, "GBP", "EUR", QDate(2024, 3, 1)), 1 / 0.86, 1e-12);
    // Between two foreign currencies the rate goes through the pound: 0.86 / 0.80 = 1.075 dollars
    // to the euro.
    EXPECT_NEAR(*suggested_transfer_rate(db(), nullptr, "EUR", "USD", QDate(2024, 3, 1)), 0.86 / 0.80, 1e-12);
    // Before any stored date the newest rates give the cross rate.
    EXPECT_NEAR(*suggested_transfer_rate(db(), nullptr, "EUR", "USD", QDate(2023, 3, 1)), 0.86 / 0.80, 1e-12);
    EXPECT_FALSE(get_exchange_rate(db(), "GBP", "JPY"));

    // Answers a single request, the GBP history for 1 March 2023, and fails the rest as offline.
    // It stays in scope to the end of the test, so it covers the call through the service below.
    testing_support::ScopedHttpsClient answering(std::make_shared<FakeHttpsClient>([](const HttpsRequest& request) {
        if (request.url.endsWith("/history/GBP/2023-03-01"))
            return FakeHttpsClient::answer(200, "{\"rates\":{\"CHF\":1.25}}");
        HttpsResponse refused;
        refused.error = "offline";
        return refused;
    }));
    // Dated after the transfer day, so it is no rate for March 2023. Its value differs from the
    // service's to show which of the two was used.
    book.add_rate("CHF", "2024-01-01", 0.9);
    ExchangeRateService service(book.shared());
    // The service quotes 1.25 CHF to the pound, so one CHF is 1 / 1.25 = 0.8 pounds. A result of
    // 0.9 would mean the later stored rate had been preferred to the service.
    EXPECT_NEAR(*suggested_transfer_rate(db(), &service, "CHF", "GBP", QDate(2023, 3, 1)), 0.8, 1e-9);
}

}  // namespace
