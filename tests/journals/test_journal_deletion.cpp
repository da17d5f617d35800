/*
 * Tests deleting a journal entry together with the receipt or payment it stands for, against a
 * real database filled by SalesBook. The tests share one path: the fixture stores linked rows,
 * plan_journal_deletion looks at a journal and returns a plan, and delete_journal_with_links
 * carries that plan out. The plan holds either a refusal or the linked document, so tests check it
 * before acting on it. Results are then read back with SQL: remaining rows, the invoice or bill
 * status, and running bank balances. The payment fixture builds on the receipt fixture, so its
 * tests also show that one document's deletion leaves the other alone.
 */
#include "services/journals/journal_deletion.h"
#include "storage/database.h"
#include "support/sales_book.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using testing_support::SalesBook;

namespace {

// An invoice of 100 paid by receipt RCP-00012 through the current account, with the receipt's
// journal and bank line; a bank line of receipt RCP-000120 beside it; a draft credit note on the
// invoice.
class JournalDeletion : public ::testing::Test {
protected:
    // Order matters here: the bank id goes into the receipt and both bank lines, and the invoice
    // id into the credit note and receipt.
    void SetUp() override
    {
        bank = book.add_bank_account("Current", SalesBook::current_account());
        book.db().execute("UPDATE bank_accounts SET opening_balance = 1000 WHERE id = ?", {bank});
        const qint64 customer = book.add_customer("C1", "Customer");
        // Stored as Paid outright, so a later "Outstanding" can only come from the deletion
        // working the status out again.
        invoice = book.add_invoice("INV-00001", customer, "2024-01-10", {{SalesBook::sales(), 1, 100.0}},
                                   "GBP", 1.0, "Paid");
        book.add_credit_note(invoice, "CN-00001", "2024-01-20", 30.0, "Draft");
        receipt = book.add_receipt(invoice, "RCP-00012", "2024-01-15", 100.0, "GBP", bank);
        // The receipt number appears in both the reference, behind a second "RCP-" prefix, and the
        // description.
        receipt_journal = book.add_journal("2024-01-15", {{SalesBook::current_account(), 100.0, 0.0, "x"},
                                                          {SalesBook::debtors(), 0.0, 100.0, "x"}},
                                           "RCP-RCP-00012", "Receipt RCP-00012 - Invoice INV-00001");
        // No receipt id is passed for this line; its description is what names the receipt.
        book.add_bank_line(bank, "2024-01-15", 100.0, SalesBook::debtors(), "Receipt RCP-00012 - Invoice INV-00001");
        // Dated a day after the receipt's line, so its running balance depends on that line: 1000
        // + 100 + 5 = 1105 with it, 1005 without.
        other_line = book.add_bank_line(bank, "2024-01-16", 5.0, SalesBook::debtors(), "Receipt RCP-000120 - other");

    }

    QString invoice_status() { return book.invoice(invoice).value("status").toString(); }
    // Counts returned rows, so pass a query that selects ids; a COUNT(*) query would give 1
    // whatever it counted.
    qint64 rows(const QString& sql) { return book.db().query(sql).size(); }
    // Use it only for a line that still exists, since first() needs a row.
    double stored_balance(qint64 line)
    {
        return book.db().query("SELECT balance FROM bank_transactions WHERE id = ?", {line}).first().value("balance").toDouble();
    }
    qint64 journal_with(const QString& reference)
    {
        return book.db().query("SELECT id FROM journal_entries WHERE reference = ?", {reference}).first().value("id").toLongLong();
    }

    // GoogleTest builds a new fixture object for each test, so the book and the ids below start
    // afresh and SetUp fills them again.
    SalesBook book;
    qint64 bank = 0;
    qint64 invoice = 0;
    qint64 receipt = 0;
    qint64 receipt_journal = 0;
    qint64 other_line = 0;
};

}  // namespace

TEST_F(JournalDeletion, AReceiptJournalTakesItsReceiptBankLineAndInvoiceStatusWithIt)
{
    const journals::DeletionPlan plan = journals::plan_journal_deletion(book.db(), receipt_journal);
    ASSERT_FALSE(plan.refusal.has_value());
    // ASSERT rather than EXPECT, because the next line dereferences the optional and must not run
    // when it is empty.
    ASSERT_TRUE(plan.receipt.has_value());
    EXPECT_EQ(plan.receipt->number, QStringLiteral("RCP-00012"));
    EXPECT_FALSE(plan.payment.has_value());
    EXPECT_EQ(journals::linked_documents_text(plan),
              QStringLiteral("\n\n⚠️ This journal entry is linked to Receipt RCP-00012 (£100.00).\nDeleting this journal "
                             "will also delete the receipt and update the invoice status."));

    journals::delete_journal_with_links(book.db(), plan);
    EXPECT_EQ(rows("SELECT id FROM sales_receipts"), 0);
    EXPECT_EQ(rows("SELECT id FROM journal_entries WHERE reference LIKE 'RCP%'"), 0);
    // RCP-000120's line stays: the number is matched with its digit boundary.
    EXPECT_EQ(rows("SELECT id FROM bank_transactions WHERE description LIKE 'Receipt%'"), 1);
    // The draft credit note does not count: nothing stands against the invoice any more.
    EXPECT_EQ(invoice_status(), QStringLiteral("Outstanding"));
    // Running balances recomputed: opening 1000 and RCP-000120's 5, the deleted 100 gone.
    EXPECT_DOUBLE_EQ(stored_balance(other_line), 1005.0);
    // Built from the plan after the rows are gone, so the plan has to carry the receipt number
    // itself.
    EXPECT_EQ(journals::deletion_success_text(plan, false),
              QStringLiteral("Journal entry deleted!\n\nReceipt RCP-00012 and linked bank transaction also deleted."));
}

// The stored number has three zeros before 12, whereas RCP-000012 has four and RCP-12 none, so no
// candidate equals it. The journal itself is still deleted.
TEST_F(JournalDeletion, AManualJournalNamingANumberOnlyLooselyTakesNothingWithIt)
{
    // "RCP 12" is tried as RCP-000012, RCP-12 and the like, never as "contains 12".
    const qint64 manual = book.add_journal("2024-02-01", {{SalesBook::rent(), 1.0, 0.0, "x"},
                                                          {SalesBook::sales(), 0.0, 1.0, "x"}},
                                           "ADJ-1", "Refund of RCP 12");
    const journals::DeletionPlan plan = journals::plan_journal_deletion(book.db(), manual);
    EXPECT_FALSE(plan.receipt.has_value());
    EXPECT_TRUE(journals::linked_documents_text(plan).isEmpty());
    journals::delete_journal_with_links(book.db(), plan);
    EXPECT_EQ(rows("SELECT id FROM sales_receipts"), 1);
    EXPECT_EQ(invoice_status(), QStringLiteral("Paid"));
    EXPECT_EQ(rows("SELECT id FROM journal_entries WHERE id = " + QString::number(manual)), 0);
}

// RAISE(ABORT) undoes only the failing statement. Changes made by earlier statements of the
// deletion disappear only if the whole of it runs in one transaction, which is what the three
// checks below establish.
TEST_F(JournalDeletion, AFailurePartWayLeavesEverythingAsItWas)
{
    // The id is joined into the text because SQLite does not allow bound parameters inside a
    // trigger.
    book.db().execute("CREATE TRIGGER refuse_journal_delete BEFORE DELETE ON journal_entries "
                      "WHEN old.id = " + QString::number(receipt_journal) + " BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const journals::DeletionPlan plan = journals::plan_journal_deletion(book.db(), receipt_journal);
    EXPECT_ANY_THROW(journals::delete_journal_with_links(book.db(), plan));
    EXPECT_EQ(rows("SELECT id FROM sales_receipts"), 1);
    // The space before the wildcard keeps RCP-000120's line out of the count.
    EXPECT_EQ(rows("SELECT id FROM bank_transactions WHERE description LIKE 'Receipt RCP-00012 %'"), 1);
    EXPECT_EQ(invoice_status(), QStringLiteral("Paid"));
}

TEST_F(JournalDeletion, MissingAndClosedJournalsAreRefused)
{
    EXPECT_EQ(journals::plan_journal_deletion(book.db(), 9999).refusal->text, QStringLiteral("Journal entry not found."));
    // The receipt journal is dated 15 January, inside the closed period.
    book.close_year("2024-01-31");
    const journals::DeletionPlan plan = journals::plan_journal_deletion(book.db(), receipt_journal);
    ASSERT_TRUE(plan.refusal.has_value());
    EXPECT_EQ(plan.refusal->title, QStringLiteral("Period Locked"));
}

// The journal's own date, 1 February, is after the close on 20 January, so the refusal must come
// from the receipt it names, dated 15 January.
TEST_F(JournalDeletion, AJournalNamingAReceiptOfAClosedPeriodIsRefused)
{
    const qint64 manual = book.add_journal("2024-02-01", {{SalesBook::rent(), 1.0, 0.0, "x"},
                                                          {SalesBook::sales(), 0.0, 1.0, "x"}},
                                           "ADJ-2", "Refund of RCP-00012");
    book.close_year("2024-01-20");
    const journals::DeletionPlan plan = journals::plan_journal_deletion(book.db(), manual);
    ASSERT_TRUE(plan.refusal.has_value());
    EXPECT_EQ(plan.refusal->title, QStringLiteral("Period Locked"));
    EXPECT_TRUE(plan.refusal->text.startsWith(QStringLiteral("Receipt RCP-00012 is dated in a closed period")));
}

namespace {

// A bill of 40 paid by PAY-00007 (journal PAY-PAY-00007, bank line "Payment PAY-00007 - Bill
// BILL000001"), with a draft and a deleted debit note that do not count.
class PaymentJournalDeletion : public JournalDeletion {
protected:
    void SetUp() override
    {
        // Must run first: it creates the bank account used below, and this override would
        // otherwise replace it.
        JournalDeletion::SetUp();
        DatabaseService& db = book.db();
        const qint64 supplier =
            db.execute_return_id("INSERT INTO suppliers (code, name, currency) VALUES ('S1', 'Supplier', 'GBP')");
        bill = db.execute_return_id(
            "INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, subtotal, total, currency, "
            "status, paid_date) VALUES ('BILL000001', ?, '2024-01-05', '2024-02-04', 40, 40, 'GBP', 'Paid', "
            "'2024-01-18')",
            {supplier});
        // Each note fails on one condition alone: the first is a draft that is not deleted, the
        // second is applied but deleted.
        for (const char* status : {"Draft", "Applied"}) {
            db.execute("INSERT INTO purchase_debit_notes (debit_note_number, bill_id, supplier_id, debit_note_date, "
                       "total, status, is_deleted) VALUES (?, ?, ?, '2024-01-19', 10, ?, ?)",
                       {QString("DN-%1").arg(status), bill, supplier, status, QString(status) == "Applied" ? 1 : 0});
        }
        payment = db.execute_return_id(
            "INSERT INTO purchase_payments (payment_number, bill_id, supplier_id, payment_date, amount, currency, "
            "bank_account_id) VALUES ('PAY-00007', ?, ?, '2024-01-18', 40, 'GBP', ?)",
            {bill, supplier, bank});
        payment_journal = book.add_journal("2024-01-18", {{SalesBook::creditors(), 40.0, 0.0, "x"},
                                                          {SalesBook::current_account(), 0.0, 40.0, "x"}},
                                           "PAY-PAY-00007", "Payment PAY-00007 - Bill BILL000001");
        // Money out is negative. The line is dated after both receipt lines, so it does not enter
        // their running balances.
        book.add_bank_line(bank, "2024-01-18", -40.0, SalesBook::creditors(), "Payment PAY-00007 - Bill BILL000001");
    }

    // Needs no WHERE clause, as the fixture holds a single bill.
    QString bill_status() { return rows_of("SELECT status FROM purchase_bills").first().value("status").toString(); }
    Records rows_of(const QString& sql) { return book.db().query(sql); }

    qint64 bill = 0;
    qint64 payment = 0;
    qint64 payment_journal = 0;
};

}  // namespace

TEST_F(PaymentJournalDeletion, APaymentJournalTakesItsPaymentBankLineAndBillStatusWithIt)
{
    const journals::DeletionPlan plan = journals::plan_journal_deletion(book.db(), payment_journal);
    ASSERT_TRUE(plan.payment.has_value());
    EXPECT_EQ(plan.payment->number, QStringLiteral("PAY-00007"));
    EXPECT_TRUE(journals::linked_documents_text(plan).contains(
        QStringLiteral("linked to Payment PAY-00007 (£40.00).\nDeleting this journal will also delete the payment and "
                       "update the bill status.")));
    journals::delete_journal_with_links(book.db(), plan);
    EXPECT_EQ(rows("SELECT id FROM purchase_payments"), 0);
    EXPECT_EQ(rows("SELECT id FROM journal_entries WHERE reference LIKE 'PAY%'"), 0);
    EXPECT_EQ(rows("SELECT id FROM bank_transactions WHERE description LIKE '%PAY-00007%'"), 0);
    EXPECT_EQ(bill_status(), QStringLiteral("Outstanding"));
    // SetUp stored 2024-01-18 here; a bill that is no longer paid must lose its paid date too.
    EXPECT_TRUE(rows_of("SELECT paid_date FROM purchase_bills").first().value("paid_date").isNull());
    // The receipt and its bank line are another document's and stay.
    EXPECT_EQ(rows("SELECT id FROM sales_receipts"), 1);
    // 1000 opening + 100 from the receipt + 5 of its own; the payment's 40 came later.
    EXPECT_DOUBLE_EQ(stored_balance(other_line), 1105.0);
}

TEST_F(PaymentJournalDeletion, ABillKeepsTheStatusOfWhatStillStandsAgainstIt)
{
    // With no WHERE clause both notes now count, 10 each. Once the payment of 40 is deleted, 20 of
    // the 60 total stands, all of it debit notes, hence "Partially Credited".
    book.db().execute("UPDATE purchase_debit_notes SET status = 'Applied', is_deleted = 0");
    book.db().execute("UPDATE purchase_bills SET total = 60");
    journals::delete_journal_with_links(book.db(), journals::plan_journal_deletion(book.db(), payment_journal));
    EXPECT_EQ(bill_status(), QStringLiteral("Partially Credited"));
    book.db().execute("UPDATE purchase_bills SET total = 20");
    // Leaves one debit note of 10 standing for the second half of the test.
    book.db().execute("UPDATE purchase_debit_notes SET status = 'Reversed' WHERE debit_note_number = 'DN-Draft'");
    book.db().execute("INSERT INTO purchase_payments (payment_number, bill_id, supplier_id, payment_date, amount) "
                      "SELECT 'PAY-00008', id, supplier_id, '2024-01-20', 10 FROM purchase_bills");
    // The reference holds no payment number, so PAY-00008 can be found only through the
    // description.
    const qint64 journal = book.add_journal("2024-01-20", {{SalesBook::creditors(), 10.0, 0.0, "x"},
                                                           {SalesBook::current_account(), 0.0, 10.0, "x"}},
                                            "ADJ-PAY", "Correction of PAY-00008");
    // This payment is not named by the journal and must survive. After PAY-00008 goes, its 10 and
    // the remaining note's 10 cover the total of 20, hence "Paid/DN".
    book.db().execute("INSERT INTO purchase_payments (payment_number, bill_id, supplier_id, payment_date, amount) "
                      "SELECT 'PAY-00009', id, supplier_id, '2024-01-21', 10 FROM purchase_bills");
    journals::delete_journal_with_links(book.db(), journals::plan_journal_deletion(book.db(), journal));
    EXPECT_EQ(bill_status(), QStringLiteral("Paid/DN"));
}
