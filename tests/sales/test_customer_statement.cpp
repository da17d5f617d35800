/*
 * Checks a customer's statement at two levels: the query that gathers the documents, and the
 * dialog that shows, filters and exports them. The query tests turn the entries into one string
 * through listed(), so a single comparison covers choice, order, sign and currency. The dialog
 * tests build on the same fixture, sharing its book and customers, and open the statement through
 * the sales ledger page. Because that call returns after the dialog has closed, each test hands
 * over its checks beforehand as a callback, and reads exported files afterwards.
 */
#include "services/sales/customer_statement.h"
#include "support/dialog_driver.h"
#include "support/pdf_tools.h"
#include "support/sales_book.h"
#include "support/scripted_user_interaction.h"
#include "support/table_cells.h"
#include "widgets/statement_dialog.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::click;
using testing_support::column_texts;
using testing_support::retype;
using testing_support::SalesBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// Statements are read for acme; other is there so that a test can show whose documents stay out,
// or store a document under the wrong customer.
class StatementTest : public ::testing::Test {
protected:
    StatementTest()
    {
        acme = book.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"));
        other = book.add_customer(QStringLiteral("C002"), QStringLiteral("Other"));
    }

    // Writes each entry as number, date and amount less payment, in the order the query gave.
    // Charges come out positive and receipts or credits negative, so a receipt of 20 reads
    // "-20.00". No entries give an empty string.
    QString listed(const std::optional<QString>& from = std::nullopt, const std::optional<QString>& to = std::nullopt)
    {
        QStringList rows;
        for (const statement::StatementEntry& t : sales::_fetch_customer_statement_transactions(book.db(), acme, from, to))
            rows << t.number + QLatin1Char(' ') + t.date + QLatin1Char(' ') + QString::number(t.amount - t.payment, 'f', 2);
        return rows.join(QStringLiteral("; "));
    }

    // Members of this base fixture outlive those of a derived one, so a page built on the book is
    // destroyed before it.
    SalesBook book;
    qint64 acme = 0;
    qint64 other = 0;
};

TEST_F(StatementTest, EveryDocumentOfTheCustomerInDateOrder)
{
    const qint64 invoiced = book.add_invoice("INV-00001", acme, "2024-01-10", {{"1000", 1, 100.0}}, "GBP", 1.0, "Invoiced");
    const qint64 archived = book.add_invoice("INV-00002", acme, "2024-03-05", {{"1000", 1, 50.0}}, "GBP", 1.0, "Archived");
    book.add_invoice("INV-00009", other, "2024-03-05", {{"1000", 1, 999.0}}, "GBP", 1.0, "Invoiced");
    book.add_receipt(archived, "RCP-00001", "2024-03-05", 20.0);
    book.add_receipt(0, "RCP-00002", "2024-02-01", 5.0);  // on account, of the first customer
    book.add_credit_note(archived, "CN-00001", "2024-03-05", 10.0, "Applied");
    book.add_credit_note(invoiced, "CN-00002", "2024-02-02", 7.0, "Reversed");
    // The status is Applied, which would count, so it is the deleted flag in the last argument
    // that keeps this note out.
    book.add_credit_note(invoiced, "CN-00003", "2024-02-03", 8.0, "Applied", "GBP", true);
    // Stored under another customer, but against this customer's invoice.
    const qint64 stray = book.add_credit_note(invoiced, "CN-00004", "2024-02-04", 3.0);
    // The note now names the other customer but keeps its invoice. It is still expected below, so
    // the invoice's customer decides.
    book.db().execute("UPDATE sales_credit_notes SET customer_id = ? WHERE id = ?", {other, stray});

    // Three documents share 2024-03-05 and must come out as invoice, receipt, credit note, though
    // a sort on the date alone would leave their order open.
    EXPECT_EQ(listed(), QStringLiteral("INV-00001 2024-01-10 100.00; RCP-00002 2024-02-01 -5.00; "
                                       "CN-00004 2024-02-04 -3.00; INV-00002 2024-03-05 50.00; "
                                       "RCP-00001 2024-03-05 -20.00; CN-00001 2024-03-05 -10.00"));
    // Only one date: everything.
    EXPECT_EQ(listed(QStringLiteral("2024-03-01")), listed());
    // Both ends of the range are included: RCP-00002 falls on the first day and CN-00004 on the
    // last.
    EXPECT_EQ(listed(QStringLiteral("2024-02-01"), QStringLiteral("2024-02-04")),
              QStringLiteral("RCP-00002 2024-02-01 -5.00; CN-00004 2024-02-04 -3.00"));
    // A range that ends before it starts gives nothing; the dates are not swapped.
    EXPECT_EQ(listed(QStringLiteral("2024-12-31"), QStringLiteral("2024-01-01")), QString());
    // Deleted notes are left out like reversed ones.
    EXPECT_FALSE(listed().contains(QStringLiteral("CN-00003")));
}

TEST_F(StatementTest, WhatNoJournalPostsIsNotOnTheStatement)
{
    // Drafts no journal posts, whatever their status text says of it, and draft notes.
    book.add_invoice("INV-00051", acme, "2024-05-01", {{"1000", 3.5, 260.75}});
    const qint64 blank = book.add_invoice("INV-00052", acme, "2024-05-02", {{"1000", 1, 10.0}});
    // In SQL a NULL status is neither equal nor unequal to 'Draft', so it needs a case of its own
    // beside the ordinary draft above.
    book.db().execute("UPDATE sales_invoices SET status = NULL WHERE id = ?", {blank});
    const qint64 invoiced = book.add_invoice("INV-00053", acme, "2024-05-03", {{"1000", 1, 80.0}}, "GBP", 1.0, "Invoiced");
    book.add_credit_note(invoiced, "CN-00001", "2024-05-04", 8.0, "Draft");
    // A draft its journal posts (an archived invoice brought back) is owed.
    book.add_invoice("INV-00054", acme, "2024-05-05", {{"1000", 1, 20.0}});
    // The journal is given the invoice's number, which ties the two together. INV-00051 has no
    // such journal and stays out.
    book.add_journal("2024-05-05", {{"5500", 20.0, 0.0}, {"1000", 0.0, 20.0}}, "INV-00054");
    EXPECT_EQ(listed(), QStringLiteral("INV-00053 2024-05-03 80.00; INV-00054 2024-05-05 20.00"));
}

TEST_F(StatementTest, ForeignDocumentsCountInTheHomeCurrency)
{
    // This is the rate used where a document brings none of its own: 1000 EUR become 860.00.
    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2024-01-01"), 0.86);
    // The stored rate of 0.85 wins over the book's 0.86, giving 850.00.
    const qint64 at_stored = book.add_invoice("INV-00001", acme, "2024-02-01", {{"1000", 1, 1000.0}}, "EUR", 0.85, "Invoiced");
    // A stored rate of 1.0 on a foreign invoice counts as no rate at all, so the book's 0.86
    // applies.
    book.add_invoice("INV-00002", acme, "2024-02-02", {{"1000", 1, 1000.0}}, "EUR", 1.0, "Invoiced");
    book.add_credit_note(at_stored, "CN-00001", "2024-02-03", 100.0, "Applied", "EUR");
    const qint64 unlinked = book.add_credit_note(at_stored, "CN-00002", "2024-02-04", 100.0, "Applied", "EUR");
    // Without its invoice the note loses the 0.85 it would have shared and falls back to 0.86:
    // -86.00, where the linked CN-00001 gives -85.00.
    book.db().execute("UPDATE sales_credit_notes SET invoice_id = NULL WHERE id = ?", {unlinked});
    // The test adds no rate for USD, and the amount is expected to count one to one.
    book.add_invoice("INV-00003", acme, "2024-02-05", {{"1000", 1, 1000.0}}, "USD", 1.0, "Invoiced");
    EXPECT_EQ(listed(), QStringLiteral("INV-00001 2024-02-01 850.00; INV-00002 2024-02-02 860.00; "
                                       "CN-00001 2024-02-03 -85.00; CN-00002 2024-02-04 -86.00; "
                                       "INV-00003 2024-02-05 1000.00"));
}

class StatementPageTest : public StatementTest {
protected:
    StatementPageTest()
    {
        // The dialog has an email button just when the customer has an address, so one is set
        // before the statement opens.
        book.db().execute(QStringLiteral("UPDATE customers SET email = 'acme@example.com' WHERE id = ?"), {acme});
        page = std::make_unique<SalesLedgerPage>(book.shared(), nullptr);
    }

    // Read from the database at each call, so a test that changes the customer's row passes the
    // changed record to the page.
    Record customer()
    {
        return book.db().query(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {acme}).first();
    }

    // Opens the statement (with the dates typed in first, when given), lets `act` work on it, then
    // closes it.
    void with_statement(const std::function<void(StatementDialog&)>& act, const QString& from = QString(),
                        const QString& to = QString())
    {
        // Without this flag a dialog that failed to open would skip every check in `act` and the
        // test would still pass.
        bool ran = false;
        // Has to be registered before the page is asked for the statement, since the checks run
        // while that call is still waiting.
        dialogs.when_dialog_opens<StatementDialog>([&](StatementDialog& dialog) {
            ran = true;
            act(dialog);
            // Runs even when an ASSERT in `act` fails, because that returns from `act` alone; the
            // dialog still closes and the page's call can return.
            dialog.accept();
        });
        page->show_customer_statement(customer(), from, to);
        EXPECT_TRUE(ran);
    }

    // A search hides rows and leaves them in the table, so rowCount() would count too many. The
    // document numbers are in column 2.
    static QStringList shown(const QTableWidget* table)
    {
        QStringList numbers;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (!table->isRowHidden(row))
                numbers << table->item(row, 2)->text();
        }
        return numbers;
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;
    // Declared last and so destroyed first, while the scripted answers and dialog drivers still
    // exist.
    std::unique_ptr<SalesLedgerPage> page;
};

TEST_F(StatementPageTest, CreditsOfNotesAreGreenAndAnOverpaidBalanceIsRed)
{
    const qint64 first = book.add_invoice("INV-00001", acme, "2024-01-10", {{"1000", 1, 100.0}}, "GBP", 1.0, "Invoiced");
    book.add_credit_note(first, "CN-00001", "2024-01-12", 20.0);
    // Takes the balance below zero: 100.00 - 20.00 - 92.50 = -12.50.
    book.add_receipt(first, "RCP-00001", "2024-01-15", 92.5);
    book.add_receipt(first, "RCP-00002", "2024-01-16", 0.0);
    with_statement([&](StatementDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Customer Statement - Acme"));
        ASSERT_NE(dialog.email_btn, nullptr);
        QTableWidget* table = dialog.table;
        EXPECT_EQ(column_texts(table, 0).first(), QStringLiteral("10/01/2024"));
        EXPECT_EQ(column_texts(table, 3), QStringList({"£100.00", "", "", ""}));
        // A receipt of nothing shows neither figure.
        EXPECT_EQ(column_texts(table, 4), QStringList({"", "£20.00", "£92.50", ""}));
        // Row 1 is the credit note and row 2 a receipt; both fill the credit column, but the green
        // is for notes.
        EXPECT_EQ(table->item(1, 4)->foreground().color(), QColor(Qt::darkGreen));
        EXPECT_NE(table->item(2, 4)->foreground().color(), QColor(Qt::darkGreen));
        EXPECT_EQ(column_texts(table, 5), QStringList({"£100.00", "£80.00", "-£12.50", "-£12.50"}));
        EXPECT_EQ(table->item(2, 5)->foreground().color(), QColor(Qt::red));
        EXPECT_EQ(dialog.total_label->text(), QStringLiteral("Total Outstanding: -£12.50"));
        EXPECT_TRUE(dialog.total_label->styleSheet().contains(QStringLiteral("red")));
    });
}

TEST_F(StatementPageTest, TheTypedRangeLimitsTheRowsAndTheBalanceStartsAtNothing)
{
    book.add_invoice("INV-00001", acme, "2024-01-10", {{"1000", 1, 100.0}}, "GBP", 1.0, "Invoiced");
    book.add_invoice("INV-00002", acme, "2024-02-01", {{"1000", 1, 40.0}}, "GBP", 1.0, "Invoiced");
    book.add_invoice("INV-00003", acme, "2024-12-31", {{"1000", 1, 2.0}}, "GBP", 1.0, "Invoiced");
    book.add_invoice("INV-00004", acme, "2025-01-01", {{"1000", 1, 1.0}}, "GBP", 1.0, "Invoiced");
    with_statement(
        [&](StatementDialog& dialog) {
            // The invoices lie on the first and last day of the typed range. The balance starts at
            // 40.00, without the 100.00 owed from January.
            EXPECT_EQ(column_texts(dialog.table, 2), QStringList({"INV-00002", "INV-00003"}));
            EXPECT_EQ(column_texts(dialog.table, 5), QStringList({"£40.00", "£42.00"}));

            // One date alone: everything.
            dialog.to_input->clear();
            click(dialog.apply_btn);
            EXPECT_EQ(dialog.table->rowCount(), 4);

            // Starts a day after it ends, so the table empties and the total falls back to zero.
            retype(dialog.from_input, QStringLiteral("1/1/2025"));
            retype(dialog.to_input, QStringLiteral("31/12/2024"));
            click(dialog.apply_btn);
            EXPECT_EQ(dialog.table->rowCount(), 0);
            EXPECT_EQ(dialog.total_label->text(), QStringLiteral("Total Outstanding: £0.00"));

            click(dialog.clear_dates_btn);
            EXPECT_EQ(dialog.table->rowCount(), 4);
            EXPECT_TRUE(dialog.from_input->text().isEmpty());
        },
        QStringLiteral("1/2/24"), QStringLiteral("31/12/2024"));
}

TEST_F(StatementPageTest, SearchAndExportsKeepTheVisibleRowsWithTheirRunningBalance)
{
    book.db().execute(QStringLiteral("UPDATE company_settings SET business_name = ' Quill Ltd '"));
    book.add_invoice("INV-00002", acme, "2025-03-01", {{"1000", 1, 10.0}}, "GBP", 1.0, "Invoiced");
    book.add_invoice("INV-00012", acme, "2025-03-07", {{"1000", 1, 1234.56}}, "GBP", 1.0, "Invoiced");
    book.add_receipt(0, "RCP-00001", "2025-03-08", 44.56);
    with_statement([&](StatementDialog& dialog) {
        // Case is ignored, and the text may match part of a number: INV-00012 contains it,
        // INV-00002 does not.
        QTest::keyClicks(dialog.search_input, QStringLiteral("inv-0001"));
        EXPECT_EQ(shown(dialog.table), QStringList({"INV-00012"}));
        // Matches the receipt by its amount and INV-00012 by its running balance, 10.00 + 1,234.56
        // = £1,244.56.
        retype(dialog.search_input, QStringLiteral("44.56"));
        EXPECT_EQ(shown(dialog.table), QStringList({"INV-00012", "RCP-00001"}));
        // The date as displayed is not searched, which leaves no visible row and so nothing to
        // export.
        retype(dialog.search_input, QStringLiteral("07/03/2025"));
        EXPECT_EQ(shown(dialog.table), QStringList());
        click(dialog.export_csv_btn);
        EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Export"), QStringLiteral("No data to export.")));

        retype(dialog.search_input, QStringLiteral("1,234.56"));
        // The path has no extension; the files read back below end in .csv and .pdf, so each
        // export adds its own.
        ui.choose_save_path(path(QStringLiteral("statement")));
        click(dialog.export_csv_btn);
        EXPECT_EQ(ui.calls_of(Kind::SavePath).last().start_path, QStringLiteral("Statement_C001.csv"));
        ui.choose_save_path(path(QStringLiteral("statement")));
        click(dialog.export_pdf_btn);
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                           QStringLiteral("Statement exported to PDF:\n") + path(QStringLiteral("statement.pdf"))));
    });
    QFile csv(path(QStringLiteral("statement.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The byte order mark and carriage returns are removed before comparing. The balance still
    // includes the 10.00 of the hidden INV-00002, and figures with a thousands comma are quoted.
    EXPECT_EQ(QString::fromUtf8(csv.readAll()).remove(QChar(0xFEFF)).remove(QLatin1Char('\r')),
              QStringLiteral("Date,Type,Number,Debit,Credit,Balance\n"
                             "2025-03-07,Invoice,INV-00012,\"£1,234.56\",,\"£1,244.56\"\n"));
    const QString pdf = testing_support::pdf_text(path(QStringLiteral("statement.pdf")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Quill Ltd"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Customer Statement - C001 Acme")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("£1,244.56")));
    EXPECT_FALSE(pdf.contains(QStringLiteral("RCP-00001")));
}

TEST_F(StatementPageTest, ExportsBeforeAnyStatementSaySoAndNoAddressNoEmailButton)
{
    // No statement has been opened on this page yet, so each export warns instead of asking for a
    // path.
    page->export_statement_csv(customer());
    page->export_statement_pdf(customer());
    EXPECT_EQ(ui.calls_of(Kind::Warning).size(), 2);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("No statement data to export.")));
    book.db().execute(QStringLiteral("UPDATE customers SET email = '' WHERE id = ?"), {acme});
    with_statement([](StatementDialog& dialog) { EXPECT_EQ(dialog.email_btn, nullptr); });
}

}  // namespace
