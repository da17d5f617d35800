/*
 * Checks how a stored invoice is loaded into a document and then rendered as HTML and as PDF.
 * Tests put invoices, credit notes and receipts into a test book, load the document, and look for
 * expected text in the HTML or in the text extracted from the written PDF. Colour settings and the
 * copying of estimate lines onto an invoice without lines are covered too. A document reflects the
 * database at the moment it is loaded, so tests make their changes first.
 */
#include "services/sales/invoice_document.h"
#include "services/sales/invoice_pdf.h"
#include "support/pdf_tools.h"
#include "support/sales_book.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::SalesBook;

namespace {

class InvoiceDocumentTest : public ::testing::Test {
protected:
    InvoiceDocumentTest()
    {
        // Amounts in the tests below are expected with a leading $, so the symbol is set here.
        db().execute(QStringLiteral("UPDATE currencies SET symbol = '$' WHERE code = 'USD'"));
        // The customer name is itself markup: the HTML has to escape it, while the PDF has to
        // print it literally.
        customer = book.add_customer(QStringLiteral("UK1"), QStringLiteral("<b>X</b>"));
    }

    DatabaseService& db() { return book.db(); }

    // GoogleTest's ASSERT macros need a function returning void, so this uses EXPECT. If loading
    // fails, the failure is recorded and an empty document is returned, which avoids reading an
    // empty optional.
    sales::InvoiceDocument document(qint64 invoice_id)
    {
        const std::optional<sales::InvoiceDocument> loaded = sales::load_invoice_document(db(), invoice_id);
        EXPECT_TRUE(loaded.has_value());
        return loaded.value_or(sales::InvoiceDocument());
    }

    SalesBook book;
    qint64 customer = 0;
};

}  // namespace

TEST(InvoiceDocumentColours, OnlyHexColoursAreUsed)
{
    // Spaces around a colour are trimmed and its letter case is kept. The whole text must be #
    // with three or six hex digits: "#12345" has five, and "#fff;background:url(x)" starts well
    // but carries further style text, so both give way to the fallback.
    const struct {
        const char* setting;
        const char* used;
    } cases[] = {{"#abc", "#abc"}, {" #A1B2C3 ", "#A1B2C3"}, {"blue", "#3498db"}, {"#12345", "#3498db"},
                 {"#ggg", "#3498db"}, {"#fff;background:url(x)", "#3498db"}, {"", "#3498db"}};
    for (const auto& c : cases)
        EXPECT_EQ(sales::document_colour(QString::fromLatin1(c.setting), QStringLiteral("#3498db")),
                  QString::fromLatin1(c.used))
            << c.setting;
}

TEST_F(InvoiceDocumentTest, TheBalanceSubtractsCountedNotesAndReceiptsAndStoredTextIsEscaped)
{
    // 2 at 50 make 100 USD. The rate of 0.8 is shown on the invoice but does not change its
    // amounts.
    const qint64 invoice = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2025-03-01"),
                                            {{SalesBook::sales(), 2, 50, QStringLiteral("Fish & <chips>")}},
                                            QStringLiteral("USD"), 0.8, QStringLiteral("Partially Paid"));
    // Of the three notes only this one counts, as the others are Draft and Reversed. The balance
    // is 100 less 10 credited and 25 paid, which is 65.
    book.add_credit_note(invoice, QStringLiteral("CN-00001"), QStringLiteral("2025-03-02"), 10);
    book.add_credit_note(invoice, QStringLiteral("CN-00002"), QStringLiteral("2025-03-02"), 20, QStringLiteral("Draft"));
    book.add_credit_note(invoice, QStringLiteral("CN-00003"), QStringLiteral("2025-03-02"), 30, QStringLiteral("Reversed"));
    book.add_receipt(invoice, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-05"), 25, QStringLiteral("USD"));

    const sales::InvoiceDocument doc = document(invoice);
    EXPECT_EQ(doc.symbol, QStringLiteral("$"));
    EXPECT_DOUBLE_EQ(doc.credited, 10.0);
    EXPECT_DOUBLE_EQ(doc.paid, 25.0);
    EXPECT_DOUBLE_EQ(doc.balance(), 65.0);

    const QString html = sales::generate_invoice_html(doc);
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;X&lt;/b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>X</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Fish &amp; &lt;chips&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("1 USD = 0.8000 GBP")));
    // Dates appear as dd/mm/yyyy, so 2025-03-02 reads 02/03/2025. The parts are decoded as UTF-8
    // because the bullet is not ASCII.
    for (const char* part : {"INVOICE", "Bill To", "Invoice Details", "TOTAL:", "$100.00", "Less: Credit Notes:",
                             "$10.00", "Less: Payments:", "$25.00", "BALANCE OUTSTANDING:", "$65.00",
                             "Payment Information", "• Credit Note CN-00001 for $10.00 on 02/03/2025"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(part))) << part;
    EXPECT_FALSE(html.contains(QStringLiteral("CN-00002")));
    EXPECT_FALSE(html.contains(QStringLiteral("CN-00003")));
}

TEST_F(InvoiceDocumentTest, DraftSettingsApplyToDraftsOnlyAndEmptyListsSayNoLineItems)
{
    // One usable colour and one that is not hex: the header takes its setting, while the title
    // falls back to its default.
    db().execute(QStringLiteral("INSERT INTO app_settings (setting_key, setting_value) VALUES "
                                "('invoice_header_color', '#112233'), ('invoice_title_color', 'blue')"));
    const qint64 draft = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2025-03-01"), {});
    const sales::InvoiceDocument doc = document(draft);
    EXPECT_EQ(doc.header_colour, QStringLiteral("#112233"));
    EXPECT_EQ(doc.title_colour, QStringLiteral("#2c3e50"));
    const QString html = sales::generate_invoice_html(doc);
    EXPECT_TRUE(html.contains(QStringLiteral("No line items")));
    // With nothing paid the HTML leaves the payments row out, whereas the PDF prints that row with
    // a zero amount.
    EXPECT_FALSE(html.contains(QStringLiteral("Less: Payments:")));
    EXPECT_FALSE(html.contains(QStringLiteral("Exchange Rate:")));

    // The same invoice loses the custom header colour once it is no longer a draft, although the
    // setting is still stored.
    db().execute(QStringLiteral("UPDATE sales_invoices SET status = 'Invoiced' WHERE id = ?"), {draft});
    EXPECT_EQ(document(draft).header_colour, QStringLiteral("#3498db"));
    // An id that was never stored gives an empty optional, not an empty document.
    EXPECT_FALSE(sales::load_invoice_document(db(), draft + 100).has_value());
}

TEST_F(InvoiceDocumentTest, AConvertedInvoiceGetsItsEstimatesLinesOnce)
{
    const qint64 estimate = db().execute_return_id(
        QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, total) "
                       "VALUES ('EST-00001', ?, '2025-02-01', 30)"),
        {customer});
    // The two lines are 10 and 20, which add up to the 30 stored on the estimate.
    for (int i = 1; i <= 2; ++i)
        db().execute(QStringLiteral("INSERT INTO sales_estimate_lines (estimate_id, description, quantity, unit_price, "
                                    "total, account_code) VALUES (?, ?, 1, ?, ?, ?)"),
                     {estimate, QStringLiteral("Part %1").arg(i), i * 10, i * 10, SalesBook::sales()});
    const qint64 invoice = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2025-03-01"), {});
    // This link tells the copy function which estimate to read, so it must be set before the first
    // call.
    db().execute(QStringLiteral("UPDATE sales_invoices SET converted_from_estimate_id = ? WHERE id = ?"),
                 {estimate, invoice});
    // The return value is the number of lines copied. The second call finds lines on the invoice
    // and copies none, so the document ends with two lines and not four.
    EXPECT_EQ(sales::copy_estimate_lines_if_missing(db(), invoice), 2);
    EXPECT_EQ(sales::copy_estimate_lines_if_missing(db(), invoice), 0);
    EXPECT_EQ(document(invoice).lines.size(), 2);
}

namespace {

// The invoice's PDF as pdftotext reads it, with the page size pdfinfo gives.
struct WrittenPdf {
    QString text;
    // In points, the unit in which A4 is about 595 by 842.
    QSizeF page_size;
};

// The temporary directory is deleted when this function returns, so both the text and the page
// size are read into the result before then.
WrittenPdf written_pdf(const sales::InvoiceDocument& document)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    sales::write_invoice_pdf(document, file);
    // Closing flushes buffered data to disk; the tools below open the file by its path and would
    // otherwise risk reading an incomplete PDF.
    file.close();
    return {testing_support::pdf_text(path), testing_support::pdf_info(path).page_size};
}

}  // namespace

TEST_F(InvoiceDocumentTest, ThePdfShowsTheInvoiceOnA4WithTheSymbolOnEveryAmount)
{
    // 2 at 1500 make 3000; less the note of 100 and the receipt of 2900 that leaves exactly 0.
    // Counting the draft note of 20 would turn the balance negative.
    const qint64 invoice = book.add_invoice(QStringLiteral("INV-00001"), customer, QStringLiteral("2025-03-01"),
                                            {{SalesBook::sales(), 2, 1500, QStringLiteral("Fish & <chips>")}},
                                            QStringLiteral("USD"), 0.8, QStringLiteral("Paid"));
    book.add_credit_note(invoice, QStringLiteral("CN-00001"), QStringLiteral("2025-03-02"), 100);
    book.add_credit_note(invoice, QStringLiteral("CN-00002"), QStringLiteral("2025-03-02"), 20, QStringLiteral("Draft"));
    book.add_receipt(invoice, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-05"), 2900, QStringLiteral("USD"));

    const WrittenPdf pdf = written_pdf(document(invoice));
    EXPECT_NEAR(pdf.page_size.width(), 595.0, 1.0);
    EXPECT_NEAR(pdf.page_size.height(), 842.0, 1.0);
    // Collapses line breaks and runs of spaces, so an expected text can span the columns of a
    // table row.
    const QString text = pdf.text.simplified();
    for (const char* part :
         {"INVOICE", "BILL TO", "<b>X</b>", "INVOICE DETAILS", "Invoice #: INV-00001", "Date: 01/03/2025",
          "Exchange Rate: 1 USD = 0.8000 GBP", "Status: Paid", "Fish & <chips> 2.00 $1,500.00 $3,000.00",
          "TOTAL: $3,000.00", "Less Credit Notes: $100.00", "Less Payments: $2,900.00", "BALANCE OUTSTANDING: $0.00",
          "PAYMENT INFORMATION", "• Payment of $2,900.00 on 05/03/2025", "• Credit Note CN-00001 for $100.00 on 02/03/2025"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("CN-00002"))) << "a draft note is not counted";
}

TEST_F(InvoiceDocumentTest, ThePdfListsPaymentsOnlyForSettledInvoicesAndAlwaysTheFourSummaryRows)
{
    // The payment box depends on the status: settled invoices show it, while partly paid and open
    // ones do not, even though each case has a receipt.
    const struct {
        const char* status;
        bool payment_box;
    } cases[] = {{"Paid", true}, {"Credited", true}, {"Paid/CN", true}, {"Partially Paid", false}, {"Invoiced", false}};
    for (const auto& c : cases) {
        // Builds a distinct number from each status and drops the slash, so "Paid/CN" gives
        // INV-PaidCN.
        const QString number = QStringLiteral("INV-%1").arg(QString::fromLatin1(c.status).remove(QLatin1Char('/')));
        const qint64 invoice = book.add_invoice(number, customer, QStringLiteral("2025-03-01"), {},
                                                QStringLiteral("GBP"), 1.0, QString::fromLatin1(c.status));
        // A receipt of 0 keeps the amounts the same in each case, so the status alone decides
        // whether the box appears.
        book.add_receipt(invoice, number + QStringLiteral("-R"), QStringLiteral("2025-03-05"), 0);
        const QString text = written_pdf(document(invoice)).text.simplified();
        EXPECT_EQ(text.contains(QStringLiteral("PAYMENT INFORMATION")), c.payment_box) << c.status;
        // These rows must be printed even when their amounts are zero. The pound sign is not
        // ASCII, so they too are decoded as UTF-8.
        for (const char* row : {"Less Credit Notes: £0.00", "Less Payments: £0.00", "BALANCE OUTSTANDING: £0.00"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(row))) << c.status << " " << row;
    }
}
