/*
 * Exercises the saving of credit notes and estimates and the lists that show them. The save tests
 * fill an input struct as a form would, pass it to a save function with the database of a
 * SalesBook, then read back the stored rows and the title and message of the result. Credit notes
 * are also followed into journals, activity logs and the status of the linked invoice. Tests of
 * refused or failed saves compare a dump of the database taken before and after, so their seeding
 * has to finish before the first dump. Form dates go in as dd/mm/yyyy and are expected in storage
 * as yyyy-mm-dd.
 */
#include "ledger/document_activity_log.h"
#include "services/sales/credit_note_entry.h"
#include "services/sales/document_lists.h"
#include "services/sales/estimate_entry.h"
#include "support/database_dump.h"
#include "support/fixtures.h"
#include "support/line_inputs.h"
#include "support/sales_book.h"

#include <gtest/gtest.h>

using testing_support::SalesBook;
using Line = testing_support::SalesBook::InvoiceLine;

namespace {

// The default description is not blank, so a line gets past the description check unless a test
// passes its own text, such as spaces to provoke the refusal or Boom to fire a trigger.
sales::DocumentLineInput line(const QString& account, double quantity, double price,
                              const QString& description = QStringLiteral("Refund"))
{
    return testing_support::line_input(account, quantity, price, description);
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own book,
// one customer and one GBP invoice dated 1 March 2024 with status Invoiced. Nothing a test writes
// is carried into the next one.
class CreditNoteEntryTest : public ::testing::Test {
protected:
    CreditNoteEntryTest()
    {
        customer = book.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"));
        // The two lines sit on different accounts and add up to 100 + 50 = 150. Tests that check
        // the resulting invoice status count on that total: crediting 150 clears the invoice,
        // crediting 40 does so only in part.
        invoice = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2024-03-01"),
                                   {{SalesBook::sales(), 1, 100.0}, {SalesBook::other_income(), 1, 50.0}},
                                   QStringLiteral("GBP"), 1.0, QStringLiteral("Invoiced"));
    }

    // Builds an input that the save accepts, so a test can change one thing and know what caused
    // the outcome. credit_note_id stays unset, which makes the save create a note; a test that
    // edits sets it afterwards. The invoice text follows the id, because the activity log prints
    // that text and writes None for a note without an invoice.
    sales::CreditNoteInput note(std::optional<qint64> invoice_id, const QVector<sales::DocumentLineInput>& lines,
                                const QString& date = QStringLiteral("05/03/2024"))
    {
        sales::CreditNoteInput input;
        input.customer_id = customer;
        input.customer_shown = QStringLiteral("C001 - Acme");
        input.invoice_id = invoice_id;
        input.invoice_shown = invoice_id ? QStringLiteral("INV-00001") : QString();
        input.credit_note_date = date;
        input.reason = QStringLiteral("Damaged");
        input.lines = lines;
        return input;
    }

    // Queries on each call rather than keeping the row, so a test sees the status as the last save
    // left it.
    QString status_of_invoice() { return book.invoice(invoice).value(QStringLiteral("status")).toString(); }
    Record stored_note(qint64 id)
    {
        return book.db().query(QStringLiteral("SELECT * FROM sales_credit_notes WHERE id = ?"), {id}).value(0);
    }

    // The ids below are rows of this book only. A test that makes a second SalesBook has to take
    // new ids from that one.
    SalesBook book;
    qint64 customer = 0;
    qint64 invoice = 0;
};

TEST_F(CreditNoteEntryTest, ALinkedNoteIsAppliedWithItsJournalAndTheInvoiceTakesItsStatus)
{
    // Credits both invoice lines in full, 100 + 50 = 150, so no balance is left and the invoice
    // becomes Credited instead of Partially Credited.
    const sales::CreditNoteSaveResult saved = sales::save_credit_note(
        book.db(), note(invoice, {line(SalesBook::sales(), 1, 100.0), line(SalesBook::other_income(), 1, 50.0)}),
        QStringLiteral("alice"));
    // ASSERT ends the test here when the save fails, because the reads that follow need the id and
    // number it returns. The message is printed to show the reason.
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(saved.credit_note_number, QStringLiteral("CN-00001"));
    const Record stored = stored_note(saved.credit_note_id);
    EXPECT_EQ(stored.value("status").toString(), QStringLiteral("Applied"));
    EXPECT_DOUBLE_EQ(stored.value("total").toDouble(), 150.0);
    EXPECT_EQ(stored.value("credit_note_date").toString(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(status_of_invoice(), QStringLiteral("Credited"));
    EXPECT_EQ(saved.title, QStringLiteral("Success"));
    EXPECT_EQ(saved.message, QStringLiteral("Credit note saved!\nInvoice marked as Credited."));
    EXPECT_FALSE(saved.warning);

    // The journal is looked up by the note's number, which serves as its reference. It has one
    // line for debtors, which comes first and carries the whole 150 as a credit, and two more for
    // the two accounts credited. The size is asserted before the first element is read.
    const Records journal = book.journal_lines(QStringLiteral("CN-00001"));
    ASSERT_EQ(journal.size(), 3);
    EXPECT_DOUBLE_EQ(journal[0].value("credit").toDouble(), 150.0);
    EXPECT_EQ(journal[0].value("account_code").toString(), SalesBook::debtors());

    QStringList activities;
    // One save logs under two documents, the note and its invoice. The loop gathers both logs in
    // one list and checks that each entry carries the user name given to the save.
    for (const auto& [type, id] : {std::pair{QStringLiteral("credit_note"), saved.credit_note_id},
                                   std::pair{QStringLiteral("invoice"), invoice}}) {
        for (const Record& row : get_document_activity_log(book.db(), type, id)) {
            activities << row.value("activity_description").toString();
            EXPECT_EQ(row.value("user_name").toString(), QStringLiteral("alice"));
        }
    }
    // Sorting makes the comparison independent of the order in which entries were logged. The
    // expected list must therefore be in sorted order too: the comparison is case-sensitive and
    // capitals come first, so "Credit Note CN-" precedes "Credit Note applied", then "Credit Note
    // created", then "Invoice".
    activities.sort();
    EXPECT_EQ(activities,
              QStringList({QStringLiteral("Credit Note CN-00001 applied - Amount: £150.00, Journal entries created"),
                           QStringLiteral("Credit Note applied to Invoice ") + QString::number(invoice) +
                               QStringLiteral(" - Amount: £150.00, Status: Draft → Applied"),
                           QStringLiteral("Credit Note created - Amount: £150.00, Customer: C001 - Acme, Invoice: "
                                          "INV-00001"),
                           QStringLiteral("Invoice status changed: Invoiced → Credited - Balance: £0.00, Credit Note: "
                                          "£150.00, Payments: £0.00")}));
}

// Status depends on receipts and credits together, measured against an invoice of 150. Receiving
// 150 and crediting 150 gives Paid/CN, even though the two exceed the total. Crediting 30 alone
// leaves 120 open and gives Partially Credited. Receiving 50 and crediting 30 leaves 70 open and
// gives Partially Paid/CN.
TEST_F(CreditNoteEntryTest, TheInvoiceStatusFollowsWhatIsAgainstIt)
{
    struct Case {
        double received;
        double credit;
        const char* status;
    };
    for (const Case& c : {Case{150.0, 150.0, "Paid/CN"}, Case{0.0, 30.0, "Partially Credited"},
                          Case{50.0, 30.0, "Partially Paid/CN"}}) {
        SCOPED_TRACE(c.status);
        // Each case needs an invoice with no earlier receipts or credits against it, and a new
        // book also lets the same invoice and receipt numbers be used again. The fixture's own
        // book plays no part here.
        SalesBook fresh;
        const qint64 who = fresh.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"));
        const qint64 id = fresh.add_invoice(QStringLiteral("INV-00001"), who, QStringLiteral("2024-03-01"),
                                            {{SalesBook::sales(), 1, 150.0}}, QStringLiteral("GBP"), 1.0,
                                            QStringLiteral("Invoiced"));
        // With nothing received no receipt is added at all, so the second case tests an invoice
        // without receipts and not one with a receipt of zero.
        if (c.received > 0)
            fresh.add_receipt(id, QStringLiteral("RCP-00001"), QStringLiteral("2024-03-02"), c.received);
        // Filled by hand because note() would put in the fixture's customer id, which belongs to
        // another book. The reason and the shown texts stay empty, and the save still has to
        // succeed.
        sales::CreditNoteInput input;
        input.customer_id = who;
        input.invoice_id = id;
        input.credit_note_date = QStringLiteral("05/03/2024");
        input.lines = {line(SalesBook::sales(), 1, c.credit)};
        const sales::CreditNoteSaveResult saved = sales::save_credit_note(fresh.db(), input, QStringLiteral("System"));
        ASSERT_TRUE(saved.ok);
        EXPECT_EQ(fresh.invoice(id).value("status").toString(), QString::fromUtf8(c.status));
        EXPECT_EQ(saved.message,
                  QStringLiteral("Credit note saved!\nInvoice marked as ") + QString::fromUtf8(c.status) + ".");
    }
}

// Without an invoice there is nothing to apply the note to, so it stays a Draft, gets no journal
// and leaves the fixture's invoice alone. The total is 2 x 12.5 = 25, and the message lacks the
// second line that a linked note adds.
TEST_F(CreditNoteEntryTest, ANoteWithoutInvoiceStaysADraftWithoutJournal)
{
    const sales::CreditNoteSaveResult saved =
        sales::save_credit_note(book.db(), note(std::nullopt, {line(SalesBook::sales(), 2, 12.5)}), "System");
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(stored_note(saved.credit_note_id).value("status").toString(), QStringLiteral("Draft"));
    EXPECT_DOUBLE_EQ(stored_note(saved.credit_note_id).value("total").toDouble(), 25.0);
    EXPECT_EQ(book.journal_count(saved.credit_note_number), 0);
    EXPECT_EQ(status_of_invoice(), QStringLiteral("Invoiced"));
    EXPECT_EQ(saved.message, QStringLiteral("Credit note saved!"));
    // Only the creation is logged here. The entries about applying the note and changing the
    // invoice belong to a linked save.
    const Records activity = get_document_activity_log(book.db(), "credit_note", saved.credit_note_id);
    ASSERT_EQ(activity.size(), 1);
    EXPECT_TRUE(activity[0].value("activity_description").toString().endsWith(QStringLiteral("Invoice: None")));
}

TEST_F(CreditNoteEntryTest, EditingALinkedDraftAppliesItAndUnlinkingRemovesItsJournal)
{
    // A draft can already point to an invoice without being applied. Saving it again with the link
    // in place applies it under its existing number: it gets one journal, and 40 of 150 makes the
    // invoice Partially Credited.
    const qint64 draft = book.add_credit_note(invoice, QStringLiteral("CN-00007"), QStringLiteral("2024-03-05"), 40.0,
                                              QStringLiteral("Draft"));
    sales::CreditNoteInput input = note(invoice, {line(SalesBook::sales(), 1, 40.0)});
    input.credit_note_id = draft;
    ASSERT_TRUE(sales::save_credit_note(book.db(), input, "System").ok);
    EXPECT_EQ(stored_note(draft).value("status").toString(), QStringLiteral("Applied"));
    EXPECT_EQ(book.journal_count(QStringLiteral("CN-00007")), 1);
    EXPECT_EQ(status_of_invoice(), QStringLiteral("Partially Credited"));

    // Applied notes are not edited; a draft with a journal left from an earlier link is.
    book.db().execute("UPDATE sales_credit_notes SET status = 'Draft' WHERE id = ?", {draft});
    // Resetting the id makes this save the one that drops the link. The note then no longer stands
    // against the invoice, so the journal written by the first save has to go as well, or the
    // ledger would keep a credit that no document supports.
    input.invoice_id.reset();
    input.lines = {line(SalesBook::sales(), 1, 10.0, QStringLiteral("Goodwill"))};
    ASSERT_TRUE(sales::save_credit_note(book.db(), input, "System").ok);
    EXPECT_EQ(book.journal_count(QStringLiteral("CN-00007")), 0);
    EXPECT_TRUE(stored_note(draft).value("invoice_id").isNull());
    // One row, not two: an edit replaces the stored lines. The line of 40 from the first save must
    // be gone once the line of 10 is stored.
    EXPECT_EQ(book.db().query("SELECT COUNT(*) AS n FROM sales_credit_note_lines WHERE credit_note_id = ?", {draft})
                  .value(0).value("n").toInt(),
              1);
}

TEST_F(CreditNoteEntryTest, EditingMovesTheNotesJournalWithItsDate)
{
    const qint64 draft = book.add_credit_note(invoice, QStringLiteral("CN-00003"), QStringLiteral("2024-03-05"), 40.0,
                                              QStringLiteral("Draft"));
    // The link is removed before the save, not by it. That is the difference from the unlinking
    // test: there the save drops the link and deletes the journal, here the note was already
    // unlinked, so its journal is kept and only changes date.
    book.db().execute("UPDATE sales_credit_notes SET invoice_id = NULL WHERE id = ?", {draft});
    // Debits sales and credits debtors with 40, the reverse of a sale. The reference is what ties
    // the journal to the note, so it has to equal the note's number.
    book.add_journal(QStringLiteral("2024-03-05"), {{SalesBook::sales(), 40.0, 0.0}, {SalesBook::debtors(), 0.0, 40.0}},
                     QStringLiteral("CN-00003"), QStringLiteral("[System] Credit Note CN-00003"));
    sales::CreditNoteInput input = note(std::nullopt, {line(SalesBook::sales(), 1, 40.0)});
    input.credit_note_id = draft;
    input.credit_note_date = QStringLiteral("08/03/2024");
    ASSERT_TRUE(sales::save_credit_note(book.db(), input, "System").ok);
    const Records journals =
        book.db().query("SELECT entry_date FROM journal_entries WHERE reference = 'CN-00003'");
    // Exactly one journal proves that the existing entry was moved from 5 to 8 March and that no
    // second one was written beside it.
    ASSERT_EQ(journals.size(), 1);
    EXPECT_EQ(journals[0].value("entry_date").toString(), QStringLiteral("2024-03-08"));
}

TEST_F(CreditNoteEntryTest, RefusalsComeInOrderAndWriteNothing)
{
    book.close_year(QStringLiteral("2023-12-31"));
    // Dated inside the closed year. The case that uses it keeps the open date of 5 March 2024 in
    // the input, so the refusal can only come from the stored date: a note may not be moved out of
    // a closed period either.
    const qint64 locked = book.add_credit_note(invoice, QStringLiteral("CN-00009"), QStringLiteral("2023-12-20"), 10.0,
                                               QStringLiteral("Draft"));
    const qint64 applied = book.add_credit_note(invoice, QStringLiteral("CN-00010"), QStringLiteral("2024-03-02"), 10.0,
                                                QStringLiteral("Applied"));
    // Each case changes one thing in an input that would otherwise be accepted, so the title and
    // text show which check refused it. Only the start of the message is compared, which leaves
    // the rest of a longer text free to change.
    struct Case {
        const char* name;
        std::function<void(sales::CreditNoteInput&)> change;
        QString title;
        QString text_start;
    };
    const QVector<Case> cases = {
        {"no customer", [](sales::CreditNoteInput& in) { in.customer_id.reset(); }, "Error", "Please select a customer"},
        {"no lines", [](sales::CreditNoteInput& in) { in.lines.clear(); }, "Error",
         "Credit note must have at least one line"},
        {"bad date", [](sales::CreditNoteInput& in) { in.credit_note_date = "31/02/2024"; }, "Invalid Date",
         "Please enter a valid date in dd/mm/yyyy format."},
        {"closed date", [](sales::CreditNoteInput& in) { in.credit_note_date = "31/12/2023"; }, "Period Locked",
         "Credit note date falls in a locked period."},
        {"moved out of a closed period", [locked](sales::CreditNoteInput& in) { in.credit_note_id = locked; },
         "Period Locked", "Credit note date falls in a locked period."},
        {"applied note", [applied](sales::CreditNoteInput& in) { in.credit_note_id = applied; }, "Error",
         "Cannot edit - credit note has been applied"},
        {"blank description", [](sales::CreditNoteInput& in) { in.lines.append(line("1000", 1, 5, "  ")); },
         "Missing Description", "Line 2 is missing a description. Please fill in all line items."},
        {"unknown code", [](sales::CreditNoteInput& in) { in.lines.append(line("4999", 1, 5)); },
         "Invalid Nominal Code", "Line 2: nominal code 4999 is not in the chart of accounts."},
    };
    // Taken once, after the seeding, and compared once after all the cases. A write by any one of
    // the refused saves would make the final comparison fail.
    const QString before = testing_support::dump_database(book.db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sales::CreditNoteInput input = note(invoice, {line(SalesBook::sales(), 1, 20.0)});
        c.change(input);
        const sales::CreditNoteSaveResult saved = sales::save_credit_note(book.db(), input, "System");
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(saved.title, c.title);
        EXPECT_TRUE(saved.message.startsWith(c.text_start)) << saved.message.toStdString();
    }
    EXPECT_EQ(testing_support::dump_database(book.db()), before);
}

TEST_F(CreditNoteEntryTest, AFailingLineInsertLeavesTheNoteAsItWas)
{
    const qint64 draft = book.add_credit_note(invoice, QStringLiteral("CN-00004"), QStringLiteral("2024-03-05"), 40.0,
                                              QStringLiteral("Draft"));
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the surrounding
    // transaction open. What the save wrote earlier disappears only if the save itself rolls back,
    // and that is what this test checks. The trigger is created before the dump, so it cannot
    // count as a difference.
    book.db().execute("CREATE TRIGGER refuse_line BEFORE INSERT ON sales_credit_note_lines "
                      "WHEN NEW.description = 'Boom' BEGIN SELECT RAISE(ABORT, 'line refused'); END");
    const QString before = testing_support::dump_database(book.db());
    // The order matters: the line of 30 is accepted first and the Boom line fails after it, so the
    // save is stopped halfway with part of its work done.
    sales::CreditNoteInput input =
        note(invoice, {line(SalesBook::sales(), 1, 30.0), line(SalesBook::sales(), 1, 5.0, QStringLiteral("Boom"))});
    input.credit_note_id = draft;
    const sales::CreditNoteSaveResult edited = sales::save_credit_note(book.db(), input, "System");
    EXPECT_FALSE(edited.ok);
    EXPECT_EQ(edited.title, QStringLiteral("Error"));
    EXPECT_TRUE(edited.message.startsWith(QStringLiteral("Failed to save credit note:\n")));
    // The same lines once more, now as a new note. After this failure there must be no header left
    // behind, just as the failed edit had to leave the old header and lines unchanged. The dump
    // below covers both attempts.
    input.credit_note_id.reset();
    EXPECT_FALSE(sales::save_credit_note(book.db(), input, "System").ok);
    EXPECT_EQ(testing_support::dump_database(book.db()), before);
}

TEST_F(CreditNoteEntryTest, AJournalThatCannotBeWrittenLeavesADraftAndTheInvoiceAlone)
{
    // Without the debtors account the journal cannot be posted. Unlike a refused line, this does
    // not undo the save: the note and its line are kept as a Draft, the invoice stays Invoiced,
    // and the result is ok but carries a warning.
    book.remove_account(SalesBook::debtors());
    const sales::CreditNoteSaveResult saved =
        sales::save_credit_note(book.db(), note(invoice, {line(SalesBook::sales(), 1, 30.0)}), "System");
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(stored_note(saved.credit_note_id).value("status").toString(), QStringLiteral("Draft"));
    EXPECT_EQ(book.count("sales_credit_note_lines"), 1);
    EXPECT_EQ(status_of_invoice(), QStringLiteral("Invoiced"));
    // Must be an ASSERT, because the next lines dereference the warning, which is undefined when
    // the optional is empty.
    ASSERT_TRUE(saved.warning);
    EXPECT_EQ(saved.warning->title, QStringLiteral("Warning"));
    EXPECT_TRUE(saved.warning->text.startsWith(
        QStringLiteral("Credit note saved but journal entries could not be created.\n\nError: Unknown error\n\n")));
    EXPECT_EQ(saved.message, QStringLiteral("Credit note saved!"));
}

TEST_F(CreditNoteEntryTest, TheNoteTakesItsInvoicesCurrencyElseTheOneItWasOpenedFromElseTheCustomers)
{
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-01-01"), 0.8);
    const qint64 yankee = book.add_customer(QStringLiteral("US1"), QStringLiteral("Yankee"), QStringLiteral("USD"));
    const qint64 usd_invoice = book.add_invoice(QStringLiteral("INV-00002"), yankee, QStringLiteral("2024-03-01"),
                                                {{SalesBook::sales(), 1, 100.0}}, QStringLiteral("USD"), 0.8);
    // The sources are tried in order, and the first two calls show which one wins. Here the chosen
    // invoice is in USD and beats the GBP invoice the note was opened from; in the next call the
    // opening invoice decides for lack of a chosen one. The customer comes after both, and with no
    // source at all the answer is GBP.
    EXPECT_EQ(sales::credit_note_currency(book.db(), usd_invoice, invoice, std::nullopt, customer), "USD");
    EXPECT_EQ(sales::credit_note_currency(book.db(), std::nullopt, usd_invoice, std::nullopt, customer), "USD");
    EXPECT_EQ(sales::credit_note_currency(book.db(), std::nullopt, std::nullopt, std::nullopt, yankee), "USD");
    EXPECT_EQ(sales::credit_note_currency(book.db(), std::nullopt, std::nullopt, std::nullopt, std::nullopt), "GBP");
}

// ---- The credit-note list --------------------------------------------------------------------

TEST_F(CreditNoteEntryTest, TheRepairWritesMissingJournalsButNotForReversedOrClosedNotes)
{
    // One pass writes at most 50 journals. With 52 notes to repair the three passes write 50, 2
    // and 0. The note in the closed year is not counted as written but is returned by number in
    // the locked list and named in a console warning.
    book.close_year(QStringLiteral("2023-12-31"));
    book.add_credit_note(invoice, QStringLiteral("CN-00090"), QStringLiteral("2023-11-05"), 1.0, QStringLiteral("Applied"));
    // The padding gives five digits, so 7 becomes CN-00007 and the last note is CN-00052.
    for (int i = 1; i <= 52; ++i)
        book.add_credit_note(invoice, QStringLiteral("CN-%1").arg(i, 5, 10, QLatin1Char('0')),
                             QStringLiteral("2024-03-05"), 1.0, QStringLiteral("Applied"));
    book.add_credit_note(invoice, QStringLiteral("CN-00091"), QStringLiteral("2024-03-05"), 1.0,
                         QStringLiteral("Reversed"));
    book.add_credit_note(invoice, QStringLiteral("CN-00092"), QStringLiteral("2024-03-05"), 1.0, QStringLiteral("Draft"));
    // Same date, amount and status as the notes that are repaired; only the trailing true sets it
    // apart, and that alone keeps it from getting a journal. The list test below shows such a note
    // left out of the list as well.
    book.add_credit_note(invoice, QStringLiteral("CN-00093"), QStringLiteral("2024-03-05"), 1.0, QStringLiteral("Applied"),
                         QStringLiteral("GBP"), true);
    // An invoice credited by another note does not bring a reversed or draft note back.
    book.db().execute("UPDATE sales_invoices SET status = 'Credited' WHERE id = ?", {invoice});
    // Has to exist before the first repair, since the warning about CN-00090 is printed during
    // that call.
    testing_support::ConsoleCapture console;

    const sales::CreditNoteRepairResult first = sales::repair_credit_note_journals(book.db());
    EXPECT_EQ(first.written, 50);
    EXPECT_EQ(first.locked, QStringList({QStringLiteral("CN-00090")}));
    EXPECT_TRUE(console.contains(QStringLiteral("Warning: Credit note CN-00090")));
    EXPECT_EQ(sales::repair_credit_note_journals(book.db()).written, 2);
    EXPECT_EQ(sales::repair_credit_note_journals(book.db()).written, 0);
    for (const char* number : {"CN-00090", "CN-00091", "CN-00092", "CN-00093"})
        EXPECT_EQ(book.journal_count(QString::fromLatin1(number)), 0) << number;
    // Still one journal after three passes, so a repair that is run again does not post a note
    // twice.
    EXPECT_EQ(book.journal_count(QStringLiteral("CN-00052")), 1);
}

TEST(CreditNoteList, SearchAndBothDatesNarrowTheList)
{
    SalesBook book;
    const qint64 acme = book.add_customer(QStringLiteral("ACM01"), QStringLiteral("Acme"));
    const qint64 zeta = book.add_customer(QStringLiteral("ZET02"), QStringLiteral("Zeta"));
    const qint64 a = book.add_invoice("INV-00001", acme, "2024-01-02", {{SalesBook::sales(), 1, 10.0}});
    const qint64 z = book.add_invoice("INV-00002", zeta, "2024-01-02", {{SalesBook::sales(), 1, 10.0}});
    // The dates lie on the edges of the January range used below: 31 January must be kept and 1
    // February dropped. The fourth note is added with the trailing true and does not appear among
    // the three loaded.
    book.add_credit_note(a, "CN-00001", "2024-01-10", 1.0);
    book.add_credit_note(z, "CN-00002", "2024-01-31", 1.0);
    book.add_credit_note(z, "CN-00003", "2024-02-01", 1.0);
    book.add_credit_note(a, "CN-00004", "2023-12-31", 1.0, "Applied", "GBP", true);
    const QVector<sales::CreditNoteListEntry> list = sales::load_credit_note_list(book.db());
    ASSERT_EQ(list.size(), 3);
    // The newest note comes first, so 1 February leads and 10 January is last. The filter results
    // below keep this order.
    EXPECT_EQ(list[0].credit_note_number, QStringLiteral("CN-00003"));
    EXPECT_EQ(list[2].invoice_number, QStringLiteral("INV-00001"));

    // The filter returns positions in the list, not entries. Joining the numbers into one string
    // lets a single comparison check both which notes are shown and in what order.
    auto numbers = [&list](const QString& search, bool enabled, const QString& from, const QString& to) {
        QStringList shown;
        for (const int i : sales::filter_credit_note_list(list, search, enabled, from, to))
            shown << list[i].credit_note_number;
        return shown.join(',');
    };
    // The search ignores case and matches inside a field: "et0" finds customer code ZET02. The
    // next two calls show that spaces around the text are ignored, that the invoice number is
    // searched, and that dates are searched as yyyy-mm-dd.
    EXPECT_EQ(numbers("et0", false, "", ""), QStringLiteral("CN-00003,CN-00002"));
    EXPECT_EQ(numbers(" inv-00001 ", false, "", ""), QStringLiteral("CN-00001"));
    EXPECT_EQ(numbers("2024-02", false, "", ""), QStringLiteral("CN-00003"));
    // Both ends of the range count as inside it, so the note of 31 January stays. An unfilled mask
    // as the end date does not shut out the February note, and with the switch off the dates have
    // no effect at all.
    EXPECT_EQ(numbers("", true, "01/01/2024", "31/01/2024"), QStringLiteral("CN-00002,CN-00001"));
    EXPECT_EQ(numbers("", true, "01/01/2024", "__/__/____"), QStringLiteral("CN-00003,CN-00002,CN-00001"));
    EXPECT_EQ(numbers("", false, "01/01/2024", "31/01/2024"), QStringLiteral("CN-00003,CN-00002,CN-00001"));
}

TEST(CreditNoteList, EachStatusHasItsButtons)
{
    struct Case {
        const char* status;
        bool linked;
        sales::CreditNoteActions actions;
    };
    // Only a draft depends on its link: linked it gives DraftLinked, unlinked Editable. An empty
    // status is treated as a draft, Credited is handled like Applied, and a status that is not
    // recognised falls back to Editable even with an invoice.
    for (const Case& c : {Case{"Reversed", true, sales::CreditNoteActions::Locked},
                          Case{"Applied", true, sales::CreditNoteActions::Applied},
                          Case{"Credited", true, sales::CreditNoteActions::Applied},
                          Case{"Draft", true, sales::CreditNoteActions::DraftLinked},
                          Case{"", true, sales::CreditNoteActions::DraftLinked},
                          Case{"Draft", false, sales::CreditNoteActions::Editable},
                          Case{"Imported", true, sales::CreditNoteActions::Editable}}) {
        // No database is involved, so 7 refers to no row. The choice rests on the status and on
        // whether an invoice id is present.
        sales::CreditNoteListEntry entry;
        entry.status = QString::fromLatin1(c.status);
        if (c.linked)
            entry.invoice_id = 7;
        EXPECT_EQ(sales::credit_note_actions(entry), c.actions) << c.status << c.linked;
    }
}

// ---- Estimates -------------------------------------------------------------------------------

class EstimateEntryTest : public ::testing::Test {
protected:
    EstimateEntryTest()
    {
        customer = book.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"));
        // The item posts to an account other than sales. That way a stored line shows whether its
        // account came from the item or was typed. The save test refers to an item by id 1, so
        // keep this the first one added.
        book.add_item(QStringLiteral("P1"), QStringLiteral("Widget"), QStringLiteral("Product"), 10.0,
                      SalesBook::other_income());
    }

    // The expiry is 30 days after the estimate date: 15 January plus 30 days is 14 February.
    // estimate_id stays unset, which makes the save create a new estimate.
    sales::EstimateInput estimate(const QVector<sales::DocumentLineInput>& lines)
    {
        sales::EstimateInput input;
        input.customer_id = customer;
        input.estimate_date = QStringLiteral("15/01/2024");
        input.expiry_date = QStringLiteral("14/02/2024");
        input.reference = QStringLiteral("Quote");
        input.lines = lines;
        return input;
    }

    // Ordering by id returns the lines in the order they were inserted, so a test can match them
    // to its input by index.
    Records stored_lines(qint64 id)
    {
        return book.db().query("SELECT * FROM sales_estimate_lines WHERE estimate_id = ? ORDER BY id", {id});
    }

    SalesBook book;
    qint64 customer = 0;
};

TEST_F(EstimateEntryTest, SavingStoresTheHeaderAndEachLinesAccount)
{
    // The three lines cover the choice of account. With neither a typed code nor an item the
    // stored account is null; with only an item its account is taken; a typed code wins over the
    // item's. The spaces around Fitting are there to show that descriptions are trimmed.
    sales::DocumentLineInput plain = line(QString(), 2, 12.345, QStringLiteral("Labour"));
    sales::DocumentLineInput from_item = line(QString(), 1, 10.0, QStringLiteral("Widget"));
    from_item.inventory_item_id = 1;
    from_item.item_account_code = SalesBook::other_income();
    sales::DocumentLineInput own = line(SalesBook::sales(), 1, 5.0, QStringLiteral("  Fitting  "));
    own.item_account_code = SalesBook::other_income();
    const sales::EstimateSaveResult saved = sales::save_estimate(book.db(), estimate({plain, from_item, own}));
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(saved.message, QStringLiteral("Estimate saved!"));
    const Record header =
        book.db().query("SELECT * FROM sales_estimates WHERE id = ?", {saved.estimate_id}).value(0);
    EXPECT_EQ(header.value("estimate_number").toString(), QStringLiteral("EST-00001"));
    EXPECT_EQ(header.value("status").toString(), QStringLiteral("Draft"));
    EXPECT_EQ(header.value("estimate_date").toString(), QStringLiteral("2024-01-15"));
    EXPECT_EQ(header.value("expiry_date").toString(), QStringLiteral("2024-02-14"));
    EXPECT_EQ(header.value("currency").toString(), QStringLiteral("GBP"));
    // Each line counts at two decimals, as the dialog shows it: 24.69 + 10.00 + 5.00.
    EXPECT_DOUBLE_EQ(header.value("total").toDouble(), 39.69);
    const Records lines = stored_lines(saved.estimate_id);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].value("account_code").isNull());
    EXPECT_DOUBLE_EQ(lines[0].value("total").toDouble(), 2 * 12.345);
    EXPECT_EQ(lines[1].value("account_code").toString(), SalesBook::other_income());
    EXPECT_EQ(lines[2].value("account_code").toString(), SalesBook::sales());
    EXPECT_EQ(lines[2].value("description").toString(), QStringLiteral("Fitting"));
}

TEST_F(EstimateEntryTest, TheChecksComeInOrderAndWriteNothing)
{
    book.close_year(QStringLiteral("2023-12-31"));
    const sales::EstimateSaveResult old = sales::save_estimate(book.db(), estimate({line("1000", 1, 5)}));
    ASSERT_TRUE(old.ok);
    // The save refuses closed dates, so the estimate is first saved with an open date and then
    // moved into the closed year directly in the table.
    book.db().execute("UPDATE sales_estimates SET estimate_date = '2023-12-15' WHERE id = ?", {old.estimate_id});
    struct Case {
        const char* name;
        std::function<void(sales::EstimateInput&)> change;
        QString title;
        QString text;
    };
    // Estimate messages are compared in full, so a change of wording in the save must be repeated
    // here.
    const QString locked = QStringLiteral(
        "Estimate date falls in a locked period.\n\nTransactions dated on or before the year-end closing date cannot "
        "be created or modified.\nUse Accountant YE Journal for adjustments in closed periods.");
    const QVector<Case> cases = {
        {"no customer", [](sales::EstimateInput& in) { in.customer_id.reset(); }, "Missing Customer",
         "Please select a customer before saving."},
        {"no lines", [](sales::EstimateInput& in) { in.lines.clear(); }, "Missing Line Items",
         "Estimate must have at least one line item."},
        {"bad date", [](sales::EstimateInput& in) { in.estimate_date = "32/01/2024"; }, "Invalid Date",
         "Please enter valid dates in dd/mm/yyyy format."},
        {"new without expiry", [](sales::EstimateInput& in) { in.expiry_date = "__/__/____"; }, "Invalid Date",
         "Please enter valid dates in dd/mm/yyyy format."},
        {"expiry before date", [](sales::EstimateInput& in) { in.expiry_date = "14/01/2024"; }, "Invalid Dates",
         "Expiry date cannot be before the estimate date.\n\nPlease enter an expiry date on or after the estimate "
         "date."},
        {"closed date", [](sales::EstimateInput& in) { in.estimate_date = "31/12/2023"; }, "Period Locked", locked},
        {"unchanged re-save of a closed estimate",
         [&old](sales::EstimateInput& in) {
             in.estimate_id = old.estimate_id;
             in.estimate_date = "15/12/2023";
             in.expiry_date = "14/01/2024";
         },
         "Period Locked", locked},
        {"moved out of a closed period", [&old](sales::EstimateInput& in) { in.estimate_id = old.estimate_id; },
         "Period Locked", locked},
        {"blank description", [](sales::EstimateInput& in) { in.lines.prepend(line("1000", 1, 5, " ")); },
         "Missing Description", "Line 1 is missing a description. Please fill in all line items."},
        {"unknown typed code", [](sales::EstimateInput& in) { in.lines.append(line("9999", 1, 5)); },
         "Invalid Nominal Code", "Line 2: nominal code 9999 is not in the chart of accounts."},
    };
    const QString before = testing_support::dump_database(book.db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the changes would otherwise pile up and a later case
        // could be refused for an earlier one's reason.
        sales::EstimateInput input = estimate({line("1000", 1, 5)});
        c.change(input);
        const sales::EstimateSaveResult saved = sales::save_estimate(book.db(), input);
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(saved.title, c.title);
        EXPECT_EQ(saved.message, c.text);
    }
    EXPECT_EQ(testing_support::dump_database(book.db()), before);
}

TEST_F(EstimateEntryTest, AnEditKeepsItsStatusAndTakesAFreshExpiryWhenNoneIsTyped)
{
    const sales::EstimateSaveResult saved = sales::save_estimate(book.db(), estimate({line("1000", 1, 5)}));
    // Set in the table to a status other than the Draft of a new estimate, so that an edit which
    // reset the status would be noticed.
    book.db().execute("UPDATE sales_estimates SET status = 'Sent' WHERE id = ?", {saved.estimate_id});
    sales::EstimateInput edit = estimate({line("1000", 3, 5)});
    edit.estimate_id = saved.estimate_id;
    edit.expiry_date = QStringLiteral("__/__/____");
    // The date passed last is the day the fresh expiry counts from: 20 January plus 30 days is 19
    // February. Counting from the estimate date of 15 January would give 14 February, so the two
    // cannot be confused.
    ASSERT_TRUE(sales::save_estimate(book.db(), edit, QDate(2024, 1, 20)).ok);
    const Record header = book.db().query("SELECT * FROM sales_estimates WHERE id = ?", {saved.estimate_id}).value(0);
    EXPECT_EQ(header.value("status").toString(), QStringLiteral("Sent"));
    EXPECT_EQ(header.value("expiry_date").toString(), QStringLiteral("2024-02-19"));
    EXPECT_DOUBLE_EQ(header.value("total").toDouble(), 15.0);
    EXPECT_EQ(stored_lines(saved.estimate_id).size(), 1);

    // Only the link to the invoice is set and the status stays Sent. The refusal therefore depends
    // on the link and not on a status of Converted.
    book.db().execute("UPDATE sales_estimates SET converted_to_invoice_id = ? WHERE id = ?",
                      {book.add_invoice("INV-00001", customer, "2024-01-20", {{"1000", 1, 15.0}}), saved.estimate_id});
    EXPECT_EQ(sales::save_estimate(book.db(), edit).message,
              QStringLiteral("Cannot edit - estimate has been converted to invoice"));
}

TEST_F(EstimateEntryTest, AFailingLineInsertLeavesNothing)
{
    book.db().execute("CREATE TRIGGER refuse_line BEFORE INSERT ON sales_estimate_lines "
                      "WHEN NEW.description = 'Boom' BEGIN SELECT RAISE(ABORT, 'line refused'); END");
    // The first line of the estimate is accepted and the second fires the trigger, so a header and
    // a line may already be written when the save fails. The equal dumps prove that neither
    // remains, and the message passes on the text raised by the database.
    const QString before = testing_support::dump_database(book.db());
    const sales::EstimateSaveResult saved =
        sales::save_estimate(book.db(), estimate({line("1000", 1, 5), line("1000", 1, 5, "Boom")}));
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.message, QStringLiteral("Failed to save estimate:\nline refused"));
    EXPECT_EQ(testing_support::dump_database(book.db()), before);
}

TEST(EstimateLines, AStoredDescriptionFindsItsItem)
{
    QVector<sales::LineItem> items(3);
    items[0].name = QStringLiteral("Steel Bracket");
    items[1].name = QStringLiteral("Consulting Hour");
    items[2].name = QStringLiteral("Bolt");
    struct Case {
        const char* description;
        int found;
    };
    // A prefix up to the colon is dropped and case is ignored, so "s: bolt" finds Bolt. Without an
    // exact match a partial one is enough: "bracket" lies within Steel Bracket, and "Two
    // consulting sessions" shares just one word with Consulting Hour. A bare "prod:" leaves
    // nothing to search for and must find no item, not the first one.
    for (const Case& c : {Case{"PROD: Bolt", 2}, Case{"prod:steel bracket", 0}, Case{"Serv: Consulting Hour", 1},
                          Case{"s: bolt", 2}, Case{"bracket", 0}, Case{"Two consulting sessions", 1},
                          Case{"Steel Bracket with fixings", 0}, Case{"nut", -1}, Case{"prod:", -1}, Case{"", -1}}) {
        // The result is a position in the vector, and 0 is a valid one, so -1 stands for no match
        // in the table of cases.
        const std::optional<int> found = sales::find_item_for_description(items, QString::fromLatin1(c.description));
        EXPECT_EQ(found.value_or(-1), c.found) << c.description;
    }
}

TEST(EstimateLines, AnItemsPriceIsTakenAtTheStoredRateOfTheDate)
{
    SalesBook book;
    // The rate is the value of one USD in the home currency, so a home price is divided by it: 100
    // / 0.8 = 125 and 10 / 0.8 = 12.5. The rate stored for 1 January also serves 1 February, when
    // no newer one exists.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-01-01"), 0.8);
    book.add_rate(QStringLiteral("NOK"), QStringLiteral("2024-01-01"), 0.0);
    EXPECT_DOUBLE_EQ(sales::line_item_price(book.db(), 100.0, "GBP", QDate(2024, 2, 1)), 100.0);
    EXPECT_DOUBLE_EQ(sales::line_item_price(book.db(), 100.0, "USD", QDate(2024, 2, 1)), 125.0);
    EXPECT_DOUBLE_EQ(sales::line_item_price(book.db(), 10.0, "USD", QDate(2024, 2, 1)), 12.5);
    // Before any stored rate, with a rate of 0, or without a date: the home price.
    EXPECT_DOUBLE_EQ(sales::line_item_price(book.db(), 100.0, "USD", QDate(2023, 2, 1)), 100.0);
    EXPECT_DOUBLE_EQ(sales::line_item_price(book.db(), 100.0, "NOK", QDate(2024, 2, 1)), 100.0);
    EXPECT_DOUBLE_EQ(sales::line_item_price(book.db(), 100.0, "USD", QDate()), 100.0);
}

TEST(EstimateList, RowsShowCustomersSignsAndConversions)
{
    SalesBook book;
    book.db().execute("INSERT OR REPLACE INTO currencies (code, name, country, symbol) VALUES ('USD', 'Dollar', 'US', '$')");
    book.db().execute("INSERT OR REPLACE INTO currencies (code, name, country, symbol) VALUES ('XYZ', 'Xyz', 'XY', '')");
    const qint64 acme = book.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"), QStringLiteral("USD"));
    const qint64 nameless = book.add_customer(QString(), QStringLiteral("No Code Ltd"), QStringLiteral("XYZ"));
    const qint64 invoice = book.add_invoice("INV-00007", acme, "2024-03-02", {{"1000", 1, 1.0}});
    // Inserts directly instead of going through save_estimate, because the test needs statuses and
    // invoice links that a new estimate does not get. The customer id is bound twice, once as the
    // column value and once to select the row that supplies the currency.
    auto add = [&book](const QString& number, qint64 customer, const QString& date, const QString& status,
                       const QVariant& invoice_id) {
        // Saved estimates carry their customer's currency.
        book.db().execute("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, total, status, "
                          "converted_to_invoice_id, currency) "
                          "SELECT ?, ?, ?, 1234.5, ?, ?, currency FROM customers WHERE id = ?",
                          {number, customer, date, status, invoice_id, customer});
    };
    add("EST-00001", acme, "2024-03-01", "Converted", invoice);
    // Has an invoice link but the status Sent. It counts as converted because of the link, while
    // its shown status stays Sent; the invoice number is added only for EST-00001, whose status is
    // Converted.
    add("EST-00002", nameless, "2024-04-01", "Sent", invoice);
    add("EST-00003", acme, "2024-02-01", "Draft", QVariant());
    const QVector<sales::EstimateListEntry> list = sales::load_estimate_list(book.db());
    ASSERT_EQ(list.size(), 3);
    // The rows were added out of date order, and the list puts the newest first: April, March,
    // February. The indexes used below rely on that.
    EXPECT_EQ(list[0].estimate_number, QStringLiteral("EST-00002"));
    EXPECT_EQ(sales::customer_shown(list[1].customer_code, list[1].customer_name), QStringLiteral("C001 - Acme"));
    EXPECT_EQ(sales::customer_shown(list[0].customer_code, list[0].customer_name), QStringLiteral("No Code Ltd"));
    EXPECT_EQ(sales::estimate_list_sign("USD", "$"), QStringLiteral("$"));
    // When the sign is the code itself a space is added, so that it does not run into the amount.
    // A real symbol such as $ is used without one.
    EXPECT_EQ(sales::estimate_list_sign("XYZ", "XYZ"), QStringLiteral("XYZ "));
    EXPECT_EQ(sales::estimate_list_sign("GBP", "£"), QStringLiteral("£"));
    EXPECT_EQ(list[1].currency, QStringLiteral("USD"));
    EXPECT_EQ(sales::estimate_shown_status(list[1]), QStringLiteral("Converted → INV-00007"));
    EXPECT_EQ(sales::estimate_shown_status(list[0]), QStringLiteral("Sent"));
    EXPECT_TRUE(sales::is_converted_estimate(list[0]));
    EXPECT_FALSE(sales::is_converted_estimate(list[2]));

    auto numbers = [&list](const QString& search) {
        QStringList shown;
        for (const int i : sales::filter_estimate_list(list, search, false, QString(), QString()))
            shown << list[i].estimate_number;
        return shown.join(',');
    };
    // Dates are searched in their stored form, so "2024-03" finds the March estimate and "03/2024"
    // finds nothing. The search for "c001" matches the customer code in any case and returns both
    // Acme estimates in list order.
    EXPECT_EQ(numbers("2024-03"), QStringLiteral("EST-00001"));
    EXPECT_EQ(numbers("03/2024"), QString());
    EXPECT_EQ(numbers("c001"), QStringLiteral("EST-00001,EST-00003"));
}

}  // namespace
