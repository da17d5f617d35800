/*
 * Checks how a bank transaction is saved in two steps: plan_bank_transaction examines the input
 * against the book and gives either a refusal or a plan, perhaps with a question to confirm, and
 * save_bank_transaction then writes that plan. The helpers build inputs as the dialog would, and
 * the tests read back the bank line together with the receipt, payment, invoice, bill and journal
 * tied to it. The derived fixtures add a pair of transfers, a received invoice or foreign currency
 * accounts to the same base book. Where nothing may change, a dump of the database taken after the
 * setup is compared with one taken after the attempt.
 */
#include "support/database_dump.h"
#include "support/purchase_book.h"

#include "ledger/transfer_linking.h"
#include "services/bank_transactions/bank_transaction_save.h"
#include "services/banking/bank_transaction_form.h"
#include "services/banking/transfer_links.h"
#include "storage/database.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QDate>

using testing_support::PurchaseBook;
using namespace banking;

namespace {

// Base of the other fixtures here. Its constructor runs before theirs, so they can use the
// accounts and the customer in their own constructors.
class BankTransactionSaveTest : public ::testing::Test {
protected:
    BankTransactionSaveTest()
    {
        current = book.add_bank_account("Current", PurchaseBook::current_account());
        savings = book.add_bank_account("Savings", PurchaseBook::savings_account());
        customer = book.add_customer("C001", "Acme");
    }

    DatabaseService& db() { return book.db(); }

    // Queries anew on each call, so a test sees the stored line as the latest save left it.
    Record line(qint64 id) { return db().query("SELECT * FROM bank_transactions WHERE id = ?", {id}).first(); }

    // The amount is given without a sign and money_in decides it. An empty code means nothing was
    // chosen, and the original row stays unset, unlike in edit_of.
    BankTransactionInput new_line(const QString& date, double amount, bool money_in = true,
                                  const QString& code = QString())
    {
        BankTransactionInput input;
        input.bank_account_id = current;
        input.date_text = date;
        // The blanks around the word are deliberate: the stored description is expected to be
        // trimmed to "Stationery".
        input.description = "  Stationery  ";
        input.amount = amount;
        input.money_in = money_in;
        input.chosen_code = code;
        return input;
    }

    // The dialog opened on the line, nothing chosen in the nominal list.
    BankTransactionInput edit_of(qint64 id)
    {
        const Record row = line(id);
        BankTransactionInput input;
        input.bank_account_id = row.value("bank_account_id").toLongLong();
        // The row as stored now, against which the plan can tell what was changed. After a save, a
        // further edit needs a new call so that it starts from the new row.
        input.original = row;
        // Stored dates are yyyy-MM-dd while the input takes what the dialog shows, so 2024-03-05
        // becomes 05/03/2024.
        input.date_text = QDate::fromString(row.value("transaction_date").toString(), "yyyy-MM-dd").toString("dd/MM/yyyy");
        input.description = row.value("description").toString();
        // The sign is split off as in the dialog: a stored -50 gives the amount 50 with money_in
        // false. A stored zero would count as money in.
        input.amount = std::abs(row.value("amount").toDouble());
        input.money_in = row.value("amount").toDouble() >= 0;
        return input;
    }

    // For inputs that should pass. Any confirmation in the plan is not looked at, which amounts to
    // answering yes; tests about the question or a refusal call the two steps themselves.
    BankTransactionOutcome save(const BankTransactionInput& input)
    {
        const BankTransactionPlan plan = plan_bank_transaction(db(), input);
        // The message is streamed only when the expectation fails, that is when a refusal exists,
        // so the dereference is valid.
        EXPECT_FALSE(plan.refusal) << plan.refusal->text.toStdString();
        // EXPECT_FALSE records the failure but carries on, so the save has to be skipped here and
        // an empty outcome returned.
        if (plan.refusal)
            return {};
        return save_bank_transaction(db(), plan);
    }

    // Invoice INV-00003 of 500.00 received in full by RCP-00012 into the current account.
    qint64 receipt_of_500(qint64* invoice_id = nullptr)
    {
        // The status Paid is set directly in the setup; any later change of it comes from the save
        // being tested.
        const qint64 invoice = book.add_invoice("INV-00003", customer, "2024-03-01", {{PurchaseBook::sales(), 1, 500}},
                                                "GBP", 1.0, "Paid");
        // The invoice id is an optional extra result. The return value is the id of the bank line,
        // not of the receipt.
        if (invoice_id)
            *invoice_id = invoice;
        book.add_bank_receipt(invoice, "RCP-00012", "2024-03-10", 500, current);
        return book.bank_line_of("RCP-00012").value("id").toLongLong();
    }

    // Turns each journal line into one text of account, debit, credit and description, such as
    // "5010 300.00 0.00 Receipt RCP-00012 - Bank". Two fixed decimals avoid comparing raw doubles,
    // and comparing lists also checks the order and number of lines.
    QStringList journal_text(const QString& reference)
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

    PurchaseBook book;
    qint64 current = 0;
    qint64 savings = 0;
    qint64 customer = 0;
};

TEST_F(BankTransactionSaveTest, NewLinesAreRefusedBeforeAnythingIsWritten)
{
    // Locks the period up to the end of 2023, so just the December case below falls in it.
    book.close_year("2023-12-31");
    // Each case has a single fault: a zero amount with a good date, a day the calendar lacks, a
    // date with placeholders for digits, and a date in the locked year.
    const struct {
        QString date;
        double amount;
        QString title;
        QString text;
    } cases[] = {
        {"05/03/2024", 0.0, "Error", "Please enter a transaction amount."},
        {"31/02/2024", 10.0, "Invalid Date", "Please enter a valid date in dd/mm/yyyy format."},
        {"__/__/____", 10.0, "Invalid Date", "Please enter a valid date in dd/mm/yyyy format."},
        {"15/12/2023", 10.0, "Period Locked", "Transaction date falls in a locked period."},
    };
    for (const auto& c : cases) {
        const BankTransactionPlan plan = plan_bank_transaction(db(), new_line(c.date, c.amount));
        // Must be an ASSERT, because the lines after it dereference the refusal.
        ASSERT_TRUE(plan.refusal) << c.date.toStdString();
        EXPECT_EQ(plan.refusal->title, c.title);
        EXPECT_TRUE(plan.refusal->text.startsWith(c.text)) << plan.refusal->text.toStdString();
    }
    EXPECT_EQ(book.count("bank_transactions"), 0);
}

TEST_F(BankTransactionSaveTest, NewLineIsSignedGoesToSuspenseWithoutAChoiceAndRunsOnFromTheBalance)
{
    // Gives the running balance a start: 1000 on 1 March, then 200 on 2 March makes 1200.
    book.add_bank_line(current, "2024-03-01", 1000, PurchaseBook::sales(), "Opening sale");
    const BankTransactionOutcome added = save(new_line("02/03/2024", 200));
    ASSERT_TRUE(added.ok) << added.message.toStdString();
    EXPECT_EQ(added.message, "Transaction added!");
    Record row = line(added.id);
    EXPECT_EQ(row.value("nominal_code").toString(), "2045");
    EXPECT_EQ(row.value("description").toString(), "Stationery");
    EXPECT_DOUBLE_EQ(row.value("balance").toDouble(), 1200.0);

    // Dated before the line just added, so that line's balance must be worked out again: 1000 -
    // 250 + 200 = 950.
    const BankTransactionOutcome paid = save(new_line("01/03/2024", 250, false, PurchaseBook::rent()));
    ASSERT_TRUE(paid.ok);
    EXPECT_DOUBLE_EQ(line(paid.id).value("amount").toDouble(), -250.0);
    EXPECT_EQ(line(paid.id).value("nominal_code").toString(), "2000");
    // The back-dated line moves the balances after it.
    EXPECT_DOUBLE_EQ(line(added.id).value("balance").toDouble(), 950.0);

    // Reading the line back splits the stored -250 into 250 and money out, so reopening and saving
    // would not flip its sign.
    const BankTransactionInput reopened = edit_of(paid.id);
    EXPECT_DOUBLE_EQ(reopened.amount, 250.0);
    EXPECT_FALSE(reopened.money_in);
}

TEST_F(BankTransactionSaveTest, ASuspenseAccountMissingFromTheChartWritesNothing)
{
    book.remove_account(PurchaseBook::suspense());
    // Taken after the account is removed, so the comparison covers just the attempted save.
    const QString before = testing_support::dump_database(db());
    const BankTransactionPlan plan = plan_bank_transaction(db(), new_line("02/03/2024", 20));
    // The plan does not object to the missing suspense account; the failure appears in the save,
    // which must then leave no half-written line.
    ASSERT_FALSE(plan.refusal);
    const BankTransactionOutcome outcome = save_bank_transaction(db(), plan);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.title, "Error");
    // Compares just the fixed beginning, as the underlying error text follows it.
    EXPECT_TRUE(outcome.message.startsWith("An error occurred while processing transaction:\n"));
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(BankTransactionSaveTest, OkWithoutChangesLeavesTheLineItsReceiptAndJournalAsTheyWere)
{
    const qint64 id = receipt_of_500();
    const QString before = testing_support::dump_database(db());
    // The input has no chosen code. For a new line that means suspense, but for an existing line
    // it must mean keeping the code it has.
    const BankTransactionPlan plan = plan_bank_transaction(db(), edit_of(id));
    ASSERT_FALSE(plan.refusal);
    // The question belongs to a changed amount, so an unchanged one must not raise it.
    EXPECT_TRUE(plan.confirmation.isEmpty());
    const BankTransactionOutcome outcome = save_bank_transaction(db(), plan);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, "Transaction updated!");
    // The receipt's line keeps the debtors account, which the list does not offer.
    EXPECT_EQ(line(id).value("nominal_code").toString(), PurchaseBook::debtors());
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(BankTransactionSaveTest, EditsDeleteOrMoveTheLinesOwnOlderJournalsOnly)
{
    const qint64 id = book.add_bank_line(current, "2024-03-05", -50, PurchaseBook::rent(), "Rent");
    const QString own = "BT-" + QString::number(id);
    // The other reference is this one with a 2 added: for id 1 they are BT-1 and BT-12. A search
    // by prefix would catch both, so the journal has to be matched exactly.
    const QString other = own + "2";
    book.add_journal("2024-03-05", {{"2000", 50, 0}, {"5010", 0, 50}}, own, "[System] Bank Transaction " + QString::number(id));
    // mid(3) drops "BT-" and leaves the number, so the other description also begins with this
    // line's own.
    book.add_journal("2024-03-05", {{"2000", 7, 0}, {"5010", 0, 7}}, other, "[System] Bank Transaction " + other.mid(3));

    // A change of date alone keeps the line's journal and moves it to the new day.
    BankTransactionInput moved = edit_of(id);
    moved.date_text = "08/03/2024";
    ASSERT_TRUE(save(moved).ok);
    EXPECT_EQ(book.journal_lines(own).first().value("entry_date").toString(), "2024-03-08");
    EXPECT_EQ(book.journal_lines(other).first().value("entry_date").toString(), "2024-03-05");

    // Read again because the date was just saved. A changed amount removes the line's own journal
    // instead of moving it.
    BankTransactionInput changed = edit_of(id);
    changed.amount = 60;
    ASSERT_TRUE(save(changed).ok);
    EXPECT_EQ(book.journal_count(own), 0);
    EXPECT_EQ(book.journal_count(other), 1);
    // money_in stayed false in the reopened input, so the new amount 60 is stored as -60.
    EXPECT_DOUBLE_EQ(line(id).value("amount").toDouble(), -60.0);
}

// Holds two transfers of the same day between the same accounts, 100 and 40, with nearly equal
// descriptions, so that a loose match on date or text would pick the wrong one.
class TransferEditTest : public BankTransactionSaveTest {
protected:
    TransferEditTest()
    {
        // The two sides of a transfer share date and description and differ in account and sign.
        out = book.add_bank_line(current, "2024-03-01", -100, PurchaseBook::transfers(), "Transfer to savings");
        in = book.add_bank_line(savings, "2024-03-01", 100, PurchaseBook::transfers(), "Transfer to savings");
        // As a transfer writes its journal's bank lines.
        journal = book.add_journal(
            "2024-03-01", {{"5020", 100, 0, "Transfer received from Current"}, {"5010", 0, 100, "Transfer to Savings"}},
            "TRF-20240301120000", "Transfer to savings");
        // Another transfer of the same day stays as it is.
        other_out = book.add_bank_line(current, "2024-03-01", -40, PurchaseBook::transfers(), "Transfer to savings 2");
        book.add_bank_line(savings, "2024-03-01", 40, PurchaseBook::transfers(), "Transfer to savings 2");
        other_journal = book.add_journal(
            "2024-03-01", {{"5020", 40, 0, "Transfer received from Current"}, {"5010", 0, 40, "Transfer to Savings"}},
            "TRF-20240301120001", "Transfer to savings 2");
        // A deliberately wrong balance, so that correct figures later can only come from
        // recomputing.
        db().execute("UPDATE bank_transactions SET balance = 999");
        // Written without the link, as an older book holds its transfers, never read for links:
        // the opening links them.
        transfer_linking::link_at_next_opening(db());
        // Runs the linking asked for above, so the lines and journals must all be written before
        // this point. The ids kept in the members are row ids and still hold afterwards.
        book.reopen();
    }

    Record journal_row(qint64 id) { return db().query("SELECT * FROM journal_entries WHERE id = ?", {id}).first(); }

    qint64 out = 0, in = 0, other_out = 0, journal = 0, other_journal = 0;
};

TEST_F(TransferEditTest, TheLinksFindTheOtherSideAndTheJournalExactly)
{
    const TransferSides sides = find_transfer(db(), out);
    ASSERT_TRUE(sides.other_side);
    EXPECT_EQ(sides.other_side->value("id").toLongLong(), in);
    EXPECT_EQ(sides.journal, journal);
    EXPECT_TRUE(sides.linked);
    // The second transfer leads to its own journal, not to the first one of that day.
    EXPECT_EQ(find_transfer(db(), other_out).journal, other_journal);
    // Without its link a line has neither.
    db().execute("UPDATE bank_transactions SET transfer_journal_id = NULL WHERE id = ?", {out});
    // Date, amount and description still match the other side, yet nothing is found: the link
    // alone decides, and there is no fallback to guessing.
    const TransferSides unlinked = find_transfer(db(), out);
    EXPECT_FALSE(unlinked.linked);
    EXPECT_FALSE(unlinked.other_side);
    EXPECT_FALSE(unlinked.journal);
}

TEST_F(TransferEditTest, ANewDescriptionAndDateReachTheOtherLineAndTheJournal)
{
    BankTransactionInput input = edit_of(out);
    input.description = "Savings move";
    input.date_text = "02/03/2024";
    ASSERT_TRUE(save(input).ok);
    EXPECT_EQ(line(in).value("description").toString(), "Savings move");
    EXPECT_EQ(line(in).value("transaction_date").toString(), "2024-03-02");
    // The other side takes over text and date but keeps its own sign.
    EXPECT_DOUBLE_EQ(line(in).value("amount").toDouble(), 100.0);
    EXPECT_EQ(journal_row(journal).value("description").toString(), "Savings move");
    EXPECT_EQ(journal_row(journal).value("entry_date").toString(), "2024-03-02");
    // This description begins with the old text of the edited transfer, so an update by partial
    // text would have changed it too.
    EXPECT_EQ(journal_row(other_journal).value("description").toString(), "Transfer to savings 2");
    // Both accounts' stored balances were recomputed.
    EXPECT_DOUBLE_EQ(line(in).value("balance").toDouble(), 140.0);
    // The transfer of 40 stays on 1 March and the edited one now follows on 2 March, so savings
    // runs 40 + 100 = 140 and current -40 - 100 = -140, in place of the 999 stored before.
    EXPECT_DOUBLE_EQ(line(out).value("balance").toDouble(), -140.0);
}

TEST_F(TransferEditTest, ItsAmountAndNominalCodeCannotChange)
{
    BankTransactionInput amount = edit_of(out);
    amount.amount = 90;
    BankTransactionInput nominal = edit_of(out);
    nominal.chosen_code = PurchaseBook::rent();
    // Each input changes one thing, the amount from 100 to 90 or the nominal code, and either is
    // enough for the same refusal.
    for (const BankTransactionInput& input : {amount, nominal}) {
        const BankTransactionPlan plan = plan_bank_transaction(db(), input);
        ASSERT_TRUE(plan.refusal);
        EXPECT_EQ(plan.refusal->text, "This transaction is one side of an interbank transfer: its amount and nominal "
                                      "code cannot be changed. Delete the transfer and enter it again.");
    }
}

class ReceiptCascadeTest : public BankTransactionSaveTest {
protected:
    // The call belongs in the body, after the members have had their initial zeros. From the
    // initialiser list, the zero for invoice would be written after the call and wipe out its id.
    ReceiptCascadeTest() { id = receipt_of_500(&invoice); }

    // Starts from the line as stored at that moment, so repeated calls in one test build on the
    // previous save.
    BankTransactionInput with_amount(double amount)
    {
        BankTransactionInput input = edit_of(id);
        input.amount = amount;
        return input;
    }

    qint64 id = 0;
    qint64 invoice = 0;
};

TEST_F(ReceiptCascadeTest, ALowerAmountIsAskedAboutAndCarriedIntoReceiptInvoiceAndJournal)
{
    const BankTransactionPlan plan = plan_bank_transaction(db(), with_amount(300));
    ASSERT_FALSE(plan.refusal);
    // The question names the receipt and both amounts. The plan has written nothing yet, so
    // answering no simply means not calling the save.
    EXPECT_EQ(plan.confirmation,
              "This transaction is linked to Receipt RCP-00012.\n\nChanging the amount will update:\n"
              "• The receipt amount\n• The invoice paid amount and status\n• The journal entries\n\n"
              "Old amount: 500.00\nNew amount: 300.00\n\nDo you want to continue?");
    ASSERT_TRUE(save_bank_transaction(db(), plan).ok);
    EXPECT_DOUBLE_EQ(db().query("SELECT amount FROM sales_receipts").first().value("amount").toDouble(), 300.0);
    // 300 of 500 leaves 200 open, so the invoice loses both its Paid status and its paid date.
    EXPECT_EQ(book.invoice(invoice).value("status").toString(), "Partially Paid");
    EXPECT_TRUE(book.invoice(invoice).value("paid_date").toString().isEmpty());
    // The journal reference is the prefix "RCP-" followed by the receipt number, which itself
    // begins with RCP-.
    EXPECT_EQ(journal_text("RCP-RCP-00012"),
              QStringList({"5010 300.00 0.00 Receipt RCP-00012 - Bank", "5500 0.00 300.00 Receipt RCP-00012 - Debtors"}));

    // Raising the amount again must bring the settled state back, with the receipt's day as the
    // paid date.
    ASSERT_TRUE(save(with_amount(500)).ok);
    EXPECT_EQ(book.invoice(invoice).value("status").toString(), "Paid");
    EXPECT_EQ(book.invoice(invoice).value("paid_date").toString(), "2024-03-10");
}

TEST_F(ReceiptCascadeTest, OnlyCountedCreditNotesMakeTheStatus)
{
    // The invoice is 500 and the note 100. Applied: 400 + 100 settles it. Reversed and Draft: 450
    // + 100 and 420 + 100 would settle it if the note counted, so Partially Paid shows that it
    // does not. The amounts differ from case to case, so each save is a real change and the status
    // is worked out anew.
    const struct {
        QString note_status;
        double amount;
        QString invoice_status;
        QString paid_date;  // a settled invoice's, the receipt's day
    } cases[] = {{"Applied", 400, "Paid/CN", "2024-03-10"},
                 {"Reversed", 450, "Partially Paid", ""},
                 {"Draft", 420, "Partially Paid", ""}};
    for (const auto& c : cases) {
        // One note at a time: an applied note left from an earlier case would still count, and the
        // number is used again.
        db().execute("DELETE FROM sales_credit_notes");
        book.add_credit_note(invoice, "CN-00001", "2024-03-05", 100, c.note_status);
        ASSERT_TRUE(save(with_amount(c.amount)).ok);
        EXPECT_EQ(book.invoice(invoice).value("status").toString(), c.invoice_status) << c.note_status.toStdString();
        EXPECT_EQ(book.invoice(invoice).value("paid_date").toString(), c.paid_date) << c.note_status.toStdString();
    }
}

TEST_F(ReceiptCascadeTest, DateChangesMoveTheJournalAndReceiptSoTheLineCountsOnce)
{
    // The date alone changes first; the receipt and its journal must follow the line.
    BankTransactionInput moved = edit_of(id);
    moved.date_text = "15/03/2024";
    ASSERT_TRUE(save(moved).ok);
    EXPECT_EQ(book.journal_lines("RCP-RCP-00012").first().value("entry_date").toString(), "2024-03-15");
    EXPECT_EQ(db().query("SELECT receipt_date FROM sales_receipts").first().value("receipt_date").toString(),
              "2024-03-15");

    // Amount and date change in one save, and the rebuilt journal must carry the new date as well
    // as the new amount.
    BankTransactionInput both = with_amount(300);
    both.date_text = "20/03/2024";
    ASSERT_TRUE(save(both).ok);
    EXPECT_EQ(book.journal_lines("RCP-RCP-00012").first().value("entry_date").toString(), "2024-03-20");
    const QMap<QString, double> balances = testing_support::rounded_balances(db());
    // The 300 may appear once on each side, as a debit in the bank and a credit in debtors.
    // Counting the bank line beside its journal would show 600 here.
    EXPECT_DOUBLE_EQ(balances.value("5010"), 300.0);
    EXPECT_DOUBLE_EQ(balances.value("5500"), -300.0);
}

TEST_F(ReceiptCascadeTest, EditsThatWouldBreakTheLinkAreRefused)
{
    BankTransactionInput renamed = edit_of(id);
    // The receipt is found through its number in the description, so a text without the number
    // would cut the line off from it.
    renamed.description = "Money from Acme";
    const BankTransactionPlan plan = plan_bank_transaction(db(), renamed);
    ASSERT_TRUE(plan.refusal);
    EXPECT_TRUE(plan.refusal->text.contains("Receipt RCP-00012")) << plan.refusal->text.toStdString();

    // The lock ends on the line's own date. The new date of 11 March is open, yet the edit is
    // refused, because moving a line out of a locked period changes that period too.
    book.close_year("2024-03-10");
    BankTransactionInput locked = edit_of(id);
    locked.date_text = "11/03/2024";
    EXPECT_EQ(plan_bank_transaction(db(), locked).refusal->title, "Period Locked");
}

TEST_F(ReceiptCascadeTest, AReceiptsOrPaymentsLineKeepsItsControlAccount)
{
    const qint64 supplier = book.add_supplier("S001", "Parts Ltd");
    const qint64 bill = book.add_bill("BILL000001", supplier, "2024-03-01", {{PurchaseBook::purchases(), 1, 80}});
    book.add_payment(bill, "PAY-00004", "2024-03-12", 80, current);
    // The expected texts differ in document, control account and wording, so both kinds are
    // spelled out in full.
    const struct {
        const char* name;
        qint64 line;
        const char* text;
    } cases[] = {
        {"receipt", id,
         "This transaction is the bank line of Receipt RCP-00012: it posts to Trade Debtors, the account the receipt "
         "clears, and its nominal code cannot change.\n\nTo post the money elsewhere, delete the receipt and enter the "
         "transaction again."},
        {"payment", book.bank_line_of("PAY-00004").value("id").toLongLong(),
         "This transaction is the bank line of Payment PAY-00004: it posts to Trade Creditors, the account the payment "
         "clears, and its nominal code cannot change.\n\nTo post the money elsewhere, delete the payment and enter the "
         "transaction again."},
    };
    // Taken after the bill and payment are added, so it covers just the plans made in the loop.
    const QString before = testing_support::dump_database(db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BankTransactionInput recoded = edit_of(c.line);
        // The nominal code is the one thing changed; amount, date and description stay as stored,
        // so the refusal can come from nothing else.
        recoded.chosen_code = PurchaseBook::other_income();
        const BankTransactionPlan plan = plan_bank_transaction(db(), recoded);
        ASSERT_TRUE(plan.refusal);
        EXPECT_EQ(plan.refusal->text, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(ReceiptCascadeTest, AMissingDebtorsAccountOrAFailedRebuildChangesNothing)
{
    // Makes the insert of the rebuilt journal's bank line fail. ABORT undoes just that one
    // statement, so whatever the save wrote before it must be rolled back by the save itself.
    db().execute("CREATE TRIGGER fail_rebuild BEFORE INSERT ON journal_entry_lines "
                 "WHEN NEW.description = 'Receipt RCP-00012 - Bank' BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    // Taken once the trigger exists, as it may be part of the dump.
    QString before = testing_support::dump_database(db());
    const BankTransactionOutcome failed = save_bank_transaction(db(), plan_bank_transaction(db(), with_amount(300)));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.title, "Error Updating Receipt");
    EXPECT_TRUE(failed.message.startsWith("Failed to update linked receipt:\n")) << failed.message.toStdString();
    EXPECT_TRUE(failed.message.endsWith("\n\nNothing was saved."));
    EXPECT_EQ(testing_support::dump_database(db()), before);

    // Journal lines refer to the debtors account, so foreign key checks are switched off for the
    // delete and back on straight after.
    db().execute("PRAGMA foreign_keys = OFF");
    db().execute("DELETE FROM chart_of_accounts WHERE code IN ('5500', '1100')");
    db().execute("PRAGMA foreign_keys = ON");
    const BankTransactionPlan plan = plan_bank_transaction(db(), with_amount(300));
    // A missing account is noticed while planning, before anything is written, unlike the failed
    // rebuild above, which shows up in the save.
    ASSERT_TRUE(plan.refusal);
    EXPECT_EQ(plan.refusal->title, "Error");
    EXPECT_EQ(plan.refusal->text, "Trade Debtors account not found in chart of accounts.\n"
                                  "Cannot update journal entry for receipt RCP-00012.");
}

TEST_F(ReceiptCascadeTest, TheNumberIsFoundByExactTrialsOnly)
{
    // Its number begins with RCP-00012, the fixture's receipt, so that a match by prefix or by
    // part would go wrong.
    book.add_receipt(invoice, "RCP-000120", "2024-03-10", 5);
    // "RCP 12" must not be padded to RCP-00012 or stretched to RCP-000120, though both receipts
    // exist, so at first no receipt is found.
    const qint64 plain = book.add_bank_line(current, "2024-03-11", 100, PurchaseBook::sales(), "Receipt RCP 12");
    EXPECT_FALSE(plan_bank_transaction(db(), edit_of(plain)).receipt);
    // Once a receipt numbered exactly RCP-12 exists, the same text leads to it, with the blank
    // taken for the hyphen.
    const qint64 twelve = book.add_receipt(invoice, "RCP-12", "2024-03-10", 5);
    const BankTransactionPlan plan = plan_bank_transaction(db(), edit_of(plain));
    ASSERT_TRUE(plan.receipt);
    EXPECT_EQ(plan.receipt->id, twelve);
}

TEST_F(ReceiptCascadeTest, ALineNamingAReceiptAndAPaymentRunsBothCascades)
{
    const qint64 supplier = book.add_supplier("S001", "Paper Ltd");
    const qint64 bill = book.add_bill("BILL000001", supplier, "2024-03-01", {{PurchaseBook::purchases(), 1, 500}});
    // Paid from savings, while the line edited below is in the current account.
    book.add_payment(bill, "PAY-00004", "2024-03-10", 500, savings);
    // Both numbers now stand in one description, and with_amount reads the line again, so the plan
    // sees them both.
    db().execute("UPDATE bank_transactions SET description = 'Receipt RCP-00012 and Payment PAY-00004' WHERE id = ?",
                 {id});
    const BankTransactionPlan plan = plan_bank_transaction(db(), with_amount(450));
    ASSERT_TRUE(plan.receipt && plan.payment);
    EXPECT_TRUE(plan.confirmation.startsWith("This transaction is linked to Receipt RCP-00012."));
    ASSERT_TRUE(save_bank_transaction(db(), plan).ok);
    EXPECT_DOUBLE_EQ(db().query("SELECT amount FROM sales_receipts").first().value("amount").toDouble(), 450.0);
    EXPECT_DOUBLE_EQ(db().query("SELECT amount FROM purchase_payments").first().value("amount").toDouble(), 450.0);
    // The bill is 500 like the invoice, so 450 leaves 50 open on it as well.
    EXPECT_EQ(book.bill(bill).value("status").toString(), "Partially Paid");
    // The bank side is 5010, the account of the edited line, although the payment was entered
    // against savings.
    EXPECT_EQ(journal_text("PAY-PAY-00004"), QStringList({"6000 450.00 0.00 Payment PAY-00004 - Creditors",
                                                          "5010 0.00 450.00 Payment PAY-00004 - Bank"}));
}

class ForeignCascadeTest : public BankTransactionSaveTest {
protected:
    // The dollar account gets a nominal account of its own, 5040, because the euro account already
    // posts to the one behind dollar_account, which appears as 5030 in the journals below.
    ForeignCascadeTest()
    {
        book.add_rate("EUR", "2024-01-01", 0.86);
        book.add_rate("USD", "2024-01-01", 0.80);
        book.add_account("5040", "Dollar Bank", "Bank & Cash");
        euro = book.add_bank_account("Euro", PurchaseBook::dollar_account(), "EUR");
        dollar = book.add_bank_account("Dollar", "5040", "USD");
    }

    qint64 euro = 0, dollar = 0;
};

TEST_F(ForeignCascadeTest, AReceiptClearsTheDebtorsAtTheInvoiceRateAndPostsTheDifference)
{
    // The invoice is 1000 EUR at 0.86, so debtors are cleared by 860 whatever the receipt's rate.
    // At 0.88 the bank gets 880 and the 20 over is a gain, credited to 2044; at 0.84 it gets 840
    // and the missing 20 is a loss, debited there.
    const struct {
        double receipt_rate;
        QStringList journal;
    } cases[] = {
        {0.88, {"5030 880.00 0.00 Receipt RCP-00001 - Bank", "5500 0.00 860.00 Receipt RCP-00001 - Debtors",
                "2044 0.00 20.00 FX Gain on Receipt RCP-00001"}},
        {0.84, {"5030 840.00 0.00 Receipt RCP-00001 - Bank", "5500 0.00 860.00 Receipt RCP-00001 - Debtors",
                "2044 20.00 0.00 FX Loss on Receipt RCP-00001"}},
    };
    const qint64 euro_customer = book.add_customer("C002", "Euro Co", "EUR");
    for (const auto& c : cases) {
        // One receipt at a time: the other is gone with its line.
        db().execute("DELETE FROM bank_transactions");
        // Journal lines go before the journals they belong to.
        db().execute("DELETE FROM journal_entry_lines");
        db().execute("DELETE FROM journal_entries");
        db().execute("DELETE FROM sales_receipts");
        // Invoices are not deleted between cases, so the rate in the number keeps each one
        // distinct.
        const qint64 invoice = book.add_invoice("INV-" + QString::number(c.receipt_rate), euro_customer, "2024-02-01",
                                                {{PurchaseBook::sales(), 1, 1000}}, "EUR", 0.86, "Invoiced");
        // Received as 900 first, so that editing to 1000 is a real change and makes the save
        // rebuild the journal.
        book.add_bank_receipt(invoice, "RCP-00001", "2024-02-10", 900, euro, c.receipt_rate);
        BankTransactionInput input = edit_of(book.bank_line_of("RCP-00001").value("id").toLongLong());
        input.amount = 1000;
        ASSERT_TRUE(save(input).ok);
        EXPECT_EQ(journal_text("RCP-RCP-00001"), c.journal);
        EXPECT_EQ(book.invoice(invoice).value("status").toString(), "Paid");
    }
    // The last case left a receipt at 0.84, so the note shows the receipt's own rate and not the
    // 0.86 of the invoice or the rate table.
    EXPECT_EQ(exchange_rate_note(db(), "EUR", "Receipt RCP-00001 - Invoice INV-00001"),
              "Exchange Rate Used: 1 EUR = 0.8400 GBP");
}

TEST_F(ForeignCascadeTest, APaymentClearsTheCreditorsAtTheBillRateAndPostsTheDifference)
{
    // The bill is 1000 USD at 0.80, so creditors are cleared by 800. For a payment the direction
    // turns round: paying 780 at 0.78 is a gain of 20, and paying 820 at 0.82 a loss of 20.
    const struct {
        double payment_rate;
        QStringList journal;
    } cases[] = {
        {0.78, {"6000 800.00 0.00 Payment PAY-00001 - Creditors", "5040 0.00 780.00 Payment PAY-00001 - Bank",
                "2044 0.00 20.00 FX Gain on Payment PAY-00001"}},
        {0.82, {"6000 800.00 0.00 Payment PAY-00001 - Creditors", "5040 0.00 820.00 Payment PAY-00001 - Bank",
                "2044 20.00 0.00 FX Loss on Payment PAY-00001"}},
    };
    const qint64 supplier = book.add_supplier("S002", "Dollar Inc", "USD");
    for (const auto& c : cases) {
        db().execute("DELETE FROM bank_transactions");
        db().execute("DELETE FROM journal_entry_lines");
        db().execute("DELETE FROM journal_entries");
        db().execute("DELETE FROM purchase_payments");
        // No rate is passed; the expected 800 matches the USD rate of 0.80 set in the fixture.
        const qint64 bill = book.add_bill("BILL-" + QString::number(c.payment_rate), supplier, "2024-02-01", {{PurchaseBook::purchases(), 1, 1000}}, "USD");
        book.add_payment(bill, "PAY-00001", "2024-02-10", 900, dollar, c.payment_rate);
        BankTransactionInput input = edit_of(book.bank_line_of("PAY-00001").value("id").toLongLong());
        // The payment was 900, so this edit makes the save rebuild its journal and settles the
        // bill in full.
        input.amount = 1000;
        ASSERT_TRUE(save(input).ok);
        EXPECT_EQ(journal_text("PAY-PAY-00001"), c.journal);
        EXPECT_EQ(book.bill(bill).value("status").toString(), "Paid");
    }
}

TEST_F(ForeignCascadeTest, AnAmountInAnotherCurrencyThanTheDocumentIsRefused)
{
    const qint64 euro_customer = book.add_customer("C002", "Euro Co", "EUR");
    const qint64 invoice = book.add_invoice("INV-00001", euro_customer, "2024-02-01", {{PurchaseBook::sales(), 1, 1000}},
                                            "EUR", 0.86, "Invoiced");
    // A receipt for a EUR invoice, banked in the GBP current account, so the line and the receipt
    // are in different currencies.
    book.add_bank_receipt(invoice, "RCP-00001", "2024-02-10", 900, current, 0.86);
    BankTransactionInput input = edit_of(book.bank_line_of("RCP-00001").value("id").toLongLong());
    // Copying 950 from the line would put a GBP figure into a EUR receipt, so the change is
    // refused and the message names both currencies.
    input.amount = 950;
    const BankTransactionPlan plan = plan_bank_transaction(db(), input);
    ASSERT_TRUE(plan.refusal);
    EXPECT_TRUE(plan.refusal->text.contains("GBP") && plan.refusal->text.contains("EUR"))
        << plan.refusal->text.toStdString();
}

TEST_F(BankTransactionSaveTest, TheDialogsNoteAndNominalList)
{
    // Without a receipt or payment number the rate comes from the brackets in the text and is
    // shown as written, 0.79, not with four decimals.
    EXPECT_EQ(exchange_rate_note(db(), "USD", "Payment from abroad [Rate: 0.79]"), "Exchange Rate Used: 1 USD = 0.79 GBP");
    // For an account in GBP there is nothing to convert, so a rate in the text is ignored.
    EXPECT_EQ(exchange_rate_note(db(), "GBP", "Payment from abroad [Rate: 0.79]"), "");
    EXPECT_EQ(exchange_rate_note(db(), "GBP", "Coffee"), "");

    // These four accounts should each be left out: a control account, two depreciation types, and
    // one that differs from a normal expense account by its final false.
    book.add_account("5000", "Bank Control", "Bank & Cash");
    book.add_account("2500", "Depreciation", "Depreciation(P&L)");
    book.add_account("4500", "Accumulated Depreciation", "Accumulated Depreciation(BS)");
    book.add_account("2001", "Old Rent", "Admin Expenses", false);
    QStringList codes;
    for (const NominalAccount& account : offered_nominal_accounts(db()))
        codes << account.code;
    // 5500 and 6000 are the debtors and creditors accounts; receipts and payments post to them,
    // and they are not for choosing by hand.
    for (const QString& left_out : {"5000", "5500", "6000", "2500", "4500", "2001"})
        EXPECT_FALSE(codes.contains(left_out)) << left_out.toStdString();
    // The exclusions must not reach too far: the current account's 5010, suspense 2045 and rent
    // 2000 remain available.
    for (const QString& offered : {"5001", "5010", "2045", "2000"})
        EXPECT_TRUE(codes.contains(offered)) << offered.toStdString();
}

}  // namespace
