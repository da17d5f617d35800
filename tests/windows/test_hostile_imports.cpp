// Files a careful administrator might pick by mistake, or a spreadsheet might save oddly, fed to
// each page's own import: every one gets its own message, and a refused one leaves the books as
// they were, byte for byte.
#include "services/banking/bank_accounts.h"
#include "services/purchase/bill_register.h"
#include "support/database_dump.h"
#include "support/ledger_tab_drivers.h"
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

#include <functional>

using testing_support::drive;
using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using testing_support::dump_database;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

QByteArray utf16_le(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text)
        bytes.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    return bytes;
}

void show_tab(QTabWidget* tabs, const QString& title)
{
    testing_support::show_tab(tabs, title);
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), title);
}

class HostileImportTest : public ::testing::Test {
protected:
    HostileImportTest()
    {
        book.add_customer(QStringLiteral("UK1"), QStringLiteral("Albion Ltd"));
        book.add_invoice(QStringLiteral("INV-00001"), 1, QStringLiteral("2026-03-01"), {{PurchaseBook::sales(), 1, 100}});
        book.add_supplier(QStringLiteral("SUP1"), QStringLiteral("Supplier One"));
        book.add_bill(QStringLiteral("BILL-001"), 1, QStringLiteral("2026-03-01"), {{PurchaseBook::purchases(), 1, 50}});
        account = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
        // The bill's journal as the Bills tab's repairs write it, so a reload after an import adds nothing.
        purchase::repair_bill_postings(book.db());
        sales = std::make_unique<SalesLedgerPage>(book.shared(), nullptr);
        purchase = std::make_unique<PurchaseLedgerPage>(book.shared(), nullptr);
        banking = std::make_unique<BankingPage>(book.shared(), nullptr);
        banking->selected_account_id = account;
        chart = std::make_unique<ChartOfAccountsPage>(book.shared(), nullptr);
        journals = std::make_unique<JournalsPage>(book.shared(), nullptr);
        inventory = std::make_unique<InventoryListingPage>(book.shared(), nullptr);
    }

    // Which page's import reads a file, with the tab to show first.
    std::function<void()> import_on(const QString& page, const QString& tab = QString())
    {
        return [this, page, tab] {
            if (page == QLatin1String("sales")) {
                show_tab(drive(*sales).tabs(), tab);
                sales->import_csv();
            } else if (page == QLatin1String("purchase")) {
                show_tab(drive(*purchase).tabs(), tab);
                purchase->import_csv();
            } else if (page == QLatin1String("banking")) {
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

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    PurchaseBook book;
    qint64 account = 0;
    QTemporaryDir dir;
    std::unique_ptr<SalesLedgerPage> sales;
    std::unique_ptr<PurchaseLedgerPage> purchase;
    std::unique_ptr<BankingPage> banking;
    std::unique_ptr<ChartOfAccountsPage> chart;
    std::unique_ptr<JournalsPage> journals;
    std::unique_ptr<InventoryListingPage> inventory;
};

TEST_F(HostileImportTest, EachRefusedFileGetsItsMessageAndWritesNothing)
{
    const QString long_name(300, QLatin1Char('N'));
    const QString huge_customer(5000, QLatin1Char('Z'));
    QByteArray many("Date,Reference,Description,Account Code,Debit,Credit\n");
    for (int i = 0; i <= 100000; ++i)
        many.append("01/03/2026,J1,Rent,2000,1.00,0.00\n");
    const QString summary_of_one = QStringLiteral("\n\n1 error(s) occurred.\n\nFirst:\n");
    const QString import_error = QStringLiteral("Import Error");
    const QString complete = QStringLiteral("Import Complete");
    const struct Case {
        const char* file;
        std::function<void()> import;
        QByteArray bytes;
        Kind kind;
        QString title;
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
    const QString before = dump_database(book.db());
    for (const Case& c : cases) {
        ScriptedUserInteraction ui;
        ui.choose_open_path(write(QString::fromLatin1(c.file), c.bytes));
        c.import();
        const QVector<ScriptedUserInteraction::Call> messages = ui.messages();
        ASSERT_EQ(messages.size(), 1) << c.file << "\n" << ui.transcript().toStdString();
        EXPECT_EQ(messages.first().kind, c.kind) << c.file;
        EXPECT_EQ(messages.first().title, c.title) << c.file;
        EXPECT_EQ(messages.first().text, c.text) << c.file;
        EXPECT_EQ(dump_database(book.db()), before) << c.file;
    }

    // A file larger than an import reads is refused from its size alone.
    const QString large = write(QStringLiteral("large.csv"), QByteArray("Date,Description,Amount\n"));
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
    ScriptedUserInteraction ui;
    ui.choose_open_path(write(QStringLiteral("utf16.csv"),
                              utf16_le(QStringLiteral("Invoice #,Customer,Date,Due Date,Total,Balance,Status,Currency\r\n"
                                                      "INV-00002,UK1 - Albion Ltd,01/03/26,,500.00,500.00,,GBP\r\n"))));
    import_on(QStringLiteral("sales"), QStringLiteral("Invoices"))();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Complete"), QStringLiteral("Imported 1 invoice(s).")))
        << ui.transcript().toStdString();
    const Records invoice = book.db().query(
        QStringLiteral("SELECT invoice_date, total, currency FROM sales_invoices WHERE invoice_number = 'INV-00002'"));
    ASSERT_EQ(invoice.size(), 1);
    EXPECT_EQ(invoice.first().value(QStringLiteral("invoice_date")).toString(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(invoice.first().value(QStringLiteral("total")).toDouble(), 500.0);

    ui.choose_open_path(write(QStringLiteral("old.csv"), "Date,Description,Amount\n31/12/99,Old cheque,-5.00\n"));
    banking->import_csv();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Complete"),
                       QStringLiteral("Imported 1 transaction(s).")))
        << ui.transcript().toStdString();
    EXPECT_EQ(book.db().query(QStringLiteral("SELECT transaction_date FROM bank_transactions WHERE description = 'Old cheque'"))
                  .value(0)
                  .value(QStringLiteral("transaction_date"))
                  .toString(),
              QStringLiteral("1999-12-31"));
}

// Cancel in an import's progress window stops it with nothing written, whichever page it is.
TEST_F(HostileImportTest, CancellingAnImportWritesNothing)
{
    QByteArray customers("Code,Name,Contact,Email,Phone,Credit Limit,Currency\n");
    QByteArray suppliers("Code,Name,Contact,Email,Phone,Currency\n");
    QByteArray accounts("Code,Name,Type,Parent Code,Category,Active,Locked\n");
    QByteArray items("Code,Name,Description,Unit Price,Account Code\n");
    QByteArray lines("Date,Reference,Description,Account Code,Debit,Credit\n");
    QByteArray statement("Date,Description,Amount\n");
    QByteArray invoices("Invoice #,Customer,Date,Due Date,Total\n");
    for (int i = 0; i < 300; ++i) {
        const QByteArray n = QByteArray::number(i);
        customers += "C" + n + ",Customer " + n + ",,,,0,GBP\n";
        suppliers += "S" + n + ",Supplier " + n + ",,,,GBP\n";
        accounts += QByteArray::number(2100 + i) + ",Account " + n + ",,,,Yes,No\n";
        items += "P" + n + ",Product " + n + ",,1.00,\n";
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
    for (const auto& c : cases) {
        ScriptedUserInteraction ui;
        ui.choose_open_path(write(QString::fromLatin1(c.file), c.bytes)).cancel_progress_after(3);
        c.import();
        ASSERT_EQ(ui.progress_windows().size(), 1) << c.file;
        EXPECT_TRUE(ui.progress_windows().first().cancelled) << c.file;
        EXPECT_EQ(ui.progress_windows().first().steps.size(), 4) << c.file;
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Import Cancelled"),
                           QStringLiteral("The import was cancelled. Nothing was imported.")))
            << c.file << "\n" << ui.transcript().toStdString();
        EXPECT_EQ(ui.messages().size(), 1) << c.file;
        EXPECT_EQ(dump_database(book.db()), before) << c.file;
    }
}

}  // namespace
