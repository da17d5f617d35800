/*
 * Checks what goes along when bank lines are deleted: a receipt with its journal and its invoice's
 * status, or the other side of a transfer with its journal. The tests follow the same path as a
 * user, first planning the deletion, then reading the question built from the plan, then carrying
 * it out and comparing the message and the tables. The fixture gives each test a new book with two
 * bank accounts and a customer. The last test covers refusals and a failure halfway, after which
 * the database must be as it was.
 */
#include "support/database_dump.h"
#include "support/purchase_book.h"

#include "ledger/document_activity_log.h"
#include "ledger/transfer_linking.h"
#include "services/bank_transactions/bank_line_deletion.h"
#include "storage/database.h"

#include <gtest/gtest.h>

using testing_support::PurchaseBook;
using namespace banking;

namespace {

class BankDeletionTest : public ::testing::Test {
protected:
    BankDeletionTest()
    {
        current = book.add_bank_account("Current", PurchaseBook::current_account());
        savings = book.add_bank_account("Savings", PurchaseBook::savings_account());
        customer = book.add_customer("C001", "Acme");
    }

    DatabaseService& db() { return book.db(); }
    // The query has to name its result n, or the lookup finds no such column.
    qint64 count(const QString& sql) { return db().query(sql).first().value("n").toLongLong(); }

    qint64 invoice_of(const QString& number, double total)
    {
        // Stored as Paid from the start, whatever receipts follow, so another status afterwards
        // shows that the deletion worked it out again.
        return book.add_invoice(number, customer, "2024-03-01", {{PurchaseBook::sales(), 1, total}}, "GBP", 1.0, "Paid");
    }

    qint64 line_of(const QString& number) { return book.bank_line_of(number).value("id").toLongLong(); }

    BankDeletionOutcome delete_lines(const QVector<qint64>& ids, bool bulk = false)
    {
        const BankDeletionPlan plan = plan_bank_deletion(db(), ids);
        // EXPECT and not ASSERT, since a function that returns a value can't use ASSERT. Tests
        // that look into the plan itself call the two steps directly.
        EXPECT_FALSE(plan.refusal);
        return delete_bank_lines(db(), plan, bulk);
    }

    PurchaseBook book;
    qint64 current = 0;
    qint64 savings = 0;
    qint64 customer = 0;
};

TEST_F(BankDeletionTest, AReceiptsLineTakesTheReceiptItsJournalAndTheInvoicesStatus)
{
    const qint64 invoice = invoice_of("INV-00003", 500);
    // Gives the deletion a date to clear; the invoice must end with an empty paid_date as well as
    // the status Outstanding.
    db().execute("UPDATE sales_invoices SET paid_date = '2024-03-10' WHERE id = ?", {invoice});
    book.add_bank_receipt(invoice, "RCP-00012", "2024-03-10", 500, current);
    const BankDeletionPlan plan = plan_bank_deletion(db(), {line_of("RCP-00012")});
    ASSERT_FALSE(plan.refusal);
    const QString question = single_deletion_question(plan.lines.first());
    EXPECT_TRUE(question.contains("   • Receipt: RCP-00012\n   • Invoice: INV-00003\n   • Customer: C001 - Acme"))
        << question.toStdString();

    const BankDeletionOutcome outcome = delete_bank_lines(db(), plan, false);
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message,
              "Transaction deleted!\n\n⚠️ Receipt RCP-00012 journal entry deleted.\nInvoice INV-00003 status updated.");
    EXPECT_EQ(book.count("sales_receipts"), 0);
    // The journal's reference is RCP- put before the receipt number, which itself begins with
    // RCP-, hence the doubled prefix.
    EXPECT_EQ(book.journal_count("RCP-RCP-00012"), 0);
    EXPECT_EQ(book.count("bank_transactions"), 0);
    EXPECT_EQ(book.invoice(invoice).value("status").toString(), "Outstanding");
    EXPECT_TRUE(book.invoice(invoice).value("paid_date").toString().isEmpty());
    const Records log = db().query("SELECT * FROM document_activity_log WHERE document_type = 'invoice'");
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().value("activity_type").toString(), "Receipt Deleted");
    // No user name is passed to the deletion, so the log entry carries System.
    EXPECT_EQ(log.first().value("user_name").toString(), "System");
    EXPECT_EQ(log.first().value("activity_description").toString(),
              "Receipt RCP-00012 deleted via Banking - Amount: £500.00 (GBP), Customer: C001 - Acme");
}

TEST_F(BankDeletionTest, TheStatusFollowsWhatIsLeftAndTheLedgerAsBeforeTheReceipt)
{
    const qint64 halves = invoice_of("INV-00001", 500);
    book.add_bank_receipt(halves, "RCP-00001", "2024-03-10", 250, current);
    // Taken between the two receipts, so deleting the second must bring the ledger back to exactly
    // this state, with the first receipt's postings still in it.
    const QMap<QString, double> before_second = testing_support::rounded_balances(db());
    book.add_bank_receipt(halves, "RCP-00002", "2024-03-11", 250, current);
    ASSERT_TRUE(delete_lines({line_of("RCP-00002")}).ok);
    // 250 of the 500 is still received, so the invoice is neither Paid nor Outstanding.
    EXPECT_EQ(book.invoice(halves).value("status").toString(), "Partially Paid");
    EXPECT_EQ(testing_support::rounded_balances(db()), before_second);

    const qint64 noted = invoice_of("INV-00002", 1000);
    book.add_bank_receipt(noted, "RCP-00003", "2024-03-10", 300, current);
    book.add_receipt(noted, "RCP-00004", "2024-03-10", 200);
    book.add_credit_note(noted, "CN-00001", "2024-03-05", 100);
    book.add_credit_note(noted, "CN-00002", "2024-03-06", 100);
    ASSERT_TRUE(delete_lines({line_of("RCP-00003")}).ok);
    // After the 300 goes, a receipt of 200 and credit notes of 200 remain against 1000: 400
    // covered and 600 open. The /CN ending shows that the credit notes counted too.
    EXPECT_EQ(book.invoice(noted).value("status").toString(), "Partially Paid/CN");
}

TEST_F(BankDeletionTest, APlainLineLinksNoReceiptOfTheSameAmount)
{
    const qint64 invoice = invoice_of("INV-00001", 100);
    book.add_bank_receipt(invoice, "RCP-00001", "2024-02-10", 100, current);
    // Shares account, day and size with the plain line below and differs in sign, so a search by
    // those details could wrongly tie the two together.
    book.add_receipt(invoice, "RCP-00002", "2024-03-10", 100, "GBP", current);
    const qint64 plain = book.add_bank_line(current, "2024-03-10", -100, PurchaseBook::rent(), "Rent");
    const BankDeletionPlan plan = plan_bank_deletion(db(), {plain});
    ASSERT_FALSE(plan.refusal);
    EXPECT_FALSE(plan.lines.first().receipt);
    EXPECT_FALSE(plan.lines.first().payment);
    ASSERT_TRUE(delete_bank_lines(db(), plan, false).ok);
    EXPECT_EQ(book.count("sales_receipts"), 2);
    // The entry left is that of RCP-00001, whose bank line wasn't chosen.
    EXPECT_EQ(book.count("journal_entries"), 1);
}

TEST_F(BankDeletionTest, ATransferLineTakesItsOtherSideAndItsOwnJournal)
{
    // Both transfers run between the same accounts on the same day, and this description is the
    // beginning of the second one's, so a loose match on day or text could take the wrong line or
    // journal.
    const qint64 out = book.add_bank_line(current, "2024-03-01", -100, PurchaseBook::transfers(), "Transfer to savings");
    book.add_bank_line(savings, "2024-03-01", 100, PurchaseBook::transfers(), "Transfer to savings");
    // Its journal's bank lines as a transfer writes them.
    book.add_journal("2024-03-01",
                     {{"5020", 100, 0, "Transfer received from Current"}, {"5010", 0, 100, "Transfer to Savings"}}, "TRF-1",
                     "Transfer to savings");
    const qint64 second = book.add_bank_line(current, "2024-03-01", -40, PurchaseBook::transfers(), "Transfer to savings 2");
    const qint64 second_in = book.add_bank_line(savings, "2024-03-01", 40, PurchaseBook::transfers(), "Transfer to savings 2");
    book.add_journal("2024-03-01",
                     {{"5020", 40, 0, "Transfer received from Current"}, {"5010", 0, 40, "Transfer to Savings"}}, "TRF-2",
                     "Transfer to savings 2");
    // Written without their links, as an older book holds them, never read for links: the
    // opening links them.
    transfer_linking::link_at_next_opening(db());
    // The plans below need the links, so they are made only after the reopening has set them.
    book.reopen();

    const BankDeletionPlan plan = plan_bank_deletion(db(), {out});
    EXPECT_TRUE(single_deletion_question(plan.lines.first())
                    .endsWith("This is an interbank transfer. The opposite side transaction will also be deleted."));
    const BankDeletionOutcome outcome = delete_bank_lines(db(), plan, false);
    ASSERT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.message.endsWith("Linked interbank transfer transaction also deleted."));
    // Four lines less the chosen one and its other side. The second transfer keeps both lines and
    // TRF-2.
    EXPECT_EQ(book.count("bank_transactions"), 2);
    EXPECT_EQ(book.journal_count("TRF-1"), 0);
    EXPECT_EQ(book.journal_count("TRF-2"), 1);

    // Both sides ticked: two lines and one journal.
    const BankDeletionPlan both = plan_bank_deletion(db(), {second, second_in});
    EXPECT_TRUE(bulk_deletion_question(both).endsWith(
        "Detected 2 linked interbank transfer(s). The opposite side will also be deleted."));
    const BankDeletionOutcome bulk = delete_bank_lines(db(), both, true);
    // The question counted ticked lines, so it said 2, while this message counts journals, so one
    // transfer gives 1. Each side is also the other's opposite, yet each line is deleted and
    // counted once.
    EXPECT_EQ(bulk.message,
              "2 transaction(s) deleted successfully.\n\n1 interbank transfer journal entry/entries also deleted.");
    EXPECT_EQ(book.count("bank_transactions"), 0);
    EXPECT_EQ(book.count("journal_entries"), 0);
}

TEST_F(BankDeletionTest, BulkDeletionListsFiveReceiptsAndDeletesThemAll)
{
    // Seven is two more than the question lists by name, which brings out the shortened ending.
    QVector<qint64> ids;
    for (int i = 1; i <= 7; ++i) {
        const QString n = QString::number(i);
        const qint64 invoice = invoice_of("INV-0000" + n, 100);
        book.add_bank_receipt(invoice, "RCP-0000" + n, "2024-03-10", 100, current);
        ids << line_of("RCP-0000" + n);
    }
    const BankDeletionPlan plan = plan_bank_deletion(db(), ids);
    const QString question = bulk_deletion_question(plan);
    EXPECT_TRUE(question.contains("⚠️ CRITICAL: 7 transaction(s) linked to RECEIPTS:\n   • Receipt RCP-00001 (Invoice "
                                  "INV-00001)"))
        << question.toStdString();
    EXPECT_TRUE(question.contains("   • Receipt RCP-00005 (Invoice INV-00005)\n   ... and 2 more\n\n"));
    // The sixth receipt may appear only within the count of 2 more, although it is deleted like
    // the others.
    EXPECT_FALSE(question.contains("RCP-00006"));
    const BankDeletionOutcome outcome = delete_bank_lines(db(), plan, true);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, "7 transaction(s) deleted successfully.\n\n⚠️ 7 receipt journal entry/entries "
                               "deleted.\nInvoice statuses updated.");
    EXPECT_EQ(book.count("sales_receipts"), 0);
    EXPECT_EQ(book.count("journal_entries"), 0);
    // Every invoice began as Paid, so seven Outstanding ones mean that each status was worked out
    // again, including those the question didn't name.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM sales_invoices WHERE status = 'Outstanding'"), 7);
}

TEST_F(BankDeletionTest, AClosedPeriodOrAFailureDeletesNothing)
{
    const qint64 invoice = invoice_of("INV-00001", 100);
    book.add_bank_receipt(invoice, "RCP-00001", "2023-12-10", 100, current);
    const qint64 later = book.add_bank_line(current, "2024-02-01", 10, PurchaseBook::sales(), "Sale");
    book.close_year("2023-12-31");
    // The open line comes first and the locked one second. A single locked line refuses the whole
    // selection, and the refusal names that line alone.
    const BankDeletionPlan locked = plan_bank_deletion(db(), {later, line_of("RCP-00001")});
    ASSERT_TRUE(locked.refusal);
    EXPECT_EQ(locked.refusal->title, "Period Locked");
    EXPECT_TRUE(locked.refusal->text.contains("2023-12-10 - Receipt RCP-00001"));
    EXPECT_FALSE(locked.refusal->text.contains("Sale"));

    // Makes the database itself refuse the deletion, so the failure arises while the deletion is
    // under way and not in the plan.
    db().execute("CREATE TRIGGER fail_delete BEFORE DELETE ON bank_transactions "
                 "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    // Dumped after the trigger is created, so the trigger is no difference between the two dumps.
    // Anything the failed attempt wrote and didn't roll back would be one.
    const QString before = testing_support::dump_database(db());
    const BankDeletionOutcome failed = delete_bank_lines(db(), plan_bank_deletion(db(), {later}), false);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, "Failed to delete transaction:\ninjected failure");
    EXPECT_EQ(testing_support::dump_database(db()), before);
    // The book holds two lines, so no line has this id; planning answers with a refusal instead of
    // an empty plan.
    EXPECT_EQ(plan_bank_deletion(db(), {999}).refusal->text, "Transaction not found.");
}

}  // namespace
