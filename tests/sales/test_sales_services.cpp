/*
 * Exercises the sales services through a SalesBook: invoices, accounts, rates and customers are
 * set up there, one service call is made, and the outcome is read back as rows, log entries or
 * messages. GoogleTest builds a new fixture object for each TEST_F, so each such test starts with
 * its own book and its own offline HTTPS client. Posted lines are compared through one helper that
 * checks order, account, amounts and text. Tests of a refused write compare a whole database dump
 * taken before the call with one taken after. Price conversion and customer search are tested
 * without a database.
 */
#include "services/sales/customers.h"
#include "services/sales/entry_rates.h"
#include "services/sales/invoice_entry.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/mark_as_sent.h"
#include "ledger/document_activity_log.h"
#include "net/exchange_rate_service.h"
#include "net/rate_fetch_notice.h"
#include "support/database_dump.h"
#include "support/fake_https_client.h"
#include "support/sales_book.h"

#include <gtest/gtest.h>

using testing_support::ConsoleCapture;
using testing_support::FakeHttpsClient;
using testing_support::SalesBook;
using testing_support::ScopedHttpsClient;
using Line = testing_support::SalesBook::InvoiceLine;

namespace {

// A journal line as the tests compare it.
struct Posted {
    QString account;
    double debit;
    double credit;
    QString description;
};

// Reduces journal rows to the four columns the tests compare, in the order given. A null debit or
// credit converts to 0.0, so a null and a stored zero look the same to the tests.
std::vector<Posted> posted(const Records& lines)
{
    std::vector<Posted> result;
    for (const Record& line : lines)
        result.push_back({line.value(QStringLiteral("account_code")).toString(),
                          line.value(QStringLiteral("debit")).toDouble(),
                          line.value(QStringLiteral("credit")).toDouble(),
                          line.value(QStringLiteral("description")).toString()});
    return result;
}

// Compares position by position, so the order of the journal lines is part of what a test expects.
// The fatal size check keeps the loop from indexing past the shorter list, but it leaves only this
// helper: the calling test runs on, and one that reads lines afterwards needs its own check for an
// empty result.
void expect_lines(const Records& lines, const std::vector<Posted>& expected)
{
    const std::vector<Posted> actual = posted(lines);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].account, expected[i].account) << "line " << i;
        // Exactly the posted pennies.
        EXPECT_NEAR(actual[i].debit, expected[i].debit, 1e-9) << "line " << i;
        EXPECT_NEAR(actual[i].credit, expected[i].credit, 1e-9) << "line " << i;
        EXPECT_EQ(actual[i].description, expected[i].description) << "line " << i;
    }
}

// Answers the rate service's history request for one day with the quoted rates
// (units of a currency per home unit); every other request fails.
std::shared_ptr<FakeHttpsClient> rate_server(const QString& day, const QByteArray& rates_json)
{
    // The day and rates are captured by value because the handler runs long after this function
    // has returned. The fake client keeps the handler for as long as it lives.
    return std::make_shared<FakeHttpsClient>([day, rates_json](const HttpsRequest& request) {
        // Only the end of the URL is matched, so the host and leading path are free to vary. The
        // base currency is fixed to GBP, so this server answers only while pounds are the home
        // currency.
        if (request.url.endsWith(QStringLiteral("/history/GBP/") + day))
            return FakeHttpsClient::answer(200, "{\"rates\":" + rates_json + "}");
        // An error text without a body stands for a failed connection, so asking for a different
        // day or base currency behaves like being offline.
        HttpsResponse refused;
        refused.error = QStringLiteral("offline");
        return refused;
    });
}

// Shared ground for the database tests. The members are constructed anew for each test, so rates,
// accounts and closed years set up in one test are not in the book of the next.
class SalesServiceTest : public ::testing::Test {
protected:
    DatabaseService& db() { return book.db(); }

    // Adds a customer and INV-00001 dated 2025-03-01, with 2 x 10 on sales and 1 x 5 on other
    // income, 25 in total in the invoice currency. The invoice number is fixed, so a test calls
    // this once and then finds the journal by that number. The journal is not written here, even
    // when a status other than Draft is passed.
    qint64 standard_invoice(const QString& currency = QStringLiteral("GBP"), double rate = 1.0,
                            const QString& status = QStringLiteral("Draft"))
    {
        const qint64 customer =
            book.add_customer(QStringLiteral("C") + currency, QStringLiteral("Customer ") + currency, currency);
        return book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2025-03-01"),
                                {{SalesBook::sales(), 2, 10.0}, {SalesBook::other_income(), 1, 5.0}}, currency, rate,
                                status);
    }

    SalesBook book;
    // No test reaches the network: every rate request is answered here or fails.
    std::shared_ptr<FakeHttpsClient> offline = std::make_shared<FakeHttpsClient>();
    // Must stay declared after the offline client: members are initialised in declaration order
    // and this one is built from it. They are destroyed in reverse order, so the client outlives
    // its installation.
    ScopedHttpsClient scoped_client{offline};
};

// ---- The invoice journal --------------------------------------------------------------------

TEST_F(SalesServiceTest, MarkingAHomeInvoiceAsSentPostsTheDebtorAndEachIncomeAccount)
{
    const qint64 id = standard_invoice();

    sales::apply_mark_as_sent(db(), id);

    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Invoiced"));
    const Records lines = book.journal_lines(QStringLiteral("INV-00001"));
    // The debtor is debited with the whole invoice, 20 + 5 = 25, and comes first. Each income
    // account follows with its own credit.
    expect_lines(lines, {{SalesBook::debtors(), 25.0, 0.0, QStringLiteral("Debtor: INV-00001")},
                         {SalesBook::sales(), 0.0, 20.0, QStringLiteral("Revenue: INV-00001")},
                         {SalesBook::other_income(), 0.0, 5.0, QStringLiteral("Revenue: INV-00001")}});
    // The helper's fatal check does not stop this test, so an empty result has to be caught here
    // before first() is called.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().value(QStringLiteral("entry_date")).toString(), QStringLiteral("2025-03-01"));
    EXPECT_EQ(lines.first().value(QStringLiteral("entry_description")).toString(),
              QStringLiteral("[System] Sales Invoice INV-00001"));
    EXPECT_EQ(lines.first().value(QStringLiteral("is_system")).toInt(), 1);
    // The count is of journal entries, not lines: the three lines above belong to one entry.
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 1);
}

TEST_F(SalesServiceTest, AForeignInvoiceIsPostedAtItsStoredRateInWholePennies)
{
    // At 0.853 the sales line gives 20 x 0.853 = 17.06 and other income 5 x 0.853 = 4.265,
    // expected as 4.26. The credits then add up to 21.32, the same as the debit, so the rounded
    // entry still balances. The tolerance of 1e-9 in the comparison would reject an unrounded
    // 21.325.
    const qint64 id = standard_invoice(QStringLiteral("EUR"), 0.853);

    sales::apply_mark_as_sent(db(), id);

    // 25 x 0.853 = 21.325, whose nearest double lies below the half penny.
    expect_lines(book.journal_lines(QStringLiteral("INV-00001")),
                 {{SalesBook::debtors(), 21.32, 0.0, QStringLiteral("Debtor: INV-00001")},
                  {SalesBook::sales(), 0.0, 17.06, QStringLiteral("Revenue: INV-00001")},
                  {SalesBook::other_income(), 0.0, 4.26, QStringLiteral("Revenue: INV-00001")}});
}

TEST_F(SalesServiceTest, AStoredRateOfOneGivesWayToTheRateOfTheInvoiceDateAndIsKept)
{
    // The three rates tell the possible choices apart. For a total of 25 the February rate would
    // give 18.75, the rate of the day gives 20.00 and the later one would give 22.50. The expected
    // 20.00 shows that a rate dated on the invoice date itself counts and wins over an older one.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-02-01"), 0.75);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-03-01"), 0.8);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-03-02"), 0.9);  // after the invoice: not used
    const qint64 id = standard_invoice(QStringLiteral("USD"), 1.0);

    sales::apply_mark_as_sent(db(), id);

    expect_lines(book.journal_lines(QStringLiteral("INV-00001")),
                 {{SalesBook::debtors(), 20.0, 0.0, QStringLiteral("Debtor: INV-00001")},
                  {SalesBook::sales(), 0.0, 16.0, QStringLiteral("Revenue: INV-00001")},
                  {SalesBook::other_income(), 0.0, 4.0, QStringLiteral("Revenue: INV-00001")}});
    // Whatever clears the invoice later clears at the rate it was posted at.
    EXPECT_DOUBLE_EQ(book.invoice(id).value(QStringLiteral("exchange_rate")).toDouble(), 0.8);
}

TEST_F(SalesServiceTest, WithoutAnyRateAForeignInvoiceIsPostedAsItStands)
{
    // The invoice carries the rate 1.0 and no EUR rate is stored, so there is nothing to replace
    // it with. The debit stays at 25, and marking goes ahead without an error.
    const qint64 id = standard_invoice(QStringLiteral("EUR"), 1.0);

    sales::apply_mark_as_sent(db(), id);

    EXPECT_NEAR(book.journal_lines(QStringLiteral("INV-00001")).first().value(QStringLiteral("debit")).toDouble(), 25.0,
                1e-9);
    EXPECT_TRUE(offline->requests().isEmpty()) << "marking as sent asks no web service";
}

TEST_F(SalesServiceTest, TheHomeCurrencyIsTheCompanysNotPounds)
{
    // Set before any invoice is marked, since posting compares the invoice currency with it. The
    // stored rate of 0.5 would give 12.50 if the euro invoice were converted; the expected 25
    // shows that the rate is ignored for the home currency.
    book.set_home_currency(QStringLiteral("EUR"));
    const qint64 euro = standard_invoice(QStringLiteral("EUR"), 0.5);
    sales::apply_mark_as_sent(db(), euro);
    EXPECT_NEAR(book.journal_lines(QStringLiteral("INV-00001")).first().value(QStringLiteral("debit")).toDouble(), 25.0,
                1e-9);

    const qint64 customer = book.add_customer(QStringLiteral("UK"), QStringLiteral("UK Ltd"), QStringLiteral("GBP"));
    // With euros as home, pounds are the foreign currency and the stored rate applies: 100 x 1.2 =
    // 120.
    const qint64 pounds = book.add_invoice(QStringLiteral("INV-00002"), customer, QStringLiteral("2025-03-01"),
                                           {{SalesBook::sales(), 1, 100.0}}, QStringLiteral("GBP"), 1.2);
    sales::apply_mark_as_sent(db(), pounds);
    EXPECT_NEAR(book.journal_lines(QStringLiteral("INV-00002")).first().value(QStringLiteral("debit")).toDouble(),
                120.0, 1e-9);
}

TEST_F(SalesServiceTest, LinesWithoutACodeAreCreditedTogetherToSuspense)
{
    const qint64 customer = book.add_customer(QStringLiteral("A"), QStringLiteral("A Ltd"));
    // The two lines without a code, 1 x 30 and 2 x 10, are not adjacent but must end up in a
    // single suspense credit of 50. The sales line is also 50, so account and description are what
    // tell the two credits apart.
    const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2025-03-01"),
                                       {{QString(), 1, 30.0}, {SalesBook::sales(), 1, 50.0}, {QString(), 2, 10.0}});

    sales::apply_mark_as_sent(db(), id);

    const Records lines = book.journal_lines(QStringLiteral("INV-00001"));
    expect_lines(lines, {{SalesBook::debtors(), 100.0, 0.0, QStringLiteral("Debtor: INV-00001")},
                         {SalesBook::suspense(), 0.0, 50.0, QStringLiteral("Revenue: INV-00001 [Suspense]")},
                         {SalesBook::sales(), 0.0, 50.0, QStringLiteral("Revenue: INV-00001")}});
    // Sums both sides independently of the expected list, so the check on balance holds even if
    // the expected amounts above are edited.
    double debits = 0.0, credits = 0.0;
    for (const Record& line : lines) {
        debits += line.value(QStringLiteral("debit")).toDouble();
        credits += line.value(QStringLiteral("credit")).toDouble();
    }
    EXPECT_NEAR(debits, credits, 1e-9);
}

TEST_F(SalesServiceTest, WithoutSuspenseAccountAnInvoiceNeedingItIsNotMarkedOrPosted)
{
    // Suspense is needed only because the second line has no code. The debtors account is left in
    // place, so its absence cannot be the cause of the exception.
    book.remove_account(SalesBook::suspense());
    const qint64 customer = book.add_customer(QStringLiteral("A"), QStringLiteral("A Ltd"));
    const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2025-03-01"),
                                       {{SalesBook::sales(), 1, 50.0}, {QString(), 1, 30.0}});
    // Taken after all the setup, so that any difference later comes from the marking itself. The
    // dump covers the invoice status as well as the journal tables, which is why neither is
    // checked on its own below.
    const QString before = testing_support::dump_database(db());

    EXPECT_THROW(sales::apply_mark_as_sent(db(), id), sales::PostingError);

    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(SalesServiceTest, WithoutDebtorsAccountMarkingAsSentChangesTheStatusOnly)
{
    // A missing debtors account is treated differently from a missing suspense account: there is
    // no exception, the status still moves to Invoiced and the journal is skipped.
    book.remove_account(SalesBook::debtors());
    const qint64 id = standard_invoice();

    sales::apply_mark_as_sent(db(), id);

    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Invoiced"));
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 0);
}

TEST_F(SalesServiceTest, MarkingAPostedInvoiceAsSentWritesNoSecondJournal)
{
    const qint64 id = standard_invoice();
    // Writes the journal while the invoice is still a draft, a state that marking must recognise.
    // Without the check for an existing journal, marking would post the same 25 a second time.
    sales::write_invoice_journal(db(), id, 1.0);
    ASSERT_TRUE(sales::is_invoice_posted(db(), QStringLiteral("INV-00001")));

    sales::apply_mark_as_sent(db(), id);

    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 1);
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Invoiced"));
    // INV-0000 is the beginning of INV-00001, so this fails if the posted check matches on a
    // prefix instead of the whole number.
    EXPECT_FALSE(sales::is_invoice_posted(db(), QStringLiteral("INV-0000")));
}

TEST_F(SalesServiceTest, BulkMarkingFindsTheDraftsAndTheLockedOnes)
{
    const qint64 customer = book.add_customer(QStringLiteral("A"), QStringLiteral("A Ltd"));
    auto add = [&](const QString& number, const QString& date, const QString& status) {
        return book.add_invoice(number, customer, date, {{SalesBook::sales(), 1, 10.0}}, QStringLiteral("GBP"), 1.0,
                                status);
    };
    // Dated on the closing day itself, the edge of the locked period. The other invoices are all
    // dated after it.
    const qint64 a = add(QStringLiteral("INV-00001"), QStringLiteral("2024-12-31"), QStringLiteral("Draft"));
    const qint64 b = add(QStringLiteral("INV-00002"), QStringLiteral("2025-01-05"), QStringLiteral("Invoiced"));
    // An empty status counts as a draft, so this invoice is expected among the drafts beside the
    // one marked Draft. The Invoiced and Paid ones are left out.
    const qint64 c = add(QStringLiteral("INV-00003"), QStringLiteral("2025-01-06"), QString());
    const qint64 d = add(QStringLiteral("INV-00004"), QStringLiteral("2025-01-07"), QStringLiteral("Paid"));
    book.close_year(QStringLiteral("2024-12-31"));

    const Records drafts = sales::draft_invoices_among(db(), {a, b, c, d});

    ASSERT_EQ(drafts.size(), 2);
    EXPECT_EQ(drafts.at(0).value(QStringLiteral("invoice_number")).toString(), QStringLiteral("INV-00001"));
    EXPECT_EQ(drafts.at(1).value(QStringLiteral("invoice_number")).toString(), QStringLiteral("INV-00003"));
    // The closing day belongs to the locked period: INV-00001 of 2024-12-31 is reported, INV-00003
    // of 2025-01-06 is not. The result is a list of invoice numbers, not of rows.
    EXPECT_EQ(sales::invoices_in_locked_period(db(), drafts), QStringList{QStringLiteral("INV-00001")});
    // A dd/mm/yyyy date becomes ISO and an ISO date passes unchanged. A day that does not exist,
    // such as 31 February, comes back as it was typed, so a caller cannot take the result to be a
    // valid date.
    EXPECT_EQ(sales::normalised_invoice_date(QStringLiteral("31/12/2024")), QStringLiteral("2024-12-31"));
    EXPECT_EQ(sales::normalised_invoice_date(QStringLiteral("2024-12-31")), QStringLiteral("2024-12-31"));
    EXPECT_EQ(sales::normalised_invoice_date(QStringLiteral("31/02/2024")), QStringLiteral("31/02/2024"));
}

// ---- Rates of the entry dialogs -------------------------------------------------------------

TEST_F(SalesServiceTest, TheEntryRateChainTakesTheFirstAnswer)
{
    const QDate day(2025, 3, 1);
    // Each block makes its own service while the HTTPS client meant for that block is installed.
    // The database behind them is the same, so a rate stored in one block is still there in the
    // next.
    auto service = [&] { return std::make_unique<ExchangeRateService>(book.shared()); };

    // The home currency and no currency at all need no rate.
    EXPECT_DOUBLE_EQ(sales::exchange_rate_for_date(db(), nullptr, QStringLiteral("GBP"), day), 1.0);
    // No service is passed here, which is allowed because an empty currency is answered with 1.0
    // before a rate is looked up.
    EXPECT_DOUBLE_EQ(sales::exchange_rate_for_date(db(), nullptr, QString(), day), 1.0);

    // Nothing stored and the service offline: 1.0, with the failure on the console.
    {
        rate_fetch_notice::note_success();
        ConsoleCapture console;
        auto rates = service();
        EXPECT_DOUBLE_EQ(sales::exchange_rate_for_date(db(), rates.get(), QStringLiteral("USD"), day), 1.0);
        EXPECT_TRUE(console.contains(QStringLiteral("Exchange rates could not be fetched")));
    }

    // The web service's rate of the day, stored for the next time.
    {
        // The service quotes dollars per pound, while the books keep pounds per dollar, so 1.25 is
        // turned round to 1 / 1.25 = 0.8. The answering client lives only for this block.
        ScopedHttpsClient answering(rate_server(QStringLiteral("2025-03-01"), "{\"USD\":1.25}"));
        auto rates = service();
        EXPECT_DOUBLE_EQ(sales::exchange_rate_for_date(db(), rates.get(), QStringLiteral("USD"), day), 0.8);
        // Confirms that the fetched rate was written under the requested day and marked as coming
        // from the API. A second lookup for the same day can then be met from the table.
        const Records stored =
            db().query(QStringLiteral("SELECT source FROM exchange_rates WHERE currency_code = 'USD' "
                                      "AND effective_date = '2025-03-01'"));
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first().value(QStringLiteral("source")).toString(), QStringLiteral("API"));
    }

    // A stored rate on or before the date wins over the service; a later one only when the
    // service has nothing.
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-02-20"), 0.85);
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-04-01"), 0.9);
    auto rates = service();
    EXPECT_DOUBLE_EQ(sales::exchange_rate_for_date(db(), rates.get(), QStringLiteral("EUR"), day), 0.85);
    // Both stored rates lie after 1 January and the service has no answer for that day. The
    // expected 0.9 belongs to the latest stored date, 1 April, and not to 20 February, which is
    // nearer. The last resort is therefore the newest rate, not the closest one.
    EXPECT_DOUBLE_EQ(sales::exchange_rate_for_date(db(), rates.get(), QStringLiteral("EUR"), QDate(2025, 1, 1)), 0.9);
}

TEST(SalesPrices, ACataloguePriceIsDividedByTheRateToTwoDecimals)
{
    EXPECT_DOUBLE_EQ(sales::price_in_currency(100.0, 0.8), 125.0);
    // 10 / 0.3 is 33.333..., cut to 33.33 by the rounding to two decimals.
    EXPECT_DOUBLE_EQ(sales::price_in_currency(10.0, 0.3), 33.33);
    // A rate of zero or below cannot be divided by in a meaningful way, so the catalogue price is
    // returned unchanged.
    EXPECT_DOUBLE_EQ(sales::price_in_currency(100.0, 0.0), 100.0);
    EXPECT_DOUBLE_EQ(sales::price_in_currency(100.0, -2.0), 100.0);
}

// ---- Validation and saving ------------------------------------------------------------------

class InvoiceEntryTest : public SalesServiceTest {
protected:
    // INV-00001 of 100.00 on sales, posted, in the status given.
    qint64 posted_invoice(qint64 customer, const QString& status, const QString& date = QStringLiteral("2025-03-01"))
    {
        // The status is written straight into the row, so a test can start from a Paid invoice
        // without going through marking and payment. The journal needs the id and is written
        // second, at rate 1.0, since the invoice is in the home currency.
        const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), customer, date,
                                           {{SalesBook::sales(), 1, 100.0}}, QStringLiteral("GBP"), 1.0, status);
        sales::write_invoice_journal(db(), id, 1.0);
        return id;
    }

    // The input that edits the invoice into one line of `amount` on sales.
    sales::InvoiceInput edit_of(qint64 invoice_id, qint64 customer, double amount)
    {
        // Starts from the valid two-line input, so the dates become 1 and 31 March 2025 whatever
        // the stored invoice says. A test that wants another date changes it afterwards. The lines
        // are replaced as a whole, not added to.
        sales::InvoiceInput in = input(customer);
        in.invoice_id = invoice_id;
        in.lines = {{std::nullopt, SalesBook::sales(), QString(), QStringLiteral("Consulting"), 1, amount}};
        return in;
    }

    // A complete input that passes validation: dates typed as dd/mm/yyyy, both lines with a code
    // and a description, and a total of 2 x 10 + 1 x 5 = 25. The invoice id is left unset, so
    // saving it creates a new invoice; setting the id turns the same input into an edit.
    sales::InvoiceInput input(qint64 customer)
    {
        sales::InvoiceInput in;
        in.customer_id = customer;
        in.invoice_date = QStringLiteral("01/03/2025");
        in.due_date = QStringLiteral("31/03/2025");
        in.lines = {{std::nullopt, SalesBook::sales(), QString(), QStringLiteral("Consulting"), 2, 10.0},
                    {std::nullopt, SalesBook::other_income(), QString(), QStringLiteral("Travel"), 1, 5.0}};
        return in;
    }
};

TEST_F(InvoiceEntryTest, ValidationRefusesWithTheFirstFailingCheck)
{
    const qint64 customer = book.add_customer(QStringLiteral("A"), QStringLiteral("A Ltd"));
    // Only the last case is dated inside the closed year. The others keep a date in 2025 or fail
    // on the date itself, so the lock does not get in their way.
    book.close_year(QStringLiteral("2024-12-31"));
    // One way of spoiling a valid input, with the title and message it must lead to. The name
    // appears in the failure output, since all the cases run in a single loop.
    struct Case {
        const char* name;
        std::function<void(sales::InvoiceInput&)> change;
        QString title;
        QString message;
    };
    const Case cases[] = {
        {"no customer", [](auto& in) { in.customer_id.reset(); }, "Error", "Please select a customer"},
        {"no lines", [](auto& in) { in.lines.clear(); }, "Error", "Invoice must have at least one line"},
        {"bad date", [](auto& in) { in.invoice_date = "31/02/2025"; }, "Invalid Date",
         "Please enter valid dates in dd/mm/yyyy format."},
        {"empty due date", [](auto& in) { in.due_date = "//"; }, "Invalid Date",
         "Please enter valid dates in dd/mm/yyyy format."},
        {"due before date", [](auto& in) { in.due_date = "28/02/2025"; }, "Invalid Dates",
         "Due date cannot be before the invoice date.\n\nPlease enter a due date on or after the invoice date."},
        {"blank description", [](auto& in) { in.lines[1].description = "  "; }, "Missing Description",
         "Line 2 is missing a description. Please fill in all line items."},
        {"one code missing", [](auto& in) { in.lines[1].account_code.clear(); }, "Missing Nominal Code",
         "Line 2 is missing a nominal code. Please select a nominal code for all line items."},
        {"codes missing",
         [](auto& in) {
             in.lines.append(in.lines[0]);
             in.lines.append(in.lines[0]);
             in.lines[1].account_code.clear();
             in.lines[3].account_code.clear();
         },
         "Missing Nominal Codes",
         "Lines 2, 4 are missing nominal codes. Please select a nominal code for all line items."},
        {"closing date", [](auto& in) { in.invoice_date = "31/12/2024"; }, "Period Locked",
         "Invoice date falls in a locked period.\n\nTransactions dated on or before the year-end closing date cannot "
         "be created or modified.\nPlease use a date after the year-end closing."},
    };
    for (const Case& c : cases) {
        // Each case gets a new input, so the change made by one does not carry over into the next.
        sales::InvoiceInput in = input(customer);
        c.change(in);
        const sales::EntryCheck check = sales::validate_invoice(db(), in);
        EXPECT_FALSE(check.ok) << c.name;
        EXPECT_EQ(check.title, c.title) << c.name;
        EXPECT_EQ(check.message, c.message) << c.name;
    }
    // The edge of the due date rule: a due date equal to the invoice date is accepted, and only an
    // earlier one is refused.
    sales::InvoiceInput same_day = input(customer);
    same_day.due_date = same_day.invoice_date;
    EXPECT_TRUE(sales::validate_invoice(db(), same_day).ok);
}

TEST_F(InvoiceEntryTest, ANewInvoiceIsSavedAsADraftWithItsLinesAndLogged)
{
    const qint64 customer = book.add_customer(QStringLiteral("A"), QStringLiteral("A Ltd"));
    sales::InvoiceInput in = input(customer);
    in.invoice_number = QStringLiteral("INV-00001");
    in.reference = QStringLiteral("PO 7");

    // No rate service is needed, because the customer trades in the home currency.
    const sales::InvoiceSaveResult saved = sales::save_invoice(db(), in, nullptr, QStringLiteral("clerk1"));

    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    const Record invoice = book.invoice(saved.invoice_id);
    EXPECT_EQ(invoice.value(QStringLiteral("invoice_number")).toString(), QStringLiteral("INV-00001"));
    EXPECT_EQ(invoice.value(QStringLiteral("status")).toString(), QStringLiteral("Draft"));
    // The input gave 01/03/2025. Dates are stored in ISO form, which also sorts correctly as text.
    EXPECT_EQ(invoice.value(QStringLiteral("invoice_date")).toString(), QStringLiteral("2025-03-01"));
    EXPECT_EQ(invoice.value(QStringLiteral("due_date")).toString(), QStringLiteral("2025-03-31"));
    EXPECT_EQ(invoice.value(QStringLiteral("reference")).toString(), QStringLiteral("PO 7"));
    EXPECT_DOUBLE_EQ(invoice.value(QStringLiteral("total")).toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(invoice.value(QStringLiteral("subtotal")).toDouble(), 25.0);
    EXPECT_EQ(invoice.value(QStringLiteral("currency")).toString(), QStringLiteral("GBP"));
    EXPECT_DOUBLE_EQ(invoice.value(QStringLiteral("exchange_rate")).toDouble(), 1.0);
    // Read in id order, which is the order of insertion and so the order of the input lines. There
    // is no filter by invoice because this book holds only the one.
    const Records lines = db().query(QStringLiteral("SELECT * FROM sales_invoice_lines ORDER BY id"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).value(QStringLiteral("description")).toString(), QStringLiteral("Consulting"));
    EXPECT_DOUBLE_EQ(lines.at(0).value(QStringLiteral("total")).toDouble(), 20.0);
    EXPECT_EQ(lines.at(1).value(QStringLiteral("account_code")).toString(), SalesBook::other_income());
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 0) << "a draft is not posted";

    const Records log = get_document_activity_log(db(), QStringLiteral("invoice"), saved.invoice_id);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().value(QStringLiteral("activity_type")).toString(), QStringLiteral("Invoice Created"));
    EXPECT_EQ(log.first().value(QStringLiteral("activity_description")).toString(),
              QStringLiteral("Invoice created - Amount: £25.00, Customer: A Ltd"));
    EXPECT_EQ(log.first().value(QStringLiteral("user_name")).toString(), QStringLiteral("clerk1"));
}

TEST_F(InvoiceEntryTest, AForeignInvoiceTakesTheRateOfItsDateAtSaving)
{
    const qint64 customer = book.add_customer(QStringLiteral("U"), QStringLiteral("US Inc"), QStringLiteral("USD"));
    ScopedHttpsClient answering(rate_server(QStringLiteral("2025-03-01"), "{\"USD\":1.25}"));
    ExchangeRateService rates(book.shared());
    // Gives the currency a symbol that the log text can be checked for. It has to be in place
    // before the save, since the log entry is written during it.
    db().execute(QStringLiteral("UPDATE currencies SET symbol = '$' WHERE code = 'USD'"));

    const sales::InvoiceSaveResult saved = sales::save_invoice(db(), input(customer), &rates, QStringLiteral("System"));

    ASSERT_TRUE(saved.ok);
    // The input sets no currency; USD comes from the customer record.
    EXPECT_EQ(book.invoice(saved.invoice_id).value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(book.invoice(saved.invoice_id).value(QStringLiteral("exchange_rate")).toDouble(), 0.8);
    // The logged amount is in the invoice currency: $25.00, not the 20.00 it is worth at 0.8.
    EXPECT_EQ(get_document_activity_log(db(), QStringLiteral("invoice"), saved.invoice_id)
                  .first()
                  .value(QStringLiteral("activity_description"))
                  .toString(),
              QStringLiteral("Invoice created - Amount: $25.00, Customer: US Inc"));
}

TEST_F(InvoiceEntryTest, EditingAnInvoicedInvoiceRepostsItsNewTotal)
{
    const qint64 customer = book.add_customer(QStringLiteral("A"), QStringLiteral("A Ltd"));
    const qint64 id = posted_invoice(customer, QStringLiteral("Invoiced"));

    const sales::InvoiceSaveResult saved =
        sales::save_invoice(db(), edit_of(id, customer, 150.0), nullptr, QStringLiteral("System"));

    ASSERT_TRUE(saved.ok);
    // The count stays at one, so the journal of 100 was replaced. A second entry beside it would
    // leave 250 on the debtor.
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 1);
    expect_lines(book.journal_lines(QStringLiteral("INV-00001")),
                 {{SalesBook::debtors(), 150.0, 0.0, QStringLiteral("Debtor: INV-00001")},
                  {SalesBook::sales(), 0.0, 150.0, QStringLiteral("Revenue: INV-00001")}});
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Invoiced"));
    const Records log = get_document_activity_log(db(), QStringLiteral("invoice"), id);
    // One entry only: setting up the invoice and its journal logged nothing, so this one comes
    // from the edit.
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().value(QStringLiteral("activity_type")).toString(), QStringLiteral("Invoice Updated"));
}

TEST_F(InvoiceEntryTest, EditingAPostedPaidInvoiceMovesAndRepostsItsJournal)
{
    const qint64 customer = book.add_customer(QStringLiteral("A"), QStringLiteral("A Ltd"));
    const qint64 id = posted_invoice(customer, QStringLiteral("Paid"));
    // The receipt covers the full 100 and the edit keeps that total, so the invoice is still fully
    // paid afterwards. Only the date moves, from 1 to 10 March.
    book.add_receipt(id, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-20"), 100.0);
    sales::InvoiceInput in = edit_of(id, customer, 100.0);
    in.invoice_date = QStringLiteral("10/03/2025");

    ASSERT_TRUE(sales::save_invoice(db(), in, nullptr, QStringLiteral("System")).ok);

    const Records lines = book.journal_lines(QStringLiteral("INV-00001"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.first().value(QStringLiteral("entry_date")).toString(), QStringLiteral("2025-03-10"));
    EXPECT_DOUBLE_EQ(lines.first().value(QStringLiteral("debit")).toDouble(), 100.0);
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Paid"));
}

TEST_F(InvoiceEntryTest, EditingAnInvoicedInvoiceWithoutDebtorsAccountLeavesItUnposted)
{
    const qint64 customer = book.add_customer(QStringLiteral("A"), QStringLiteral("A Ltd"));
    const qint64 id = posted_invoice(customer, QStringLiteral("Invoiced"));
    // Done after the first posting, which needs the debtors account. The row keeps its code and
    // loses only its name, and the save then posts nothing, so the name has a part in finding the
    // account.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Customers' WHERE code = '5500'"));

    ASSERT_TRUE(sales::save_invoice(db(), edit_of(id, customer, 120.0), nullptr, QStringLiteral("System")).ok);

    // The old journal is removed even though no new one can take its place. The invoice keeps the
    // status Invoiced, so that status alone does not prove that a journal exists.
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 0);
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Invoiced"));
}

TEST_F(InvoiceEntryTest, AMissingSuspenseAccountRefusesTheSaveAndChangesNothing)
{
    // Removing suspense first does no harm to the setup: the posted invoice has a single line with
    // a code and needs no suspense credit.
    book.remove_account(SalesBook::suspense());
    const qint64 customer = book.add_customer(QStringLiteral("A"), QStringLiteral("A Ltd"));
    const qint64 id = posted_invoice(customer, QStringLiteral("Invoiced"));
    // A line stored without a code (as an import may leave one) needs suspense.
    sales::InvoiceInput in = input(customer);
    in.invoice_id = id;
    // The input itself has a code on both lines and passes validation. The trigger clears the code
    // of the Travel line once it is stored, so the failure comes only when the journal is written,
    // after header and lines have been changed. That makes it a test of the rollback and not of
    // the validation.
    db().execute(QStringLiteral("CREATE TRIGGER drop_code AFTER INSERT ON sales_invoice_lines WHEN NEW.description = "
                                "'Travel' BEGIN UPDATE sales_invoice_lines SET account_code = NULL WHERE id = NEW.id; "
                                "END"));
    const QString before = testing_support::dump_database(db());

    const sales::InvoiceSaveResult saved = sales::save_invoice(db(), in, nullptr, QStringLiteral("System"));

    // Header, lines and journal stand or fall together: the old invoice and its journal stay.
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.title, QStringLiteral("Error"));
    EXPECT_TRUE(saved.message.startsWith(QStringLiteral("Failed to save invoice:\nInvoice INV-00001 has lines "
                                                           "without a nominal code")))
        << saved.message.toStdString();
    EXPECT_TRUE(saved.message.contains(QStringLiteral("2045")));
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(InvoiceEntryTest, AFailedLineWriteLeavesNothing)
{
    const qint64 customer = book.add_customer(QStringLiteral("A"), QStringLiteral("A Ltd"));
    const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2025-03-01"),
                                       {{SalesBook::sales(), 1, 100.0}});
    // The trigger rejects the second line, when the header and the Consulting line have already
    // been written. In SQLite, RAISE(ABORT) undoes only the failing statement and leaves the
    // transaction open, so the save has to roll back the earlier writes itself.
    db().execute(QStringLiteral("CREATE TRIGGER fail_line BEFORE INSERT ON sales_invoice_lines WHEN NEW.description = "
                                "'Travel' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const QString before = testing_support::dump_database(db());

    sales::InvoiceInput added = input(customer);
    const sales::InvoiceSaveResult refused_new = sales::save_invoice(db(), added, nullptr, QStringLiteral("System"));
    sales::InvoiceInput edited = input(customer);
    edited.invoice_id = id;
    const sales::InvoiceSaveResult refused_edit = sales::save_invoice(db(), edited, nullptr, QStringLiteral("System"));

    // Creating and editing must report the failure alike, naming the line counted from one and
    // passing on the database's own text.
    for (const auto& refused : {refused_new, refused_edit}) {
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.title, QStringLiteral("Error"));
        EXPECT_TRUE(refused.message.startsWith(QStringLiteral("Error saving line 2:\n")))
            << refused.message.toStdString();
        EXPECT_TRUE(refused.message.contains(QStringLiteral("disk full")));
    }
    // One comparison covers both attempts, as neither may leave a trace: no new header from the
    // first, and no lost line of the old invoice from the second.
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(InvoiceEntryTest, APostedInvoiceInAClosedPeriodCannotBeEditedButAnUnpostedDraftMayMove)
{
    const qint64 customer = book.add_customer(QStringLiteral("A"), QStringLiteral("A Ltd"));
    // Both invoices are written while 2024 is still open; the year is closed only after them. They
    // differ in being posted, and that decides whether they may be edited.
    const qint64 posted = posted_invoice(customer, QStringLiteral("Invoiced"), QStringLiteral("2024-12-20"));
    const qint64 draft = book.add_invoice(QStringLiteral("INV-00002"), customer, QStringLiteral("2024-12-21"),
                                          {{SalesBook::sales(), 1, 100.0}});
    book.close_year(QStringLiteral("2024-12-31"));

    EXPECT_TRUE(sales::invoice_edit_refusal(db(), posted).startsWith(QStringLiteral("Invoice INV-00001 is posted")));
    EXPECT_TRUE(sales::invoice_edit_refusal(db(), draft).isEmpty());

    sales::InvoiceInput moved = input(customer);  // dated 01/03/2025, an open period
    moved.invoice_id = posted;
    // The new date is in an open period, so the refusal can come only from the date the posted
    // invoice already has. Moving it would take its journal out of a closed year.
    const sales::InvoiceSaveResult refused = sales::save_invoice(db(), moved, nullptr, QStringLiteral("System"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.title, QStringLiteral("Period Locked"));
    EXPECT_EQ(book.invoice(posted).value(QStringLiteral("invoice_date")).toString(), QStringLiteral("2024-12-20"));

    moved.invoice_id = draft;
    // The same input succeeds for the draft, which has no journal in the closed year. Its old date
    // of 2024-12-21 does not hold it back.
    EXPECT_TRUE(sales::save_invoice(db(), moved, nullptr, QStringLiteral("System")).ok);
    EXPECT_EQ(book.invoice(draft).value(QStringLiteral("invoice_date")).toString(), QStringLiteral("2025-03-01"));
}

// ---- Customers --------------------------------------------------------------------------------

TEST_F(SalesServiceTest, CustomerCodesAreStoredUpperCaseAndADuplicateIsRefused)
{
    sales::CustomerInput acme{QStringLiteral("acme-1 "), QStringLiteral("Acme"), QString(), QString(), QString(),
                              QString(), 500.0, QStringLiteral("GBP")};
    const sales::CustomerWriteResult first = sales::add_customer(db(), acme);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    const trade::PartyList stored = sales::load_customers(db());
    ASSERT_EQ(stored.size(), 1);
    // The code is turned to upper case and nothing else: the trailing space of the input is still
    // there.
    EXPECT_EQ(stored.first().code, QStringLiteral("ACME-1 "));

    acme.name = QStringLiteral("Another");
    const sales::CustomerWriteResult second = sales::add_customer(db(), acme);
    EXPECT_FALSE(second.ok);
    // The second attempt reuses the code and changes only the name. The refusal comes from the
    // database's unique constraint, and its text is handed to the caller in the result.
    EXPECT_TRUE(second.error.contains(QStringLiteral("UNIQUE"))) << second.error.toStdString();
    EXPECT_EQ(sales::load_customers(db()).first().name, QStringLiteral("Acme"));
}

TEST_F(SalesServiceTest, EditingACustomerKeepsItsCodeAndCurrency)
{
    const qint64 id = book.add_customer(QStringLiteral("A1"), QStringLiteral("A Ltd"), QStringLiteral("EUR"));
    // The code and currency here differ from the stored ones on purpose. The update is expected to
    // succeed and to ignore both, so a caller gets no sign that they were not taken over.
    sales::CustomerInput changed{QStringLiteral("ZZ"), QStringLiteral("A Limited"), QStringLiteral("Ann"),
                                 QStringLiteral("a@example.com"), QStringLiteral("0123"), QStringLiteral("1 Road"),
                                 250.0, QStringLiteral("USD")};

    ASSERT_TRUE(sales::update_customer(db(), id, changed).ok);

    const trade::PartyListRow customer = sales::load_customers(db()).first();
    EXPECT_EQ(customer.code, QStringLiteral("A1"));
    EXPECT_EQ(customer.currency, QStringLiteral("EUR"));
    EXPECT_EQ(customer.name, QStringLiteral("A Limited"));
    EXPECT_EQ(customer.contact_name, QStringLiteral("Ann"));
    EXPECT_DOUBLE_EQ(customer.credit_limit, 250.0);
}

TEST_F(SalesServiceTest, ACustomerWithDocumentsCannotBeDeleted)
{
    // An insert that gives a customer one kind of document, and the refusal it must cause. The
    // single placeholder takes the customer id.
    struct Case {
        const char* insert;
        QString refusal;
    };
    const Case cases[] = {
        {"INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date) "
         "VALUES ('INV-1', ?, '2025-01-01', '2025-01-31')",
         "Customer has invoices and cannot be deleted."},
        {"INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date) VALUES ('EST-1', ?, '2025-01-01')",
         "Customer has estimates and cannot be deleted."},
        {"INSERT INTO sales_credit_notes (credit_note_number, customer_id, credit_note_date) "
         "VALUES ('CN-1', ?, '2025-01-01')",
         "Customer has credit notes and cannot be deleted."},
        {"INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount) "
         "VALUES ('RCP-1', ?, '2025-01-01', 10)",
         "Customer has receipts and cannot be deleted."},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new customer for each case, coded C1 to C4, so that just one kind of document can be
        // behind the refusal.
        const qint64 id = book.add_customer(QStringLiteral("C%1").arg(++n), QStringLiteral("Customer"));
        db().execute(QString::fromLatin1(c.insert), {id});
        EXPECT_EQ(sales::customer_deletion_refusal(db(), id), c.refusal);
    }
    const qint64 free = book.add_customer(QStringLiteral("FREE"), QStringLiteral("Free"));
    EXPECT_TRUE(sales::customer_deletion_refusal(db(), free).isEmpty());
    sales::delete_customer(db(), free);
    // Five customers were added and one deleted; the four with documents remain.
    EXPECT_EQ(sales::load_customers(db()).size(), 4);
}

TEST(CustomerSearch, MatchesCodeNameEmailPhoneOrContactAndKeepsTheOrder)
{
    trade::PartyList customers(3);
    // The values are filled in by position: id, code, name, contact, email, phone. The third
    // customer leaves out the last three, so the search must also cope with empty fields.
    customers[0] = {1, "A1", "Alpha", "Jo", "sales@alpha.test", "0111"};
    customers[1] = {2, "B2", "Beta", "Maria Lopez", QString(), "0222"};
    customers[2] = {3, "C3", "Gamma"};
    // Joins the codes found in the order of the result, so one string comparison checks both the
    // selection and the order.
    auto codes = [&](const QString& search) {
        QStringList found;
        for (const trade::PartyListRow& c : sales::parties_matching(customers, search))
            found << c.code;
        return found.join(QLatin1Char(','));
    };
    EXPECT_EQ(codes(QString()), QStringLiteral("A1,B2,C3"));
    // Blanks around the search text are dropped and case is ignored. The match here is on the
    // contact name.
    EXPECT_EQ(codes(QStringLiteral("  lopez ")), QStringLiteral("B2"));
    EXPECT_EQ(codes(QStringLiteral("ALPHA.TEST")), QStringLiteral("A1"));
    EXPECT_EQ(codes(QStringLiteral("02")), QStringLiteral("B2"));
    // All three match on the name alone, and they come back in list order without any ranking.
    EXPECT_EQ(codes(QStringLiteral("a")), QStringLiteral("A1,B2,C3"));
    // Joining an empty list gives an empty string, and Qt treats a null and an empty QString as
    // equal.
    EXPECT_EQ(codes(QStringLiteral("zzz")), QString());
}

// ---- Activity log -----------------------------------------------------------------------------

TEST_F(SalesServiceTest, TheActivityLogReadsNewestFirstAndNamesItsUser)
{
    EXPECT_TRUE(get_document_activity_log(db(), QStringLiteral("invoice"), 1).isEmpty());
    // Inserted directly to give it a fixed time in the past. The entry logged next gets a later
    // time, so the order does not depend on how fine the clock is.
    db().execute(QStringLiteral("INSERT INTO document_activity_log (document_type, document_id, activity_type, "
                                "user_name, created_at) VALUES ('invoice', 1, 'Invoice Created', 'System', "
                                "'2025-03-01 10:00:00')"));
    log_document_activity(db(), QStringLiteral("invoice"), 1, QStringLiteral("Invoice Updated"),
                          QStringLiteral("Invoice updated - Amount: £1.00, Customer: A"));
    // Uses the same document id as the invoice entries but another type. The invoice log must
    // still hold two entries, so a document is identified by type and id together.
    log_document_activity(db(), QStringLiteral("estimate"), 1, QStringLiteral("Estimate Sent to Customer"),
                          QString(), QStringLiteral("clerk1"));

    const Records log = get_document_activity_log(db(), QStringLiteral("invoice"), 1);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.at(0).value(QStringLiteral("activity_type")).toString(), QStringLiteral("Invoice Updated"));
    // The call above passed no user, and the entry was stored under System.
    EXPECT_EQ(log.at(0).value(QStringLiteral("user_name")).toString(), QStringLiteral("System"));
    EXPECT_EQ(log.at(1).value(QStringLiteral("activity_type")).toString(), QStringLiteral("Invoice Created"));
    EXPECT_EQ(get_document_activity_log(db(), QStringLiteral("estimate"), 1)
                  .first()
                  .value(QStringLiteral("user_name"))
                  .toString(),
              QStringLiteral("clerk1"));

    // System is also the name when nobody is logged in, and when the user record has no username,
    // as with the one that holds only a role.
    EXPECT_EQ(activity_user_name(std::nullopt), QStringLiteral("System"));
    EXPECT_EQ(activity_user_name(QVariantMap{{"username", "clerk1"}}), QStringLiteral("clerk1"));
    EXPECT_EQ(activity_user_name(QVariantMap{{"role", "Admin"}}), QStringLiteral("System"));
}

TEST_F(SalesServiceTest, AFailedActivityWriteIsPrintedAndDropped)
{
    db().execute(QStringLiteral("DROP TABLE document_activity_log"));
    // Starts after the table is dropped and before the call, so that it catches what the failed
    // write prints.
    ConsoleCapture console;

    // The call must return normally: an exception here would fail the test. A document is
    // therefore not held up by a log that cannot be written.
    log_document_activity(db(), QStringLiteral("invoice"), 1, QStringLiteral("Invoice Created"), QString());

    EXPECT_TRUE(console.contains(QStringLiteral("Error logging document activity: ")));
    // Reading from the missing table gives an empty list as well, so a caller cannot tell a broken
    // log from one without entries.
    EXPECT_TRUE(get_document_activity_log(db(), QStringLiteral("invoice"), 1).isEmpty());
}

}  // namespace
