// The verification of the books and its four repairs: the checks on small books that show each
// fault, the repairs' writes and what they leave, and the page's report box, questions and texts.
#include "services/banking/bank_transfer.h"
#include "services/reports/bank_agreement.h"
#include "services/reports/ledger_repairs.h"
#include "services/reports/settlement_journals.h"
#include "services/reports/system_verification.h"
#include "services/sales/credit_note_entry.h"
#include "services/sales/customer_receipts.h"
#include "services/sales/invoice_entry.h"
#include "services/sales/invoice_receipt.h"
#include "services/sales/mark_as_sent.h"
#include "widgets/qt_user_interaction.h"
#include "widgets/screen_fit.h"
#include "windows/main_window.h"
#include "windows/reports/reports_page.h"
#include "support/reports_page_driver.h"

#include "support/control_accounts.h"
#include "support/database_dump.h"
#include "support/modal_dialogs.h"
#include "support/purchase_book.h"
#include "support/scripted_login.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/user_fixtures.h"

#include "core/app_clock.h"
#include "installation/database_opener.h"
#include "net/exchange_rate_service.h"
#include "ledger/ledger.h"
#include "storage/database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTest>
#include <QMap>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// The year that verify() passes as the range to report on. It does not limit every check: an
// uncoded bank line of 02/02/2024 is still listed in a report for 2025.
const QString kFrom = QStringLiteral("2025-01-01");
const QString kTo = QStringLiteral("2025-12-31");
// The closing line when nothing was found but some check could not be made. One real issue beside
// it replaces this line with the ISSUES DETECTED one, so the tests compare it against the very end
// of the report.
const QString kNotEverythingChecked =
    QStringLiteral("OVERALL: ⚠ NO ISSUES FOUND, BUT NOT EVERY CHECK COULD BE MADE - SEE ⚠ ABOVE");

// Each test gets its own object of this class and so its own book. The helpers write the document,
// the journal and the bank line as separate records, which lets a test leave one of them out and
// so create exactly one fault.
class VerificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These three only give the tests something to post against. With them in place and
        // nothing posted the report is still all good, which the empty book test relies on.
        bank = book.add_bank_account("Current", PurchaseBook::current_account());
        customer = book.add_customer("C1", "Customer One");
        supplier = book.add_supplier("S1", "Supplier One");
    }

    // A posted invoice of `amount` on Sales, journal and all.
    qint64 posted_invoice(const QString& number, const QString& date, double amount,
                          const QString& currency = "GBP", double rate = 1.0)
    {
        // This stores the invoice document alone. A test that calls add_invoice without the
        // journal below gets an invoice the ledger knows nothing of.
        const qint64 id = book.add_invoice(number, customer, date, {{PurchaseBook::sales(), 1, amount}}, currency,
                                           rate, "Invoiced");
        // The document keeps its amount in its own currency, the journal is in pounds: 1,000.00 at
        // 0.86 would post 860.00 on both sides. Multiplying both sides by the same rate keeps the
        // journal balanced whatever the rate.
        book.add_journal(date,
                         {{PurchaseBook::debtors(), amount * rate, 0.0}, {PurchaseBook::sales(), 0.0, amount * rate}},
                         number, "[System] Sales Invoice " + number);
        return id;
    }

    // A receipt with its journal and bank line as the sales ledger writes them.
    qint64 receipt_with_journal(qint64 invoice, const QString& number, const QString& date, double amount,
                                const QString& invoice_number)
    {
        // The receipt row by itself counts as one that lacks its journal; the journal and bank
        // line that follow make it complete.
        const qint64 id = book.add_receipt(invoice, number, date, amount, "GBP", bank);
        // The reference puts RCP- before a number that already starts with it, so RCP-00001 is
        // posted as RCP-RCP-00001. Later queries and the repair's own journals use this doubled
        // form.
        book.add_journal(date,
                         {{PurchaseBook::current_account(), amount, 0.0, "Receipt " + number},
                          {PurchaseBook::debtors(), 0.0, amount, "Receipt against Invoice " + invoice_number}},
                         "RCP-" + number, "Receipt " + number + " - Invoice " + invoice_number);
        // The line has the same day and wording as the journal. A coded line that no journal of
        // its day carries is posted to the ledger from the line itself, so a line dated otherwise
        // than its journal would count the receipt twice.
        book.add_bank_line(bank, date, amount, PurchaseBook::debtors(), QString("Receipt " + number + " - Invoice " + invoice_number));
        return id;
    }

    // Computes a new record from the book as it stands now. A record taken before a change keeps
    // its old counts, so the tests call this again after each repair or deletion.
    reports::VerificationRecord verify() { return reports::verify_system(book.db(), kFrom, kTo); }
    // EUR 400 received on 5 April at a typed 0.88 while that day's stored rate is 0.91.
    void receive_euros_at_a_typed_rate(qint64 invoice_id, qint64 euro_bank)
    {
        // The stored and typed rates differ so that a figure tells which was used: EUR 400 is
        // £352.00 at the typed 0.88 but £364.00 at the stored 0.91.
        book.add_rate("EUR", "2025-04-05", 0.91);
        sales::InvoiceReceiptInput receipt;
        receipt.invoice_id = invoice_id;
        receipt.bank_account_id = euro_bank;
        receipt.date_text = "05/04/2025";
        receipt.amount = 400.0;
        receipt.method = "Bank Transfer";
        receipt.rate_text = "0.88";
        // A failed ASSERT returns from this helper only, and the calling test runs on. The helper
        // returns void because GoogleTest's ASSERT macros need that.
        ASSERT_TRUE(sales::record_invoice_receipt(book.db(), receipt).ok);
    }

    // Gives one string per journal line: account code, debit, credit and description, as in "5010
    // 200.0 0.0 Receipt RCP-00001".
    QStringList journal_text(const QString& reference) { return book.journal_text(reference); }

    // A transfer as the Interbank Transfer dialog makes it: its journal's id.
    qint64 transfer(qint64 from, qint64 to, double amount, const QString& description, const QString& rate = QString(),
                    double charges = 0.0, const QString& date = "10/03/2025")
    {
        // The date here is written day first, as 10/03/2025, while the helpers that store rows
        // directly take ISO dates. The date also comes before the description in this call but
        // last in the wrapper's own parameters.
        return book.add_transfer(from, to, amount, date, description, rate, charges);
    }

    // The book holds the database; the ids below are rows in it and mean nothing until SetUp has
    // stored them. An id of 0 passed as the invoice of a receipt stands for none.
    PurchaseBook book;
    qint64 bank = 0;
    qint64 customer = 0;
    qint64 supplier = 0;
};

// Pins the passing wording of the checks, so that the tests for single faults need to look only
// for the line that changes.
TEST_F(VerificationTest, AnEmptyBookIsGoodAndOffersNoRepair)
{
    const reports::VerificationRecord record = verify();
    const QString text = reports::verification_report_text(record);

    // The report opens and closes with a rule of 35 double-line characters, U+2550. Checking the
    // start and the end with it shows that nothing is printed outside the two rules.
    EXPECT_TRUE(text.startsWith(QString(35, QChar(0x2550)) + "\nVERIFICATION REPORT\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("   Total Debits:  £0.00\n   Total Credits: £0.00\n   Status: ✓ BALANCED (GL debits = credits)"));
    EXPECT_TRUE(text.contains("   • Journal Entry Lines: 0\n   • Bank Transactions: 0\n   • Sales Invoices: 0\n"
                              "   • Purchase Bills: 0\n   • Sales Receipts: 0\n   • Purchase Payments: 0\n"
                              "   Total: 0 transactions"));
    EXPECT_TRUE(text.contains("   ✓ No orphaned journal entries\n   ✓ All bank transactions have nominal codes\n"
                              "   ✓ All receipts and payments have journal entries"));
    EXPECT_TRUE(text.contains("   ✓ Trial Balance: Dr = Cr (£0.00)\n   ✓ Balance Sheet: Assets = Liabilities + Equity\n"
                              "   ✓ Sales Ledger Debtors matches GL: £0.00\n   ✓ Banking balances match GL"));
    // Zero on both sides counts as agreement: an empty ledger is good, not unchecked.
    EXPECT_TRUE(text.endsWith("\nOVERALL: ✓ SYSTEM INTEGRITY GOOD\n" + QString(35, QChar(0x2550))));
    EXPECT_TRUE(reports::verification_repairs(record).isEmpty());
}

TEST_F(VerificationTest, EveryLineOfAJournalThatIsGoneCountsAsOrphaned)
{
    // J1 leaves two lines behind and J2 three, which makes the 5 expected below. J3 keeps its
    // header, so a count of all lines would give 7 and a count of lost journals 2.
    book.add_journal("2025-03-01", {{PurchaseBook::rent(), 30.0, 0.0}, {PurchaseBook::creditors(), 0.0, 30.0}}, "J1");
    book.add_journal("2025-03-02",
                     {{PurchaseBook::rent(), 10.0, 0.0},
                      {PurchaseBook::rent(), 5.0, 0.0},
                      {PurchaseBook::creditors(), 0.0, 15.0}},
                     "J2");
    book.add_journal("2025-03-03", {{PurchaseBook::rent(), 7.0, 0.0}, {PurchaseBook::creditors(), 0.0, 7.0}}, "J3");
    // An older file's deletes left lines behind; the store now refuses that.
    book.db().execute("PRAGMA foreign_keys = OFF");
    book.db().execute("DELETE FROM journal_entries WHERE reference IN ('J1', 'J2')");
    book.db().execute("PRAGMA foreign_keys = ON");

    const reports::VerificationRecord record = verify();
    EXPECT_EQ(record.orphaned_journal_lines, 5);
    EXPECT_TRUE(reports::verification_report_text(record).contains("   ⚠ 5 orphaned journal entry lines found!"));
}

TEST_F(VerificationTest, AReceiptWithoutItsJournalIsCountedAndWrittenAgain)
{
    // One invoice carries three receipts, and each receipt tests another way in which a journal's
    // reference may or may not name it.
    const qint64 invoice = posted_invoice("INV-00001", "2025-02-01", 500.0);
    receipt_with_journal(invoice, "RCP-00001", "2025-02-10", 200.0, "INV-00001");
    // Another receipt's journal names a longer number: it is not RCP-00001's.
    book.add_receipt(invoice, "RCP-00002", "2025-02-11", 50.0, "GBP", bank);
    // The reference contains RCP-00002 but another digit follows it, so it names RCP-000020. A
    // plain substring search would take this journal for RCP-00002's and report nothing lacking.
    book.add_journal("2025-02-11", {{PurchaseBook::current_account(), 1.0, 0.0}, {PurchaseBook::debtors(), 0.0, 1.0}},
                     "RCP-RCP-000020");
    // A journal whose reference is the number itself counts.
    book.add_receipt(invoice, "RCP-00003", "2025-02-12", 10.0, "GBP", bank);
    book.add_journal("2025-02-12", {{PurchaseBook::current_account(), 10.0, 0.0}, {PurchaseBook::debtors(), 0.0, 10.0}},
                     "RCP-00003");

    reports::VerificationRecord record = verify();
    // Only RCP-00002 lacks a journal so far: RCP-00001 has the prefixed reference and RCP-00003
    // the bare one, and both forms are accepted.
    EXPECT_EQ(record.receipts_without_journal, 1);
    // The lines go before their header, because the store refuses to delete a header that still
    // has lines.
    book.db().execute("DELETE FROM journal_entry_lines WHERE journal_entry_id IN "
                      "(SELECT id FROM journal_entries WHERE reference = 'RCP-RCP-00001')");
    book.db().execute("DELETE FROM journal_entries WHERE reference = 'RCP-RCP-00001'");
    record = verify();
    EXPECT_EQ(record.receipts_without_journal, 2);
    const QString text = reports::verification_report_text(record);
    // Both counts are printed as soon as either is above zero, hence the line for 0 payments.
    EXPECT_TRUE(text.contains("\n\n   ⚠ 2 receipts missing journal entries\n   ⚠ 0 payments missing journal entries\n"
                              "   → Click 'Fix Missing Entries' button to repair"));
    ASSERT_FALSE(reports::verification_repairs(record).isEmpty());
    EXPECT_EQ(reports::verification_repairs(record).first().text, "Fix Missing Entries");

    const reports::RepairOutcome outcome = reports::write_missing_receipt_payment_journals(book.db());
    // The total covers RCP-00002 as well as RCP-00001. RCP-00003 is not written a second time, as
    // its bare reference already counts.
    EXPECT_EQ(outcome.done, 2);
    EXPECT_EQ(outcome.title, "Fix Complete");
    EXPECT_EQ(outcome.message, "Fixed Missing Journal Entries:\n\n✓ Fixed 2 receipt(s)\n✓ Fixed 0 payment(s)\n\n"
                                    "Please run 'Verify System' again to confirm the balance.");
    // The new journal takes the receipt's own date, not the day of the repair, so it falls in the
    // period the money belongs to. The mark in its description tells it from a journal written
    // with the receipt.
    const Records journal = book.db().query("SELECT entry_date, description FROM journal_entries "
                                            "WHERE reference = 'RCP-RCP-00001'");
    ASSERT_EQ(journal.size(), 1);
    EXPECT_EQ(journal.first().value("entry_date").toString(), "2025-02-10");
    EXPECT_EQ(journal.first().value("description").toString(), "Receipt RCP-00001 - Invoice INV-00001 [Auto-fixed]");
    EXPECT_EQ(journal_text("RCP-RCP-00001"),
              QStringList({"5010 200.0 0.0 Receipt RCP-00001", "5500 0.0 200.0 Receipt against Invoice INV-00001"}));
    // The journals the repair writes carry references that the check itself recognises. If the two
    // ever differed, the count would stay at 2 after a repair that reported success.
    EXPECT_EQ(verify().receipts_without_journal, 0);
}

TEST_F(VerificationTest, AReceiptOnAccountIsWrittenInItsOwnCurrencyWithoutInvoice)
{
    // The rate is dated 1 January and the receipt 1 March: the latest rate on or before the day
    // applies.
    book.add_rate("USD", "2025-01-01", 0.8);
    // Invoice 0 makes this a receipt on account, so there is no invoice to take a currency or a
    // number from.
    const qint64 receipt = book.add_receipt(0, "RCP-00005", "2025-03-01", 100.0, "USD", bank);
    // With no rate on the receipt itself the repair has to use the stored one. Left in place, a
    // rate on the row could produce the figure by itself and the fallback would go untested.
    book.db().execute("UPDATE sales_receipts SET exchange_rate = NULL WHERE id = ?", {receipt});

    const reports::RepairOutcome outcome = reports::write_missing_receipt_payment_journals(book.db());

    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(book.db().query("SELECT description FROM journal_entries WHERE reference = 'RCP-RCP-00005'")
                  .first().value("description").toString(),
              "Receipt RCP-00005 - Invoice N/A [Auto-fixed]");
    // USD 100 at 0.80 is £80.00 on both sides. The missing invoice number appears as N/A and does
    // not stop the repair.
    EXPECT_EQ(journal_text("RCP-RCP-00005"),
              QStringList({"5010 80.0 0.0 Receipt RCP-00005", "5500 0.0 80.0 Receipt against Invoice N/A"}));
}

TEST_F(VerificationTest, ForeignPaymentsClearAtTheBillRateWithTheDifferenceOnTheExchangeAccount)
{
    // The only stored rate, and the one at which the bill is cleared: USD 100 of it is £85.00,
    // whatever rate a payment was made at.
    book.add_rate("USD", "2025-01-01", 0.85);
    // Each case is one payment of USD 100 on the same bill, with the rate it was paid at and the
    // whole journal expected for it.
    struct Case {
        QString payment;
        double rate;
        QStringList lines;
    };
    // Creditors are debited £85.00 each time. Paid at 0.80 the bank gives up £80.00 and the £5.00
    // left over is a gain, credited to 2044; paid at 0.90 it gives up £90.00 and the £5.00 short
    // is a loss, debited there.
    const Case cases[] = {
        {"PAY-00001", 0.80,
         {"6000 85.0 0.0 Payment against Bill BILL000001", "5010 0.0 80.0 Payment PAY-00001",
          "2044 0.0 5.0 FX Gain on Payment PAY-00001"}},
        {"PAY-00002", 0.90,
         {"6000 85.0 0.0 Payment against Bill BILL000001", "5010 0.0 90.0 Payment PAY-00002",
          "2044 5.0 0.0 FX Loss on Payment PAY-00002"}},
    };
    const qint64 bill = book.add_bill("BILL000001", supplier, "2025-02-01", {{PurchaseBook::purchases(), 1, 500.0}}, "USD");
    // The rows are inserted directly so that no journal comes with them, which is what makes them
    // work for the repair.
    for (const Case& c : cases)
        book.db().execute("INSERT INTO purchase_payments (payment_number, bill_id, supplier_id, payment_date, amount, "
                          "currency, bank_account_id, exchange_rate) VALUES (?, ?, ?, '2025-03-01', 100, 'USD', ?, ?)",
                          {c.payment, bill, supplier, bank, c.rate});

    const reports::RepairOutcome outcome = reports::write_missing_receipt_payment_journals(book.db());

    EXPECT_EQ(outcome.payments_done, 2);
    for (const Case& c : cases) {
        EXPECT_EQ(journal_text("PAY-" + c.payment), c.lines) << c.payment.toStdString();
        // Summed over the whole journal, debits less credits must be nothing: 85 - 80 - 5 for the
        // gain and 85 - 90 + 5 for the loss. The exchange line is what closes each one.
        const Records sums = book.db().query(
            "SELECT SUM(l.debit) - SUM(l.credit) AS d FROM journal_entry_lines l JOIN journal_entries e "
            "ON e.id = l.journal_entry_id WHERE e.reference = ?", {QString("PAY-" + c.payment)});
        EXPECT_NEAR(sums.first().value("d").toDouble(), 0.0, 1e-9);
    }
}

TEST_F(VerificationTest, ItemsTheRepairCannotWriteAreListedAndTheRestIsWritten)
{
    book.add_rate("USD", "2025-01-01", 0.85);
    const qint64 bill = book.add_bill("BILL000001", supplier, "2025-02-01", {{PurchaseBook::purchases(), 1, 500.0}}, "USD");
    // Stores a payment of USD 100 without its journal. Date, rate and bank account are the
    // parameters because each of them is the cause of one of the failures below.
    const auto add_payment = [&](const QString& number, const QString& date, double rate, qint64 bank_account) {
        book.db().execute("INSERT INTO purchase_payments (payment_number, bill_id, supplier_id, payment_date, amount, "
                          "currency, bank_account_id, exchange_rate) VALUES (?, ?, ?, ?, 100, 'USD', ?, ?)",
                          {number, bill, supplier, date, bank_account, rate});
    };
    // An account with no chart code can take part in no journal, as there is nothing to credit.
    const qint64 no_code = book.add_bank_account("Cash box", QString());
    add_payment("PAY-00001", "2024-06-01", 0.85, bank);     // closed
    add_payment("PAY-00002", "2025-03-01", 0.85, no_code);  // no chart code
    // Paid at 0.80 against a bill at 0.85, so its journal needs an FX Gain line. The payments at
    // 0.85 have no difference and no such line, so the trigger below touches this one alone.
    add_payment("PAY-00003", "2025-03-02", 0.80, bank);     // fails while writing its exchange line
    add_payment("PAY-00004", "2025-03-03", 0.85, bank);     // written
    // The close reaches 31/12/2024 and so covers only PAY-00001, dated 01/06/2024.
    book.close_year("2024-12-31");
    // In the journals of the test above the exchange line comes last. Failing there means that the
    // header and two lines of PAY-00003 may already be stored, so its writes have to be undone
    // without losing those of the other payments.
    book.db().execute("CREATE TRIGGER fail_fx BEFORE INSERT ON journal_entry_lines "
                      "WHEN NEW.description LIKE 'FX Gain%' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const reports::RepairOutcome outcome = reports::write_missing_receipt_payment_journals(book.db());

    // One failure neither stops the run nor undoes the rest: PAY-00004 comes after all three and
    // is still written.
    EXPECT_EQ(outcome.payments_done, 1);
    ASSERT_EQ(outcome.errors.size(), 3);
    EXPECT_EQ(outcome.errors[0], "Payment PAY-00001: dated in a closed period");
    EXPECT_EQ(outcome.errors[1], "Payment PAY-00002: No bank account CoA code");
    EXPECT_TRUE(outcome.errors[2].startsWith("Payment PAY-00003: ") && outcome.errors[2].contains("disk full"));
    EXPECT_TRUE(outcome.message.contains("\n\nErrors:\n  • Payment PAY-00001: dated in a closed period\n"));
    // Only PAY-00004's header may remain. The query after it looks for lines without a header, so
    // that a half-undone PAY-00003 would show either way.
    EXPECT_EQ(book.db().query("SELECT COUNT(*) AS n FROM journal_entries WHERE reference LIKE 'PAY-PAY-%'")
                  .first().value("n").toInt(), 1);
    EXPECT_EQ(book.db().query("SELECT COUNT(*) AS n FROM journal_entry_lines l WHERE NOT EXISTS "
                              "(SELECT 1 FROM journal_entries e WHERE e.id = l.journal_entry_id)")
                  .first().value("n").toInt(), 0);

    // Without an exchange account a difference cannot be posted: the payment is skipped.
    book.db().execute("DROP TRIGGER fail_fx");
    // The trigger is gone, so the only obstacle left for PAY-00003 is the account its £5.00
    // difference would go to.
    book.remove_account(PurchaseBook::fx());
    const reports::RepairOutcome second = reports::write_missing_receipt_payment_journals(book.db());
    // The list is searched rather than compared as a whole, because PAY-00001 and PAY-00002 still
    // fail for their earlier reasons.
    EXPECT_TRUE(second.errors.contains("Payment PAY-00003: Account 2044 is missing from the chart of accounts."));
}

TEST_F(VerificationTest, WithoutDebtorsOrCreditorsNothingIsWritten)
{
    book.add_receipt(0, "RCP-00001", "2025-03-01", 100.0, "GBP", bank);
    // The code 5500 stays and only the name changes, which is enough to stop the repair: it finds
    // the debtors account by name.
    book.db().execute("UPDATE chart_of_accounts SET name = 'Owed by customers' WHERE code = '5500'");
    // The dump is taken after the rename, so the comparison at the end sees only what the repair
    // itself writes.
    const QString before = testing_support::dump_database(book.db());

    const reports::RepairOutcome outcome = reports::write_missing_receipt_payment_journals(book.db());

    // A warning, not a critical error: the repair stops before its first write because it lacks an
    // account, and has nothing to undo.
    EXPECT_EQ(outcome.kind, UserInteraction::MessageKind::Warning);
    EXPECT_EQ(outcome.message, "Could not find Trade Debtors or Trade Creditors account codes.");
    EXPECT_EQ(testing_support::dump_database(book.db()), before);
}

TEST_F(VerificationTest, ADraftNoJournalPostsIsNotOwedButAPostedInvoiceMissingFromTheLedgerIs)
{
    posted_invoice("INV-00001", "2025-03-01", 300.0);
    // No status and no journal: this draft's £120.00 must appear on neither side, or the
    // calculated figure would be £420.00 against £300.00 in the ledger.
    book.add_invoice("INV-00009", customer, "2025-04-01", {{PurchaseBook::sales(), 1, 120.0}});
    const QString good = reports::verification_report_text(verify());
    EXPECT_TRUE(good.contains("   ✓ Sales Ledger Debtors matches GL: £300.00")) << good.toStdString();

    // An invoice that says it was sent, but whose journal is gone, is owed and missing.
    book.add_invoice("INV-00010", customer, "2025-04-02", {{PurchaseBook::sales(), 1, 45.0}}, "GBP", 1.0, "Invoiced");
    // The status decides here. The sent invoice counts in the documents even without a journal, so
    // they come to 300 + 45 = £345.00 while the ledger stays at £300.00.
    const QString text = reports::verification_report_text(verify());
    EXPECT_TRUE(text.contains("   ✗ Sales Ledger Debtors mismatch: GL=£300.00, Calc=£345.00, Diff=£45.00"))
        << text.toStdString();
}

TEST_F(VerificationTest, DebtorsAgreeWithForeignInvoicesAtTheRatesTheBooksPostAndClearThemAt)
{
    DatabaseService& db = book.db();
    const qint64 euro_customer = book.add_customer("EU1", "Rhein GmbH", "EUR");
    const qint64 euro_bank = book.add_bank_account("Euro", PurchaseBook::savings_account(), "EUR");
    book.add_rate("EUR", "2025-03-01", 0.86);
    // Saved and sent on 1 March at that day's rate: EUR 1,000 is £860.00.
    sales::InvoiceInput input;
    input.customer_id = euro_customer;
    input.invoice_date = "01/03/2025";
    input.due_date = "31/03/2025";
    input.lines = {{std::nullopt, PurchaseBook::sales(), QString(), "Consulting", 1, 1000.0}};
    // The invoice is validated, saved and then marked as sent, through the same services the
    // program uses, so the figures checked below are those the program posts and not ones this
    // test made up.
    ASSERT_TRUE(sales::validate_invoice(db, input).ok);
    const sales::InvoiceSaveResult saved = sales::save_invoice(db, input, nullptr, "tester");
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    sales::apply_mark_as_sent(db, saved.invoice_id);
    // EUR 400 received on 5 April at a typed 0.88; EUR 100 credited on 10 April; £50 paid on account.
    receive_euros_at_a_typed_rate(saved.invoice_id, euro_bank);
    sales::CreditNoteInput note;
    note.customer_id = euro_customer;
    note.invoice_id = saved.invoice_id;
    note.credit_note_date = "10/04/2025";
    note.reason = "Returned";
    note.lines = {{std::nullopt, PurchaseBook::sales(), QString(), "Returned", 1, 100.0}};
    ASSERT_TRUE(sales::save_credit_note(db, note, "tester").ok);
    sales::PaymentOnAccountInput on_account;
    on_account.customer_id = customer;
    on_account.bank_account_id = bank;
    on_account.date_text = "12/04/2025";
    on_account.amount_text = "50.00";
    on_account.method = "Bank Transfer";
    ASSERT_TRUE(sales::record_payment_on_account(db, on_account).ok);
    // A rate for 1 March entered afterwards: the invoice keeps the rate it was posted at.
    ExchangeRateService rates(std::shared_ptr<DatabaseService>(&db, [](DatabaseService*) {}));
    // At the new rate the open EUR 500 would be £450.00 and the balance £400.00. The £380.00
    // expected below holds only if the rate the invoice was posted at is kept.
    ASSERT_TRUE(rates.manual_override_rate("EUR", 0.90, QDate(2025, 3, 1)));
    // Confirms that the books themselves agree before the report is judged, so a failure below
    // lies in the verification and not in the posting.
    ASSERT_TRUE(testing_support::control_accounts_agree(db));

    // EUR 500 open at 0.86, less the £50 on account; before the receipt, EUR 1,000 at 0.86.
    const struct {
        // The cases differ only in the end date. The same documents must agree at each date, which
        // needs both sides of the check to stop at the same day.
        QString to;
        QString line;
    } cases[] = {
        {kTo, "   ✓ Sales Ledger Debtors matches GL: £380.00"},
        {"2025-04-04", "   ✓ Sales Ledger Debtors matches GL: £860.00"},
        {"2025-04-11", "   ✓ Sales Ledger Debtors matches GL: £430.00"},
    };
    // £860.00 is the whole invoice. The receipt clears EUR 400 at the invoice's 0.86, which is
    // £344.00, and the credit note £86.00, leaving £430.00; the £50.00 on account then makes
    // £380.00. The receipt's own 0.88 plays no part in debtors.
    for (const auto& c : cases) {
        const QString text = reports::verification_report_text(reports::verify_system(db, kFrom, c.to));
        EXPECT_TRUE(text.contains(c.line + "\n")) << c.to.toStdString() << "\n" << text.toStdString();
    }

    // The credit note's journal lost: Trade Debtors holds EUR 100 more than the documents.
    db.delete_journals_for_reference(
        db.query("SELECT credit_note_number FROM sales_credit_notes").first().value("credit_note_number").toString());
    const QString text = reports::verification_report_text(verify());
    // The credit note still counts among the documents but its £86.00 is back in the ledger: 380 +
    // 86 = £466.00.
    EXPECT_TRUE(text.contains("   ✗ Sales Ledger Debtors mismatch: GL=£466.00, Calc=£380.00, Diff=£86.00"))
        << text.toStdString();
}

TEST_F(VerificationTest, AForeignBankAgreesWithItsLinesAtTheRatesTheBooksPostedThemAt)
{
    DatabaseService& db = book.db();
    const qint64 euro_customer = book.add_customer("EU1", "Rhein GmbH", "EUR");
    const qint64 euro_bank = book.add_bank_account("Euro", PurchaseBook::savings_account(), "EUR");
    book.add_rate("EUR", "2025-03-01", 0.86);
    const qint64 invoice =
        book.add_invoice("INV-00001", euro_customer, "2025-03-01", {{PurchaseBook::sales(), 1, 1000.0}}, "EUR", 0.86);
    sales::apply_mark_as_sent(db, invoice);
    // Puts £352.00 into the euro account, EUR 400 at the typed rate. This is the first of the
    // three figures that make up its balance.
    receive_euros_at_a_typed_rate(invoice, euro_bank);
    // EUR 100 sent to the pound account on 2 May, at 0.91.
    banking::TransferInput transfer;
    transfer.from_account = euro_bank;
    transfer.to_account = bank;
    transfer.date_text = "02/05/2025";
    transfer.amount = 100.0;
    // The rate is the receiving currency per unit sent: EUR 100 at 0.9100 arrives as £91.00. In
    // transfers from pounds to euros it runs the other way, so £100.00 at 1.1765 arrives as EUR
    // 117.65.
    transfer.rate_text = "0.9100";
    transfer.description = "Euros home";
    ASSERT_TRUE(banking::make_transfer(db, transfer).ok);
    // Bank charges, which the ledger posts from the line at its day's rate.
    book.add_bank_line(euro_bank, "2025-05-03", -10.0, PurchaseBook::bank_charges(), "Charges");
    // Rates for those days fetched afterwards: what was posted keeps the rate it was posted at.
    ExchangeRateService rates(std::shared_ptr<DatabaseService>(&db, [](DatabaseService*) {}));
    // Valued again at the new rates, the receipt would be £372.00 and the transfer £95.00. The
    // check passes below only because each line counts at the figure of its own journal.
    ASSERT_TRUE(rates.manual_override_rate("EUR", 0.93, QDate(2025, 4, 5)));
    // This also sets the rate for the charges of 3 May, which have no journal: the latest rate up
    // to that day is now 0.95, so EUR 10 is £9.50. The account stands at 352.00 - 91.00 - 9.50 =
    // £251.50.
    ASSERT_TRUE(rates.manual_override_rate("EUR", 0.95, QDate(2025, 5, 2)));

    const QString good = reports::verification_report_text(verify());
    EXPECT_TRUE(good.contains("   ✓ Banking balances match GL\n")) << good.toStdString();

    // Real disagreements still show: a receipt's bank line counted twice, a transfer's journal gone.
    const Record line = db.query("SELECT * FROM bank_transactions WHERE description LIKE 'Receipt %'").first();
    // The receipt's journal proves one line only. The copy counts in the register at the day's
    // stored 0.93, adding £372.00 to make £623.50, while the ledger stays at £251.50.
    book.add_bank_line(euro_bank, "2025-04-05", 400.0, PurchaseBook::debtors(), line.value("description").toString());
    QString text = reports::verification_report_text(verify());
    EXPECT_TRUE(text.contains("   ✗ 5020: GL=£251.50, Trans=£623.50\n")) << text.toStdString();
    db.delete_journals_for_reference(
        db.query("SELECT reference FROM journal_entries WHERE reference LIKE 'TRF-%'").first().value("reference").toString());
    text = reports::verification_report_text(verify());
    // Without its journal the transfer leaves the ledger: 251.50 + 91.00 = £342.50. Its euro line
    // has no journal's figure left and falls back on the day's 0.95, so the register is 352.00 +
    // 372.00 - 95.00 - 9.50 = £619.50. On 5010 only the £91.00 line remains.
    EXPECT_TRUE(text.contains("   ✗ 5010: GL=£0.00, Trans=£91.00\n   ✗ 5020: GL=£342.50, Trans=£619.50\n"))
        << text.toStdString();
}

TEST_F(VerificationTest, AnOverdrawnBankLowersTheAssetsAndTheBalanceSheetBalances)
{
    // Sets the type of each account from its category, so that the sheet's three groups are filled
    // as this test expects. Accounts in other categories keep the type they have.
    book.db().execute("UPDATE chart_of_accounts SET type = CASE WHEN category IN ('Bank & Cash', 'Current Assets') "
                      "THEN 'Asset' WHEN category = 'Current Liabilities' THEN 'Liability' "
                      "WHEN category = 'Equity and Reserves' THEN 'Equity' ELSE type END");
    // There is no journal for this line: being coded, it posts itself, £500.00 out of the bank and
    // onto rent.
    book.add_bank_line(bank, "2025-03-01", -500.0, PurchaseBook::rent(), "Rent");
    book.add_journal("2025-03-02", {{PurchaseBook::purchases(), 80.0, 0.0}, {PurchaseBook::creditors(), 0.0, 80.0}});

    const reports::VerificationRecord record = verify();

    ASSERT_TRUE(record.balance_sheet.has_value());
    // The overdrawn bank stays among the assets as a negative figure and is not moved to the
    // liabilities. The equation then reads -500 = 80 - 580, where the loss is the rent of 500 and
    // the purchases of 80.
    EXPECT_DOUBLE_EQ(record.balance_sheet->assets, -500.0);
    EXPECT_DOUBLE_EQ(record.balance_sheet->liabilities, 80.0);
    EXPECT_DOUBLE_EQ(record.balance_sheet->period_profit, -580.0);
    EXPECT_TRUE(reports::verification_report_text(record).contains("   ✓ Balance Sheet: Assets = Liabilities + Equity"));
}

// A check that meets an error could not be made: the report never reads as good, and says so
// rather than that issues were detected.
TEST_F(VerificationTest, ABalanceSheetThatCannotBeComputedIsNeverGood)
{
    // Every query that reads the chart of accounts now fails, which stands for any error met
    // during a check. Nothing is wrong with the entries themselves.
    book.db().execute("ALTER TABLE chart_of_accounts RENAME TO chart_elsewhere");

    const reports::VerificationRecord record = verify();
    const QString text = reports::verification_report_text(record);

    EXPECT_TRUE(text.contains("   ⚠ Could not verify Balance Sheet: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n" + kNotEverythingChecked + "\n" + QString(35, QChar(0x2550)))) << text.toStdString();
    // Finding no issue is not enough: a check that could not be made also rules out a good result.
    EXPECT_FALSE(record.integrity_good());
    // No transfer journal has lost its lines: deleting them could not help.
    for (const reports::VerificationRepairButton& button : reports::verification_repairs(record))
        EXPECT_NE(button.text, "Fix Orphan Interbank Journals");
}

// The ledger, the trial balance and the balance sheet balance: a journal from another asset to the
// bank's chart code, without a bank line, leaves only the bank off its register.
TEST_F(VerificationTest, ABankOffItsRegisterIsAnIssueOverall)
{
    // No bank account uses 5020 in this test, so the credit there is compared with no register.
    // 5010 is then the only bank that differs, by the whole £50.00.
    book.add_journal("2025-02-01", {{PurchaseBook::current_account(), 50.0, 0.0}, {PurchaseBook::savings_account(), 0.0, 50.0}}, "J1");

    const reports::VerificationRecord record = verify();
    const QString text = reports::verification_report_text(record);

    // These three must all hold, or the closing line could come from one of them instead of from
    // the bank.
    EXPECT_TRUE(record.gl_balanced() && record.tb_balanced() && record.bs_balanced()) << text.toStdString();
    EXPECT_TRUE(text.contains("   ✗ 5010: GL=£50.00, Trans=£0.00")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\nOVERALL: ✗ ISSUES DETECTED - INVESTIGATE!\n" + QString(35, QChar(0x2550))))
        << text.toStdString();
    EXPECT_FALSE(record.integrity_good());
}

// Every line the report marks ✗, and every ⚠ line of something found in the books, is an issue;
// a ⚠ line of a check that could not be made is not, but the report never reads as good with one.
TEST_F(VerificationTest, TheOverallLineCountsEveryIssueAndSaysWhatCouldNotBeChecked)
{
    // The record of an empty book, on which every check passes. Each case copies it and spoils one
    // thing, so the closing line depends on that one change.
    const reports::VerificationRecord good = verify();
    // A case is the line the report must show, the change to the record that causes it, and
    // whether that change is a check that could not be made rather than an issue. The changes
    // touch the record only, never the database.
    struct Case {
        const char* shown;
        std::function<void(reports::VerificationRecord&)> fail;
        bool unchecked;  // a check that could not be made, no issue
    };
    const Case cases[] = {
        {"   ⚠ 2 orphaned journal entry lines found!", [](auto& r) { r.orphaned_journal_lines = 2; }, false},
        {"   ⚠ 1 bank transactions missing nominal codes!", [](auto& r) { r.missing_nominal_count = 1; }, false},
        {"   ⚠ 1 receipts missing journal entries", [](auto& r) { r.receipts_without_journal = 1; }, false},
        {"   ⚠ 1 payments missing journal entries", [](auto& r) { r.payments_without_journal = 1; }, false},
        {"   ⚠ Could not verify Balance Sheet: no chart", [](auto& r) {
             // The figures have to go as well as the error being set: a record holding both would
             // describe a sheet that was computed and failed at once.
             r.balance_sheet.reset();
             r.balance_sheet_error = "no chart";
         }, true},
        {"   ✗ Sales Ledger Debtors mismatch: GL=£10.00, Calc=£0.00, Diff=£10.00", [](auto& r) {
             // Three fields change together, because a mismatch is a comparison that was made and
             // whose two figures differ.
             r.debtors_checked = true;
             r.debtors_gl = 10.0;
             r.debtors_calculated = 0.0;
         }, false},
        {"   ⚠ Could not verify Sales Ledger: locked", [](auto& r) { r.debtors_error = "locked"; }, true},
        {"   ✗ 5010: GL=£1.00, Trans=£0.00", [](auto& r) { r.banking_issues << "5010: GL=£1.00, Trans=£0.00"; },
         false},
        {"   ⚠ Could not verify Banking: locked", [](auto& r) { r.banking_error = "locked"; }, true},
        {"   ⚠ 5040: cannot be checked: no transfer journal's figure proves its line (Euro, 10/03/2025, \"T\", "
         "-100.00 EUR)",
         [](auto& r) {
             r.banking_unchecked << "5040: cannot be checked: no transfer journal's figure proves its line (Euro, "
                                    "10/03/2025, \"T\", -100.00 EUR)";
         },
         true},
        {"   ✗ Orphan interbank journals: 1 (use Fix Orphan Interbank Journals)",
         [](auto& r) { r.orphan_transfer_journals = {7}; }, false},
        {"   ⚠ Orphan interbank journals the repair leaves alone: 1\n      → TRF-1 (10/03/2025): why",
         [](auto& r) { r.orphans_left_alone << "TRF-1 (10/03/2025): why"; }, false},
    };
    const QString rule(35, QChar(0x2550));
    const QString good_text = reports::verification_report_text(good);
    ASSERT_TRUE(good_text.contains("OVERALL: ✓ SYSTEM INTEGRITY GOOD")) << good_text.toStdString();
    // The good report must hold neither mark, so a mark found in a case's text comes from that
    // case.
    EXPECT_FALSE(good_text.contains("✗") || good_text.contains("⚠"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // A new copy for each case. Changing a shared record would pile the faults up, and each
        // case after the first issue would end in ISSUES DETECTED whatever its own kind.
        reports::VerificationRecord record = good;
        c.fail(record);
        const QString text = reports::verification_report_text(record);
        EXPECT_TRUE(text.contains(c.shown)) << text.toStdString();
        EXPECT_FALSE(record.integrity_good());
        // Both kinds fail integrity_good, and only the closing line tells them apart. This is why
        // the case has to say which kind it is.
        const QString last = c.unchecked ? kNotEverythingChecked : QStringLiteral("OVERALL: ✗ ISSUES DETECTED - INVESTIGATE!");
        EXPECT_TRUE(text.endsWith("\n" + last + "\n" + rule))
            << text.toStdString();
        // An issue beside a check that could not be made is still an issue.
        record.orphaned_journal_lines = 2;
        EXPECT_TRUE(reports::verification_report_text(record).contains("OVERALL: ✗ ISSUES DETECTED - INVESTIGATE!"));
    }
}

TEST_F(VerificationTest, OnlyTransfersWhoseBankLinesAreGoneAreOrphaned)
{
    const qint64 dollars = book.add_bank_account("Dollars", PurchaseBook::dollar_account(), "USD");
    book.add_rate("USD", "2025-01-01", 0.80);
    // Across currencies at a typed rate: 100 pounds for 130 dollars, which the stored rate values at 104.
    book.add_bank_line(bank, "2025-05-01", -100.0, "5001", "To dollars");
    book.add_bank_line(dollars, "2025-05-01", 130.0, "5001", "To dollars");
    // The journal's pounds side is 100 on both legs, the amount really sent, not the 104 the
    // stored rate gives. The dollar line has to be recognised as this journal's although its value
    // at the day's rate differs.
    book.add_journal("2025-05-01", {{PurchaseBook::dollar_account(), 100.0, 0.0}, {PurchaseBook::current_account(), 0.0, 100.0}},
                     "TRF-20250501100000", "To dollars");
    // Its bank lines deleted.
    const qint64 orphan = book.add_journal("2025-06-01", {{PurchaseBook::savings_account(), 50.0, 0.0},
                                                          {PurchaseBook::current_account(), 0.0, 50.0}},
                                           "TRF-20250601100000", "To savings");
    // With this account both legs of the orphan belong to banks that have registers, and neither
    // register holds a line for it.
    book.add_bank_account("Savings", PurchaseBook::savings_account());
    // A user reference is never examined.
    book.add_journal("2025-06-02", {{PurchaseBook::savings_account(), 5.0, 0.0}, {PurchaseBook::current_account(), 0.0, 5.0}},
                     "MY-REF", "By hand");

    const reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());
    // Only one of the three journals is found: the dollar transfer still has its two lines, and
    // MY-REF does not carry the reference of an interbank transfer.
    ASSERT_EQ(found.ids, QVector<qint64>({orphan}));
    EXPECT_TRUE(reports::verification_report_text(verify())
                    .contains("   ✗ Orphan interbank journals: 1 (use Fix Orphan Interbank Journals)"));

    // The repair takes the result of the search, so it acts on the journals that were found and
    // shown and not on a second, possibly different, search.
    const reports::RepairOutcome outcome = reports::delete_orphan_interbank_journals(book.db(), found);
    EXPECT_EQ(outcome.message, "Deleted 1 orphan interbank journal(s). Run Verify System and refresh the Balance Sheet.");
    EXPECT_EQ(book.count("journal_entries"), 2);
    // The lines must go with the header; left behind, they would be counted as orphaned lines by
    // another check.
    EXPECT_EQ(book.db().query("SELECT COUNT(*) AS n FROM journal_entry_lines WHERE journal_entry_id = ?", {orphan})
                  .first().value("n").toInt(), 0);
}

TEST_F(VerificationTest, MissingNominalCodesGoToTransfersOrSuspenseOutsideTheClosedPeriod)
{
    // Both target accounts are taken out of the chart first, so the repair has to supply them
    // before it can use their codes.
    book.remove_account("2045");
    book.remove_account("5001");
    // The legs of a transfer its journal carries, and a line that only speaks of a transfer.
    const qint64 savings = book.add_bank_account("Savings", PurchaseBook::savings_account());
    const qint64 in_transfer = book.add_bank_line(bank, "2025-02-01", -40.0, QVariant(), "BANK TRANSFER OUT");
    const qint64 other_leg = book.add_bank_line(savings, "2025-02-01", 40.0, QVariant(), "BANK TRANSFER OUT");
    book.add_journal("2025-02-01", {{PurchaseBook::savings_account(), 40.0, 0.0}, {PurchaseBook::current_account(), 0.0, 40.0}},
                     "TRF-20250201090000", "BANK TRANSFER OUT");
    // The wording speaks of a transfer but no transfer journal has a leg of £60.00. The journal
    // decides, not the text, so this line goes to suspense.
    const qint64 worded = book.add_bank_line(bank, "2025-02-03", -60.0, QVariant(), "Transfer to a friend");
    const qint64 rent = book.add_bank_line(bank, "2025-02-02", -300.0, QVariant(), "Rent");
    const qint64 closed = book.add_bank_line(bank, "2024-02-02", -10.0, QVariant(), "Old");
    // Closes up to 31/12/2024, over the line of 02/02/2024 only.
    book.close_year("2024-12-31");

    const reports::VerificationRecord record = verify();
    const QString text = reports::verification_report_text(record);
    // The list is in date order, not in the order of entry: rent was stored after the line that
    // speaks of a transfer but is a day earlier. The line in the closed year is listed too,
    // although it cannot be changed.
    EXPECT_TRUE(text.contains("   ⚠ 5 bank transactions missing nominal codes!\n"
                              "      → 02/02/2024 | Current | Old -10.00\n"
                              "      → 01/02/2025 | Current | BANK TRANSFER OUT -40.00\n"
                              "      → 01/02/2025 | Savings | BANK TRANSFER OUT 40.00\n"
                              "      → 02/02/2025 | Current | Rent -300.00\n"
                              "      → 03/02/2025 | Current | Transfer to a friend -60.00\n"))
        << text.toStdString();
    // The five lines are split into 4 that can be set and 1 that cannot, so the text never
    // promises more than the button does.
    EXPECT_TRUE(text.contains("   → Click 'Fix Missing Nominals' to set the 4 outside the closed period to 5001 "
                              "(Transfer) or 2045 (Suspense).\n"
                              "   → 1 dated in a closed period (on or before 31/12/2024) cannot be set: nothing in a "
                              "closed period is changed."))
        << text.toStdString();
    ASSERT_FALSE(reports::verification_repairs(record).isEmpty());
    EXPECT_EQ(reports::verification_repairs(record).first().text, "Fix Missing Nominals");

    const reports::RepairOutcome outcome = reports::fix_missing_bank_nominal_codes(book.db());

    EXPECT_EQ(outcome.title, "Fixed");
    EXPECT_EQ(outcome.done, 4);
    EXPECT_TRUE(outcome.message.startsWith("Missing nominal codes have been set on 4 bank transaction(s): "))
        << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.endsWith("\n\n1 dated in a closed period left unchanged."));
    // Returns the raw value rather than a string, so that the untouched line can be checked for
    // NULL and not merely for empty text.
    const auto nominal = [&](qint64 id) {
        return book.db().query("SELECT nominal_code FROM bank_transactions WHERE id = ?", {id}).first().value("nominal_code");
    };
    EXPECT_EQ(nominal(in_transfer).toString(), "5001");
    EXPECT_EQ(nominal(other_leg).toString(), "5001");
    EXPECT_EQ(nominal(rent).toString(), "2045");
    EXPECT_EQ(nominal(worded).toString(), "2045");
    EXPECT_TRUE(nominal(closed).isNull());
    // Both accounts are back, with their categories and the system mark. A code written to a line
    // without its account in the chart would leave the posting with nowhere to go.
    const Records accounts = book.db().query("SELECT code, name, type, category, is_system FROM chart_of_accounts "
                                             "WHERE code IN ('2045', '5001') ORDER BY code");
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts[0].value("category").toString(), "Current Liabilities");
    EXPECT_EQ(accounts[1].value("name").toString(), "Interbank Transfers");
    EXPECT_EQ(accounts[1].value("is_system").toInt(), 1);
}

// Transfers as the Interbank Transfer dialog makes them: both lines carry their journal's id.
class LinkedTransferVerificationTest : public VerificationTest {
protected:
    void SetUp() override
    {
        // The base class must run first: it creates the current account, from which the transfers
        // here are sent.
        VerificationTest::SetUp();
        // In the base class nothing uses 5020 as a bank. From here on it has a register of its
        // own, and the check compares it as well.
        savings = book.add_bank_account("Savings", PurchaseBook::savings_account());
    }

    // Finds a transfer's line on one bank by its link to the journal, taking the bank account's id
    // and not its chart code. It must be called while the link and the line exist, as it takes the
    // first row without looking for an empty result.
    qint64 line_of(qint64 journal, qint64 account)
    {
        return book.db()
            .query("SELECT id FROM bank_transactions WHERE transfer_journal_id = ? AND bank_account_id = ?",
                   {journal, account})
            .first()
            .value("id")
            .toLongLong();
    }

    // A line with no code gives an empty string here, since converting NULL to a string loses the
    // difference.
    QString nominal(qint64 line)
    {
        return book.db().query("SELECT nominal_code FROM bank_transactions WHERE id = ?", {line}).first().value("nominal_code").toString();
    }

    // The texts of the repair buttons in the order the page would show them. An empty list means
    // that the verification offers nothing.
    static QStringList offered(const reports::VerificationRecord& record)
    {
        QStringList texts;
        for (const reports::VerificationRepairButton& button : reports::verification_repairs(record))
            texts << button.text;
        return texts;
    }

    qint64 savings = 0;
};

TEST_F(LinkedTransferVerificationTest, AnUncodedLineBesideLinkedTwinTransfersGoesToSuspenseSoTheLedgerMeetsTheRegister)
{
    transfer(bank, savings, 150.0, "Twin");
    const qint64 twin = transfer(bank, savings, 150.0, "Twin");
    // Same day, bank and wording as the twins, and no code. Only the links show that each twin
    // already has its own line on this bank, so that neither journal can claim this one.
    const qint64 stray = book.add_bank_line(bank, "2025-03-10", -37.0, QVariant(), "Twin");
    // A twin's own line that lost its code: its journal is its own.
    const qint64 twin_line = line_of(twin, bank);
    book.db().execute("UPDATE bank_transactions SET nominal_code = NULL WHERE id = ?", {twin_line});

    reports::VerificationRecord record = verify();
    // The twin line without a code makes no difference here, because its journal posts it. The
    // stray line posts nothing, so the ledger has 2 x 150 = £300.00 out and the register £37.00
    // more.
    EXPECT_EQ(record.banking_issues, QStringList({"5010: GL=-£300.00, Trans=-£337.00"}));
    EXPECT_EQ(offered(record), QStringList({"Fix Missing Nominals"}));

    const reports::RepairOutcome outcome = reports::fix_missing_bank_nominal_codes(book.db());

    EXPECT_EQ(outcome.done, 2);
    // On suspense the stray line posts from itself and the ledger reaches -£337.00 like the
    // register. On 5001 it would pass for a transfer's line that some journal posts, and the gap
    // could remain.
    EXPECT_EQ(nominal(stray), "2045");
    EXPECT_EQ(nominal(twin_line), "5001");
    record = verify();
    EXPECT_TRUE(record.banking_issues.isEmpty()) << record.banking_issues.join("; ").toStdString();
    EXPECT_TRUE(offered(record).isEmpty()) << offered(record).join("; ").toStdString();
}

// The sending account is either the current account or a new one in euros; the issues are the
// exact bank differences that the orphaned journal causes.
struct OrphanBesideTwinsCase {
    const char* name;
    const char* currency;  // of the sending account
    const char* rate;
    QStringList issues;
};

// GoogleTest calls this to show a failing parameter, which gives the case's name instead of a dump
// of the object's bytes.
void PrintTo(const OrphanBesideTwinsCase& c, std::ostream* out) { *out << c.name; }

class OrphanBesideTwinsTest : public LinkedTransferVerificationTest,
                              public ::testing::WithParamInterface<OrphanBesideTwinsCase> {};

TEST_P(OrphanBesideTwinsTest, ATransferJournalWhoseLinesAreGoneIsOrphanedBesideLinkedTwins)
{
    const OrphanBesideTwinsCase& c = GetParam();
    book.add_rate("EUR", "2025-03-01", 0.86);
    // The pounds case sends from the current account to savings, the euro case from a new euro
    // account on 5030 to the current account.
    const qint64 from = QString(c.currency) == "GBP"
                            ? bank
                            : book.add_bank_account("Euros", PurchaseBook::dollar_account(), c.currency);
    const qint64 to = from == bank ? savings : bank;
    transfer(from, to, 100.0, "Twin", c.rate);
    transfer(from, to, 100.0, "Twin", c.rate);
    // Its two lines removed, as an older version's deletion could leave it.
    const qint64 third = transfer(from, to, 55.0, "Twin", c.rate);
    // The link picks out exactly the third transfer's two lines; by day and text they could not be
    // told from the twins' lines.
    book.db().execute("DELETE FROM bank_transactions WHERE transfer_journal_id = ?", {third});

    reports::VerificationRecord record = verify();
    // The bank differences and the orphan are the same £55.00 seen twice, once in each bank's
    // balance and once as the journal that causes it.
    EXPECT_EQ(record.banking_issues, c.issues);
    EXPECT_EQ(record.orphan_transfer_journals, QVector<qint64>({third}));
    EXPECT_TRUE(reports::verification_report_text(record).contains(
        "   ✗ Orphan interbank journals: 1 (use Fix Orphan Interbank Journals)"));
    EXPECT_EQ(offered(record), QStringList({"Fix Orphan Interbank Journals"}));

    const reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());
    ASSERT_EQ(found.ids, QVector<qint64>({third}));
    EXPECT_EQ(reports::delete_orphan_interbank_journals(book.db(), found).done, 1);

    record = verify();
    EXPECT_TRUE(record.banking_issues.isEmpty()) << record.banking_issues.join("; ").toStdString();
    EXPECT_TRUE(offered(record).isEmpty()) << offered(record).join("; ").toStdString();
    // The two twins keep their journals. A repair that paired lines by day and text alone could
    // have deleted one of these instead.
    EXPECT_EQ(book.count("journal_entries"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    SendingAccounts, OrphanBesideTwinsTest,
    ::testing::Values(
        OrphanBesideTwinsCase{"Pounds", "GBP", "", {"5010: GL=-£255.00, Trans=-£200.00", "5020: GL=£255.00, Trans=£200.00"}},
        // EUR 100, 100 and 55 at 0.86, the day's stored rate: each line counts at its own journal's figure.
        OrphanBesideTwinsCase{"Euros", "EUR", "0.8600", {"5010: GL=£219.30, Trans=£172.00", "5030: GL=-£219.30, Trans=-£172.00"}}),
    [](const ::testing::TestParamInfo<OrphanBesideTwinsCase>& info) { return std::string(info.param.name); });

// The link says which line stood for the leg that is missing; the remaining line is still posted
// only by this journal, so deleting it is left to Banking, which takes the transfer as a whole.
TEST_F(LinkedTransferVerificationTest, ALinkedTransferThatLostOneLineIsLeftAloneWithTheReason)
{
    // The journal's leg on 5020 loses its line in the next step while the one on 5010 keeps it.
    const qint64 journal = transfer(bank, savings, 80.0, "Half");
    book.db().execute("DELETE FROM bank_transactions WHERE id = ?", {line_of(journal, savings)});
    // Another line of that day and text on savings is not the transfer's.
    book.add_bank_line(savings, "2025-03-10", 80.0, "5001", "Half");

    const reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());

    EXPECT_TRUE(found.ids.isEmpty());
    // A refusal is reported with its reason instead of being dropped, so the user learns why the
    // bank stays off and which line stands in the way.
    ASSERT_EQ(found.refused.size(), 1);
    EXPECT_TRUE(found.refused.first().contains(" (10/03/2025): the bank transaction of its line on 5010 still exists"))
        << found.refused.first().toStdString();
    // The report lists it, and offers no repair that would delete nothing.
    const reports::VerificationRecord record = verify();
    // The journal is reported but gives no button, since pressing it could change nothing.
    EXPECT_TRUE(offered(record).isEmpty()) << offered(record).join("; ").toStdString();
    EXPECT_EQ(record.orphans_left_alone, found.refused);
    EXPECT_TRUE(reports::verification_report_text(record).contains(
        "   ⚠ Orphan interbank journals the repair leaves alone: 1\n      → " + found.refused.first()));
}

// An earlier version's book: three transfers of 10/03/2025 described "Twin", A and B from the
// current account to savings, C to the euro account at 1.17, none linked, and C's journal since
// described otherwise or dated a day later. Every bank's ledger equals its register: C's journal
// is the only posting of its two lines, so it is no orphan.
struct SoundOlderTwinsCase {
    const char* name;
    // The text and date below replace those of C's journal only; its two lines keep "Twin" and
    // 10/03/2025.
    const char* description;  // of C's journal
    const char* date;
};

void PrintTo(const SoundOlderTwinsCase& c, std::ostream* out) { *out << c.name; }

class SoundOlderTwinsTest : public LinkedTransferVerificationTest,
                            public ::testing::WithParamInterface<SoundOlderTwinsCase> {};

TEST_P(SoundOlderTwinsTest, NoJournalIsAnOrphanAndTheRepairDeletesNothing)
{
    const SoundOlderTwinsCase& c = GetParam();
    // C brings EUR 117.00 for £100.00, which the stored 0.882 would value at £103.19. The euro
    // account agrees only if its line is valued at the journal's £100.00, even though the
    // journal's text or day no longer matches.
    book.add_rate("EUR", "2025-03-01", 0.882);
    const qint64 euros = book.add_bank_account("Euros", PurchaseBook::dollar_account(), "EUR");
    transfer(bank, savings, 100.0, "Twin");
    transfer(bank, savings, 100.0, "Twin");
    const qint64 third = transfer(bank, euros, 100.0, "Twin", "1.1700");
    // Removes the link from every line in the book, so journals and lines can be paired only by
    // figures, days and wording.
    book.db().execute("UPDATE bank_transactions SET transfer_journal_id = NULL");
    book.db().execute("UPDATE journal_entries SET description = ?, entry_date = ? WHERE id = ?",
                      {c.description, c.date, third});

    const reports::VerificationRecord record = verify();
    const QString text = reports::verification_report_text(record);
    EXPECT_TRUE(record.banking_issues.isEmpty()) << text.toStdString();
    EXPECT_EQ(record.orphan_count(), 0);
    EXPECT_FALSE(text.contains("Orphan interbank journals")) << text.toStdString();
    EXPECT_TRUE(offered(record).isEmpty()) << offered(record).join("; ").toStdString();

    const reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());
    EXPECT_TRUE(found.ids.isEmpty());
    EXPECT_TRUE(found.refused.isEmpty()) << found.refused.join("; ").toStdString();
    EXPECT_EQ(reports::no_orphan_interbank_journals_message(found.closed, found.refused).text,
              "No orphan interbank journals found. Nothing to fix.");
    // An empty search result is accepted and deletes nothing.
    EXPECT_EQ(reports::delete_orphan_interbank_journals(book.db(), found).done, 0);
    EXPECT_EQ(book.count("journal_entries"), 3);
    for (const reports::BankAgreement& agreement : reports::bank_agreement(book.db()))
        EXPECT_TRUE(agreement.agrees()) << agreement.code.toStdString() << " off by " << agreement.difference();
}

// One case changes only the text and the other only the day, so each shows by itself that such a
// difference does not make a journal an orphan.
INSTANTIATE_TEST_SUITE_P(
    OlderBooks, SoundOlderTwinsTest,
    ::testing::Values(SoundOlderTwinsCase{"Redescribed", "Twin (old)", "2025-03-10"},
                      SoundOlderTwinsCase{"ADayLater", "Twin", "2025-03-11"}),
    [](const ::testing::TestParamInfo<SoundOlderTwinsCase>& info) { return std::string(info.param.name); });

// Beside unlinked twins of its day and text, a transfer journal whose two lines are gone is
// still found: the twins' journals take their own lines first.
TEST_F(LinkedTransferVerificationTest, AnOlderTransferJournalWhoseLinesAreGoneIsDeletedBesideUnlinkedTwins)
{
    transfer(bank, savings, 100.0, "Twin");
    transfer(bank, savings, 100.0, "Twin");
    const qint64 gone = transfer(bank, savings, 55.0, "Twin");
    // The third transfer's lines are found by their link, so they must be deleted before the next
    // statement clears every link.
    book.db().execute("DELETE FROM bank_transactions WHERE transfer_journal_id = ?", {gone});
    book.db().execute("UPDATE bank_transactions SET transfer_journal_id = NULL");

    reports::VerificationRecord record = verify();
    EXPECT_EQ(record.banking_issues, QStringList({"5010: GL=-£255.00, Trans=-£200.00", "5020: GL=£255.00, Trans=£200.00"}));
    const reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());
    // The two lines left on each bank are of £100.00 and fit the twins' journals. Nothing of
    // £55.00 remains on either bank, so the third journal is the only one without lines.
    ASSERT_EQ(found.ids, QVector<qint64>({gone}));
    EXPECT_EQ(reports::delete_orphan_interbank_journals(book.db(), found).done, 1);

    record = verify();
    EXPECT_TRUE(record.banking_issues.isEmpty()) << record.banking_issues.join("; ").toStdString();
    EXPECT_TRUE(offered(record).isEmpty()) << offered(record).join("; ").toStdString();
    EXPECT_EQ(book.count("journal_entries"), 2);
}

// Transfers as an earlier version left them, their lines carrying no link, beside a euro account
// whose day's rate is 0.85.
class OlderTransferRepairTest : public LinkedTransferVerificationTest {
protected:
    void SetUp() override
    {
        // The base must run first, as it creates the current and savings accounts that the
        // transfers of these tests use.
        LinkedTransferVerificationTest::SetUp();
        book.add_rate("EUR", "2025-03-01", 0.85);
        euros = book.add_bank_account("Euros", PurchaseBook::dollar_account(), "EUR");
    }

    // The ids of one transfer and its two lines. They are noted while the links exist, since
    // afterwards nothing in the rows says that they belong together.
    struct OlderTransfer {
        qint64 journal = 0;
        qint64 sent = 0;      // its money-out line
        qint64 received = 0;  // its money-in line
    };

    OlderTransfer older_transfer(qint64 from, qint64 to, double amount, const QString& description,
                                 const QString& rate = QString(), double charges = 0.0,
                                 const QString& date = "10/03/2025")
    {
        const qint64 journal = transfer(from, to, amount, description, rate, charges, date);
        // Both ids are read here because line_of works by the link, which the next statement
        // removes.
        const OlderTransfer made{journal, line_of(journal, from), line_of(journal, to)};
        // Only this transfer's lines lose their link, so a test may mix transfers with and without
        // one.
        book.db().execute("UPDATE bank_transactions SET transfer_journal_id = NULL WHERE transfer_journal_id = ?",
                          {journal});
        return made;
    }

    // Changes the day of the bank line and leaves the journal's alone. The date is ISO, as the
    // table stores it, unlike the day-first date that older_transfer takes.
    void move_line(qint64 line, const QString& date)
    {
        book.db().execute("UPDATE bank_transactions SET transaction_date = ? WHERE id = ?", {date, line});
    }
    void delete_line(qint64 line) { book.db().execute("DELETE FROM bank_transactions WHERE id = ?", {line}); }
    // Counts every leg, so a transfer with charges has three and one without has two. Zero means
    // that the journal was deleted.
    int lines_of_journal(qint64 journal)
    {
        return book.db().query("SELECT COUNT(*) AS n FROM journal_entry_lines WHERE journal_entry_id = ?", {journal})
            .first().value("n").toInt();
    }
    // Each bank's ledger less its register, by chart code, to the penny.
    QMap<QString, double> differences()
    {
        // Ledger less register, so a journal whose line is gone shows as a positive figure on the
        // bank it pays into. Rounding to the penny lets the tests compare whole maps for equality
        // without tripping over floating point remainders.
        QMap<QString, double> off;
        for (const reports::BankAgreement& agreement : reports::bank_agreement(book.db()))
            off.insert(agreement.code, std::round(agreement.difference() * 100.0) / 100.0);
        return off;
    }

    qint64 euros = 0;
};

// Transfer C of 100.00 from the current account to euros (117.65 EUR), then a journal by hand,
// Dr Euros 200.00 / Cr Current 200.00, which puts both banks off their registers by more than C.
struct StandingLineCase {
    const char* name;
    const char* journal_date;  // C's journal; its lines are of 10/03/2025
    // The day to which the money-in line is moved. Given as 10/03/2025, it leaves the line where
    // it was.
    const char* euro_line_date;
    bool current_line_deleted;  // in Banking, which deletes an unlinked line alone
    const char* named;  // the line the answer names; empty for no answer
};

void PrintTo(const StandingLineCase& c, std::ostream* out) { *out << c.name; }

class StandingLineTest : public OlderTransferRepairTest, public ::testing::WithParamInterface<StandingLineCase> {};

TEST_P(StandingLineTest, AJournalWhoseLineStandsOnAnotherDayIsNeverDeleted)
{
    const StandingLineCase& c = GetParam();
    // £100.00 at 1.1765 is the EUR 117.65 that the expected answers name.
    const OlderTransfer transfer = older_transfer(bank, euros, 100.0, "C", "1.1765");
    book.db().execute("UPDATE journal_entries SET entry_date = ? WHERE id = ?", {c.journal_date, transfer.journal});
    move_line(transfer.received, c.euro_line_date);
    if (c.current_line_deleted)
        delete_line(transfer.sent);
    // This journal has no bank lines and no transfer reference. It puts 5030 £200.00 above its
    // register and 5010 £200.00 below, so deleting C would bring both banks nearer while a line of
    // C still stands. The size of the gap must not be what condemns a journal.
    book.add_journal("2025-03-15", {{PurchaseBook::dollar_account(), 200.0, 0.0}, {PurchaseBook::current_account(), 0.0, 200.0}},
                     "J001", "By hand");
    const QMap<QString, double> before = differences();

    const reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());

    EXPECT_TRUE(found.ids.isEmpty());
    // With both lines standing, the journal is simply paired with them and there is nothing to
    // report. With one deleted, the answer must name the line that may still be the journal's.
    if (QString(c.named).isEmpty()) {
        EXPECT_TRUE(found.refused.isEmpty()) << found.refused.join("; ").toStdString();
    } else {
        ASSERT_EQ(found.refused.size(), 1);
        EXPECT_TRUE(found.refused.first().contains(c.named)) << found.refused.first().toStdString();
        // The line stands on another day than its journal, so the answer may say only that it
        // could be the journal's own, not that the journal's line still exists.
        EXPECT_FALSE(found.refused.first().contains("still exists")) << found.refused.first().toStdString();
    }
    EXPECT_EQ(reports::delete_orphan_interbank_journals(book.db(), found).done, 0);
    EXPECT_GE(lines_of_journal(transfer.journal), 2);
    // The banks are still off by the journal entered by hand, and by exactly as much as before.
    EXPECT_EQ(differences(), before);
}

// In the first case only the journal's day differs. In the other two the current account's line is
// gone and the euro line stands a day after its journal, so the refusal has to find it by its
// figure and not by its day.
INSTANTIATE_TEST_SUITE_P(
    OlderBooks, StandingLineTest,
    ::testing::Values(
        StandingLineCase{"JournalADayAfterItsLines", "2025-03-11", "2025-03-10", false, ""},
        StandingLineCase{"EuroLineMovedADayOnAndCurrentLineDeleted", "2025-03-10", "2025-03-11", true,
                         "Euros, 11/03/2025, \"C\", 117.65 EUR"},
        StandingLineCase{"JournalADayAfterAndEuroLineMovedFurther", "2025-03-11", "2025-03-12", true,
                         "Euros, 12/03/2025, \"C\", 117.65 EUR"}),
    [](const ::testing::TestParamInfo<StandingLineCase>& info) { return std::string(info.param.name); });

// A with 2.50 of charges, its journal described otherwise by an older version, beside D of 102.50
// whose lines are gone: A's lines are A's, as its every leg finds one, and D goes.
TEST_F(OlderTransferRepairTest, TheJournalWhoseEveryLegFindsALineKeepsItAndTheOtherGoes)
{
    // The journal has three legs: £102.50 out of the current account, £100.00 into savings and
    // £2.50 of charges. Its money-out line therefore has the same figure as D's.
    const OlderTransfer a = older_transfer(bank, savings, 100.0, "Move", QString(), 2.50);
    book.db().execute("UPDATE journal_entries SET description = 'Move (older text)' WHERE id = ?", {a.journal});
    // D would also fit the line of -£102.50, and by its text better than A does, but nothing on
    // savings is of £102.50. Taking each leg by itself could give D that line and leave A looking
    // like the orphan.
    const OlderTransfer d = older_transfer(bank, savings, 102.50, "Move");
    delete_line(d.sent);
    delete_line(d.received);

    const reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());

    ASSERT_EQ(found.ids, QVector<qint64>({d.journal}));
    EXPECT_TRUE(found.refused.isEmpty()) << found.refused.join("; ").toStdString();
    EXPECT_EQ(reports::delete_orphan_interbank_journals(book.db(), found).done, 1);
    // All three legs are still there, the charges among them, which no bank line on either account
    // would have shown to be lost.
    EXPECT_EQ(lines_of_journal(a.journal), 3);
    EXPECT_EQ(book.db().query("SELECT debit FROM journal_entry_lines WHERE journal_entry_id = ? AND account_code = ?",
                              {a.journal, PurchaseBook::bank_charges()}).first().value("debit").toDouble(), 2.50);
    // The euro account appears with 0.0 as well, since the fixture creates it and every bank is in
    // the map.
    const QMap<QString, double> agreeing{{PurchaseBook::current_account(), 0.0}, {PurchaseBook::savings_account(), 0.0},
                                         {PurchaseBook::dollar_account(), 0.0}};
    EXPECT_EQ(differences(), agreeing);
}

// Lines the user moved from 10/03 to 11/03 are their journal's, the nearest in date; the journal
// of 20/03 of the same figures, whose lines are gone, is the orphan.
TEST_F(OlderTransferRepairTest, MovedLinesStayWithTheNearestJournalAndTheOneWithoutLinesGoes)
{
    // After the moves its lines are one day from their own journal of 10/03 and nine days from the
    // one of 20/03. Both journals have the same figures and text, so the distance in days is all
    // that decides between them.
    const OlderTransfer moved = older_transfer(bank, savings, 100.0, "Sweep");
    move_line(moved.sent, "2025-03-11");
    move_line(moved.received, "2025-03-11");
    const OlderTransfer gone = older_transfer(bank, savings, 100.0, "Sweep", QString(), 0.0, "20/03/2025");
    delete_line(gone.sent);
    delete_line(gone.received);

    const reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());

    ASSERT_EQ(found.ids, QVector<qint64>({gone.journal}));
    EXPECT_EQ(reports::delete_orphan_interbank_journals(book.db(), found).done, 1);
    // Deleting the other journal would have left the same balances, so the legs are counted to
    // show which of the two was kept.
    EXPECT_EQ(lines_of_journal(moved.journal), 2);
    const reports::VerificationRecord record = verify();
    EXPECT_TRUE(record.banking_issues.isEmpty()) << record.banking_issues.join("; ").toStdString();
    EXPECT_EQ(record.orphan_count(), 0);
}

// Both lines of a transfer to euros are gone; the euro account's one line that day is a deposit
// of another figure and text, which posts nothing as it has no code. No journal's figure proves
// it, so the euro account cannot be checked while a journal there lacks its line: the journal is
// not deleted, and the answer names the deposit; once the deposit has its own code, the journal
// is the orphan it is.
TEST_F(OlderTransferRepairTest, ARefusalNamesTheLineThatMayBeTheJournalsAndNotATransferLine)
{
    const OlderTransfer transfer = older_transfer(bank, euros, 100.0, "To euros", "1.1765");
    delete_line(transfer.sent);
    delete_line(transfer.received);
    // Without a code the deposit posts nothing, and £100.00 or EUR 117.65 is not its figure. It
    // still keeps the repair from being sure, because its value in pounds is not proved by any
    // journal.
    const qint64 deposit = book.add_bank_line(euros, "2025-03-10", 50.0, QVariant(), "Cash deposit");

    reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());

    EXPECT_TRUE(found.ids.isEmpty());
    ASSERT_EQ(found.refused.size(), 1);
    const QString reason = found.refused.first();
    EXPECT_TRUE(reason.contains(" (10/03/2025): ")) << reason.toStdString();
    EXPECT_TRUE(reason.contains("Euros, 10/03/2025, \"Cash deposit\", 50.00 EUR")) << reason.toStdString();
    EXPECT_FALSE(reason.contains("still exists")) << reason.toStdString();
    EXPECT_TRUE(reports::no_orphan_interbank_journals_message(found.closed, found.refused).text.contains(reason));
    EXPECT_EQ(verify().orphan_count(), 0);
    // The report and the repair must give the same refusals, word for word, or the user would read
    // one reason and meet another.
    EXPECT_EQ(verify().orphans_left_alone, found.refused);

    // Once coded to suspense the deposit posts from itself, so its value is known and the euro
    // account can be checked. Only then does it show that the transfer journal has no line there.
    reports::fix_missing_bank_nominal_codes(book.db());
    EXPECT_EQ(nominal(deposit), "2045");
    // The search is run again because the earlier result holds the refusal from before the deposit
    // was coded.
    found = reports::find_orphan_interbank_journals(book.db());
    ASSERT_EQ(found.ids, QVector<qint64>({transfer.journal}));
    EXPECT_TRUE(found.refused.isEmpty()) << found.refused.join("; ").toStdString();
    EXPECT_EQ(reports::delete_orphan_interbank_journals(book.db(), found).done, 1);
    const reports::VerificationRecord record = verify();
    EXPECT_TRUE(record.banking_issues.isEmpty()) << record.banking_issues.join("; ").toStdString();
    EXPECT_EQ(record.orphan_count(), 0);
}

// Older transfers of one day and text on the euro account: a euro line counts at the figure of a
// journal of its day and text that moves the money its way, of its figure first, so that the euro
// account shows the figure of the journal whose line is gone, and the repair acts on that journal.
TEST_F(OlderTransferRepairTest, AForeignLineCountsAtTheFigureOfItsOwnJournalOfTheDay)
{
    // Out and in: the second's euro line gone, its savings line stands.
    older_transfer(euros, bank, 50.0, "Sweep", "0.8500");
    // This one brings money into the euro account while the one above takes it out, on the same
    // day and with the same text. The direction is what keeps the remaining euro line with the
    // first journal.
    const OlderTransfer in = older_transfer(savings, euros, 100.0, "Sweep", "1.1765");
    delete_line(in.received);

    // The ledger has -42.50 + 100.00 = £57.50 and the register one line of EUR 50 out, £42.50. The
    // gap is exactly the £100.00 of the journal whose line was deleted; valued at that journal's
    // figure the line would give another result.
    EXPECT_EQ(differences().value(PurchaseBook::dollar_account()), 100.0);
    reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());
    EXPECT_TRUE(found.ids.isEmpty());
    ASSERT_EQ(found.refused.size(), 1);
    // The euro side shows an orphan but the savings line stands, so the journal is refused and
    // that line is named.
    EXPECT_TRUE(found.refused.first().contains("a bank line that may be its own stands (Savings, 10/03/2025, "
                                               "\"Sweep\", -100.00 GBP)"))
        << found.refused.first().toStdString();

    // Both in: the second's two lines gone.
    delete_line(in.sent);
    // Of the two twins into euros this one keeps its lines. £55.00 and £100.00 tell them apart, so
    // the figure decides where day, text and direction are all the same.
    const OlderTransfer kept = older_transfer(bank, euros, 55.0, "Twin", "1.1765");
    const OlderTransfer gone = older_transfer(bank, euros, 100.0, "Twin", "1.1765");
    delete_line(gone.sent);
    delete_line(gone.received);

    found = reports::find_orphan_interbank_journals(book.db());
    // Both journals without lines are found in one search. The first was refused earlier only
    // because of its savings line, which has been deleted since.
    EXPECT_EQ(found.ids, QVector<qint64>({in.journal, gone.journal}));
    EXPECT_EQ(reports::delete_orphan_interbank_journals(book.db(), found).done, 2);
    EXPECT_EQ(lines_of_journal(kept.journal), 2);
    const QMap<QString, double> agreeing{{PurchaseBook::current_account(), 0.0}, {PurchaseBook::savings_account(), 0.0},
                                         {PurchaseBook::dollar_account(), 0.0}};
    EXPECT_EQ(differences(), agreeing);
}

// A backup may carry a link to a journal that is no transfer of the line's banks (here a rent
// journal): the repair takes such a line for one without a link, so the transfer whose lines they
// are keeps its journal although both banks are off their registers.
TEST_F(OlderTransferRepairTest, ALinkToAJournalThatIsNoTransferOfTheLinesBanksCountsAsNone)
{
    const OlderTransfer transfer = older_transfer(bank, savings, 100.0, "T");
    // Puts the current account £100.00 below its register. It credits that bank by the same figure
    // as the transfer, so a link followed without looking at the journal's other leg would seem to
    // fit.
    const qint64 rent = book.add_journal("2025-03-10", {{PurchaseBook::rent(), 100.0, 0.0},
                                                        {PurchaseBook::current_account(), 0.0, 100.0}}, "J001", "Rent");
    book.db().execute("UPDATE bank_transactions SET transfer_journal_id = ? WHERE id IN (?, ?)",
                      {rent, transfer.sent, transfer.received});
    // Puts savings £100.00 above its register. Together with the rent journal the gaps are exactly
    // what deleting the transfer's journal would close, so a repair that looked at balances alone
    // would delete it although both its lines stand.
    book.add_journal("2025-03-12", {{PurchaseBook::savings_account(), 100.0, 0.0}, {PurchaseBook::sales(), 0.0, 100.0}},
                     "J002", "By hand");

    const reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());

    EXPECT_TRUE(found.ids.isEmpty());
    EXPECT_TRUE(found.refused.isEmpty()) << found.refused.join("; ").toStdString();
}

// Books an earlier version could leave behind: transfers with or without charges, without their
// links, some lines or journals deleted since, journals described otherwise or dated a day later,
// lines moved days away, line amounts changed, a day's euro rate stored again since. The
// verification offers the repair exactly when it deletes something, and counts what it deletes.
// Whatever the repair deletes, no bank ends further from its register than it was, and a journal
// goes while a line of its own figure on a pounds account stands only when a journal kept has a
// leg of that figure there to take it.
TEST(OrphanRepairOnGeneratedBooks, NoBankEndsFurtherFromItsRegister)
{
    // One book serves all forty seeds and is emptied for each, so only the bank accounts and the
    // rate of 1 March carry over.
    PurchaseBook book;
    book.add_rate("EUR", "2025-03-01", 0.882);
    // The tests below use the positions in this array: 0 and 1 are the accounts in pounds and 2
    // the one in euros.
    const qint64 banks[] = {book.add_bank_account("Current", PurchaseBook::current_account()),
                            book.add_bank_account("Savings", PurchaseBook::savings_account()),
                            book.add_bank_account("Euros", PurchaseBook::dollar_account(), "EUR")};
    const QString codes[] = {PurchaseBook::current_account(), PurchaseBook::savings_account()};
    // Added up over all seeds and checked at the end: without a single deletion, the comparisons
    // of balances would pass and prove nothing.
    int deleted = 0;
    // The seeds are fixed and shown on failure, so a failing book can be built again exactly.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // One commit per book: the transfers' own transactions nest in it.
        TransactionScope writing(book.db());
        // Each seed's book starts without transfers.
        book.db().execute("DELETE FROM bank_transactions");
        // Lines before headers, since the store refuses a header's deletion while it has lines.
        book.db().execute("DELETE FROM journal_entry_lines");
        book.db().execute("DELETE FROM journal_entries");
        std::mt19937 random(seed);
        // Gives 0 to n - 1, and n must be above zero. The remainder is taken by hand because the
        // sequence of mt19937 is set by the standard while that of its distributions is not, so
        // the books are the same on every platform.
        const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        // The lines each transfer wrote on the pounds accounts: journal, line, amount, bank.
        struct OwnLine {
            // The amount is the one first written, kept here so that a line changed later can be
            // told from one that still stands as it was.
            qint64 journal;
            qint64 line;
            double amount;
            int bank;
        };
        QVector<OwnLine> own_lines;
        for (int i = 0; i < 8; ++i) {
            const int from = pick(3);
            // Adds 1 or 2 to the sender's position and wraps round, so the two accounts are never
            // the same: from 2 it gives 0 or 1.
            const int to = (from + 1 + pick(2)) % 3;
            banking::TransferInput input;
            input.from_account = banks[from];
            input.to_account = banks[to];
            // Few days, amounts and texts for eight transfers, so that twins and near twins are
            // frequent. These are the books in which a line may be paired with the wrong journal.
            input.date_text = QStringList({"10/03/2025", "11/03/2025", "14/03/2025"})[pick(3)];
            input.amount = QVector<double>({100.0, 55.0, 20.0})[pick(3)];
            input.charges = pick(3) == 0 ? 2.50 : 0.0;
            // Euros out take 0.8500 and euros in 1.1700, as the rate is per unit sent. Between the
            // two pounds accounts there is none.
            input.rate_text = from == 2 ? "0.8500" : to == 2 ? "1.1700" : "";
            input.description = pick(2) ? "Twin" : "Sweep";
            const banking::TransferOutcome made = banking::make_transfer(book.db(), input);
            ASSERT_TRUE(made.ok) << made.message.toStdString();
            const QVariantList journal{made.journal_id};
            // The condition is put last in every statement below, so the journal's id is always
            // the last bound value, after the days where there are any.
            const QString its_lines = "transfer_journal_id = ?";
            for (const Record& line : book.db().query("SELECT id, amount, bank_account_id FROM bank_transactions WHERE " +
                                                      its_lines, journal)) {
                const qint64 account = line.value("bank_account_id").toLongLong();
                // Euro lines are left out because the final check compares a line's amount
                // directly with a journal leg, which is in pounds.
                if (account != banks[2])
                    own_lines.append({made.journal_id, line.value("id").toLongLong(), line.value("amount").toDouble(),
                                      account == banks[0] ? 0 : 1});
            }
            // From three days earlier to six days later. With transfers on the 10th, 11th and
            // 14th, a moved line can land on or near another transfer's day.
            const QString days_away = QString::number(QVector<int>({-3, -1, 1, 2, 6})[pick(5)]) + " days";
            // Cases 0 to 8 each do one kind of damage and the two numbers left over do none, so
            // about 2 transfers in 11 stay whole.
            switch (pick(11)) {
            case 0: book.db().execute("DELETE FROM bank_transactions WHERE " + its_lines, journal); break;
            case 1: book.db().execute("DELETE FROM bank_transactions WHERE amount < 0 AND " + its_lines, journal); break;
            case 2: book.db().execute("DELETE FROM bank_transactions WHERE amount > 0 AND " + its_lines, journal); break;
            case 3: book.db().execute("UPDATE journal_entries SET description = description || ' (old)' WHERE id = ?", journal); break;
            case 4: book.db().execute("UPDATE journal_entries SET entry_date = date(entry_date, '+1 day') WHERE id = ?", journal); break;
            case 5:
                // Takes the journal and leaves its lines standing, the opposite of an orphan. Such
                // lines must not draw another transfer's journal to themselves.
                book.db().execute("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?", journal);
                book.db().execute("DELETE FROM journal_entries WHERE id = ?", journal);
                break;
            // Changes the money-out line only: -100.00 becomes -60.00, so it no longer has its own
            // journal's figure while the other line does.
            case 6: book.db().execute("UPDATE bank_transactions SET amount = amount * 0.6 WHERE amount < 0 AND " + its_lines, journal); break;
            case 7:
                book.db().execute("UPDATE bank_transactions SET transaction_date = date(transaction_date, ?) WHERE " +
                                      its_lines, {days_away, made.journal_id});
                break;
            case 8:
                // Moves the money-in line alone, which puts the two lines of one transfer on
                // different days.
                book.db().execute("UPDATE bank_transactions SET transaction_date = date(transaction_date, ?) WHERE "
                                  "amount > 0 AND " + its_lines, {days_away, made.journal_id});
                break;
            default: break;
            }
            // Three transfers in four lose their links, so linked and unlinked ones stand side by
            // side. This comes after the damage because the statements above find the lines by
            // their link.
            if (pick(4) != 0)
                book.db().execute("UPDATE bank_transactions SET transfer_journal_id = NULL WHERE " + its_lines, journal);
        }
        // The rate of 11/03 fetched later, in some books: it differs from what the transfers took.
        book.db().execute("DELETE FROM exchange_rates WHERE effective_date <> '2025-03-01'");
        // One book in three gets another rate for 11 March, at which a euro line no longer has the
        // value its journal gave it.
        if (pick(3) == 0)
            book.add_rate("EUR", "2025-03-11", 0.90);
        writing.commit();
        QHash<QString, double> before;
        // Taken before the repair, as the comparison is of each bank with itself. The books are
        // damaged on purpose, so agreement cannot be asked for, only that nothing gets worse.
        for (const reports::BankAgreement& agreement : reports::bank_agreement(book.db()))
            before.insert(agreement.code, agreement.difference());

        const reports::VerificationRecord record = reports::verify_system(book.db(), kFrom, kTo);
        const reports::RepairSearch found = reports::find_orphan_interbank_journals(book.db());
        // The verification and the repair's own search must find the same journals in the same
        // order, or the count in the report would not be what the button deletes.
        EXPECT_EQ(record.orphan_transfer_journals, found.ids);
        bool offered = false;
        for (const reports::VerificationRepairButton& button : reports::verification_repairs(record))
            offered = offered || button.repair == reports::VerificationRepair::FixOrphanInterbank;
        // The button appears exactly when there is something to delete; refusals alone must not
        // bring it up.
        EXPECT_EQ(offered, !found.ids.isEmpty());
        const int done = reports::delete_orphan_interbank_journals(book.db(), found).done;
        EXPECT_EQ(done, found.ids.size());
        deleted += done;

        for (const reports::BankAgreement& agreement : reports::bank_agreement(book.db()))
            EXPECT_LE(std::fabs(agreement.difference()), std::fabs(before.value(agreement.code)) + 1e-6)
                << agreement.code.toStdString() << ": " << before.value(agreement.code) << " before, "
                << agreement.difference() << " after";
        for (const OwnLine& own : qAsConst(own_lines)) {
            // Only deleted journals matter here, since a journal that was kept cannot have left
            // its line without a posting.
            if (!found.ids.contains(own.journal))
                continue;
            const Records standing = book.db().query("SELECT amount FROM bank_transactions WHERE id = ?", {own.line});
            // A line that is gone or whose amount was changed no longer speaks for the deleted
            // journal. A line moved to another day still does, as only the amount is looked at.
            if (standing.isEmpty() || std::fabs(standing.first().value("amount").toDouble() - own.amount) > 0.001)
                continue;
            // Counts transfer journals still in the book after the deletion that have a leg of
            // this figure on this account. Debit less credit gives the sign of a bank line, so
            // money out of £100.00 is -100.00 on both sides.
            const int takers = book.db().query(
                "SELECT COUNT(*) AS n FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
                "WHERE e.reference LIKE 'TRF-%' AND l.account_code = ? "
                "AND ROUND(IFNULL(l.debit, 0) - IFNULL(l.credit, 0), 2) = ROUND(?, 2)",
                {codes[own.bank], own.amount}).first().value("n").toInt();
            EXPECT_GT(takers, 0) << "journal " << own.journal << " deleted while its line " << own.line << " of "
                                 << own.amount << " stands";
        }
    }
    // The books hold orphans the repair takes.
    EXPECT_GT(deleted, 0);
}

TEST_F(LinkedTransferVerificationTest, OfUnlinkedLinesOnlyOnePerJournalLegTakesTheTransfersAccount)
{
    // An older book's transfer that could not be paired, its leg on the current account entered twice.
    book.add_journal("2025-02-01", {{PurchaseBook::savings_account(), 40.0, 0.0}, {PurchaseBook::current_account(), 0.0, 40.0}},
                     "TRF-20250201090000", "Old transfer");
    // The journal has one leg of -£40.00 on the current account and two lines would fit it. Giving
    // both the transfer's code would leave one of them posted by nothing.
    const qint64 sent = book.add_bank_line(bank, "2025-02-01", -40.0, QVariant(), "Old transfer");
    const qint64 again = book.add_bank_line(bank, "2025-02-01", -40.0, QVariant(), "Old transfer");
    const qint64 received = book.add_bank_line(savings, "2025-02-01", 40.0, QVariant(), "Old transfer");
    // A linked transfer whose journal is gone: nothing posts its lines.
    const qint64 gone = transfer(bank, savings, 25.0, "Journal lost");
    // The ids are noted first, because the journal they are found by is deleted below.
    const qint64 gone_sent = line_of(gone, bank);
    const qint64 gone_received = line_of(gone, savings);
    book.db().execute("UPDATE bank_transactions SET nominal_code = NULL WHERE transfer_journal_id = ?", {gone});
    // The lines must go before the header. The bank lines of the transfer stay, now without
    // anything that posts them.
    book.db().execute("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?", {gone});
    book.db().execute("DELETE FROM journal_entries WHERE id = ?", {gone});

    reports::fix_missing_bank_nominal_codes(book.db());

    EXPECT_EQ(nominal(sent), "5001");
    // The second of the two equal lines goes to suspense and posts from itself. The ledger then
    // has the £40.00 twice, as the register does.
    EXPECT_EQ(nominal(again), "2045");
    EXPECT_EQ(nominal(received), "5001");
    // A transfer whose journal is gone gets suspense and not 5001, even though it once was a
    // transfer: on suspense the lines post themselves and both banks agree.
    EXPECT_EQ(nominal(gone_sent), "2045");
    EXPECT_EQ(nominal(gone_received), "2045");
    const reports::VerificationRecord record = verify();
    EXPECT_TRUE(record.banking_issues.isEmpty()) << record.banking_issues.join("; ").toStdString();
}

TEST_F(VerificationTest, AFailingRepairKeepsNothingOfWhatItWrote)
{
    // Any account the repair adds to the chart before it fails would also show in the comparison
    // of dumps, so more than the two bank lines is covered.
    book.remove_account("5001");
    book.add_bank_line(bank, "2025-02-01", -40.0, QVariant(), "Transfer out");
    book.add_bank_line(bank, "2025-02-02", -300.0, QVariant(), "Rent");
    // Refuses the change to 2045. Neither line has a transfer journal, so this is the code the
    // repair has to write.
    book.db().execute("CREATE TRIGGER fail_suspense BEFORE UPDATE ON bank_transactions "
                      "WHEN NEW.nominal_code = '2045' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const QString before = testing_support::dump_database(book.db());

    const reports::RepairOutcome outcome = reports::fix_missing_bank_nominal_codes(book.db());

    EXPECT_EQ(outcome.kind, UserInteraction::MessageKind::Critical);
    EXPECT_TRUE(outcome.message.startsWith("Failed to fix missing nominals:\n"));
    EXPECT_TRUE(outcome.message.contains("disk full"));
    // The whole database is compared and not only the codes, so nothing the repair did before the
    // error may remain.
    EXPECT_EQ(testing_support::dump_database(book.db()), before);
}

TEST_F(VerificationTest, OnlyASecondLineOfAReceiptCountedBesideItsJournalIsDeleted)
{
    const qint64 invoice = posted_invoice("INV-00001", "2025-02-01", 900.0);
    // Covered: its journal is of the same day.
    receipt_with_journal(invoice, "RCP-00001", "2025-02-10", 100.0, "INV-00001");
    // The same receipt once more, from a statement import two days later: a duplicate.
    const qint64 duplicate =
        book.add_bank_line(bank, "2025-02-12", 100.0, PurchaseBook::debtors(), "Receipt RCP-00001 - Invoice INV-00001");
    // A bulk receipt's line has no journal of its own.
    book.add_receipt(invoice, "RCP-00002", "2025-02-10", 200.0, "GBP", bank);
    // The receipt has no journal, so its line is the only thing that posts the £200.00. It must
    // not be taken for a second counting.
    const qint64 bulk = book.add_bank_line(bank, "2025-02-10", 200.0, PurchaseBook::debtors(), "Receipt RCP-00002 - Invoice INV-00001");
    // Counted twice, its journal dated the day before; but it is the receipt's only line, which
    // the bank statement shows.
    book.add_receipt(invoice, "RCP-00003", "2025-02-12", 300.0, "GBP", bank);
    // The journal is a day earlier than the line, so it does not cover the line and both post the
    // £300.00.
    book.add_journal("2025-02-11", {{PurchaseBook::current_account(), 300.0, 0.0}, {PurchaseBook::debtors(), 0.0, 300.0}},
                     "RCP-RCP-00003");
    const qint64 only = book.add_bank_line(bank, "2025-02-12", 300.0, PurchaseBook::debtors(), "Receipt RCP-00003 - Invoice INV-00001");

    const reports::VerificationRecord record = verify();
    // The imported copy and RCP-00003's line are each counted beside a journal of their receipt.
    // RCP-00001's first line is covered by its journal of the same day and the bulk line has no
    // journal.
    EXPECT_EQ(record.double_counted_bank_lines, 2);
    bool offered = false;
    for (const auto& button : reports::verification_repairs(record))
        offered = offered || button.text == "Remove Duplicate Bank Transactions";
    EXPECT_TRUE(offered);

    const reports::RepairSearch found = reports::find_double_counted_bank_lines(book.db());
    // Being counted twice is not enough for deletion. The copy has another line of the same
    // receipt beside it, while RCP-00003's line is the only record of that money in the bank.
    ASSERT_EQ(found.ids, QVector<qint64>({duplicate}));
    ASSERT_EQ(found.refused.size(), 1);
    EXPECT_TRUE(found.refused.first().startsWith("Receipt RCP-00003 - Invoice INV-00001 (12/02/2025): the only bank "
                                                 "line of its receipt in that bank"))
        << found.refused.first().toStdString();
    const reports::RepairOutcome outcome = reports::delete_double_counted_bank_lines(book.db(), found);
    EXPECT_TRUE(outcome.message.startsWith("Removed Duplicate Bank Transactions:\n\n✓ Deleted 1 transaction(s)"
                                                "\n\nLeft alone:\n  • Receipt RCP-00003"))
        << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.endsWith("\n\nPlease run 'Verify System' again to confirm the balance."));
    EXPECT_EQ(book.count("bank_transactions"), 3);
    for (const qint64 kept : {bulk, only})
        EXPECT_EQ(book.db().query("SELECT COUNT(*) AS n FROM bank_transactions WHERE id = ?", {kept}).first().value("n").toInt(), 1);
    // The bank's ledger is its statement again, but for the line left alone.
    const reports::VerificationRecord after = verify();
    EXPECT_EQ(after.double_counted_bank_lines, 1);
    ASSERT_EQ(after.banking_issues.size(), 1);
    // The ledger has the journals of 100 and 300 and, from their lines, the bulk 200 and the 300
    // once more: £900.00. The register has 100 + 200 + 300 = £600.00, so the difference is
    // RCP-00003's second counting.
    EXPECT_TRUE(after.banking_issues.first().contains("GL=£900.00, Trans=£600.00")) << after.banking_issues.first().toStdString();
}

TEST(SettlementJournals, ANumberIsFoundOnlyWhereNoDigitFollows)
{
    // The finder is built from the known numbers and gives back those it meets in a text, in lower
    // case, however the text writes them.
    const reports::DocumentNumberFinder finder({"RCP-00007", "PAY-12"});
    struct Case {
        QString text;
        QStringList found;
    };
    // A letter, a slash, a space or the end may follow a number, but not a digit: RCP-000070 is
    // not RCP-00007 and PAY-123 is not PAY-12. A text that names two numbers gives both.
    const Case cases[] = {
        {"RCP-RCP-00007", {"rcp-00007"}},
        {"RCP-RCP-000070", {}},
        {"rcp-rcp-00007 part", {"rcp-00007"}},
        {"PAY-PAY-12", {"pay-12"}},
        {"PAY-PAY-123", {}},
        {"RCP-00007/PAY-12", {"rcp-00007", "pay-12"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(finder.numbers_in(c.text), c.found) << c.text.toStdString();
}

// ---- the page ---------------------------------------------------------------------------------

class VerificationPageTest : public VerificationTest {
protected:
    void SetUp() override
    {
        VerificationTest::SetUp();
        // The clock is set before the page is built, so nothing the page works out from today's
        // date can depend on the day the tests run.
        app_clock::set_now_function([] { return QDateTime(QDate(2025, 6, 15), QTime(9, 0)); });
        page = std::make_unique<ReportsPage>(book.shared(), nullptr);
        // The same year as kFrom and kTo, set by hand so that the page's own starting dates do not
        // matter.
        page_ui().from_date()->setDate(QDate(2025, 1, 1));
        page_ui().to_date()->setDate(QDate(2025, 12, 31));
    }
    void TearDown() override
    {
        // The page goes before the clock is given back, so it never sees two different times. The
        // clock is shared by the whole test program, and a fixed one left behind would reach the
        // tests that follow.
        page.reset();
        app_clock::set_now_function({});
    }
    std::unique_ptr<ReportsPage> page;
    // Built anew at each call and holding nothing of its own, so it always drives the page of the
    // running test.
    testing_support::ReportsPageDriver page_ui() const { return testing_support::ReportsPageDriver(*page); }

    // The box "✓ Verify System" shows, closed without a repair.
    ScriptedUserInteraction::Call report_box()
    {
        // The answer is scripted before the click, because the box is shown and answered within
        // the click itself.
        ScriptedUserInteraction ui;
        ui.close_choice();
        page_ui().verify_btn()->click();
        const auto choices = ui.calls_of(Kind::Choice);
        // An EXPECT and not an ASSERT, as the function returns a value. Without a box, value(0)
        // gives an empty call and the caller's own checks fail instead of reading past the end.
        EXPECT_EQ(choices.size(), 1) << ui.transcript().toStdString();
        return choices.value(0);
    }
};

TEST_F(VerificationPageTest, TheReportBoxHasTheRepairButtonsAndRunsThePressedOne)
{
    {
        // On a book with nothing to repair the box has only its OK button. The block ends this
        // script before the next one is set up.
        ScriptedUserInteraction ui;
        ui.close_choice();
        page_ui().verify_btn()->click();
        const auto choices = ui.calls_of(Kind::Choice);
        ASSERT_EQ(choices.size(), 1);
        EXPECT_EQ(choices.first().title, "System Verification Report");
        EXPECT_EQ(choices.first().choice.kind, UserInteraction::MessageKind::Information);
        ASSERT_EQ(choices.first().choice.buttons.size(), 1);
        EXPECT_EQ(choices.first().choice.buttons.first().text, "OK");
    }
    book.add_bank_line(bank, "2025-02-01", -40.0, QVariant(), "Transfer out");
    {
        ScriptedUserInteraction ui;
        ui.choose_button("Fix Missing Nominals");
        // Calling the page directly leads to the same box as the button, here with a repair chosen
        // in it.
        page->show_transaction_coverage();
        const auto choice = ui.calls_of(Kind::Choice).first().choice;
        // At least two, since other repairs could stand between these. What is fixed is that the
        // repair for codes comes first and OK last.
        ASSERT_GE(choice.buttons.size(), 2);
        EXPECT_EQ(choice.buttons[0].text, "Fix Missing Nominals");
        EXPECT_EQ(choice.buttons.last().text, "OK");
        EXPECT_EQ(choice.buttons[0].tooltip,
                  "Set lines a transfer journal carries to 5001 (Interbank), others to 2045 (Suspense)");
        // Shows that the chosen button really ran its repair and reported it, not only that it was
        // offered.
        EXPECT_TRUE(ui.saw(Kind::Information, "Fixed", "Missing nominal codes have been set on 1 bank transaction(s):"));
    }
    // No transfer journal carries the line: it posts against suspense.
    EXPECT_EQ(book.db().query("SELECT nominal_code FROM bank_transactions").first().value("nominal_code").toString(), "2045");
}

TEST_F(VerificationPageTest, AReportWithABankOffItsRegisterHasTheWarningIcon)
{
    book.add_journal("2025-02-01", {{PurchaseBook::current_account(), 50.0, 0.0}, {PurchaseBook::savings_account(), 0.0, 50.0}}, "J1");

    // The box's icon follows the same judgement as the closing line: a bank that is off its
    // register gives a warning.
    const ScriptedUserInteraction::Call box = report_box();

    EXPECT_EQ(box.choice.kind, UserInteraction::MessageKind::Warning);
    EXPECT_TRUE(box.text.contains("OVERALL: ✗ ISSUES DETECTED - INVESTIGATE!")) << box.text.toStdString();
}

// The only line without a nominal code is dated in a closed year, where the repair sets nothing:
// Verify lists it and says why it stays, offers no repair, and the repair run all the same says
// that nothing was set rather than "Fixed".
TEST_F(VerificationPageTest, AnUncodedLineInAClosedYearIsNeitherOfferedNorSaidToBeFixed)
{
    const qint64 old = book.add_bank_line(bank, "2024-02-02", -10.0, QVariant(), "Old");
    book.close_year("2024-12-31");

    const ScriptedUserInteraction::Call box = report_box();

    const QString& text = box.text;
    EXPECT_TRUE(text.contains("   ⚠ 1 bank transactions missing nominal codes!\n"
                              "      → 02/02/2024 | Current | Old -10.00\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("   → 1 dated in a closed period (on or before 31/12/2024) cannot be set: nothing in a "
                              "closed period is changed."))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Click 'Fix Missing Nominals'")) << text.toStdString();
    // OK alone, since the one line found cannot be set and the button would do nothing.
    ASSERT_EQ(box.choice.buttons.size(), 1);
    EXPECT_EQ(box.choice.buttons.first().text, "OK");

    // A second script, started after the one inside report_box has ended, so it records only the
    // message of the repair called next.
    ScriptedUserInteraction ui;
    page->fix_missing_bank_nominal_codes();
    ASSERT_EQ(ui.messages().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.messages().first().title, "Nothing Set");
    EXPECT_EQ(ui.messages().first().text,
              "No nominal code was set: 1 bank transaction(s) without one dated in a closed period left unchanged.");
    EXPECT_TRUE(book.db().query("SELECT nominal_code FROM bank_transactions WHERE id = ?", {old})
                    .first().value("nominal_code").isNull());
}

// An older book's transfer to the current account from euros, whose day's rate was stored again
// since: the euro account cannot be checked, and every other check passes. Nothing failed, so the
// last line says a check could not be made, never that issues were detected, and the box shows
// the information icon.
TEST_F(VerificationPageTest, ABankThatCannotBeCheckedAloneIsNoIssueAndTheLastLineSaysSo)
{
    book.add_rate("EUR", "2025-03-01", 0.85);
    const qint64 euros = book.add_bank_account("Euros", PurchaseBook::dollar_account(), "EUR");
    // EUR 100 at 0.8500 posts £85.00, the same as the stored rate gives on that day for now.
    transfer(euros, bank, 100.0, "From euros", "0.8500");
    // Without links, as an older version kept its lines.
    book.db().execute("UPDATE bank_transactions SET transfer_journal_id = NULL");
    // From here the day's rate values the euro line at £86.00 while the journal holds £85.00.
    // Without a link nothing proves that the line is worth the journal's figure, so the account is
    // unchecked rather than wrong.
    book.add_rate("EUR", "2025-03-10", 0.86);

    const ScriptedUserInteraction::Call box = report_box();

    const QString& text = box.text;
    ASSERT_TRUE(text.contains("   ⚠ 5030: cannot be checked: ")) << text.toStdString();
    // Only the part before the closing line is counted, because that line has a warning sign of
    // its own. One sign there means that no other check gave a warning.
    EXPECT_EQ(text.left(text.indexOf("OVERALL")).count("⚠"), 1) << text.toStdString();
    EXPECT_FALSE(text.contains("✗")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n" + kNotEverythingChecked + "\n" + QString(35, QChar(0x2550)))) << text.toStdString();
    EXPECT_EQ(box.choice.kind, UserInteraction::MessageKind::Information);
}

// A report of many lines (forty bank lines without a nominal code) in the program's own box, on
// screens of 1024 by 768 and 1280 by 800: the box and every button lie within the screen, the
// whole report scrolls inside it, and OK closes it having repaired nothing.
TEST_F(VerificationPageTest, ALongReportScrollsInABoxThatFitsTheScreenWithItsButtonsInSight)
{
    // The lines run from 2 February to 13 March, one a day, so "Card payment 40" is the last in
    // date order and finding it shows that the list is not cut short.
    for (int day = 1; day <= 40; ++day)
        book.add_bank_line(bank, QDate(2025, 2, 1).addDays(day).toString(Qt::ISODate), -day, QVariant(),
                           QStringLiteral("Card payment %1").arg(day));
    // The program's real dialogs instead of a scripted answer, in use until the scope ends,
    // because this test is about size and position on a screen.
    QtUserInteraction dialogs;
    const UserInteractionScope scope(dialogs);
    // Kept for the length of the test and removed with it, so that boxes in later tests are not
    // resized.
    const std::unique_ptr<QObject> screen_fit(install_screen_fit(*QCoreApplication::instance()));
    for (const QRect& screen : {QRect(0, 0, 1024, 768), QRect(0, 0, 1280, 800)}) {
        SCOPED_TRACE(screen.width());
        set_screen_area_for_tests(screen);
        // Must be in place before the click: the box runs its own event loop inside the click, and
        // this function is called from there to inspect and close it.
        testing_support::ModalDialogDriver<QDialog> report_box([&](QDialog& box) {
            const QMap<QString, QAbstractButton*> buttons = testing_support::expect_box_on_screen(box, screen);
            // The map sorts its keys, so the order is alphabetical and not that on the screen.
            // What is checked is that these two buttons and no others are there.
            EXPECT_EQ(buttons.keys(), QStringList({"Fix Missing Nominals", "OK"}));
            auto* report = box.findChild<QPlainTextEdit*>();
            ASSERT_NE(report, nullptr);
            EXPECT_TRUE(report->toPlainText().contains("Card payment 40")) << report->toPlainText().toStdString();
            EXPECT_TRUE(report->toPlainText().contains("OVERALL: ✗ ISSUES DETECTED - INVESTIGATE!"));
            EXPECT_TRUE(screen.contains(QRect(report->mapToGlobal(QPoint(0, 0)), report->size())));
            ASSERT_TRUE(buttons.contains("OK"));
            QTest::mouseClick(buttons.value("OK"), Qt::LeftButton);
        });
        page_ui().verify_btn()->click();
        // Without this the test would pass if no box appeared, as the checks inside the function
        // would never run.
        EXPECT_TRUE(report_box.ran());
    }
    // An empty rectangle takes back the test's screen size, which is set for the whole program and
    // would otherwise hold for later tests.
    set_screen_area_for_tests(QRect());
    // All forty lines are still uncoded after two boxes, so closing with OK set off no repair.
    EXPECT_EQ(book.db().query("SELECT COUNT(*) AS n FROM bank_transactions WHERE nominal_code IS NULL")
                  .first().value("n").toInt(), 40);
}

TEST_F(VerificationPageTest, DeletingOrphansAndDuplicatesAsksFirstWithNoAsTheDefault)
{
    book.add_bank_account("Savings", PurchaseBook::savings_account());
    book.add_journal("2025-06-01", {{PurchaseBook::savings_account(), 50.0, 0.0}, {PurchaseBook::current_account(), 0.0, 50.0}},
                     "TRF-20250601100000", "To savings");
    ScriptedUserInteraction ui;
    // The answers are used up in order: the first question gets No and the second Yes.
    ui.answer_no().answer_yes();

    page->fix_orphan_interbank_journals();
    // After No the journal must still be there. Only the second call, with Yes, brings the count
    // to 0.
    EXPECT_EQ(book.count("journal_entries"), 1);
    page->fix_orphan_interbank_journals();
    EXPECT_EQ(book.count("journal_entries"), 0);
    const auto questions = ui.calls_of(Kind::Question);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.first().title, "Fix Orphan Interbank Journals");
    // With No as the default, pressing Enter without reading deletes nothing.
    EXPECT_EQ(questions.first().default_answer, UserInteraction::Answer::No);
    EXPECT_TRUE(questions.first().text.startsWith("Found 1 interbank journal(s) whose bank transaction(s) were deleted."));

    // Clears what was recorded so far, so the message looked for next can come only from the
    // search for duplicates. With none found the page tells the user and asks nothing, as no
    // answer is scripted for it.
    ui.clear();
    page->remove_duplicate_bank_transactions();
    EXPECT_TRUE(ui.saw(Kind::Information, "No Duplicates", "No duplicate bank transactions found."));
}

// Stands apart from the other fixtures because it needs the whole way in: a database file, a login
// and the main window, where the user's rights come from.
class VerificationSessionTest : public ::testing::Test {
protected:
    // Gives the test a data folder of its own, so the database it opens by name is not one that
    // belongs to the person running the tests.
    testing_support::ScopedDataHome data_home;
    testing_support::PageCallLog log;
};

TEST_F(VerificationSessionTest, AReadOnlyUserRepairsNothing)
{
    {
        // The book is prepared and closed before anyone logs in, since the main window opens the
        // file for itself.
        const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
        DatabaseService& db = *opened;
        db.set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
        testing_support::add_user(db, QStringLiteral("viewer"), QStringLiteral("pw-viewer"), QStringLiteral("Read Only"));
        db.execute("INSERT INTO bank_accounts (name, currency) VALUES ('Current', 'GBP')");
        // A line without a nominal code, so that one repair at least would have something to
        // change if it were let through. It names bank account 1, the row stored just before in a
        // new database.
        db.execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount) "
                   "VALUES (1, '2025-02-01', 'Rent', -10)");
        db.close();
    }
    testing_support::ScriptedLogin login;
    // The login is scripted before the window is made, because building the window asks for it.
    login.log_in(QStringLiteral("viewer"), QStringLiteral("pw-viewer"));
    const PageFactory recording = testing_support::recording_page_factory(log);
    MainWindow window([recording](const QString& id, std::shared_ptr<DatabaseService> db, MainWindow* main) -> BasePage* {
        if (id == QLatin1String("reports"))
            return new ReportsPage(std::move(db), main);
        return recording(id, std::move(db), main);
    });
    auto* page = window.pages.get<ReportsPage>(QStringLiteral("reports"));
    ASSERT_NE(page, nullptr);
    // Taken after the window is open, so anything written while logging in and opening the book is
    // already in it.
    const QString before = testing_support::dump_database(*page->db);
    ScriptedUserInteraction ui;

    // The four repairs are called directly, past any button that might be disabled, so the refusal
    // has to come from the methods themselves.
    page->fix_missing_bank_nominal_codes();
    page->fix_orphan_interbank_journals();
    page->fix_missing_receipt_payment_journals();
    page->remove_duplicate_bank_transactions();

    // One message for each repair and no questions before it: the user's rights are checked before
    // anything is searched or asked.
    EXPECT_EQ(ui.messages().size(), 4) << ui.transcript().toStdString();
    for (const auto& message : ui.messages())
        EXPECT_EQ(message.title, QStringLiteral("Access Denied"));
    EXPECT_EQ(testing_support::dump_database(*page->db), before);
}

}  // namespace
