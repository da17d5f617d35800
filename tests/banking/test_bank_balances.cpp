/*
 * Checks that the running balance stored on each bank line equals a sum from the account's opening
 * balance, to the last bit, after dialog saves, deletions, transfers, receipts, payments, an
 * import, a repair and demo data. AwkwardBook builds a new database with its balances already
 * counted and drives the services through small helpers. Each row of kWrites pairs one write with
 * the earliest day it touches, and two parameterised tests run every row: one recounts all
 * accounts, the other compares the balances before that day. The last test begins with wrong
 * balances and expects one ordinary save to correct them.
 */
#include "support/purchase_book.h"

#include "services/bank_transactions/bank_line_deletion.h"
#include "services/bank_transactions/bank_transaction_save.h"
#include "services/banking/bank_balances.h"
#include "services/banking/bank_files.h"
#include "services/banking/bank_transfer.h"
#include "services/demo_data/demo_data_generator.h"
#include "services/purchase/bill_deletion.h"
#include "services/purchase/supplier_payments.h"
#include "services/reports/ledger_repairs.h"
#include "services/sales/customer_receipts.h"
#include "services/sales/invoice_deletion.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_receipt.h"
#include "storage/database.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QRandomGenerator>

#include <cmath>
#include <functional>

using testing_support::PurchaseBook;
using namespace banking;

namespace {

// Three accounts whose running totals pick up binary rounding: several lines a day, ids out of
// date order, opening balances, a dollar account. Days: 2024-01-05 (the first), 2024-02-10 (the
// busiest), 2024-03-15, 2024-04-20 (the last). Every stored balance is counted in full at the start.
class AwkwardBook {
public:
    // Leaves sixteen bank lines: fourteen added by hand, one from receipt RCP-00001 and one from
    // payment PAY-00001. TransferBeforeEveryLineAndDeleteIt relies on that total.
    AwkwardBook()
    {
        book.add_rate("USD", "2024-01-01", 0.8);
        current = book.add_bank_account("Current", PurchaseBook::current_account());
        savings = book.add_bank_account("Savings", PurchaseBook::savings_account());
        dollars = book.add_bank_account("Dollars", PurchaseBook::dollar_account(), "USD");
        set_opening(current, 1000.1);
        set_opening(savings, 0.3);
        set_opening(dollars, 250.55);

        // Insertion order decides the ids, and line_on picks lines by them, so adding, removing or
        // moving a line here changes which lines kWrites edits and deletes. On 2024-02-10 the
        // current account holds 1234567.89, -0.7, -0.3 and then the receipt's 120.0, at n = 0 to
        // 3. The large amount beside the tenths makes the totals lose low bits.
        line(current, "2024-02-10", 1234567.89);
        line(current, "2024-01-05", 0.1);
        line(current, "2024-04-20", -99.99);
        line(current, "2024-02-10", -0.7);
        line(current, "2024-01-05", 0.2);
        line(current, "2024-03-15", 0.1);
        line(current, "2024-02-10", -0.3);
        line(current, "2024-03-15", 0.7);
        line(savings, "2024-02-10", 0.1);
        line(savings, "2024-02-10", 0.2);
        line(savings, "2024-04-20", 5.55);
        line(dollars, "2024-03-15", -3.33);
        line(dollars, "2024-01-05", 10.01);
        line(dollars, "2024-03-15", 0.07);

        customer = book.add_customer("C001", "Acme");
        supplier = book.add_supplier("S001", "Widgets");
        // Invoices and bills are dated before the first bank day, so receipts and payments on any
        // of the book's days come after the document they settle.
        invoice = posted_invoice("INV-00001", 300.0);
        received = posted_invoice("INV-00002", 120.0);
        book.add_bank_receipt(received, "RCP-00001", "2024-02-10", 120.0, current);
        bill = book.add_bill("BILL000001", supplier, "2023-12-01", {{PurchaseBook::purchases(), 1, 80.0}});
        paid_bill = book.add_bill("BILL000002", supplier, "2023-12-01", {{PurchaseBook::purchases(), 1, 45.5}});
        book.add_payment(paid_bill, "PAY-00001", "2024-01-05", 45.5, current);

        // Has to come last: the balances can match the opening figures and the lines only once all
        // of them are stored, and EqualAFullRecount checks that match before its write.
        for (const qint64 account : {current, savings, dollars})
            banking::_recalculate_balances_for_account(db(), account);
    }

    DatabaseService& db() { return book.db(); }

    // Changes the opening figure alone. Balances already stored don't follow it until the account
    // is counted again.
    void set_opening(qint64 account, double opening)
    {
        db().execute("UPDATE bank_accounts SET opening_balance = ? WHERE id = ?", {opening, account});
    }

    qint64 line(qint64 account, const QString& date, double amount, const QString& description = "Card")
    {
        return book.add_bank_line(account, date, amount, PurchaseBook::rent(), description);
    }

    // The id of the account's n-th line on the day, in id order.
    qint64 line_on(qint64 account, const QString& date, int n = 0)
    {
        // The offset is zero-based and the day must hold more than n lines. Ids break the tie
        // between lines of one day, the same order in which balances run, so n = 1 on 2024-01-05
        // in the current account is the 0.2 line.
        return db()
            .query("SELECT id FROM bank_transactions WHERE bank_account_id = ? AND transaction_date = ? "
                   "ORDER BY id LIMIT 1 OFFSET ?",
                   {account, date, n})
            .first()
            .value("id")
            .toLongLong();
    }

    qint64 posted_invoice(const QString& number, double amount)
    {
        const qint64 id = book.add_invoice(number, customer, "2023-12-01", {{PurchaseBook::sales(), 1, amount}}, "GBP",
                                           1.0, "Invoiced");
        // The journal is written at the same rate of 1.0 as the invoice, so both carry the same
        // sterling amount.
        sales::write_invoice_journal(db(), id, 1.0);
        return id;
    }

    // The bank line dialog on a new line of the current account, or on a stored line.
    BankTransactionOutcome save_new(const QString& date, double amount)
    {
        BankTransactionInput input;
        input.bank_account_id = current;
        input.date_text = date;
        input.description = "Stationery";
        // The dialog's input holds a size and a direction instead of a signed amount: -0.1 becomes
        // 0.1 with money_in false, and zero counts as money in.
        input.amount = std::abs(amount);
        input.money_in = amount >= 0;
        input.chosen_code = PurchaseBook::rent();
        return save(input);
    }

    BankTransactionOutcome save_edit(qint64 id, const std::function<void(BankTransactionInput&)>& change)
    {
        // The whole stored row goes along as the original, which marks the input as an edit and
        // not a new line. It must be read before saving, while it still shows the old day and
        // amount.
        const Record row = db().query("SELECT * FROM bank_transactions WHERE id = ?", {id}).first();
        BankTransactionInput input;
        input.bank_account_id = row.value("bank_account_id").toLongLong();
        input.original = row;
        // Stored dates are ISO text and the dialog's are day first, so 2024-02-10 is handed over
        // as 10/02/2024.
        input.date_text =
            QDate::fromString(row.value("transaction_date").toString(), "yyyy-MM-dd").toString("dd/MM/yyyy");
        input.description = row.value("description").toString();
        input.amount = std::abs(row.value("amount").toDouble());
        input.money_in = row.value("amount").toDouble() >= 0;
        input.chosen_code = row.value("nominal_code").toString();
        // Runs after every field is filled from the row, so a caller sets just what differs and
        // the rest stays as stored.
        change(input);
        return save(input);
    }

    // Uses EXPECT because gtest's ASSERT macros return without a value and compile only in void
    // functions. The helpers below that return nothing can use ASSERT.
    BankTransactionOutcome save(const BankTransactionInput& input)
    {
        const BankTransactionPlan plan = plan_bank_transaction(db(), input);
        // The refusal's text is read only when the check fails, which is when a refusal exists;
        // gtest skips the streamed part otherwise.
        EXPECT_FALSE(plan.refusal) << plan.refusal->text.toStdString();
        const BankTransactionOutcome outcome = save_bank_transaction(db(), plan);
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        return outcome;
    }

    // A failed ASSERT leaves this helper but not its caller, so the test goes on to its later
    // checks and may report more than one failure.
    void delete_lines(const QVector<qint64>& ids, bool bulk)
    {
        const BankDeletionPlan plan = plan_bank_deletion(db(), ids);
        ASSERT_FALSE(plan.refusal) << plan.refusal->text.toStdString();
        ASSERT_TRUE(delete_bank_lines(db(), plan, bulk).ok);
    }

    void transfer(qint64 from, qint64 to, const QString& date, double amount, double charges = 0.0)
    {
        TransferInput input;
        input.from_account = from;
        input.to_account = to;
        input.date_text = date;
        input.amount = amount;
        input.charges = charges;
        // The inverse of the book's dollar rate, 1 / 0.8 = 1.25. The same text is given whichever
        // of the two accounts is the dollar one.
        input.rate_text = "1.2500";
        const TransferOutcome outcome = make_transfer(db(), input);
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    }

    // A receipt's or payment's dialog on the current account.
    template <typename Entry>
    Entry settlement_entry(const QString& date, double amount)
    {
        // Works for any input type with these four fields. The caller then adds the invoice or
        // bill that the money belongs to.
        Entry input;
        input.bank_account_id = current;
        input.date_text = date;
        input.amount = amount;
        input.method = "Bank Transfer";
        return input;
    }

    void receive(qint64 invoice_id, const QString& date, double amount)
    {
        auto input = settlement_entry<sales::InvoiceReceiptInput>(date, amount);
        input.invoice_id = invoice_id;
        const sales::InvoiceReceiptResult result = sales::record_invoice_receipt(db(), input);
        ASSERT_TRUE(result.ok) << result.refusal.text.toStdString();
    }

    void pay(qint64 bill_id, const QString& date, double amount)
    {
        auto input = settlement_entry<purchase::BillPaymentInput>(date, amount);
        input.bill_id = bill_id;
        input.user_name = "tester";
        const purchase::PaymentOutcome outcome = purchase::record_bill_payment(db(), input);
        ASSERT_TRUE(outcome.ok) << outcome.message.text.toStdString();
    }

    qint64 receipt_id(const QString& number)
    {
        return db().query("SELECT id FROM sales_receipts WHERE receipt_number = ?", {number}).first().value("id").toLongLong();
    }

    // Every stored balance is what a count of the whole account from its opening balance gives,
    // to the last bit.
    void expect_counted_in_full(const std::string& when)
    {
        // A missing opening balance counts as zero. All accounts are checked, so a write that
        // upsets an account it had no business with fails too.
        for (const Record& account : db().query("SELECT id, COALESCE(opening_balance, 0) AS opening FROM bank_accounts"))
            expect_counted_in_full(account.value("id").toLongLong(), account.value("opening").toDouble(), when);
    }

    // Adds line by line in date and id order, the order the stored balances must follow. Doubles
    // depend on the order of addition (0.1 + 0.2 gives 0.30000000000000004), so the same amounts
    // added another way may differ in the last bit.
    void expect_counted_in_full(qint64 account, double running, const std::string& when)
    {
        for (const Record& row : db().query("SELECT id, transaction_date, balance, amount FROM bank_transactions "
                                            "WHERE bank_account_id = ? ORDER BY transaction_date, id",
                                            {account})) {
            running += row.value("amount").toDouble();
            // A null would read as 0.0 below and could pass for a real balance, so it is ruled out
            // first.
            ASSERT_FALSE(row.value("balance").isNull()) << when;
            // Exact equality on purpose: EXPECT_DOUBLE_EQ or a tolerance would hide a balance
            // reached by adjusting the old one instead of adding up the lines.
            EXPECT_EQ(row.value("balance").toDouble(), running)
                << when << ": account " << account << ", line " << row.value("id").toLongLong() << " of "
                << row.value("transaction_date").toString().toStdString();
        }
    }

    PurchaseBook book;
    qint64 current = 0;
    qint64 savings = 0;
    qint64 dollars = 0;
    qint64 customer = 0;
    qint64 supplier = 0;
    // Open for its full 300.0, so the receipt rows have something to settle; the invoice below is
    // already paid in full by RCP-00001.
    qint64 invoice = 0;
    qint64 received = 0;
    // Open for 80.0, for the payment row; the bill below is settled by PAY-00001, for the row that
    // deletes a bill with its payment.
    qint64 bill = 0;
    qint64 paid_bill = 0;
};

struct BankWrite {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores, as gtest requires.
    const char* name;
    // No account has a line dated before it that the write adds, changes or deletes.
    QString first_day;
    std::function<void(AwkwardBook&)> write;
};

// gtest finds this by argument lookup, so it must stay in the namespace of BankWrite. Failures
// then show the row's name instead of its raw bytes.
void PrintTo(const BankWrite& write, std::ostream* os) { *os << write.name; }

// Each row adds a case to both parameterised tests and gets a new book in each, so no row sees
// another's changes. For an edited date, first_day is the earlier of the old and the new day,
// because balances change from there on. It is ISO text, while the dialogs take day-first dates.
const BankWrite kWrites[] = {
    {"AddBeforeTheFirstDay", "2024-01-01", [](AwkwardBook& b) { b.save_new("01/01/2024", 12.34); }},
    {"AddOnTheFirstDay", "2024-01-05", [](AwkwardBook& b) { b.save_new("05/01/2024", -0.1); }},
    {"AddOnTheBusiestDay", "2024-02-10", [](AwkwardBook& b) { b.save_new("10/02/2024", 0.3); }},
    {"AddOnTheLastDay", "2024-04-20", [](AwkwardBook& b) { b.save_new("20/04/2024", 0.7); }},
    {"AddAfterTheLastDay", "2024-05-01", [](AwkwardBook& b) { b.save_new("01/05/2024", -0.2); }},
    {"EditTheAmountOfAMiddleLine", "2024-02-10",
     [](AwkwardBook& b) { b.save_edit(b.line_on(b.current, "2024-02-10", 1), [](auto& in) { in.amount = 0.71; }); }},
    {"EditTheDateForward", "2024-02-10",
     [](AwkwardBook& b) {
         // Takes the 1234567.89 line away from the middle of the account, so every later balance
         // of that day and of March changes, though the new date is in April.
         b.save_edit(b.line_on(b.current, "2024-02-10", 0), [](auto& in) { in.date_text = "20/04/2024"; });
     }},
    {"EditTheDateBackBeforeEveryLine", "2024-01-01",
     [](AwkwardBook& b) {
         b.save_edit(b.line_on(b.current, "2024-03-15", 1), [](auto& in) { in.date_text = "01/01/2024"; });
     }},
    {"EditTheDateBackOntoABusyDay", "2024-02-10",
     [](AwkwardBook& b) {
         // The line was added third, before the -0.7 and -0.3 lines, so on its new day it belongs
         // between the first and second line and not at the end.
         b.save_edit(b.line_on(b.current, "2024-04-20"), [](auto& in) { in.date_text = "10/02/2024"; });
     }},
    {"MoveALineToAnotherAccountAndDay", "2024-01-05",
     [](AwkwardBook& b) {
         // No dialog moves a line between accounts; a writer that did would mark both places.
         const qint64 moved = b.line_on(b.current, "2024-03-15", 0);
         TransactionScope scope(b.db());
         TouchedBankDays touched;
         // Must precede the update: only the id is given, and once the row has moved it would lead
         // to the savings account and its new day, leaving the current account's later balances
         // uncounted.
         touched.add_lines(b.db(), {moved});
         b.db().execute("UPDATE bank_transactions SET bank_account_id = ?, transaction_date = '2024-01-05' WHERE id = ?",
                        {b.savings, moved});
         touched.add(b.savings, "2024-01-05");
         // Comes after the update, to count the lines where they now are, and before the commit,
         // so the move and both accounts' balances are stored together.
         touched.recalculate_balances(b.db());
         scope.commit();
     }},
    {"DeleteALineOfTheFirstDay", "2024-01-05", [](AwkwardBook& b) { b.delete_lines({b.line_on(b.current, "2024-01-05", 1)}, false); }},
    {"DeleteTheLastLine", "2024-04-20", [](AwkwardBook& b) { b.delete_lines({b.line_on(b.current, "2024-04-20")}, false); }},
    {"BulkDeleteOverThreeAccounts", "2024-02-10",
     [](AwkwardBook& b) {
         // The ids mix accounts and days out of order. The earliest of them is 2024-02-10, though
         // the dollar account changes only from 2024-03-15.
         b.delete_lines({b.line_on(b.current, "2024-03-15", 1), b.line_on(b.savings, "2024-02-10", 0),
                         b.line_on(b.dollars, "2024-03-15", 1), b.line_on(b.current, "2024-02-10", 2)},
                        true);
     }},
    {"DeleteTheLineOfAReceipt", "2024-02-10",
     [](AwkwardBook& b) { b.delete_lines({b.book.bank_line_of("RCP-00001").value("id").toLongLong()}, false); }},
    {"TransferToTheDollarAccountOnABusyDay", "2024-02-10",
     [](AwkwardBook& b) { b.transfer(b.current, b.dollars, "10/02/2024", 100.1, 0.2); }},
    {"TransferBeforeEveryLineAndDeleteIt", "2024-01-01",
     [](AwkwardBook& b) {
         b.transfer(b.dollars, b.savings, "01/01/2024", 3.3);
         // Names the savings side alone; the deletion has to take the dollar side as well, or
         // seventeen lines would be left instead of sixteen.
         b.delete_lines({b.line_on(b.savings, "2024-01-01")}, false);
         EXPECT_EQ(b.book.count("bank_transactions"), 16);
     }},
    {"ReceiptOnTheFirstDay", "2024-01-05", [](AwkwardBook& b) { b.receive(b.invoice, "05/01/2024", 100.1); }},
    {"BulkReceiptOnTheBusiestDay", "2024-02-10",
     [](AwkwardBook& b) {
         const sales::BulkReceiptResult result =
             sales::record_bulk_receipt(b.db(), "2024-02-10", b.current, {{b.invoice, "299.99"}});
         // The receipt covers 299.99 of the 300.0 invoice, so a penny stays open.
         EXPECT_EQ(result.recorded, 1) << result.failures.join('\n').toStdString();
     }},
    {"ReceiptDeleted", "2024-02-10", [](AwkwardBook& b) { ASSERT_TRUE(sales::delete_receipt(b.db(), b.receipt_id("RCP-00001")).deleted); }},
    {"InvoiceDeletedWithItsReceipt", "2024-02-10", [](AwkwardBook& b) { sales::delete_invoice_with_dependants(b.db(), b.received); }},
    {"BillPaymentOnTheLastDay", "2024-04-20", [](AwkwardBook& b) { b.pay(b.bill, "20/04/2024", 79.99); }},
    {"BillDeletedWithItsPayment", "2024-01-05", [](AwkwardBook& b) { ASSERT_TRUE(purchase::delete_bill(b.db(), b.paid_bill, "tester").ok); }},
    {"StatementImportOverSeveralDays", "2024-01-06",
     [](AwkwardBook& b) {
         // The rows are out of date order, and one falls on a day before most of the account's
         // lines. A recount that began at the first row's day, 15 March, would miss the changes
         // from 6 January on.
         const BankImportOutcome outcome =
             import_bank_statement(b.db(), b.current, {"Date", "Description", "Amount"},
                                   {{"15/03/2024", "Fee", "-0.3"}, {"06/01/2024", "Interest", "0.1"},
                                    {"10/02/2024", "Refund", "0.2"}, {"30/04/2024", "Salary", "1500"}});
         EXPECT_EQ(outcome.imported, 4) << outcome.message.toStdString();
     }},
    {"RepairDeletesLinesOfTwoDays", "2024-02-10",
     [](AwkwardBook& b) {
         reports::RepairSearch found;
         // Fills in the search result by hand with one line of each of two accounts, so the
         // repair's own search plays no part here.
         found.ids = {b.line_on(b.current, "2024-02-10", 1), b.line_on(b.dollars, "2024-03-15")};
         EXPECT_EQ(reports::delete_double_counted_bank_lines(b.db(), found).done, 2);
     }},
    {"DemoLinesFromTheThirdDayOn", "2024-03-15",
     [](AwkwardBook& b) {
         // A fixed seed makes the generated lines the same on each run, so a failure can be
         // repeated.
         AdvancedDemoDataGenerator generator(b.db(), QRandomGenerator(89));
         // The period opens on this row's first_day, which keeps the generated lines from falling
         // before it.
         generator.initialize("15/03/2024", "31/05/2024");
         const DemoGenerationResult result =
             generator.generate_bank_transactions(b.savings, {PurchaseBook::rent()}, "Money Out", 12);
         EXPECT_TRUE(result.ok) << result.message.toStdString();
     }},
};

class StoredBalancesAfterAWrite : public ::testing::TestWithParam<BankWrite> {};

TEST_P(StoredBalancesAfterAWrite, EqualAFullRecount)
{
    AwkwardBook book;
    // Proves the starting point, so that a failure afterwards can be put down to the write.
    book.expect_counted_in_full("before");
    GetParam().write(book);
    book.expect_counted_in_full("after");
}

// Every balance a thousandth off, as if the opening balances were: the lines the write recounts
// lose it, those before its first day keep it, so a write that counts more than its days shows.
TEST_P(StoredBalancesAfterAWrite, AreLeftAsTheyAreBeforeTheFirstDayTheWriteTouches)
{
    AwkwardBook book;
    // The shift has to stay small. In the last test an opening balance changed by 992.6 is
    // expected to bring a count of the whole account, which would also correct the early lines
    // compared here.
    book.db().execute("UPDATE bank_transactions SET balance = balance + 0.001");
    // ISO dates sort as text in date order, so the comparison works on strings. With a first day
    // of 2024-02-10 this yields four lines, three of the current account and one of the dollar
    // account; with 2024-01-05 or earlier it yields none.
    const QString earlier = "SELECT id, balance FROM bank_transactions WHERE transaction_date < ? ORDER BY id";
    const Records before = book.db().query(earlier, {GetParam().first_day});
    GetParam().write(book);
    const Records after = book.db().query(earlier, {GetParam().first_day});
    // The loop pairs rows by position, which holds only while no line before the first day was
    // added or removed.
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i].value("balance").toDouble(), before[i].value("balance").toDouble())
            << "line " << before[i].value("id").toLongLong();
}

// Balances a file brings that these rules did not count: the next write counts the account again
// from its opening balance.
TEST(StoredBalancesNotCountedByTheseRules, AreCountedAgainInFullByTheNextWrite)
{
    // Each change has one placeholder, filled with the current account's id. In the third case
    // 1000.1 becomes 7.5, so the balances still agree with one another and differ only from the
    // opening figure.
    const struct {
        const char* name;
        const char* change;
    } books[] = {
        {"never counted",
         "UPDATE bank_transactions SET balance = NULL WHERE transaction_date = '2024-03-15' AND bank_account_id = ?"},
        {"a back-dated line left out",
         "UPDATE bank_transactions SET balance = balance - 100 WHERE transaction_date >= '2024-02-10' "
         "AND bank_account_id = ?"},
        {"the opening balance changed since", "UPDATE bank_accounts SET opening_balance = 7.5 WHERE id = ?"},
    };
    for (const auto& stored : books) {
        AwkwardBook book;
        book.db().execute(stored.change, {book.current});
        // Saved on the account's last day, so a recount from that day alone would leave the
        // earlier wrong balances in place and fail the check.
        book.save_new("20/04/2024", 1.0);
        book.expect_counted_in_full(stored.name);
    }
}

// Yields names such as
// EveryKindOfBankWrite/StoredBalancesAfterAWrite.EqualAFullRecount/AddOnTheFirstDay, by which a
// single write can be run.
INSTANTIATE_TEST_SUITE_P(EveryKindOfBankWrite, StoredBalancesAfterAWrite, ::testing::ValuesIn(kWrites),
                         [](const ::testing::TestParamInfo<BankWrite>& info) { return std::string(info.param.name); });

}  // namespace
