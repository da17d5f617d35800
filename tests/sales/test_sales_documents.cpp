/*
 * Checks how stored estimates, credit notes and receipts become HTML pages and PDFs, and how the
 * sales ledger page previews and exports them. Rows go into a scratch book through SQL or
 * SalesBook, a loader reads them back by kind and id, and the page or the text extracted from the
 * PDF is searched for expected strings. The page tests extend the same fixture with scripted
 * message boxes and dialog handlers, which must be registered before the page opens a dialog.
 * GoogleTest builds a new fixture for each test, so numbers such as EST-00001 can recur.
 */
#include "ledger/document_activity_log.h"
#include "services/sales/sales_documents.h"
#include "support/dialog_driver.h"
#include "support/pdf_tools.h"
#include "support/sales_book.h"
#include "support/scripted_user_interaction.h"
#include "support/table_buttons.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

using sales::SalesDocumentKind;
using testing_support::button_texts;
using testing_support::click;
using testing_support::SalesBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// Holds the book, one customer and a scratch folder. Tests add their own documents on top and rely
// on the names, address lines and currencies stored by the constructor.
class SalesDocumentsTest : public ::testing::Test {
protected:
    SalesDocumentsTest()
    {
        // USD gets a known sign so that amounts can be matched as $617.25. XTS has a NULL symbol
        // on purpose: the credit note test expects the code in front of the figure instead, as in
        // XTS40.00.
        db().execute(QStringLiteral("UPDATE currencies SET symbol = '$' WHERE code = 'USD'"));
        db().execute(QStringLiteral("INSERT OR REPLACE INTO currencies (code, name, country, symbol) "
                                    "VALUES ('XTS', 'Test', 'Nowhere', NULL)"));
        // The company address has an empty line in the middle; the receipt test looks for both
        // High Street and Leeds, so text after the gap must not be lost.
        db().execute(QStringLiteral("UPDATE company_settings SET business_name = 'Quill Ltd', "
                                    "company_address = 'High Street\n\nLeeds', company_email = 'books@quill.test'"));
        acme = book.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"));
        db().execute(QStringLiteral("UPDATE customers SET contact_name = 'Ann', address = '1 Road\nYork', "
                                    "email = 'acme@example.com' WHERE id = ?"),
                     {acme});
    }

    DatabaseService& db() { return book.db(); }

    // Inserts an estimate for acme and returns its row id. With lines, it stores one line of 2 x
    // 617.25 = 1234.5, equal to the header total; without, the total is 0.0 and no line row is
    // written, so header and lines agree either way.
    qint64 add_estimate(const QString& number, const QString& status, const QString& currency = QStringLiteral("GBP"),
                        bool with_lines = true)
    {
        const qint64 id = db().execute_return_id(
            QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, expiry_date, "
                           "reference, total, currency, status) VALUES (?, ?, '2024-03-01', '2024-03-31', 'PO-7', ?, "
                           "?, ?)"),
            {number, acme, with_lines ? 1234.5 : 0.0, currency, status});
        if (with_lines)
            db().execute(QStringLiteral("INSERT INTO sales_estimate_lines (estimate_id, description, quantity, "
                                        "unit_price, total, account_code) VALUES (?, 'Design work', 2, 617.25, "
                                        "1234.5, '1000')"),
                         {id});
        return id;
    }

    // Loads a document the test expects to exist. A failed lookup is recorded by EXPECT_TRUE, and
    // the default document lets the test run on without dereferencing an empty optional.
    sales::SalesDocument load(SalesDocumentKind kind, qint64 id)
    {
        std::optional<sales::SalesDocument> document = sales::load_sales_document(db(), kind, id);
        EXPECT_TRUE(document);
        return document.value_or(sales::SalesDocument());
    }

    // The document's PDF as `pdftotext -layout` reads it.
    QString pdf_of(const sales::SalesDocument& document)
    {
        // Later calls overwrite this file, so a test that inspects the PDF itself must do so
        // before it calls pdf_of again.
        const QString path = folder.filePath(QStringLiteral("document.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        sales::write_sales_document_pdf(document, file);
        // Closing flushes the buffered bytes; the text extraction opens the file by path and could
        // otherwise read a cut-off PDF.
        file.close();
        return testing_support::pdf_text(path);
    }

    SalesBook book;
    QTemporaryDir folder;
    qint64 acme = 0;
};

TEST_F(SalesDocumentsTest, TheEstimateReadsAsTheLayoutSaysOnPageAndA4Pdf)
{
    const sales::SalesDocument estimate = load(SalesDocumentKind::Estimate, add_estimate("EST-00001", "Sent", "USD"));
    const QString pdf = pdf_of(estimate);
    for (const char* expected : {"ESTIMATE", "BILL TO", "ESTIMATE DETAILS", "Estimate #:", "EST-00001", "Date:",
                                 "01/03/2024", "Expiry Date:", "31/03/2024", "Status:", "Sent", "Reference:", "PO-7",
                                 "1000", "Design work", "2.00", "$617.25", "TOTAL:", "$1,234.50", "Quill Ltd",
                                 "books@quill.test", "Ann", "York"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(expected))) << expected << "\n" << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("£")));
    const testing_support::PdfInfo info = testing_support::pdf_info(folder.filePath(QStringLiteral("document.pdf")));
    // A4 is 210 x 297 mm, which at 72 points to the inch is about 595.3 x 841.9; the tolerance of
    // one point absorbs rounding in the page box.
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.page_size.width(), 595.3, 1.0);
    EXPECT_NEAR(info.page_size.height(), 841.9, 1.0);

    // The page and the PDF word their labels differently, Estimate Number: here against Estimate
    // #: above, so the two lists of strings are not interchangeable.
    const QString html = sales::generate_estimate_html(estimate);
    for (const char* expected : {"ESTIMATE DETAILS", "Estimate Number:", "Estimate Date:", "01/03/2024", "$617.25",
                                 "$1,234.50", "Email: books@quill.test", "BILL TO"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_EQ(sales::sales_document_pdf_file_name(estimate), QStringLiteral("Estimate_EST-00001.pdf"));
}

// Takes one estimate from draft to sent under the same settings. The draft carries the header,
// terms and footer texts and obeys the logo switch; the sent one drops the texts and shows the
// logo although the switch still says 0.
TEST_F(SalesDocumentsTest, DraftTextsColoursAndTheLogoSwitchApplyAsTheStatusSays)
{
    db().set_app_setting(QStringLiteral("estimate_header_text"), QStringLiteral("<i>Quote valid 30 days</i>"));
    db().set_app_setting(QStringLiteral("estimate_terms_text"), QStringLiteral("Half up front"));
    db().set_app_setting(QStringLiteral("estimate_footer_text"), QStringLiteral("Thank you"));
    db().set_app_setting(QStringLiteral("estimate_show_logo"), QStringLiteral("0"));
    // The logo is encoded as PNG in memory because logo_data takes the image's bytes; the sent
    // page later embeds them as a base64 data URI.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    db().execute(QStringLiteral("UPDATE company_settings SET logo_data = ?"), {png});

    // The status is stored in lower case and the draft rules must still apply, so a case-sensitive
    // comparison with Draft would fail here.
    const qint64 id = add_estimate("EST-00001", "draft");
    const sales::SalesDocument draft = load(SalesDocumentKind::Estimate, id);
    const QString page = sales::generate_estimate_html(draft);
    // The header text passes through as markup, so its italic tags survive, whereas the terms
    // heading has its ampersand escaped.
    EXPECT_TRUE(page.contains(QStringLiteral("<i>Quote valid 30 days</i>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Terms &amp; Conditions:</b><br>Half up front")));
    EXPECT_TRUE(page.contains(QStringLiteral("Thank you")));
    EXPECT_FALSE(page.contains(QStringLiteral("data:image/png")));
    const QString pdf = pdf_of(draft);
    for (const char* expected : {"Quote valid 30 days", "Terms & Conditions:", "Half up front", "Thank you"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(expected))) << expected;

    db().execute(QStringLiteral("UPDATE sales_estimates SET status = 'Sent' WHERE id = ?"), {id});
    const sales::SalesDocument sent = load(SalesDocumentKind::Estimate, id);
    const QString sent_page = sales::generate_estimate_html(sent);
    EXPECT_FALSE(sent_page.contains(QStringLiteral("Quote valid")));
    EXPECT_FALSE(sent_page.contains(QStringLiteral("Half up front")));
    EXPECT_FALSE(sent_page.contains(QStringLiteral("Thank you")));
    EXPECT_TRUE(sent_page.contains(QStringLiteral("data:image/png;base64,")));

    struct Case {
        const char* setting;
        const char* colour;
    };
    // Values that are not a hash colour fall back to #3498db, as the name blue and the non-hex
    // #zzz do. Surrounding blanks are trimmed, so " #112233 " gives #112233, and the short form
    // #abc is kept, not expanded.
    for (const Case& c : {Case{"blue", "#3498db"}, Case{"#zzz", "#3498db"}, Case{" #112233 ", "#112233"},
                          Case{"#abc", "#abc"}, Case{"", "#3498db"}}) {
        db().set_app_setting(QStringLiteral("estimate_header_color"), QString::fromLatin1(c.setting));
        EXPECT_EQ(load(SalesDocumentKind::Estimate, id).header_colour, QString::fromLatin1(c.colour)) << c.setting;
    }
}

TEST_F(SalesDocumentsTest, NoLinesAndMarkupInStoredTexts)
{
    db().execute(QStringLiteral("UPDATE customers SET name = '<b>X</b>' WHERE id = ?"), {acme});
    const sales::SalesDocument estimate =
        load(SalesDocumentKind::Estimate, add_estimate("EST-00001", "Sent", "GBP", false));
    const QString page = sales::generate_estimate_html(estimate);
    EXPECT_TRUE(page.contains(QStringLiteral("No line items")));
    // The page must escape the name, or a stored tag would become part of its markup. The PDF has
    // to show the characters as stored, so its text is searched for the unescaped name.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;X&lt;/b&gt;")));
    const QString pdf = pdf_of(estimate);
    EXPECT_TRUE(pdf.contains(QStringLiteral("<b>X</b>"))) << pdf.toStdString();
    // Without lines the PDF keeps its table heading and a zero total, and leaves the No line items
    // notice to the page.
    EXPECT_TRUE(pdf.contains(QStringLiteral("DESCRIPTION")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("£0.00")));
    EXPECT_FALSE(pdf.contains(QStringLiteral("No line items")));
}

TEST_F(SalesDocumentsTest, TheCreditNoteShowsItsInvoiceOnlyWhenLinkedAndItsDateInBothForms)
{
    const qint64 invoice = book.add_invoice("INV-00001", acme, "2024-03-01", {{"1000", 1, 100.0}}, "XTS");
    const qint64 linked = book.add_credit_note(invoice, "CN-00001", "2024-03-05", 40.0, "Applied", "XTS");
    // The line is inserted by hand because both outputs are checked for its account code 1000; its
    // 1 x 40 equals the note's total.
    db().execute(QStringLiteral("INSERT INTO sales_credit_note_lines (credit_note_id, description, quantity, "
                                "unit_price, total, account_code) VALUES (?, 'Returned', 1, 40, 40, '1000')"),
                 {linked});
    // add_credit_note is given an invoice id, so the second note is created linked and then cut
    // loose by setting invoice_id to NULL.
    const qint64 unlinked = book.add_credit_note(invoice, "CN-00002", "2024-03-06", 5.0, "Draft", "XTS");
    db().execute(QStringLiteral("UPDATE sales_credit_notes SET invoice_id = NULL WHERE id = ?"), {unlinked});

    const sales::SalesDocument note = load(SalesDocumentKind::CreditNote, linked);
    const QString page = sales::generate_credit_note_html(note);
    // The page shows the date as stored, 2024-03-05, whereas the PDF must read 05/03/2024.
    for (const char* expected : {"CREDIT NOTE", "Credit Note Details", "Against Invoice:", "INV-00001", "2024-03-05",
                                 "XTS40.00", "1000", "books@quill.test"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(page.contains(QStringLiteral("Email: books")));
    const QString pdf = pdf_of(note);
    for (const char* expected : {"CREDIT", "Credit Note #: CN-00001", "Against Invoice: INV-00001",
                                 "Date: 05/03/2024", "Status: Applied", "1000", "XTS40.00", "TOTAL:"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(expected))) << expected << "\n" << pdf.toStdString();

    const sales::SalesDocument alone = load(SalesDocumentKind::CreditNote, unlinked);
    EXPECT_FALSE(sales::generate_credit_note_html(alone).contains(QStringLiteral("Against Invoice")));
    EXPECT_FALSE(pdf_of(alone).contains(QStringLiteral("Against Invoice")));
    EXPECT_EQ(sales::sales_document_pdf_file_name(alone), QStringLiteral("CreditNote_CN-00002.pdf"));
    EXPECT_FALSE(sales::load_sales_document(db(), SalesDocumentKind::CreditNote, 999));
}

// Makes the same receipt with fewer and fewer details. A missing value has to take its label with
// it, so the later checks look for labels such as Invoice Number.
TEST_F(SalesDocumentsTest, TheReceiptPdfNamesWhatItHasAndLeavesOutWhatItLacks)
{
    const qint64 invoice = book.add_invoice("INV-00001", acme, "2025-03-01", {{"1000", 1, 2000.0}});
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), QStringLiteral("5001"));
    db().execute(QStringLiteral("UPDATE bank_accounts SET account_number = '12345678' WHERE id = ?"), {bank});
    // The receipt is handed over as a record and is not stored in the book. Its bank account goes
    // in by id, so the account's name and number come from the database.
    Record receipt = {{"receipt_number", "RCP-00001"}, {"receipt_date", "2025-03-07"}, {"amount", 1234.5},
                      {"payment_method", "Bank Transfer"}, {"reference", "REF-9"}, {"bank_account_id", bank},
                      {"currency", "GBP"}};
    const Record customer = {{"name", "Acme"}};
    const Record invoice_record = {{"invoice_number", "INV-00001"}, {"id", invoice}};

    // Loads and writes the receipt afresh on each call, so changes made to the bank row in between
    // take effect. An empty inv stands for a receipt without an invoice.
    const auto pdf_text = [&](const Record& r, const std::optional<Record>& inv) {
        const PaymentReceiptPdf pdf = sales::load_receipt_document(db(), r, customer, inv, QStringLiteral("Quill Ltd"));
        const QString path = folder.filePath(QStringLiteral("receipt.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        write_payment_receipt_pdf(pdf, file);
        file.close();
        return testing_support::pdf_text(path);
    };
    const QString full = pdf_text(receipt, invoice_record);
    for (const char* expected : {"PAYMENT", "RECEIPT", "Payment From", "Acme", "Receipt Details", "Receipt Number: RCP-00001",
                                 "Payment Date: 07/03/2025", "Invoice Number: INV-00001", "Payment Method",
                                 "Bank Transfer", "Amount Paid", "£1,234.50", "Bank Account", "Current (12345678)",
                                 "Reference", "REF-9", "Quill Ltd", "High Street", "Leeds"})
        EXPECT_TRUE(full.contains(QString::fromUtf8(expected))) << expected << "\n" << full.toStdString();

    // Without a number the account is shown by name alone. The search for an opening bracket below
    // catches an empty pair left behind, as in "Current ()".
    db().execute(QStringLiteral("UPDATE bank_accounts SET account_number = NULL WHERE id = ?"), {bank});
    receipt.insert(QStringLiteral("reference"), QString());
    const QString no_number = pdf_text(receipt, std::nullopt);
    EXPECT_TRUE(no_number.contains(QStringLiteral("Current"))) << no_number.toStdString();
    EXPECT_FALSE(no_number.contains(QStringLiteral("(")));
    EXPECT_FALSE(no_number.contains(QStringLiteral("Invoice Number")));
    EXPECT_FALSE(no_number.contains(QStringLiteral("Reference")));

    // The receipt still holds the id of the deleted account; the section must vanish instead of
    // the load failing.
    db().execute(QStringLiteral("DELETE FROM bank_accounts WHERE id = ?"), {bank});
    EXPECT_FALSE(pdf_text(receipt, std::nullopt).contains(QStringLiteral("Bank Account")));

    // A stored logo that does not read gives way to the logo file.
    const QString logo_file = folder.filePath(QStringLiteral("logo.png"));
    // The size identifies the image: the stored bytes do not decode, so a 30 x 10 logo must have
    // come from the file.
    QImage logo(30, 10, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(logo_file));
    db().execute(QStringLiteral("UPDATE company_settings SET logo_data = ?, logo_path = ?"),
                 {QByteArray("not an image"), logo_file});
    const PaymentReceiptPdf with_logo =
        sales::load_receipt_document(db(), receipt, customer, std::nullopt, QStringLiteral("Quill Ltd"));
    EXPECT_EQ(with_logo.logo.size(), QSize(30, 10));
}

// Adds the page, the recorder for its message boxes and the driver for its dialogs. ui and dialogs
// are declared before page, so they exist before it is built and outlive it.
class SalesPreviewTest : public SalesDocumentsTest {
protected:
    SalesPreviewTest() { page = std::make_unique<SalesLedgerPage>(book.shared(), nullptr); }

    // Opens the preview of the estimate and hands it to `act`, then closes it.
    void with_preview(qint64 estimate_id, const std::function<void(QDialog&)>& act)
    {
        // The handler is registered first because the preview must open and close within the
        // preview_estimate call. Checking ran afterwards keeps a test from passing when no dialog
        // appeared and act was skipped.
        bool ran = false;
        dialogs.when_dialog_opens<QDialog>([&](QDialog& dialog) {
            ran = true;
            act(dialog);
            dialog.reject();
        });
        page->preview_estimate({{QStringLiteral("id"), estimate_id}});
        EXPECT_TRUE(ran);
    }

    ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;
    std::unique_ptr<SalesLedgerPage> page;
};

TEST_F(SalesPreviewTest, TheActivityLogOpensAndClosesAndConvertedEstimatesOfferNoConversion)
{
    const qint64 id = add_estimate("EST-00001", "Draft");
    for (const char* activity : {"Created", "Edited", "Sent"})
        log_document_activity(db(), QStringLiteral("estimate"), id, QString::fromLatin1(activity), QStringLiteral("x"),
                              QStringLiteral("ann"));
    with_preview(id, [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Estimate Preview - EST-00001"));
        EXPECT_TRUE(button_texts(&dialog).contains(QStringLiteral("💰 Convert to Invoice")));
        auto* toggle = dialog.findChild<QPushButton*>(QStringLiteral("activity_toggle"));
        // A failing ASSERT leaves this lambda alone; with_preview still rejects the dialog, so the
        // test does not hang on an open window.
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->text(), QStringLiteral("📋 Activity Log (3 entries) ▶"));
        // The arrow carries the state: the list starts folded, one click opens it and a second
        // folds it again.
        click(toggle);
        EXPECT_EQ(toggle->text(), QStringLiteral("📋 Activity Log (3 entries) ▼"));
        click(toggle);
        EXPECT_EQ(toggle->text(), QStringLiteral("📋 Activity Log (3 entries) ▶"));
        EXPECT_TRUE(dialog.findChild<QTextBrowser*>()->toPlainText().contains(QStringLiteral("ESTIMATE")));
    });

    // The two estimates cover separate signs of a conversion: the first has an invoice link but
    // the status Sent, the second the status Converted and no link. Either one must remove the
    // convert button and leave emailing available.
    const qint64 invoice = book.add_invoice("INV-00001", acme, "2024-03-02", {{"1000", 1, 10.0}});
    db().execute(QStringLiteral("UPDATE sales_estimates SET status = 'Sent', converted_to_invoice_id = ? WHERE id = ?"),
                 {invoice, id});
    const qint64 converted = add_estimate("EST-00002", "Converted");
    for (const qint64 estimate : {id, converted})
        with_preview(estimate, [&](QDialog& dialog) {
            EXPECT_FALSE(button_texts(&dialog).contains(QStringLiteral("💰 Convert to Invoice")));
            EXPECT_TRUE(button_texts(&dialog).contains(QStringLiteral("📧 Email Estimate")));
        });

    page->preview_estimate({{QStringLiteral("id"), 999}});
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Estimate not found.")));
    page->preview_credit_note({{QStringLiteral("id"), 999}});
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Credit note not found.")));
}

TEST_F(SalesPreviewTest, ExportsAddTheExtensionWriteNothingOnCancelAndFailAsEachKindSays)
{
    const qint64 id = add_estimate("EST-00001", "Sent");
    const Record estimate = db().query(QStringLiteral("SELECT * FROM sales_estimates WHERE id = ?"), {id}).first();
    const Records lines = db().query(QStringLiteral("SELECT * FROM sales_estimate_lines WHERE estimate_id = ?"), {id});

    // The chosen name has no extension, so the export must append .pdf and return the path it
    // wrote, not the one picked. The dialog is offered the document's own file name to start from.
    ui.choose_save_path(folder.filePath(QStringLiteral("mine")));
    EXPECT_EQ(page->export_estimate_pdf(estimate, lines, QStringLiteral("Quill Ltd")),
              folder.filePath(QStringLiteral("mine.pdf")));
    EXPECT_EQ(ui.calls_of(Kind::SavePath).last().start_path, QStringLiteral("Estimate_EST-00001.pdf"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Estimate PDF saved:\n") + folder.filePath(QStringLiteral("mine.pdf"))));
    EXPECT_TRUE(testing_support::pdf_text(folder.filePath(QStringLiteral("mine.pdf"))).contains(QStringLiteral("Quill Ltd")));

    // The success message of the first export has to be dropped, or the check for silence after a
    // cancel would find it.
    ui.clear();
    ui.cancel_save_dialog();
    EXPECT_FALSE(page->export_estimate_pdf(estimate, lines, QStringLiteral("Quill Ltd")));
    EXPECT_TRUE(ui.messages().isEmpty());

    // Quietly: a private folder of its own under the document's name.
    const std::optional<QString> quiet = page->export_estimate_pdf(estimate, lines, QStringLiteral("Quill Ltd"), true);
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(quiet->endsWith(QStringLiteral("/Estimate_EST-00001.pdf")));
    EXPECT_TRUE(QFile::exists(*quiet));

    // A document gone: the quiet estimate export passes the failure on, the credit note's says nothing.
    Record gone = estimate;
    // The book holds no estimate and no credit note with the id 999, so one record serves both
    // kinds. Of the three calls the last is the one that is not quiet, and it is expected to
    // report the failure in a message box.
    gone.insert(QStringLiteral("id"), 999);
    EXPECT_THROW(page->export_estimate_pdf(gone, lines, QStringLiteral("Quill Ltd"), true), std::exception);
    EXPECT_FALSE(page->export_credit_note_pdf(gone, {}, QStringLiteral("Quill Ltd"), true));
    EXPECT_FALSE(page->export_credit_note_pdf(gone, {}, QStringLiteral("Quill Ltd")));
    EXPECT_TRUE(ui.saw(Kind::Critical, QStringLiteral("PDF Export Error"), QStringLiteral("Failed to export PDF:\n")));
}

}  // namespace
