/*
 * Tests how sales invoices are posted to the journal, given a status, listed, filtered and
 * totalled, mostly against a SalesBook database filled for each test. Two tables of cases check
 * the pure status rules without a database. The other tests go through a fixture that adds
 * invoices, receipts, credit notes and journals, calls one sales function, and compares its result
 * or the rows it stored with figures worked out by hand. Posting matters to several of them, since
 * an invoice's journal decides both its shown status and whether it enters the ledger figures.
 */
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_list.h"
#include "services/sales/invoice_status.h"
#include "storage/opening_state.h"
#include "support/sales_book.h"

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::ConsoleCapture;
using testing_support::SalesBook;
using sales::StatusTone;

namespace {

// A fixed day for every due-date comparison, so that "Overdue" does not depend on the day the
// tests run. The dates called yesterday, today and tomorrow in the shown-status table are chosen
// around it and must move with it.
const QDate kToday(2025, 6, 15);

// googletest builds a new fixture object for each test, so the tests can all start again at
// INV-00001 and count rows in whole tables without seeing one another's data.
class InvoiceListTest : public ::testing::Test {
protected:
    // Runs after the members are initialised, so the book exists and the zeros in gbp and eur are
    // replaced here. Only the second customer is given a currency, which the fallback tests rely
    // on when a document has none of its own.
    InvoiceListTest()
    {
        gbp = book.add_customer(QStringLiteral("UK1"), QStringLiteral("Albion Ltd"));
        eur = book.add_customer(QStringLiteral("EU1"), QStringLiteral("Rhine GmbH"), QStringLiteral("EUR"));
    }

    DatabaseService& db() { return book.db(); }

    // Adds an invoice with a single line of quantity 1 on the sales account, so its total is the
    // amount given. A customer of 0 stands for the GBP customer. The currency does not follow the
    // customer: passing eur alone still gives a GBP invoice at rate 1.0, so a foreign invoice
    // needs currency and rate as well. No journal is written; a test that needs a posted invoice
    // calls post() or the automatic posting.
    qint64 invoice(const QString& number, double amount, const QString& status = QStringLiteral("Invoiced"),
                   const QString& date = QStringLiteral("2025-03-01"), qint64 customer = 0,
                   const QString& currency = QStringLiteral("GBP"), double rate = 1.0)
    {
        return book.add_invoice(number, customer ? customer : gbp, date, {{SalesBook::sales(), 1, amount}}, currency,
                                rate, status);
    }

    // Writes the journal of one invoice directly, bypassing the selection by status, the batch
    // limit and the once-per-opening rule of the automatic posting.
    void post(qint64 invoice_id, double rate = 1.0) { sales::write_invoice_journal(db(), invoice_id, rate); }

    // Loads the whole list afresh on each call, so changes made through SQL just before are seen.
    // It does not post anything. An id that is not listed fails the test but still returns a
    // default entry, so further failures on its fields may only be a consequence of the first.
    sales::InvoiceListEntry entry(qint64 invoice_id)
    {
        for (const sales::InvoiceListEntry& e : sales::load_invoice_list(db(), kToday)) {
            if (e.id == invoice_id)
                return e;
        }
        ADD_FAILURE() << "invoice " << invoice_id << " not listed";
        return {};
    }

    SalesBook book;
    // Customer ids, valid only in this fixture's book. Zero is never a usable customer here
    // because invoice() reads it as "take the GBP one".
    qint64 gbp = 0;
    qint64 eur = 0;
};

// ---- Automatic posting ---------------------------------------------------------------------

TEST_F(InvoiceListTest, AnInvoicedForeignInvoiceWithoutJournalIsPostedAtItsStoredRate)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 100.0, QStringLiteral("Invoiced"),
                              QStringLiteral("2025-03-01"), eur, QStringLiteral("EUR"), 0.85);
    // The journal is kept in home currency: 100.00 EUR at the stored rate of 0.85 must give 85.00
    // on both sides, debtors debited first and the credit second. No exchange rate is added to the
    // book, so the figure can only come from the rate on the invoice.
    const sales::AutoPostResult result = sales::post_unposted_invoices(db());
    EXPECT_EQ(result.posted, 1);
    const Records lines = book.journal_lines(QStringLiteral("INV-00001"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value("account_code").toString(), SalesBook::debtors());
    EXPECT_NEAR(lines[0].value("debit").toDouble(), 85.0, 1e-9);
    EXPECT_NEAR(lines[1].value("credit").toDouble(), 85.0, 1e-9);
    EXPECT_EQ(book.invoice(id).value("status").toString(), QStringLiteral("Invoiced"));
    // Posted once: the next load finds nothing to do.
    EXPECT_EQ(sales::post_unposted_invoices(db()).posted, 0);
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 1);
}

// Two separate reasons for posting nothing: a status other than "Invoiced", then a missing debtors
// account. The third invoice would qualify by its status, so the second zero is due to the account
// alone. The final count also shows that no half-written entry is left behind.
TEST_F(InvoiceListTest, OnlyInvoicedInvoicesArePostedAndNothingWithoutDebtorsAccount)
{
    invoice(QStringLiteral("INV-00001"), 10.0, QStringLiteral("Draft"));
    invoice(QStringLiteral("INV-00002"), 10.0, QStringLiteral("Paid"));
    EXPECT_EQ(sales::post_unposted_invoices(db()).posted, 0);

    invoice(QStringLiteral("INV-00003"), 10.0);
    book.remove_account(SalesBook::debtors());
    EXPECT_EQ(sales::post_unposted_invoices(db()).posted, 0);
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), 0);
}

// One call posts at most 50 invoices. There are 61 candidates, one of them dated in the closed
// year, so the calls must give 50 and then 10. The locked invoice is reported but must not use up
// a place in the batch, otherwise the first call would post only 49.
TEST_F(InvoiceListTest, SixtyUnpostedInvoicesArePostedFiftyThenTenAndALockedOneIsSkipped)
{
    book.close_year(QStringLiteral("2024-12-31"));
    invoice(QStringLiteral("INV-00000"), 10.0, QStringLiteral("Invoiced"), QStringLiteral("2024-06-30"));
    for (int i = 1; i <= 60; ++i)
        invoice(QStringLiteral("INV-%1").arg(i, 5, 10, QLatin1Char('0')), 10.0);

    // Must exist before the posting is called, because the warning is written during that call.
    ConsoleCapture console;
    sales::AutoPostResult first = sales::post_unposted_invoices(db());
    EXPECT_EQ(first.posted, 50);
    EXPECT_EQ(first.locked, QStringList{QStringLiteral("INV-00000")});
    EXPECT_TRUE(console.contains(QStringLiteral("Warning: 1 invoice(s) dated in a locked period were not posted: "
                                                "INV-00000")))
        << console.text().toStdString();
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), 50);

    // The locked invoice is still a candidate by its status here; the result of 10 shows that it
    // neither blocks the remaining invoices nor gets posted on a later attempt.
    EXPECT_EQ(sales::post_unposted_invoices(db()).posted, 10);
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), 60);
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00000")), 0);
}

TEST_F(InvoiceListTest, ARefusedJournalKeepsNoOtherInvoiceWaiting)
{
    // This invoice is added directly through the book because its line has to name no account,
    // while invoice() always uses the sales account. With the suspense account removed as well,
    // there is nowhere to credit the 10.00 and the journal is refused.
    book.add_invoice(QStringLiteral("INV-00001"), gbp, QStringLiteral("2025-03-01"), {{QString(), 1, 10.0}},
                     QStringLiteral("GBP"), 1.0, QStringLiteral("Invoiced"));
    invoice(QStringLiteral("INV-00002"), 20.0);
    book.remove_account(SalesBook::suspense());
    ConsoleCapture console;
    const sales::AutoPostResult result = sales::post_unposted_invoices(db());
    // A refusal concerns one invoice only: the first is named in the result and in a warning, and
    // the second is still posted in the same call.
    EXPECT_EQ(result.posted, 1);
    EXPECT_EQ(result.refused, QStringList{QStringLiteral("INV-00001")});
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 0);
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00002")), 1);
    EXPECT_TRUE(console.contains(QStringLiteral("Warning: Invoice INV-00001 was not posted")));
}

// ---- The status rule and counted credit notes ------------------------------------------------

TEST(InvoiceStatusRule, ReceivedCreditedAndBalanceGiveTheStatus)
{
    // The full rule also names the partial states; the settled rule answers only when the balance
    // is at most a penny and gives no value otherwise. The full rule gives no value only when the
    // balance is open and nothing was received or credited. A balance of 0.01 counts as settled
    // and 0.02 does not. With nothing received or credited, a zero balance is "Paid".
    const struct {
        double balance, received, credited;
        std::optional<QString> full;
        std::optional<QString> settled;
    } cases[] = {
        {0.0, 70.0, 30.0, QStringLiteral("Paid/CN"), QStringLiteral("Paid/CN")},
        {0.01, 0.0, 99.99, QStringLiteral("Credited"), QStringLiteral("Credited")},
        {0.0, 100.0, 0.0, QStringLiteral("Paid"), QStringLiteral("Paid")},
        {0.0, 0.0, 0.0, QStringLiteral("Paid"), QStringLiteral("Paid")},
        {50.0, 20.0, 30.0, QStringLiteral("Partially Paid/CN"), std::nullopt},
        {70.0, 0.0, 30.0, QStringLiteral("Partially Credited"), std::nullopt},
        {0.02, 99.98, 0.0, QStringLiteral("Partially Paid"), std::nullopt},
        {100.0, 0.0, 0.0, std::nullopt, std::nullopt},
        // Binary noise of 100 - 99.99 is a penny, not more.
        {100.0 - 99.99, 99.99, 0.0, QStringLiteral("Paid"), QStringLiteral("Paid")},
    };
    for (const auto& c : cases) {
        // The functions take received, credited, balance, while the table lists the balance first.
        // All three are doubles, so a swapped argument would compile without complaint.
        EXPECT_EQ(sales::invoice_status_for(c.received, c.credited, c.balance), c.full) << c.balance;
        EXPECT_EQ(sales::settled_invoice_status_for(c.received, c.credited, c.balance), c.settled) << c.balance;
    }
}

// Of four notes only the first may count: the second is a draft, the third is reversed and the
// fourth is applied but marked as deleted. That leaves 100 - 10 credited - 40 received = 50. Had
// the other notes counted too, the balance would be -5.
TEST_F(InvoiceListTest, OnlyAppliedCreditNotesThatAreNotDeletedCount)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 100.0);
    book.add_credit_note(id, QStringLiteral("CN-00001"), QStringLiteral("2025-03-02"), 10.0, QStringLiteral("Applied"));
    book.add_credit_note(id, QStringLiteral("CN-00002"), QStringLiteral("2025-03-02"), 20.0, QStringLiteral("Draft"));
    book.add_credit_note(id, QStringLiteral("CN-00003"), QStringLiteral("2025-03-02"), 30.0, QStringLiteral("Reversed"));
    book.add_credit_note(id, QStringLiteral("CN-00004"), QStringLiteral("2025-03-02"), 5.0, QStringLiteral("Applied"),
                         QStringLiteral("GBP"), true);
    book.add_receipt(id, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-03"), 40.0);
    const sales::InvoiceSettlement figures = sales::load_invoice_settlement(db(), id);
    EXPECT_DOUBLE_EQ(figures.credited, 10.0);
    EXPECT_DOUBLE_EQ(figures.received, 40.0);
    EXPECT_DOUBLE_EQ(figures.balance(), 50.0);
    // The list must reach the same balance as the settlement figures of the single invoice, so
    // both have to apply the same rule about which notes count.
    EXPECT_DOUBLE_EQ(entry(id).balance, 50.0);
    // The first argument is the deleted mark as it comes from the database, where both 0 and null
    // mean not deleted. "Credited" counts as well as "Applied".
    EXPECT_TRUE(sales::is_counted_credit_note(0, QStringLiteral("Applied")));
    EXPECT_TRUE(sales::is_counted_credit_note(QString(), QStringLiteral("Credited")));
    EXPECT_FALSE(sales::is_counted_credit_note(1, QStringLiteral("Applied")));
}

// Takes one invoice through partly paid, paid, settled with a note and back to nothing. Each step
// builds on the rows and the status left by the one before, so the order of the blocks matters.
TEST_F(InvoiceListTest, StoringTheStatusSetsOrClearsThePaidDate)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 100.0);
    book.add_receipt(id, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-05"), 40.0);
    // The day is passed in, yet it must not be stored, because 40 of 100 leaves the invoice open.
    // A paid date belongs only to a settled invoice.
    EXPECT_EQ(sales::update_invoice_status(db(), id, sales::InvoiceStatusRule::Full, "2025-03-05"),
              QStringLiteral("Partially Paid"));
    EXPECT_TRUE(book.invoice(id).value("paid_date").isNull());

    book.add_receipt(id, QStringLiteral("RCP-00002"), QStringLiteral("2025-03-09"), 60.0);
    EXPECT_EQ(sales::update_invoice_status(db(), id, sales::InvoiceStatusRule::Full, "2025-03-09"),
              QStringLiteral("Paid"));
    EXPECT_EQ(book.invoice(id).value("paid_date").toString(), QStringLiteral("2025-03-09"));
    // Settled by a receipt and a note, with no day given: the day of the last of them.
    book.add_credit_note(id, QStringLiteral("CN-00001"), QStringLiteral("2025-03-12"), 10.0);
    // The second receipt drops from 60 to 50 to make room for the note: 40 + 50 + 10 = 100, so the
    // invoice stays exactly settled and only the wording changes to "Paid/CN". The stored paid
    // date is cleared next, so that the date found afterwards must have been worked out by the
    // call.
    db().execute(QStringLiteral("UPDATE sales_receipts SET amount = 50 WHERE receipt_number = 'RCP-00002'"));
    db().execute(QStringLiteral("UPDATE sales_invoices SET paid_date = NULL WHERE id = ?"), {id});
    EXPECT_EQ(sales::update_invoice_status(db(), id, sales::InvoiceStatusRule::Full), QStringLiteral("Paid/CN"));
    EXPECT_EQ(book.invoice(id).value("paid_date").toString(), QStringLiteral("2025-03-12"));

    db().execute(QStringLiteral("DELETE FROM sales_receipts"));
    db().execute(QStringLiteral("DELETE FROM sales_credit_notes"));
    // Nothing against it any more: a status that spoke of money becomes "Outstanding".
    EXPECT_EQ(sales::update_invoice_status(db(), id, sales::InvoiceStatusRule::Full), QStringLiteral("Outstanding"));
    EXPECT_TRUE(book.invoice(id).value("paid_date").isNull());
    // A draft with nothing against it stays a draft.
    const qint64 draft = invoice(QStringLiteral("INV-00002"), 10.0, QStringLiteral("Draft"));
    // No value means that the rule has nothing to say and the stored status is left alone. This
    // differs from the step above, where the stored "Paid/CN" could not stand once the money was
    // gone.
    EXPECT_EQ(sales::update_invoice_status(db(), draft, sales::InvoiceStatusRule::Full), std::nullopt);
    EXPECT_EQ(book.invoice(draft).value("status").toString(), QStringLiteral("Draft"));
}

// ---- Shown status, balances and the list ------------------------------------------------------

TEST(ShownInvoiceStatus, FollowsTheStoredStatusTheJournalTheFiguresAndTheDueDate)
{
    const QString yesterday = QStringLiteral("2025-06-14");
    const QString today = QStringLiteral("2025-06-15");
    const QString tomorrow = QStringLiteral("2025-06-16");
    // The order of the cases reflects which rule wins. A draft without journal is "Draft/Unposted"
    // even past its due date, and a stored partial status is kept although the balance is zero.
    // After that the figures decide: anything received or credited gives a paid, credited or
    // partial status, which wins over "Overdue". Only an untouched open invoice can become
    // overdue, and only from the day after its due date. A stored "Paid" holds even with 100 still
    // open, and a due date that cannot be read never makes an invoice overdue.
    const struct {
        const char* name;
        QString stored;
        bool posted;
        double balance, credited, received;
        QString due;
        QString shown;
        StatusTone tone;
    } cases[] = {
        {"unposted draft, even overdue", "Draft", false, 100, 0, 0, yesterday, "Draft/Unposted", StatusTone::Unposted},
        {"posted draft", "Draft", true, 100, 0, 0, tomorrow, "Draft", StatusTone::Plain},
        {"posted draft overdue", "Draft", true, 100, 0, 0, yesterday, "Overdue", StatusTone::Overdue},
        {"kept partially paid", "Partially Paid", true, 0, 0, 100, yesterday, "Partially Paid", StatusTone::Partial},
        {"kept partially credited", "Partially Credited", true, 0, 100, 0, today, "Partially Credited",
         StatusTone::Partial},
        {"credit note and receipt", "Invoiced", true, 0, 30, 70, yesterday, "Paid/CN", StatusTone::Settled},
        {"credit note alone", "Invoiced", true, 0, 100, 0, yesterday, "Credited", StatusTone::Settled},
        {"part paid never overdue", "Invoiced", true, 30, 0, 70, yesterday, "Partially Paid", StatusTone::Partial},
        {"part credited", "Invoiced", true, 70, 30, 0, tomorrow, "Partially Credited", StatusTone::Partial},
        {"both, open", "Invoiced", true, 50, 30, 20, tomorrow, "Partially Paid/CN", StatusTone::Partial},
        {"overdue yesterday", "Invoiced", true, 100, 0, 0, yesterday, "Overdue", StatusTone::Overdue},
        {"not overdue on the due date", "Invoiced", true, 100, 0, 0, today, "Invoiced", StatusTone::Plain},
        {"0.01 is settled", "Invoiced", true, 0.01, 0, 99.99, yesterday, "Paid", StatusTone::Settled},
        {"0.02 is not", "Invoiced", true, 0.02, 0, 99.98, yesterday, "Partially Paid", StatusTone::Partial},
        {"stored paid with nothing against it", "Paid", true, 100, 0, 0, yesterday, "Paid", StatusTone::Settled},
        {"zero total", "Invoiced", true, 0, 0, 0, yesterday, "Paid", StatusTone::Settled},
        {"archived overdue", "Archived", true, 100, 0, 0, yesterday, "Overdue", StatusTone::Overdue},
        {"unreadable due date", "Outstanding", true, 100, 0, 0, "31/02/2025", "Outstanding", StatusTone::Plain},
    };
    for (const auto& c : cases) {
        // Here the figures go in as balance, credited, received, which is not the order
        // invoice_status_for takes. Both calls accept the arguments either way round, so check the
        // order when adding a case.
        const sales::ShownStatus shown =
            sales::shown_invoice_status(c.stored, c.posted, c.balance, c.credited, c.received, c.due, kToday);
        EXPECT_EQ(shown.text, c.shown) << c.name;
        EXPECT_EQ(shown.tone, c.tone) << c.name;
    }
}

TEST_F(InvoiceListTest, TheListHoldsEveryInvoiceNewestFirstWithBalancesAndStatuses)
{
    // The invoices are added oldest first and two share a date, so the expected list is the exact
    // reverse of the order of entry. Within the shared day the higher id comes first.
    const qint64 older = invoice(QStringLiteral("INV-00001"), 100.0, QStringLiteral("Invoiced"), "2025-01-10");
    const qint64 first_of_day = invoice(QStringLiteral("INV-00002"), 100.0, QStringLiteral("Archived"), "2025-03-01");
    const qint64 second_of_day = invoice(QStringLiteral("INV-00003"), 100.0, QStringLiteral("Draft"), "2025-03-01");
    // Only the oldest invoice gets a journal. The draft therefore shows as unposted, while the
    // archived one, also without a journal, is still "Overdue": the missing journal changes the
    // shown text only for a draft.
    post(older);
    book.add_credit_note(older, QStringLiteral("CN-00001"), QStringLiteral("2025-01-11"), 30.0);
    book.add_receipt(older, QStringLiteral("RCP-00001"), QStringLiteral("2025-01-12"), 70.0);

    const QVector<sales::InvoiceListEntry> list = sales::load_invoice_list(db(), kToday);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].id, second_of_day);
    EXPECT_EQ(list[1].id, first_of_day);
    EXPECT_EQ(list[2].id, older);
    EXPECT_EQ(list[0].shown.text, QStringLiteral("Draft/Unposted"));
    EXPECT_EQ(list[1].shown.text, QStringLiteral("Overdue"));
    // 100 less the note of 30 and the receipt of 70 leaves zero. paid_amount holds the receipt
    // alone, so credit notes must not be added to it.
    EXPECT_DOUBLE_EQ(list[2].balance, 0.0);
    EXPECT_DOUBLE_EQ(list[2].paid_amount, 70.0);
    EXPECT_EQ(list[2].shown.text, QStringLiteral("Paid/CN"));
    EXPECT_EQ(list[2].party_code, QStringLiteral("UK1"));

    // Reversing the note takes its 30 out of the figures at the next load: 100 - 70 leaves 30
    // open, and with only a receipt left the status loses its "/CN".
    db().execute(QStringLiteral("UPDATE sales_credit_notes SET status = 'Reversed'"));
    const sales::InvoiceListEntry reversed = entry(older);
    EXPECT_DOUBLE_EQ(reversed.balance, 30.0);
    EXPECT_EQ(reversed.shown.text, QStringLiteral("Partially Paid"));
}

// The list sorts as SQLite's ORDER BY invoice_date DESC, id DESC would, whatever the dates hold.
TEST_F(InvoiceListTest, TheListIsInTheOrderOfItsDatesAsStoredThenOfItsIdsNewestFirst)
{
    // Mixes ISO dates, a day/month/year text and plain numbers, since SQLite does not force a
    // column to hold valid dates. 2025-03-01 occurs three times so that the order by id within a
    // date is tested too.
    const QVariant dates[] = {QStringLiteral("2025-03-01"), QStringLiteral("2024-12-31"), QStringLiteral(""),
                              20250101,                     QStringLiteral("2025-03-01"), QStringLiteral("31/01/2025"),
                              9.5,                          QStringLiteral("2025-03-01"), QStringLiteral("2026-01-01")};
    int n = 0;
    for (const QVariant& date : dates) {
        const qint64 id = invoice(QStringLiteral("INV-%1").arg(++n, 5, 10, QLatin1Char('0')), 10.0 * n);
        // The date is set afterwards because invoice() accepts only text; binding a QVariant lets
        // the numbers reach the database as numbers.
        db().execute(QStringLiteral("UPDATE sales_invoices SET invoice_date = ? WHERE id = ?"), {date, id});
    }
    QVector<qint64> expected;
    // The expected order is asked of the database instead of being written out, so the test holds
    // the list to SQLite's own comparison of mixed values, whatever that makes of the numbers.
    for (const Record& row : db().query(QStringLiteral("SELECT id FROM sales_invoices ORDER BY invoice_date DESC, id DESC")))
        expected.append(row.value(QStringLiteral("id")).toLongLong());
    QVector<qint64> listed;
    for (const sales::InvoiceListEntry& e : sales::load_invoice_list(db(), kToday))
        listed.append(e.id);
    EXPECT_EQ(listed, expected);
}

// The automatic posting runs once per opening, before the list it is loaded with, and only
// searches when the list holds something for it.
TEST_F(InvoiceListTest, TheListLoadsAfterTheAutomaticPostingOfWhatItLacks)
{
    // Neither invoice gives the posting any work: the first already has its journal and the second
    // is a draft.
    const qint64 posted = invoice(QStringLiteral("INV-00001"), 40.0);
    post(posted);
    invoice(QStringLiteral("INV-00002"), 60.0, QStringLiteral("Draft"));
    {
        SCOPED_TRACE("nothing to post");
        const QVector<sales::InvoiceListEntry> list = sales::load_invoice_list_after_posting(db(), kToday);
        ASSERT_EQ(list.size(), 2);
        EXPECT_FALSE(due_this_opening(db(), sales::invoice_posting_repair)) << "counts as run";
        EXPECT_EQ(book.journal_lines(QStringLiteral("INV-00002")).size(), 0);
    }
    // Makes the posting due again, as if the book had been opened anew. Without this the next load
    // would skip it, because the load above has already used this opening's run.
    ask_again_this_opening(db(), sales::invoice_posting_repair);
    const qint64 unposted = invoice(QStringLiteral("INV-00003"), 25.0);
    {
        SCOPED_TRACE("an Invoiced invoice without journal");
        const QVector<sales::InvoiceListEntry> list = sales::load_invoice_list_after_posting(db(), kToday);
        ASSERT_EQ(list.size(), 3);
        EXPECT_EQ(book.journal_lines(QStringLiteral("INV-00003")).size(), 2);
        const auto shown = std::find_if(list.cbegin(), list.cend(),
                                        [unposted](const sales::InvoiceListEntry& e) { return e.id == unposted; });
        ASSERT_NE(shown, list.cend());
        // The entry must reflect the journal written moments before. A list read before the
        // posting and returned as it was would still show the invoice as unposted.
        EXPECT_TRUE(shown->posted) << "the list is read again after the posting";
        EXPECT_FALSE(due_this_opening(db(), sales::invoice_posting_repair));
    }
    // This invoice would qualify by its status, but the run of this opening is spent, so loading
    // the list leaves it without a journal.
    const qint64 later = invoice(QStringLiteral("INV-00004"), 5.0);
    sales::load_invoice_list_after_posting(db(), kToday);
    EXPECT_EQ(book.journal_lines(QStringLiteral("INV-00004")).size(), 0) << "once per opening";
    EXPECT_FALSE(entry(later).posted);
}

// The rate changes from 0.85 to 0.90 between invoice and receipts, so a wrong conversion shows.
// Taking the first receipt through home at the later rate would clear 600 x 0.90 / 0.85, about
// 635.29 EUR, instead of 600. Dividing the second by 0.90 would clear about 188.89 instead of 200.
TEST_F(InvoiceListTest, ForeignAmountsCountAtFaceValueInTheInvoicesCurrencyAndOthersThroughHome)
{
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-03-01"), 0.85);
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-04-01"), 0.90);
    const qint64 id = invoice(QStringLiteral("INV-00001"), 1000.0, QStringLiteral("Invoiced"), "2025-03-01", eur,
                              QStringLiteral("EUR"), 0.85);
    // A receipt of the invoice's own 600.00 EUR clears 600.00 EUR whatever the rate did since.
    book.add_receipt(id, QStringLiteral("RCP-00001"), QStringLiteral("2025-04-02"), 600.0, QStringLiteral("EUR"));
    // 170.00 in the home currency goes through home: 170 / 0.85 = 200.00 EUR at the invoice's rate.
    book.add_receipt(id, QStringLiteral("RCP-00002"), QStringLiteral("2025-04-02"), 170.0, QStringLiteral("GBP"));
    const sales::InvoiceListEntry listed = entry(id);
    EXPECT_EQ(listed.currency, QStringLiteral("EUR"));
    // received is in the invoice's currency, 600 + 200, and is what the balance is reckoned from.
    // paid_amount is the plain sum of the receipt amounts as entered, 600 + 170 = 770, whatever
    // their currencies, so it must not be used to work out what is still owed.
    EXPECT_NEAR(listed.received, 800.0, 1e-9);
    EXPECT_DOUBLE_EQ(listed.balance, 200.0);
    EXPECT_DOUBLE_EQ(listed.paid_amount, 770.0);

    // The currency falls back to the customer's, then to home.
    db().execute(QStringLiteral("UPDATE sales_invoices SET currency = NULL"));
    EXPECT_EQ(entry(id).currency, QStringLiteral("EUR"));
}

// The invoice stores only the id of its estimate; loading the list has to look up the number that
// belongs to it.
TEST_F(InvoiceListTest, AnInvoiceConvertedFromAnEstimateNamesIt)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 10.0);
    const qint64 estimate = db().execute_return_id(
        QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, status) "
                       "VALUES ('EST-00001', ?, '2025-02-01', 'Converted')"),
        {gbp});
    db().execute(QStringLiteral("UPDATE sales_invoices SET converted_from_estimate_id = ? WHERE id = ?"), {estimate, id});
    EXPECT_EQ(entry(id).converted_from_number, QStringLiteral("EST-00001"));
}

// ---- Search and filters -----------------------------------------------------------------------

TEST_F(InvoiceListTest, SearchAndFiltersKeepTheRightInvoices)
{
    // The totals sit closely around 100 to test the penny rule: 99.995 is half a penny away and
    // 100.01 a whole one. The third invoice belongs to the EUR customer but is in GBP, so its
    // amount is compared without any conversion. The fourth has 50 open after its receipt of 200,
    // which makes it the only one with a balance below 60.
    invoice(QStringLiteral("INV-00001"), 99.995, QStringLiteral("Invoiced"), "2025-01-15");
    invoice(QStringLiteral("INV-00002"), 100.0, QStringLiteral("Invoiced"), "2025-02-10");
    invoice(QStringLiteral("INV-00003"), 100.01, QStringLiteral("Invoiced"), "2025-03-05", eur);
    invoice(QStringLiteral("INV-00004"), 250.0, QStringLiteral("Invoiced"), "2025-03-20");
    db().execute(QStringLiteral("UPDATE sales_invoices SET reference = 'PO-778' WHERE invoice_number = 'INV-00002'"));
    const qint64 part_paid = db().query("SELECT id FROM sales_invoices WHERE invoice_number = 'INV-00004'")
                                 .first()
                                 .value("id")
                                 .toLongLong();
    book.add_receipt(part_paid, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-21"), 200.0);
    const QVector<sales::InvoiceListEntry> list = sales::load_invoice_list(db(), kToday);

    // The filter returns positions in the list, not ids. Each is reduced to the last digit of its
    // invoice number and the digits are sorted, so "124" means that INV-00001, INV-00002 and
    // INV-00004 were kept, in whatever order.
    auto numbers = [&](const sales::InvoiceListFilter& filter) {
        QStringList kept;
        for (const int i : sales::filter_invoice_list(list, filter))
            kept << list[i].number.right(1);
        kept.sort();
        return kept.join(QString());
    };
    auto amount = [](const char* op, double value) { return sales::AmountCondition{true, op, value}; };
    // The search works whether or not filters are enabled; dates and amounts count only when they
    // are. A default AmountCondition leaves that amount unfiltered.
    auto filter = [](const QString& search, bool enabled = false, const QString& from = QString(),
                     const QString& to = QString(), const sales::AmountCondition& total = {},
                     const sales::AmountCondition& balance = {}) {
        sales::InvoiceListFilter result;
        result.search = search;
        result.filters_enabled = enabled;
        result.date_from = from;
        result.date_to = to;
        result.total = total;
        result.balance = balance;
        return result;
    };
    // The search ignores case and outer spaces and sees dates as stored, year first, while the
    // date filters are typed day first. One unusable date switches off the whole range: with
    // 01/02/2025 alone still in force, INV-00001 of January would be missing. "Equal to 100" keeps
    // 99.995 but not 100.01, and 99.995 also counts as smaller, so the comparisons overlap.
    const struct {
        const char* name;
        sales::InvoiceListFilter filter;
        QString kept;
    } cases[] = {
        {"nothing", filter(""), "1234"},
        {"number", filter("inv-00003"), "3"},
        {"customer name", filter("rhine"), "3"},
        {"customer code", filter("uk1"), "124"},
        {"reference", filter(" po-778 "), "2"},
        {"year and month as stored", filter("2025-03"), "34"},
        {"day/month/year finds nothing", filter("05/03/2025"), ""},
        {"dates ignored while filters are off", filter("", false, "01/02/2025", "28/02/2025"), "1234"},
        {"date range, both ends included", filter("", true, "10/02/2025", "05/03/2025"), "23"},
        {"from after to", filter("", true, "01/04/2025", "01/01/2025"), ""},
        {"an incomplete date filters nothing", filter("", true, "01/02/2025", "28/02/"), "1234"},
        {"an impossible date filters nothing", filter("", true, "01/02/2025", "31/02/2025"), "1234"},
        {"total equal: strictly within a penny", filter("", true, "", "", amount("=", 100.0)), "12"},
        {"total greater", filter("", true, "", "", amount(">", 100.0)), "34"},
        {"total smaller", filter("", true, "", "", amount("<", 100.0)), "1"},
        {"a value of 0 filters nothing", filter("", true, "", "", amount(">", 0.0)), "1234"},
        {"unticked filters nothing", filter("", true, "", "", {false, ">", 100.0}), "1234"},
        {"balance", filter("", true, "", "", {}, amount("<", 60.0)), "4"},
        {"search and filter together", filter("uk1", true, "", "", amount(">", 99.0)), "124"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers(c.filter), c.kept) << c.name;
}

// ---- Running totals ---------------------------------------------------------------------------

TEST_F(InvoiceListTest, TheRunningTotalConvertsAtTheInvoiceRateAndNamesTheLedgerFigures)
{
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-01-01"), 0.80);
    // Posted home invoice of 100.00, a posted credit note of 30.00 and a receipt of 20.00.
    const qint64 home = invoice(QStringLiteral("INV-00001"), 100.0, QStringLiteral("Invoiced"), "2025-03-01");
    // The journal of the invoice and the one for its credit note are written separately, since the
    // ledger figures come from journals and not from the documents. The receipt gets no journal,
    // which is why the debtors figure below stays at 70 although 20 was received.
    post(home);
    book.add_credit_note(home, QStringLiteral("CN-00001"), QStringLiteral("2025-03-02"), 30.0);
    book.add_journal(QStringLiteral("2025-03-02"), {{SalesBook::sales(), 30.0, 0.0}, {SalesBook::debtors(), 0.0, 30.0}},
                     QStringLiteral("CN-00001"));
    book.add_receipt(home, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-03"), 20.0);
    // An unposted euro draft at its stored 0.85, and a euro invoice stored at 1.0 takes 0.80.
    const qint64 draft = invoice(QStringLiteral("INV-00002"), 100.0, QStringLiteral("Draft"), "2025-03-01", eur,
                                 QStringLiteral("EUR"), 0.85);
    const qint64 unrated = invoice(QStringLiteral("INV-00003"), 50.0, QStringLiteral("Invoiced"), "2025-03-01", eur,
                                   QStringLiteral("EUR"), 1.0);

    const sales::InvoiceSelectionTotals totals = sales::invoice_selection_totals(
        db(), {home, draft, unrated}, {QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31")});
    EXPECT_EQ(totals.count, 3);
    // 100.00 in GBP, 100 x 0.85 = 85.00 from the rate stored on the draft, and 50 x 0.80 = 40.00
    // from the rate table, because a foreign invoice stored at 1.0 is taken to have no rate of its
    // own.
    EXPECT_NEAR(totals.gross, 100.0 + 85.0 + 40.0, 1e-9);
    EXPECT_NEAR(totals.credit_notes, 30.0, 1e-9);
    EXPECT_NEAR(totals.paid, 20.0, 1e-9);
    EXPECT_NEAR(totals.balance, 225.0 - 30.0 - 20.0, 1e-9);
    // Only the posted home invoice counts, less its note: 100 - 30. The draft figure covers the
    // draft alone; the euro invoice is unposted too, but its status is "Invoiced" and its 40.00 is
    // in neither figure.
    EXPECT_NEAR(totals.net_turnover, 70.0, 1e-9);
    EXPECT_NEAR(totals.draft, 85.0, 1e-9);
    // The ledger holds the home invoice less its credit note.
    EXPECT_NEAR(totals.revenue, 70.0, 1e-9);
    EXPECT_NEAR(totals.debtors, 70.0, 1e-9);

    EXPECT_EQ(sales::invoice_selection_text(totals, QStringLiteral("£"), QStringLiteral("GBP")),
              QStringLiteral("Selected 3 invoice(s) | Total: £225.00 | Balance: £175.00 (converted to GBP)\n"
                             "Credit Notes: -£30.00 | Paid: -£20.00\n"
                             "Net Turnover (Selected Posted): £70.00\n"
                             "--- Reference: Total Revenue (ALL invoices, from GL/TB): £70.00\n"
                             "--- Reference: Total Debtors (ALL, from GL/TB): £70.00\n"
                             "⚠️ Draft/Unposted: £85.00 (not in GL)"));

    // Outside the period the ledger lines are left out.
    const sales::InvoiceSelectionTotals next_year =
        sales::invoice_selection_totals(db(), {unrated}, {QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31")});
    // Lines whose figure is zero are left out of the text. Revenue covers the period only and
    // disappears, while debtors is a balance carried forward, so the 70.00 from 2025 is still
    // shown for 2026.
    EXPECT_EQ(sales::invoice_selection_text(next_year, QStringLiteral("£"), QStringLiteral("GBP")),
              QStringLiteral("Selected 1 invoice(s) | Total: £40.00 | Balance: £40.00 (converted to GBP)\n"
                             "--- Reference: Total Debtors (ALL, from GL/TB): £70.00"));

    // Each invoice counts as the pounds it shows: three of €100.01 at 0.5 are £50.01 each.
    QSet<qint64> halves;
    for (int i = 1; i <= 3; ++i)
        halves.insert(invoice(QStringLiteral("INV-0001%1").arg(i), 100.01, QStringLiteral("Draft"), "2026-03-01", eur,
                              QStringLiteral("EUR"), 0.5));
    const sales::InvoiceSelectionTotals shown =
        sales::invoice_selection_totals(db(), halves, {QStringLiteral("2027-01-01"), QStringLiteral("2027-12-31")});
    // 100.01 x 0.5 is 50.005, which rounds to 50.01 for each invoice, and three of them make
    // 150.03. Adding first and rounding afterwards would lose a penny or more, and the total would
    // not match the rows above it.
    EXPECT_NEAR(shown.gross, 150.03, 1e-9);
    EXPECT_NEAR(shown.balance, 150.03, 1e-9);
    EXPECT_NEAR(shown.draft, 150.03, 1e-9);
}

// Revenue is more than the sales account: the 40.00 booked to other income belongs to it, giving
// 140. The accounts are made inactive only after both journals are written, and the figures must
// not change because of it.
TEST_F(InvoiceListTest, TheLedgerReferenceFiguresCountInactiveAccounts)
{
    const qint64 home = invoice(QStringLiteral("INV-00001"), 100.0, QStringLiteral("Invoiced"), "2025-03-01");
    post(home);
    book.add_journal(QStringLiteral("2025-04-01"),
                     {{SalesBook::debtors(), 40.0, 0.0}, {SalesBook::other_income(), 0.0, 40.0}});
    // Closed to new entries, yet what they hold is still revenue and still owed.
    book.set_account_active(SalesBook::sales(), false);
    book.set_account_active(SalesBook::debtors(), false);

    const sales::InvoiceSelectionTotals totals =
        sales::invoice_selection_totals(db(), {home}, {QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31")});
    EXPECT_NEAR(totals.revenue, 140.0, 1e-9);
    EXPECT_NEAR(totals.debtors, 140.0, 1e-9);
}

// Unlike the settlement of an invoice, this total takes in every selected note, so the draft
// counts: 10 + 50 x 0.80 = 50.
TEST_F(InvoiceListTest, CreditNoteAndEstimateTotalsAreInTheHomeCurrency)
{
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-01-01"), 0.80);
    const qint64 id = invoice(QStringLiteral("INV-00001"), 100.0);
    const qint64 home_note = book.add_credit_note(id, QStringLiteral("CN-00001"), QStringLiteral("2025-03-02"), 10.0);
    const qint64 euro_note = book.add_credit_note(id, QStringLiteral("CN-00002"), QStringLiteral("2025-03-02"), 50.0,
                                                  QStringLiteral("Draft"), QStringLiteral("EUR"));
    const sales::DocumentSelectionTotal notes = sales::credit_note_selection_total(db(), {home_note, euro_note});
    EXPECT_EQ(notes.count, 2);
    EXPECT_NEAR(notes.total, 10.0 + 40.0, 1e-9);

    const qint64 estimate = db().execute_return_id(
        QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, total, currency) "
                       "VALUES ('EST-00001', ?, '2025-02-01', 200, NULL)"),
        {eur});
    // The estimate has no currency of its own and takes that of its customer, EUR: 200 x 0.80 =
    // 160. Treating the missing currency as home would give 200.
    const sales::DocumentSelectionTotal estimates = sales::estimate_selection_total(db(), {estimate});
    EXPECT_NEAR(estimates.total, 160.0, 1e-9);
}

}  // namespace
