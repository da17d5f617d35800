// The data audit's five checks on small books, at the edges of their thresholds.
#include "core/amount_text.h"
#include "services/developer/data_audit.h"
#include "support/ledger_book.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::LedgerBook;

namespace {

using Line = LedgerBook::Line;

// The audited year as ISO text, the same form the rows below use for their dates. The out-of-range
// case is dated 2024-12-31, one day before this start.
const QString kFrom = QStringLiteral("2025-01-01");
const QString kTo = QStringLiteral("2025-12-31");

// A customer with one invoice of 100.00 on 2025-06-01; receipts and credit notes added per case.
struct SalesBook {
    // Each SalesBook owns its own book, so the receipts and credit notes of one case cannot add to
    // the allocation of the next.
    LedgerBook book;
    qint64 customer = 0;
    qint64 invoice = 0;
    // One counter serves both kinds of document: a receipt followed by a credit note gives RCP-1
    // and then CN-2, so numbers differ within a book however the calls are mixed.
    int documents = 0;

    // The customer goes in first because its new id is bound into the invoice. Both ids are kept,
    // since each later receipt and credit note refers to the two of them.
    SalesBook()
    {
        customer = book.db().execute_return_id(
            QStringLiteral("INSERT INTO customers (code, name) VALUES ('C1', 'Ann Ltd')"));
        // The stored status is Paid before any money is recorded and is the same in every case, so
        // differing outcomes can come only from the documents a case adds.
        invoice = book.db().execute_return_id(
            QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, total,"
                           " currency, status) VALUES ('INV-0001', ?, '2025-06-01', '2025-06-30', 100, 'GBP', 'Paid')"),
            {customer});
    }
    // Writes the row directly and leaves the invoice as it was, which lets a case store more than
    // the invoice total. The date can be overridden to place a receipt outside the audited range.
    void receipt(double amount, const QString& date = QStringLiteral("2025-06-10"))
    {
        book.db().execute(QStringLiteral("INSERT INTO sales_receipts (receipt_number, invoice_id, customer_id,"
                                         " receipt_date, amount) VALUES (?, ?, ?, ?, ?)"),
                          {QStringLiteral("RCP-%1").arg(++documents), invoice, customer, date, amount});
    }
    // The date is fixed inside the range, so status and the deleted flag are what decide whether
    // the check counts the note.
    void credit_note(double total, const QString& status, bool deleted = false)
    {
        book.db().execute(QStringLiteral("INSERT INTO sales_credit_notes (credit_note_number, invoice_id, customer_id,"
                                         " credit_note_date, total, status, is_deleted) VALUES (?, ?, ?, '2025-06-05', ?, ?, ?)"),
                          {QStringLiteral("CN-%1").arg(++documents), invoice, customer, total, status, deleted ? 1 : 0});
    }
};

}  // namespace

TEST(DataAuditTest, AJournalIsFlaggedOnlyWhenMoreThanAPennyOut)
{
    // The debit is 100.00 throughout, so the second case is 0.01 out and passes, the third 0.02
    // out and flagged. The last has the credit larger, showing that the direction does not matter.
    // In doubles 100.00 - 99.99 comes out slightly above 0.01, so a bare comparison with 0.01
    // would wrongly flag the penny case.
    const struct {
        double credit;
        bool flagged;
    } cases[] = {{100.00, false}, {99.99, false}, {99.98, true}, {100.02, true}};
    for (const auto& c : cases) {
        // A new book and a new issue list for each case keep the expected count at one or zero.
        LedgerBook book;
        book.add_journal(QStringLiteral("2025-03-01"),
                         {{LedgerBook::rent(), 100.00, 0}, {LedgerBook::current_account(), 0, c.credit}},
                         QStringLiteral("JNL-1"));
        QVector<data_audit::AuditIssue> issues;
        data_audit::check_journal_balance(book.db(), kFrom, kTo, issues);
        EXPECT_EQ(issues.size(), c.flagged ? 1 : 0) << c.credit;
        if (c.flagged) {
            // The match is on the end of the text, leaving whatever comes before the reference
            // free to change.
            EXPECT_TRUE(issues.first().description.endsWith(QStringLiteral("(JNL-1) on 2025-03-01 is out of balance")));
            EXPECT_EQ(issues.first().severity, QStringLiteral("Error"));
        }
    }
}

TEST(DataAuditTest, JournalsOutOfBalanceComeInDateOrderWithTheirOwnFigures)
{
    // Entered out of date order, one without a reference and one of several lines.
    LedgerBook book;
    // The two debit lines must be summed before comparing: 60 + 40 = 100 against 99.50 leaves
    // 0.50. Comparing line by line would give other figures.
    book.add_journal(QStringLiteral("2025-09-01"),
                     {{LedgerBook::rent(), 60, 0}, {LedgerBook::rent(), 40, 0}, {LedgerBook::current_account(), 0, 99.5}},
                     QStringLiteral("JNL-LATE"));
    // This balanced journal shares its date with the faulty one below, so a check that mixed up
    // journals of one day would report wrong totals or a third issue.
    book.add_journal(QStringLiteral("2025-02-01"), {{LedgerBook::rent(), 10, 0}, {LedgerBook::current_account(), 0, 10}},
                     QStringLiteral("JNL-EVEN"));
    book.add_journal(QStringLiteral("2025-02-01"), {{LedgerBook::rent(), 10, 0}, {LedgerBook::current_account(), 0, 12}},
                     QString());
    QVector<data_audit::AuditIssue> issues;
    data_audit::check_journal_balance(book.db(), kFrom, kTo, issues);
    // Later expectations index into the list, so a wrong count has to stop the test here.
    ASSERT_EQ(issues.size(), 2);
    EXPECT_TRUE(issues.at(0).description.endsWith(QStringLiteral("(N/A) on 2025-02-01 is out of balance")))
        << issues.at(0).description.toStdString();
    // The difference is debit less credit, 10 - 12 = -2, and the minus sign stands before the
    // pound sign.
    EXPECT_EQ(issues.at(0).details, QStringLiteral("Debit £10.00 vs Credit £12.00 (Diff -£2.00)"));
    EXPECT_TRUE(issues.at(1).description.endsWith(QStringLiteral("(JNL-LATE) on 2025-09-01 is out of balance")));
    EXPECT_EQ(issues.at(1).details, QStringLiteral("Debit £100.00 vs Credit £99.50 (Diff £0.50)"));
}

TEST(DataAuditTest, AJournalOutsideTheRangeIsNotLookedAt)
{
    LedgerBook book;
    // This journal is 50 out, far past the threshold, so its date is the one thing that keeps it
    // from being reported.
    book.add_journal(QStringLiteral("2024-12-31"), {{LedgerBook::rent(), 100, 0}, {LedgerBook::current_account(), 0, 50}});
    QVector<data_audit::AuditIssue> issues;
    data_audit::check_journal_balance(book.db(), kFrom, kTo, issues);
    EXPECT_TRUE(issues.isEmpty());
    // A From after the To finds nothing either.
    data_audit::check_journal_balance(book.db(), kTo, kFrom, issues);
    EXPECT_TRUE(issues.isEmpty());
}

TEST(DataAuditTest, AnInvoiceIsOverAllocatedBeyondTwoPenceByReceiptsAndCountedCreditNotes)
{
    // The flagged cases all end 0.03 over the total of 100, for example 60 + 40.03 = 100.03. The
    // three excluded credit notes would take the sum to 60 + 50 = 110 if they were counted, so a
    // wrongly included status or deleted note shows up at once.
    const struct {
        const char* name;
        // Each case carries its own steps as a function, run against a book made inside the loop.
        std::function<void(SalesBook&)> build;
        bool flagged;
    } cases[] = {
        {"paid exactly", [](SalesBook& s) { s.receipt(100.00); }, false},
        {"0.02 over", [](SalesBook& s) { s.receipt(100.02); }, false},
        {"0.03 over", [](SalesBook& s) { s.receipt(100.03); }, true},
        {"receipt dated after the range still counts", [](SalesBook& s) { s.receipt(100.03, "2026-02-01"); }, true},
        {"counted credit note", [](SalesBook& s) { s.receipt(60); s.credit_note(40.03, "Issued"); }, true},
        {"draft credit note", [](SalesBook& s) { s.receipt(60); s.credit_note(50, "Draft"); }, false},
        {"reversed credit note", [](SalesBook& s) { s.receipt(60); s.credit_note(50, "Reversed"); }, false},
        {"deleted credit note", [](SalesBook& s) { s.receipt(60); s.credit_note(50, "Issued", true); }, false},
    };
    for (const auto& c : cases) {
        SalesBook sales;
        c.build(sales);
        QVector<data_audit::AuditIssue> issues;
        data_audit::check_invoice_allocation(sales.book.db(), kFrom, kTo, issues);
        // The case name is printed on failure, and the stop protects the first() call below from
        // an empty list.
        ASSERT_EQ(issues.size(), c.flagged ? 1 : 0) << c.name;
        if (c.flagged) {
            // One expected text fits every flagged case because each is built to exceed the
            // invoice by exactly 0.03.
            EXPECT_TRUE(issues.first().description.startsWith(QStringLiteral("Invoice INV-0001 over-allocated by 0.03 GBP")))
                << issues.first().description.toStdString();
        }
    }
}

TEST(DataAuditTest, ABillIsOverAllocatedBeyondTwoPenceByPaymentsAndCountedDebitNotes)
{
    LedgerBook book;
    DatabaseService& db = book.db();
    const qint64 supplier = db.execute_return_id(QStringLiteral("INSERT INTO suppliers (code, name) VALUES ('S1', 'Bo Ltd')"));
    const qint64 bill = db.execute_return_id(
        QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, total, currency,"
                       " status) VALUES ('BILL-1', ?, '2025-05-01', '2025-05-31', 200, 'GBP', 'Paid')"),
        {supplier});
    // The payment alone leaves the bill 50 short of its total of 200. The 80 debit note takes it
    // to 230, but while it is a draft it must not count.
    db.execute(QStringLiteral("INSERT INTO purchase_payments (payment_number, bill_id, supplier_id, payment_date, amount)"
                              " VALUES ('PAY-1', ?, ?, '2025-05-10', 150)"),
               {bill, supplier});
    db.execute(QStringLiteral("INSERT INTO purchase_debit_notes (debit_note_number, bill_id, supplier_id, debit_note_date,"
                              " total, status) VALUES ('DN-1', ?, ?, '2025-05-12', 80, 'Draft')"),
               {bill, supplier});
    QVector<data_audit::AuditIssue> issues;
    data_audit::check_bill_allocation(db, kFrom, kTo, issues);
    EXPECT_TRUE(issues.isEmpty());

    // Needs no WHERE clause, as the book holds this single debit note. Changing nothing but the
    // status ties the new result to the status.
    db.execute(QStringLiteral("UPDATE purchase_debit_notes SET status = 'Issued'"));
    data_audit::check_bill_allocation(db, kFrom, kTo, issues);
    // The list was empty after the first call, so the one entry comes from the second.
    ASSERT_EQ(issues.size(), 1);
    // The excess is 150 + 80 - 200 = 30, and the details list the figures it is made from.
    EXPECT_EQ(issues.first().description, QStringLiteral("Bill BILL-1 over-allocated by 30.00 GBP"));
    EXPECT_EQ(issues.first().details, QStringLiteral("Total 200.00, Payments 150.00, Debit Notes 80.00"));
}

TEST(DataAuditTest, AHomeCurrencyBankIsFlaggedWhenItsLedgerDiffersByMoreThanFiftyPence)
{
    // Exactly 0.50 is tolerated and 0.51 is not, in either direction.
    const struct {
        double journal;
        bool flagged;
    } cases[] = {{0.50, false}, {0.51, true}, {-0.51, true}};
    for (const auto& c : cases) {
        LedgerBook book;
        const qint64 bank = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
        book.add_bank_line(bank, QStringLiteral("2025-02-01"), 100, LedgerBook::sales());
        // A journal on the bank's account that no bank line carries.
        const double amount = c.journal;
        // Journal columns take positive sums, so the sign picks the side. For -0.51 rent is
        // debited 0.51 and the bank's account credited 0.51, which puts the ledger below the bank.
        if (amount > 0)
            book.add_journal(QStringLiteral("2025-02-02"),
                             {{LedgerBook::current_account(), amount, 0}, {LedgerBook::sales(), 0, amount}});
        else
            book.add_journal(QStringLiteral("2025-02-02"),
                             {{LedgerBook::rent(), -amount, 0}, {LedgerBook::current_account(), 0, -amount}});
        QVector<data_audit::AuditIssue> issues;
        // This check takes an end date and no start, unlike the journal and allocation checks,
        // because it compares balances reached by a day.
        data_audit::check_bank_against_ledger(book.db(), kTo, QStringLiteral("GBP"), issues);
        ASSERT_EQ(issues.size(), c.flagged ? 1 : 0) << c.journal;
        if (c.flagged) {
            // The id lets a caller go from the issue to bank_issue_details_text, which looks a
            // bank up by id.
            EXPECT_EQ(issues.first().bank_id, bank);
            // The amount is ledger less bank: an extra debit of 0.51 reads as positive, an extra
            // credit as negative.
            EXPECT_EQ(issues.first().description,
                      QStringLiteral("Bank 'Current' (CoA 5010) differs from GL by ") +
                          format_money(c.journal, QStringLiteral("£")));
        }
    }
}

TEST(DataAuditTest, AForeignBankAndABankWithoutLinesAreNeverCompared)
{
    LedgerBook book;
    const qint64 dollars = book.add_bank_account(QStringLiteral("Dollars"), LedgerBook::dollar_account(), "USD");
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-01-01"), 0.8);
    book.add_bank_line(dollars, QStringLiteral("2025-02-01"), 100, LedgerBook::sales());
    // Puts 40 on the dollar account that no bank line carries. With a GBP home currency this far
    // exceeds fifty pence, so the empty result shows that the foreign bank was skipped.
    book.add_journal(QStringLiteral("2025-02-02"), {{LedgerBook::dollar_account(), 40, 0}, {LedgerBook::sales(), 0, 40}});
    // This bank is in the home currency but has no lines, and its ledger account gets 40 below. It
    // covers the second reason for skipping.
    book.add_bank_account(QStringLiteral("Savings"), LedgerBook::savings_account());
    book.add_journal(QStringLiteral("2025-02-02"), {{LedgerBook::savings_account(), 40, 0}, {LedgerBook::sales(), 0, 40}});
    QVector<data_audit::AuditIssue> issues;
    data_audit::check_bank_against_ledger(book.db(), kTo, QStringLiteral("GBP"), issues);
    EXPECT_TRUE(issues.isEmpty());
}

TEST(DataAuditTest, ACleanBookHasNoIssuesAndAFailingCheckBecomesAnIssueOfItsArea)
{
    LedgerBook book;
    book.add_journal(QStringLiteral("2025-03-01"), {{LedgerBook::rent(), 100, 0}, {LedgerBook::current_account(), 0, 100}});
    EXPECT_TRUE(data_audit::run_data_audit(book.db(), kFrom, kTo, QStringLiteral("GBP")).isEmpty());
    // The profit and loss counts an inactive account's expenses as the ledger does.
    book.set_account_active(LedgerBook::rent(), false);
    // Same book and same expectation after the account is switched off: leaving out its 100 of
    // rent would upset a comparison with the ledger.
    EXPECT_TRUE(data_audit::run_data_audit(book.db(), kFrom, kTo, QStringLiteral("GBP")).isEmpty());

    // Removing these tables makes the bill check fail on its query. The lines table goes before
    // the notes table it belongs to.
    book.db().execute(QStringLiteral("DROP TABLE purchase_debit_note_lines"));
    book.db().execute(QStringLiteral("DROP TABLE purchase_debit_notes"));
    const QVector<data_audit::AuditIssue> issues = data_audit::run_data_audit(book.db(), kFrom, kTo, QStringLiteral("GBP"));
    // Exactly one issue means the failure was caught and the remaining checks still ran without
    // finding anything.
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues.first().area, QStringLiteral("Purchase Ledger"));
    EXPECT_EQ(issues.first().severity, QStringLiteral("Error"));
    EXPECT_EQ(issues.first().description, QStringLiteral("Failed to run bill check"));
    // The error text is not pinned, just that some reason is passed on to the reader.
    EXPECT_FALSE(issues.first().details.isEmpty());
}

TEST(DataAuditTest, TheBankDetailListsTheLinesConvertedWithThousandsSeparators)
{
    LedgerBook book;
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
    book.add_bank_line(bank, QStringLiteral("2025-02-01"), 1234.5, LedgerBook::sales(), QStringLiteral("Takings"));
    const std::optional<QString> text = data_audit::bank_issue_details_text(book.db(), bank, kTo, QStringLiteral("GBP"));
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(QStringLiteral("Bank: Current (CoA 5010)\nCurrency: GBP\nAudit To Date: 2025-12-31")));
    // The line's own amount is prefixed with the currency code and the converted one with the
    // pound sign. For a GBP bank both read 1,234.50.
    EXPECT_TRUE(text->contains(QStringLiteral("2025-02-01 | GBP1,234.50 | £1,234.50 | Takings")));
    // An id that matches no bank gives no value at all, which a caller can tell apart from an
    // empty text.
    EXPECT_FALSE(data_audit::bank_issue_details_text(book.db(), bank + 100, kTo, QStringLiteral("GBP")).has_value());
}
