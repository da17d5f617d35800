// Files a careful administrator might pick by mistake, or a spreadsheet might save oddly, fed to
// each page's own import: every one gets its own message, and a refused one leaves the books as
// they were, byte for byte.
#include "services/banking/bank_accounts.h"
#include "services/purchase/bill_register.h"
#include "support/database_dump.h"
#include "support/ledger_tab_drivers.h"
#include "support/packaged_layout.h"
#include "support/process_memory.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"
#include "support/tab_widgets.h"
#include "windows/banking/banking_page.h"
#include "windows/chart_of_accounts/chart_of_accounts_page.h"
#include "windows/inventory_listing/inventory_listing_page.h"
#include "windows/journals/journals_page.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using testing_support::drive;
using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using testing_support::dump_database;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// Builds a UTF-16 file by hand: the byte order mark FF FE, which announces little-endian, then the
// low byte and the high byte of each code unit. The letter I, U+0049, becomes 49 00. A character
// beyond U+FFFF is already two QChars in the string, so it comes out as its two surrogates without
// special care.
QByteArray utf16_le(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text)
        bytes.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    return bytes;
}

// Shows a tab and checks that it really became the current one, since the page's import is chosen
// by the tab. ASSERT_EQ returns from this helper only: after a failure the test is marked as
// failed but import_on still goes on to run the import.
void show_tab(QTabWidget* tabs, const QString& title)
{
    // The namespace has to be written out: a bare show_tab here would be this function calling
    // itself.
    testing_support::show_tab(tabs, title);
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), title);
}

// Google Test builds a new fixture for each test, so every test starts from the same small set of
// books and from pages that have imported nothing yet. Within one test the books are shared by all
// the cases of its table, which is why the cases either write nothing or use codes and numbers of
// their own.
class HostileImportTest : public ::testing::Test {
protected:
    HostileImportTest()
    {
        // The records that the imported files refer to. UK1, INV-00001, SUP1 and BILL-001 appear
        // by name in the tables below, and two stored-value queries expect the invoice and the
        // bill to have id 1, so changing these records or adding others before them changes what
        // the tests must expect.
        book.add_customer(QStringLiteral("UK1"), QStringLiteral("Albion Ltd"));
        book.add_invoice(QStringLiteral("INV-00001"), 1, QStringLiteral("2026-03-01"), {{PurchaseBook::sales(), 1, 100}});
        book.add_supplier(QStringLiteral("SUP1"), QStringLiteral("Supplier One"));
        book.add_bill(QStringLiteral("BILL-001"), 1, QStringLiteral("2026-03-01"), {{PurchaseBook::purchases(), 1, 50}});
        account = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
        // The bill's journal as the Bills tab's repairs write it, so a reload after an import adds nothing.
        purchase::repair_bill_postings(book.db());
        // The pages are built once the records are in place, and all of them work on the one set
        // of books from book.shared(). A dump of book.db() after an import therefore shows what
        // any page wrote.
        sales = std::make_unique<SalesLedgerPage>(book.shared(), nullptr);
        purchase = std::make_unique<PurchaseLedgerPage>(book.shared(), nullptr);
        banking = std::make_unique<BankingPage>(book.shared(), nullptr);
        // The statement files have no column for the account, so the page must already have one
        // selected when it imports them.
        banking->selected_account_id = account;
        chart = std::make_unique<ChartOfAccountsPage>(book.shared(), nullptr);
        journals = std::make_unique<JournalsPage>(book.shared(), nullptr);
        inventory = std::make_unique<InventoryListingPage>(book.shared(), nullptr);
    }

    // Which page's import reads a file, with the tab to show first.
    std::function<void()> import_on(const QString& page, const QString& tab = QString())
    {
        // Nothing is shown or imported until the returned function is called, so a table can hold
        // it and run it after the file is in place. The two names are copied into it, but it also
        // holds the fixture's address and must not outlive the test. Only sales and purchase use
        // the tab; a page name that matches none of the tests runs the inventory import.
        return [this, page, tab] {
            if (page == QLatin1String("sales")) {
                // The tab comes first because import_csv takes no argument: the same call reads
                // customers, invoices, estimates or credit notes according to the tab that is
                // showing.
                show_tab(drive(*sales).tabs(), tab);
                sales->import_csv();
            } else if (page == QLatin1String("purchase")) {
                show_tab(drive(*purchase).tabs(), tab);
                purchase->import_csv();
            } else if (page == QLatin1String("banking")) {
                // No tab is chosen here, though the tests send both lists of accounts and bank
                // statements through this call. It is the file itself that tells the page which of
                // the two it has.
                banking->import_csv();
            } else if (page == QLatin1String("chart")) {
                chart->import_csv();
            } else if (page == QLatin1String("journals")) {
                journals->import_csv();
            } else {
                inventory->import_csv();
            }
        };
    }

    // The first column of the first row a query gives, as text; empty when it gives none.
    QString text_of(const QString& sql)
    {
        const Records rows = book.db().query(sql);
        // A query that finds no row and one whose value is NULL both come out as an empty string.
        // In SQL a NULL joined with || makes the whole text NULL, so one missing value in a joined
        // query fails the comparison rather than being passed over.
        return rows.isEmpty() ? QString() : rows.first().first().toString();
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        // Names are relative to the test's own temporary directory. Opening for writing truncates,
        // so a name used again, such as update.csv, holds only the newest bytes.
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT_TRUE and not ASSERT_TRUE, because the fatal form returns without a value and
        // cannot be used in a function that returns a string. The file is closed, and so flushed,
        // when the QFile goes out of scope, before any import opens the returned path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Declared before the pages, so it is destroyed after them: members go in reverse order, and
    // the pages work on these books.
    PurchaseBook book;
    // The id of the bank account named Current, set in the constructor. It is selected on the
    // banking page and used again to give that account a number and a bank.
    qint64 account = 0;
    // Removes the directory and the files written into it when the fixture is destroyed.
    QTemporaryDir dir;
    std::unique_ptr<SalesLedgerPage> sales;
    // Has the same name as the namespace purchase. The constructor can still call
    // purchase::repair_bill_postings, because the lookup of a name before :: passes over
    // variables.
    std::unique_ptr<PurchaseLedgerPage> purchase;
    std::unique_ptr<BankingPage> banking;
    std::unique_ptr<ChartOfAccountsPage> chart;
    std::unique_ptr<JournalsPage> journals;
    std::unique_ptr<InventoryListingPage> inventory;
};

TEST_F(HostileImportTest, EachRefusedFileGetsItsMessageAndWritesNothing)
{
    // 300 characters against a limit of 255, so both the customer import and the item import must
    // refuse it and report the length.
    const QString long_name(300, QLatin1Char('N'));
    // Shows that a message does not repeat a huge cell in full: of these 5000 letters the expected
    // text keeps 37 and adds three dots, 40 characters in all.
    const QString huge_customer(5000, QLatin1Char('Z'));
    // The loop below runs from 0 to 100000 inclusive, which makes 100,001 rows, one more than an
    // import takes. The header is not counted, as the expected message shows.
    QByteArray many("Date,Reference,Description,Account Code,Debit,Credit\n");
    for (int i = 0; i <= 100000; ++i)
        many.append("01/03/2026,J1,Rent,2000,1.00,0.00\n");
    // The middle part of a summary with a single problem. It stands between the "Imported 0 ..."
    // sentence and the text of the problem itself, so the cases below give only those two ends.
    const QString summary_of_one = QStringLiteral("\n\n1 error(s) occurred.\n\nFirst:\n");
    const QString import_error = QStringLiteral("Import Error");
    const QString complete = QStringLiteral("Import Complete");
    // One refused file and the exact answer it must get. The cases cover problems in a single row
    // (dates, unknown documents, lengths, unknown customers) and problems of the file as a whole
    // (NUL bytes, too many rows, text that is not UTF-8).
    const struct Case {
        const char* file;
        std::function<void()> import;
        // The file's raw content, which need not be valid text. The NUL case gives its length, 22,
        // because a QByteArray made from a plain literal would stop at the NUL after 17 bytes. In
        // the Latin-1 case the single byte E9 before a comma is not a valid UTF-8 sequence.
        QByteArray bytes;
        // Part of what is checked, because the pages differ: a refused row gives an information
        // box on the sales page but a warning for a bank statement, and a file that is not UTF-8
        // gives a critical box on the inventory page.
        Kind kind;
        QString title;
        // The whole message, compared for equality. Rows are counted from the header as row 1, so
        // the first record of a file is "Row 2".
        QString text;
    } cases[] = {
        {"credit_note_far_ahead.csv", import_on(QStringLiteral("sales"), QStringLiteral("Credit Notes")),
         "Credit Note #,Invoice #,Customer,Date,Total,Status,Currency\n"
         "CN-00001,INV-00001,UK1 - Albion Ltd,31/12/2099,10.00,Draft,GBP\n",
         Kind::Information, complete,
         QStringLiteral("Imported 0 credit note(s).") + summary_of_one +
             QStringLiteral("Credit note CN-00001: Date '31/12/2099' is more than a year after today")},
        {"credit_note_unknown_invoice.csv", import_on(QStringLiteral("sales"), QStringLiteral("Credit Notes")),
         "Credit Note #,Invoice #,Customer,Date,Total,Status,Currency\n"
         "CN-00002,INV-404,UK1 - Albion Ltd,01/03/2026,10.00,Draft,GBP\n",
         Kind::Information, complete,
         QStringLiteral("Imported 0 credit note(s).") + summary_of_one +
             QStringLiteral("Credit note CN-00002: Invoice # 'INV-404' is no invoice of these books")},
        {"debit_note_unknown_bill.csv", import_on(QStringLiteral("purchase"), QStringLiteral("Debit Notes")),
         "Debit Note #,Bill #,Supplier,Date,Total,Status\nDN-001,BILL-404,SUP1 - Supplier One,01/03/2026,10.00,Draft\n",
         Kind::Information, complete,
         QStringLiteral("Imported 0 debit note(s).") + summary_of_one +
             QStringLiteral("Row 2: Bill # 'BILL-404' is no bill of these books")},
        {"bill_far_ahead.csv", import_on(QStringLiteral("purchase"), QStringLiteral("Bills")),
         "Bill #,Supplier,Date,Due Date,Total,Balance,Status,Currency,Reference\n"
         "BILL-002,SUP1,2099-12-31,,10.00,,,GBP,\n",
         Kind::Information, complete,
         QStringLiteral("Imported 0 bill(s).") + summary_of_one +
             QStringLiteral("Row 2: Date '2099-12-31' is more than a year after today")},
        {"statement_far_ahead.csv", import_on(QStringLiteral("banking")),
         "Date,Description,Amount\n31/12/2099,Rent,-100.00\n", Kind::Warning, complete,
         QStringLiteral("Imported 0 transaction(s).") + summary_of_one +
             QStringLiteral("Row 2: Date '31/12/2099' is more than a year after today")},
        {"long_name.csv", import_on(QStringLiteral("sales"), QStringLiteral("Customers")),
         "Code,Name,Contact,Email,Phone,Credit Limit,Currency\nC9," + long_name.toLatin1() + ",,,,0,GBP\n",
         Kind::Information, complete,
         QStringLiteral("Imported 0 customer(s).") + summary_of_one +
             QStringLiteral("Row 2: Name is 300 characters long; it may hold at most 255")},
        {"long_item_name.csv", import_on(QStringLiteral("inventory")),
         "Code,Name,Description,Unit Price,Account Code\nP1," + long_name.toLatin1() + ",,1.00,\n",
         Kind::Information, QStringLiteral("Import Results"),
         QStringLiteral("Import completed!\n\nImported: 0\nUpdated: 0\n\nErrors: 1\n"
                        "Row 2: Name is 300 characters long; it may hold at most 255")},
        {"huge_customer_cell.csv", import_on(QStringLiteral("sales"), QStringLiteral("Invoices")),
         "Invoice #,Customer,Date,Due Date,Total\nINV-00009," + huge_customer.toLatin1() + ",01/03/2026,,5.00\n",
         Kind::Information, complete,
         QStringLiteral("Imported 0 invoice(s).") + summary_of_one +
             QStringLiteral("Invoice INV-00009: Customer not found: ") + QString(37, QLatin1Char('Z')) +
             QStringLiteral("...")},
        {"nul.csv", import_on(QStringLiteral("chart")), QByteArray("Code,Name\n2100,Tr\0vel\n", 22), Kind::Warning,
         import_error,
         QStringLiteral("The file nul.csv holds NUL bytes, which no text file does: it is not a CSV file. Save it "
                        "from the spreadsheet as \"CSV UTF-8\" and import that.")},
        {"many.csv", import_on(QStringLiteral("journals")), many, Kind::Warning, import_error,
         QStringLiteral("The file many.csv holds 100,001 rows, more than the 100,000 one import takes. Split it into "
                        "smaller files and import them one after another.")},
        {"latin1_items.csv", import_on(QStringLiteral("inventory")),
         "Code,Name,Description,Unit Price,Account Code\nP1,Caf\xE9,,1.00,\n", Kind::Critical, QStringLiteral("Error"),
         QStringLiteral("Failed to import CSV:\nThe file latin1_items.csv is not UTF-8 text. Save it from the "
                        "spreadsheet as \"CSV UTF-8\" and import that.")},
    };
    // One dump serves all the cases, since none of them may change anything. If a case does write,
    // the comparisons of the cases after it fail too, so the first failure in the output is the
    // one to look at.
    const QString before = dump_database(book.db());
    for (const Case& c : cases) {
        // A new script for each case, so that messages() holds only what this import said.
        ScriptedUserInteraction ui;
        // The path has to be given before the import starts, because the import asks for a file
        // and the script answers in the user's place.
        ui.choose_open_path(write(QString::fromLatin1(c.file), c.bytes));
        c.import();
        const QVector<ScriptedUserInteraction::Call> messages = ui.messages();
        // Fatal, because first() below must not be called on an empty list. It also catches an
        // import that reports the same problem in two boxes.
        ASSERT_EQ(messages.size(), 1) << c.file << "\n" << ui.transcript().toStdString();
        EXPECT_EQ(messages.first().kind, c.kind) << c.file;
        EXPECT_EQ(messages.first().title, c.title) << c.file;
        EXPECT_EQ(messages.first().text, c.text) << c.file;
        EXPECT_EQ(dump_database(book.db()), before) << c.file;
    }

    // A file larger than an import reads is refused from its size alone.
    const QString large = write(QStringLiteral("large.csv"), QByteArray("Date,Description,Amount\n"));
    // Makes the file 31,457,280 bytes long without building them in memory. QFile fills the added
    // part with zeros, so an import that looked at the content first would complain of NUL bytes;
    // the expected message about size shows which check comes first.
    QFile(large).resize(30 * 1024 * 1024);
    ScriptedUserInteraction ui;
    ui.choose_open_path(large);
    banking->import_csv();
    EXPECT_TRUE(ui.saw(Kind::Warning, import_error,
                       QStringLiteral("The file large.csv is 30 MB, more than the 20 MB one import reads.")))
        << ui.transcript().toStdString();
    EXPECT_EQ(dump_database(book.db()), before);
}

// A spreadsheet's UTF-16 file is read as the text it is, and a two-digit year is the year nearest
// today, not the next century.
TEST_F(HostileImportTest, Utf16FilesAndTwoDigitYearsAreReadAsMeant)
{
    // One script serves both imports of this test: the second path is given only after the first
    // import has used its own.
    ScriptedUserInteraction ui;
    // The file differs from the others in three ways at once: UTF-16 with a byte order mark, lines
    // ending in CR LF, and a day-first date with a two-digit year. 01/03/26 must be stored as
    // 2026-03-01, the first of March and not the third of January.
    ui.choose_open_path(write(QStringLiteral("utf16.csv"),
                              utf16_le(QStringLiteral("Invoice #,Customer,Date,Due Date,Total,Balance,Status,Currency\r\n"
                                                      "INV-00002,UK1 - Albion Ltd,01/03/26,,500.00,500.00,,GBP\r\n"))));
    // The second pair of parentheses runs the function that import_on returns; without it nothing
    // would be imported.
    import_on(QStringLiteral("sales"), QStringLiteral("Invoices"))();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Complete"), QStringLiteral("Imported 1 invoice(s).")))
        << ui.transcript().toStdString();
    const Records invoice = book.db().query(
        QStringLiteral("SELECT invoice_date, total, currency FROM sales_invoices WHERE invoice_number = 'INV-00002'"));
    // Fatal, because the checks below take the first row. It also shows that the import stored the
    // invoice once.
    ASSERT_EQ(invoice.size(), 1);
    EXPECT_EQ(invoice.first().value(QStringLiteral("invoice_date")).toString(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(invoice.first().value(QStringLiteral("total")).toDouble(), 500.0);

    // The year 99 could be 1999 or 2099. Seen from 2026 those lie 27 years back and 73 years
    // ahead, so the nearer is 1999. Read as 2099, the row would be refused as more than a year
    // after today, as in the test above.
    ui.choose_open_path(write(QStringLiteral("old.csv"), "Date,Description,Amount\n31/12/99,Old cheque,-5.00\n"));
    banking->import_csv();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Complete"),
                       QStringLiteral("Imported 1 transaction(s).")))
        << ui.transcript().toStdString();
    // value(0) on an empty result gives an empty record where first() would be undefined, so a
    // missing transaction shows up as a failed comparison with an empty string.
    EXPECT_EQ(book.db().query(QStringLiteral("SELECT transaction_date FROM bank_transactions WHERE description = 'Old cheque'"))
                  .value(0)
                  .value(QStringLiteral("transaction_date"))
                  .toString(),
              QStringLiteral("1999-12-31"));
}

// Cancel in an import's progress window stops it with nothing written, whichever page it is.
TEST_F(HostileImportTest, CancellingAnImportWritesNothing)
{
    // Headers for the seven files, which the loop below fills side by side. They keep to the
    // columns that the imports know, so that what stops the import is the cancel and not a refused
    // header.
    QByteArray customers("Code,Name,Contact,Email,Phone,Credit Limit,Currency\n");
    QByteArray suppliers("Code,Name,Contact,Email,Phone,Currency\n");
    QByteArray accounts("Code,Name,Type,Parent Code,Category,Active,Locked\n");
    QByteArray items("Code,Name,Description,Unit Price,Account Code\n");
    QByteArray lines("Date,Reference,Description,Account Code,Debit,Credit\n");
    QByteArray statement("Date,Description,Amount\n");
    QByteArray invoices("Invoice #,Customer,Date,Due Date,Total\n");
    // 300 records in each file, far more than the few steps allowed before the cancel. The counter
    // goes into each code or number, so no file repeats a key and none can be stopped by
    // duplicates.
    for (int i = 0; i < 300; ++i) {
        const QByteArray n = QByteArray::number(i);
        customers += "C" + n + ",Customer " + n + ",,,,0,GBP\n";
        suppliers += "S" + n + ",Supplier " + n + ",,,,GBP\n";
        accounts += QByteArray::number(2100 + i) + ",Account " + n + ",,,,Yes,No\n";
        items += "P" + n + ",Product " + n + ",,1.00,\n";
        // Two lines with one reference form a journal that balances: 1.00 debit on account 2000
        // and 1.00 credit on 2045. The journal file therefore has 600 lines for its 300 entries.
        lines += "01/03/2026,J" + n + ",Rent " + n + ",2000,1.00,0.00\n01/03/2026,J" + n + ",Rent " + n + ",2045,0.00,1.00\n";
        statement += "01/03/2026,Line " + n + ",-1.00\n";
        invoices += "INV-1" + n + ",UK1,01/03/2026,,5.00\n";
    }
    const struct {
        const char* file;
        std::function<void()> import;
        QByteArray bytes;
    } cases[] = {
        {"customers.csv", import_on(QStringLiteral("sales"), QStringLiteral("Customers")), customers},
        {"invoices.csv", import_on(QStringLiteral("sales"), QStringLiteral("Invoices")), invoices},
        {"suppliers.csv", import_on(QStringLiteral("purchase"), QStringLiteral("Suppliers")), suppliers},
        {"chart.csv", import_on(QStringLiteral("chart")), accounts},
        {"items.csv", import_on(QStringLiteral("inventory")), items},
        {"journals.csv", import_on(QStringLiteral("journals")), lines},
        {"statement.csv", import_on(QStringLiteral("banking")), statement},
    };
    const QString before = dump_database(book.db());
    // The books are compared with the dump from before the first case, so a page that left even
    // one record behind when cancelled is caught here.
    for (const auto& c : cases) {
        ScriptedUserInteraction ui;
        // Both answers are set before the import runs: which file to open, and when to press
        // Cancel in the progress window.
        ui.choose_open_path(write(QString::fromLatin1(c.file), c.bytes)).cancel_progress_after(3);
        c.import();
        // Fatal, because the two checks below read the first window. An import that showed no
        // progress window could not be cancelled at all.
        ASSERT_EQ(ui.progress_windows().size(), 1) << c.file;
        EXPECT_TRUE(ui.progress_windows().first().cancelled) << c.file;
        // With the cancel set after 3, the window must have recorded 4 steps. A longer list would
        // mean that the import went on through the file after the cancel.
        EXPECT_EQ(ui.progress_windows().first().steps.size(), 4) << c.file;
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Cancelled"),
                           QStringLiteral("The import was cancelled. Nothing was imported.")))
            << c.file << "\n" << ui.transcript().toStdString();
        // The cancel notice must be the only message: no summary or error box may follow it.
        EXPECT_EQ(ui.messages().size(), 1) << c.file;
        EXPECT_EQ(dump_database(book.db()), before) << c.file;
    }
}

// A file whose columns were moved, or whose headers a spreadsheet wrote in other letters, is read
// by the names of its columns: each row goes where its header says, never by position.
TEST_F(HostileImportTest, ColumnsAreReadByTheirNamesWhereverTheyStand)
{
    // One valid file with its columns moved, and the proof that the values landed in the right
    // fields. Unlike the refused files, these do change the books, so each record has a code or
    // number of its own, and its query looks for exactly that.
    const struct Case {
        const char* file;
        std::function<void()> import;
        // Some headers also vary in letter case and spacing: " CODE " must be read as Code, "
        // Account  Code " with two blanks as Account Code, and AMOUNT as Amount.
        QByteArray bytes;
        QString summary;  // the start of the message
        QString stored;   // a query giving what the row became
        // The columns joined into one text, which shows a swap at once. In the chart case Locked
        // is Yes and Active is No, so is_active 0 followed by is_locked 1 gives "Travel 01"; the
        // two exchanged would give "Travel 10". SQLite writes a real number with a decimal point,
        // so 120.00 in the file is expected as 120.0.
        QString expected;
    } cases[] = {
        {"chart.csv", import_on(QStringLiteral("chart")),
         "Locked,Active,Name, CODE ,category,Type,Parent Code\nYes,No,Travel,2100,Admin Expenses,Expense,\n",
         QStringLiteral("Import Complete\n\nImported: 1 account(s)"),
         QStringLiteral("SELECT name || ' ' || is_active || is_locked FROM chart_of_accounts WHERE code = '2100'"),
         QStringLiteral("Travel 01")},
        {"customers.csv", import_on(QStringLiteral("sales"), QStringLiteral("Customers")),
         "Name,Code,Email,Contact,Phone,Currency,Credit Limit\nZed Ltd,C9,zoe@zed.example,Zoe,020 1,GBP,250.00\n",
         QStringLiteral("Imported 1 customer(s)."),
         QStringLiteral("SELECT name || ' ' || contact_name || ' ' || email || ' ' || credit_limit FROM customers "
                        "WHERE code = 'C9'"),
         QStringLiteral("Zed Ltd Zoe zoe@zed.example 250.0")},
        {"suppliers.csv", import_on(QStringLiteral("purchase"), QStringLiteral("Suppliers")),
         "Email,Contact,Name,Code,Phone,Currency\nyan@why.example,Yan,Why Ltd,SUP9,020 2,GBP\n",
         QStringLiteral("Imported 1 supplier(s)."),
         QStringLiteral("SELECT name || ' ' || contact_name || ' ' || email FROM suppliers WHERE code = 'SUP9'"),
         QStringLiteral("Why Ltd Yan yan@why.example")},
        // "Due Date" before "Date": the invoice keeps its own date.
        {"invoices.csv", import_on(QStringLiteral("sales"), QStringLiteral("Invoices")),
         "Due Date,Date,Invoice #,Customer,Total,Reference\n2026-04-30,2026-04-01,INV-00009,UK1,120.00,PO-7\n",
         QStringLiteral("Imported 1 invoice(s)."),
         QStringLiteral("SELECT invoice_date || ' ' || due_date || ' ' || total || ' ' || reference FROM sales_invoices "
                        "WHERE invoice_number = 'INV-00009'"),
         QStringLiteral("2026-04-01 2026-04-30 120.0 PO-7")},
        {"estimates.csv", import_on(QStringLiteral("sales"), QStringLiteral("Estimates")),
         "Expiry Date,Estimate #,Date,Customer,Status,Total,Currency\n2026-05-31,EST-00009,2026-05-01,UK1,Sent,75.00,"
         "GBP\n",
         QStringLiteral("Imported 1 estimate(s)."),
         QStringLiteral("SELECT estimate_date || ' ' || expiry_date || ' ' || total || ' ' || status FROM "
                        "sales_estimates WHERE estimate_number = 'EST-00009'"),
         QStringLiteral("2026-05-01 2026-05-31 75.0 Sent")},
        {"credit_notes.csv", import_on(QStringLiteral("sales"), QStringLiteral("Credit Notes")),
         "Customer,Credit Note #,Total,Date,Invoice #,Status,Currency\nUK1,CN-00009,10.00,2026-03-05,INV-00001,Draft,"
         "GBP\n",
         QStringLiteral("Imported 1 credit note(s)."),
         QStringLiteral("SELECT credit_note_date || ' ' || total || ' ' || invoice_id FROM sales_credit_notes WHERE "
                        "credit_note_number = 'CN-00009'"),
         QStringLiteral("2026-03-05 10.0 1")},
        // Total and Balance in the other order: the bill is stored and posted at its total.
        {"bills.csv", import_on(QStringLiteral("purchase"), QStringLiteral("Bills")),
         "Bill #,Supplier,Date,Due Date,Balance,Total,Status,Currency,Reference\n"
         "BILL-009,SUP1,2026-03-02,2026-04-01,40.00,100.00,Unpaid,GBP,R9\n",
         QStringLiteral("Imported 1 bill(s)."),
         QStringLiteral("SELECT b.total || ' ' || b.reference || ' ' || SUM(l.credit) FROM purchase_bills b JOIN "
                        "journal_entries j ON j.reference = b.bill_number JOIN journal_entry_lines l ON "
                        "l.journal_entry_id = j.id WHERE b.bill_number = 'BILL-009'"),
         QStringLiteral("100.0 R9 100.0")},
        {"orders.csv", import_on(QStringLiteral("purchase"), QStringLiteral("Purchase Orders")),
         "Supplier,PO #,Expected Date,Date,Total,Status\nSUP1,PO-009,2026-03-20,2026-03-10,35.00,Draft\n",
         QStringLiteral("Imported 1 purchase order(s)."),
         QStringLiteral("SELECT po_date || ' ' || expected_date || ' ' || total FROM purchase_orders WHERE po_number = "
                        "'PO-009'"),
         QStringLiteral("2026-03-10 2026-03-20 35.0")},
        {"debit_notes.csv", import_on(QStringLiteral("purchase"), QStringLiteral("Debit Notes")),
         "Total,Supplier,Date,Debit Note #,Status,Bill #\n5.00,SUP1,2026-03-03,DN-009,Draft,BILL-001\n",
         QStringLiteral("Imported 1 debit note(s)."),
         QStringLiteral("SELECT debit_note_date || ' ' || total || ' ' || bill_id FROM purchase_debit_notes WHERE "
                        "debit_note_number = 'DN-009'"),
         QStringLiteral("2026-03-03 5.0 1")},
        {"bank_accounts.csv", import_on(QStringLiteral("banking")),
         "Bank,Account Number,Name,Currency,Balance\nBarclays,555,Savings,GBP,10.00\n",
         QStringLiteral("Imported 1 account(s)."),
         QStringLiteral("SELECT bank_name || ' ' || account_number || ' ' || opening_balance FROM bank_accounts WHERE "
                        "name = 'Savings'"),
         QStringLiteral("Barclays 555 10.0")},
        {"statement.csv", import_on(QStringLiteral("banking")), "AMOUNT,description,DATE\n-12.50,Stamps,02/03/2026\n",
         QStringLiteral("Imported 1 transaction(s)."),
         QStringLiteral("SELECT transaction_date || ' ' || amount FROM bank_transactions WHERE description = 'Stamps'"),
         QStringLiteral("2026-03-02 -12.5")},
        {"journals.csv", import_on(QStringLiteral("journals")),
         "Credit,Debit, Account  Code ,Description,Reference,date\n0.00,30.00,2000,Rent,J9,02/03/2026\n"
         "30.00,0.00,1000,Rent,J9,02/03/2026\n",
         QStringLiteral("Imported 1 journal entry."),
         QStringLiteral("SELECT entry_date || ' ' || description FROM journal_entries WHERE reference = 'J9'"),
         QStringLiteral("2026-03-02 Rent")},
        {"items.csv", import_on(QStringLiteral("inventory")),
         "account code,unit price,NAME,code\n1000,4.50,Widget,W9\n",
         QStringLiteral("Import completed!\n\nImported: 1\nUpdated: 0"),
         QStringLiteral("SELECT name || ' ' || unit_price || ' ' || account_code FROM inventory_items WHERE code = 'W9'"),
         QStringLiteral("Widget 4.5 1000")},
    };
    for (const Case& c : cases) {
        ScriptedUserInteraction ui;
        ui.choose_open_path(write(QString::fromLatin1(c.file), c.bytes));
        c.import();
        const QVector<ScriptedUserInteraction::Call> messages = ui.messages();
        // Fatal, because the next check reads the first message.
        ASSERT_FALSE(messages.isEmpty()) << c.file;
        EXPECT_TRUE(messages.first().text.startsWith(c.summary))
            << c.file << "\n" << ui.transcript().toStdString();
        // The message alone is not enough: an import that reads by position could still report one
        // record imported. Only the stored values show that each cell went under its own header.
        EXPECT_EQ(text_of(c.stored), c.expected) << c.file;
    }
}

// A file that lacks a column the import needs, or names one twice, is refused before any row is
// read, naming the column: nothing is guessed and nothing written.
TEST_F(HostileImportTest, FilesLackingOrDoublingAColumnAreRefusedBeforeAnyRow)
{
    // The three openings that a refused header can get: the plural when two or more columns are
    // missing, the singular for exactly one, and one for a repeated name. They end in a blank
    // because the cases add the quoted names directly.
    const QString no_columns = QStringLiteral("The file has no columns ");
    const QString no_column = QStringLiteral("The file has no column ");
    const QString twice = QStringLiteral("The file names the column ");
    // One file with an unusable header. The expected text lists the missing columns, or gives the
    // two positions of a repeated one, counted from 1: in "Code,Name,code" the name Code is in
    // columns 1 and 3.
    const struct Case {
        const char* file;
        std::function<void()> import;
        // The headers are compared without regard to letter case and spaces, so "Email" and "E
        // mail" count as the same column named twice. They must still match as whole names:
        // "Opening Balance" does not stand for "Balance". The records under them are mostly filled
        // with plausible values, so that the header is what decides.
        QByteArray bytes;
        QString text;  // the start of the "Import Error" warning
    } cases[] = {
        {"chart_renamed.csv", import_on(QStringLiteral("chart")),
         "Column A,Column B,Column C,Column D,Column E,Column F,Column G\n2100,Travel,,,,Yes,No\n",
         QStringLiteral("The file has no columns \"Code\" and \"Name\", which this import needs. Its first row must "
                        "name the columns as the export and the sample file do, in any order (letter case and "
                        "spaces do not matter):\nCode, Name, Type, Parent Code, Category, Active, Locked\n\n"
                        "Its first row reads: Column A, Column B, Column C, Column D, Column E, Column F, Column G\n\n"
                        "Nothing was imported.")},
        {"chart_twice.csv", import_on(QStringLiteral("chart")), "Code,Name,code\n2100,Travel,2101\n",
         twice + QStringLiteral("\"Code\" twice, in columns 1 and 3")},
        {"customers_renamed.csv", import_on(QStringLiteral("sales"), QStringLiteral("Customers")),
         "Column A,Column B,Column C,Column D,Column E,Column F,Column G\nC9,Zed,,,,0,GBP\n",
         no_columns + QStringLiteral("\"Code\" and \"Name\"")},
        {"customers_twice.csv", import_on(QStringLiteral("sales"), QStringLiteral("Customers")),
         "Code,Name,Email,Contact,E mail\nC9,Zed,a@b.example,Zoe,c@d.example\n",
         twice + QStringLiteral("\"Email\" twice, in columns 3 and 5")},
        {"suppliers_renamed.csv", import_on(QStringLiteral("purchase"), QStringLiteral("Suppliers")),
         "Column A,Column B,Column C,Column D,Column E,Column F\nSUP9,Why,,,,GBP\n",
         no_columns + QStringLiteral("\"Code\" and \"Name\"")},
        {"invoices_renamed.csv", import_on(QStringLiteral("sales"), QStringLiteral("Invoices")),
         "Column A,Column B,Column C,Column D,Column E\nINV-00009,UK1,2026-04-01,,5.00\n",
         no_columns + QStringLiteral("\"Invoice #\", \"Customer\", \"Date\", \"Due Date\" and \"Total\"")},
        {"invoices_twice.csv", import_on(QStringLiteral("sales"), QStringLiteral("Invoices")),
         "Invoice #,Customer,Date,Due Date,Total,Date\nINV-00009,UK1,2026-04-01,,5.00,2026-04-02\n",
         twice + QStringLiteral("\"Date\" twice, in columns 3 and 6")},
        {"invoices_no_due_date.csv", import_on(QStringLiteral("sales"), QStringLiteral("Invoices")),
         "Invoice #,Customer,Date,Total,Balance\nINV-00009,UK1,2026-04-01,5.00,5.00\n",
         no_column + QStringLiteral("\"Due Date\"")},
        {"estimates_renamed.csv", import_on(QStringLiteral("sales"), QStringLiteral("Estimates")),
         "Column A,Column B,Column C,Column D,Column E,Column F,Column G\nEST-00009,UK1,2026-05-01,,5.00,Draft,GBP\n",
         no_columns + QStringLiteral("\"Estimate #\", \"Customer\", \"Date\", \"Expiry Date\" and \"Total\"")},
        // "Expiry" is not "Expiry Date": the estimate's date is not taken for both.
        {"estimates_expiry.csv", import_on(QStringLiteral("sales"), QStringLiteral("Estimates")),
         "Estimate #,Customer,Expiry,Date,Total\nEST-00009,UK1,2026-05-31,2026-05-01,5.00\n",
         no_column + QStringLiteral("\"Expiry Date\"")},
        {"credit_notes_renamed.csv", import_on(QStringLiteral("sales"), QStringLiteral("Credit Notes")),
         "Column A,Column B,Column C,Column D,Column E,Column F,Column G\nCN-00009,INV-00001,UK1,2026-03-05,1.00,,\n",
         no_columns + QStringLiteral("\"Credit Note #\", \"Invoice #\", \"Customer\", \"Date\" and \"Total\"")},
        {"credit_notes_twice.csv", import_on(QStringLiteral("sales"), QStringLiteral("Credit Notes")),
         "Credit Note #,Invoice #,Customer,Date,Total,Total\nCN-00009,INV-00001,UK1,2026-03-05,1.00,2.00\n",
         twice + QStringLiteral("\"Total\" twice, in columns 5 and 6")},
        {"bills_renamed.csv", import_on(QStringLiteral("purchase"), QStringLiteral("Bills")),
         "Column A,Column B,Column C,Column D,Column E,Column F\nBILL-009,SUP1,2026-03-02,,100.00,40.00\n",
         no_columns + QStringLiteral("\"Bill #\", \"Supplier\", \"Date\", \"Due Date\" and \"Total\"")},
        {"bills_twice.csv", import_on(QStringLiteral("purchase"), QStringLiteral("Bills")),
         "Bill #,Supplier,Date,Due Date,Total,TOTAL\nBILL-009,SUP1,2026-03-02,,100.00,40.00\n",
         twice + QStringLiteral("\"Total\" twice, in columns 5 and 6")},
        {"orders_renamed.csv", import_on(QStringLiteral("purchase"), QStringLiteral("Purchase Orders")),
         "Column A,Column B,Column C,Column D,Column E,Column F\nPO-009,SUP1,2026-03-10,,35.00,Draft\n",
         no_columns + QStringLiteral("\"PO #\", \"Supplier\", \"Date\", \"Expected Date\" and \"Total\"")},
        {"notes_renamed.csv", import_on(QStringLiteral("purchase"), QStringLiteral("Debit Notes")),
         "Column A,Column B,Column C,Column D,Column E,Column F\nDN-009,BILL-001,SUP1,2026-03-03,5.00,Draft\n",
         no_columns + QStringLiteral("\"Debit Note #\", \"Bill #\", \"Supplier\", \"Date\" and \"Total\"")},
        {"bank_accounts_balance.csv", import_on(QStringLiteral("banking")),
         "Name,Account Number,Bank,Opening Balance,Currency\nSavings,555,Barclays,10.00,GBP\n",
         no_column + QStringLiteral("\"Balance\"")},
        {"statement_twice.csv", import_on(QStringLiteral("banking")),
         "Date,Description,Amount,amount\n02/03/2026,Stamps,-12.50,-1.00\n",
         twice + QStringLiteral("\"Amount\" twice, in columns 3 and 4")},
        {"journals_twice.csv", import_on(QStringLiteral("journals")),
         "Date,Reference,Description,Account Code,Debit,Credit,Debit\n02/03/2026,J9,Rent,2000,30.00,0.00,0.00\n",
         twice + QStringLiteral("\"Debit\" twice, in columns 5 and 7")},
        {"items_renamed.csv", import_on(QStringLiteral("inventory")),
         "Column A,Column B,Column C,Column D,Column E\nW9,Widget,,4.50,\n",
         no_columns + QStringLiteral("\"Code\" and \"Name\"")},
        {"items_twice.csv", import_on(QStringLiteral("inventory")), "Code,Name,Unit Price,code\nW9,Widget,4.50,W8\n",
         twice + QStringLiteral("\"Code\" twice, in columns 1 and 4")},
        {"items_empty.csv", import_on(QStringLiteral("inventory")), "",
         QStringLiteral("CSV file appears to be empty or invalid.")},
    };
    const QString before = dump_database(book.db());
    for (const Case& c : cases) {
        ScriptedUserInteraction ui;
        ui.choose_open_path(write(QString::fromLatin1(c.file), c.bytes));
        c.import();
        const QVector<ScriptedUserInteraction::Call> messages = ui.messages();
        // One message for the whole file, not one for each row or each missing column.
        ASSERT_EQ(messages.size(), 1) << c.file << "\n" << ui.transcript().toStdString();
        // Kind and title are the same on all pages for a bad header, so they are fixed here and
        // not given in the table. The empty file shares them and differs only in its text.
        EXPECT_EQ(messages.first().kind, Kind::Warning) << c.file;
        EXPECT_EQ(messages.first().title, QStringLiteral("Import Error")) << c.file;
        // Only the start is compared, so most cases can leave out the list of expected columns and
        // the header that was read. The first case spells the message out to the end.
        EXPECT_TRUE(messages.first().text.startsWith(c.text)) << c.file << "\n" << messages.first().text.toStdString();
        EXPECT_EQ(dump_database(book.db()), before) << c.file;
    }
}

// An account the books hold, or one a file names twice (by name, or by bank and account number),
// is refused by its row: importing a file twice does not double the accounts.
TEST_F(HostileImportTest, BankAccountsAreNotImportedTwice)
{
    // Gives the account Current a number and a bank, so that row 5 of the file has something in
    // the books to collide with.
    book.db().execute(QStringLiteral("UPDATE bank_accounts SET account_number = '123', bank_name = 'Barclays' "
                                     "WHERE id = ?"),
                      {account});
    // Rows 2 and 3 have the same name apart from case and a trailing blank. Row 4 repeats a name
    // in the books, and row 5 repeats the number and bank of Current with extra blanks and small
    // letters. Rows 6 and 7 share a number and bank under different names. Six rows are refused
    // but only four errors are counted, because each pair is one problem; row 8, Good, is the only
    // one imported.
    const QString file = write(QStringLiteral("accounts.csv"), "Name,Account Number,Bank,Balance,Currency\n"
                                                               "Savings,111,HSBC,5.00,GBP\n"
                                                               "SAVINGS ,222,Lloyds,6.00,GBP\n"
                                                               "Current,999,Lloyds,1.00,GBP\n"
                                                               "Reserve, 123 ,barclays,0.00,GBP\n"
                                                               "Deposit,444,NatWest,1.00,GBP\n"
                                                               "Deposit Two,444,natwest,1.00,GBP\n"
                                                               "Good,555,HSBC,2.00,GBP\n");
    ScriptedUserInteraction ui;
    ui.choose_open_path(file);
    banking->import_csv();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Complete"),
                       QStringLiteral("Imported 1 account(s).\n\n4 error(s) occurred.\n\nFirst:\n"
                                      "Account 'Savings' is on rows 2 and 3; none of them is imported\n"
                                      "Row 4: An account named 'Current' is already in the books\n"
                                      "Row 5: Account number 123 at barclays is already in the books as 'Current'\n"
                                      "Account number 444 at NatWest is on rows 6 and 7; none of them is imported")))
        << ui.transcript().toStdString();
    // The inner query puts the names in order of id before they are joined. The result shows that
    // neither row of a repeated pair was taken, not even the first.
    EXPECT_EQ(text_of(QStringLiteral("SELECT GROUP_CONCAT(name, ', ') FROM (SELECT name FROM bank_accounts ORDER BY id)")),
              QStringLiteral("Current, Good"));

    // The same file again adds nothing.
    const QString before = dump_database(book.db());
    // This time Good is in the books as well, so all seven rows are refused.
    ui.choose_open_path(file);
    banking->import_csv();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Complete"), QStringLiteral("Imported 0 account(s).")))
        << ui.transcript().toStdString();
    EXPECT_EQ(dump_database(book.db()), before);
}

// One key down every row of a file (a code, an account number) is one problem, naming its first
// rows, however long the file: the answer stays as short for ten times the rows, and the memory
// the import takes grows with the rows, never with their square.
TEST_F(HostileImportTest, AKeyOnEveryRowIsOneProblemAndCostsMemoryByTheRows)
{
    // One way of filling a file with a single repeated key. The same case is run at two sizes, so
    // it holds a function for the rows and not the finished bytes.
    const struct Case {
        const char* name;
        std::function<void()> import;
        QByteArray header;
        // Gives the row for a counter that starts at 0. Four of the cases ignore the counter and
        // repeat the same row. The bank account case numbers its names, because a repeated name
        // would be a problem of its own beside the repeated account number.
        std::function<QByteArray(int row)> record;
        QString problem;  // before the rows it names
    } cases[] = {
        {"chart", import_on(QStringLiteral("chart")), "Code,Name,Type,Parent Code,Category,Active,Locked",
         [](int) { return QByteArray("2310,Travel,,,,Yes,No"); }, QStringLiteral("Account code 2310 is on rows ")},
        {"items", import_on(QStringLiteral("inventory")), "Code,Name,Description,Unit Price,Account Code",
         [](int) { return QByteArray("P1,Pen,,1.00,"); }, QStringLiteral("Code P1 is on rows ")},
        {"customers", import_on(QStringLiteral("sales"), QStringLiteral("Customers")),
         "Code,Name,Contact,Email,Phone,Credit Limit,Currency",
         [](int) { return QByteArray("C1,Acme,,,,0,GBP"); }, QStringLiteral("Code C1 is on rows ")},
        {"suppliers", import_on(QStringLiteral("purchase"), QStringLiteral("Suppliers")),
         "Code,Name,Contact,Email,Phone,Currency", [](int) { return QByteArray("S9,Acme,,,,GBP"); },
         QStringLiteral("Code S9 is on rows ")},
        {"bank accounts", import_on(QStringLiteral("banking")), "Name,Account Number,Bank,Balance,Currency",
         [](int row) -> QByteArray { return "Reserve " + QByteArray::number(row) + ",12345678,HSBC,0.00,GBP"; },
         QStringLiteral("Account number 12345678 at HSBC is on rows ")},
    };
    const QString before = dump_database(book.db());
    for (const Case& c : cases) {
        struct Answer {
            QString text;
            // How far the process's peak during the import rose above what it held just before, in
            // MiB.
            double memory_mib = 0.0;
        };
        // Writes a file of the given number of rows, imports it and returns the message with the
        // memory it took. It returns a value, so its checks are the non-fatal ones, and a missing
        // message leaves the text empty for the comparisons below to fail on.
        const auto import_rows = [&](int rows) {
            QByteArray bytes = c.header + '\n';
            for (int row = 0; row < rows; ++row)
                bytes += c.record(row) + '\n';
            ScriptedUserInteraction ui;
            ui.choose_open_path(write(QStringLiteral("repeated.csv"), bytes));
            // Releases the test's own copy of the file before measuring, so that it does not raise
            // the starting figure and hide part of what the import needs.
            bytes.clear();
            // The order matters: the peak is reset first and the resident size is read next, with
            // nothing large between them and the import. Without the reset, the peak of an earlier
            // case or of building the file could be counted as the import's.
            testing_support::reset_peak_memory();
            const double resident = testing_support::resident_memory_mib();
            c.import();
            // The peak is read straight after the import, before the messages are copied or a
            // transcript is built.
            Answer answer{QString(), testing_support::peak_memory_mib() - resident};
            const QVector<ScriptedUserInteraction::Call> messages = ui.messages();
            EXPECT_EQ(messages.size(), 1) << c.name << "\n" << ui.transcript().toStdString();
            if (!messages.isEmpty())
                answer.text = messages.last().text;
            return answer;
        };
        const Answer small = import_rows(1000);
        // The memory limit for this run follows from the small one. If 1,000 rows took 3 MiB, the
        // floor of 8 applies and the limit is 10 * 8 + 64 = 144 MiB; memory growing with the
        // square of the rows would need about 300.
        const Answer large = import_rows(10000);
        // The records are on rows 2 to 1001. The message names the first three and counts the
        // rest, 1000 - 3 = 997; for the large file it is 10000 - 3 = 9,997.
        EXPECT_TRUE(small.text.contains(c.problem + QStringLiteral("2, 3, 4 … and 997 more; none of them is imported")))
            << c.name << "\n" << small.text.left(2000).toStdString();
        EXPECT_TRUE(large.text.contains(c.problem + QStringLiteral("2, 3, 4 … and 9,997 more; none of them is imported")))
            << c.name << "\n" << large.text.left(2000).toStdString();
        // The key is reported once and not once for each row. Going from "997" to "9,997" adds a
        // digit and a comma, which are the two characters by which the longer file's message may
        // grow.
        EXPECT_EQ(large.text.count(c.problem), 1) << c.name;
        // Two digits more in the count of rows, nothing else.
        EXPECT_LE(large.text.size(), small.text.size() + 2) << c.name;
        // Ten times the rows may take about ten times the memory, never a hundred times; the
        // floor keeps a small figure's noise from deciding.
        EXPECT_LT(large.memory_mib, 10.0 * std::max(small.memory_mib, 8.0) + 64.0)
            << c.name << ": " << small.memory_mib << " MiB for 1,000 rows, " << large.memory_mib << " for 10,000";
        EXPECT_EQ(dump_database(book.db()), before) << c.name;
    }
}

// A journal dated more than a year after today is refused as every import refuses one; a year
// ahead is still taken.
TEST_F(HostileImportTest, JournalsMoreThanAYearAheadAreRefused)
{
    // Sets today to 16 December 2026, so the limit falls on a known day: 16/12/2027 is exactly a
    // year ahead and is taken, while 17/12/2027 is one day over.
    testing_support::FixedClock clock(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
    // Two balanced journals on either side of the limit. J1 is refused and J2 is imported, which
    // shows that one bad date does not stop the other entries of an ordinary journal file.
    const QByteArray regular = "Date,Reference,Description,Account Code,Debit,Credit\n"
                               "17/12/2027,J1,Rent,2000,30.00,0.00\n17/12/2027,J1,Rent,1000,0.00,30.00\n"
                               "16/12/2027,J2,Rent,2000,20.00,0.00\n16/12/2027,J2,Rent,1000,0.00,20.00\n";
    ScriptedUserInteraction ui;
    ui.choose_open_path(write(QStringLiteral("ahead.csv"), regular));
    journals->import_csv();
    // A warning even though one entry was imported, because another was refused. The date is
    // quoted as the file wrote it, day first here and year first in the second file.
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Import Complete"),
                       QStringLiteral("Imported 1 journal entry.\n\n1 error(s) occurred:\n"
                                      "Journal date '17/12/2027' is more than a year after today")))
        << ui.transcript().toStdString();
    // The pattern keeps to the references of this file; the journal of the fixture's bill has the
    // bill's number as its reference and is left out.
    EXPECT_EQ(text_of(QStringLiteral("SELECT GROUP_CONCAT(reference) FROM journal_entries WHERE reference LIKE 'J%'")),
              QStringLiteral("J2"));

    // Taken again because J2 is now in the books and belongs to the state that the next file must
    // leave alone.
    const QString before = dump_database(book.db());
    ui.clear();
    // The extra Journal Type column makes this an accountant's journal. Its date is over the limit
    // by the same single day, but here the refusal is an "Import Error" for the whole file and not
    // a line in a summary.
    ui.choose_open_path(write(QStringLiteral("accountant.csv"),
                              "Journal Type,Date,Reference,Description,Account Code,Debit,Credit\n"
                              "Accountant journal for YE,2027-12-17,YE1,Accruals,2000,5.00,0.00\n"
                              "Accountant journal for YE,2027-12-17,YE1,Accruals,1000,0.00,5.00\n"));
    journals->import_csv();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Import Error"),
                       QStringLiteral("Journal date '2027-12-17' is more than a year after today")))
        << ui.transcript().toStdString();
    EXPECT_EQ(dump_database(book.db()), before);
}

// A file that updates records by their code but leaves a column out keeps what the books hold in
// that column: the column named with an empty cell reads as it always has. Each case imports its
// record twice, without the column and then with it empty; the stored value is read by quote(),
// so an empty text and a null differ.
TEST_F(HostileImportTest, AColumnTheFileLeavesOutKeepsWhatTheBooksHold)
{
    DatabaseService& db = book.db();
    // The values are chosen to differ from what an empty cell gives: EUR where an empty currency
    // becomes GBP, 500 where an empty limit becomes 0. With equal values, keeping and emptying
    // could not be told apart.
    db.execute(QStringLiteral("UPDATE customers SET contact_name = 'Ann', email = 'ann@albion.example', "
                              "phone = '020 1', credit_limit = 500, currency = 'EUR' WHERE code = 'UK1'"));
    db.execute(QStringLiteral("UPDATE suppliers SET contact_name = 'Sam', email = 'sam@one.example', "
                              "phone = '020 2', currency = 'EUR' WHERE code = 'SUP1'"));
    // A category of the developer tools inside Admin Expenses' range: an empty cell gives the
    // code's first category in display order, so only a kept one stays "Motor Expenses".
    db.execute(QStringLiteral("INSERT INTO coa_categories (name, range_from, range_to, display_order) "
                              "VALUES ('Motor Expenses', 2300, 2399, 99)"));
    // Travel holds the opposite of what empty cells give: Overheads and not Expense, a parent and
    // not NULL, inactive and locked. Fuel is a separate account for the category case, because
    // Travel's category is already the one an empty cell would give.
    db.execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, parent_code, category, is_active, "
                              "is_locked) VALUES ('2300', 'Travel', 'Overheads', '2000', 'Admin Expenses', 0, 1), "
                              "('2310', 'Fuel', 'Expense', NULL, 'Motor Expenses', 1, 0)"));
    book.add_item(QStringLiteral("P1"), QStringLiteral("Widget"), QStringLiteral("Product"), 12.5,
                  PurchaseBook::sales(), QStringLiteral("Blue widget"));

    const auto customers = import_on(QStringLiteral("sales"), QStringLiteral("Customers"));
    const auto suppliers = import_on(QStringLiteral("purchase"), QStringLiteral("Suppliers"));
    const auto chart = import_on(QStringLiteral("chart"));
    const auto items = import_on(QStringLiteral("inventory"));
    // The ends of the queries, to which the cases add the column they read. The leading blank
    // separates FROM from what stands before it.
    const QString customer = QStringLiteral(" FROM customers WHERE code = 'UK1'");
    const QString supplier = QStringLiteral(" FROM suppliers WHERE code = 'SUP1'");
    const QString travel = QStringLiteral(" FROM chart_of_accounts WHERE code = '2300'");
    const QString item = QStringLiteral(" FROM inventory_items WHERE code = 'P1'");
    // One column of one record. Code and Name are in both files because the import needs them, and
    // they repeat the stored name, so the column under test is the only thing that can change.
    const struct Case {
        std::function<void()> import;
        QByteArray record;  // the Code and Name cells
        QByteArray column;  // left out, then named with an empty cell
        QString stored;     // the stored value's query
        // Written as quote() gives it: text in single quotes, numbers bare, and NULL as a word. An
        // emptied contact is therefore '' while an emptied parent code is NULL.
        QString kept;
        QString emptied;
    } cases[] = {
        {customers, "UK1,Albion Ltd", "Contact", "SELECT quote(contact_name)" + customer, "'Ann'", "''"},
        {customers, "UK1,Albion Ltd", "Email", "SELECT quote(email)" + customer, "'ann@albion.example'", "''"},
        {customers, "UK1,Albion Ltd", "Phone", "SELECT quote(phone)" + customer, "'020 1'", "''"},
        {customers, "UK1,Albion Ltd", "Credit Limit", "SELECT quote(credit_limit)" + customer, "500.0", "0.0"},
        {customers, "UK1,Albion Ltd", "Currency", "SELECT quote(currency)" + customer, "'EUR'", "'GBP'"},
        {suppliers, "SUP1,Supplier One", "Contact", "SELECT quote(contact_name)" + supplier, "'Sam'", "''"},
        {suppliers, "SUP1,Supplier One", "Email", "SELECT quote(email)" + supplier, "'sam@one.example'", "''"},
        {suppliers, "SUP1,Supplier One", "Phone", "SELECT quote(phone)" + supplier, "'020 2'", "''"},
        {suppliers, "SUP1,Supplier One", "Currency", "SELECT quote(currency)" + supplier, "'EUR'", "'GBP'"},
        {chart, "2300,Travel", "Type", "SELECT quote(type)" + travel, "'Overheads'", "'Expense'"},
        {chart, "2300,Travel", "Parent Code", "SELECT quote(parent_code)" + travel, "'2000'", "NULL"},
        {chart, "2300,Travel", "Active", "SELECT quote(is_active)" + travel, "0", "1"},
        {chart, "2300,Travel", "Locked", "SELECT quote(is_locked)" + travel, "1", "0"},
        {chart, "2310,Fuel", "Category",
         QStringLiteral("SELECT quote(category) FROM chart_of_accounts WHERE code = '2310'"), "'Motor Expenses'",
         "'Admin Expenses'"},
        {items, "P1,Widget", "Description", "SELECT quote(description)" + item, "'Blue widget'", "''"},
        {items, "P1,Widget", "Account Code", "SELECT quote(account_code)" + item, "'1000'", "NULL"},
        // An empty price is refused as the item dialog refuses one: the row writes nothing.
        {items, "P1,Widget", "Unit Price", "SELECT quote(unit_price)" + item, "12.5", "12.5"},
    };
    for (const Case& c : cases) {
        const std::string name = c.stored.toStdString();
        // Leaving the column out must come first, while the stored value is still the one set
        // above; the empty cell then overwrites it. The cases also lean on one another: Email is
        // checked after both Contact files were imported, so it would fail if either of them had
        // touched the email.
        for (const bool named : {false, true}) {
            ScriptedUserInteraction ui;
            // For the Contact case the first file is "Code,Name" over "UK1,Albion Ltd", and the
            // second is "Code,Name,Contact" over "UK1,Albion Ltd,". The comma at the end is what
            // makes the cell present but empty.
            ui.choose_open_path(write(QStringLiteral("update.csv"),
                                      named ? QByteArray("Code,Name," + c.column + "\n" + c.record + ",\n")
                                            : QByteArray("Code,Name\n" + c.record + "\n")));
            c.import();
            ASSERT_EQ(ui.messages().size(), 1) << name << "\n" << ui.transcript().toStdString();
            // For the unit price both expected values are 12.5: the empty price is refused, so
            // what the books hold stays in either case.
            EXPECT_EQ(text_of(c.stored), named ? c.emptied : c.kept) << name << (named ? " named" : " left out");
        }
    }
}

}  // namespace
