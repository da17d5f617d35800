/*
 * Checks bulk receipts, payments on account, the general receipt, and the deletion and copying of
 * invoices. A bulk total is split over the open balances, checked as typed and then recorded
 * invoice by invoice, where one failure becomes a line of the result and the other invoices are
 * still recorded. Receipts are followed into journals, bank rows, running balances and statuses,
 * and deletions back out of them. Bulk receipts and deletions have separate functions that say
 * whether they are refused, while the payment on account and the general receipt return their
 * refusal from the recording call itself.
 */
#include "services/banking/bank_balances.h"
#include "services/sales/customer_receipts.h"
#include "services/sales/invoice_deletion.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_status.h"
#include "ledger/document_activity_log.h"
#include "support/database_dump.h"
#include "support/sales_book.h"

#include <gtest/gtest.h>

using testing_support::SalesBook;

namespace {


// Each test gets its own book with one home customer and one sterling bank account. With an
// opening balance of 1000, the expected running balances further down are 1000 plus or minus the
// bank rows that remain.
class ReceiptsTest : public ::testing::Test {
protected:
    ReceiptsTest()
    {
        customer = book.add_customer(QStringLiteral("UK1"), QStringLiteral("Albion Ltd"));
        bank = book.add_bank_account(QStringLiteral("Current"), SalesBook::current_account());
        db().execute(QStringLiteral("UPDATE bank_accounts SET opening_balance = 1000 WHERE id = ?"), {bank});
    }

    DatabaseService& db() { return book.db(); }

    // Status and posting are set independently of each other, so a test can build states such as a
    // draft that already has its journal, or an invoice marked Paid with no receipt behind it.
    // With posted false only the invoice is stored, and the ledger knows nothing of it yet.
    qint64 invoice(const QString& number, double amount, const QString& status = QStringLiteral("Invoiced"),
                   bool posted = true, const QString& date = QStringLiteral("2025-03-01"))
    {
        const qint64 id = book.add_invoice(number, customer, date, {{SalesBook::sales(), 1, amount}},
                                           QStringLiteral("GBP"), 1.0, status);
        if (posted)
            sales::write_invoice_journal(db(), id, 1.0);
        return id;
    }

    QString status(qint64 invoice_id) { return book.invoice(invoice_id).value("status").toString(); }

    // Sorted by date and then by id, so rows of the same day keep the order in which they were
    // written and a running balance can be checked row by row.
    Records bank_lines()
    {
        return db().query(QStringLiteral("SELECT * FROM bank_transactions ORDER BY transaction_date, id"));
    }

    // Goes straight to the recording step, which takes the date in ISO form. The date as typed, in
    // dd/mm/yyyy, belongs to check_bulk_receipt, which is not called here; a test that uses this
    // helper sees only what the recording itself refuses.
    sales::BulkReceiptResult record(const QVector<sales::ReceiptAllocation>& allocations,
                                    const QString& date = QStringLiteral("2025-04-01"))
    {
        return sales::record_bulk_receipt(db(), date, bank, allocations);
    }

    SalesBook book;
    qint64 customer = 0;
    qint64 bank = 0;
};

// ---- Distribution -----------------------------------------------------------------------------

TEST(ReceiptDistribution, SpreadsTheTotalByBalanceWithoutCarryingRemainders)
{
    const struct {
        double total;
        QVector<double> balances;
        QVector<double> amounts;
        double excess;
    } cases[] = {
        {200.0, {300.0, 100.0}, {150.0, 50.0}, 0.0},
        {10.0, {10.0, 10.0, 10.0}, {3.33, 3.33, 3.33}, 0.0},
        {500.0, {300.0, 100.0}, {300.0, 100.0}, 100.0},
        {400.0, {300.0, 100.0}, {300.0, 100.0}, 0.0},
        {0.0, {300.0, 100.0}, {0.0, 0.0}, 0.0},
    };
    // The amounts are compared exactly, so they must come back rounded to pennies: 10 over three
    // balances of 10 gives 3.33 each, not 3.3333. That adds up to 9.99, and the missing penny is
    // neither given to an invoice nor reported as excess.
    for (const auto& c : cases) {
        EXPECT_EQ(sales::distribute_receipt(c.total, c.balances), c.amounts) << c.total;
        EXPECT_DOUBLE_EQ(sales::receipt_excess(c.total, c.balances), c.excess) << c.total;
    }
}

// An empty cell reads as 0, meaning no share for that invoice, while text that is not a number
// gives no value at all. Callers need the two kept apart, because a zero share can be skipped
// quietly but a typing error has to be reported.
TEST(ReceiptAmountText, ReadsTheCellsAsShown)
{
    EXPECT_EQ(sales::read_receipt_amount(QStringLiteral("£1,234.50")), 1234.5);
    EXPECT_EQ(sales::read_receipt_amount(QStringLiteral(" 3.33 ")), 3.33);
    EXPECT_EQ(sales::read_receipt_amount(QString()), 0.0);
    EXPECT_EQ(sales::read_receipt_amount(QStringLiteral("abc")), std::nullopt);
}

// ---- Bulk receipt -----------------------------------------------------------------------------

TEST_F(ReceiptsTest, OnlyInvoicesWithABalanceAreOfferedNetOfCountedCreditNotes)
{
    const qint64 open = invoice(QStringLiteral("INV-00001"), 100.0);
    const qint64 credited = invoice(QStringLiteral("INV-00002"), 100.0);
    const qint64 paid = invoice(QStringLiteral("INV-00003"), 100.0, QStringLiteral("Paid"));
    book.add_credit_note(credited, QStringLiteral("CN-00001"), QStringLiteral("2025-03-02"), 30.0);
    book.add_credit_note(credited, QStringLiteral("CN-00002"), QStringLiteral("2025-03-02"), 50.0,
                         QStringLiteral("Draft"));
    book.add_receipt(paid, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-05"), 99.99);
    // The ids are passed in another order than the invoices were created, and the result keeps the
    // caller's order with the paid one left out.
    const QVector<sales::OutstandingInvoice> offered = sales::outstanding_invoices(db(), {credited, paid, open});
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0].id, credited);
    EXPECT_DOUBLE_EQ(offered[0].balance, 70.0);
    EXPECT_EQ(offered[1].id, open);
    EXPECT_EQ(offered[1].customer_name, QStringLiteral("Albion Ltd"));
}

TEST_F(ReceiptsTest, TheInputIsCheckedInOrderAndAClosedDateIsRefused)
{
    book.close_year(QStringLiteral("2024-12-31"));
    // The second row has a bad date, no bank and no amount, and is answered with the date, so the
    // date is checked before the other two. 31/02/2025 must be refused rather than rolled over
    // into March.
    const struct {
        sales::BulkReceiptInput input;
        QString title;
        QString text;
    } cases[] = {
        {{"31/02/2025", bank, 10.0}, "Invalid Date", "Please enter a valid date in dd/mm/yyyy format."},
        {{"//", std::nullopt, 0.0}, "Invalid Date", "Please enter a valid date in dd/mm/yyyy format."},
        {{"01/04/2025", std::nullopt, 10.0}, "Bank Account Required", "Please select a bank account."},
        {{"01/04/2025", bank, 0.0}, "Invalid Amount", "Total amount must be greater than 0."},
        {{"31/12/2024", bank, 10.0}, "Period Locked", "Receipt date falls in a locked period."},
    };
    for (const auto& c : cases) {
        const std::optional<UserMessage> refusal = sales::check_bulk_receipt(db(), c.input);
        ASSERT_TRUE(refusal) << c.title.toStdString();
        EXPECT_EQ(refusal->title, c.title);
        EXPECT_TRUE(refusal->text.startsWith(c.text)) << refusal->text.toStdString();
    }
    // 31/12/2024 is the last closed day and is refused above; the day after it must pass, so the
    // lock ends exactly at the closing date.
    EXPECT_FALSE(sales::check_bulk_receipt(db(), {"01/01/2025", bank, 10.0}));
}

// Half of each invoice is received. The two bank rows run on from each other: 1000 + 150 = 1150,
// then 1150 + 50 = 1200. Both invoices stay open.
TEST_F(ReceiptsTest, APartReceiptWritesReceiptsJournalsAndBankLines)
{
    const qint64 first = invoice(QStringLiteral("INV-00001"), 300.0);
    const qint64 second = invoice(QStringLiteral("INV-00002"), 100.0);
    const sales::BulkReceiptResult result = record({{first, "£150.00"}, {second, "£50.00"}});
    EXPECT_EQ(result.recorded, 2);
    EXPECT_TRUE(result.failures.isEmpty());

    const Records receipts = db().query(QStringLiteral("SELECT * FROM sales_receipts ORDER BY id"));
    ASSERT_EQ(receipts.size(), 2);
    EXPECT_EQ(receipts[0].value("receipt_number").toString(), QStringLiteral("RCP-00001"));
    EXPECT_EQ(receipts[0].value("payment_method").toString(), QStringLiteral("Bank Transfer"));
    EXPECT_EQ(receipts[0].value("currency").toString(), QStringLiteral("GBP"));
    EXPECT_EQ(receipts[0].value("bank_account_id").toLongLong(), bank);
    EXPECT_DOUBLE_EQ(receipts[1].value("amount").toDouble(), 50.0);

    const Records lines = bank_lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value("description").toString(), QStringLiteral("Receipt RCP-00001 - Invoice INV-00001"));
    EXPECT_EQ(lines[0].value("nominal_code").toString(), SalesBook::debtors());
    EXPECT_DOUBLE_EQ(lines[0].value("balance").toDouble(), 1150.0);
    EXPECT_DOUBLE_EQ(lines[1].value("balance").toDouble(), 1200.0);
    EXPECT_EQ(status(first), QStringLiteral("Partially Paid"));
    EXPECT_EQ(status(second), QStringLiteral("Partially Paid"));
    // Each share gets the receipt journal a single receipt writes, which the ledger counts in
    // place of its bank line.
    EXPECT_EQ(book.journal_count(QStringLiteral("RCP-RCP-00001")), 1);
    EXPECT_EQ(book.journal_count(QStringLiteral("RCP-RCP-00002")), 1);
    // Debtors held 300 + 100 and the receipts took off 200. Counting the bank rows as well as the
    // journals would bring this down to 0.
    EXPECT_DOUBLE_EQ(db().get_account_balance(SalesBook::debtors(), QStringLiteral("2025-12-31")), 200.0);
}

// A share that equals the balance closes its invoice, and the paid date is the date given for the
// receipt. The share of 0.00 writes no receipt and leaves its invoice as it was, so invoices
// without a share can stay in the list that is passed in.
TEST_F(ReceiptsTest, ReceiptsThatReachTheBalanceMarkTheInvoicesPaidOnTheReceiptDate)
{
    const qint64 first = invoice(QStringLiteral("INV-00001"), 300.0);
    const qint64 second = invoice(QStringLiteral("INV-00002"), 100.0);
    const qint64 skipped = invoice(QStringLiteral("INV-00003"), 100.0);
    EXPECT_EQ(record({{first, "£300.00"}, {second, "£100.00"}, {skipped, "£0.00"}}).recorded, 2);
    EXPECT_EQ(status(first), QStringLiteral("Paid"));
    EXPECT_EQ(book.invoice(second).value("paid_date").toString(), QStringLiteral("2025-04-01"));
    EXPECT_EQ(status(skipped), QStringLiteral("Invoiced"));
    EXPECT_EQ(book.count(QStringLiteral("sales_receipts")), 2);
}

// Both drafts end up with exactly one invoice journal: the first gets it during the receipt, the
// second had it before. A second journal would charge the customer twice in the ledger.
TEST_F(ReceiptsTest, ADraftIsPostedAndInvoicedFirstButNeverPostedTwice)
{
    const qint64 unposted = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2025-03-01"),
                                             {{SalesBook::sales(), 1, 80.0}, {QString(), 1, 20.0}});
    const qint64 posted_draft = invoice(QStringLiteral("INV-00002"), 50.0, QStringLiteral("Draft"));
    EXPECT_EQ(record({{unposted, "40.00"}, {posted_draft, "10.00"}}).recorded, 2);
    EXPECT_EQ(status(unposted), QStringLiteral("Partially Paid"));
    EXPECT_EQ(status(posted_draft), QStringLiteral("Partially Paid"));
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 1);
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00002")), 1);
    const Records lines = book.journal_lines(QStringLiteral("INV-00001"));
    // One debit for debtors and one credit for each invoice line: 80.00 on sales and, as the third
    // line, 20.00 on suspense because that invoice line has no account.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2].value("account_code").toString(), SalesBook::suspense());
}

// Puts a finished receipt of 20 on the same day and bank account before the bulk receipt is
// recorded. The new receipt must still reach the ledger in full, so its bank row may not be taken
// for part of the earlier posting, even though date, account and nominal code agree.
TEST_F(ReceiptsTest, TheBulkReceiptsBankLineReachesTheTrialBalanceBesideAnotherReceiptOfTheDay)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 300.0);
    // A single-invoice receipt of the same day posts the same bank account through its own journal.
    book.add_journal(QStringLiteral("2025-04-01"),
                     {{SalesBook::current_account(), 20.0, 0.0}, {SalesBook::debtors(), 0.0, 20.0}},
                     QStringLiteral("RCP-RCP-00001"), QStringLiteral("Receipt RCP-00001"));
    book.add_bank_line(bank, QStringLiteral("2025-04-01"), 20.0, SalesBook::debtors(),
                       QStringLiteral("Receipt RCP-00001 - Invoice INV-00009"));
    book.add_receipt(0, QStringLiteral("RCP-00001"), QStringLiteral("2025-04-01"), 20.0);
    // Taken after the earlier receipt is in place, so the differences below come from the bulk
    // receipt alone: the bank rises by 100 and debtors fall by 100, each counted once although
    // there is both a journal and a bank row.
    const QMap<QString, double> before = testing_support::rounded_balances(db());

    EXPECT_EQ(record({{id, "£100.00"}}).recorded, 1);
    const QMap<QString, double> after = testing_support::rounded_balances(db());
    EXPECT_DOUBLE_EQ(after.value(SalesBook::current_account()) - before.value(SalesBook::current_account()), 100.0);
    EXPECT_DOUBLE_EQ(after.value(SalesBook::debtors()) - before.value(SalesBook::debtors()), -100.0);
}

// Each invoice of a bulk receipt succeeds or fails as a unit. The first keeps its journal, receipt
// and bank row; for the second everything is undone, including the posting of the draft, so it can
// be tried again later without being posted twice.
TEST_F(ReceiptsTest, AFailureOnTheSecondInvoiceLeavesTheFirstCompleteAndTheSecondUntouched)
{
    const qint64 first = invoice(QStringLiteral("INV-00001"), 100.0, QStringLiteral("Draft"), false);
    const qint64 second = invoice(QStringLiteral("INV-00002"), 100.0, QStringLiteral("Draft"), false);
    // Fires only for descriptions that end in INV-00002, so the first invoice goes through. The
    // trigger's message comes back as the reason in the failure text; unlike a single invoice
    // receipt, the bulk receipt turns the database error into a line of its result instead of
    // throwing.
    db().execute(QStringLiteral("CREATE TRIGGER fail_bank_line BEFORE INSERT ON bank_transactions "
                                "WHEN NEW.description LIKE '%INV-00002' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const sales::BulkReceiptResult result = record({{first, "100.00"}, {second, "100.00"}});
    EXPECT_EQ(result.recorded, 1);
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_EQ(result.failures[0], QStringLiteral("Failed to record receipt for invoice INV-00002:\ndisk full"));

    EXPECT_EQ(status(first), QStringLiteral("Paid"));
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 1);
    EXPECT_EQ(status(second), QStringLiteral("Draft"));
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00002")), 0);
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM sales_receipts WHERE invoice_id = ?"), {second}).isEmpty());
    EXPECT_EQ(bank_lines().size(), 1);
}

// A bulk receipt has one bank account, and an invoice in another currency is turned down rather
// than converted. The second amount has a letter O in place of a zero. Both failures keep the
// order of the allocations, and the third invoice is recorded in spite of them.
TEST_F(ReceiptsTest, AnInvoiceInAnotherCurrencyThanTheBankOrAnUnreadableAmountIsALineOfTheResult)
{
    const qint64 euro_customer = book.add_customer(QStringLiteral("EU1"), QStringLiteral("Rhine"), QStringLiteral("EUR"));
    const qint64 euro = book.add_invoice(QStringLiteral("INV-00001"), euro_customer, QStringLiteral("2025-03-01"),
                                         {{SalesBook::sales(), 1, 100.0}}, QStringLiteral("EUR"), 0.85,
                                         QStringLiteral("Invoiced"));
    const qint64 typo = invoice(QStringLiteral("INV-00002"), 100.0);
    const qint64 home = invoice(QStringLiteral("INV-00003"), 100.0);
    const sales::BulkReceiptResult result = record({{euro, "€100.00"}, {typo, "1O0"}, {home, "£100.00"}});
    EXPECT_EQ(result.recorded, 1);
    ASSERT_EQ(result.failures.size(), 2);
    EXPECT_EQ(result.failures[0], QStringLiteral("Failed to record receipt for invoice INV-00001:\nThe invoice is in "
                                                 "EUR and the bank account Current in GBP; no receipt was recorded for "
                                                 "it."));
    EXPECT_EQ(result.failures[1],
              QStringLiteral("Failed to record receipt for invoice INV-00002:\nThe amount \"1O0\" is not a number."));
    EXPECT_EQ(status(home), QStringLiteral("Paid"));
}

// The receipt date, 2025-04-01, is open, but the unposted invoice would first have to be posted on
// 2024-12-20, inside the closed year. It is refused with nothing written, as the empty journal
// table shows.
TEST_F(ReceiptsTest, AnUnpostedInvoiceDatedInAClosedPeriodGetsNoReceipt)
{
    book.close_year(QStringLiteral("2024-12-31"));
    const qint64 old = invoice(QStringLiteral("INV-00001"), 100.0, QStringLiteral("Draft"), false, "2024-12-20");
    const sales::BulkReceiptResult result = record({{old, "100.00"}});
    EXPECT_EQ(result.recorded, 0);
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures[0].contains(QStringLiteral("Invoice date falls in a locked period.")));
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), 0);
}

// ---- Payment on account and the general receipt -----------------------------------------------

TEST_F(ReceiptsTest, APaymentOnAccountIsStoredOnNoInvoiceAndRefusesBadInput)
{
    book.close_year(QStringLiteral("2024-12-31"));
    const qint64 id = invoice(QStringLiteral("INV-00001"), 100.0);
    // The highest existing number is 7 although there is only one receipt, so the next must be
    // RCP-00008. Numbering by the count of rows would give RCP-00002.
    book.add_receipt(id, QStringLiteral("RCP-00007"), QStringLiteral("2025-03-05"), 10.0);
    // Each row has one fault: the date is good where the amount is bad, and the other way round.
    // Zero and negative amounts are refused just like text that is not a number. The receipt count
    // afterwards must still be 1, the one stored above.
    const struct {
        QString date;
        QString amount;
        QString title;
    } refusals[] = {{"01/04/2025", "abc", "Invalid Amount"},
                    {"01/04/2025", "0", "Invalid Amount"},
                    {"01/04/2025", "-5", "Invalid Amount"},
                    {"31/02/2025", "10", "Invalid Date"},
                    {"//", "10", "Invalid Date"},
                    {"30/12/2024", "10", "Period Locked"}};
    for (const auto& r : refusals) {
        const sales::ReceiptWriteResult result =
            sales::record_payment_on_account(db(), {customer, bank, r.date, r.amount, "", "Cash", ""});
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.refusal.title, r.title) << r.amount.toStdString() << " " << r.date.toStdString();
    }
    EXPECT_EQ(book.count(QStringLiteral("sales_receipts")), 1);

    // The thousands comma is accepted, giving 1250.5, and the note is stored exactly as typed,
    // with its line break and tags, so escaping is left to whatever displays it.
    const sales::ReceiptWriteResult result = sales::record_payment_on_account(
        db(), {customer, bank, "02/04/2025", "1,250.50", "REF-1", "Cheque", "Paid early\n<b>thanks</b>"});
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.receipt_number, QStringLiteral("RCP-00008"));
    const Record receipt = db().query(QStringLiteral("SELECT * FROM sales_receipts WHERE id = ?"), {result.receipt_id})
                               .first();
    EXPECT_TRUE(receipt.value("invoice_id").isNull());
    EXPECT_DOUBLE_EQ(receipt.value("amount").toDouble(), 1250.5);
    EXPECT_EQ(receipt.value("receipt_date").toString(), QStringLiteral("2025-04-02"));
    EXPECT_EQ(receipt.value("payment_method").toString(), QStringLiteral("Cheque"));
    EXPECT_EQ(receipt.value("notes").toString(), QStringLiteral("Paid early\n<b>thanks</b>"));
    // With its bank line (and journal); no invoice moves.
    EXPECT_EQ(book.count(QStringLiteral("bank_transactions")), 1);
    EXPECT_EQ(status(id), QStringLiteral("Invoiced"));
}

// The rows put one more field right each time, which fixes the order of the checks: customer, bank
// account, date, closed period and last the amount. All of them pass 0.0, so an earlier amount
// check would change the title in the rows before the last.
TEST_F(ReceiptsTest, TheGeneralReceiptRefusesInOrderAndSettlesItsInvoice)
{
    book.close_year(QStringLiteral("2024-12-31"));
    const qint64 id = invoice(QStringLiteral("INV-00001"), 100.0);
    const struct {
        sales::GeneralReceiptInput input;
        QString title;
        QString text;
    } refusals[] = {
        {{std::nullopt, id, "//", 0.0, "Cash", std::nullopt, ""}, "Error", "Please select a customer"},
        {{customer, id, "//", 0.0, "Cash", std::nullopt, ""}, "Error", "Please select a bank account."},
        {{customer, id, "31/02/2025", 0.0, "Cash", bank, ""}, "Invalid Date", "Please enter a valid date"},
        {{customer, id, "15/12/2024", 0.0, "Cash", bank, ""}, "Period Locked", "Receipt date falls in a locked"},
        {{customer, id, "15/01/2025", 0.0, "Cash", bank, ""}, "Invalid Amount", "Please enter a valid amount"},
    };
    for (const auto& r : refusals) {
        const sales::ReceiptWriteResult result = sales::add_receipt(db(), r.input);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.refusal.title, r.title);
        EXPECT_TRUE(result.refusal.text.startsWith(r.text)) << result.refusal.text.toStdString();
    }
    EXPECT_EQ(sales::receivable_invoices_of(db(), customer).size(), 1);
    // A receipt for the full 100 takes the invoice off the customer's list of receivable invoices,
    // and the paid date follows the receipt, 2025-01-15.
    ASSERT_TRUE(sales::add_receipt(db(), {customer, id, "15/01/2025", 100.0, "Card", bank, "R1"}).ok);
    EXPECT_EQ(status(id), QStringLiteral("Paid"));
    EXPECT_EQ(book.invoice(id).value("paid_date").toString(), QStringLiteral("2025-01-15"));
    EXPECT_TRUE(sales::receivable_invoices_of(db(), customer).isEmpty());
}

// ---- Deleting a receipt -----------------------------------------------------------------------

TEST_F(ReceiptsTest, DeletingAReceiptTakesItsJournalAndBankLineAndSetsTheStatus)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 100.0, QStringLiteral("Partially Paid"));
    const qint64 receipt = book.add_receipt(id, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-05"), 40.0,
                                            QStringLiteral("GBP"), bank);
    book.add_journal(QStringLiteral("2025-03-05"),
                     {{SalesBook::current_account(), 40.0, 0.0}, {SalesBook::debtors(), 0.0, 40.0}},
                     QStringLiteral("RCP-RCP-00001"));
    book.add_bank_line(bank, QStringLiteral("2025-03-05"), 40.0, SalesBook::debtors(),
                       QStringLiteral("Receipt RCP-00001 - Invoice INV-00001"));
    // Another receipt's number that begins with this one's digits stays.
    book.add_journal(QStringLiteral("2025-03-06"),
                     {{SalesBook::current_account(), 5.0, 0.0}, {SalesBook::debtors(), 0.0, 5.0}},
                     QStringLiteral("RCP-RCP-000012"));
    book.add_bank_line(bank, QStringLiteral("2025-03-06"), 5.0, SalesBook::debtors(),
                       QStringLiteral("Receipt RCP-000012 - Invoice INV-00005"));
    // The bank rows were put in directly, so their running balances are brought up to date first:
    // 1040 after the receipt of 40 and 1045 after the 5.
    banking::_recalculate_balances_for_account(db(), bank);

    EXPECT_FALSE(sales::receipt_deletion_refusal(db(), receipt));
    const sales::ReceiptDeletion deletion = sales::delete_receipt(db(), receipt);
    EXPECT_TRUE(deletion.deleted);
    EXPECT_EQ(deletion.invoice_id, id);
    EXPECT_EQ(deletion.activity_description,
              QStringLiteral("Receipt deleted - Amount: £40.00 (GBP), Customer: UK1 - Albion Ltd"));
    EXPECT_EQ(book.count(QStringLiteral("sales_receipts")), 0);
    EXPECT_EQ(book.journal_count(QStringLiteral("RCP-RCP-00001")), 0);
    // RCP-000012 begins with all the characters of RCP-00001, so matching by prefix would delete
    // this journal and its bank row as well. The whole number has to match.
    EXPECT_EQ(book.journal_count(QStringLiteral("RCP-RCP-000012")), 1);
    const Records lines = bank_lines();
    ASSERT_EQ(lines.size(), 1);
    // The remaining row is worked out anew from the opening balance, 1000 + 5 = 1005. Without that
    // step it would still hold the deleted 40.
    EXPECT_DOUBLE_EQ(lines[0].value("balance").toDouble(), 1005.0);
    EXPECT_EQ(status(id), QStringLiteral("Outstanding"));
}

// The receipt is stored before the year is closed, and from then on its date alone locks it. The
// refusal has its own function, so a caller can show the message before it starts the deletion.
TEST_F(ReceiptsTest, AReceiptDatedInAClosedPeriodIsNotDeleted)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 100.0, QStringLiteral("Invoiced"), true, "2024-12-01");
    const qint64 receipt = book.add_receipt(id, QStringLiteral("RCP-00001"), QStringLiteral("2024-12-05"), 40.0);
    book.close_year(QStringLiteral("2024-12-31"));
    const std::optional<UserMessage> refusal = sales::receipt_deletion_refusal(db(), receipt);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->title, QStringLiteral("Period Locked"));
}

// ---- Deleting and copying invoices ------------------------------------------------------------

TEST_F(ReceiptsTest, DeletingAnInvoiceTakesEverythingThatHangsOnItAndTheLedgerReturns)
{
    const qint64 keep = invoice(QStringLiteral("INV-00001"), 50.0);
    const QMap<QString, double> before = testing_support::rounded_balances(db());

    // Stored as a draft but posted, so the deletion also has a journal under INV-00002 to remove.
    const qint64 id = invoice(QStringLiteral("INV-00002"), 100.0, QStringLiteral("Draft"));
    const qint64 note = book.add_credit_note(id, QStringLiteral("CN-00001"), QStringLiteral("2025-03-02"), 30.0);
    for (const char* text : {"Refund part", "Refund rest"})
        db().execute(QStringLiteral("INSERT INTO sales_credit_note_lines (credit_note_id, description, unit_price, "
                                    "total) VALUES (?, ?, 15, 15)"),
                     {note, QString::fromLatin1(text)});
    book.add_journal(QStringLiteral("2025-03-02"), {{SalesBook::sales(), 30.0, 0.0}, {SalesBook::debtors(), 0.0, 30.0}},
                     QStringLiteral("CN-00001"));
    book.add_receipt(id, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-05"), 70.0, QStringLiteral("GBP"), bank);
    book.add_journal(QStringLiteral("2025-03-05"),
                     {{SalesBook::current_account(), 70.0, 0.0}, {SalesBook::debtors(), 0.0, 70.0}},
                     QStringLiteral("RCP-RCP-00001"));
    book.add_bank_line(bank, QStringLiteral("2025-03-05"), 70.0, SalesBook::debtors(),
                       QStringLiteral("Receipt RCP-00001 - Invoice INV-00002"));
    book.add_bank_line(bank, QStringLiteral("2025-03-09"), -10.0, SalesBook::rent(), QStringLiteral("Rent"));
    banking::_recalculate_balances_for_account(db(), bank);
    log_document_activity(db(), QStringLiteral("invoice"), id, QStringLiteral("Invoice Created"), QStringLiteral("x"));

    EXPECT_FALSE(sales::invoice_deletion_refusal(db(), {id}));
    sales::delete_invoice_with_dependants(db(), id);

    for (const char* table : {"sales_credit_notes", "sales_credit_note_lines", "sales_receipts"})
        EXPECT_EQ(book.count(QString::fromLatin1(table)), 0) << table;
    EXPECT_TRUE(book.invoice(id).isEmpty());
    EXPECT_TRUE(db().query(QStringLiteral("SELECT 1 FROM sales_invoice_lines WHERE invoice_id = ?"), {id}).isEmpty());
    for (const char* reference : {"INV-00002", "CN-00001", "RCP-RCP-00001"})
        EXPECT_EQ(book.journal_count(QString::fromLatin1(reference)), 0) << reference;
    const Records lines = bank_lines();
    ASSERT_EQ(lines.size(), 1);
    // Only the rent row is left, so its balance is 1000 - 10 = 990; the 70 of the deleted receipt
    // may no longer be in it.
    EXPECT_DOUBLE_EQ(lines[0].value("balance").toDouble(), 990.0);
    // The activity log outlives the invoice, so there is still a record of it after everything
    // else has gone.
    EXPECT_EQ(get_document_activity_log(db(), QStringLiteral("invoice"), id).size(), 1);
    // The rent line stays, so the bank moved by it alone; otherwise the ledger is as before.
    QMap<QString, double> expected = before;
    // The rent payment has no journal, and the ledger takes it from the bank row itself. For an
    // account without an entry in the snapshot, value gives 0, so the sums work either way.
    expected[SalesBook::current_account()] = expected.value(SalesBook::current_account()) - 10.0;
    expected[SalesBook::rent()] = expected.value(SalesBook::rent()) + 10.0;
    EXPECT_EQ(testing_support::rounded_balances(db()), expected);
    EXPECT_FALSE(book.invoice(keep).isEmpty());
}

// The invoice lines refuse to be deleted, and the error must reach the caller with the receipt,
// the journal and the invoice still in place. Equal dumps prove that removals made earlier in the
// same call were rolled back. The dump comes after the trigger, which is itself a change to the
// database.
TEST_F(ReceiptsTest, AFailedDeletionLeavesEverything)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 100.0);
    book.add_receipt(id, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-05"), 70.0);
    db().execute(QStringLiteral("CREATE TRIGGER keep_lines BEFORE DELETE ON sales_invoice_lines "
                                "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    const QString before = testing_support::dump_database(db());
    EXPECT_THROW(sales::delete_invoice_with_dependants(db(), id), DatabaseError);
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

// A list of invoices is refused as a whole if one of them may not go, and the message names those
// that stand in the way, so the user can take them out of the selection.
TEST_F(ReceiptsTest, InvoicesInAClosedPeriodOrConvertedFromAnEstimateAreRefusedByName)
{
    const qint64 old = invoice(QStringLiteral("INV-00001"), 10.0, QStringLiteral("Invoiced"), true, "2024-11-01");
    const qint64 late_receipt = invoice(QStringLiteral("INV-00002"), 10.0, QStringLiteral("Invoiced"), true,
                                        "2025-02-01");
    // The invoice is dated in the open year, but its receipt lies in the closed one. Deleting the
    // invoice would take that receipt with it, so the receipt's date locks the invoice too.
    book.add_receipt(late_receipt, QStringLiteral("RCP-00001"), QStringLiteral("2024-12-30"), 5.0);
    const qint64 converted = invoice(QStringLiteral("INV-00003"), 10.0);
    const qint64 free = invoice(QStringLiteral("INV-00004"), 10.0);
    db().execute(QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, status, "
                                "converted_to_invoice_id) VALUES ('EST-00004', ?, '2025-01-01', 'Converted', ?)"),
                 {customer, converted});
    book.close_year(QStringLiteral("2024-12-31"));

    // The list also holds the converted invoice, yet the answer is about the closed period, so
    // that check comes first. Only after the locked invoices are left out does the estimate come
    // up as the reason.
    std::optional<UserMessage> refusal = sales::invoice_deletion_refusal(db(), {old, late_receipt, converted, free});
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->title, QStringLiteral("Period Locked"));
    EXPECT_TRUE(refusal->text.contains(QStringLiteral("INV-00001, INV-00002"))) << refusal->text.toStdString();

    refusal = sales::invoice_deletion_refusal(db(), {converted, free});
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->title, QStringLiteral("Cannot Delete"));
    EXPECT_TRUE(refusal->text.contains(QStringLiteral("INV-00003 (estimate EST-00004)")));
    EXPECT_FALSE(sales::invoice_deletion_refusal(db(), {free}));
}

// The copy is made from a paid invoice and must come out as a fresh draft: without an id, so that
// it is not taken for the original, and with an empty number. The day is passed in, so the result
// does not depend on the clock.
TEST_F(ReceiptsTest, ACopyStartsAsATodaysDraftWithTheStoredLines)
{
    const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2025-03-01"),
                                       {{SalesBook::sales(), 2, 10.0, QStringLiteral("Widgets")},
                                        {SalesBook::other_income(), 1, 5.0, QStringLiteral("Postage")}},
                                       QStringLiteral("GBP"), 1.0, QStringLiteral("Paid"));
    Record source = book.invoice(id);
    // The name is put into the source by hand, which shows that the copy keeps what the caller's
    // record holds and does not drop the customer's name.
    source[QStringLiteral("customer_name")] = QStringLiteral("Albion Ltd");
    const Record copy = sales::invoice_copy_record(db(), source, QDate(2025, 6, 15));
    EXPECT_FALSE(copy.contains(QStringLiteral("id")));
    EXPECT_EQ(copy.value("invoice_number").toString(), QString());
    EXPECT_EQ(copy.value("invoice_date").toString(), QStringLiteral("2025-06-15"));
    // 15 July is 30 days after 15 June and also one calendar month later, as June has 30 days.
    EXPECT_EQ(copy.value("due_date").toString(), QStringLiteral("2025-07-15"));
    EXPECT_EQ(copy.value("status").toString(), QStringLiteral("Draft"));
    EXPECT_EQ(copy.value("customer_name").toString(), QStringLiteral("Albion Ltd"));
    const QVariantList lines = copy.value("_copied_lines").toList();
    ASSERT_EQ(lines.size(), 2);
    // The copied lines lose their own id and their link to the source invoice. If they kept them,
    // saving the copy could touch the original's lines instead of adding new ones.
    EXPECT_FALSE(lines[0].toMap().contains(QStringLiteral("id")));
    EXPECT_FALSE(lines[0].toMap().contains(QStringLiteral("invoice_id")));
    EXPECT_EQ(lines[1].toMap().value("description").toString(), QStringLiteral("Postage"));
}

}  // namespace
