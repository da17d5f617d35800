// Trade Debtors always equals the open balances of the posted invoices at their posting rates,
// whatever clears them, in whatever currency, and whatever is edited afterwards.
#include "ledger/ledger.h"
#include "services/sales/credit_note_application.h"
#include "services/sales/credit_note_entry.h"
#include "services/sales/customer_receipts.h"
#include "services/sales/customer_statement.h"
#include "services/sales/debtors_report.h"
#include "services/sales/invoice_document.h"
#include "services/sales/invoice_entry.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_receipt.h"
#include "support/control_accounts.h"
#include "support/database_dump.h"
#include "support/line_grid_driver.h"
#include "support/sales_book.h"
#include "support/sales_dialogs_driver.h"
#include "support/scripted_user_interaction.h"
#include "windows/sales_ledger/credit_note_dialog.h"
#include "windows/sales_ledger/invoice_dialog.h"
#include "windows/trade_ledgers/line_grid.h"

#include <QLabel>

#include <gtest/gtest.h>

using testing_support::SalesBook;
using testing_support::LineGridDriver;
using Dialogs = testing_support::SalesDialogsDriver;
using testing_support::ScriptedUserInteraction;

namespace {

// Public, so that the cases of a table can build their books through it.
class DebtorsControlTest : public ::testing::Test {
public:
    // Gives each test a pound customer, a euro customer and a bank account for each currency. The
    // one euro rate, 0.8621 from 1 March 2025, is the one the euro invoices are posted at, so a
    // test that needs another rate adds it or types it with the receipt.
    DebtorsControlTest()
    {
        customer = book.add_customer(QStringLiteral("UK1"), QStringLiteral("Albion Ltd"));
        euro_customer = book.add_customer(QStringLiteral("EU1"), QStringLiteral("Rhein GmbH"), QStringLiteral("EUR"));
        // The totals and messages expected further down are compared letter for letter with the €
        // sign in them, so the currency has to carry that symbol before a dialog is opened.
        db().execute(QStringLiteral("UPDATE currencies SET symbol = '€' WHERE code = 'EUR'"));
        bank = book.add_bank_account(QStringLiteral("Current"), SalesBook::current_account());
        euro_bank = book.add_bank_account(QStringLiteral("Euro"), SalesBook::savings_account(), QStringLiteral("EUR"));
        book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-03-01"), 0.8621);
    }

    DatabaseService& db() { return book.db(); }

    // An invoice sent and posted on 1 March: one line of `amount` on Sales.
    qint64 posted_invoice(const QString& number, double amount, bool euro = false)
    {
        // The rate goes in twice, once on the invoice record and once into the journal. Both have
        // to be the same figure, since the control check sets the open balance of the invoice
        // against what the journal put on Trade Debtors.
        const qint64 id = book.add_invoice(number, euro ? euro_customer : customer, QStringLiteral("2025-03-01"),
                                           {{SalesBook::sales(), 1, amount}}, euro ? QStringLiteral("EUR") : QStringLiteral("GBP"),
                                           euro ? 0.8621 : 1.0, QStringLiteral("Invoiced"));
        sales::write_invoice_journal(db(), id, euro ? 0.8621 : 1.0);
        return id;
    }

    // Takes the date as a user types it, day first, unlike the bulk receipt, which is given an ISO
    // date. Without `into` the money goes to the pound account, whatever the currency of the
    // invoice. An empty rate text means that no rate was typed.
    sales::InvoiceReceiptResult receive(qint64 invoice, double amount, const QString& date = QStringLiteral("05/04/2025"),
                                        const QString& rate = QString(), std::optional<qint64> into = std::nullopt)
    {
        sales::InvoiceReceiptInput in;
        in.invoice_id = invoice;
        in.bank_account_id = into.value_or(bank);
        in.date_text = date;
        in.amount = amount;
        in.method = QStringLiteral("Bank Transfer");
        in.rate_text = rate;
        return sales::record_invoice_receipt(db(), in);
    }

    // The customer is read back from the invoice, so the same helper serves pound and euro
    // invoices. Its default date, 10 April, falls after the default receipt date of 5 April; the
    // paid date expected of a receipt followed by a credit note rests on that order.
    sales::CreditNoteSaveResult credit(qint64 invoice, double quantity, double price,
                                       const QString& date = QStringLiteral("10/04/2025"))
    {
        sales::CreditNoteInput in;
        in.customer_id = book.invoice(invoice).value(QStringLiteral("customer_id")).toLongLong();
        in.invoice_id = invoice;
        in.credit_note_date = date;
        in.reason = QStringLiteral("Returned");
        in.lines = {{std::nullopt, SalesBook::sales(), QString(), QStringLiteral("Returned goods"), quantity, price}};
        return sales::save_credit_note(db(), in, QStringLiteral("System"));
    }

    // The far end date takes in every posting, whatever its date. Debits count as positive: money
    // owed by customers shows above zero, and an exchange gain shows below it.
    double balance(const QString& account) { return LedgerEngine(db()).get_account_balance(account, "9999-12-31"); }
    QString status(qint64 invoice) { return book.invoice(invoice).value(QStringLiteral("status")).toString(); }

    // A mismatch is recorded under the name of the step and the test carries on, so a table of
    // cases reports each case that disagrees.
    void expect_books_agree(const char* step) { EXPECT_TRUE(testing_support::control_accounts_agree(db())) << step; }

    // Google Test builds a new fixture for each test, so each starts from its own book. The cases
    // of a table inside one test share that book, which is why they use different invoice numbers
    // or compare balances before and after.
    SalesBook book;
    qint64 customer = 0;
    qint64 euro_customer = 0;
    qint64 bank = 0;
    qint64 euro_bank = 0;
};

}  // namespace

TEST_F(DebtorsControlTest, ABulkReceiptClearsAForeignInvoiceAtItsPostingRate)
{
    // €1,000 posted at 0.8621 (£862.10) and received on a day of another rate.
    const struct {
        const char* name;
        const char* amount;
        double day_rate;
        // The bank takes the euros at the rate of the day while debtors are cleared at 0.8621, and
        // the gap goes to exchange. In full at 0.90: 900.00 - 862.10 is a gain of 37.90, so
        // -37.90. At 0.80: 862.10 - 800.00 is a loss of 62.10. In part: 360.00 - 344.84 is a gain
        // of 15.16.
        double exchange;  // 2044, debit positive
        const char* status;
    } cases[] = {
        {"in full at a higher rate", "€1,000.00", 0.90, -37.90, "Paid"},
        {"in full at a lower rate", "€1,000.00", 0.80, 62.10, "Paid"},
        {"in part", "€400.00", 0.90, -15.16, "Partially Paid"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // The exchange account still holds the differences of the earlier cases, so only its
        // movement can be compared.
        const double before = balance(SalesBook::fx());
        // Each case has its own day in April, so the rate in force on that day is the one just
        // added and not that of the case before.
        book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-04-0%1").arg(n), c.day_rate);
        const qint64 invoice = posted_invoice(QStringLiteral("INV-0000%1").arg(n), 1000.0, true);
        // The amount is passed as text with its currency sign and thousands comma, so reading it
        // is part of what is tested.
        const sales::BulkReceiptResult result =
            sales::record_bulk_receipt(db(), QStringLiteral("2025-04-0%1").arg(n), euro_bank, {{invoice, c.amount}});
        ASSERT_EQ(result.recorded, 1) << result.failures.join(' ').toStdString();
        EXPECT_EQ(status(invoice), QString::fromLatin1(c.status));
        EXPECT_NEAR(balance(SalesBook::fx()) - before, c.exchange, 0.001);
        expect_books_agree(c.name);
    }
}

TEST_F(DebtorsControlTest, AReceiptDatedBeforeItsInvoiceIsRefused)
{
    // Dated 1 March, so 28 February is the nearest day that must be refused.
    const qint64 invoice = posted_invoice(QStringLiteral("INV-00001"), 100.0);
    const QString before = testing_support::dump_database(db());

    // The two ways of booking report a refusal differently. The bulk one counts what it recorded
    // and lists a message for each failure; the single one returns a refusal with a title. Both
    // are tried on the same invoice.
    const sales::BulkReceiptResult bulk =
        sales::record_bulk_receipt(db(), QStringLiteral("2025-02-28"), bank, {{invoice, QStringLiteral("£100.00")}});
    EXPECT_EQ(bulk.recorded, 0);
    ASSERT_EQ(bulk.failures.size(), 1);
    EXPECT_TRUE(bulk.failures.first().contains(QStringLiteral("cannot be before the date of invoice INV-00001 (01/03/2025)")))
        << bulk.failures.first().toStdString();

    const sales::InvoiceReceiptResult single = receive(invoice, 100.0, QStringLiteral("28/02/2025"));
    EXPECT_FALSE(single.ok);
    EXPECT_EQ(single.refusal.title, QStringLiteral("Invalid Date"));
    // One comparison covers both attempts: neither may leave a row behind, not even a receipt
    // without its journal.
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(DebtorsControlTest, AnEditedInvoiceKeepsTheRateWhatClearedItClearedAt)
{
    // Dated 5 March, posted at 0.8621 of 1 March; then 0.90 is typed for 3 March.
    const struct {
        const char* name;
        bool posted;
        bool cleared;
        // Posting is what holds the rate, not the receipts: the second case has nothing against it
        // and still keeps 0.8621. The draft has no journal to agree with, so saving it takes the
        // newest rate by its own date, the 0.90 of 3 March.
        double rate_after_edit;
    } cases[] = {
        {"part paid and credited", true, true, 0.8621},
        {"posted, nothing against it", true, false, 0.8621},
        {"a draft with nothing against it", false, false, 0.90},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QString number = QStringLiteral("INV-0000%1").arg(n);
        const qint64 invoice = book.add_invoice(number, euro_customer, QStringLiteral("2025-03-05"),
                                                {{SalesBook::sales(), 4, 100.0}}, QStringLiteral("EUR"), 0.8621,
                                                c.posted ? QStringLiteral("Invoiced") : QStringLiteral("Draft"));
        if (c.posted)
            sales::write_invoice_journal(db(), invoice, 0.8621);
        if (c.cleared) {
            // €150 received and €50 credited leave €200 of the €400 open, so the edit meets an
            // invoice that is partly cleared both ways.
            ASSERT_TRUE(receive(invoice, 150.0, QStringLiteral("05/04/2025"), QStringLiteral("0.8621"), euro_bank).ok);
            ASSERT_TRUE(credit(invoice, 1, 50.0).ok);
        }
        // Entered after the posting but effective between 1 March and the invoice date of 5 March,
        // so a fresh lookup for this invoice would now find 0.90 instead of 0.8621.
        book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-03-03"), 0.90);

        // Modify, change only the reference, OK.
        sales::InvoiceInput in;
        in.invoice_id = invoice;
        in.customer_id = euro_customer;
        in.invoice_date = QStringLiteral("05/03/2025");
        in.due_date = QStringLiteral("04/04/2025");
        in.reference = QStringLiteral("PO 7");
        // The same 4 x 100.00 as stored, so the total stays at €400 and a change in debtors could
        // come only from the rate.
        in.lines = {{std::nullopt, SalesBook::sales(), QString(), QStringLiteral("Work"), 4, 100.0}};
        // The dialog must show the rate that the save will keep, and it is opened before the save
        // so that it works from the invoice as posted.
        if (c.posted) {
            InvoiceDialog dialog(db(), nullptr, book.invoice(invoice), QStringLiteral("System"));
            EXPECT_EQ(Dialogs::exchange_rate_label(dialog)->text(),
                      QStringLiteral("Exchange Rate: 0.8621 (EUR to GBP)"));
        }
        const sales::InvoiceSaveResult saved = sales::save_invoice(db(), in, nullptr, QStringLiteral("System"));
        ASSERT_TRUE(saved.ok) << saved.message.toStdString();
        EXPECT_DOUBLE_EQ(book.invoice(invoice).value(QStringLiteral("exchange_rate")).toDouble(), c.rate_after_edit);
        expect_books_agree(c.name);
        // Takes the later rate away again, so that the next case also posts its invoice while
        // 0.8621 is the only euro rate and meets 0.90 only at the edit.
        db().execute(QStringLiteral("DELETE FROM exchange_rates WHERE effective_date = '2025-03-03'"));
    }
}

TEST_F(DebtorsControlTest, EveryJournalBalancesToThePenny)
{
    // Lines of parts of a penny, as the Parts allow: 2.5 x 2,774.97 = 6,937.425.
    const qint64 invoice = posted_invoice(QStringLiteral("INV-00001"), 10000.0);
    // The note leaves 10,000.00 - 6,937.425 = 3,062.575 open, half a penny that the ledger and the
    // invoice have to round alike.
    const sales::CreditNoteSaveResult note = credit(invoice, 2.5, 2774.97);
    ASSERT_TRUE(note.ok) << note.message.toStdString();
    const qint64 euro = posted_invoice(QStringLiteral("INV-00002"), 333.33, true);
    // 3 x 33.333 is €99.999, or about £86.209 at 0.8621, so neither the euro nor the pound figure
    // is in whole pennies. The receipt that follows adds an exchange difference on top, €100 being
    // £91.37 at 0.9137 and £86.21 at 0.8621.
    ASSERT_TRUE(credit(euro, 3, 33.333).ok);
    ASSERT_TRUE(receive(euro, 100.0, QStringLiteral("05/04/2025"), QStringLiteral("0.9137"), euro_bank).ok);
    expect_books_agree("notes and receipts of parts of a penny");
}

TEST_F(DebtorsControlTest, ACreditNoteOnADraftInvoicePostsTheInvoiceFirst)
{
    // Stored straight into the book rather than through posted_invoice, so no journal exists until
    // the credit note is saved.
    const qint64 draft = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2025-03-01"),
                                          {{SalesBook::sales(), 1, 1416.49}});
    const sales::CreditNoteSaveResult note = credit(draft, 1, 1416.49);
    ASSERT_TRUE(note.ok);
    // Exactly one journal: the credit note has to post the draft, and post it once.
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 1);
    EXPECT_EQ(status(draft), QStringLiteral("Credited"));
    // Zero shows that both sides went in. A credit note posted without its invoice would leave
    // debtors at -1,416.49.
    EXPECT_NEAR(balance(SalesBook::debtors()), 0.0, 0.001);
    EXPECT_NEAR(balance(SalesBook::sales()), 0.0, 0.001);
    expect_books_agree("draft credited");

    // Applying a draft note from the list posts it the same way.
    const qint64 other = book.add_invoice(QStringLiteral("INV-00002"), customer, QStringLiteral("2025-03-01"),
                                          {{SalesBook::sales(), 1, 200.0}});
    const qint64 id = book.add_credit_note(other, QStringLiteral("CN-00009"), QStringLiteral("2025-04-10"), 200.0,
                                           QStringLiteral("Draft"));
    // The draft note gets its line by hand, with a total of 200 that equals both the note and the
    // invoice it is to clear.
    db().execute(QStringLiteral("INSERT INTO sales_credit_note_lines (credit_note_id, description, quantity, unit_price, "
                                "total, account_code) VALUES (?, 'All', 1, 200, 200, ?)"),
                 {id, SalesBook::sales()});
    EXPECT_TRUE(sales::apply_credit_note_to_invoice(db(), id, other).changed);
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00002")), 1);
    EXPECT_EQ(status(other), QStringLiteral("Credited"));
    expect_books_agree("draft note applied");
}

TEST_F(DebtorsControlTest, ACreditNoteFromTheInvoiceProposesWhatIsOutstandingAndAsksBeforeMore)
{
    const qint64 invoice = posted_invoice(QStringLiteral("INV-00001"), 695.92, true);
    ASSERT_TRUE(receive(invoice, 521.94, QStringLiteral("05/04/2025"), QStringLiteral("0.8621"), euro_bank).ok);

    ScriptedUserInteraction ui;
    CreditNoteDialog dialog(db(), std::nullopt, book.invoice(invoice), QStringLiteral("System"));
    // The dialog proposes what is left, 695.92 - 521.94 = 173.98, and not the full amount of the
    // invoice.
    EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: €173.98"));

    // The whole invoice typed back in: the question comes first, No keeps the dialog open.
    sales::CreditNoteInput in = dialog.collect_input();
    // Replaces the proposed line by the full €695.92. That is 695.92 - 173.98 = 521.94 more than
    // is owed, the figure the question must name.
    in.lines = {{std::nullopt, SalesBook::sales(), QString(), QStringLiteral("All"), 1, 695.92}};
    const QString question = sales::credit_note_excess_question(db(), in);
    EXPECT_EQ(question, QStringLiteral("This credit note of €695.92 is more than invoice INV-00001 still owes (€173.98)."
                                       "\n\nThe invoice would be left owing the customer €521.94. Save the credit "
                                       "note anyway?"));
    // The proposed line has to go first. Left in the grid it would add to the new one, making
    // €869.90, and the dialog would ask about another amount.
    LineGridDriver::lines_table(dialog)->setRowCount(0);
    LineGrid::StoredLine whole;
    whole.account_code = SalesBook::sales();
    whole.description = QStringLiteral("All");
    whole.quantity = 1;
    whole.unit_price = 695.92;
    LineGridDriver::lines_table(dialog)->put_line(whole);
    // The answer is scripted before accept() because the question is asked, and answered, inside
    // that call.
    ui.answer_no();
    dialog.accept();
    // After No nothing is saved, and the question the dialog put must be word for word the one
    // that the service builds.
    EXPECT_EQ(book.count(QStringLiteral("sales_credit_notes")), 0);
    EXPECT_TRUE(ui.saw(ScriptedUserInteraction::Kind::Question, QStringLiteral("Credit Note Exceeds Balance"), question));
}

TEST_F(DebtorsControlTest, EverySettlementStoresTheStatusTheRuleGives)
{
    const struct {
        const char* name;
        // Each case books its own invoice through the fixture it is handed and returns the id. The
        // lambdas check with EXPECT because an ASSERT can't be used in a function that returns a
        // value.
        std::function<qint64(DebtorsControlTest&)> book_it;
        const char* status;
        const char* paid_date;  // empty for none
    } cases[] = {
        {"a paid invoice edited to a larger total",
         [](DebtorsControlTest& t) {
             // Paid in full at 204.52, then edited to 10 x 51.13 = 511.30. With 306.78 open again
             // the invoice must drop back from Paid and lose its paid date.
             const qint64 invoice = t.posted_invoice(QStringLiteral("INV-00001"), 4 * 51.13);
             EXPECT_TRUE(t.receive(invoice, 4 * 51.13).ok);
             sales::InvoiceInput in;
             in.invoice_id = invoice;
             in.customer_id = t.customer;
             in.invoice_date = QStringLiteral("01/03/2025");
             in.due_date = QStringLiteral("31/03/2025");
             in.lines = {{std::nullopt, SalesBook::sales(), QString(), QStringLiteral("Work"), 10, 51.13}};
             EXPECT_TRUE(sales::save_invoice(t.db(), in, nullptr, QStringLiteral("System")).ok);
             return invoice;
         },
         "Partially Paid", ""},
        {"a credit note, then a part receipt",
         [](DebtorsControlTest& t) {
             // 100 - 30 - 20 leaves 50 open. The receipt comes after the note and must not wipe
             // the credit note mark from the status.
             const qint64 invoice = t.posted_invoice(QStringLiteral("INV-00002"), 100.0);
             EXPECT_TRUE(t.credit(invoice, 1, 30.0, QStringLiteral("02/04/2025")).ok);
             EXPECT_TRUE(t.receive(invoice, 20.0).ok);
             return invoice;
         },
         "Partially Paid/CN", ""},
        {"settled by a receipt and a credit note",
         [](DebtorsControlTest& t) {
             // 70 received on 5 April and 30 credited on 10 April make up the 100. The paid date
             // is the day the balance reached nothing, here that of the credit note.
             const qint64 invoice = t.posted_invoice(QStringLiteral("INV-00003"), 100.0);
             EXPECT_TRUE(t.receive(invoice, 70.0).ok);
             EXPECT_TRUE(t.credit(invoice, 1, 30.0).ok);
             return invoice;
         },
         "Paid/CN", "2025-04-10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 invoice = c.book_it(*this);
        EXPECT_EQ(status(invoice), QString::fromLatin1(c.status));
        EXPECT_EQ(book.invoice(invoice).value(QStringLiteral("paid_date")).toString(), QString::fromLatin1(c.paid_date));
        expect_books_agree(c.name);
    }
}

TEST_F(DebtorsControlTest, APaymentOnAccountPostsItsBankLineAndJournalAndItsDeletionTakesThem)
{
    sales::PaymentOnAccountInput in;
    in.customer_id = customer;
    in.bank_account_id = bank;
    in.date_text = QStringLiteral("05/04/2025");
    // Typed text with a thousands comma, to be read as 1250.50.
    in.amount_text = QStringLiteral("1,250.50");
    in.method = QStringLiteral("Bank Transfer");
    const sales::ReceiptWriteResult paid = sales::record_payment_on_account(db(), in);
    ASSERT_TRUE(paid.ok);
    EXPECT_NEAR(balance(SalesBook::current_account()), 1250.50, 0.001);
    // No invoice stands against the money, so debtors go below zero by the whole payment: the
    // customer is in credit.
    EXPECT_NEAR(balance(SalesBook::debtors()), -1250.50, 0.001);
    EXPECT_EQ(book.bank_line_of(paid.receipt_number).value(QStringLiteral("description")).toString(),
              QStringLiteral("Receipt RCP-00001 - On Account"));
    expect_books_agree("paid on account");
    // The aged debtors show it against the customer, as Trade Debtors holds it.
    const QVector<aging::AgedParty> aged = sales::load_aging_debtors(db(), QDate(2025, 4, 30));
    ASSERT_EQ(aged.size(), 1);
    EXPECT_EQ(aged.first().code, QStringLiteral("UK1"));
    ASSERT_EQ(aged.first().documents.size(), 1);
    EXPECT_EQ(aged.first().documents.first().number, QStringLiteral("RCP-00001"));
    EXPECT_DOUBLE_EQ(aged.first().sums.total, -1250.50);

    EXPECT_TRUE(sales::delete_receipt(db(), paid.receipt_id).deleted);
    // The book held nothing else, so counts of zero prove that the bank line and the journal both
    // went with the receipt.
    EXPECT_EQ(book.count(QStringLiteral("bank_transactions")), 0);
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), 0);
    expect_books_agree("deleted");
}

TEST_F(DebtorsControlTest, AnInvoiceEditIsOneTransaction)
{
    const qint64 invoice = posted_invoice(QStringLiteral("INV-00051"), 3396.15);
    // The write of the new journal fails, as a kill part-way would leave it.
    db().execute(QStringLiteral("CREATE TRIGGER fail_journal BEFORE INSERT ON journal_entry_lines "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const QString before = testing_support::dump_database(db());
    sales::InvoiceInput in;
    in.invoice_id = invoice;
    in.customer_id = customer;
    in.invoice_date = QStringLiteral("01/03/2025");
    in.due_date = QStringLiteral("31/03/2025");
    // A total far from the stored 3,396.15, so a header, line or journal changed before the
    // failure would show up in the dump.
    in.lines = {{std::nullopt, SalesBook::sales(), QString(), QStringLiteral("Work"), 1, 453.04}};
    const sales::InvoiceSaveResult saved = sales::save_invoice(db(), in, nullptr, QStringLiteral("System"));
    EXPECT_FALSE(saved.ok);
    // The text of the database error must reach the user's message, not just a general failure.
    EXPECT_TRUE(saved.message.contains(QStringLiteral("disk full"))) << saved.message.toStdString();
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(DebtorsControlTest, TheStatementAndTheInvoiceShowForeignReceiptsAsTheLedgerHoldsThem)
{
    const qint64 invoice = posted_invoice(QStringLiteral("INV-00001"), 1000.0, true);
    // The receipts clear €600 and €400 at the invoice's 0.8621, £517.26 + £344.84 = £862.10, and
    // nothing stays owed. Taken at their own rates, 0.90 and 0.87, they would come to £888.00 and
    // the statement would show the customer £25.90 in credit.
    ASSERT_TRUE(receive(invoice, 600.0, QStringLiteral("05/04/2025"), QStringLiteral("0.90"), euro_bank).ok);
    // No bank is given, so this one goes into the pound account, the case in which the invoice
    // might print the amount in pounds.
    ASSERT_TRUE(receive(invoice, 400.0, QStringLiteral("06/04/2025"), QStringLiteral("0.87")).ok);

    double owed = 0.0;
    for (const statement::StatementEntry& entry :
         sales::_fetch_customer_statement_transactions(db(), euro_customer, std::nullopt, std::nullopt))
        owed += entry.amount - entry.payment;
    // The statement is held against the ledger first and against zero second: two figures could
    // agree and still both be wrong.
    EXPECT_NEAR(owed, balance(SalesBook::debtors()), 0.005);
    EXPECT_NEAR(owed, 0.0, 0.005);

    const QString html = sales::generate_invoice_html(*sales::load_invoice_document(db(), invoice));
    EXPECT_TRUE(html.contains(QStringLiteral("Payment of €400.00 (EUR) on"))) << html.toStdString();
    // The amount is in the invoice's currency, so a pound sign on it would misstate what was paid.
    EXPECT_FALSE(html.contains(QStringLiteral("£400.00")));
}

TEST_F(DebtorsControlTest, AnInvoiceEditedOnceItsReceiptsYearIsClosedLeavesDebtorsAtItsOpenBalance)
{
    // €1,984.23 posted at 0.8459 in November 2024, €250.00 received in December, which cleared
    // £211.47 off debtors; moved into 2025, 2024 closed, then edited to €1,984.37, whose receipt
    // would clear £211.48: the receipt's line stays as it was and the invoice's journal takes the
    // penny, so debtors hold 1,734.37 x 0.8459 = 1,467.10.
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2024-01-01"), 0.8459);
    // The rate added above is needed because the fixture's euro rate starts in March 2025, later
    // than the dates used here. No customer balance exists yet, so this invoice alone makes up
    // debtors.
    const qint64 invoice = book.add_invoice(QStringLiteral("INV-00001"), euro_customer, QStringLiteral("2024-11-15"),
                                            {{SalesBook::sales(), 1, 1984.23}}, QStringLiteral("EUR"), 0.8459,
                                            QStringLiteral("Invoiced"));
    sales::write_invoice_journal(db(), invoice, 0.8459);
    ASSERT_TRUE(receive(invoice, 250.0, QStringLiteral("02/12/2024"), QStringLiteral("0.8459"), euro_bank).ok);
    // Each save dates the invoice 10 January 2025 and changes nothing but the price. The first
    // call therefore only moves it out of 2024, and the second only changes its amount.
    auto save = [&](double price) {
        sales::InvoiceInput in;
        in.invoice_id = invoice;
        in.customer_id = euro_customer;
        in.invoice_date = QStringLiteral("10/01/2025");
        in.due_date = QStringLiteral("09/02/2025");
        in.lines = {{std::nullopt, SalesBook::sales(), QString(), QStringLiteral("Work"), 1, price}};
        const sales::InvoiceSaveResult saved = sales::save_invoice(db(), in, nullptr, QStringLiteral("System"));
        EXPECT_TRUE(saved.ok) << saved.message.toStdString();
    };
    save(1984.23);
    // The order matters: the invoice has to be in 2025 before 2024 is closed, so that its journal
    // can still be rewritten while the December receipt can't.
    ASSERT_TRUE(db().perform_year_end_closing(QStringLiteral("2024-12-31")).ok);

    save(1984.37);
    // The new total is 1,984.37 x 0.8459 = 1,678.58. Less the 211.47 that the receipt cleared,
    // debtors would stand at 1,467.11, a penny above the open balance.
    EXPECT_NEAR(balance(SalesBook::debtors()), 1467.10, 0.001);
    // Gathers the exchange lines of the invoice's own journal. There must be a single one, a debit
    // of 0.01, which pays for the penny taken off debtors.
    QStringList exchange;
    for (const Record& line : book.journal_lines(QStringLiteral("INV-00001")))
        if (line.value(QStringLiteral("account_code")).toString() == SalesBook::fx())
            exchange << QStringLiteral("%1 %2 %3")
                            .arg(line.value(QStringLiteral("debit")).toDouble(), 0, 'f', 2)
                            .arg(line.value(QStringLiteral("credit")).toDouble(), 0, 'f', 2)
                            .arg(line.value(QStringLiteral("description")).toString());
    EXPECT_EQ(exchange, QStringList{QStringLiteral("0.01 0.00 FX Loss on Invoice INV-00001")});
    expect_books_agree("edited once 2024 was closed");
}
