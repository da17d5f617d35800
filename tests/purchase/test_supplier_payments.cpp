/*
 * Exercises paying suppliers: settling bills in part or in full, paying foreign bills with their
 * exchange difference, paying on account, and refusing bad input. A test posts a bill with its
 * journal, records a payment through the purchase functions, then reads the journal, bank lines,
 * bill status and activity log back from the database. The fixture's tests share one set of
 * suppliers and bank accounts built in its constructor, and payment numbers start from PAY-00001
 * in a new fixture. Tests that walk a table of cases reuse one book, so each case there takes its
 * own bill or must leave nothing behind. Exchange rates come from stored rows or a fake HTTPS
 * client.
 */
#include "ledger/account_lookups.h"
#include "net/exchange_rate_service.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/supplier_payments.h"
#include "storage/database.h"
#include "support/database_dump.h"
#include "support/fake_https_client.h"
#include "support/purchase_book.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::FakeHttpsClient;
using testing_support::PurchaseBook;
using testing_support::ScopedHttpsClient;
using Line = testing_support::PurchaseBook::BillLine;

namespace {

// GoogleTest builds a new fixture for each TEST_F, so rows, payment numbers and renamed accounts
// from one test do not reach the next.
class SupplierPaymentTest : public ::testing::Test {
protected:
    SupplierPaymentTest()
    {
        // The prepayment test expects its amount as $100.00, so the currency row needs this symbol
        // before a payment is formatted.
        db().execute(QStringLiteral("UPDATE currencies SET symbol = '$' WHERE code = 'USD'"));
        gbp = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme Supplies"));
        usd = book.add_supplier(QStringLiteral("SUP002"), QStringLiteral("Yankee Parts"), QStringLiteral("USD"));
        current = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
        dollars = book.add_bank_account(QStringLiteral("Dollars"), PurchaseBook::dollar_account(), QStringLiteral("USD"));
    }

    DatabaseService& db() { return book.db(); }

    // A posted bill of one line on rent.
    qint64 posted_bill(const QString& number, double amount, qint64 supplier = 0,
                       const QString& currency = QStringLiteral("GBP"))
    {
        // Zero stands for the sterling supplier. The choice is made here because a default
        // argument cannot name a non-static member such as gbp.
        const qint64 id = book.add_bill(number, supplier ? supplier : gbp, QStringLiteral("2025-02-01"),
                                        {{PurchaseBook::rent(), 1, amount}}, currency);
        // The payment debits creditors, so the bill has to have credited them first; without this
        // journal the trial balance check, where creditors return to zero, would fail.
        purchase::write_bill_journal(db(), id);
        return id;
    }

    // Pays a bill with dates typed as dd/mm/yyyy. The bank argument has three meanings: negative
    // takes the current account, zero leaves the input's bank account unset to provoke the
    // refusal, and a positive id is used as given. An empty rate text lets a foreign bill fall
    // back to its own rate.
    purchase::PaymentOutcome pay(qint64 bill, double amount, const QString& date = QStringLiteral("01/03/2025"),
                                 qint64 bank = -1, const QString& rate = QString(), const QString& reference = QString())
    {
        purchase::BillPaymentInput input;
        input.bill_id = bill;
        input.date_text = date;
        input.amount = amount;
        input.method = QStringLiteral("Bank Transfer");
        // Skipping the assignment keeps the input's own default, which is what the "no bank
        // account" case relies on.
        if (bank != 0)
            input.bank_account_id = bank < 0 ? current : bank;
        input.rate_text = rate;
        input.reference = reference;
        input.user_name = QStringLiteral("tester");
        return purchase::record_bill_payment(db(), input);
    }

    // Ordered by id, so rows come in the order they were written and last() is the newest payment.
    // A test that cares about date order has to run its own query.
    Records bank_lines()
    {
        return db().query(QStringLiteral("SELECT bank_account_id, transaction_date, description, amount, balance, "
                                         "nominal_code FROM bank_transactions ORDER BY id"));
    }

    QString status_of(qint64 bill) { return book.bill(bill).value(QStringLiteral("status")).toString(); }

    PurchaseBook book;
    qint64 gbp = 0;
    qint64 usd = 0;
    qint64 current = 0;
    qint64 dollars = 0;
};

// ---- Home-currency payments ------------------------------------------------------------------

TEST_F(SupplierPaymentTest, TwoPaymentsSettleTheBillOnTheSecondsDateAndMoveTheBankOnce)
{
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), 100.0);

    const purchase::PaymentOutcome first = pay(bill, 40.0, QStringLiteral("01/03/2025"), -1, QString(), QStringLiteral("R-1"));
    // ASSERT rather than EXPECT: the later checks depend on this payment, and the message shows
    // why it was refused.
    ASSERT_TRUE(first.ok) << first.message.text.toStdString();
    EXPECT_EQ(first.payment_number, QStringLiteral("PAY-00001"));
    // Journal lines read as account, debit, credit and text. The payment debits creditors 6000 and
    // credits the bank's chart account 5010; the journal reference is the payment number with a
    // further PAY- in front.
    EXPECT_EQ(book.journal_text(QStringLiteral("PAY-PAY-00001")),
              QStringList({QStringLiteral("6000 40.0 0.0 Payment against Bill BILL000001"),
                           QStringLiteral("5010 0.0 40.0 Payment PAY-00001")}));
    EXPECT_EQ(db().query(QStringLiteral("SELECT description FROM journal_entries WHERE reference = 'PAY-PAY-00001'"))
                  .first()
                  .value(QStringLiteral("description")),
              QStringLiteral("Payment PAY-00001 - Bill BILL000001"));
    EXPECT_EQ(status_of(bill), QStringLiteral("Partially Paid"));
    EXPECT_EQ(first.success_text, QStringLiteral("Payment PAY-00001 recorded!\nBank transaction created."));

    // 100 less the 40 just paid leaves 60, so the second payment settles the bill exactly.
    EXPECT_DOUBLE_EQ(purchase::load_bill_payment_context(db(), bill).outstanding, 60.0);
    const purchase::PaymentOutcome second = pay(bill, 60.0, QStringLiteral("05/03/2025"));
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.payment_number, QStringLiteral("PAY-00002"));
    EXPECT_EQ(book.journal_count(QStringLiteral("PAY-PAY-00002")), 1);
    EXPECT_EQ(status_of(bill), QStringLiteral("Paid"));
    // The date typed as 05/03/2025 is stored in ISO form, and it is the settling payment's date,
    // not the first one's.
    EXPECT_EQ(book.bill(bill).value(QStringLiteral("paid_date")), QStringLiteral("2025-03-05"));

    const Records lines = bank_lines();
    // Stops the test if the count is wrong, because the rows are indexed right after.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value(QStringLiteral("description")),
              QStringLiteral("Payment PAY-00001 - Bill BILL000001 (Ref: R-1)"));
    EXPECT_DOUBLE_EQ(lines[0].value(QStringLiteral("amount")).toDouble(), -40.0);
    // The running balance starts from nothing: 0 - 40 = -40, then -40 - 60 = -100.
    EXPECT_DOUBLE_EQ(lines[1].value(QStringLiteral("balance")).toDouble(), -100.0);
    EXPECT_EQ(lines[1].value(QStringLiteral("nominal_code")), PurchaseBook::creditors());

    const Records payment = db().query(QStringLiteral("SELECT supplier_id, currency, bank_account_id, exchange_rate, "
                                                      "payment_method FROM purchase_payments WHERE payment_number = "
                                                      "'PAY-00001'"));
    EXPECT_EQ(payment.first().value(QStringLiteral("supplier_id")).toLongLong(), gbp);
    EXPECT_EQ(payment.first().value(QStringLiteral("currency")), QStringLiteral("GBP"));
    EXPECT_EQ(payment.first().value(QStringLiteral("bank_account_id")).toLongLong(), current);

    // The bank line and the journal post the same money: the bank is counted once.
    const TrialBalance tb = db().get_trial_balance(QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"));
    // Only 40 + 60 may leave the bank. A balance of -200 would mean that the bank lines were added
    // on top of the journals that already post them.
    EXPECT_NEAR(tb.value(PurchaseBook::current_account()).balance(), -100.0, 1e-9);
    // The bill credited creditors with 100 and the two payments debited 40 and 60, which brings
    // the account back to zero.
    EXPECT_NEAR(tb.value(PurchaseBook::creditors()).balance(), 0.0, 1e-9);

    const Records activity = db().query(QStringLiteral(
        "SELECT activity_type, activity_description, user_name FROM document_activity_log ORDER BY id"));
    // Each payment logs two rows, the payment itself and then the change of status, so index 1
    // belongs to the first payment and index 3 to the second.
    ASSERT_EQ(activity.size(), 4);
    EXPECT_EQ(activity[0].value(QStringLiteral("activity_description")),
              QStringLiteral("Payment PAY-00001 recorded - Amount: £40.00, Method: Bank Transfer, Reference: R-1"));
    EXPECT_EQ(activity[1].value(QStringLiteral("activity_description")),
              QStringLiteral("Bill status changed to 'Partially Paid' - Payment: PAY-00001, Amount: £40.00"));
    EXPECT_EQ(activity[3].value(QStringLiteral("activity_description")),
              QStringLiteral("Bill status changed to 'Paid' - Payment: PAY-00002, Amount: £60.00"));
    EXPECT_EQ(activity[3].value(QStringLiteral("user_name")), QStringLiteral("tester"));
}

TEST_F(SupplierPaymentTest, OutstandingCountsOnlyCountedDebitNotesAndAnyPaymentAtLeastItSettles)
{
    // prepare receives the bill id and the case number and adds debit notes before the payment;
    // outstanding is what must be left after them, and paid is the amount then offered.
    struct Case {
        const char* name;
        std::function<void(qint64, int)> prepare;
        double outstanding;
        double paid;
        const char* status;
    };
    // Each bill's notes have numbers of their own.
    auto note = [](int bill, int n) {
        // Pads the bill to three digits and the note to two, so the second note of case 2 is
        // DN-00202.
        return QStringLiteral("DN-%1%2").arg(bill, 3, 10, QLatin1Char('0')).arg(n, 2, 10, QLatin1Char('0'));
    };
    // Every bill is for 100. An applied note of 10 leaves 90, and paying 90 gives Paid/DN instead
    // of plain Paid. Paying 150 against 100 is accepted and still settles, while 99 falls short by
    // 1 and stays Partially Paid.
    const Case cases[] = {
        {"an applied note of 10", [&](qint64 b, int n) { book.add_debit_note(b, note(n, 1), "2025-02-10", 10.0, "2000"); },
         90.0, 90.0, "Paid/DN"},
        {"draft, reversed and deleted notes",
         [&](qint64 b, int n) {
             // Three notes of 10 that must not count: two by their status, and the third because
             // its last argument marks it deleted although it is Applied. If one slipped through,
             // the outstanding amount would read 90.
             book.add_debit_note(b, note(n, 1), "2025-02-10", 10.0, "2000", "Draft");
             book.add_debit_note(b, note(n, 2), "2025-02-10", 10.0, "2000", "Reversed");
             book.add_debit_note(b, note(n, 3), "2025-02-10", 10.0, "2000", "Applied", true);
         },
         100.0, 100.0, "Paid"},
        {"an overpayment", [](qint64, int) {}, 100.0, 150.0, "Paid"},
        {"a part payment", [](qint64, int) {}, 100.0, 99.0, "Partially Paid"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 bill = posted_bill(QStringLiteral("BILL%1").arg(++n, 6, 10, QLatin1Char('0')), 100.0);
        c.prepare(bill, n);
        const purchase::BillPaymentContext context = purchase::load_bill_payment_context(db(), bill);
        EXPECT_DOUBLE_EQ(context.outstanding, c.outstanding);
        // No refusal while something is outstanding; the opposite case is the test of a settled
        // bill below.
        EXPECT_FALSE(purchase::bill_payment_refusal(context));
        ASSERT_TRUE(pay(bill, c.paid).ok);
        EXPECT_EQ(status_of(bill), QString::fromUtf8(c.status));
    }
}

TEST_F(SupplierPaymentTest, ASettledBillOpensNoPayment)
{
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), 100.0);
    // Leaves 100 - 99.995 = 0.005. A remainder below a penny has to count as settled, or the bill
    // would stay open for an amount nobody can pay.
    book.add_debit_note(bill, QStringLiteral("DN-00001"), QStringLiteral("2025-02-10"), 99.995, PurchaseBook::rent());
    const std::optional<UserMessage> refusal =
        purchase::bill_payment_refusal(purchase::load_bill_payment_context(db(), bill));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->title, QStringLiteral("No Outstanding Balance"));
    EXPECT_EQ(refusal->text, QStringLiteral("Bill BILL000001 has no outstanding balance."));
}

// ---- Foreign bills ---------------------------------------------------------------------------

TEST_F(SupplierPaymentTest, AForeignBillClearsCreditorsAtItsPostingRateAndPostsTheDifference)
{
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-02-01"), 0.85);
    // A rate stored for the payment date itself. The case with an emptied rate field still posts
    // at 0.85, so an empty field means the bill's rate and not the one stored for the day.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-03-01"), 0.80);
    // In the journal lines %1 stands for the bill number and %2 for the payment number, which is
    // known only after the payment is recorded.
    struct Case {
        const char* name;
        QString rate_text;
        qint64 bank;
        QStringList journal;
        double bank_amount;
        const char* bank_tail;
        const char* message_tail;
    };
    // The bill of 100 dollars was posted at 0.85, so creditors are always cleared by 85 whatever
    // the payment rate. At 0.80 the bank gives up 80 and 2044 is credited with the 5 saved; at
    // 0.90 it gives up 90 and 2044 is debited with 5. The dollar bank shows the two currencies
    // side by side: its journal line is 85 in sterling, while its bank line is -100 in dollars.
    const Case cases[] = {
        {"a gain at 0.80", QStringLiteral("0.80"), current,
         {QStringLiteral("6000 85.0 0.0 Payment against Bill %1"), QStringLiteral("5010 0.0 80.0 Payment %2"),
          QStringLiteral("2044 0.0 5.0 FX Gain on Payment %2")},
         -80.0, " [FX Gain: 5.00]", "\n\nFX Gain: £5.00"},
        {"a loss at 0.90", QStringLiteral("0.90"), current,
         {QStringLiteral("6000 85.0 0.0 Payment against Bill %1"), QStringLiteral("5010 0.0 90.0 Payment %2"),
          QStringLiteral("2044 5.0 0.0 FX Loss on Payment %2")},
         -90.0, " [FX Loss: 5.00]", "\n\nFX Loss: £5.00"},
        {"an emptied rate field", QString(), current,
         {QStringLiteral("6000 85.0 0.0 Payment against Bill %1"), QStringLiteral("5010 0.0 85.0 Payment %2")}, -85.0,
         "", "created."},
        {"a dollar bank", QStringLiteral("0.85"), dollars,
         {QStringLiteral("6000 85.0 0.0 Payment against Bill %1"), QStringLiteral("5030 0.0 85.0 Payment %2")}, -100.0,
         "", "created."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = QStringLiteral("BILL%1").arg(++n, 6, 10, QLatin1Char('0'));
        const qint64 bill = posted_bill(number, 100.0, usd, QStringLiteral("USD"));
        const purchase::PaymentOutcome outcome = pay(bill, 100.0, QStringLiteral("01/03/2025"), c.bank, c.rate_text);
        ASSERT_TRUE(outcome.ok) << outcome.message.text.toStdString();
        QStringList expected;
        // Takes each line by value because replace() edits the string in place and the case table
        // is const.
        for (QString line : c.journal)
            expected << line.replace(QStringLiteral("%1"), number).replace(QStringLiteral("%2"), outcome.payment_number);
        EXPECT_EQ(book.journal_text(QStringLiteral("PAY-") + outcome.payment_number), expected);
        // Bank lines pile up across the cases, and the last one written belongs to this payment.
        const Record bank_line = bank_lines().last();
        EXPECT_DOUBLE_EQ(bank_line.value(QStringLiteral("amount")).toDouble(), c.bank_amount);
        EXPECT_TRUE(bank_line.value(QStringLiteral("description")).toString().endsWith(QString::fromUtf8(c.bank_tail)));
        EXPECT_TRUE(outcome.success_text.endsWith(QString::fromUtf8(c.message_tail)))
            << outcome.success_text.toStdString();
        EXPECT_EQ(status_of(bill), QStringLiteral("Paid"));
    }
}

TEST_F(SupplierPaymentTest, TheRateFieldProposesTheStoredThenTheFetchedThenTheBillRate)
{
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-02-01"), 0.85);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-03-01"), 0.80);
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), 100.0, usd, QStringLiteral("USD"));
    const purchase::BillPaymentContext context = purchase::load_bill_payment_context(db(), bill);
    EXPECT_TRUE(context.foreign);
    EXPECT_DOUBLE_EQ(context.bill_rate, 0.85);

    auto offline = std::make_shared<FakeHttpsClient>();
    ScopedHttpsClient no_answers(offline);
    ExchangeRateService service(book.shared());
    // Nothing is stored for 9 March, so the latest earlier rate, 0.80 from 1 March, is proposed
    // without needing an answer from the network.
    EXPECT_DOUBLE_EQ(purchase::proposed_payment_rate(db(), &service, context, QDate(2025, 3, 9)), 0.80);
    EXPECT_DOUBLE_EQ(purchase::proposed_payment_rate(db(), &service, context, QDate(2025, 1, 9)), 0.85)
        << "nothing stored on or before the date and no answer: the bill rate";

    // Answers only for the one date under test and returns a default response to other requests.
    // The quoted rate is dollars per pound, so the rate into sterling is its inverse: 1 / 1.25 =
    // 0.8.
    auto answering = std::make_shared<FakeHttpsClient>([](const HttpsRequest& request) {
        if (request.url.endsWith(QStringLiteral("/history/GBP/2025-01-09")))
            return FakeHttpsClient::answer(200, "{\"rates\":{\"USD\":1.25}}");
        return HttpsResponse();
    });
    // The service is not rebuilt, so the new answers must reach it through the client in force
    // when it asks.
    ScopedHttpsClient with_answers(answering);
    // The same call as above with the same date: it gave the bill's 0.85 while offline and now
    // gives the fetched 0.8.
    EXPECT_DOUBLE_EQ(purchase::proposed_payment_rate(db(), &service, context, QDate(2025, 1, 9)), 0.8);
    EXPECT_EQ(db().get_exchange_rate_to_default(QStringLiteral("USD"), QStringLiteral("2025-01-09")).value_or(0), 0.8)
        << "the fetched rate is stored";

    // The comma is read as a thousands separator, not as a decimal point.
    EXPECT_DOUBLE_EQ(purchase::payment_rate_from_text(context, QStringLiteral("1,000.5")), 1000.5);
    // Empty, non-numeric, zero and negative texts all fall back to the bill's rate, so no payment
    // is converted at a rate of zero or below.
    for (const char* text : {"", "abc", "0", "-1"})
        EXPECT_DOUBLE_EQ(purchase::payment_rate_from_text(context, QString::fromUtf8(text)), 0.85) << text;
}

// ---- The bank line ---------------------------------------------------------------------------

TEST_F(SupplierPaymentTest, APaymentDatedBeforeTheLatestBankLineKeepsTheRunningBalancesInDateOrder)
{
    book.add_bank_line(current, QStringLiteral("2025-03-10"), 500.0, PurchaseBook::sales());
    // Sets the stored balance by hand to match the single line of 500, giving the payment a
    // correct starting point to rework.
    db().execute(QStringLiteral("UPDATE bank_transactions SET balance = 500"));
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), 100.0);
    ASSERT_TRUE(pay(bill, 40.0, QStringLiteral("01/03/2025")).ok);
    // Sorted by date, then id, unlike bank_lines(): the payment was written last but is dated
    // first. It therefore shows 0 - 40 = -40, and the later line moves from 500 to 460.
    const Records lines = db().query(QStringLiteral(
        "SELECT transaction_date, balance FROM bank_transactions ORDER BY transaction_date, id"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[0].value(QStringLiteral("balance")).toDouble(), -40.0);
    EXPECT_DOUBLE_EQ(lines[1].value(QStringLiteral("balance")).toDouble(), 460.0);
}

TEST_F(SupplierPaymentTest, WithoutACreditorsAccountTheRowAndBankLineAreWrittenWithoutAJournal)
{
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), 100.0);
    // Only the name changes and code 6000 stays in the chart, so the missing journal shows that
    // the creditors account is looked up by name. The rename comes after the bill is posted, so
    // the bill's own journal is not affected.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Suppliers' WHERE code = '6000'"));
    const purchase::PaymentOutcome outcome = pay(bill, 100.0);
    // The payment succeeds even so; a caller has to read journal_written to learn that nothing
    // reached the ledger.
    ASSERT_TRUE(outcome.ok);
    EXPECT_FALSE(outcome.journal_written);
    EXPECT_EQ(book.journal_count(QStringLiteral("PAY-PAY-00001")), 0);
    EXPECT_EQ(book.count(QStringLiteral("purchase_payments")), 1);
    ASSERT_EQ(bank_lines().size(), 1);
    // With no creditors account found, the bank line carries a null code instead of a guessed one.
    EXPECT_TRUE(bank_lines().first().value(QStringLiteral("nominal_code")).isNull());
    EXPECT_EQ(status_of(bill), QStringLiteral("Paid"));
}

// ---- Refusals and failures -------------------------------------------------------------------

TEST_F(SupplierPaymentTest, RefusalsAndFailuresLeaveTheBookAsItWas)
{
    // Gives the foreign bill its posting rate of 0.85, against which the 0.80 payment below makes
    // a difference.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-02-01"), 0.85);
    book.close_year(QStringLiteral("2024-12-31"));
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), 100.0);
    const qint64 foreign = posted_bill(QStringLiteral("BILL000002"), 100.0, usd, QStringLiteral("USD"));
    const qint64 uncoded = book.add_bank_account(QStringLiteral("Petty Cash"), QString());
    // prepare alters the book before the snapshot is taken, so its own changes do not count as a
    // trace of the failed payment.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<purchase::PaymentOutcome()> pay;
        const char* title;
        const char* text;
    };
    // The cases run in order on one book, so removing the exchange account also holds for the
    // later ones; those pay the sterling bill, which needs no such account. In the case that does
    // need it, 10 dollars clear 8.50 of creditors but cost 8.00, and the 0.50 left over has
    // nowhere to go. The closing date itself is already locked, as 31/12/2024 shows.
    const Case cases[] = {
        {"no amount", [] {}, [&] { return pay(bill, 0.0); }, "Error", "Payment amount must be greater than 0."},
        {"no bank account", [] {}, [&] { return pay(bill, 10.0, "01/03/2025", 0); }, "Error",
         "Please select a bank account."},
        {"no such day", [] {}, [&] { return pay(bill, 10.0, "31/02/2025"); }, "Invalid Date",
         "Please enter a valid date in dd/mm/yyyy format."},
        {"the closing date", [] {}, [&] { return pay(bill, 10.0, "31/12/2024"); }, "Period Locked",
         "Payment date falls in a locked period.\n\nTransactions dated on or before the year-end closing date cannot "
         "be created.\nOnly Accountant YE Journal entries are allowed in locked periods."},
        {"a bank account without a chart code", [] {}, [&] { return pay(bill, 10.0, "01/03/2025", uncoded); },
         "Error", "Bank account Petty Cash has no chart-of-accounts code, so the payment cannot be posted."},
        {"a difference with no account for it", [&] { book.remove_account(PurchaseBook::fx()); },
         [&] { return pay(foreign, 10.0, "01/03/2025", -1, "0.80"); }, "Error",
         "Failed to record payment:\nAccount 2044 is missing from the chart of accounts."},
        {"the payment row refused",
         [&] {
             // Makes SQLite abort the insert with a known text, which must come through in the
             // message. A refused payment row has its own title and wording, distinct from a
             // failure in a later step.
             db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON purchase_payments "
                                         "BEGIN SELECT RAISE(ABORT, 'row refused'); END"));
         },
         [&] { return pay(bill, 10.0); }, "Database Error", "Failed to save payment to database:\nrow refused"},
        {"the bank line refused",
         [&] {
             // A failure at the bank line must also undo whatever the payment has written by then,
             // which the comparison of dumps checks.
             db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON bank_transactions "
                                         "BEGIN SELECT RAISE(ABORT, 'bank refused'); END"));
         },
         [&] { return pay(bill, 100.0); }, "Error",
         "Failed to record payment:\nbank refused\n\nPlease check all fields are correct."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // The snapshot has to follow prepare() and precede the payment; any row, status or log
        // entry left by the failure would then show up as a difference.
        const QString before = testing_support::dump_database(db());
        const purchase::PaymentOutcome outcome = c.pay();
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message.title, QString::fromUtf8(c.title));
        EXPECT_EQ(outcome.message.text, QString::fromUtf8(c.text));
        EXPECT_EQ(testing_support::dump_database(db()), before);
        // Both trigger cases use the same name, so the first has to go before the second can be
        // created. IF EXISTS covers the cases that make no trigger.
        db().execute(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    }
}

// A plain TEST with a new book for each case, because the cases remove and add accounts and would
// otherwise disturb one another. An empty result means that no account was found.
TEST(RealisedExchangeAccountTest, Takes2044ElseTheFirstActiveAccountNamedLikeAnExchangeDifference)
{
    struct Case {
        const char* name;
        std::function<void(PurchaseBook&)> prepare;
        const char* expected;
    };
    const Case cases[] = {
        {"2044 in the chart", [](PurchaseBook&) {}, "2044"},
        {"a currency gains account",
         [](PurchaseBook& b) {
             b.remove_account(PurchaseBook::fx());
             // Comes before 2047 in code order and has the same type, so a lookup that took the
             // first expense account without regard to its name would pick this one.
             b.add_account("2046", "Bank Charges", "Admin Expenses");
             b.add_account("2047", "Currency Gains", "Admin Expenses");
         },
         "2047"},
        {"an inactive one does not count",
         [](PurchaseBook& b) {
             b.remove_account(PurchaseBook::fx());
             // The name would match, but the last argument makes the account inactive, and it must
             // be passed over.
             b.add_account("2047", "FX Gains", "Admin Expenses", false);
         },
         ""},
        {"none", [](PurchaseBook& b) { b.remove_account(PurchaseBook::fx()); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PurchaseBook book;
        c.prepare(book);
        EXPECT_EQ(find_realised_exchange_account(book.db()), QString::fromUtf8(c.expected));
    }
}

// ---- Payments on account ---------------------------------------------------------------------

TEST_F(SupplierPaymentTest, APaymentOnAccountPostsInTheSuppliersCurrencyAndCountsAgainstNoBill)
{
    // Dated the day before the payment, so the latest rate on or before 2 March is 0.80.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-03-01"), 0.80);
    // An open bill of the same supplier and the same amount, there to show that the prepayment is
    // not set against it.
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), 100.0, usd, QStringLiteral("USD"));
    purchase::PrepaymentInput input;
    input.supplier_id = usd;
    input.bank_account_id = current;
    input.date_text = QStringLiteral("02/03/2025");
    input.amount = 100.0;
    input.reference = QStringLiteral("ADV-7");
    input.method = QStringLiteral("Cheque");
    input.notes = QStringLiteral("Deposit for the spring order");
    // No rate service is passed: the stored rate is enough for this date.
    const purchase::PaymentOutcome outcome = purchase::record_prepayment(db(), nullptr, input);
    ASSERT_TRUE(outcome.ok) << outcome.message.text.toStdString();
    EXPECT_EQ(outcome.success_text, QStringLiteral("Prepayment PAY-00001 recorded!\n\nAmount: $100.00"));

    const Record row = db().query(QStringLiteral("SELECT * FROM purchase_payments")).first();
    // The null bill id is what marks the row as a payment on account.
    EXPECT_TRUE(row.value(QStringLiteral("bill_id")).isNull());
    EXPECT_EQ(row.value(QStringLiteral("currency")), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("exchange_rate")).toDouble(), 0.80);
    EXPECT_EQ(row.value(QStringLiteral("notes")), QStringLiteral("Deposit for the spring order"));
    EXPECT_EQ(row.value(QStringLiteral("payment_method")), QStringLiteral("Cheque"));
    // Both sides are 100 x 0.80 = 80 in sterling. With no bill there is no earlier posting rate,
    // and so no line for an exchange difference.
    EXPECT_EQ(book.journal_text(QStringLiteral("PAY-PAY-00001")),
              QStringList({QStringLiteral("6000 80.0 0.0 Payment PAY-00001 - On Account"),
                           QStringLiteral("5010 0.0 80.0 Payment PAY-00001")}));
    const Record line = bank_lines().first();
    EXPECT_EQ(line.value(QStringLiteral("description")), QStringLiteral("Payment PAY-00001 - On Account (Ref: ADV-7)"));
    // The current account is in sterling, so its line shows the converted 80, while the success
    // text gives the 100 dollars.
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("amount")).toDouble(), -80.0);
    EXPECT_EQ(line.value(QStringLiteral("nominal_code")), PurchaseBook::creditors());
    // Still the full 100, although the supplier has been paid that much on account.
    EXPECT_DOUBLE_EQ(purchase::load_bill_payment_context(db(), bill).outstanding, 100.0);

    // The year is closed only now, after the good payment, and the snapshot follows so that the
    // closing itself is not seen as a change.
    book.close_year(QStringLiteral("2025-02-28"));
    const QString before = testing_support::dump_database(db());
    input.date_text = QStringLiteral("28/02/2025");
    EXPECT_EQ(purchase::record_prepayment(db(), nullptr, input).message.title, QStringLiteral("Period Locked"));
    // Back to an open date, so that the zero amount is the only thing left to refuse.
    input.date_text = QStringLiteral("02/03/2025");
    input.amount = 0.0;
    EXPECT_EQ(purchase::record_prepayment(db(), nullptr, input).message.text,
              QStringLiteral("Amount must be greater than 0"));
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

}  // namespace
