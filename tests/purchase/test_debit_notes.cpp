/*
 * Checks the debit note services without any window: saving, applying, reversing, posting and
 * deleting. Most tests post a bill, then save a note through the fixture; a save that names a bill
 * tries to apply the note at once, which posts its journal and moves the bill's status, while one
 * without a bill leaves a draft. Reversing removes the journal and works the status out again.
 * Where an operation must change nothing, the whole database is dumped before and after and the
 * two are compared.
 */
#include "services/purchase/bill_journal.h"
#include "services/purchase/debit_notes.h"
#include "storage/database.h"
#include "support/database_dump.h"
#include "support/purchase_book.h"

#include <gtest/gtest.h>

using testing_support::PurchaseBook;

namespace {

// Holds a pound supplier, a dollar supplier and a bank account. Bills and notes go to the pound
// supplier unless a test names another.
class DebitNoteTest : public ::testing::Test {
protected:
    DebitNoteTest()
    {
        gbp = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme Supplies"));
        usd = book.add_supplier(QStringLiteral("SUP002"), QStringLiteral("Yankee Parts"), QStringLiteral("USD"));
        bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    }

    DatabaseService& db() { return book.db(); }

    // All bills made here are dated 1 February 2025 and have one rent line, so a bill's total is
    // simply `amount`, and the rate tests can count on that date.
    qint64 posted_bill(const QString& number, double amount, qint64 supplier = 0,
                       const QString& currency = QStringLiteral("GBP"))
    {
        const qint64 id = book.add_bill(number, supplier ? supplier : gbp, QStringLiteral("2025-02-01"),
                                        {{PurchaseBook::rent(), 1, amount}}, currency);
        // Posted like a real bill, so that applying a note starts from a bill already in the
        // ledger.
        purchase::write_bill_journal(db(), id);
        return id;
    }

    // Saves a note of one line per amount on `account`; applied on saving when it has a bill.
    purchase::DebitNoteSave note(std::optional<qint64> bill, const QVector<double>& amounts,
                                 const QString& date = QStringLiteral("10/02/2025"), qint64 supplier = 0,
                                 const QString& account = PurchaseBook::purchases())
    {
        // With debit_note_id left unset the save creates a new note instead of changing one. The
        // date is given as dd/mm/yyyy, as a user would type it, not in the ISO form used for
        // bills.
        purchase::DebitNoteInput input;
        input.supplier_id = supplier ? supplier : gbp;
        input.bill_id = bill;
        input.date_text = date;
        input.reason = QStringLiteral("Returned goods");
        for (const double amount : amounts)
            input.lines.append({std::nullopt, account, QString(), QStringLiteral("Returned"), 1.0, amount});
        // No callback for questions is passed, so the lines need an account of their own; the
        // default is purchases.
        return purchase::save_debit_note(db(), input);
    }

    // Reads the status from the database each time, so it reflects what was stored and not what a
    // service returned.
    QString status_of(qint64 bill) { return book.bill(bill).value(QStringLiteral("status")).toString(); }
    QString note_status(qint64 id)
    {
        return db().query(QStringLiteral("SELECT status FROM purchase_debit_notes WHERE id = ?"), {id})
            .first()
            .value(QStringLiteral("status"))
            .toString();
    }

    PurchaseBook book;
    qint64 gbp = 0;
    qint64 usd = 0;
    qint64 bank = 0;
};

// ---- Statuses --------------------------------------------------------------------------------

TEST_F(DebitNoteTest, ApplyingAndReversingNotesMovesTheBillThroughTheStatusRule)
{
    // The bill is covered in two steps: 30 of 100 leaves it partially credited, and the further 70
    // makes exactly 100, which closes it.
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), 100.0);
    const purchase::DebitNoteSave first = note(bill, {30.0});
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(first.message, QStringLiteral("Debit note DN-00001 saved and applied to bill!"));
    EXPECT_EQ(status_of(bill), QStringLiteral("Partially Credited"));
    const purchase::DebitNoteSave second = note(bill, {70.0});
    EXPECT_EQ(status_of(bill), QStringLiteral("Debit Note Applied"));

    // The status is worked out from what is still applied, not set back to its value before the
    // note: with the 30 gone, the 70 still counts, so the bill is not yet Outstanding.
    purchase::DebitNoteReversal reversal = purchase::reverse_debit_note(db(), first.debit_note_id);
    ASSERT_TRUE(reversal.ok) << reversal.message.text.toStdString();
    EXPECT_EQ(reversal.bill_status, QStringLiteral("Partially Credited"));
    EXPECT_EQ(reversal.success_text,
              QStringLiteral("Debit note DN-00001 has been reversed.\n\nBill BILL000001 status restored to: Partially "
                             "Credited\nDebit note status changed to: Reversed\nJournal entries have been deleted."));
    EXPECT_EQ(book.journal_count(QStringLiteral("DN-00001")), 0);
    // Now no note is left and nothing has been paid, so the bill is fully open again.
    EXPECT_EQ(purchase::reverse_debit_note(db(), second.debit_note_id).bill_status, QStringLiteral("Outstanding"));

    // Payments and notes count together: 40 paid and 60 credited settle the 100. Reversing the
    // note leaves the payment, hence Partially Paid.
    const qint64 paid = posted_bill(QStringLiteral("BILL000002"), 100.0);
    book.add_payment(paid, QStringLiteral("PAY-00001"), QStringLiteral("2025-02-05"), 40.0, bank);
    const purchase::DebitNoteSave sixty = note(paid, {60.0});
    EXPECT_EQ(status_of(paid), QStringLiteral("Paid/DN"));
    EXPECT_EQ(purchase::reverse_debit_note(db(), sixty.debit_note_id).bill_status, QStringLiteral("Partially Paid"));

    // Edge amounts on a bill of 100. A note of 150 settles it just as an exact one would, and a
    // note of 0 is applied but does not move the status.
    struct Case {
        const char* name;
        double paid;
        double note;
        const char* status;
    };
    const Case cases[] = {
        {"a note above the balance", 0.0, 150.0, "Debit Note Applied"},
        {"a note above the balance with a payment", 40.0, 150.0, "Paid/DN"},
        {"a note of 0", 0.0, 0.0, "Outstanding"},
    };
    // Numbers 1 and 2 are taken by the bills above, so the first case becomes BILL000003.
    int n = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 other = posted_bill(QStringLiteral("BILL%1").arg(++n, 6, 10, QLatin1Char('0')), 100.0);
        // The payment number ends in the case's own number, for instance PAY-00014 for the second
        // case, which keeps it apart from PAY-00001.
        if (c.paid > 0)
            book.add_payment(other, QStringLiteral("PAY-0001%1").arg(n), QStringLiteral("2025-02-05"), c.paid, bank);
        EXPECT_TRUE(note(other, {c.note}).applied);
        EXPECT_EQ(status_of(other), QString::fromUtf8(c.status));
    }
}

TEST_F(DebitNoteTest, ADraftAppliedByHandCountsItsOwnTotal)
{
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), 50.0);
    // Without a bill there is nothing to apply the note to: it is saved as a draft and posts
    // nothing.
    const purchase::DebitNoteSave draft = note(std::nullopt, {50.0});
    ASSERT_TRUE(draft.ok);
    EXPECT_FALSE(draft.applied);
    EXPECT_EQ(draft.message, QStringLiteral("Debit note saved!"));
    EXPECT_EQ(note_status(draft.debit_note_id), QStringLiteral("Draft"));
    EXPECT_EQ(book.journal_count(QStringLiteral("DN-00001")), 0);

    // The bill is linked directly in the table, because saving an edit that adds a bill would
    // apply the note by itself and leave nothing to apply by hand.
    db().execute(QStringLiteral("UPDATE purchase_debit_notes SET bill_id = ? WHERE id = ?"), {bill, draft.debit_note_id});
    const purchase::DebitNoteApplication applied = purchase::apply_debit_note_to_bill(db(), draft.debit_note_id);
    ASSERT_TRUE(applied.ok) << applied.message.text.toStdString();
    // The note is still a Draft when its application begins, yet its 50 has to count towards the
    // bill of 50. If just the notes already applied were added up, the bill would remain
    // Outstanding.
    EXPECT_EQ(applied.message.text,
              QStringLiteral("Debit note DN-00001 applied to bill BILL000001!\nBill status updated to Debit Note Applied."));
    EXPECT_EQ(note_status(draft.debit_note_id), QStringLiteral("Applied"));

    // Reversal is final: a reversed note is refused by its status and cannot be applied a second
    // time.
    purchase::reverse_debit_note(db(), draft.debit_note_id);
    const purchase::DebitNoteApplication again = purchase::apply_debit_note_to_bill(db(), draft.debit_note_id);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message.text, QStringLiteral("This debit note is already Reversed."));
}

TEST_F(DebitNoteTest, EditingADraftToAddItsBillAppliesIt)
{
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), 100.0);
    const purchase::DebitNoteSave draft = note(std::nullopt, {25.0});
    // Built by hand because the fixture's helper cannot set debit_note_id, and it is that id which
    // turns the save into an edit of the draft.
    purchase::DebitNoteInput edit;
    edit.debit_note_id = draft.debit_note_id;
    edit.supplier_id = gbp;
    edit.bill_id = bill;
    // Two days later than the draft's own date, so the journal check below can tell which of the
    // two was used.
    edit.date_text = QStringLiteral("12/02/2025");
    edit.lines = {{std::nullopt, PurchaseBook::purchases(), QString(), QStringLiteral("Returned"), 1.0, 25.0}};
    const purchase::DebitNoteSave saved = purchase::save_debit_note(db(), edit);
    ASSERT_TRUE(saved.ok);
    EXPECT_TRUE(saved.applied);
    EXPECT_EQ(status_of(bill), QStringLiteral("Partially Credited"));
    const Records journal = db().query(QStringLiteral("SELECT entry_date, description, is_system FROM journal_entries "
                                                      "WHERE reference = 'DN-00001'"));
    // One entry, still under the draft's number and dated by the edited note: 12 February, not the
    // bill's 1 February or the draft's 10 February.
    ASSERT_EQ(journal.size(), 1);
    EXPECT_EQ(journal.first().value(QStringLiteral("entry_date")), QStringLiteral("2025-02-12"));
    EXPECT_EQ(journal.first().value(QStringLiteral("description")), QStringLiteral("Debit Note DN-00001"));
    EXPECT_EQ(journal.first().value(QStringLiteral("is_system")).toInt(), 0);
}

// ---- The journal -----------------------------------------------------------------------------

TEST_F(DebitNoteTest, TheJournalPostsEachLineAtTheBillsRateInPennies)
{
    // The second rate is already in force on the note's date and must be ignored: 10.01 x 0.9
    // would post 9.01, while the bill's rate gives 8.01.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-02-01"), 0.8);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-02-10"), 0.9);
    const qint64 foreign = posted_bill(QStringLiteral("BILL000001"), 100.0, usd, QStringLiteral("USD"));
    const purchase::DebitNoteSave converted = note(foreign, {10.01}, QStringLiteral("10/02/2025"), usd);
    ASSERT_TRUE(converted.applied);
    const Records lines = book.journal_lines(QStringLiteral("DN-00001"));
    ASSERT_EQ(lines.size(), 2);
    // A debit note runs opposite to a bill: it debits creditors, lowering what is owed, and
    // credits the account of the line. Both sides carry the same rounded amount, so the entry
    // balances.
    EXPECT_EQ(lines[0].value(QStringLiteral("account_code")), PurchaseBook::creditors());
    EXPECT_NEAR(lines[0].value(QStringLiteral("debit")).toDouble(), 8.01, 1e-9) << "10.01 x 0.8 = 8.008";
    EXPECT_EQ(lines[1].value(QStringLiteral("account_code")), PurchaseBook::purchases());
    EXPECT_NEAR(lines[1].value(QStringLiteral("credit")).toDouble(), 8.01, 1e-9);
    EXPECT_EQ(lines[1].value(QStringLiteral("description")), QStringLiteral("Adjustment for Bill"));

    // Without a rate on or before the bill's date the lines post as they are.
    const qint64 unrated = book.add_bill(QStringLiteral("BILL000009"), usd, QStringLiteral("2025-01-15"),
                                         {{PurchaseBook::rent(), 1, 100.0}}, QStringLiteral("USD"));
    // The bill of 15 January is older than the first stored rate of 1 February, so there is
    // nothing to convert with and 10.01 is posted unchanged, even though rates exist by the note's
    // own date.
    const purchase::DebitNoteSave face = note(unrated, {10.01}, QStringLiteral("10/02/2025"), usd);
    EXPECT_NEAR(book.journal_lines(face.debit_note_number).first().value(QStringLiteral("debit")).toDouble(), 10.01, 1e-9);

    const qint64 home = posted_bill(QStringLiteral("BILL000002"), 100.0);
    const purchase::DebitNoteSave three = note(home, {10.01, 1.0, 2.0});
    // Each note line posts its own debit and credit, so three lines make six journal lines; the
    // debits are not gathered into one sum of 13.01.
    EXPECT_EQ(book.journal_lines(three.debit_note_number).size(), 6);
    EXPECT_EQ(book.journal_text(three.debit_note_number).first(),
              QStringLiteral("6000 10.01 0.0 Debit Note ") + three.debit_note_number);

    // A line stored without an account is credited to suspense, as bill journals are.
    db().execute(QStringLiteral("UPDATE purchase_debit_note_lines SET account_code = NULL WHERE debit_note_id = ?"),
                 {three.debit_note_id});
    // Posts the same note again directly, now that its lines have lost their accounts. The earlier
    // journal is replaced, not added to.
    ASSERT_TRUE(purchase::_create_debit_note_journal_entries(db(), three.debit_note_id, QStringLiteral("2025-02-10")));
    EXPECT_EQ(book.journal_count(three.debit_note_number), 1) << "re-applying leaves one journal";
    // Index 1 is the credit of the first pair; it has moved from purchases to suspense (2045) with
    // its amount unchanged.
    EXPECT_EQ(book.journal_text(three.debit_note_number).at(1), QStringLiteral("2045 0.0 10.01 Adjustment for Bill"));
}

TEST_F(DebitNoteTest, AnApplicationThatCannotPostChangesNothingAndTheSavedNoteStaysADraft)
{
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), 100.0);
    // Once account 6000 no longer goes by its usual name, the journal cannot be posted. This
    // brings about a failure in the middle of an application.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Suppliers' WHERE code = '6000'"));
    const purchase::DebitNoteSave saved = note(bill, {30.0});
    // Saving and applying succeed or fail separately: ok tells that the note is stored, applied
    // that it reached the bill. A failed application must not lose the note.
    ASSERT_TRUE(saved.ok);
    EXPECT_FALSE(saved.applied);
    EXPECT_EQ(saved.title, QStringLiteral("Warning"));
    EXPECT_EQ(saved.message,
              QStringLiteral("Debit note saved, but failed to auto-apply. You can apply it manually later."));
    EXPECT_EQ(note_status(saved.debit_note_id), QStringLiteral("Draft"));
    EXPECT_EQ(status_of(bill), QStringLiteral("Outstanding"));

    // Dumped after the save, so that the retry by hand is measured alone: it has to undo whatever
    // it began before the posting failed.
    const QString before = testing_support::dump_database(db());
    const purchase::DebitNoteApplication manual = purchase::apply_debit_note_to_bill(db(), saved.debit_note_id);
    EXPECT_FALSE(manual.ok);
    EXPECT_EQ(manual.message.text, QStringLiteral("Failed to create journal entries for debit note DN-00001.\nDebit note "
                                                  "will remain as Draft. Please check and try again."));
    EXPECT_EQ(testing_support::dump_database(db()), before);

    // Closed periods: neither application nor reversal writes.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Trade Creditors' WHERE code = '6000'"));
    // The account has its name back by now, so the refusals below come from the closed period. It
    // ends on 28 February and thus covers the draft's date, 10 February.
    book.close_year(QStringLiteral("2025-02-28"));
    const QString closed = testing_support::dump_database(db());
    EXPECT_EQ(purchase::apply_debit_note_to_bill(db(), saved.debit_note_id).message.title, QStringLiteral("Period Locked"));
    // The silent variant gives its caller just false and no message, but it must respect the lock
    // all the same.
    EXPECT_FALSE(purchase::_apply_debit_note_silently(db(), saved.debit_note_id));
    // Dated on the last day of the closed period, which still belongs to it. Here the save itself
    // is refused, so not even a draft is stored.
    EXPECT_EQ(note(bill, {5.0}, QStringLiteral("28/02/2025")).title, QStringLiteral("Period Locked"));
    EXPECT_EQ(testing_support::dump_database(db()), closed);
}

// ---- Deletion --------------------------------------------------------------------------------

TEST_F(DebitNoteTest, ASaveWithoutASupplierOrLinesIsRefusedBeforeAnythingIsAsked)
{
    purchase::DebitNoteInput without_supplier;
    without_supplier.date_text = QStringLiteral("10/02/2025");
    // The line has no account on purpose: it is the kind of line that could lead to a question, so
    // the count of 0 below shows that the supplier is checked first.
    without_supplier.lines = {{std::nullopt, QString(), QString(), QStringLiteral("Returned"), 1.0, 5.0}};
    // Starts as a copy and then differs in two ways, a supplier added and the lines removed, so
    // that the missing lines are its one fault.
    purchase::DebitNoteInput without_lines = without_supplier;
    without_lines.supplier_id = gbp;
    without_lines.lines.clear();
    int asked = 0;
    // Counts the questions and answers yes to each, since the count is above 0 as soon as it has
    // been raised.
    const auto ask = [&asked](const QString&, const QString&) { return ++asked > 0; };
    const QString before = testing_support::dump_database(db());
    for (const auto& [input, text] : {std::pair(without_supplier, QStringLiteral("Please select a supplier")),
                                      std::pair(without_lines, QStringLiteral("Debit note must have at least one line"))}) {
        const purchase::DebitNoteSave refused = purchase::save_debit_note(db(), input, ask);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.title, QStringLiteral("Error"));
        EXPECT_EQ(refused.message, text);
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(DebitNoteTest, AnAppliedNoteIsNotSoftDeletedAndADraftIs)
{
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), 100.0);
    const purchase::DebitNoteSave applied = note(bill, {30.0});
    // A filled result is the reason not to delete, and an empty one means that deletion may go
    // ahead. An applied note has a journal and affects its bill, so it has to be reversed first.
    const std::optional<UserMessage> refusal = purchase::debit_note_deletion_refusal(db(), applied.debit_note_id);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->title, QStringLiteral("Cannot Delete"));
    EXPECT_EQ(refusal->text,
              QStringLiteral("Debit note DN-00001 is applied to its bill. Reverse it before deleting it."));

    const purchase::DebitNoteSave draft = note(std::nullopt, {10.0});
    EXPECT_FALSE(purchase::debit_note_deletion_refusal(db(), draft.debit_note_id));
    // Marks the row instead of removing it, which is why the query below can still find the note
    // by its id.
    purchase::soft_delete_debit_note(db(), draft.debit_note_id);
    EXPECT_EQ(db().query(QStringLiteral("SELECT is_deleted FROM purchase_debit_notes WHERE id = ?"), {draft.debit_note_id})
                  .first()
                  .value(QStringLiteral("is_deleted"))
                  .toInt(),
              1);
}

}  // namespace
