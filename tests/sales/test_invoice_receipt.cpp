/*
 * Checks what a receipt against a sales invoice, and a credit note applied or reversed, leave
 * behind in the invoice, the journals and the bank. Each test starts from a fresh SalesBook, sets
 * up its documents there, calls a service and reads the stored rows back. The rate an invoice was
 * posted at ties both halves together: receipts and credit notes clear debtors at that rate, and a
 * receipt taken at another rate books the difference to account 2044. Where a call must change
 * nothing, the usual check is a database dump before and after it.
 */
#include "ledger/account_lookups.h"
#include "services/sales/credit_note_application.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_receipt.h"
#include "services/sales/invoice_status.h"
#include "support/database_dump.h"
#include "support/sales_book.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::SalesBook;

namespace {


// "account debit credit description" per line, amounts to pennies.
QStringList journal_text(const Records& lines)
{
    // Keeps the lines in the order given, so comparing two lists checks the number and order of
    // the lines as well as their amounts. The two fixed decimals keep binary rounding noise, such
    // as 849.9999999 for 850, out of the comparison.
    QStringList text;
    // The description has to be filled in last. Chained arg calls scan the text built so far, so a
    // description holding something like %3 would otherwise have it replaced by the next value.
    for (const Record& line : lines)
        text << QStringLiteral("%1 %2 %3 %4")
                    .arg(line.value(QStringLiteral("account_code")).toString())
                    .arg(line.value(QStringLiteral("debit")).toDouble(), 0, 'f', 2)
                    .arg(line.value(QStringLiteral("credit")).toDouble(), 0, 'f', 2)
                    .arg(line.value(QStringLiteral("description")).toString());
    return text;
}

// GoogleTest builds a new fixture object for every test, so receipt numbers start at RCP-00001
// again and nothing carries over from one test to the next.
class InvoiceReceiptTest : public ::testing::Test {
protected:
    InvoiceReceiptTest()
    {
        customer = book.add_customer(QStringLiteral("UK1"), QStringLiteral("Albion Ltd"));
        euro_customer = book.add_customer(QStringLiteral("EU1"), QStringLiteral("Rhein GmbH"), QStringLiteral("EUR"));
        bank = book.add_bank_account(QStringLiteral("Current"), SalesBook::current_account());
        // The bank starts at 1000, so a stored running balance shows whether the opening balance
        // was counted: after a receipt of 40 it must read 1040, not 40.
        db().execute(QStringLiteral("UPDATE bank_accounts SET opening_balance = 1000 WHERE id = ?"), {bank});
    }

    DatabaseService& db() { return book.db(); }

    // Stores an invoice with one sales line and posts its journal at the same rate, so the invoice
    // row and the ledger agree: 1000 EUR at 0.85 puts 850.00 on debtors. A currency other than GBP
    // selects the euro customer.
    qint64 posted_invoice(const QString& number, double amount, const QString& currency = QStringLiteral("GBP"),
                          double rate = 1.0)
    {
        const qint64 id = book.add_invoice(number, currency == QLatin1String("GBP") ? customer : euro_customer,
                                           QStringLiteral("2025-03-01"), {{SalesBook::sales(), 1, amount}}, currency,
                                           rate, QStringLiteral("Invoiced"));
        sales::write_invoice_journal(db(), id, rate);
        return id;
    }

    // Builds a receipt request with valid defaults, so a test changes only the field it is about.
    // 05/04/2025 is read day first and stored as 2025-04-05; both numbers are valid months, so a
    // reading the other way round would give 2025-05-04 without an error, and only the checks on
    // the stored date would show it. An empty rate text means the invoice's own rate, and leaving
    // out the bank account means the fixture's bank.
    sales::InvoiceReceiptInput input(qint64 invoice_id, double amount, const QString& rate_text = QString(),
                                     std::optional<qint64> bank_account = std::nullopt)
    {
        sales::InvoiceReceiptInput in;
        in.invoice_id = invoice_id;
        in.bank_account_id = bank_account.value_or(bank);
        in.date_text = QStringLiteral("05/04/2025");
        in.amount = amount;
        in.method = QStringLiteral("Bank Transfer");
        in.rate_text = rate_text;
        return in;
    }

    QString status(qint64 invoice_id) { return book.invoice(invoice_id).value(QStringLiteral("status")).toString(); }

    // Takes the newest row by id, since the date cannot tell lines of the same day apart. With no
    // row at all, value(0) gives an empty record whose amounts read as 0, so a missing bank line
    // fails the amount check instead of crashing the test.
    Record last_bank_line()
    {
        return db().query(QStringLiteral("SELECT * FROM bank_transactions ORDER BY id DESC LIMIT 1")).value(0);
    }

    // Declared before the ids, and complete with its database by the time the constructor body
    // uses it. The ids hold 0 only until that body has run.
    SalesBook book;
    qint64 customer = 0;
    qint64 euro_customer = 0;
    qint64 bank = 0;
};

}  // namespace

// Takes 40 and then 60 against an invoice of 100. The first receipt debits the bank's account
// 5010, credits debtors 5500 and leaves the invoice open; the second brings the sum to 100, which
// turns the status to Paid and sets the paid date from the receipt, not from the clock.
TEST_F(InvoiceReceiptTest, APartReceiptClearsDebtorsAndTheRestSettlesTheInvoice)
{
    const qint64 invoice = posted_invoice(QStringLiteral("INV-00001"), 100.0);
    const sales::InvoiceReceiptResult first = sales::record_invoice_receipt(db(), input(invoice, 40.0));
    ASSERT_TRUE(first.ok) << first.refusal.text.toStdString();
    EXPECT_EQ(first.receipt_number, QStringLiteral("RCP-00001"));
    EXPECT_EQ(first.success_text, QStringLiteral("Receipt RCP-00001 recorded!\nBank transaction created."));
    const Record receipt = db().query(QStringLiteral("SELECT * FROM sales_receipts")).value(0);
    EXPECT_DOUBLE_EQ(receipt.value(QStringLiteral("exchange_rate")).toDouble(), 1.0);
    EXPECT_EQ(receipt.value(QStringLiteral("receipt_date")).toString(), QStringLiteral("2025-04-05"));
    // The journal reference is RCP- put in front of the receipt number, which begins with RCP-
    // itself, hence the doubled prefix. Finding a receipt's journal depends on this exact form,
    // and exactly one entry may carry it.
    const Records journals = db().query(
        QStringLiteral("SELECT description, is_system FROM journal_entries WHERE reference = 'RCP-RCP-00001'"));
    ASSERT_EQ(journals.size(), 1);
    EXPECT_EQ(journals.first().value(QStringLiteral("description")).toString(),
              QStringLiteral("Receipt RCP-00001 - Invoice INV-00001"));
    EXPECT_EQ(journals.first().value(QStringLiteral("is_system")).toInt(), 0);
    EXPECT_EQ(journal_text(book.journal_lines(QStringLiteral("RCP-RCP-00001"))),
              QStringList({QStringLiteral("5010 40.00 0.00 Receipt RCP-00001"),
                           QStringLiteral("5500 0.00 40.00 Receipt against Invoice INV-00001")}));
    // The bank row's nominal code is debtors, the other side of the receipt, and not the bank's
    // own account 5010.
    const Record line = last_bank_line();
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("amount")).toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("balance")).toDouble(), 1040.0);
    EXPECT_EQ(line.value(QStringLiteral("nominal_code")).toString(), SalesBook::debtors());
    EXPECT_EQ(line.value(QStringLiteral("description")).toString(), QStringLiteral("Receipt RCP-00001 - Invoice INV-00001"));
    // A part receipt takes the status the one rule gives.
    EXPECT_EQ(status(invoice), QStringLiteral("Partially Paid"));
    EXPECT_EQ(first.activity_description,
              QStringLiteral("Payment of £40.00 (GBP) received via Bank Transfer - Bank: Current - GBP, Receipt: RCP-00001"));

    // The outstanding amount comes from the receipts already stored: 100 - 40 = 60. Receiving
    // exactly what the form offers has to close the invoice without a remainder.
    EXPECT_DOUBLE_EQ(sales::load_invoice_receipt_form(db(), invoice).outstanding, 60.0);
    ASSERT_TRUE(sales::record_invoice_receipt(db(), input(invoice, 60.0)).ok);
    EXPECT_EQ(status(invoice), QStringLiteral("Paid"));
    EXPECT_EQ(book.invoice(invoice).value(QStringLiteral("paid_date")).toString(), QStringLiteral("2025-04-05"));
}

TEST_F(InvoiceReceiptTest, AForeignReceiptClearsDebtorsAtThePostingRateAndBooksTheDifference)
{
    // The dollar rate is dated four days before the receipt of 2025-04-05, so the third-currency
    // case also shows that the lookup falls back to an earlier rate when the day itself has none.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-04-01"), 0.8);
    const qint64 euro_bank = book.add_bank_account(QStringLiteral("Euro"), SalesBook::savings_account(), QStringLiteral("EUR"));
    const qint64 dollar_bank =
        book.add_bank_account(QStringLiteral("Dollar"), SalesBook::dollar_account(), QStringLiteral("USD"));
    // The bank amount is in the bank account's own currency while the journal stays in sterling:
    // the euro account shows 1000.00 beside a journal debit of 860.00, and the dollar account 860
    // / 0.8 = 1075.00. In the last row the description must run straight from the invoice number
    // to the rate, and the message must stop after the bank sentence, so a stray difference of
    // 0.00 would be noticed.
    const struct {
        const char* rate;
        qint64 bank;
        QStringList journal;
        double bank_amount;
        const char* description_end;
        const char* message_end;
    } cases[] = {
        {"0.86", bank,
         {"5010 860.00 0.00 Receipt RCP-00001", "5500 0.00 850.00 Receipt against Invoice INV-00001",
          "2044 0.00 10.00 FX Gain on Receipt RCP-00001"},
         860.0, " [FX Gain: 10.00] [Rate: 0.8600]", "Bank transaction created.\n\nFX Gain: £10.00"},
        {"0.84", bank,
         {"5010 840.00 0.00 Receipt RCP-00001", "5500 0.00 850.00 Receipt against Invoice INV-00001",
          "2044 10.00 0.00 FX Loss on Receipt RCP-00001"},
         840.0, " [FX Loss: 10.00] [Rate: 0.8400]", "Bank transaction created.\n\nFX Loss: £10.00"},
        {"0.86", euro_bank,
         {"5020 860.00 0.00 Receipt RCP-00001", "5500 0.00 850.00 Receipt against Invoice INV-00001",
          "2044 0.00 10.00 FX Gain on Receipt RCP-00001"},
         1000.0, " [FX Gain: 10.00] [Rate: 0.8600]", "FX Gain: £10.00"},
        // A third currency: the home amount over that currency's rate of the day.
        {"0.86", dollar_bank,
         {"5030 860.00 0.00 Receipt RCP-00001", "5500 0.00 850.00 Receipt against Invoice INV-00001",
          "2044 0.00 10.00 FX Gain on Receipt RCP-00001"},
         1075.0, " [FX Gain: 10.00] [Rate: 0.8600]", "FX Gain: £10.00"},
        // An empty field: the invoice's rate, no difference.
        {"", bank,
         {"5010 850.00 0.00 Receipt RCP-00001", "5500 0.00 850.00 Receipt against Invoice INV-00001"},
         850.0, " - Invoice INV-00001 [Rate: 0.8500]", "Bank transaction created."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " into bank " + std::to_string(c.bank));
        // Each case expects the numbers RCP-00001 and INV-00001 again, so the previous case has to
        // be cleared away first. Receipts and invoice lines go before the invoice they point at. A
        // receipt left behind would push the next number up, and a journal left behind would add
        // its lines to the comparison.
        db().execute(QStringLiteral("DELETE FROM sales_receipts"));
        db().execute(QStringLiteral("DELETE FROM bank_transactions"));
        db().delete_journals_for_reference(QStringLiteral("RCP-RCP-00001"));
        db().execute(QStringLiteral("DELETE FROM sales_invoice_lines"));
        db().execute(QStringLiteral("DELETE FROM sales_invoices"));
        db().delete_journals_for_reference(QStringLiteral("INV-00001"));
        const qint64 invoice = posted_invoice(QStringLiteral("INV-00001"), 1000.0, QStringLiteral("EUR"), 0.85);

        const sales::InvoiceReceiptResult result =
            sales::record_invoice_receipt(db(), input(invoice, 1000.0, QString::fromLatin1(c.rate), c.bank));
        ASSERT_TRUE(result.ok) << result.refusal.text.toStdString();
        EXPECT_EQ(journal_text(book.journal_lines(QStringLiteral("RCP-RCP-00001"))), c.journal);
        const Record line = last_bank_line();
        EXPECT_DOUBLE_EQ(line.value(QStringLiteral("amount")).toDouble(), c.bank_amount);
        EXPECT_TRUE(line.value(QStringLiteral("description")).toString().endsWith(QString::fromLatin1(c.description_end)))
            << line.value(QStringLiteral("description")).toString().toStdString();
        // The expected messages hold a pound sign, which takes two bytes in UTF-8. Reading them
        // with fromLatin1, as is done for the plain ASCII descriptions, would turn it into two
        // characters and the ending would not match.
        EXPECT_TRUE(result.success_text.endsWith(QString::fromUtf8(c.message_end))) << result.success_text.toStdString();
        EXPECT_EQ(status(invoice), QStringLiteral("Paid"));
    }
}

// Receiving against a draft posts the invoice journal first, so that there is a debt to clear:
// debtors get the full 100.00, not the 20.00 received. The line of 30.00 without an account goes
// to suspense, 2045, with a mark in its description.
TEST_F(InvoiceReceiptTest, ADraftIsPostedOnceBeforeItsReceipt)
{
    const qint64 draft = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2025-03-01"),
                                          {{SalesBook::sales(), 1, 70.0}, {QString(), 1, 30.0}});
    ASSERT_TRUE(sales::record_invoice_receipt(db(), input(draft, 20.0)).ok);
    EXPECT_EQ(status(draft), QStringLiteral("Partially Paid"));
    EXPECT_EQ(journal_text(book.journal_lines(QStringLiteral("INV-00001"))),
              QStringList({QStringLiteral("5500 100.00 0.00 Debtor: INV-00001"),
                           QStringLiteral("1000 0.00 70.00 Revenue: INV-00001"),
                           QStringLiteral("2045 0.00 30.00 Revenue: INV-00001 [Suspense]")}));

    // A draft that already has its journal gets no second one.
    const qint64 posted_draft = book.add_invoice(QStringLiteral("INV-00002"), customer, QStringLiteral("2025-03-01"),
                                                 {{SalesBook::sales(), 1, 50.0}});
    // The journal exists although the receipt still finds a draft, so the status alone cannot
    // decide whether to post; the existing journal has to count. A second one would double the
    // debt of 50.00 and leave 50.00 open on a paid invoice.
    sales::write_invoice_journal(db(), posted_draft, 1.0);
    ASSERT_TRUE(sales::record_invoice_receipt(db(), input(posted_draft, 50.0)).ok);
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00002")), 1);
    EXPECT_EQ(status(posted_draft), QStringLiteral("Paid"));
}

// A receipt leaves both a journal and a bank row, and the ledger may count only one of them: the
// bank account must rise by 70.00, not 140.00. The note of 30 lowers what can still be received to
// 100 - 30 = 70, while the draft note of 20 leaves it alone.
TEST_F(InvoiceReceiptTest, AReceiptMovesBankAndDebtorsOnceAndCountedNotesCapTheOutstanding)
{
    const qint64 invoice = posted_invoice(QStringLiteral("INV-00001"), 100.0);
    book.add_credit_note(invoice, QStringLiteral("CN-00001"), QStringLiteral("2025-03-02"), 30.0);
    book.add_credit_note(invoice, QStringLiteral("CN-00002"), QStringLiteral("2025-03-02"), 20.0, QStringLiteral("Draft"));
    EXPECT_DOUBLE_EQ(sales::load_invoice_receipt_form(db(), invoice).outstanding, 70.0);

    // Balances are compared as differences, since the book already holds the posted invoice when
    // the receipt comes in.
    const QMap<QString, double> before = testing_support::rounded_balances(db());
    ASSERT_TRUE(sales::record_invoice_receipt(db(), input(invoice, 70.0)).ok);
    QMap<QString, double> after = testing_support::rounded_balances(db());
    EXPECT_NEAR(after.value(SalesBook::current_account()) - before.value(SalesBook::current_account()), 70.0, 0.001);
    EXPECT_NEAR(after.value(SalesBook::debtors()) - before.value(SalesBook::debtors()), -70.0, 0.001);
    // 70 received and 30 credited settle the invoice together, so the status names both instead of
    // plain Paid.
    EXPECT_EQ(status(invoice), QStringLiteral("Paid/CN"));
}

// Foreseen refusals come back in the result, while a failing bank insert leaves the call as a
// DatabaseError, so a caller has to deal with both. Either way the database must be unchanged
// afterwards.
TEST_F(InvoiceReceiptTest, EveryRefusalAndAFailedBankLineLeaveTheBookAsItWas)
{
    const qint64 invoice = posted_invoice(QStringLiteral("INV-00001"), 1000.0, QStringLiteral("EUR"), 0.85);
    const qint64 locked_draft = book.add_invoice(QStringLiteral("INV-00002"), customer, QStringLiteral("2024-06-01"),
                                                 {{SalesBook::sales(), 1, 10.0}});
    // The year is closed after the 2024 draft is stored and before the dump is taken, so the
    // closing is not mistaken for a change made by a receipt.
    book.close_year(QStringLiteral("2024-12-31"));
    const qint64 no_code_bank = book.add_bank_account(QStringLiteral("Petty"), QString());
    // Writes NULL directly, so the case does not depend on how the book stores the empty code it
    // was given.
    db().execute(QStringLiteral("UPDATE bank_accounts SET coa_code = NULL WHERE id = ?"), {no_code_bank});

    struct Case {
        const char* name;
        sales::InvoiceReceiptInput in;
        const char* title;
        const char* text_start;
    };
    sales::InvoiceReceiptInput no_bank = input(invoice, 10.0);
    no_bank.bank_account_id.reset();
    sales::InvoiceReceiptInput bad_date = input(invoice, 10.0);
    bad_date.date_text = QStringLiteral("31/02/2025");
    sales::InvoiceReceiptInput closed_date = input(invoice, 10.0);
    closed_date.date_text = QStringLiteral("31/12/2024");
    // Each input breaks one rule and keeps the rest valid, so the title and text show which check
    // answered. 31/12/2024 is the closing date itself and counts as locked. The locked draft has
    // an open receipt date, 05/04/2025; it is refused because the receipt would first have to post
    // the invoice on 2024-06-01.
    const Case cases[] = {
        {"no bank", no_bank, "Error", "Please select a bank account."},
        {"bad date", bad_date, "Invalid Date", "Please enter a valid date in dd/mm/yyyy format."},
        {"closed receipt date", closed_date, "Period Locked", "Receipt date falls in a locked period."},
        {"closed invoice to post", input(locked_draft, 5.0), "Period Locked", "Invoice date falls in a locked period"},
        {"bank without code", input(invoice, 10.0, QString(), no_code_bank), "Error",
         "Bank account Petty has no chart-of-accounts code, so the receipt cannot be posted."},
    };
    const QString dump = testing_support::dump_database(db());
    for (const Case& c : cases) {
        const sales::InvoiceReceiptResult result = sales::record_invoice_receipt(db(), c.in);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.refusal.title, QString::fromLatin1(c.title)) << c.name;
        EXPECT_TRUE(result.refusal.text.startsWith(QString::fromLatin1(c.text_start)))
            << c.name << ": " << result.refusal.text.toStdString();
        EXPECT_EQ(testing_support::dump_database(db()), dump) << c.name;
    }

    // A difference with nowhere to go.
    db().execute(QStringLiteral("UPDATE journal_entry_lines SET account_code = '2000' WHERE account_code = '2044'"));
    book.remove_account(SalesBook::fx());
    const QString without_fx = testing_support::dump_database(db());
    // Ten euros at 0.86 come to 8.60 against 8.50 on debtors, so 0.10 needs an account and there
    // is none. The receipt is given up as a whole rather than posted without its difference.
    const sales::InvoiceReceiptResult no_fx = sales::record_invoice_receipt(db(), input(invoice, 10.0, QStringLiteral("0.86")));
    EXPECT_EQ(no_fx.refusal.text, QStringLiteral("Failed to record receipt:\nAccount 2044 is missing from the chart of accounts."));
    EXPECT_EQ(testing_support::dump_database(db()), without_fx);

    // Makes the bank insert itself fail, after the input has passed the checks. Whatever the call
    // wrote before that point has to be rolled back. A new dump is needed because the trigger is a
    // change to the database too.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_bank_line BEFORE INSERT ON bank_transactions "
                                "BEGIN SELECT RAISE(ABORT, 'bank line refused'); END"));
    const QString with_trigger = testing_support::dump_database(db());
    // No rate is given, so the invoice's 0.85 applies and no difference arises. With 0.86 the
    // missing account 2044 would get in the way, and the failing bank insert would not be what is
    // tested.
    EXPECT_THROW(sales::record_invoice_receipt(db(), input(invoice, 10.0)), DatabaseError);
    EXPECT_EQ(testing_support::dump_database(db()), with_trigger);
}

// 2044 wins while it exists; after that the search goes by name. 2050 has the lowest code but is
// passed over, being the one added with false, and 2051 comes back ahead of 2052. With nothing
// suitable the result is empty, which a caller must check before posting. Comparing with QString()
// accepts a null and an empty string alike.
TEST(RealisedExchangeAccount, Is2044ElseTheFirstActiveAccountNamedForExchangeElseNone)
{
    SalesBook book;
    EXPECT_EQ(find_realised_exchange_account(book.db()), QStringLiteral("2044"));
    book.remove_account(SalesBook::fx());
    EXPECT_EQ(find_realised_exchange_account(book.db()), QString());
    book.add_account(QStringLiteral("2050"), QStringLiteral("Currency Gains"), QStringLiteral("Admin Expenses"), false);
    book.add_account(QStringLiteral("2051"), QStringLiteral("FX gain account"), QStringLiteral("Admin Expenses"));
    book.add_account(QStringLiteral("2052"), QStringLiteral("Foreign Exchange"), QStringLiteral("Admin Expenses"));
    EXPECT_EQ(find_realised_exchange_account(book.db()), QStringLiteral("2051"));
}

// ---- Credit notes ------------------------------------------------------------------------------

namespace {

class CreditNoteTest : public InvoiceReceiptTest {
protected:
    // A note against the invoice with lines of (account, total); an empty account stores none.
    qint64 note(qint64 invoice_id, const QString& number, const QVector<QPair<QString, double>>& lines,
                const QString& status = QStringLiteral("Draft"), const QString& currency = QStringLiteral("GBP"),
                const QString& date = QStringLiteral("2025-03-10"))
    {
        // The note's total is the sum of its lines, so header and lines agree and the journal can
        // balance. A test that wants them apart has to change a line afterwards.
        double total = 0.0;
        for (const auto& line : lines)
            total += line.second;
        const qint64 id = book.add_credit_note(invoice_id, number, date, total, status, currency);
        // The subtotal is set to the full total, so the lines account for the whole note.
        db().execute(QStringLiteral("UPDATE sales_credit_notes SET subtotal = ? WHERE id = ?"), {total, id});
        for (const auto& line : lines)
            db().execute(QStringLiteral("INSERT INTO sales_credit_note_lines (credit_note_id, description, quantity, "
                                        "unit_price, total, account_code) VALUES (?, 'Returned', 1, ?, ?, ?)"),
                         {id, line.second, line.second, line.first.isEmpty() ? QVariant() : QVariant(line.first)});
        return id;
    }

    QString note_status(qint64 id)
    {
        return db().query(QStringLiteral("SELECT status FROM sales_credit_notes WHERE id = ?"), {id})
            .value(0)
            .value(QStringLiteral("status"))
            .toString();
    }

    void receive(qint64 invoice_id, double amount)
    {
        // The number comes from the rows already stored: the first receipt is RCP-1, the next
        // RCP-2. This holds as long as no test deletes a receipt in between, since a lower count
        // would hand out a used number again.
        book.add_receipt(invoice_id, QStringLiteral("RCP-%1").arg(book.count(QStringLiteral("sales_receipts")) + 1),
                         QStringLiteral("2025-03-05"), amount);
    }
};

}  // namespace

// The note is worth 50 EUR. At the invoice's posting rate of 0.80 it credits debtors with 40.00,
// split into 24.00 for the line of 30 and 16.00 for the line of 20. The rate of 0.90 on the note's
// own date would give 45.00 and take more off debtors than the invoice put there for those 50 EUR.
TEST_F(CreditNoteTest, TheJournalTakesTheInvoicesPostingRateAndSendsUncodedLinesToTheFirstIncomeAccount)
{
    const qint64 invoice = posted_invoice(QStringLiteral("INV-00001"), 100.0, QStringLiteral("EUR"), 0.80);
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-03-10"), 0.90);
    const qint64 id = note(invoice, QStringLiteral("CN-00001"), {{SalesBook::other_income(), 30.0}, {QString(), 20.0}},
                           QStringLiteral("Draft"), QStringLiteral("EUR"));
    // The second run must report success and still leave one journal, so repeating the call is
    // harmless to the ledger.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const sales::CreditNoteJournalResult result =
            sales::_create_credit_note_journal_entries(db(), id, 50.0, invoice, QStringLiteral("2025-03-10"));
        EXPECT_TRUE(result.written) << result.error.toStdString();
    }
    EXPECT_EQ(book.journal_count(QStringLiteral("CN-00001")), 1);
    EXPECT_EQ(journal_text(book.journal_lines(QStringLiteral("CN-00001"))),
              QStringList({QStringLiteral("5500 0.00 40.00 Credit Note: CN-00001"),
                           QStringLiteral("1100 24.00 0.00 Revenue Reversal: CN-00001"),
                           QStringLiteral("1000 16.00 0.00 Revenue Reversal: CN-00001")}));

    // In sterling the amounts pass through unchanged, and each account gets its own debit: 60.00
    // and 40.00 against one credit of 100.00.
    const qint64 home = posted_invoice(QStringLiteral("INV-00002"), 100.0);
    const qint64 two_accounts = note(home, QStringLiteral("CN-00002"),
                                     {{SalesBook::sales(), 60.0}, {SalesBook::other_income(), 40.0}});
    ASSERT_TRUE(sales::_create_credit_note_journal_entries(db(), two_accounts, 100.0, home, QStringLiteral("2025-03-10"))
                    .written);
    EXPECT_EQ(journal_text(book.journal_lines(QStringLiteral("CN-00002"))),
              QStringList({QStringLiteral("5500 0.00 100.00 Credit Note: CN-00002"),
                           QStringLiteral("1000 60.00 0.00 Revenue Reversal: CN-00002"),
                           QStringLiteral("1100 40.00 0.00 Revenue Reversal: CN-00002")}));
}

// The lines are raised to 80 while the note still credits 50, so debits exceed credits by 30. The
// call reports this in its error text, and the journal written before must survive: losing it
// would leave the note without a posting.
TEST_F(CreditNoteTest, AJournalThatCannotBalanceIsNotWrittenAndTheOldOneStays)
{
    const qint64 invoice = posted_invoice(QStringLiteral("INV-00001"), 100.0);
    const qint64 id = note(invoice, QStringLiteral("CN-00001"), {{SalesBook::sales(), 50.0}});
    ASSERT_TRUE(sales::_create_credit_note_journal_entries(db(), id, 50.0, invoice, QStringLiteral("2025-03-10")).written);
    // Lines worth more than the note credits: debits above the credit have no adjustment.
    db().execute(QStringLiteral("UPDATE sales_credit_note_lines SET total = 80 WHERE credit_note_id = ?"), {id});
    const sales::CreditNoteJournalResult result =
        sales::_create_credit_note_journal_entries(db(), id, 50.0, invoice, QStringLiteral("2025-03-10"));
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error, QStringLiteral("Credit note CN-00001 journal does not balance: Debits: 80.00, Credits: 50.00"));
    EXPECT_EQ(journal_text(book.journal_lines(QStringLiteral("CN-00001"))),
              QStringList({QStringLiteral("5500 0.00 50.00 Credit Note: CN-00001"),
                           QStringLiteral("1000 50.00 0.00 Revenue Reversal: CN-00001")}));
}

// 60 received and 40 credited make up the 100 of the first invoice, hence Paid/CN. The second has
// 40 credited and nothing received, hence Partially Credited. A note that is already Applied is
// turned away, so its credit cannot be taken twice.
TEST_F(CreditNoteTest, ApplyingWritesTheJournalThenStoresTheInvoicesStatusByTheRule)
{
    const qint64 paid_part = posted_invoice(QStringLiteral("INV-00001"), 100.0);
    receive(paid_part, 60.0);
    const qint64 reversed = note(paid_part, QStringLiteral("CN-00001"), {{SalesBook::sales(), 40.0}}, QStringLiteral("Reversed"));
    const qint64 first = note(paid_part, QStringLiteral("CN-00002"), {{SalesBook::sales(), 40.0}});
    sales::CreditNoteOutcome outcome = sales::apply_credit_note_to_invoice(db(), first, paid_part);
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(outcome.message.text,
              QStringLiteral("Credit note CN-00002 applied to invoice INV-00001!\nInvoice status updated to Paid/CN."));
    EXPECT_EQ(status(paid_part), QStringLiteral("Paid/CN"));
    EXPECT_EQ(note_status(first), QStringLiteral("Applied"));
    EXPECT_EQ(note_status(reversed), QStringLiteral("Reversed")) << "a reversed sibling is not counted, nor changed";

    outcome = sales::apply_credit_note_to_invoice(db(), first, paid_part);
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(outcome.message.text, QStringLiteral("This credit note is already Applied."));

    const qint64 unpaid = posted_invoice(QStringLiteral("INV-00002"), 100.0);
    const qint64 second = note(unpaid, QStringLiteral("CN-00003"), {{SalesBook::sales(), 40.0}});
    outcome = sales::apply_credit_note_to_invoice(db(), second, unpaid);
    EXPECT_EQ(outcome.message.text, QStringLiteral("Credit note CN-00003 applied to invoice INV-00002!\n"
                                                   "Invoice status updated to Partially Credited."));
    EXPECT_EQ(status(unpaid), QStringLiteral("Partially Credited"));

    EXPECT_EQ(sales::apply_credit_note_to_invoice(db(), std::nullopt, unpaid).message.text,
              QStringLiteral("Credit note ID not found."));
    // This note is Applied by now, yet the answer is about the missing invoice, so the link is
    // checked before the note's status.
    EXPECT_EQ(sales::apply_credit_note_to_invoice(db(), second, std::nullopt).message.text,
              QStringLiteral("This credit note is not linked to an invoice."));
}

// The first note is dated in the closed year although its invoice is not, so the note's own date
// decides. The second meets a chart without a recognisable debtors account and must stay a draft.
TEST_F(CreditNoteTest, ApplyingWithoutDebtorsOrInAClosedPeriodChangesNothing)
{
    const qint64 invoice = posted_invoice(QStringLiteral("INV-00001"), 40.0);
    const qint64 id = note(invoice, QStringLiteral("CN-00001"), {{SalesBook::sales(), 40.0}});
    const qint64 old = note(invoice, QStringLiteral("CN-00002"), {{SalesBook::sales(), 10.0}}, QStringLiteral("Draft"),
                            QStringLiteral("GBP"), QStringLiteral("2024-05-01"));
    book.close_year(QStringLiteral("2024-12-31"));
    QString dump = testing_support::dump_database(db());
    sales::CreditNoteOutcome outcome = sales::apply_credit_note_to_invoice(db(), old, invoice);
    EXPECT_EQ(outcome.message.title, QStringLiteral("Period Locked"));
    EXPECT_TRUE(outcome.message.text.startsWith(QStringLiteral("Credit note date falls in a locked period.")));
    EXPECT_EQ(testing_support::dump_database(db()), dump);

    // Only the name changes and the code 5500 stays, which is enough to make the journal fail: the
    // account is found by its name. The dump is taken again because this update alters the
    // database.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Customers' WHERE code = ?"), {SalesBook::debtors()});
    dump = testing_support::dump_database(db());
    outcome = sales::apply_credit_note_to_invoice(db(), id, invoice);
    EXPECT_FALSE(outcome.changed);
    EXPECT_EQ(outcome.message.text,
              QStringLiteral("Failed to create journal entries for credit note CN-00001.\n\nError: Unknown error\n\n"
                             "Credit note will remain as Draft. Please check and try again.\n"
                             "Check the console for more details."));
    EXPECT_EQ(testing_support::dump_database(db()), dump);
}

// Each case applies a note of 50 to an invoice of 100, overwrites the stored status and then
// reverses the note. With 30 received the result is Partially Paid, with another note of 50 still
// applied it is Partially Credited, and with nothing left it is Invoiced. An Overdue invoice with
// nothing against it stays Overdue, so the stored status still matters there.
TEST_F(CreditNoteTest, ReversingWorksTheStatusOutFromWhatStillStandsAgainstTheInvoice)
{
    const struct {
        const char* stored;
        double received;
        double other_note;  // another applied note of the invoice, 0 for none
        const char* restored;
    } cases[] = {
        {"Credited", 0.0, 0.0, "Invoiced"},
        {"Paid/CN", 100.0, 0.0, "Paid"},
        {"Partially Paid/CN", 30.0, 0.0, "Partially Paid"},
        {"Partially Credited", 0.0, 0.0, "Invoiced"},
        {"Credited", 0.0, 50.0, "Partially Credited"},
        {"Overdue", 0.0, 0.0, "Overdue"},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        // Pads the counter to five digits, INV-00001, INV-00002 and so on. Cases are not cleared
        // away between rounds, so each needs its own invoice and note numbers.
        const QString number = QStringLiteral("INV-%1").arg(n, 5, 10, QLatin1Char('0'));
        const qint64 invoice = posted_invoice(number, 100.0);
        if (c.received > 0)
            receive(invoice, c.received);
        if (c.other_note > 0)
            note(invoice, QStringLiteral("CN-%1A").arg(n), {{SalesBook::sales(), c.other_note}}, QStringLiteral("Applied"));
        const qint64 id = note(invoice, QStringLiteral("CN-%1B").arg(n), {{SalesBook::sales(), 50.0}});
        // This must succeed even where 100 has already been received on an invoice of 100;
        // otherwise the Paid/CN case could not be set up.
        ASSERT_TRUE(sales::apply_credit_note_to_invoice(db(), id, invoice).changed);
        // Puts the status under test in place of the one that applying has just stored, so the
        // reversal can be tried from a chosen starting point.
        db().execute(QStringLiteral("UPDATE sales_invoices SET status = ? WHERE id = ?"),
                     {QString::fromLatin1(c.stored), invoice});

        const sales::CreditNoteOutcome outcome = sales::reverse_credit_note(db(), id, invoice);
        EXPECT_EQ(status(invoice), QString::fromLatin1(c.restored)) << c.stored << " " << c.received;
        EXPECT_EQ(note_status(id), QStringLiteral("Reversed"));
        EXPECT_EQ(book.journal_count(QStringLiteral("CN-%1B").arg(n)), 0);
        EXPECT_EQ(outcome.message.title, QStringLiteral("Credit Note Reversed"));
        EXPECT_EQ(outcome.message.text, QStringLiteral("Credit note CN-%1B has been reversed.\n\nInvoice ").arg(n) + number +
                                            QStringLiteral(" status restored to: ") + QString::fromLatin1(c.restored) +
                                            QStringLiteral("\nCredit note status changed to: Reversed\nJournal entries "
                                                           "have been deleted."));
    }
}
