// The per-module demo data generator: each operation on its own, as the developer page calls it.
#include "services/demo_data/demo_data_generator.h"

#include "book_checks.h"
#include "core/app_clock.h"
#include "services/sales/invoice_journal.h"
#include "storage/money.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempDatabase;

// Tests put the rows they need straight into the database, then call single operations on one
// shared generator. The database is new for each test, so codes and numbers start from the
// beginning.
class DemoGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Today falls after the generator's range of January to March 2026, which makes visible
        // what follows the clock instead of the range, such as the date in an adjusting journal's
        // reference.
        app_clock::set_now_function([] { return QDateTime(QDate(2026, 6, 30), QTime(12, 0)); });
    }
    void TearDown() override { app_clock::set_now_function({}); }

    DatabaseService& db() { return temp.db(); }
    // Gives the number of rows, so queries select one row per thing counted. Many tests select the
    // offending rows and expect 0.
    qint64 count(const QString& sql, const QVariantList& params = {}) { return db().query(sql, params).size(); }
    // Reads the first value of the first row. The query must return a row, since first() may not
    // be called on an empty list, and should select a single column. MIN(id) qualifies even on an
    // empty table, as an aggregate still returns one row.
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return db().query(sql, params).first().values().first();
    }

    // Initialised over the first quarter of 2026, drawing from pounds only unless a test says so.
    AdvancedDemoDataGenerator& generator()
    {
        // Built on first use, so a test can insert rates or change the home currency before
        // initialize runs. Later calls return the same object, which carries on its random
        // sequence instead of restarting it.
        if (!generator_) {
            generator_ = std::make_unique<AdvancedDemoDataGenerator>(db(), QRandomGenerator(99));
            generator_->initialize(QStringLiteral("01/01/2026"), QStringLiteral("31/03/2026"));
            // Has to follow initialize, which fills the list itself and would replace a value set
            // earlier.
            generator_->active_currencies = QStringList{QStringLiteral("GBP")};
        }
        return *generator_;
    }

    qint64 add_customer(const QString& currency = QStringLiteral("GBP"))
    {
        // The code comes from the row count, C1 and then C2, and stays unique as long as no
        // customer is deleted. It cannot collide with the generator's CUST0001 style.
        return db().execute_return_id(
            QStringLiteral("INSERT INTO customers (code, name, currency) VALUES (?, 'Ann Ltd', ?)"),
            {QStringLiteral("C%1").arg(count(QStringLiteral("SELECT id FROM customers")) + 1), currency});
    }

    // A posted invoice with one line per quantity given, each at 10.00.
    qint64 add_invoice(const QString& currency, const QVector<int>& quantities, const QString& status = QStringLiteral("Invoiced"))
    {
        // A new customer for each invoice, in the invoice's currency, so the two agree without the
        // test having to arrange it.
        const qint64 customer = add_customer(currency);
        // Quantities 1, 3 and 10 give 10 + 30 + 100 = 140. The same figure is stored as total and
        // subtotal, so these invoices carry no tax.
        double total = 0.0;
        for (int q : quantities)
            total += q * 10.0;
        // The number is padded to five digits, INV-00001, which the receipt test relies on when it
        // matches the number with five underscores.
        const qint64 id = db().execute_return_id(
            QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, total, subtotal, "
                           "currency, status) VALUES (?, ?, '2026-01-05', '2026-02-04', ?, ?, ?, ?)"),
            {QStringLiteral("INV-%1").arg(count(QStringLiteral("SELECT id FROM sales_invoices")) + 1, 5, 10, QLatin1Char('0')),
             customer, total, total, currency, status});
        for (int q : quantities)
            db().execute(QStringLiteral("INSERT INTO sales_invoice_lines (invoice_id, description, quantity, unit_price, total, "
                                        "account_code) VALUES (?, 'Work', ?, 10.0, ?, '1000')"),
                         {id, q, q * 10.0});
        // Comes last because the journal is written from the invoice's id, so the invoice and its
        // lines must already be stored. No rate is handed in, just the currency and the invoice
        // date, so a foreign invoice needs its exchange rate inserted beforehand.
        sales::write_invoice_journal(
            db(), id, sales::invoice_posting_rate(db(), currency, QVariant(), QStringLiteral("2026-01-05")));
        return id;
    }

    // Declared before the generator, which works on this database: members are destroyed in
    // reverse order, so the generator goes first.
    TempDatabase temp;
    std::unique_ptr<AdvancedDemoDataGenerator> generator_;
};

TEST_F(DemoGeneratorTest, InitializeTakesTheDatesInEitherOrderAndRefusesOtherText)
{
    AdvancedDemoDataGenerator forwards(db(), QRandomGenerator(1));
    AdvancedDemoDataGenerator backwards(db(), QRandomGenerator(1));
    forwards.initialize(QStringLiteral("01/01/2026"), QStringLiteral("31/03/2026"));
    // The same two dates swapped. Both generators must end up with the earlier one as the start.
    backwards.initialize(QStringLiteral("31/03/2026"), QStringLiteral("01/01/2026"));
    EXPECT_EQ(forwards.start_date, backwards.start_date);
    EXPECT_EQ(forwards.end_date, backwards.end_date);
    EXPECT_EQ(*forwards.start_date, QDate(2026, 1, 1));
    EXPECT_TRUE(forwards.active_currencies.contains(QStringLiteral("GBP")));
    // Dates are read as day/month/year, and ISO text is refused with an exception rather than
    // reinterpreted.
    EXPECT_THROW(forwards.initialize(QStringLiteral("2026-01-01"), QStringLiteral("31/03/2026")), std::invalid_argument);

    // A generator on which initialize was not called has no range. Its random date is then the
    // clock's today, and generating customers fails without writing a row.
    AdvancedDemoDataGenerator fresh(db(), QRandomGenerator(1));
    EXPECT_EQ(fresh.get_random_date(), QStringLiteral("2026-06-30"));
    const DemoGenerationResult customers = fresh.generate_customers(2);
    EXPECT_FALSE(customers.ok);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM customers")), 0);
}

TEST_F(DemoGeneratorTest, CodesTakeTheNextFreeSuffixAndACountOfZeroWritesNothing)
{
    // CUST0001 and its first suffix are both taken, so the first new customer must become
    // CUST0001-2. CUST0002 is free, so the second needs no suffix.
    db().execute(QStringLiteral("INSERT INTO customers (code, name) VALUES ('CUST0001', 'A'), ('CUST0001-1', 'B')"));
    const DemoGenerationResult made = generator().generate_customers(2);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    EXPECT_EQ(made.message, QStringLiteral("Created 2 customers"));
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM customers WHERE code IN ('CUST0001-2', 'CUST0002')")), 2);

    const DemoGenerationResult items = generator().generate_inventory(2, 1);
    EXPECT_EQ(items.message, QStringLiteral("Created 2 product(s) and 1 service(s) (Total: 3 items)"));
    // Numbering starts from 1 again on each run. PROD0001 exists from the call above, so this
    // product becomes PROD0001-1.
    EXPECT_EQ(generator().generate_inventory(1, 0).created, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM inventory_items WHERE code = 'PROD0001-1'")), 1);

    const qint64 invoices = count(QStringLiteral("SELECT id FROM sales_invoices"));
    // Customers and items exist by now, so a request for none succeeds. The next test asks for 0
    // bills without suppliers and is refused: the prerequisite counts even when nothing is to be
    // made.
    const DemoGenerationResult none = generator().generate_sales_invoices(0);
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.created, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_invoices")), invoices);
}

TEST_F(DemoGeneratorTest, MissingPrerequisitesAreNamedAndNothingIsWritten)
{
    // The cases share one empty database, which works because a refused call writes nothing that a
    // later case could use. Bank account 1 does not exist either, yet the empty code list is the
    // error reported, so the codes are checked before the account.
    const struct {
        std::function<DemoGenerationResult(AdvancedDemoDataGenerator&)> run;
        const char* error;
    } cases[] = {
        {[](AdvancedDemoDataGenerator& g) { return g.generate_sales_invoices(3); }, "No customers found. Generate customers first."},
        {[](AdvancedDemoDataGenerator& g) { return g.generate_bills(0); }, "No suppliers found. Generate suppliers first."},
        {[](AdvancedDemoDataGenerator& g) { return g.generate_sales_receipts(3); }, "No unpaid invoices found. Generate invoices first."},
        {[](AdvancedDemoDataGenerator& g) { return g.generate_purchase_payments(3); }, "No unpaid bills found. Generate bills first."},
        {[](AdvancedDemoDataGenerator& g) { return g.generate_credit_notes(3); }, "No invoices found. Generate invoices first."},
        {[](AdvancedDemoDataGenerator& g) { return g.generate_debit_notes(3); }, "No bills found. Generate bills first."},
        {[](AdvancedDemoDataGenerator& g) { return g.generate_bank_transactions(1, {}, QStringLiteral("Money In"), 3); }, "No nominal codes provided"},
        {[](AdvancedDemoDataGenerator& g) { return g.generate_bank_transactions(99, {QStringLiteral("1000")}, QStringLiteral("Money In"), 3); }, "Bank account not found"},
    };
    for (const auto& c : cases) {
        const DemoGenerationResult result = c.run(generator());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, QString::fromUtf8(c.error));
    }
    // With a customer present the first prerequisite is met, and the refusal moves on to the
    // missing items.
    add_customer();
    const DemoGenerationResult no_items = generator().generate_sales_estimates(2);
    EXPECT_EQ(no_items.message, QStringLiteral("No inventory items found. Generate inventory first."));
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_estimates")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM journal_entries")), 0);
}

TEST_F(DemoGeneratorTest, AForeignInvoiceIsPricedAndPostedAtTheDaysRate)
{
    // The rate is pounds per euro. It is dated before the generator's range begins, so it is
    // already in force on whatever day an invoice falls.
    db().execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                "VALUES ('EUR', 0.8, '2025-12-01')"));
    // The generator's active currencies are still pounds only, so euro invoices here show that an
    // invoice takes its currency from the customer.
    add_customer(QStringLiteral("EUR"));
    db().execute(QStringLiteral("INSERT INTO inventory_items (code, name, type, unit_price, account_code) "
                                "VALUES ('P1', 'Chair', 'Product', 100.004, '1000')"));
    const DemoGenerationResult made = generator().generate_sales_invoices(3);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    EXPECT_EQ(made.message, QStringLiteral("Created 3 sales invoices with journal entries"));
    // Item prices are in the home currency and are divided by the rate. 100.004 / 0.8 would be
    // 125.005, but the line must say 125.00, which is 100.00 / 0.8: the fraction of a penny does
    // not reach the invoice.
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_invoice_lines WHERE unit_price <> 125.0")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_invoices WHERE exchange_rate <> 0.8 OR status <> 'Invoiced'")), 0);
    for (const Record& invoice : db().query(QStringLiteral("SELECT invoice_number, total FROM sales_invoices"))) {
        // The journal is found by the invoice number as its reference. If there were none, the
        // sums would be NULL and read as 0, so the comparisons below would fail rather than pass
        // unnoticed.
        const Records lines = db().query(
            QStringLiteral("SELECT SUM(l.debit) AS d, SUM(l.credit) AS c FROM journal_entry_lines l JOIN journal_entries j "
                           "ON j.id = l.journal_entry_id WHERE j.reference = ?"),
            {invoice.value(QStringLiteral("invoice_number"))});
        // The journal is in pounds and the invoice in euros: a total of 250.00 must post as 200.00
        // on both sides.
        const double expected = invoice.value(QStringLiteral("total")).toDouble() * 0.8;
        EXPECT_NEAR(lines.first().value(QStringLiteral("d")).toDouble(), expected, 0.005);
        EXPECT_NEAR(lines.first().value(QStringLiteral("c")).toDouble(), expected, 0.005);
    }
}

TEST_F(DemoGeneratorTest, PoundsAreForeignWhenTheCompanyKeepsItsBooksInAnotherCurrency)
{
    db().execute(QStringLiteral("UPDATE company_settings SET default_currency = 'EUR'"));
    ASSERT_EQ(home_currency(db()), QStringLiteral("EUR"));
    // The rate now means euros per pound, so an item at 100.00 euros is priced at 100 / 1.25 =
    // 80.00 pounds for this customer.
    db().execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                "VALUES ('GBP', 1.25, '2025-12-01')"));
    add_customer(QStringLiteral("GBP"));
    db().execute(QStringLiteral("INSERT INTO inventory_items (code, name, type, unit_price, account_code) "
                                "VALUES ('P1', 'Chair', 'Product', 100.0, '1000')"));
    const DemoGenerationResult made = generator().generate_sales_invoices(2);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_invoices WHERE currency = 'GBP' AND exchange_rate = 1.25")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_invoice_lines WHERE unit_price <> 80.0")), 0);

    // A document without a currency is in the home currency, and so is its note.
    const qint64 home_invoice = add_invoice(QStringLiteral("EUR"), {4});
    // Cleared after posting, so the invoice has a proper euro journal and just its currency is
    // missing when the note is made.
    db().execute(QStringLiteral("UPDATE sales_invoices SET currency = NULL WHERE id = ?"), {home_invoice});
    // There are three invoices, two in pounds and this one, so asking for three notes is sure to
    // reach it whatever order the generator picks.
    const DemoGenerationResult notes = generator().generate_credit_notes(3);
    ASSERT_TRUE(notes.ok) << notes.message.toStdString();
    EXPECT_EQ(notes.created, 3);
    EXPECT_EQ(value(QStringLiteral("SELECT currency FROM sales_credit_notes WHERE invoice_id = ?"), {home_invoice}).toString(),
              QStringLiteral("EUR"));
    EXPECT_EQ(count(QStringLiteral("SELECT n.id FROM sales_credit_notes n JOIN sales_invoices i ON i.id = n.invoice_id "
                                   "WHERE i.currency = 'GBP' AND n.currency <> 'GBP'")),
              0);
}

TEST_F(DemoGeneratorTest, ReceiptsSettleEachUnpaidInvoiceOnceIntoTheBanksCurrency)
{
    // Needed before add_invoice, which looks up the rate when it posts.
    db().execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                "VALUES ('EUR', 0.85, '2025-12-01')"));
    ASSERT_TRUE(generator().generate_bank_accounts(QStringLiteral("GBP"), 1).ok);
    add_invoice(QStringLiteral("EUR"), {10});
    add_invoice(QStringLiteral("EUR"), {10});
    add_invoice(QStringLiteral("EUR"), {10});
    // Ten are asked for and three invoices are open, so the run stops at three and still succeeds.
    const DemoGenerationResult receipts = generator().generate_sales_receipts(10);
    ASSERT_TRUE(receipts.ok) << receipts.message.toStdString();
    EXPECT_EQ(receipts.message, QStringLiteral("Created 3 sales receipts with bank transactions"));
    // 100.00 euros at 0.85 reach the pound account as 85.00. Each underscore stands for exactly
    // one character, so both numbers must have five, and the closing percent sign lets more text
    // follow.
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM bank_transactions WHERE amount = 85.0 AND description LIKE "
                                   "'Receipt RCP-_____ - Invoice INV-_____%'")),
              3);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_invoices WHERE status <> 'Paid'")), 0);
    // With everything paid there is nothing left to settle, which is a failure here and not a
    // success with 0 created.
    EXPECT_FALSE(generator().generate_sales_receipts(1).ok);
    demo_book_checks::expect_consistent_book(db());
}

TEST_F(DemoGeneratorTest, AReceiptIntoABankOfTheInvoicesCurrencyKeepsItsAmount)
{
    db().execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                "VALUES ('EUR', 0.85, '2025-12-01')"));
    ASSERT_TRUE(generator().generate_bank_accounts(QStringLiteral("EUR"), 1).ok);
    add_invoice(QStringLiteral("EUR"), {10});
    ASSERT_TRUE(generator().generate_sales_receipts(1).ok);
    // Bank and invoice share a currency, so the 100.00 goes in as it is. The 0.85 rate is present
    // and would turn it into 85.00 if it were applied.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT amount FROM bank_transactions")).toDouble(), 100.0);
}

TEST_F(DemoGeneratorTest, CreditNotesHalveTheInvoicesQuantitiesAndAreAppliedOncePerInvoice)
{
    const qint64 invoice = add_invoice(QStringLiteral("GBP"), {1, 3, 10});
    const DemoGenerationResult made = generator().generate_credit_notes(5);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    EXPECT_EQ(made.message, QStringLiteral("Created 1 credit notes"));
    QVector<int> quantities;
    for (const Record& line : db().query(QStringLiteral("SELECT quantity FROM sales_credit_note_lines ORDER BY id")))
        quantities.append(line.value(QStringLiteral("quantity")).toInt());
    // Half of each quantity, rounded down but at least 1: 1 stays 1, 3 becomes 1, 10 becomes 5. At
    // 10.00 each that is 70.00 of the invoice's 140.00.
    EXPECT_EQ(quantities, (QVector<int>{1, 1, 5}));
    EXPECT_EQ(value(QStringLiteral("SELECT total FROM sales_credit_notes")).toDouble(), 70.0);
    EXPECT_EQ(value(QStringLiteral("SELECT status FROM sales_credit_notes")).toString(), QStringLiteral("Applied"));
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM journal_entries WHERE reference LIKE 'CN-%'")), 1);

    // Differs from having no invoices at all, which fails: here invoices exist but are used up, so
    // the call succeeds with 0 created.
    const DemoGenerationResult again = generator().generate_credit_notes(5);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.created, 0);
    EXPECT_EQ(again.message, QStringLiteral("All invoices already have credit notes"));

    // A reversed note no longer holds its invoice, so the same invoice can be credited again.
    db().execute(QStringLiteral("UPDATE sales_credit_notes SET status = 'Reversed' WHERE invoice_id = ?"), {invoice});
    EXPECT_EQ(generator().generate_credit_notes(5).created, 1);
}

TEST_F(DemoGeneratorTest, AdjustingJournalsBalanceAndASecondRunTakesTheNextReference)
{
    ASSERT_TRUE(generator().generate_adjusting_journals(3).ok);
    const DemoGenerationResult second = generator().generate_adjusting_journals(1);
    EXPECT_EQ(second.message, QStringLiteral("Created 1 adjusting journal entries"));
    // The date in the reference is the pinned today, not a day of the range. The first run used
    // 0001 to 0003, so the second run, starting again at 0001, gets the suffix -1.
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM journal_entries WHERE reference = 'AJE-20260630-0001-1'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT journal_entry_id FROM journal_entry_lines GROUP BY journal_entry_id "
                                   "HAVING ABS(SUM(debit) - SUM(credit)) > 0.005")),
              0);
    // Never on control, bank or computed equity accounts.
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM journal_entry_lines WHERE account_code IN "
                                   "('5000', '5001', '5490', '5500', '6000', '7001', '7002')")),
              0);
}

TEST_F(DemoGeneratorTest, BankAccountsTakeTheNextFreeCodesNeverTheTransferOrControlAccounts)
{
    // Checked first because the codes expected below depend on it: 5000 and 5001 are taken at the
    // bottom of the range, so the next free ones are 5002 and 5003.
    ASSERT_EQ(count(QStringLiteral("SELECT code FROM chart_of_accounts WHERE code IN ('5000', '5001', '5490')")), 3);
    const DemoGenerationResult made = generator().generate_bank_accounts(QStringLiteral("GBP"), 2);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    EXPECT_EQ(made.message, QStringLiteral("Created 2 bank accounts with CoA codes 5000-5499"));
    QStringList codes;
    for (const Record& row : db().query(QStringLiteral("SELECT coa_code FROM bank_accounts ORDER BY id")))
        codes.append(row.value(QStringLiteral("coa_code")).toString());
    EXPECT_EQ(codes, (QStringList{QStringLiteral("5002"), QStringLiteral("5003")}));
    // A bank account's code must exist in the chart as well, in the bank category, or its postings
    // would have no account there.
    EXPECT_EQ(count(QStringLiteral("SELECT code FROM chart_of_accounts WHERE code IN ('5002', '5003') "
                                   "AND category = 'Bank & Cash'")),
              2);

    const qint64 bank = value(QStringLiteral("SELECT MIN(id) FROM bank_accounts")).toLongLong();
    // Holds eight codes, of which 9999 is expected to be dropped, leaving the seven that the
    // message reports.
    const QStringList seven = {QStringLiteral("1000"), QStringLiteral("1010"), QStringLiteral("1100"),
                               QStringLiteral("1200"), QStringLiteral("2030"), QStringLiteral("2050"),
                               QStringLiteral("2100"), QStringLiteral("9999")};
    const DemoGenerationResult lines = generator().generate_bank_transactions(bank, seven, QStringLiteral("Money Out"), 6);
    ASSERT_TRUE(lines.ok) << lines.message.toStdString();
    // A long list is summed up as a number of codes. With a single code, as in the call further
    // down, the message names the code itself.
    EXPECT_TRUE(lines.message.startsWith(QStringLiteral("Created 6 bank transactions using CoA codes: ")));
    EXPECT_TRUE(lines.message.endsWith(QStringLiteral("7 codes")));
    // Money Out is stored as negative amounts, so a zero or positive one would be wrong.
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM bank_transactions WHERE amount >= 0")), 0);
    const DemoGenerationResult few =
        generator().generate_bank_transactions(bank, {QStringLiteral("1000")}, QStringLiteral("Money In"), 2);
    EXPECT_EQ(few.message, QStringLiteral("Created 2 bank transactions using CoA codes: 1000"));
    // With 9999 as the sole code nothing usable remains, so the call fails instead of writing
    // lines to an unknown account.
    EXPECT_FALSE(generator().generate_bank_transactions(bank, {QStringLiteral("9999")}, QStringLiteral("Money In"), 2).ok);
}

TEST_F(DemoGeneratorTest, AWholeProfileInTheDeveloperPagesOrderGivesAConsistentBook)
{
    AdvancedDemoDataGenerator& g = generator();
    // A braced list is evaluated from left to right, and the calls depend on it: items and parties
    // come before documents, bank accounts before their transactions and settlements, and invoices
    // and bills before receipts, payments and notes.
    const QVector<DemoGenerationResult> results = {
        g.generate_inventory(5, 5),
        g.generate_customers(4),
        g.generate_suppliers(4),
        g.generate_bank_accounts(QStringLiteral("GBP"), 2),
        g.generate_bank_transactions(value(QStringLiteral("SELECT MIN(id) FROM bank_accounts")).toLongLong(),
                                     {QStringLiteral("1000"), QStringLiteral("2030")}, QStringLiteral("Money In"), 10),
        g.generate_sales_invoices(12),
        g.generate_sales_estimates(4),
        g.generate_sales_receipts(6),
        g.generate_credit_notes(3),
        g.generate_bills(12),
        g.generate_purchase_orders(4),
        g.generate_purchase_payments(6),
        g.generate_debit_notes(3),
        g.generate_adjusting_journals(4)};
    // The calls report failure in their result, so a refused step would otherwise show up just as
    // missing rows.
    for (const DemoGenerationResult& result : results)
        EXPECT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_receipts")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM purchase_payments")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM purchase_debit_notes WHERE status = 'Applied'")), 3);
    demo_book_checks::expect_consistent_book(db());
}

TEST_F(DemoGeneratorTest, ProfilesOfSeveralSeedsInAnyOrderGiveBooksABookkeeperBelieves)
{
    for (const quint32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TempDatabase book;
        // This generator keeps the currencies that initialize gives it, unlike the fixture's, so
        // dollars and euros need rates dated before the range starts.
        book.db().execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                         "VALUES ('USD', 0.79, '2025-12-01'), ('EUR', 0.86, '2025-12-01')"));
        AdvancedDemoDataGenerator g(book.db(), QRandomGenerator(seed));
        g.initialize(QStringLiteral("01/01/2026"), QStringLiteral("31/03/2026"));
        // A function rather than a stored value, because the id exists only once the bank accounts
        // have been generated.
        const auto first_bank = [&book] {
            return book.db().query(QStringLiteral("SELECT MIN(id) AS id FROM bank_accounts")).first().value("id").toLongLong();
        };
        QVector<DemoGenerationResult> results = {g.generate_inventory(4, 4), g.generate_customers(4),
                                                 g.generate_suppliers(4), g.generate_bank_accounts(QStringLiteral("GBP"), 1),
                                                 g.generate_bank_accounts(QStringLiteral("USD"), 1)};
        // Since C++17 the operands of << are evaluated from left to right, so the steps run in the
        // order written. Another order would change the random draws and could ask for notes or
        // receipts before there are documents.
        results << g.generate_bank_transactions(first_bank(), {QStringLiteral("1000")}, QStringLiteral("Money In"), 6)
                << g.generate_bank_transactions(first_bank(), {QStringLiteral("2030")}, QStringLiteral("Money Out"), 4)
                << g.generate_sales_invoices(10) << g.generate_bills(10)
                // Notes before settlements as well as after: a settlement takes only what is open.
                << g.generate_credit_notes(2) << g.generate_debit_notes(2) << g.generate_sales_receipts(6)
                << g.generate_purchase_payments(6) << g.generate_credit_notes(3) << g.generate_debit_notes(3)
                << g.generate_sales_estimates(3) << g.generate_purchase_orders(3) << g.generate_adjusting_journals(6);
        for (const DemoGenerationResult& result : results)
            EXPECT_TRUE(result.ok) << result.message.toStdString();
        demo_book_checks::expect_consistent_book(book.db());
        // Judged against the last day of the generator's range, not the pinned clock, which is
        // three months later.
        demo_book_checks::expect_believable_book(book.db(), QDate(2026, 3, 31));
    }
}

}  // namespace
