/*
 * Checks bills, purchase orders, debit notes and payment receipts on their way from database rows
 * to what the user sees: the loaded document, its HTML page, its PDF and the preview dialogs. A
 * test puts rows in a fresh book, through its helpers or by plain SQL, loads the document again
 * and compares fields or rendered text. PDFs are written to a temporary folder and read back as
 * text, and a title is read from the file written last, so the PDF has to be made before its title
 * is checked. The preview tests add a ledger page on the same book; they register a dialog handler
 * first and then open the preview, because the handler does the checking and clicking while the
 * dialog is up.
 */
#include "ledger/document_activity_log.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/purchase_documents.h"
#include "services/purchase/purchase_email.h"
#include "storage/database.h"
#include "support/dialog_driver.h"
#include "support/pdf_tools.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"
#include "support/table_buttons.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

using purchase::DocumentKind;
using testing_support::button_texts;
using testing_support::button_with_text;
using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// GoogleTest builds a new fixture object for each test, so rows and settings changed in one test
// do not reach the next, and numbers such as BILL000001 can be used again.
class PurchaseDocumentTest : public ::testing::Test {
protected:
    PurchaseDocumentTest()
    {
        // Several tests look for amounts such as $100.00, so the symbol is fixed here instead of
        // relying on what the currencies table holds.
        db().execute(QStringLiteral("UPDATE currencies SET symbol = '$' WHERE code = 'USD'"));
        gbp = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme Supplies"));
        usd = book.add_supplier(QStringLiteral("SUP002"), QStringLiteral("Yankee Parts"), QStringLiteral("USD"));
        bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    }

    DatabaseService& db() { return book.db(); }

    // Reads the database again at every call, so a test can change rows between two calls and see
    // the effect. The id has to be that of a stored document of this kind.
    purchase::PurchaseDocument document(DocumentKind kind, qint64 id)
    {
        const std::optional<purchase::PurchaseDocument> found = purchase::load_purchase_document(db(), kind, id);
        EXPECT_TRUE(found.has_value());
        return *found;
    }

    QString html(DocumentKind kind, qint64 id) { return purchase::purchase_document_html(document(kind, id)); }

    // The document's PDF as pdftotext reads it.
    QString pdf(DocumentKind kind, qint64 id)
    {
        // The name is the same at every call and WriteOnly truncates the file, so a new PDF
        // replaces the one before. pdf_title() reads this same path.
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        purchase::write_purchase_document_pdf(document(kind, id), file);
        // Closing flushes what QFile still holds in its buffer; pdf_text() opens the file by its
        // path and would otherwise read an incomplete PDF.
        file.close();
        return testing_support::pdf_text(path);
    }

    // The title of the last PDF as it reads in its header cell, its lines joined: at 36 pt
    // "PURCHASE ORDER" wraps in its 85 mm.
    // The header band, `height` points from the top margin: the title and nothing below the bar.
    QString pdf_title(bool on_left, double height = 110)
    {
        // PDF lengths are in points, 72 to the inch of 25.4 mm, so 15 mm is about 42.5 points.
        const double points_per_mm = 72.0 / 25.4;
        // The header has two cells of 85 mm with 10 mm between them. The left one starts at the 15
        // mm margin and the right one at 15 + 95 = 110 mm, ending at 195 mm, which leaves 15 mm on
        // an A4 page 210 mm wide.
        const double x = (15 + (on_left ? 0 : 95)) * points_per_mm;
        return testing_support::pdf_text(dir.filePath(QStringLiteral("doc.pdf")),
                                         QRectF(x, 15 * points_per_mm, 85 * points_per_mm, height))
            .simplified();
    }

    // Adds an order with one line and returns its id. The number is fixed at PO000001, which
    // suffices as a test calls this once. The currency is that of the order and need not match the
    // supplier's.
    qint64 order(qint64 supplier, const QString& currency, const QString& status = QStringLiteral("Draft"))
    {
        const qint64 id = book.add_purchase_order(QStringLiteral("PO000001"), supplier, QStringLiteral("2025-03-10"), status);
        // The totals are set by hand to agree with the line inserted below, 4 x 250 = 1000. The
        // reference and the expected date are there for the PDF checks: the date must show and the
        // reference must not.
        db().execute(QStringLiteral("UPDATE purchase_orders SET currency = ?, total = 1000, subtotal = 1000, "
                                    "expected_date = '2025-04-09', reference = 'R-9' WHERE id = ?"),
                     {currency, id});
        db().execute(QStringLiteral("INSERT INTO purchase_order_lines (po_id, description, quantity, unit_price, total, "
                                    "account_code) VALUES (?, 'Widgets', 4, 250, 1000, '1500')"),
                     {id});
        return id;
    }

    PurchaseBook book;
    QTemporaryDir dir;
    // Row ids filled in by the constructor. gbp and usd are suppliers, named after the currency
    // they are billed in, not currency ids.
    qint64 gbp = 0;
    qint64 usd = 0;
    qint64 bank = 0;
};

// Of the four notes DN-00001 alone counts, so the balance is 100 - 10 - 40 = 50. The notes of 7
// are a draft, a reversed one and an applied one with the helper's last flag set; if one of them
// slipped in, the debited sum would be 17 and the balance 43.
TEST_F(PurchaseDocumentTest, TheBillPageSubtractsCountedNotesAndPaymentsOnly)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-01"),
                                      {{PurchaseBook::rent(), 1, 100.0}});
    book.add_payment(bill, QStringLiteral("PAY-00001"), QStringLiteral("2025-02-10"), 40.0, bank);
    book.add_debit_note(bill, QStringLiteral("DN-00001"), QStringLiteral("2025-02-11"), 10.0, PurchaseBook::rent());
    book.add_debit_note(bill, QStringLiteral("DN-00002"), QStringLiteral("2025-02-11"), 7.0, PurchaseBook::rent(),
                        QStringLiteral("Draft"));
    book.add_debit_note(bill, QStringLiteral("DN-00003"), QStringLiteral("2025-02-11"), 7.0, PurchaseBook::rent(),
                        QStringLiteral("Reversed"));
    book.add_debit_note(bill, QStringLiteral("DN-00004"), QStringLiteral("2025-02-11"), 7.0, PurchaseBook::rent(),
                        QStringLiteral("Applied"), true);
    const purchase::PurchaseDocument d = document(DocumentKind::Bill, bill);
    EXPECT_DOUBLE_EQ(d.debited, 10.0);
    EXPECT_DOUBLE_EQ(d.paid, 40.0);
    const QString page = purchase::purchase_document_html(d);
    // Matching from the closing bracket of the tag up to </td> pins the whole text of the cell,
    // not just the words somewhere on the page.
    EXPECT_TRUE(page.contains(QStringLiteral(">Less: Debit Notes:</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("£10.00")));
    EXPECT_TRUE(page.contains(QStringLiteral(">Less: Payments:</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("£40.00")));
    EXPECT_TRUE(page.contains(QStringLiteral(">BALANCE OUTSTANDING:</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("£50.00")));
    EXPECT_FALSE(page.contains(QStringLiteral("Exchange Rate:"))) << "home currency";
    // 40 of 100 is paid, so there is still something to pay.
    EXPECT_TRUE(purchase::offers_record_payment(d));

    // A bill settled by notes alone still offers payment; one covered by payments does not.
    const qint64 by_notes = book.add_bill(QStringLiteral("BILL000002"), gbp, QStringLiteral("2025-02-01"),
                                          {{PurchaseBook::rent(), 1, 20.0}});
    // The note of 20 brings the balance of this 20 bill to nothing while the paid sum is still 0.
    // The offer therefore follows the payments and not the balance.
    book.add_debit_note(by_notes, QStringLiteral("DN-00005"), QStringLiteral("2025-02-11"), 20.0, PurchaseBook::rent());
    EXPECT_TRUE(purchase::offers_record_payment(document(DocumentKind::Bill, by_notes)));
    book.add_payment(by_notes, QStringLiteral("PAY-00002"), QStringLiteral("2025-02-12"), 20.0, bank);
    EXPECT_FALSE(purchase::offers_record_payment(document(DocumentKind::Bill, by_notes)));
}

// The steps build on each other: first no rate, then a rate of 1.0, then 0.79. Adding 0.79 earlier
// would hide the two cases in which the text must stay empty.
TEST_F(PurchaseDocumentTest, ExchangeRateRowOnlyForAForeignBillWithARateOtherThanOne)
{
    // Two at 50 give 100, so the PDF check further down can look for both the unit price $50.00
    // and the total $100.00.
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), usd, QStringLiteral("2025-02-01"),
                                      {{PurchaseBook::rent(), 2, 50.0}}, QStringLiteral("USD"));
    EXPECT_TRUE(document(DocumentKind::Bill, bill).exchange_rate_text.isEmpty()) << "no stored rate";
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-01-01"), 1.0);
    EXPECT_TRUE(document(DocumentKind::Bill, bill).exchange_rate_text.isEmpty()) << "exactly 1.0";
    // Both rates are dated before the bill of 1 February. The expected text shows that the later
    // one, of 15 January, is used, written with four decimals.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-01-15"), 0.79);
    EXPECT_EQ(document(DocumentKind::Bill, bill).exchange_rate_text, QStringLiteral("1 USD = 0.7900 GBP"));
    EXPECT_TRUE(html(DocumentKind::Bill, bill).contains(QStringLiteral("$100.00")));

    const QString text = pdf(DocumentKind::Bill, bill);
    for (const char* expected : {"BILL", "From Supplier", "Bill Details", "Bill Number: BILL000001",
                                 "Exchange Rate: 1 USD = 0.7900 GBP", "2000", "TOTAL:", "$100.00", "$50.00",
                                 "Bill Date: 01/02/2025"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("BALANCE OUTSTANDING"))) << "the PDF ends with the total";
    // A foreign bill's PDF stays in its own currency, with no converted amount in pounds beside
    // it.
    EXPECT_FALSE(text.contains(QStringLiteral("£")));
}

TEST_F(PurchaseDocumentTest, ABillWithoutLinesShowsNoLineItemsOnItsPageAndATotalRowInItsPdf)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-01"), {});
    // Without lines there is nothing to add up, so the £12.00 expected in the PDF can come from
    // the stored total alone.
    db().execute(QStringLiteral("UPDATE purchase_bills SET total = 12 WHERE id = ?"), {bill});
    const QString page = html(DocumentKind::Bill, bill);
    // The page puts the message in place of the totals, while the PDF below keeps its table
    // heading and its total row.
    EXPECT_TRUE(page.contains(QStringLiteral("No line items")));
    EXPECT_FALSE(page.contains(QStringLiteral("TOTAL:")));
    EXPECT_FALSE(page.contains(QStringLiteral("BALANCE OUTSTANDING:")));
    const QString text = pdf(DocumentKind::Bill, bill);
    EXPECT_TRUE(text.contains(QStringLiteral("DESCRIPTION")));
    EXPECT_TRUE(text.contains(QStringLiteral("TOTAL:")));
    EXPECT_TRUE(text.contains(QStringLiteral("£12.00")));
    // Reads the file that pdf() has just written. A4 is 210 x 297 mm, or about 595.3 x 841.9
    // points, hence the tolerance of one point.
    const testing_support::PdfInfo info = testing_support::pdf_info(dir.filePath(QStringLiteral("doc.pdf")));
    EXPECT_NEAR(info.page_size.width(), 595.0, 1.0) << "A4";
    EXPECT_NEAR(info.page_size.height(), 842.0, 1.0);
}

TEST_F(PurchaseDocumentTest, StoredTextsAreEscapedColoursCheckedAndBlankAddressLinesLeftOut)
{
    // Between the two address lines stand an empty line and one of spaces only; both count as
    // blank and must vanish. The company address below has the same gap.
    db().execute(QStringLiteral("UPDATE suppliers SET name = '<b>X</b>', address = 'Line 1\n\n  \nLine 2' WHERE id = ?"),
                 {gbp});
    db().execute(QStringLiteral("INSERT INTO company_settings (business_name, company_address, default_currency) "
                                "VALUES ('Books & Co', 'High St\n\n  \nLeeds', 'GBP')"));
    // A colour name is not accepted, so the header falls back to its default #3498db. The title
    // colour is a hex value with spaces around it, which are trimmed before it is used.
    db().set_app_setting(QStringLiteral("purchase_order_header_color"), QStringLiteral("red"));
    db().set_app_setting(QStringLiteral("purchase_order_title_color"), QStringLiteral(" #112233 "));
    const qint64 po = order(gbp, QStringLiteral("GBP"));
    const purchase::PurchaseDocument d = document(DocumentKind::PurchaseOrder, po);
    EXPECT_EQ(d.header_colour, QStringLiteral("#3498db"));
    EXPECT_EQ(d.title_colour, QStringLiteral("#112233"));
    const QString page = purchase::purchase_document_html(d);
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;X&lt;/b&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>X</b>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Books &amp; Co")));
    // The company address is joined with <br>, while the supplier's address gets a paragraph for
    // each line. Blank lines are dropped in both forms.
    EXPECT_TRUE(page.contains(QStringLiteral("High St<br>Leeds")));
    EXPECT_TRUE(page.contains(QStringLiteral("<p style=\"margin: 0;\">Line 1</p><p style=\"margin: 0;\">Line 2</p>")));

    const QString text = pdf(DocumentKind::PurchaseOrder, po);
    // On an order the title stands in the right-hand cell; on debit notes and receipts it is on
    // the left.
    EXPECT_EQ(pdf_title(false), QStringLiteral("PURCHASE ORDER"));
    // In the PDF the supplier name appears as stored, tags included. The escaped form belongs to
    // the HTML page.
    for (const char* expected : {"PO #: PO000001", "Expected Date: 09/04/2025", "<b>X</b>", "Qty"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // order() stores R-9 as the reference, so its absence here shows that the PDF leaves it out
    // and not that there was nothing to print.
    EXPECT_FALSE(text.contains(QStringLiteral("R-9"))) << "no reference in the order PDF";
    EXPECT_FALSE(text.contains(QStringLiteral("Status"))) << "no status in the order PDF";
}

// The supplier is the one the other tests bill in pounds, so the euro sign must come from the
// order's own currency.
TEST_F(PurchaseDocumentTest, AEuroOrderShowsTheEuroSignOnItsPageAndPdf)
{
    const qint64 po = order(gbp, QStringLiteral("EUR"));
    EXPECT_TRUE(html(DocumentKind::PurchaseOrder, po).contains(QStringLiteral("€1,000.00")));
    EXPECT_TRUE(pdf(DocumentKind::PurchaseOrder, po).contains(QStringLiteral("€1,000.00")));
}

TEST_F(PurchaseDocumentTest, ConversionAndApplicationAreOfferedOnlyWhereTheyMayRun)
{
    const qint64 po = order(gbp, QStringLiteral("GBP"));
    EXPECT_TRUE(purchase::offers_conversion(document(DocumentKind::PurchaseOrder, po)));
    // Converted, and its bill since deleted: still no conversion.
    db().execute(QStringLiteral("UPDATE purchase_orders SET status = 'Converted', converted_to_bill_id = NULL"));
    // The link to the bill is NULL, so the status alone has to hold back a second conversion.
    EXPECT_FALSE(purchase::offers_conversion(document(DocumentKind::PurchaseOrder, po)));

    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-01"),
                                      {{PurchaseBook::rent(), 1, 100.0}});
    // One debit note and what is expected of it: whether it keeps its bill, its stored status,
    // whether the user may apply it, and whether sending it applies it as well.
    struct Case {
        bool linked;
        const char* status;
        bool offered;
        bool applied_when_sent;  // only a linked draft
    };
    // A reversed note may be applied again by hand, but sending it does not do so. The lower-case
    // "applied" shows that case is ignored, and "Debit Note Applied" counts as applied too. The
    // draft without a bill has nothing to be applied to, so it gets neither.
    const Case cases[] = {{true, "Draft", true, true},           {true, "Reversed", true, false},
                          {true, "Applied", false, false},       {true, "applied", false, false},
                          {true, "Debit Note Applied", false, false}, {false, "Draft", false, false}};
    int n = 0;
    qint64 note = 0;
    for (const Case& c : cases) {
        // The counter goes up before it is used, so the six cases become DN-11 to DN-16.
        note = book.add_debit_note(bill, QStringLiteral("DN-1%1").arg(++n), QStringLiteral("2025-02-11"), 5.0,
                                                PurchaseBook::rent(), QString::fromLatin1(c.status));
        if (!c.linked)
            db().execute(QStringLiteral("UPDATE purchase_debit_notes SET bill_id = NULL WHERE id = ?"), {note});
        const purchase::PurchaseDocument d = document(DocumentKind::DebitNote, note);
        EXPECT_EQ(purchase::offers_application(d), c.offered) << c.status;
        EXPECT_EQ(purchase::sending_applies(d), c.applied_when_sent) << c.status << (c.linked ? "" : " unlinked");
    }
    // After the loop, note holds the id of the last case, the unlinked draft DN-16, so this also
    // shows that a note without a bill can be printed.
    const QString text = pdf(DocumentKind::DebitNote, note);
    // The comparison is exact, so any other text inside the band would break it; the band is cut
    // from 110 to 60 points.
    EXPECT_EQ(pdf_title(true, 60), QStringLiteral("DEBIT NOTE")) << "the title on the left";
    EXPECT_TRUE(text.contains(QStringLiteral("Debit Note Details")));
    EXPECT_TRUE(text.contains(QStringLiteral("Debit Note #: DN-16")));
}

TEST_F(PurchaseDocumentTest, TheCompanyHeadsTheDocumentsWithDefaultsWhereTheSettingsHaveNothing)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-01"),
                                      {{PurchaseBook::rent(), 1, 100.0}});
    // There is no WHERE, so every settings row gets these values. The name is empty and the logo
    // width 0, while the address, email and height are real values: each field must fall back by
    // itself, not the whole set at once.
    db().execute(QStringLiteral("UPDATE company_settings SET business_name = '', company_address = 'Mill Lane', "
                                "company_email = 'books@example.com', invoice_logo_width = 0, invoice_logo_height = 60"));
    const purchase::PurchaseDocument d = document(DocumentKind::Bill, bill);
    EXPECT_EQ(d.company_name, QStringLiteral("Company Name"));
    EXPECT_EQ(d.company_address, QStringLiteral("Mill Lane"));
    EXPECT_EQ(d.company_email, QStringLiteral("books@example.com"));
    EXPECT_EQ(d.logo_width, 120) << "a stored width of nothing keeps the default";
    EXPECT_EQ(d.logo_height, 60);

    // Empty payment and bill records will do, because the company details come from the settings
    // and not from the payment.
    const purchase::PaymentReceipt receipt = purchase::load_payment_receipt(db(), Record(), Record());
    EXPECT_EQ(receipt.company_name, QStringLiteral("Company Name"));
    EXPECT_EQ(receipt.company_address, QStringLiteral("Mill Lane"));
    EXPECT_EQ(receipt.company_email, QStringLiteral("books@example.com"));
}

// All the rows share one timestamp, so their order is not relied on: the colours are collected by
// activity type and looked up afterwards.
TEST_F(PurchaseDocumentTest, ActivityRowsShowTheirTimeAndTypeColours)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-01"),
                                      {{PurchaseBook::rent(), 1, 100.0}});
    const char* types[] = {"Payment Deleted", "Bill Deleted", "Status Changed", "Bill Created from PO", "Note"};
    // The user name is stored empty, which the rows must show as "System".
    for (const char* type : types)
        db().execute(QStringLiteral("INSERT INTO document_activity_log (document_type, document_id, activity_type, "
                                    "activity_description, user_name, created_at) VALUES ('bill', ?, ?, 'x', '', "
                                    "'2025-03-07 14:05:09')"),
                     {bill, QString::fromLatin1(type)});
    QHash<QString, QString> colours;
    for (const purchase::ActivityRow& row : purchase::bill_activity_rows(db(), bill)) {
        // The stored 2025-03-07 is shown with the day first.
        EXPECT_EQ(row.when, QStringLiteral("07/03/2025 14:05:09"));
        EXPECT_EQ(row.user, QStringLiteral("System"));
        colours.insert(row.type, row.colour);
    }
    // Two types end in "Deleted", yet only the bill's is red; a deleted payment is green. A colour
    // rule that looked for "Deleted" first would break this.
    EXPECT_EQ(colours.value(QStringLiteral("Payment Deleted")), QStringLiteral("#008000"));
    EXPECT_EQ(colours.value(QStringLiteral("Bill Deleted")), QStringLiteral("#ff0000"));
    EXPECT_EQ(colours.value(QStringLiteral("Status Changed")), QStringLiteral("#ff8c00"));
    EXPECT_EQ(colours.value(QStringLiteral("Bill Created from PO")), QStringLiteral("#0000ff"));
    // A type that matches none of the colour rules gets an empty string.
    EXPECT_EQ(colours.value(QStringLiteral("Note")), QString());
}

TEST_F(PurchaseDocumentTest, TheReceiptPdfShowsTheBankAccountWithItsNumberOrItsNameAlone)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), usd, QStringLiteral("2025-02-01"),
                                      {{PurchaseBook::rent(), 1, 100.0}}, QStringLiteral("USD"));
    db().execute(QStringLiteral("UPDATE bank_accounts SET account_number = '12345678' WHERE id = ?"), {bank});
    // This account gets no number, so its name must stand alone, without empty brackets.
    const qint64 plain = book.add_bank_account(QStringLiteral("Petty"), PurchaseBook::savings_account());
    // Each pair holds a bank account id and the text its receipt must show.
    for (const auto& c : {std::make_pair(bank, QStringLiteral("Current (12345678)")),
                          std::make_pair(plain, QStringLiteral("Petty"))}) {
        // The payment is built in memory and not stored, so the receipt takes its number, amount
        // and date from this record. The supplier and the bank account are given as ids, and their
        // names are looked up in the database.
        const Record payment{{QStringLiteral("payment_number"), QStringLiteral("PAY-00001")},
                             {QStringLiteral("supplier_id"), usd},
                             {QStringLiteral("amount"), 40.0},
                             {QStringLiteral("payment_date"), QStringLiteral("2025-02-10")},
                             {QStringLiteral("payment_method"), QStringLiteral("Cheque")},
                             {QStringLiteral("reference"), QStringLiteral("R-1")},
                             {QStringLiteral("bill_number"), QStringLiteral("BILL000001")},
                             {QStringLiteral("bank_account_id"), c.first}};
        const purchase::PaymentReceipt receipt =
            purchase::load_payment_receipt(db(), payment, {{QStringLiteral("id"), bill}});
        EXPECT_EQ(purchase::payment_receipt_file_name(receipt), QStringLiteral("Payment_Receipt_PAY-00001.pdf"));
        // The receipt has its own writer, so pdf() cannot be used; writing to the same doc.pdf
        // lets pdf_title() find it.
        const QString path = dir.filePath(QStringLiteral("doc.pdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        purchase::write_payment_receipt_pdf(receipt, file);
        file.close();
        const QString text = testing_support::pdf_text(path);
        EXPECT_EQ(pdf_title(true), QStringLiteral("PAYMENT RECEIPT"));
        for (const QString& expected : {QStringLiteral("Payment To"),
                                        QStringLiteral("Yankee Parts"), QStringLiteral("Receipt Number: PAY-00001"),
                                        QStringLiteral("Payment Date: 10/02/2025"), QStringLiteral("$40.00"), c.second,
                                        QStringLiteral("R-1")})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
}

// The slash is taken out and the dots stay, so "../x" becomes "..x" and the name has no separator
// left that could lead to another folder.
TEST_F(PurchaseDocumentTest, ANumberThatIsAPathGivesAFileNameInsideTheFolder)
{
    const qint64 po = book.add_purchase_order(QStringLiteral("../x"), gbp, QStringLiteral("2025-03-10"));
    EXPECT_EQ(purchase::purchase_document_pdf_file_name(document(DocumentKind::PurchaseOrder, po)),
              QStringLiteral("PO_..x.pdf"));
}

// ---- The previews ----------------------------------------------------------------------------

class PurchasePreviewTest : public PurchaseDocumentTest {
protected:
    // The base constructor has already run, so the suppliers and the bank account exist when the
    // page is built on the shared book.
    PurchasePreviewTest() { page = std::make_unique<PurchaseLedgerPage>(book.shared(), nullptr); }

    ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;
    // Declared last and so destroyed first, while ui, dialogs and the base class's book still
    // exist.
    std::unique_ptr<PurchaseLedgerPage> page;
};

TEST_F(PurchasePreviewTest, TheBillPreviewHasItsButtonsAndAnEmptyActivityTab)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-01"),
                                      {{PurchaseBook::rent(), 1, 100.0}});
    // Runs while the preview is open. It captures the test's locals by reference, which holds
    // because preview_bill() is called further down in the same scope.
    dialogs.when_dialog_opens<QDialog>([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bill Preview - BILL000001"));
        // The comparison covers the order of the buttons as well as their texts, so a new or moved
        // button has to be entered here.
        EXPECT_EQ(button_texts(&dialog), QStringList({"✏️ Modify", "📋 Copy", "🧾 Debit Note", "🗑️ Delete", "💰 Record Payment",
                                               "📄 Export PDF", "Close"}));
        auto* activity = dialog.findChild<QTableWidget*>(QStringLiteral("activity_table"));
        ASSERT_NE(activity, nullptr);
        // An empty log still has a row, which carries this message.
        EXPECT_EQ(activity->item(0, 0)->text(), QStringLiteral("No activity recorded for this bill."));

        const QString chosen = dir.filePath(QStringLiteral("mine"));
        // The answer has to be set before the click, because the export asks for its path during
        // the click.
        ui.choose_save_path(chosen);
        testing_support::click(button_with_text(&dialog, QStringLiteral("📄 Export PDF")));
        EXPECT_TRUE(QFile::exists(chosen + QStringLiteral(".pdf"))) << "the extension is added";
        EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                           QStringLiteral("Bill exported to PDF:\n") + chosen + QStringLiteral(".pdf")));
        // The extension is recognised whatever its case, so KEEP.PDF is used as it is and does not
        // become KEEP.PDF.pdf.
        ui.choose_save_path(dir.filePath(QStringLiteral("KEEP.PDF")));
        testing_support::click(button_with_text(&dialog, QStringLiteral("📄 Export PDF")));
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("KEEP.PDF"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("KEEP.PDF.pdf"))));
        dialog.reject();
    });
    // Only the id is filled in, yet the title shows BILL000001: the preview loads the bill by its
    // id and does not rely on the other fields of the row.
    purchase::BillRow row;
    row.id = bill;
    page->preview_bill(row);
    // No bill has this id, so the user must get a warning.
    row.id = 999;
    page->preview_bill(row);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Bill not found")));
}

TEST_F(PurchasePreviewTest, ApplyingFromTheNotePreviewClosesItAndReloadsTheList)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-01"),
                                      {{PurchaseBook::rent(), 1, 100.0}});
    // This is the one test here that applies a note through the page, and the one that first
    // writes the bill's journal.
    purchase::write_bill_journal(db(), bill);
    const qint64 note = book.add_debit_note(bill, QStringLiteral("DN-00001"), QStringLiteral("2025-02-11"), 30.0,
                                            PurchaseBook::rent(), QStringLiteral("Draft"));
    // The line's total of 30 matches the note's own amount.
    db().execute(QStringLiteral("INSERT INTO purchase_debit_note_lines (debit_note_id, description, quantity, unit_price, "
                                "total, account_code) VALUES (?, 'Back', 1, 30, 30, '2000')"),
                 {note});
    dialogs.when_dialog_opens<QDialog>([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Debit Note Preview - DN-00001"));
        EXPECT_EQ(button_texts(&dialog), QStringList({"📄 Export PDF", "📧 Email Debit Note", "✅ Apply to Bill", "Close"}));
        // The handler does not call reject(): a successful application has to close the preview
        // itself, which the next check confirms.
        testing_support::click(button_with_text(&dialog, QStringLiteral("✅ Apply to Bill")));
        EXPECT_FALSE(dialog.isVisible());
    });
    page->preview_debit_note({{QStringLiteral("id"), note}});
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Debit note DN-00001 applied to bill BILL000001!")))
        << ui.transcript().toStdString();
    // 30 of the 100 is credited, so the bill is only partly covered.
    EXPECT_EQ(book.bill(bill).value(QStringLiteral("status")).toString(), QStringLiteral("Partially Credited"));
}

TEST_F(PurchasePreviewTest, TheActivityTabListsEntriesWithTheirTimesAndColours)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-01"),
                                      {{PurchaseBook::rent(), 1, 100.0}});
    // Paying the full 100 is what takes the Record Payment button away in the check below.
    book.add_payment(bill, QStringLiteral("PAY-00001"), QStringLiteral("2025-02-10"), 100.0, bank);
    for (const char* type : {"Bill Created", "Payment Deleted"})
        db().execute(QStringLiteral("INSERT INTO document_activity_log (document_type, document_id, activity_type, "
                                    "activity_description, user_name, created_at) VALUES ('bill', ?, ?, '<i>x</i>', "
                                    "'ann', '2025-03-07 14:05:09')"),
                     {bill, QString::fromLatin1(type)});
    dialogs.when_dialog_opens<QDialog>([&](QDialog& dialog) {
        EXPECT_FALSE(button_texts(&dialog).contains(QStringLiteral("💰 Record Payment"))) << "paid in full";
        auto* tabs = dialog.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Bill Preview"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Activity Log"));
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("activity_table"));
        ASSERT_NE(table, nullptr);
        // Exactly the two rows inserted above: the payment added through the book's helper leaves
        // no entry in the log.
        ASSERT_EQ(table->rowCount(), 2);
        QHash<QString, QColor> colours;
        for (int row = 0; row < table->rowCount(); ++row) {
            EXPECT_EQ(table->item(row, 0)->text(), QStringLiteral("07/03/2025 14:05:09"));
            // The description is stored with tags and must show them as typed, not as italics.
            EXPECT_EQ(table->item(row, 2)->text(), QStringLiteral("<i>x</i>")) << "plain text";
            EXPECT_EQ(table->item(row, 3)->text(), QStringLiteral("ann"));
            // Keyed by type, because the two entries have the same time and their order is left
            // open.
            colours.insert(table->item(row, 1)->text(), table->item(row, 1)->foreground().color());
        }
        EXPECT_EQ(colours.value(QStringLiteral("Bill Created")), QColor(0, 0, 255));
        // The same green as #008000 in the test of the activity rows, here read from the table
        // cell itself.
        EXPECT_EQ(colours.value(QStringLiteral("Payment Deleted")), QColor(0, 128, 0));
        dialog.reject();
    });
    purchase::BillRow row;
    row.id = bill;
    page->preview_bill(row);
}

TEST_F(PurchasePreviewTest, TheOrderPreviewOffersConversionUntilTheOrderIsConverted)
{
    const qint64 po = order(gbp, QStringLiteral("EUR"));
    dialogs.when_dialog_opens<QDialog>([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Purchase Order Preview - PO000001"));
        EXPECT_EQ(button_texts(&dialog), QStringList({"📄 Export PDF", "📋 Convert to Bill", "📧 Email PO", "Close"}));
        auto* view = dialog.findChild<QTextBrowser*>();
        ASSERT_NE(view, nullptr);
        // toPlainText() gives the text after the HTML has been parsed, so this checks what the
        // reader sees and not the markup.
        EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("€1,000.00")));
        dialog.reject();
    });
    page->preview_po({{QStringLiteral("id"), po}});

    // Converted, and the bill since deleted.
    db().execute(QStringLiteral("UPDATE purchase_orders SET status = 'Converted', converted_to_bill_id = NULL"));
    // Serves the next preview, opened after the status has changed. The conversion button must be
    // gone and the others must keep their order.
    dialogs.when_dialog_opens<QDialog>([&](QDialog& dialog) {
        EXPECT_EQ(button_texts(&dialog), QStringList({"📄 Export PDF", "📧 Email PO", "Close"}));
        dialog.reject();
    });
    page->preview_po({{QStringLiteral("id"), po}});
    // No order has this id. The warning ends with a full stop, unlike the one for a bill.
    page->preview_po({{QStringLiteral("id"), 999}});
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Purchase order not found.")));
}

}  // namespace
