// Trade Creditors always equals the open balances of the posted bills at the rates they were
// posted at, whatever rates are typed later and whatever clears or edits them.
#include "ledger/document_clearing.h"
#include "ledger/ledger.h"
#include "services/purchase/bill_entry.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_register.h"
#include "services/purchase/creditors_report.h"
#include "services/purchase/debit_notes.h"
#include "services/purchase/supplier_payments.h"
#include "support/control_accounts.h"
#include "support/purchase_book.h"

#include <gtest/gtest.h>

using testing_support::PurchaseBook;

namespace {

// Public, so that the cases of a table can clear their bills through it.
class CreditorsControlTest : public ::testing::Test {
public:
    // GoogleTest builds a fresh fixture for each test, so each test starts from these two
    // suppliers, one bank account and one euro rate. Nothing a test posts carries over to the
    // next, which is why exact numbers such as BILL000001 and PAY-00001 can be expected.
    CreditorsControlTest()
    {
        supplier = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme Supplies"));
        euro_supplier = book.add_supplier(QStringLiteral("SUP002"), QStringLiteral("Rhein Teile"), QStringLiteral("EUR"));
        bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
        // In force from 1 February, ahead of the 5 February date that saved_bill uses. Tests that
        // need another rate add it themselves with a different effective date.
        book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-02-01"), 0.8317);
    }

    DatabaseService& db() { return book.db(); }

    // A bill saved through the bill dialog's service, posted at the rate of its date.
    qint64 saved_bill(qint64 on, double quantity, double price)
    {
        purchase::BillInput in;
        in.supplier_id = on;
        // The inputs take dates as day/month/year text, so this is 5 February, while the rates and
        // the year end are given as year-month-day.
        in.bill_date = QStringLiteral("05/02/2025");
        in.due_date = QStringLiteral("07/03/2025");
        in.lines = {{std::nullopt, PurchaseBook::purchases(), QString(), QStringLiteral("Parts"), quantity, price}};
        const purchase::BillSaveResult saved = purchase::save_bill(db(), in, QStringLiteral("System"));
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a failed save the test runs on with whatever id came back.
        EXPECT_TRUE(saved.ok) << saved.message.toStdString();
        return saved.bill_id;
    }

    // The amount is in the bill's own currency, so 1851.0 on a euro bill is €1,851.00. The rate is
    // text as typed; callers with no rate to type leave it empty.
    purchase::PaymentOutcome pay(qint64 bill, double amount, const QString& rate = QString())
    {
        purchase::BillPaymentInput in;
        in.bill_id = bill;
        in.date_text = QStringLiteral("01/03/2025");
        in.amount = amount;
        in.method = QStringLiteral("Bank Transfer");
        in.bank_account_id = bank;
        in.rate_text = rate;
        return purchase::record_bill_payment(db(), in);
    }

    purchase::DebitNoteSave debit(qint64 bill, double quantity, double price)
    {
        purchase::DebitNoteInput in;
        // The supplier is read back from the bill, so the note and the bill it is set against
        // can't name different suppliers.
        in.supplier_id = book.bill(bill).value(QStringLiteral("supplier_id")).toLongLong();
        in.bill_id = bill;
        in.date_text = QStringLiteral("05/03/2025");
        in.lines = {{std::nullopt, PurchaseBook::purchases(), QString(), QStringLiteral("Returned"), quantity, price}};
        return purchase::save_debit_note(db(), in);
    }

    // The far-off end date takes in all postings, whatever their date. Balances are debit
    // positive, so money owed to suppliers comes out negative on creditors.
    double balance(const QString& account) { return LedgerEngine(db()).get_account_balance(account, "9999-12-31"); }

    // Called after each step that moves creditors. A disagreement is reported with the step's name
    // and doesn't stop the test.
    void expect_books_agree(const char* step) { EXPECT_TRUE(testing_support::control_accounts_agree(db())) << step; }

    PurchaseBook book;
    qint64 supplier = 0;
    qint64 euro_supplier = 0;
    qint64 bank = 0;
};

}  // namespace

TEST_F(CreditorsControlTest, WhatClearsAForeignBillClearsItAtTheRateItWasPostedAt)
{
    // €1,851.00 dated 5 February, posted at 0.8317 of 1 February (£1,539.48); then 0.7988 is typed
    // for 3 February.
    const struct {
        const char* name;
        // The lambdas capture nothing and get the fixture as an argument, so they reach debit()
        // and pay() through its public members.
        std::function<void(CreditorsControlTest&, qint64)> clear;
        const char* status;
        double exchange;  // 2044, debit positive
    } cases[] = {
        {"a debit note for the whole bill",
         [](CreditorsControlTest& t, qint64 bill) { EXPECT_TRUE(t.debit(bill, 1, 1851.0).applied); },
         "Debit Note Applied", 0.0},
        {"a payment of the whole bill at 0.7988",
         [](CreditorsControlTest& t, qint64 bill) { EXPECT_TRUE(t.pay(bill, 1851.0, QStringLiteral("0.7988")).ok); },
         "Paid", -60.90},
        {"a part payment and a debit note",
         [](CreditorsControlTest& t, qint64 bill) {
             // €851.00 at 0.7988 costs £679.78, but takes £1,539.48 - £831.70 = £707.78 off
             // creditors, leaving €1,000.00 at the posted rate. The £28.00 between them is the
             // exchange gain.
             EXPECT_TRUE(t.pay(bill, 851.0, QStringLiteral("0.7988")).ok);
             // 3 x 333.33 is €999.99 against the €1,000.00 still open, so the bill has to count as
             // settled with a cent left over.
             EXPECT_TRUE(t.debit(bill, 3, 333.33).applied);
         },
         "Paid/DN", -28.00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes out the rate typed by the case before. It is nearer to 5 February than the one of
        // 1 February, so the next bill would otherwise be posted at 0.7988.
        db().execute(QStringLiteral("DELETE FROM exchange_rates WHERE effective_date = '2025-02-03'"));
        // The cases share one book and the exchange account keeps its balance between them, so
        // each is measured by its own movement. The creditors check after posting has no such
        // allowance: it relies on the previous case having cleared its bill in full.
        const double before = balance(PurchaseBook::fx());
        const qint64 bill = saved_bill(euro_supplier, 1, 1851.0);
        EXPECT_NEAR(balance(PurchaseBook::creditors()), -1539.48, 0.001) << "posted";
        book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-02-03"), 0.7988);
        c.clear(*this, bill);
        EXPECT_EQ(book.bill(bill).value(QStringLiteral("status")).toString(), QString::fromLatin1(c.status));
        // The tolerance lets through a penny of rounding, and no more. In the second case
        // £1,539.48 - £1,478.58 gives the gain of £60.90, a credit and so negative.
        EXPECT_NEAR(balance(PurchaseBook::fx()) - before, c.exchange, 0.011);
        expect_books_agree(c.name);
    }
}

TEST_F(CreditorsControlTest, ADebitNoteJournalIsInWholePennies)
{
    // 3 x 36.0651 is €108.1953, which at 0.8317 is £89.98603, so both the bill and the note that
    // reverses it need rounding to reach £89.99.
    const qint64 bill = saved_bill(euro_supplier, 3, 36.0651);
    ASSERT_TRUE(debit(bill, 3, 36.0651).applied);
    expect_books_agree("foreign debit note of many decimals");
}

TEST_F(CreditorsControlTest, APaymentOnAccountShowsInTheAgedCreditorsAsTradeCreditorsHoldsIt)
{
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-03-01"), 0.85);
    purchase::PrepaymentInput in;
    in.supplier_id = euro_supplier;
    in.bank_account_id = bank;
    in.date_text = QStringLiteral("02/03/2025");
    in.amount = 200.0;
    in.method = QStringLiteral("Cheque");
    ASSERT_TRUE(purchase::record_prepayment(db(), nullptr, in).ok);
    expect_books_agree("paid on account");
    const QVector<aging::AgedParty> aged = purchase::load_aging_creditors(db(), QDate(2025, 3, 31));
    // Fatal, because the lines below read the first party and would be out of bounds on an empty
    // list.
    ASSERT_EQ(aged.size(), 1);
    EXPECT_EQ(aged.first().documents.first().number, QStringLiteral("PAY-00001"));
    // €200.00 at 0.85 is £170.00. The report counts what is owed to the supplier as positive, so
    // money paid ahead is negative here and a debit of the same size in the ledger.
    EXPECT_DOUBLE_EQ(aged.first().sums.total, -170.0);
    EXPECT_DOUBLE_EQ(balance(PurchaseBook::creditors()), 170.0);
}

TEST_F(CreditorsControlTest, APaidBillEditedToALargerTotalIsPartlyPaidAgain)
{
    // 4 x 51.13 is 204.52, the exact sum paid next. The edit to 10 raises the total to 511.30 and
    // leaves 306.78 open.
    const qint64 bill = saved_bill(supplier, 4, 51.13);
    ASSERT_TRUE(pay(bill, 204.52).ok);
    ASSERT_EQ(book.bill(bill).value(QStringLiteral("status")).toString(), QStringLiteral("Paid"));

    purchase::BillInput in;
    in.bill_id = bill;
    in.supplier_id = supplier;
    in.bill_date = QStringLiteral("05/02/2025");
    in.due_date = QStringLiteral("07/03/2025");
    in.lines = {{std::nullopt, PurchaseBook::purchases(), QString(), QStringLiteral("Parts"), 10, 51.13}};
    ASSERT_TRUE(purchase::save_bill(db(), in, QStringLiteral("System")).ok);
    EXPECT_EQ(book.bill(bill).value(QStringLiteral("status")).toString(), QStringLiteral("Partially Paid"));
    EXPECT_TRUE(book.bill(bill).value(QStringLiteral("paid_date")).isNull());
    expect_books_agree("edited");
}

TEST_F(CreditorsControlTest, ABillEditedOnceItsPaymentsYearIsClosedLeavesCreditorsAtItsOpenBalance)
{
    // Bills posted at 0.8459 in November 2024, €250.00 of each paid in December: the payment
    // cleared round(total x 0.8459) - round((total - 250) x 0.8459) off creditors, £211.47 or
    // £211.48 as the total rounds. Each bill is moved into 2025, 2024 is closed, and the bill is
    // edited to a total whose payment would clear the other figure: the payment's line stays as
    // it was in the closed year, and the bill's own journal takes the penny.
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2024-01-01"), 0.8459);
    // Creates a bill when the id is empty and edits that bill otherwise. Both dates used with it
    // fall before 1 February 2025, so 0.8459 is the latest rate in force for either.
    auto save = [&](std::optional<qint64> id, const QString& date, double price) {
        purchase::BillInput in;
        in.bill_id = id;
        in.supplier_id = euro_supplier;
        in.bill_date = date;
        in.due_date = QStringLiteral("28/02/2025");
        in.lines = {{std::nullopt, PurchaseBook::purchases(), QString(), QStringLiteral("Parts"), 1, price}};
        const purchase::BillSaveResult saved = purchase::save_bill(db(), in, QStringLiteral("System"));
        EXPECT_TRUE(saved.ok) << saved.message.toStdString();
        return saved.bill_id;
    };
    const struct {
        const char* number;
        double first;
        double edited;
        const char* payment_line;
        const char* exchange_line;
    } cases[] = {
        // The figures: 1,734.37 x 0.8459 = 1,467.10 open, where the payment's closed
        // line left 1,467.11.
        {"BILL000001", 1984.23, 1984.37, "6000 211.47 0.0 Payment against Bill BILL000001",
         "2044 0.0 0.01 FX Gain on Bill BILL000001"},
        {"BILL000002", 1984.00, 1984.23, "6000 211.48 0.0 Payment against Bill BILL000002",
         "2044 0.01 0.0 FX Loss on Bill BILL000002"},
    };
    QVector<qint64> bills;
    for (const auto& c : cases) {
        const qint64 bill = save(std::nullopt, QStringLiteral("15/11/2024"), c.first);
        purchase::BillPaymentInput payment;
        payment.bill_id = bill;
        payment.date_text = QStringLiteral("02/12/2024");
        payment.amount = 250.0;
        payment.method = QStringLiteral("Bank Transfer");
        payment.bank_account_id = bank;
        ASSERT_TRUE(purchase::record_bill_payment(db(), payment).ok);
        // Has to come before the year end: the bill then sits in the open year while its payment
        // stays in December 2024.
        save(bill, QStringLiteral("10/01/2025"), c.first);
        bills << bill;
    }
    expect_books_agree("moved into 2025");
    ASSERT_TRUE(db().perform_year_end_closing(QStringLiteral("2024-12-31")).ok);

    for (int i = 0; i < bills.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.number);
        save(bills[i], QStringLiteral("10/01/2025"), c.edited);
        // Bills up to i already have their edited total and later ones still have their first, so
        // the expected balance is built from that mix. Each bill is rounded by itself before
        // adding, since rounding the sum could differ by a penny.
        double open = 0.0;
        for (int j = 0; j < bills.size(); ++j)
            open += control_amount((j <= i ? cases[j].edited : cases[j].first) - 250.0, 0.8459);
        EXPECT_NEAR(balance(PurchaseBook::creditors()), -open, 0.001);
        const QString payment = QStringLiteral("PAY-PAY-0000%1").arg(i + 1);
        // The whole list is compared, so a second creditors line on the payment would fail as well
        // as a changed amount.
        EXPECT_EQ(book.journal_text(payment).filter(PurchaseBook::creditors()), QStringList{c.payment_line});
        // For the second bill, £1,678.46 less the closed £211.48 leaves £1,466.98 where €1,734.23
        // is worth £1,466.99, so the penny is a loss.
        EXPECT_EQ(book.journal_text(c.number).filter(PurchaseBook::fx()), QStringList{c.exchange_line});
        expect_books_agree("edited once 2024 was closed");
    }
    EXPECT_NEAR(balance(PurchaseBook::creditors()), -(1467.10 + 1466.99), 0.001);
    // The penny carried by each bill's journal must not be taken for a posting that needs repair.
    EXPECT_FALSE(purchase::bill_postings_need_repair(db()));

    // Back to the total the payment was worked out from: nothing is left to take.
    save(bills[0], QStringLiteral("10/01/2025"), cases[0].first);
    // At 1,984.23 the bill posts £1,678.46, and less £211.47 that is the £1,466.99 open. The
    // earlier exchange line must be gone altogether, not offset by a second one.
    EXPECT_TRUE(book.journal_text(cases[0].number).filter(PurchaseBook::fx()).isEmpty());
    expect_books_agree("edited back");
}
