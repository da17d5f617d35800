/*
 * Checks how a stored sales estimate becomes an invoice, first by calling the conversion service
 * on a test book and then by driving the ledger page and its options dialog. The fixtures build on
 * one another: the base one fixes the clock and adds a customer, the next shows a page over the
 * same book, and the last adds a local SMTP server. Tests store estimates with direct SQL, convert
 * them, and read back the invoice, its journal and the estimate row. The clock is fixed in the
 * base constructor, so it is already in place when a derived fixture builds the page. Refusals are
 * checked by comparing database dumps taken before and after.
 */
#include "core/app_clock.h"
#include "net/email_service.h"
#include "services/sales/estimate_conversion.h"
#include "support/database_dump.h"
#include "support/dialog_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/local_smtp_server.h"
#include "support/sales_book.h"
#include "support/sales_dialogs_driver.h"
#include "support/scripted_user_interaction.h"
#include "support/tab_widgets.h"
#include "support/table_buttons.h"
#include "support/table_cells.h"
#include "windows/sales_ledger/estimate_conversion_dialog.h"
#include "windows/sales_ledger/estimates_tab.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using Dialogs = testing_support::SalesDialogsDriver;
using testing_support::click;
using testing_support::drive;
using testing_support::retype;
using testing_support::SalesBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// The fixed "today" of these tests. Thirty days later is 2024-04-09, the fallback due date, and
// the dialog prefills this date as 10/03/2024.
const QDate kToday(2024, 3, 10);

// Tests fill this by position, as in {"1000", 30.0}, so the member order matters; members left out
// keep their defaults. There is no quantity or unit price here because add_estimate derives both
// from the total.
struct EstimateLine {
    QString account_code;  // empty stores none
    double total = 0.0;
    QString description = QStringLiteral("Work");
};

// GoogleTest builds a new fixture for each test, so the estimate counter starts again and the
// first estimate of a test is EST-00001.
class EstimateConversionTest : public ::testing::Test {
protected:
    EstimateConversionTest()
    {
        // The clock is replaced through a free function, not through a member, so the setting
        // would outlive this object if the destructor did not replace it.
        app_clock::set_now_function([] { return QDateTime(kToday, QTime(12, 0)); });
        customer = book.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"));
    }
    // Passes an empty function so that the fixed date does not carry over into other tests run in
    // the same process.
    ~EstimateConversionTest() override { app_clock::set_now_function({}); }

    // A stored estimate as the estimate dialog writes it; its total is the lines' sum.
    qint64 add_estimate(const QVector<EstimateLine>& lines, const QString& currency = QStringLiteral("GBP"),
                        const QVariant& expiry = QStringLiteral("2024-04-14"),
                        const QString& status = QStringLiteral("Draft"))
    {
        // With no lines the total stays 0 and no line rows are written, which is the state the "no
        // lines" refusal needs.
        double total = 0.0;
        for (const EstimateLine& line : lines)
            total += line.total;
        // The total is bound twice, as subtotal and as total. The counter is raised before it is
        // formatted to five digits, so the first number is EST-00001. An empty currency is stored
        // as NULL, not as empty text. The estimate date, reference and updated_at are constants
        // that tests compare against.
        const qint64 id = book.db().execute_return_id(
            QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, expiry_date, "
                           "reference, subtotal, total, currency, status, updated_at) "
                           "VALUES (?, ?, '2024-03-01', ?, 'PO-77', ?, ?, ?, ?, '2024-03-01 09:00:00')"),
            {QStringLiteral("EST-%1").arg(++estimates, 5, 10, QLatin1Char('0')), customer, expiry, total, total,
             currency.isEmpty() ? QVariant() : QVariant(currency), status});
        // The quantity is fixed at 2, so the unit price is half the line total: 1000 is stored as
        // 2 at 500. An empty account code becomes NULL, which sends the line to suspense when the
        // invoice is posted.
        for (const EstimateLine& line : lines)
            book.db().execute(QStringLiteral("INSERT INTO sales_estimate_lines (estimate_id, description, quantity, "
                                             "unit_price, total, account_code) VALUES (?, ?, 2, ?, ?, ?)"),
                              {id, line.description, line.total / 2, line.total,
                               line.account_code.isEmpty() ? QVariant() : QVariant(line.account_code)});
        return id;
    }

    // Queries again on each call, so a test sees what the conversion has written since the
    // estimate was stored.
    Record estimate_row(qint64 id)
    {
        return book.db().query(QStringLiteral("SELECT * FROM sales_estimates WHERE id = ?"), {id}).value(0);
    }

    // "account debit credit description" of each line of the journals carrying `reference`.
    QStringList journal(const QString& reference)
    {
        // Amounts get two decimals, so a debit of 80 reads "5500 80.00 0.00 Debtor: INV-00002".
        // Tests compare the whole list, so the order of the lines counts too. The description is
        // filled in last, so a percent sign in it cannot be taken for a placeholder by a later arg
        // call.
        QStringList lines;
        for (const Record& line : book.journal_lines(reference))
            lines << QStringLiteral("%1 %2 %3 %4")
                         .arg(line.value("account_code").toString())
                         .arg(line.value("debit").toDouble(), 0, 'f', 2)
                         .arg(line.value("credit").toDouble(), 0, 'f', 2)
                         .arg(line.value("description").toString());
        return lines;
    }

    // Belongs to the base fixture, so it is destroyed after the members of derived fixtures, among
    // them the page that works on it.
    SalesBook book;
    // Row id of the customer that add_estimate puts on its estimates.
    qint64 customer = 0;
    // Estimates stored so far in this test; it keeps their numbers distinct.
    int estimates = 0;
};

// The plain path from end to end: 1000 on the sales account and 200 without a code make an invoice
// of 1200. The journal debits 5500 with the full 1200 and credits 1000 to account 1000 and 200 to
// account 2045, so both sides agree.
TEST_F(EstimateConversionTest, AnEstimateBecomesAnInvoicedInvoicePostedWithItsSuspenseLine)
{
    const qint64 id = add_estimate({{SalesBook::sales(), 1000.0, "Design"}, {QString(), 200.0, "Travel"}});
    // The service takes the date as dd/mm/yyyy text, the form used in the dialog, and the invoice
    // stores it as 2024-03-15.
    const sales::EstimateConversion result =
        sales::convert_estimate_to_invoice(book.db(), id, QStringLiteral("15/03/2024"));
    // Stops the test here on failure, because the checks below need the id of an invoice that
    // exists.
    ASSERT_TRUE(result.ok) << result.message.text.toStdString();
    EXPECT_EQ(result.invoice_number, QStringLiteral("INV-00001"));

    const Record invoice = book.invoice(result.invoice_id);
    EXPECT_EQ(invoice.value("invoice_number").toString(), QStringLiteral("INV-00001"));
    EXPECT_EQ(invoice.value("customer_id").toLongLong(), customer);
    EXPECT_EQ(invoice.value("invoice_date").toString(), QStringLiteral("2024-03-15"));
    // This is the estimate's expiry date. It also happens to lie thirty days after the invoice
    // date; the due date test uses dates that tell the two apart.
    EXPECT_EQ(invoice.value("due_date").toString(), QStringLiteral("2024-04-14"));
    EXPECT_EQ(invoice.value("reference").toString(), QStringLiteral("PO-77"));
    EXPECT_DOUBLE_EQ(invoice.value("subtotal").toDouble(), 1200.0);
    EXPECT_DOUBLE_EQ(invoice.value("total").toDouble(), 1200.0);
    EXPECT_EQ(invoice.value("currency").toString(), QStringLiteral("GBP"));
    EXPECT_EQ(invoice.value("status").toString(), QStringLiteral("Invoiced"));
    EXPECT_EQ(invoice.value("converted_from_estimate_id").toLongLong(), id);
    // The invoice is in the home currency, so its rate is 1.
    EXPECT_DOUBLE_EQ(invoice.value("exchange_rate").toDouble(), 1.0);

    // Ordering by id gives the lines in the order they were copied, which has to match the order
    // of the estimate.
    const Records lines = book.db().query(
        QStringLiteral("SELECT description, quantity, unit_price, total, account_code, inventory_item_id "
                       "FROM sales_invoice_lines WHERE invoice_id = ? ORDER BY id"),
        {result.invoice_id});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value("description").toString(), QStringLiteral("Design"));
    EXPECT_DOUBLE_EQ(lines[0].value("quantity").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(lines[0].value("unit_price").toDouble(), 500.0);
    EXPECT_DOUBLE_EQ(lines[0].value("total").toDouble(), 1000.0);
    EXPECT_EQ(lines[0].value("account_code").toString(), SalesBook::sales());
    // The missing code stays NULL on the invoice line. Suspense is chosen while posting and
    // appears in the journal alone.
    EXPECT_TRUE(lines[1].value("account_code").isNull());
    EXPECT_TRUE(lines[1].value("inventory_item_id").isNull());

    EXPECT_EQ(journal(QStringLiteral("INV-00001")),
              QStringList({"5500 1200.00 0.00 Debtor: INV-00001", "1000 0.00 1000.00 Revenue: INV-00001",
                           "2045 0.00 200.00 Revenue: INV-00001 [Suspense]"}));
    // The entry's own date, description and system flag are read from its first line, since
    // journal_lines returns them beside the line's values.
    const Record header = book.journal_lines(QStringLiteral("INV-00001")).value(0);
    EXPECT_EQ(header.value("entry_date").toString(), QStringLiteral("2024-03-15"));
    EXPECT_EQ(header.value("entry_description").toString(), QStringLiteral("[System] Sales Invoice INV-00001"));
    EXPECT_EQ(header.value("is_system").toInt(), 1);

    const Record estimate = estimate_row(id);
    EXPECT_EQ(estimate.value("status").toString(), QStringLiteral("Converted"));
    EXPECT_EQ(estimate.value("converted_to_invoice_id").toLongLong(), result.invoice_id);
    // The stored stamp is 1 March and the fixed clock says 10 March, so a conversion that stamped
    // the estimate again would show up here.
    EXPECT_EQ(estimate.value("updated_at").toString(), QStringLiteral("2024-03-01 09:00:00"));
    EXPECT_EQ(book.count(QStringLiteral("document_activity_log")), 0);
}

// The conversions share one book, so the invoice number differs from case to case. Expected
// journals therefore carry {n}, which is replaced by the number each conversion returns.
TEST_F(EstimateConversionTest, ThePostingGroupsLinesByAccountAndTakesTheStoredRateOfTheDate)
{
    // For an invoice of 2024-03-15 the rate of January applies, and the 0.5 stored for the next
    // day must be passed over. 100 USD then post as 80.00; with the later rate they would post as
    // 50.00.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-01-01"), 0.8);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-03-16"), 0.5);  // after the invoice date
    // The rate is the one expected on the invoice, and the journal holds the expected lines in the
    // home currency, after that rate is applied.
    struct Case {
        const char* name;
        QString currency;
        QVector<EstimateLine> lines;
        double rate;
        QStringList journal;
    };
    // In the first case 30 and 70 on account 1000 merge into one credit of 100, ahead of the 5 on
    // 1100, against a debit of 105. A currency without a stored rate is posted at 1, so 100 EUR
    // post as 100.00.
    const QVector<Case> cases = {
        {"two lines on one account", "GBP", {{"1000", 30.0}, {"1100", 5.0}, {"1000", 70.0}}, 1.0,
         {"5500 105.00 0.00 Debtor: {n}", "1000 0.00 100.00 Revenue: {n}", "1100 0.00 5.00 Revenue: {n}"}},
        {"a foreign rate stored before the date", "USD", {{"1000", 100.0}}, 0.8,
         {"5500 80.00 0.00 Debtor: {n}", "1000 0.00 80.00 Revenue: {n}"}},
        {"no stored rate", "EUR", {{"1000", 100.0}}, 1.0,
         {"5500 100.00 0.00 Debtor: {n}", "1000 0.00 100.00 Revenue: {n}"}},
        {"no currency is the home currency", QString(), {{"1000", 40.0}}, 1.0,
         {"5500 40.00 0.00 Debtor: {n}", "1000 0.00 40.00 Revenue: {n}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sales::EstimateConversion result = sales::convert_estimate_to_invoice(
            book.db(), add_estimate(c.lines, c.currency), QStringLiteral("15/03/2024"));
        ASSERT_TRUE(result.ok) << result.message.text.toStdString();
        const Record invoice = book.invoice(result.invoice_id);
        EXPECT_DOUBLE_EQ(invoice.value("exchange_rate").toDouble(), c.rate);
        // The estimate without a currency holds NULL, yet its invoice must name GBP.
        EXPECT_EQ(invoice.value("currency").toString(), c.currency.isEmpty() ? QStringLiteral("GBP") : c.currency);
        // Works on a copy because the cases are const and replaceInStrings changes the list in
        // place.
        QStringList expected = c.journal;
        expected.replaceInStrings(QStringLiteral("{n}"), result.invoice_number);
        EXPECT_EQ(journal(result.invoice_number), expected);
    }
}

// Each case must fail with its exact message and leave the database dump unchanged. The same plain
// estimate serves several cases, which works because a refused conversion leaves it convertible.
TEST_F(EstimateConversionTest, RefusalsAndFailuresLeaveTheBookAsItWas)
{
    // Locks dates up to and including 2023-12-31. The closed period case uses that last day
    // itself, so it tests the boundary.
    book.close_year(QStringLiteral("2023-12-31"));
    const qint64 plain = add_estimate({{SalesBook::sales(), 100.0}, {QString(), 20.0}});
    const qint64 empty = add_estimate({});
    const qint64 done = add_estimate({{SalesBook::sales(), 10.0}}, QStringLiteral("GBP"),
                                     QStringLiteral("2024-04-14"), QStringLiteral("Converted"));
    // The trigger below lets the first line through and refuses the second, so the copying fails
    // part of the way.
    const qint64 boom = add_estimate({{SalesBook::sales(), 10.0}, {SalesBook::sales(), 5.0, "Boom"}});
    // In SQLite, RAISE(ABORT) undoes the failing statement but keeps earlier changes of the same
    // transaction. The unchanged dump therefore shows that the conversion takes back its own
    // earlier writes.
    book.db().execute(QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON sales_invoice_lines "
                                     "WHEN NEW.description = 'Boom' BEGIN SELECT RAISE(ABORT, 'line refused'); END"));
    struct Case {
        const char* name;
        qint64 estimate_id;
        QString date;
        QString title;
        QString text;
        // Runs ahead of the first dump, so its changes count as part of the starting state. The
        // default does nothing, which lets the loop call it for each case without a check.
        std::function<void()> before = [] {};
    };
    // 31/02/2024 has the right form but is not a real day. The suspense case comes last because
    // the account it removes stays gone for the rest of the test; its message still says
    // INV-00001, so the failures before it used up no number. The unit price of 2.5 in the copy
    // error is the line total of 5 divided by the fixed quantity of 2.
    const QVector<Case> cases = {
        {"impossible date", plain, "31/02/2024", "Invalid Date", "Please enter a valid date in dd/mm/yyyy format."},
        {"empty date", plain, "  /  /    ", "Invalid Date", "Please enter a valid date in dd/mm/yyyy format."},
        {"closed period", plain, "31/12/2023", "Period Locked",
         "The selected invoice date (2023-12-31) falls in a locked period.\n\nTransactions dated on or before the "
         "year-end closing date cannot be created.\nPlease choose a date after the year-end closing."},
        {"no lines", empty, "15/03/2024", "Error", "Estimate has no line items. Cannot convert to invoice."},
        {"already converted", done, "15/03/2024", "Error",
         "Failed to convert estimate:\nCannot convert - estimate has been converted to invoice"},
        {"line that cannot be copied", boom, "15/03/2024", "Error",
         "Failed to copy line item: line refused\n\nLine data: description: Boom, quantity: 2, unit_price: 2.5, "
         "total: 5, account_code: 1000"},
        {"suspense account missing", plain, "15/03/2024", "Error",
         "Failed to convert estimate:\nInvoice INV-00001 has lines without a nominal code, which post to account "
         "2045 (Suspense), and account 2045 is missing from the chart of accounts.",
         [this] { book.remove_account(SalesBook::suspense()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const QString before = testing_support::dump_database(book.db());
        const sales::EstimateConversion result = sales::convert_estimate_to_invoice(book.db(), c.estimate_id, c.date);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message.title, c.title);
        EXPECT_EQ(result.message.text, c.text);
        EXPECT_EQ(testing_support::dump_database(book.db()), before);
    }
}

// Estimate lines have no catalogue column of their own; a file that added one keeps it through the
// conversion, and names it when a line will not copy.
TEST_F(EstimateConversionTest, ACatalogueItemOnTheEstimateLineGoesOntoTheInvoiceLine)
{
    // The column has to exist before the UPDATE below can fill it. add_estimate does not name it,
    // so new lines start with NULL there.
    book.db().execute(QStringLiteral("ALTER TABLE sales_estimate_lines ADD COLUMN inventory_item_id INTEGER"));
    const qint64 item = book.db().execute_return_id(
        QStringLiteral("INSERT INTO inventory_items (code, name, type) VALUES ('SRV1', 'Survey', 'Service')"));
    const qint64 id = add_estimate({{SalesBook::sales(), 100.0}});
    const qint64 boom = add_estimate({{SalesBook::sales(), 5.0, "Boom"}});
    // Without a WHERE clause this gives the item to the lines of both estimates.
    book.db().execute(QStringLiteral("UPDATE sales_estimate_lines SET inventory_item_id = ?"), {item});
    // The trigger looks at the description, so the first conversion passes and the second fails
    // while copying its line.
    book.db().execute(QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON sales_invoice_lines "
                                     "WHEN NEW.description = 'Boom' BEGIN SELECT RAISE(ABORT, 'line refused'); END"));

    const sales::EstimateConversion result = sales::convert_estimate_to_invoice(book.db(), id, "15/03/2024");
    ASSERT_TRUE(result.ok) << result.message.text.toStdString();
    EXPECT_EQ(book.db()
                  .query(QStringLiteral("SELECT inventory_item_id FROM sales_invoice_lines WHERE invoice_id = ?"),
                         {result.invoice_id})
                  .value(0)
                  .value("inventory_item_id")
                  .toLongLong(),
              item);

    const sales::EstimateConversion refused = sales::convert_estimate_to_invoice(book.db(), boom, "15/03/2024");
    EXPECT_FALSE(refused.ok);
    // The item id is listed ahead of the other line data. It is filled in through arg because the
    // database assigns it.
    EXPECT_EQ(refused.message.text,
              QStringLiteral("Failed to copy line item: line refused\n\nLine data: inventory_item_id: %1, "
                             "description: Boom, quantity: 2, unit_price: 2.5, total: 5, account_code: 1000")
                  .arg(item));
}

TEST_F(EstimateConversionTest, WithoutADebtorsAccountTheInvoiceStandsUnpostedAndTheEstimateIsConverted)
{
    // A missing debtors account does not stop the conversion, whereas a missing suspense account
    // does when a line needs it. Both lines are copied and the estimate is linked, but no journal
    // entry is written, not even for the line with a valid code.
    book.remove_account(SalesBook::debtors());
    const qint64 id = add_estimate({{SalesBook::sales(), 50.0}, {QString(), 5.0}});
    const sales::EstimateConversion result = sales::convert_estimate_to_invoice(book.db(), id, "15/03/2024");
    ASSERT_TRUE(result.ok) << result.message.text.toStdString();
    EXPECT_EQ(book.invoice(result.invoice_id).value("status").toString(), QStringLiteral("Invoiced"));
    EXPECT_EQ(book.count(QStringLiteral("sales_invoice_lines")), 2);
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), 0);
    EXPECT_EQ(estimate_row(id).value("converted_to_invoice_id").toLongLong(), result.invoice_id);
}

// The fallback counts from today and not from the invoice date: 10 March plus thirty days is 9
// April, whether the invoice is dated 20 March or 1 May. An expiry that has already passed is
// taken as it stands.
TEST_F(EstimateConversionTest, TheDueDateIsTheExpiryElseThirtyDaysFromToday)
{
    // A NULL expiry and an empty text are separate cases because the column can hold either, and
    // both must count as missing.
    const struct {
        QVariant expiry;
        QString invoice_date;
        QString due;
    } cases[] = {
        {QVariant(), "20/03/2024", "2024-04-09"},
        {QStringLiteral(""), "01/05/2024", "2024-04-09"},
        {QStringLiteral("2024-01-01"), "10/03/2024", "2024-01-01"},
    };
    for (const auto& c : cases) {
        // Each case stores its own estimate, since one that has been converted is refused the
        // second time.
        const qint64 id = add_estimate({{SalesBook::sales(), 10.0}}, QStringLiteral("GBP"), c.expiry);
        const sales::EstimateConversion result = sales::convert_estimate_to_invoice(book.db(), id, c.invoice_date);
        ASSERT_TRUE(result.ok) << result.message.text.toStdString();
        EXPECT_EQ(book.invoice(result.invoice_id).value("due_date").toString(), c.due) << c.invoice_date.toStdString();
    }
}

// ---- The page ---------------------------------------------------------------------------------

constexpr int kEstStatus = 6;
// A column position in the estimates table, like the one above; both must follow any change to the
// order of that table's columns.
constexpr int kEstActions = 8;
// Position of the Convert button within the actions cell, as click_cell_button expects it.
constexpr int kConvertButton = 1;

// The page already exists when a test body starts, so tests store their estimates first and then
// bring up the Estimates tab before clicking in it.
class EstimateConversionPageTest : public EstimateConversionTest {
protected:
    EstimateConversionPageTest()
    {
        // Built in the constructor body, by which time the scripted interaction and the dialog
        // drivers below have been constructed.
        page = std::make_unique<SalesLedgerPage>(book.shared(), nullptr);
        page->resize(1200, 800);
        page->show();
    }

    void show_estimates() { testing_support::show_tab(drive(*page).tabs(), QStringLiteral("Estimates")); }

    // Clicks "Convert" on the first estimate row; `drive` handles the options dialog.
    void convert_first_row(std::function<void(EstimateConversionDialog&)> drive)
    {
        // The handler must be registered before the click, because the click opens the dialog and
        // tests read the results as soon as this method returns. The parameter hides the imported
        // drive function, which is why the next statement spells out its namespace.
        dialogs.when_dialog_opens<EstimateConversionDialog>(std::move(drive));
        testing_support::click_cell_button(testing_support::drive(page->estimates_tab()).estimates_table(), 0,
                                           kEstActions, kConvertButton);
    }

    // Collects the messages shown to the user, so tests can look for one by kind, title and text
    // or print the transcript when a check fails.
    ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;
    // Declared last, so it is destroyed first, while the interaction, the drivers and the book
    // still exist.
    std::unique_ptr<SalesLedgerPage> page;
};

// The checks run inside the handler, while the dialog is open. Cancelling at the end closes it,
// and the count afterwards shows that opening the dialog created no invoice.
TEST_F(EstimateConversionPageTest, TheOptionsDialogAsksForTheDateAndOffersThreeStackedChoices)
{
    add_estimate({{SalesBook::sales(), 10.0}});
    show_estimates();
    convert_first_row([](EstimateConversionDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Convert Estimate to Invoice"));
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.size(), QSize(400, 260));
        EXPECT_EQ(Dialogs::question_label(dialog)->text(),
                  QStringLiteral("Convert estimate EST-00001 to invoice?\n\nSelect an option:"));
        EXPECT_TRUE(Dialogs::question_label(dialog)->wordWrap());
        EXPECT_EQ(Dialogs::invoice_date_input(dialog)->text(), QStringLiteral("10/03/2024"));
        // The mask supplies the slashes and shows an underscore for each digit not yet typed, so
        // other tests enter just eight digits.
        EXPECT_EQ(Dialogs::invoice_date_input(dialog)->inputMask(), QStringLiteral("99/99/9999;_"));
        EXPECT_EQ(Dialogs::invoice_date_input(dialog)->placeholderText(), QStringLiteral("dd/mm/yyyy"));
        EXPECT_EQ(Dialogs::email_button(dialog)->text(), QStringLiteral("📧 Email Invoice to Customer"));
        EXPECT_EQ(Dialogs::mark_sent_button(dialog)->text(), QStringLiteral("✅ Mark as Sent"));
        EXPECT_EQ(Dialogs::cancel_button(dialog)->text(), QStringLiteral("Cancel"));
        // y grows downwards, so a smaller value means higher up: email first, then mark as sent,
        // then cancel.
        EXPECT_LT(Dialogs::email_button(dialog)->y(), Dialogs::mark_sent_button(dialog)->y());
        EXPECT_LT(Dialogs::mark_sent_button(dialog)->y(), Dialogs::cancel_button(dialog)->y());
        EXPECT_EQ(Dialogs::email_button(dialog)->width(), Dialogs::cancel_button(dialog)->width());
        EXPECT_TRUE(Dialogs::mark_sent_button(dialog)->styleSheet().contains(QStringLiteral("#27ae60")));
        EXPECT_TRUE(Dialogs::cancel_button(dialog)->styleSheet().contains(QStringLiteral("#95a5a6")));
        click(Dialogs::cancel_button(dialog));
    });
    EXPECT_EQ(book.count(QStringLiteral("sales_invoices")), 0);
}

TEST_F(EstimateConversionPageTest, MarkAsSentMakesThePostedInvoiceAndReloadsBothLists)
{
    add_estimate({{SalesBook::sales(), 1000.0}, {QString(), 200.0}});
    show_estimates();
    convert_first_row([](EstimateConversionDialog& dialog) {
        // Replaces the prefilled 10/03/2024 with 15/03/2024. The stored invoice date checked at
        // the end proves that the typed date was used.
        retype(Dialogs::invoice_date_input(dialog), QStringLiteral("15032024"));
        click(Dialogs::mark_sent_button(dialog));
    });
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Invoice INV-00001 created and marked as sent!")))
        << ui.transcript().toStdString();
    EXPECT_EQ(ui.messages().size(), 1);
    // The estimate row itself holds the status "Converted"; the table adds the number of the
    // invoice. Seeing it here shows that the list was loaded again after the conversion.
    EXPECT_EQ(testing_support::cell_text(drive(page->estimates_tab()).estimates_table(), 0, kEstStatus),
              QStringLiteral("Converted → INV-00001"));
    // The test never switches to the Invoices tab, so the new row must come from a reload made by
    // the conversion.
    ASSERT_EQ(drive(page->invoices_tab()).all_invoices().size(), 1);
    EXPECT_EQ(drive(page->invoices_tab()).all_invoices().first().number, QStringLiteral("INV-00001"));
    // One debit to debtors and one credit each for sales and suspense.
    EXPECT_EQ(journal(QStringLiteral("INV-00001")).size(), 3);
    EXPECT_EQ(book.invoice(drive(page->invoices_tab()).all_invoices().first().id).value("invoice_date").toString(),
              QStringLiteral("2024-03-15"));
}

TEST_F(EstimateConversionPageTest, CancellingClosingOrATypingSlipWritesNothing)
{
    add_estimate({{SalesBook::sales(), 10.0}});
    show_estimates();
    // One dump serves all four attempts below, because none of them may write anything.
    const QString before = testing_support::dump_database(book.db());
    convert_first_row([](EstimateConversionDialog& dialog) { click(Dialogs::cancel_button(dialog)); });
    convert_first_row([](EstimateConversionDialog& dialog) { dialog.close(); });
    convert_first_row([](EstimateConversionDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    // Checked before the last attempt, which is expected to raise a warning. Leaving the dialog by
    // button, by closing the window or by Escape must stay silent.
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.transcript().toStdString();
    convert_first_row([](EstimateConversionDialog& dialog) {
        // These digits satisfy the mask but name 31 February, so the refusal has to come from the
        // date check.
        retype(Dialogs::invoice_date_input(dialog), QStringLiteral("31022024"));
        click(Dialogs::mark_sent_button(dialog));
    });
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Invalid Date"),
                       QStringLiteral("Please enter a valid date in dd/mm/yyyy format.")))
        << ui.transcript().toStdString();
    EXPECT_EQ(testing_support::dump_database(book.db()), before);
}

// The e-mail finish, through a real SMTP server on 127.0.0.1.
class EstimateConversionEmailTest : public EstimateConversionPageTest {
protected:
    EstimateConversionEmailTest()
    {
        // The server is a member and is constructed before this body runs, so its port and
        // certificate file can be used here.
        book.db().execute(QStringLiteral("UPDATE company_settings SET business_name = 'Books Ltd'"));
        testing_support::use_local_smtp_server(book.db(), server.port(), kUser, kPassword);
        // The server runs in STARTTLS mode with a certificate of its own, so the mail service is
        // given that certificate file.
        page->email_service->set_tls_options({server.certificate_file(), true});
    }

    // The user name and password must stay declared above the server, because members are
    // initialised in declaration order and the server's initialiser reads both.
    const QString kUser = QStringLiteral("books@example.com");
    const QString kPassword = QStringLiteral("Sq7!pass-word-4-smtp");
    testing_support::LocalSmtpServer server{testing_support::LocalSmtpServer::Mode::StartTls, kUser, kPassword};
};

TEST_F(EstimateConversionEmailTest, TheNewInvoiceGoesToTheCustomerWithItsPdfAndIsPostedOnce)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    // The fixture's customer starts without an address, which the next test relies on, so this one
    // stores it first.
    book.db().execute(QStringLiteral("UPDATE customers SET email = 'accounts@acme.example' WHERE id = ?"), {customer});
    add_estimate({{SalesBook::sales(), 1000.0}, {QString(), 200.0}});
    show_estimates();
    convert_first_row([](EstimateConversionDialog& dialog) { click(Dialogs::email_button(dialog)); });

    // Stops here if nothing arrived, since the next step reads the first message; messages are
    // numbered from 1.
    ASSERT_EQ(server.message_count(), 1);
    const QJsonObject message = server.message(1);
    EXPECT_TRUE(message.value(QStringLiteral("to")).toString().contains(QStringLiteral("accounts@acme.example")));
    EXPECT_EQ(testing_support::attachment_names(message), QStringList({"Invoice_INV-00001.pdf"}));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Invoice INV-00001 created and emailed to customer!")))
        << ui.transcript().toStdString();
    // Mailing must not post the invoice again: there is a single entry, with the usual three
    // lines.
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 1);
    EXPECT_EQ(journal(QStringLiteral("INV-00001")).size(), 3);
    // The query needs no WHERE clause because this book holds one invoice. Its status stays
    // "Invoiced" after mailing.
    EXPECT_EQ(book.db().query("SELECT status FROM sales_invoices").value(0).value("status").toString(),
              QStringLiteral("Invoiced"));
    EXPECT_EQ(testing_support::cell_text(drive(page->estimates_tab()).estimates_table(), 0, kEstStatus),
              QStringLiteral("Converted → INV-00001"));
}

// The conversion is finished before the mail is attempted, so a mail failure costs the user
// neither the invoice nor its posting, and the message reports both outcomes.
TEST_F(EstimateConversionEmailTest, ACustomerWithoutAnAddressStillGetsTheInvoiceMadeAndPostedThenHearsWhyNotSent)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    add_estimate({{SalesBook::sales(), 100.0}});
    show_estimates();
    convert_first_row([](EstimateConversionDialog& dialog) { click(Dialogs::email_button(dialog)); });

    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Email Error"),
                       QStringLiteral("Invoice INV-00001 created successfully, but email failed:\n"
                                      "Customer email address not found.")))
        << ui.transcript().toStdString();
    EXPECT_EQ(server.message_count(), 0);
    // No connection was opened at all, so the missing address is noticed before the server is
    // contacted.
    EXPECT_EQ(server.connection_count(), 0);
    EXPECT_EQ(book.db().query("SELECT status FROM sales_invoices").value(0).value("status").toString(),
              QStringLiteral("Invoiced"));
    // Two lines here, debtors and sales, because the single estimate line has an account code and
    // needs no suspense.
    EXPECT_EQ(journal(QStringLiteral("INV-00001")).size(), 2);
    EXPECT_EQ(testing_support::cell_text(drive(page->estimates_tab()).estimates_table(), 0, kEstStatus),
              QStringLiteral("Converted → INV-00001"));
}

}  // namespace
