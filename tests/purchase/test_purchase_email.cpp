/*
 * Sends purchase orders, debit notes and payment receipts from a purchase ledger page to a mail
 * server run by the test, then checks what arrived and what the user was told. The fixture builds
 * a book with one dollar supplier, points the e-mail settings at that server and lets a scripted
 * user answer the dialogs. Tests set up rows first, script answers where a question is expected,
 * and then call the page's send method. Messages are read back by number, counting from 1 in the
 * order they were sent. Each test ends by checking that the temporary folder is empty again.
 */
#include "net/email_service.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/purchase_documents.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/local_smtp_server.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using purchase::DocumentKind;
using testing_support::attachment_names;
using testing_support::LocalSmtpServer;
using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// The server expects this pair and the e-mail settings are given the same one, so logins match
// until a test changes the settings.
const QString kUser = QStringLiteral("books@example.com");
const QString kPassword = QStringLiteral("Sq7!pass-word-4-smtp");

// Member order matters here: the page is declared after the server, the book and the scripted
// user, so it is destroyed before them. The constructor body runs once the members exist, so the
// server's port can be written into the settings.
class PurchaseEmailTest : public ::testing::Test {
protected:
    PurchaseEmailTest()
    {
        // The tests compare amounts such as $1,000.00. The company's own currency is GBP, so a
        // dollar sign in a text shows that the document's currency was used.
        db().execute(QStringLiteral("UPDATE currencies SET symbol = '$' WHERE code = 'USD'"));
        db().execute(QStringLiteral("INSERT INTO company_settings (business_name, default_currency) "
                                    "VALUES ('Books Ltd', 'GBP')"));
        supplier = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme Supplies"), QStringLiteral("USD"));
        db().execute(QStringLiteral("UPDATE suppliers SET email = 'orders@acme.example' WHERE id = ?"), {supplier});
        testing_support::use_local_smtp_server(db(), server.port(), kUser, kPassword);
        page = std::make_unique<PurchaseLedgerPage>(book.shared(), nullptr);
        // The server speaks STARTTLS with its own certificate, so the page's e-mail service has to
        // be told of it before the first send.
        page->email_service->set_tls_options({server.certificate_file(), true});
    }

    DatabaseService& db() { return book.db(); }

    // Reads the document afresh at each call, so changes made by SQL just before a send are in
    // what is sent. The id must belong to a stored document of that kind, because the result is
    // dereferenced directly.
    purchase::PurchaseDocument document(DocumentKind kind, qint64 id)
    {
        return *purchase::load_purchase_document(db(), kind, id);
    }

    // Overwrites the fields the e-mail text depends on: 1000 in USD becomes "Total Amount:
    // $1,000.00" and the NULL expected date becomes "Expected Date: N/A". The number is fixed
    // because expected subjects and PDF names contain it.
    qint64 order(const QString& attachment)
    {
        const qint64 id = book.add_purchase_order(QStringLiteral("PO000001"), supplier, QStringLiteral("2025-03-10"));
        db().execute(QStringLiteral("UPDATE purchase_orders SET currency = 'USD', total = 1000, subtotal = 1000, "
                                    "expected_date = NULL, attachment_path = ? WHERE id = ?"),
                     {attachment, id});
        return id;
    }

    // The local QFile closes when it goes out of scope, so the content is written out before the
    // caller uses the path. These files live in a folder of their own and do not count as
    // leftovers.
    QString make_file(const QString& name)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("content of " + name.toUtf8());
        return path;
    }

    // What the e-mails left in the temporary folder: their private folders must go, sent or not.
    QStringList leftovers() const
    {
        // Folders and hidden entries are listed too, so a forgotten private folder shows up even
        // when its name starts with a dot.
        return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    LocalSmtpServer server{LocalSmtpServer::Mode::StartTls, kUser, kPassword};
    PurchaseBook book;
    QTemporaryDir files;
    ScriptedUserInteraction ui;
    qint64 supplier = 0;
    std::unique_ptr<PurchaseLedgerPage> page;
    // Last, so that only what the e-mails make goes into it.
    testing_support::ScopedFolderVariable temp{"TMPDIR"};
};

// One send draws on all the sources of attachments, and comparing whole lists makes their order
// part of the result.
TEST_F(PurchaseEmailTest, AnOrderCarriesItsPdfTheStoredFileAndTheChosenOneInThatOrder)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    const qint64 po = order(make_file(QStringLiteral("quote.txt")));
    // Yes to the question about more files, then two paths from the chooser. Nothing creates
    // gone.txt, so it acts as a file that vanished after being picked: it is left out and the send
    // still reports success.
    ui.answer_yes().choose_open_paths({make_file(QStringLiteral("extra.txt")), files.filePath(QStringLiteral("gone.txt"))});
    page->send_po_email(document(DocumentKind::PurchaseOrder, po));

    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Purchase order sent to orders@acme.example!")))
        << ui.transcript().toStdString();
    // An ASSERT, since the checks below read message 1 and mean nothing if none arrived.
    ASSERT_EQ(server.message_count(), 1);
    const QJsonObject message = server.message(1);
    EXPECT_EQ(attachment_names(message), QStringList({"PO_PO000001.pdf", "quote.txt", "extra.txt"}));
    EXPECT_EQ(message.value(QStringLiteral("subject")).toString(), QStringLiteral("Purchase Order PO000001 from Books Ltd"));
    const QString body = message.value(QStringLiteral("body")).toString();
    EXPECT_TRUE(body.contains(QStringLiteral("Total Amount: $1,000.00"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Expected Date: N/A")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

// One order is sent four times, with the answers scripted just before each send: no extra files, a
// cancelled chooser, the stored file gone, and finally a template in place.
TEST_F(PurchaseEmailTest, NoOrACancelledChooserSendsThePdfAndTheStoredFileAndAMovedFileIsSkipped)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    const QString stored = make_file(QStringLiteral("quote.txt"));
    const qint64 po = order(stored);
    ui.answer_no();
    page->send_po_email(document(DocumentKind::PurchaseOrder, po));
    ui.answer_yes().cancel_open_dialog();
    page->send_po_email(document(DocumentKind::PurchaseOrder, po));
    // The order still holds the path; only the file is gone. The console is captured from here on,
    // just before the send whose warning is wanted.
    QFile::remove(stored);
    testing_support::ConsoleCapture console;
    ui.answer_no();
    page->send_po_email(document(DocumentKind::PurchaseOrder, po));
    ASSERT_EQ(server.message_count(), 3);
    EXPECT_EQ(attachment_names(server.message(1)), QStringList({"PO_PO000001.pdf", "quote.txt"}));
    EXPECT_EQ(attachment_names(server.message(2)), QStringList({"PO_PO000001.pdf", "quote.txt"}));
    EXPECT_EQ(attachment_names(server.message(3)), QStringList({"PO_PO000001.pdf"}));
    EXPECT_TRUE(console.contains(QStringLiteral("Warning: PO stored attachment not found: ") + stored));

    // A template of the type, once there is one, gives the texts.
    db().execute(QStringLiteral("INSERT INTO email_templates (template_type, subject, body) "
                                "VALUES ('purchase_order', 'Order {po_number} for {customer_name}', 'Hello')"));
    ui.answer_no();
    page->send_po_email(document(DocumentKind::PurchaseOrder, po));
    // The other party of a purchase order is the supplier, so {customer_name} is filled with the
    // supplier's name.
    EXPECT_EQ(server.message(4).value(QStringLiteral("subject")).toString(), QStringLiteral("Order PO000001 for Acme Supplies"));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

// The fixture gives the supplier an address, so this test takes it away before sending.
TEST_F(PurchaseEmailTest, ASupplierWithoutAddressGetsTheWarningAndNoPdfIsWritten)
{
    db().execute(QStringLiteral("UPDATE suppliers SET email = '' WHERE id = ?"), {supplier});
    const qint64 po = order(QString());
    page->send_po_email(document(DocumentKind::PurchaseOrder, po));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Supplier email address not found.")));
    EXPECT_EQ(server.message_count(), 0);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

// The same draft note is sent twice, first with a password the server refuses, then with the right
// one. Applying has to wait for a successful send; otherwise a note the supplier never received
// would already be set against the bill.
TEST_F(PurchaseEmailTest, ALinkedDraftNoteIsAppliedAfterASendAndStaysADraftWhenTheServerRefuses)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), supplier, QStringLiteral("2025-02-01"),
                                      {{PurchaseBook::rent(), 1, 100.0}}, QStringLiteral("USD"));
    purchase::write_bill_journal(db(), bill);
    const qint64 note = book.add_debit_note(bill, QStringLiteral("DN-00001"), QStringLiteral("2025-02-11"), 30.0,
                                            PurchaseBook::rent(), QStringLiteral("Draft"));
    // The single line, 1 x 30, adds up to the 30.0 the note was made with, so lines and header
    // agree.
    db().execute(QStringLiteral("INSERT INTO purchase_debit_note_lines (debit_note_id, description, quantity, unit_price, "
                                "total, account_code) VALUES (?, 'Back', 1, 30, 30, '2000')"),
                 {note});
    // Queries the table at each call, so it can show the status after the refusal and again after
    // the success.
    const auto status = [&] {
        return db().query(QStringLiteral("SELECT status FROM purchase_debit_notes WHERE id = ?"), {note})
            .first()
            .value(QStringLiteral("status"))
            .toString();
    };

    db().execute(QStringLiteral("UPDATE email_settings SET smtp_password = 'wrong'"));
    page->send_debit_note_email(document(DocumentKind::DebitNote, note));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Failed to send email:\n")));
    EXPECT_EQ(status(), QStringLiteral("Draft"));

    // The page is not rebuilt between the attempts, so the second one succeeds only if the
    // settings are read at the time of sending.
    db().execute(QStringLiteral("UPDATE email_settings SET smtp_password = ?"), {kPassword});
    page->send_debit_note_email(document(DocumentKind::DebitNote, note));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Debit note sent to orders@acme.example and automatically applied to bill!")))
        << ui.transcript().toStdString();
    EXPECT_EQ(status(), QStringLiteral("Applied"));
    // One message after two attempts: the refused one delivered nothing.
    ASSERT_EQ(server.message_count(), 1);
    EXPECT_EQ(attachment_names(server.message(1)), QStringList({"DebitNote_DN-00001.pdf"}));
    EXPECT_TRUE(server.message(1).value(QStringLiteral("body")).toString().contains(QStringLiteral("Bill Number: BILL000001")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

// Sends two receipts for one payment, first from the template the database already holds, then,
// with that row deleted, from the built-in text. The reference and amount lines are checked on the
// second, where a template's wording plays no part.
TEST_F(PurchaseEmailTest, ThePaymentReceiptUsesTheSeededTemplateAndSaysNaForNoReference)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    const qint64 bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    db().execute(QStringLiteral("UPDATE bank_accounts SET account_number = '12345678' WHERE id = ?"), {bank});
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), supplier, QStringLiteral("2025-02-01"),
                                      {{PurchaseBook::rent(), 1, 100.0}}, QStringLiteral("USD"));
    // The payment is handed over as a record and is not stored in the book. It names no currency,
    // so the dollar sign in "$40.00" has to come from elsewhere, such as the bill or the supplier,
    // both in USD.
    const Record payment{{QStringLiteral("payment_number"), QStringLiteral("PAY-00001")},
                         {QStringLiteral("supplier_id"), supplier},
                         {QStringLiteral("amount"), 40.0},
                         {QStringLiteral("payment_date"), QStringLiteral("2025-02-10")},
                         {QStringLiteral("payment_method"), QStringLiteral("Bank Transfer")},
                         {QStringLiteral("reference"), QString()},
                         {QStringLiteral("bill_number"), QStringLiteral("BILL000001")},
                         {QStringLiteral("bank_account_id"), bank}};
    page->send_payment_receipt_email(payment, {{QStringLiteral("id"), bill}});
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Payment receipt sent to orders@acme.example!")))
        << ui.transcript().toStdString();
    ASSERT_EQ(server.message_count(), 1);
    EXPECT_EQ(server.message(1).value(QStringLiteral("subject")).toString(),
              QStringLiteral("Payment Receipt PAY-00001 from Books Ltd"));
    EXPECT_EQ(attachment_names(server.message(1)), QStringList({"Payment_Receipt_PAY-00001.pdf"}));

    db().execute(QStringLiteral("DELETE FROM email_templates WHERE template_type = 'payment_receipt'"));
    page->send_payment_receipt_email(payment, {{QStringLiteral("id"), bill}});
    const QString body = server.message(2).value(QStringLiteral("body")).toString();
    EXPECT_TRUE(body.contains(QStringLiteral("Reference: N/A"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Payment Amount: $40.00"))) << body.toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

}  // namespace
