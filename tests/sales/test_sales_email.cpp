/*
 * Sends invoices, estimates, credit notes, statements and receipts to a local SMTP server, then
 * checks the message received, the outcome shown to the user and the changes in the book. A send
 * makes its PDF in a private temporary folder, delivers the mail and then updates what its kind
 * calls for, such as status, journal or activity log; a refused or failed send must leave the
 * database as it was. The fixture's server, book and mail service are shared by the helpers that
 * send and the helpers that read back. The last group goes through the sales ledger page, with its
 * dialogs and message boxes driven by script.
 */
#include "ledger/document_activity_log.h"
#include "net/email_service.h"
#include "services/sales/invoice_document.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/sales_email.h"
#include "support/database_dump.h"
#include "support/fixtures.h"
#include "support/local_smtp_server.h"
#include "support/pdf_tools.h"
#include "support/dialog_driver.h"
#include "support/sales_book.h"
#include "support/scripted_user_interaction.h"
#include "widgets/statement_dialog.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using sales::SalesEmailOutcome;
using testing_support::attachment_names;
using testing_support::LocalSmtpServer;
using testing_support::SalesBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// The same pair goes to the server and, through point_at, into the mail settings, so both sides
// agree on the login.
const QString kUser = QStringLiteral("books@example.com");
const QString kPassword = QStringLiteral("Sq7!pass-word-4-smtp");
// Many expected messages spell these addresses out as literals, so a change here has to be made
// there too.
const QString kAlbion = QStringLiteral("accounts@albion.example");
const QString kRhein = QStringLiteral("kasse@rhein.example");

// "Title: text" of each message, in order.
QStringList shown(const SalesEmailOutcome& outcome)
{
    QStringList lines;
    for (const UserMessage& message : outcome.messages)
        lines << message.title + QStringLiteral(": ") + message.text;
    return lines;
}

// Sets up two customers with an address, one without, and a mail service aimed at the local
// server. Tests call the senders with context() and read the effects back through shown, row,
// activity, attachment_text and leftovers.
class SalesEmailTest : public ::testing::Test {
protected:
    SalesEmailTest()
    {
        db().execute(QStringLiteral("UPDATE company_settings SET business_name = 'Books Ltd'"));
        albion = book.add_customer(QStringLiteral("UK1"), QStringLiteral("Albion Ltd"));
        rhein = book.add_customer(QStringLiteral("EU1"), QStringLiteral("Rhein GmbH"), QStringLiteral("EUR"));
        // This customer is left without an email address on purpose, for the tests of refusals.
        bare = book.add_customer(QStringLiteral("NO1"), QStringLiteral("No Mail Ltd"));
        db().execute(QStringLiteral("UPDATE customers SET email = ? WHERE id = ?"), {kAlbion, albion});
        db().execute(QStringLiteral("UPDATE customers SET email = ? WHERE id = ?"), {kRhein, rhein});
        point_at(server.port());
        // The server runs in StartTls mode with its own certificate file, so the service has to be
        // given that file. The port and login travel separately, through the settings in the book.
        email.set_tls_options({server.certificate_file(), true});
    }

    DatabaseService& db() { return book.db(); }

    // Writes the mail settings into the book. The service member already exists when the
    // constructor calls this, and one test calls it again to switch servers, so the settings have
    // to be read at sending time, not when the service is built.
    void point_at(int port) { testing_support::use_local_smtp_server(db(), port, kUser, kPassword); }

    // Builds a new context for each send. The callback collects the busy texts and captures this,
    // so a context must not outlive the test; clerk1 is the name expected at the start of the
    // activity rows.
    sales::SalesEmailContext context()
    {
        return {db(), email, QStringLiteral("clerk1"), [this](const QString& text) { busy << text; }};
    }

    // The invoice as its preview reads it.
    SalesEmailOutcome send_invoice(qint64 id)
    {
        // The optional is dereferenced unchecked, so the id must belong to a stored invoice.
        const sales::InvoiceDocument document = *sales::load_invoice_document(db(), id);
        return sales::send_invoice_email(context(), document.invoice, document.lines, document.company_name);
    }

    // Adds an invoice of 1,200.00 in two lines: 1,000.00 on the sales account and 200.00 with no
    // account code, which gives posting something it has to place elsewhere. The number is fixed
    // because the journal checks look entries up by INV-00001.
    qint64 draft_invoice(const QString& date = QStringLiteral("2025-03-01"))
    {
        return book.add_invoice(QStringLiteral("INV-00001"), albion, date,
                                {{SalesBook::sales(), 1, 1000.0}, {QString(), 1, 200.0}});
    }

    // Adds an estimate for albion with one line of 1,234.50 that matches the header total. The
    // line text Survey is what the attachment is searched for later.
    qint64 add_estimate(const QString& status, const QVariant& converted_to = QVariant())
    {
        const qint64 id = db().execute_return_id(
            QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, total, subtotal, "
                           "status, converted_to_invoice_id, currency) VALUES ('EST-00001', ?, '2025-02-01', 1234.5, "
                           "1234.5, ?, ?, 'GBP')"),
            {albion, status, converted_to});
        db().execute(QStringLiteral("INSERT INTO sales_estimate_lines (estimate_id, description, quantity, unit_price, "
                                    "total, account_code) VALUES (?, 'Survey', 1, 1234.5, 1234.5, '1000')"),
                     {id});
        return id;
    }

    Record row(const QString& table, qint64 id)
    {
        // The table name is joined into the SQL because a bound parameter cannot stand for an
        // identifier; pass literal names. value(0) gives an empty record when no row has the id.
        return db().query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?"), {id}).value(0);
    }

    QStringList activity(const QString& type, qint64 id)
    {
        // Flattens each log entry to "user | type | description" so that whole rows can be
        // compared as text. The order is that of the log, where the estimate test expects the
        // latest entry first.
        QStringList lines;
        for (const Record& entry : get_document_activity_log(db(), type, id))
            lines << entry.value(QStringLiteral("user_name")).toString() + QStringLiteral(" | ") +
                         entry.value(QStringLiteral("activity_type")).toString() + QStringLiteral(" | ") +
                         entry.value(QStringLiteral("activity_description")).toString();
        return lines;
    }

    // The text of the n-th message's attachment, read by pdftotext.
    QString attachment_text(int message, int attachment = 0)
    {
        // Messages are counted from 1, as the server does, but attachments from 0, as positions in
        // the JSON array.
        const QJsonObject file =
            server.message(message).value(QStringLiteral("attachments")).toArray().at(attachment).toObject();
        // The copy goes into files and not into the watched temporary folder, where it would show
        // up among the leftovers.
        const QString path = files.filePath(file.value(QStringLiteral("filename")).toString());
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        // The server reports attachments as base64 text, which must be decoded before the PDF can
        // be read.
        out.write(QByteArray::fromBase64(file.value(QStringLiteral("data")).toString().toLatin1()));
        out.close();
        return testing_support::pdf_text(path);
    }

    // What the sends left in the temporary folder: their private folders must go, sent or not.
    QStringList leftovers() const
    {
        // Hidden entries are included so that a forgotten dot file counts too, while the entries .
        // and .. are left out, since they would make the list non-empty every time.
        return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Declared first, so the server has started before temp redirects TMPDIR, and its own files
    // stay out of the watched folder.
    LocalSmtpServer server{LocalSmtpServer::Mode::StartTls, kUser, kPassword};
    SalesBook book;
    // Built from the book's database, so book must stay declared above it: it is then constructed
    // earlier and destroyed later.
    EmailService email{book.db()};
    qint64 albion = 0;
    qint64 rhein = 0;
    qint64 bare = 0;
    // The progress texts in the order in which the senders announced them; empty means that no
    // sender got as far as announcing a send.
    QStringList busy;
    QTemporaryDir files;
    // Last, so that only what the sends make goes into it.
    testing_support::ScopedFolderVariable temp{"TMPDIR"};
};

TEST_F(SalesEmailTest, ADraftInvoiceGoesWithItsPdfAndIsThenPostedWithTheSuspenseLine)
{
    // Stops with the server's own start error; without this a server that did not come up would
    // look like a fault in the sender.
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    const qint64 id = draft_invoice();

    const SalesEmailOutcome outcome = send_invoice(id);

    EXPECT_TRUE(outcome.sent);
    EXPECT_TRUE(outcome.document_changed);
    EXPECT_EQ(shown(outcome), QStringList({"Success: Invoice sent to accounts@albion.example!"}));
    EXPECT_EQ(busy, QStringList({"Sending invoice to accounts@albion.example...\n\nPlease wait..."}));
    ASSERT_EQ(server.message_count(), 1);
    const QJsonObject message = server.message(1);
    EXPECT_EQ(message.value(QStringLiteral("to")).toString(), kAlbion);
    EXPECT_EQ(message.value(QStringLiteral("subject")).toString(), QStringLiteral("Invoice INV-00001 from Books Ltd"));
    const QString body = message.value(QStringLiteral("body")).toString();
    // The body keeps the date as stored, 2025-03-01, while the amount is formatted with sign and
    // thousands separator.
    EXPECT_TRUE(body.contains(QStringLiteral("Dear Albion Ltd,"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("dated 2025-03-01."))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Total Amount: £1,200.00"))) << body.toStdString();
    EXPECT_EQ(attachment_names(message), QStringList({"Invoice_INV-00001.pdf"}));
    EXPECT_TRUE(attachment_text(1).contains(QStringLiteral("INV-00001")));

    EXPECT_EQ(row(QStringLiteral("sales_invoices"), id).value(QStringLiteral("status")).toString(),
              QStringLiteral("Invoiced"));
    QStringList journal;
    for (const Record& line : book.journal_lines(QStringLiteral("INV-00001")))
        journal << QStringLiteral("%1 %2 %3").arg(line.value(QStringLiteral("account_code")).toString())
                       .arg(line.value(QStringLiteral("debit")).toDouble(), 0, 'f', 2)
                       .arg(line.value(QStringLiteral("credit")).toDouble(), 0, 'f', 2);
    // The entry balances: 5500 is debited with 1,200.00, 1000 credited with 1,000.00 for the line
    // that has an account, and 2045 with the 200.00 of the line that has none.
    EXPECT_EQ(journal, QStringList({"5500 1200.00 0.00", "1000 0.00 1000.00", "2045 0.00 200.00"}));
    EXPECT_EQ(activity(QStringLiteral("invoice"), id),
              QStringList({"clerk1 | Invoice Sent to Customer | Invoice sent via email to accounts@albion.example - "
                           "Amount: £1,200.00, Status: Draft → Invoiced"}));
    // The PDF was written to a private folder for the attachment, and that folder must be gone
    // once the send returns.
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(SalesEmailTest, AForeignInvoiceCarriesItsOwnSignAndOwesItsBalance)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    // The template is cut down to the two placeholders under test, so that the entire body can be
    // compared and not just searched.
    db().execute(QStringLiteral("UPDATE email_templates SET body = 'Total {total_amount}; owed {outstanding_amount}' "
                                "WHERE template_type = 'invoice'"));
    // The 0.85 stored with the invoice must not enter the mailed figures: the total reads €100.00,
    // not €85.00, and the 30.0 received leaves 100 - 30 = €70.00 owed.
    const qint64 id = book.add_invoice(QStringLiteral("INV-00001"), rhein, QStringLiteral("2025-03-01"),
                                       {{SalesBook::sales(), 1, 100.0}}, QStringLiteral("EUR"), 0.85);
    book.add_receipt(id, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-05"), 30.0, QStringLiteral("EUR"));

    const SalesEmailOutcome outcome = send_invoice(id);

    ASSERT_TRUE(outcome.sent) << shown(outcome).join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(server.message_count(), 1);
    EXPECT_EQ(server.message(1).value(QStringLiteral("body")).toString().trimmed(),
              QStringLiteral("Total €100.00; owed €70.00"));
    EXPECT_EQ(activity(QStringLiteral("invoice"), id),
              QStringList({"clerk1 | Invoice Sent to Customer | Invoice sent via email to kasse@rhein.example - "
                           "Amount: €100.00, Status: Draft → Invoiced"}));
}

// Each case: the book it sets up on a fresh draft INV-00001; then the status, journal count and
// activity rows after a successful send.
TEST_F(SalesEmailTest, WhatASuccessfulSendDoesToTheInvoice)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    // set_up runs after the draft is created and gets its id. locked_warning marks the case in
    // which the mail goes out but the book may not be changed.
    struct Case {
        const char* name;
        std::function<void(qint64)> set_up;
        const char* status;
        int journals;
        int activity_rows;
        bool locked_warning;
    };
    // A closed period leaves the draft unposted and unlogged although the mail went. An invoice
    // with a journal already moves to Invoiced without a second entry, and without the Trade
    // Debtors account it moves on with no entry. Invoices that are no longer drafts keep their
    // status and get no activity row.
    const QVector<Case> cases = {
        {"closed period", [&](qint64) { book.close_year(QStringLiteral("2025-03-31")); }, "Draft", 0, 0, true},
        {"already posted", [&](qint64 id) { sales::write_invoice_journal(db(), id, 1.0); }, "Invoiced", 1, 1, false},
        {"no debtors account",
         [&](qint64) { db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Customers' "
                                                   "WHERE name = 'Trade Debtors'")); },
         "Invoiced", 0, 1, false},
        {"invoiced", [&](qint64 id) { db().execute(QStringLiteral("UPDATE sales_invoices SET status = 'Invoiced' WHERE id = ?"), {id}); },
         "Invoiced", 0, 0, false},
        {"paid", [&](qint64 id) { db().execute(QStringLiteral("UPDATE sales_invoices SET status = 'Paid' WHERE id = ?"), {id}); },
         "Paid", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case, since the cases share one database: lines go before their
        // headers, the year-end closing is removed so that the next draft is not locked, and the
        // renamed debtors account gets its name back.
        db().execute(QStringLiteral("DELETE FROM journal_entry_lines"));
        db().execute(QStringLiteral("DELETE FROM journal_entries"));
        db().execute(QStringLiteral("DELETE FROM year_end_closings"));
        db().execute(QStringLiteral("DELETE FROM sales_invoice_lines"));
        db().execute(QStringLiteral("DELETE FROM sales_invoices"));
        db().execute(QStringLiteral("DELETE FROM document_activity_log"));
        db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Trade Debtors' "
                                    "WHERE name = 'Customers'"));
        const qint64 id = draft_invoice();
        c.set_up(id);
        // The server's count runs on through the cases, so the check below compares against the
        // count before this send.
        const int before = server.message_count();

        const SalesEmailOutcome outcome = send_invoice(id);

        EXPECT_TRUE(outcome.sent);
        EXPECT_EQ(server.message_count(), before + 1);
        EXPECT_EQ(row(QStringLiteral("sales_invoices"), id).value(QStringLiteral("status")).toString(),
                  QString::fromLatin1(c.status));
        EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), c.journals);
        EXPECT_EQ(activity(QStringLiteral("invoice"), id).size(), c.activity_rows);
        const QStringList messages = shown(outcome);
        // The warning has to come before the success message, as the mail did go out. The ASSERT
        // on the size guards the at() calls that follow.
        if (c.locked_warning) {
            ASSERT_EQ(messages.size(), 2);
            EXPECT_TRUE(messages.at(0).startsWith(
                QStringLiteral("Locked period: Email was sent, but the invoice date is in a locked period")));
            EXPECT_EQ(messages.at(1), QStringLiteral("Success: Invoice sent to accounts@albion.example!"));
        } else {
            EXPECT_EQ(messages, QStringList({"Success: Invoice sent to accounts@albion.example!"}));
        }
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(SalesEmailTest, WithoutItsTemplateTheInvoiceIsNotSentAndStaysDraft)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    db().execute(QStringLiteral("DELETE FROM email_templates WHERE template_type = 'invoice'"));
    const qint64 id = draft_invoice();
    // The whole database is dumped after the set-up and compared after the send, which catches a
    // change in any dumped table and not just in the invoice's status.
    const QString before = testing_support::dump_database(db());

    const SalesEmailOutcome outcome = send_invoice(id);

    EXPECT_FALSE(outcome.sent);
    // reason holds the text alone, while the message adds the title Error, which shown puts in
    // front.
    EXPECT_EQ(outcome.reason, QStringLiteral("Failed to send email:\nEmail template 'invoice' not found."));
    EXPECT_EQ(shown(outcome), QStringList({"Error: Failed to send email:\nEmail template 'invoice' not found."}));
    EXPECT_EQ(server.message_count(), 0);
    EXPECT_EQ(testing_support::dump_database(db()), before);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(SalesEmailTest, ACustomerWithoutAddressGetsNothingOfAnyKind)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    const qint64 invoice = book.add_invoice(QStringLiteral("INV-00001"), bare, QStringLiteral("2025-03-01"),
                                            {{SalesBook::sales(), 1, 10.0}});
    const qint64 estimate = add_estimate(QStringLiteral("Draft"));
    // add_estimate ties its estimate to albion, so it is moved to the customer without an address.
    // It is the one estimate in the book, hence no WHERE clause.
    db().execute(QStringLiteral("UPDATE sales_estimates SET customer_id = ?"), {bare});
    const qint64 note = book.add_credit_note(invoice, QStringLiteral("CN-00001"), QStringLiteral("2025-03-02"), 5.0);
    const qint64 receipt = book.add_receipt(invoice, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-03"), 5.0);
    const Record customer = row(QStringLiteral("customers"), bare);
    const QString before = testing_support::dump_database(db());

    // One send of each of the five kinds. The statement gets a blank row because an empty list
    // would be refused for a different reason, before the address could matter.
    const QVector<SalesEmailOutcome> outcomes = {
        send_invoice(invoice),
        sales::send_estimate_email(context(), row(QStringLiteral("sales_estimates"), estimate)),
        sales::send_credit_note_email(context(), row(QStringLiteral("sales_credit_notes"), note)),
        sales::send_statement_email(context(), customer, {statement::StatementRow{}}, QStringLiteral("£"),
                                    [](const QString&) {}),
        sales::send_receipt_email(context(), row(QStringLiteral("sales_receipts"), receipt)),
    };
    for (const SalesEmailOutcome& outcome : outcomes) {
        EXPECT_FALSE(outcome.sent);
        EXPECT_EQ(shown(outcome), QStringList({"Error: Customer email address not found."}));
    }
    // The refusal has to come before the busy text is announced and before a connection is opened.
    EXPECT_TRUE(busy.isEmpty());
    EXPECT_EQ(server.connection_count(), 0);
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(SalesEmailTest, ARefusingServerGivesEachKindsMessageAndChangesNothing)
{
    // A second server that turns clients away at the greeting. point_at then redirects the mail
    // settings to it, so the fixture's own server plays no part in this test.
    LocalSmtpServer refusing(LocalSmtpServer::Mode::RefuseGreeting, kUser, kPassword);
    ASSERT_TRUE(refusing.is_running()) << refusing.start_error().toStdString();
    point_at(refusing.port());
    // The refusing server's own folder.
    const QStringList existing = leftovers();
    // The documents are all created before the dump, so a difference found afterwards must come
    // from the sends.
    const qint64 invoice = draft_invoice();
    const qint64 estimate = add_estimate(QStringLiteral("Draft"));
    const qint64 note = book.add_credit_note(invoice, QStringLiteral("CN-00001"), QStringLiteral("2025-03-02"), 5.0);
    const qint64 receipt = book.add_receipt(invoice, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-03"), 5.0);
    const QString before = testing_support::dump_database(db());

    // Pairs each outcome with the start of its message. The estimate differs from the other four:
    // its title is Email Error, and an empty line follows the heading.
    const QVector<QPair<QString, SalesEmailOutcome>> outcomes = {
        {QStringLiteral("Error: Failed to send email:\n"), send_invoice(invoice)},
        {QStringLiteral("Email Error: Failed to send email:\n\n"),
         sales::send_estimate_email(context(), row(QStringLiteral("sales_estimates"), estimate))},
        {QStringLiteral("Error: Failed to send email:\n"),
         sales::send_credit_note_email(context(), row(QStringLiteral("sales_credit_notes"), note))},
        {QStringLiteral("Error: Failed to send email:\n"),
         sales::send_statement_email(context(), row(QStringLiteral("customers"), albion), {statement::StatementRow{}},
                                     QStringLiteral("£"), [](const QString&) {})},
        {QStringLiteral("Error: Failed to send email:\n"),
         sales::send_receipt_email(context(), row(QStringLiteral("sales_receipts"), receipt))},
    };
    for (const auto& [start, outcome] : outcomes) {
        SCOPED_TRACE(start.toStdString());
        EXPECT_FALSE(outcome.sent);
        ASSERT_EQ(outcome.messages.size(), 1);
        EXPECT_TRUE(shown(outcome).first().startsWith(start)) << shown(outcome).first().toStdString();
        EXPECT_FALSE(outcome.document_changed);
    }
    // Index 1 is the estimate's entry in the list above, the one kind checked here for the closing
    // hint; reordering the list would break this line.
    EXPECT_TRUE(shown(outcomes.at(1).second).first().endsWith(QStringLiteral("\n\nCheck console for details.")));
    // Five sends make five connections: each kind reached the server once, and none tried again
    // after being turned away.
    EXPECT_EQ(refusing.connection_count(), 5);
    EXPECT_EQ(testing_support::dump_database(db()), before);
    // Compared with the earlier listing instead of with an empty one, because the second server
    // was started after TMPDIR had been redirected.
    EXPECT_EQ(leftovers(), existing);
}

TEST_F(SalesEmailTest, ASentEstimateBecomesSentUnlessConverted)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    const qint64 draft = add_estimate(QStringLiteral("Draft"));

    const SalesEmailOutcome outcome = sales::send_estimate_email(context(), row(QStringLiteral("sales_estimates"), draft));

    EXPECT_EQ(shown(outcome), QStringList({"Success: Estimate sent successfully to accounts@albion.example!"}));
    // The sender announces itself once, with the address that the customer row supplied.
    EXPECT_EQ(busy, QStringList({"Sending estimate to accounts@albion.example...\n\nPlease wait..."}));
    ASSERT_EQ(server.message_count(), 1);
    EXPECT_EQ(attachment_names(server.message(1)), QStringList({"Estimate_EST-00001.pdf"}));
    EXPECT_TRUE(attachment_text(1).contains(QStringLiteral("Survey")));
    EXPECT_TRUE(server.message(1).value(QStringLiteral("body")).toString().contains(QStringLiteral("Total Amount: £1,234.50")));
    EXPECT_EQ(row(QStringLiteral("sales_estimates"), draft).value(QStringLiteral("status")).toString(), QStringLiteral("Sent"));
    EXPECT_EQ(activity(QStringLiteral("estimate"), draft),
              QStringList({"clerk1 | Estimate Sent to Customer | Estimate sent via email to accounts@albion.example - "
                           "Amount: £1,234.50, Status: Draft → Sent"}));

    // The second send starts from a converted estimate; row() fetches the record again, so the
    // sender is given the new status.
    db().execute(QStringLiteral("UPDATE sales_estimates SET status = 'Converted' WHERE id = ?"), {draft});
    EXPECT_TRUE(sales::send_estimate_email(context(), row(QStringLiteral("sales_estimates"), draft)).sent);
    EXPECT_EQ(row(QStringLiteral("sales_estimates"), draft).value(QStringLiteral("status")).toString(),
              QStringLiteral("Converted"));
    // The second send is logged as well, with the same status on both sides of the arrow. first()
    // picks it because the newest row leads the log.
    EXPECT_TRUE(activity(QStringLiteral("estimate"), draft).first().endsWith(QStringLiteral("Status: Converted → Converted")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(SalesEmailTest, AnEstimateRecordWithoutIdsOrStoredRowIsRefusedBeforeSending)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    // Each record gets past one more check than the one before. The order shows in the third case:
    // id 7 matches no estimate there either, yet the missing address is what gets reported, so the
    // customer is looked up before the estimate.
    const QVector<QPair<Record, QString>> cases = {
        {{{"customer_id", albion}}, QStringLiteral("Error: Estimate ID is missing.")},
        {{{"id", 7}, {"customer_id", QVariant()}}, QStringLiteral("Error: Customer ID is missing for this estimate.")},
        {{{"id", 7}, {"customer_id", bare}}, QStringLiteral("Error: Customer email address not found.")},
        {{{"id", 7}, {"customer_id", albion}}, QStringLiteral("Error: Estimate not found.")},
    };
    for (const auto& [record, message] : cases) {
        const SalesEmailOutcome outcome = sales::send_estimate_email(context(), record);
        EXPECT_FALSE(outcome.sent);
        EXPECT_EQ(shown(outcome), QStringList({message}));
    }
    EXPECT_EQ(server.connection_count(), 0);
}

TEST_F(SalesEmailTest, ACreditNoteGoesWithItsPdfAndAnActivityRowAndKeepsItsStatus)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    // The note belongs to an EUR invoice and a customer with another address, so the €40.00 in the
    // mail shows that the note's own currency is used.
    const qint64 invoice = book.add_invoice(QStringLiteral("INV-00001"), rhein, QStringLiteral("2025-03-01"),
                                            {{SalesBook::sales(), 1, 100.0}}, QStringLiteral("EUR"), 0.85, "Invoiced");
    const qint64 note = book.add_credit_note(invoice, QStringLiteral("CN-00001"), QStringLiteral("2025-03-02"), 40.0,
                                             QStringLiteral("Draft"), QStringLiteral("EUR"));

    const SalesEmailOutcome outcome =
        sales::send_credit_note_email(context(), row(QStringLiteral("sales_credit_notes"), note));

    EXPECT_EQ(shown(outcome), QStringList({"Success: Credit note sent to kasse@rhein.example!"}));
    // Unlike the invoice and estimate senders, the credit note sender announces no busy text.
    EXPECT_TRUE(busy.isEmpty());
    ASSERT_EQ(server.message_count(), 1);
    EXPECT_EQ(attachment_names(server.message(1)), QStringList({"CreditNote_CN-00001.pdf"}));
    EXPECT_TRUE(server.message(1).value(QStringLiteral("body")).toString().contains(QStringLiteral("Total Amount: €40.00")));
    EXPECT_EQ(row(QStringLiteral("sales_credit_notes"), note).value(QStringLiteral("status")).toString(), QStringLiteral("Draft"));
    // The row ends after the amount: sending a credit note changes no status, so there is no arrow
    // part as in the invoice's row.
    EXPECT_EQ(activity(QStringLiteral("credit_note"), note),
              QStringList({"clerk1 | Credit Note Sent to Customer | Credit note sent via email to kasse@rhein.example - "
                           "Amount: €40.00"}));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(SalesEmailTest, WithoutTheirTemplatesTheStatementAndReceiptSendTheirOwnTexts)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    // The invoice sender refuses to send without its template; these two kinds must fall back on a
    // built-in subject and body instead.
    db().execute(QStringLiteral("DELETE FROM email_templates WHERE template_type IN ('statement', 'payment_receipt')"));
    const qint64 invoice = book.add_invoice(QStringLiteral("INV-00001"), albion, QStringLiteral("2025-03-01"),
                                            {{SalesBook::sales(), 1, 100.0}}, QStringLiteral("GBP"), 1.0, "Invoiced");
    const qint64 receipt = book.add_receipt(invoice, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-05"), 1234.5);
    // Two rows with different balances show which one is mailed: the expected -£12.50 is the last
    // row's balance, not the first row's 100.00 and not their sum of 87.50.
    statement::StatementRow first;
    first.balance = 100.0;
    statement::StatementRow last;
    last.balance = -12.5;
    QString pdf_path;

    // The sender picks the path and the caller's function writes the PDF there. The path is kept
    // so that the test can check afterwards that the file was removed.
    const SalesEmailOutcome statement_sent = sales::send_statement_email(
        context(), row(QStringLiteral("customers"), albion), {first, last}, QStringLiteral("£"),
        [&](const QString& path) {
            pdf_path = path;
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("%PDF-1.4 rows");
        });
    const SalesEmailOutcome receipt_sent = sales::send_receipt_email(context(), row(QStringLiteral("sales_receipts"), receipt));

    EXPECT_EQ(shown(statement_sent), QStringList({"Success: Statement sent to accounts@albion.example!"}));
    EXPECT_EQ(shown(receipt_sent), QStringList({"Success: Receipt sent to accounts@albion.example!"}));
    ASSERT_EQ(server.message_count(), 2);
    const QJsonObject statement_mail = server.message(1);
    EXPECT_EQ(statement_mail.value(QStringLiteral("subject")).toString(), QStringLiteral("Account Statement from Books Ltd"));
    // The statement is dated with the day of the run, day first. The minus sign stands before the
    // currency sign.
    EXPECT_EQ(statement_mail.value(QStringLiteral("body")).toString().trimmed(),
              QStringLiteral("Dear Albion Ltd,\n\nPlease find attached your account statement as of ") +
                  QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                  QStringLiteral(".\n\nOutstanding Balance: -£12.50\n\nBest regards,\nBooks Ltd"));
    ASSERT_EQ(attachment_names(statement_mail).size(), 1);
    // Only the start and the extension of the name are fixed by the test; the part between them is
    // left open.
    EXPECT_TRUE(attachment_names(statement_mail).first().startsWith(QStringLiteral("statement_")));
    EXPECT_TRUE(attachment_names(statement_mail).first().endsWith(QStringLiteral(".pdf")));
    EXPECT_FALSE(QFile::exists(pdf_path));

    const QJsonObject receipt_mail = server.message(2);
    EXPECT_EQ(receipt_mail.value(QStringLiteral("subject")).toString(), QStringLiteral("Payment Receipt RCP-00001 from Books Ltd"));
    // The built-in receipt text keeps the ISO date and writes N/A for the reference, so that the
    // line is not left blank.
    EXPECT_EQ(receipt_mail.value(QStringLiteral("body")).toString().trimmed(),
              QStringLiteral("Dear Albion Ltd,\n\nThank you for your payment. This is a confirmation of payment received.\n\n"
                             "Receipt Number: RCP-00001\nPayment Amount: £1,234.50\nPayment Date: 2025-03-05\n"
                             "Payment Method: Bank Transfer\nReference: N/A\n\nPlease find attached payment receipt.\n\n"
                             "Best regards,\nBooks Ltd"));
    EXPECT_EQ(attachment_names(receipt_mail), QStringList({"Payment_Receipt_RCP-00001.pdf"}));
    // The receipt was passed by its own row, so the invoice number in the PDF shows that the
    // sender looked up the linked invoice.
    EXPECT_TRUE(attachment_text(2).contains(QStringLiteral("INV-00001")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(SalesEmailTest, AStatementWithoutRowsIsRefused)
{
    // Set by the writer function. It must stay false, since a statement without rows is refused
    // before a PDF is asked for.
    bool written = false;
    const SalesEmailOutcome outcome = sales::send_statement_email(
        context(), row(QStringLiteral("customers"), albion), {}, QStringLiteral("£"), [&](const QString&) { written = true; });
    EXPECT_EQ(shown(outcome),
              QStringList({"Error: No statement data. Open a customer statement first, then click Email."}));
    EXPECT_FALSE(written);
    EXPECT_EQ(server.connection_count(), 0);
}

// ---- The page's senders -------------------------------------------------------------------

// Notes each "Sending Email" window as it is shown: its texts, its range and its buttons, and
// whether the server had been reached by then.
class BusyWindowWatch : public QObject {
public:
    // Installed on the application object, the filter sees the events of its widgets without
    // access to the page's internals. The watch must therefore exist before the send starts.
    explicit BusyWindowWatch(const LocalSmtpServer& server) : server_(server) { qApp->installEventFilter(this); }
    ~BusyWindowWatch() override { qApp->removeEventFilter(this); }

    // What was seen at one showing. The numbers start at -1, which no real range or count here
    // gives, so an unfilled field cannot pass for the expected 0.
    struct Seen {
        QString title;
        QString text;
        int minimum = -1;
        int maximum = -1;
        int buttons = -1;
        int connections_before = -1;
    };
    QVector<Seen> seen;
    QImage picture;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast gives null for objects other than progress dialogs, so their events pass
        // straight through.
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        if (dialog && event->type() == QEvent::Show) {
            // The connection count is taken at the moment of showing: 0 here means that the window
            // was up before the exchange with the server began.
            seen.append({dialog->windowTitle(), dialog->labelText(), dialog->minimum(), dialog->maximum(),
                         static_cast<int>(dialog->findChildren<QPushButton*>().size()), server_.connection_count()});
            picture = dialog->grab().toImage();
        }
        // Returning false hands the event on; true would swallow it and change the behaviour being
        // watched.
        return false;
    }

private:
    // Held by reference, so the server must outlive the watch. It does: the server belongs to the
    // fixture and the watch is local to a test.
    const LocalSmtpServer& server_;
};

// Runs the same sends through the page, which shares the book and so finds the same mail settings.
class SalesEmailPageTest : public SalesEmailTest {
protected:
    SalesEmailPageTest()
    {
        page = std::make_unique<SalesLedgerPage>(book.shared(), nullptr);
        // The page has an email service of its own, separate from the fixture's email member, and
        // needs the server's certificate too.
        page->email_service->set_tls_options({server.certificate_file(), true});
    }

    ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;
    std::unique_ptr<SalesLedgerPage> page;
};

TEST_F(SalesEmailPageTest, TheInvoiceSenderShowsItsBusyWindowBeforeTheExchangeAndSaysWhetherItWent)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    const qint64 id = draft_invoice();
    const sales::InvoiceDocument document = *sales::load_invoice_document(db(), id);
    BusyWindowWatch watch(server);

    // A marker value: a successful send must leave the caller's reason alone, which an empty
    // string could not show.
    QString reason = QStringLiteral("untouched");
    EXPECT_TRUE(page->send_invoice_email(document.invoice, document.lines, document.company_name, &reason));

    EXPECT_EQ(reason, QStringLiteral("untouched"));
    ASSERT_EQ(watch.seen.size(), 1);
    EXPECT_EQ(watch.seen.first().title, QStringLiteral("Sending Email"));
    EXPECT_EQ(watch.seen.first().text, QStringLiteral("Sending invoice to accounts@albion.example...\n\nPlease wait..."));
    // A range from 0 to 0 makes Qt show a busy indicator without a percentage. No button is
    // offered, so the send cannot be cancelled from the window.
    EXPECT_EQ(watch.seen.first().minimum, 0);
    EXPECT_EQ(watch.seen.first().maximum, 0);
    EXPECT_EQ(watch.seen.first().buttons, 0);
    EXPECT_EQ(watch.seen.first().connections_before, 0);
    // With SALES_EMAIL_SHOT set to a file path, the picture taken of the window is saved there for
    // a look by eye; otherwise nothing is written.
    if (const QByteArray shot = qgetenv("SALES_EMAIL_SHOT"); !shot.isEmpty())
        watch.picture.save(QString::fromLocal8Bit(shot));
    // The window must be deleted and not just hidden, or one would pile up under the page with
    // each mail.
    EXPECT_TRUE(page->findChildren<QProgressDialog*>().isEmpty());
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Invoice sent to accounts@albion.example!")))
        << ui.transcript().toStdString();
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Invoiced"));

    // The estimate conversion is told why a send failed.
    Record without_address = document.invoice;
    // The address is blanked in the record alone, while the customer row keeps its own; the
    // refusal shows that the sender goes by the record it is given.
    without_address.insert(QStringLiteral("email"), QString());
    EXPECT_FALSE(page->send_invoice_email(without_address, document.lines, document.company_name, &reason));
    EXPECT_EQ(reason, QStringLiteral("Customer email address not found."));
    EXPECT_EQ(server.message_count(), 1);
}

TEST_F(SalesEmailPageTest, TheStatementAttachesTheVisibleRowsAndOwesTheWholeBalance)
{
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    // Without the template the built-in text is used, whose Outstanding Balance line is checked
    // below.
    db().execute(QStringLiteral("DELETE FROM email_templates WHERE template_type = 'statement'"));
    const QString pounds = QStringLiteral("GBP");
    const QString invoiced = QStringLiteral("Invoiced");
    book.add_invoice(QStringLiteral("INV-00002"), albion, QStringLiteral("2025-03-01"), {{SalesBook::sales(), 1, 10.0}},
                     pounds, 1.0, invoiced);
    book.add_invoice(QStringLiteral("INV-00012"), albion, QStringLiteral("2025-03-07"), {{SalesBook::sales(), 1, 1234.56}},
                     pounds, 1.0, invoiced);
    book.add_receipt(0, QStringLiteral("RCP-00001"), QStringLiteral("2025-03-08"), 44.56);
    // A draft never sent is not asked for, nor counted in the balance.
    book.add_invoice(QStringLiteral("INV-00013"), albion, QStringLiteral("2025-03-09"), {{SalesBook::sales(), 3.5, 260.75}});
    bool ran = false;
    dialogs.when_dialog_opens<StatementDialog>([&](StatementDialog& dialog) {
        ran = true;
        // The total covers both issued invoices and the receipt: 10.00 + 1,234.56 - 44.56 =
        // 1,200.00. The draft's 3.5 x 260.75 = 912.625 is left out.
        EXPECT_EQ(dialog.total_label->text(), QStringLiteral("Total Outstanding: £1,200.00"));
        // The lower-case search keeps INV-00012 and hides INV-00002 and RCP-00001. INV-00013 would
        // match as well, so its absence from the PDF is due to its being a draft.
        QTest::keyClicks(dialog.search_input, QStringLiteral("inv-0001"));
        ASSERT_NE(dialog.email_btn, nullptr);
        QTest::mouseClick(dialog.email_btn, Qt::LeftButton);
        // The statement dialog is modal; closing it here lets show_customer_statement return to
        // the test.
        dialog.accept();
    });
    page->show_customer_statement(row(QStringLiteral("customers"), albion));
    ASSERT_TRUE(ran);

    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Statement sent to accounts@albion.example!")))
        << ui.transcript().toStdString();
    ASSERT_EQ(server.message_count(), 1);
    // The search narrows the attached rows but not the amount owed: the mail still states
    // 1,200.00, though the one attached row is 1,234.56.
    EXPECT_TRUE(server.message(1).value(QStringLiteral("body")).toString().contains(
        QStringLiteral("Outstanding Balance: £1,200.00")));
    const QString pdf = attachment_text(1);
    EXPECT_TRUE(pdf.contains(QStringLiteral("INV-00012"))) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("INV-00002"))) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("RCP-00001"))) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("INV-00013"))) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("912.62"))) << pdf.toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(SalesEmailPageTest, AnErrorEscapingTheEstimateSenderIsShownAsFatal)
{
    // Renaming the table makes the estimate lookup fail with an SQL error, which the sender is not
    // expected to turn into an ordinary outcome.
    db().execute(QStringLiteral("ALTER TABLE sales_estimates RENAME TO sales_estimates_gone"));
    // albion has an address, so the record passes the customer checks and the send gets as far as
    // the missing table.
    page->_safe_send_estimate_email({{"id", 1}, {"customer_id", albion}});
    ASSERT_EQ(ui.messages().size(), 1) << ui.transcript().toStdString();
    const auto& message = ui.messages().first();
    EXPECT_EQ(message.kind, Kind::Critical);
    EXPECT_EQ(message.title, QStringLiteral("Fatal Error"));
    EXPECT_TRUE(message.text.startsWith(QStringLiteral("The application encountered an error:\n\n"))) << message.text.toStdString();
    // The text must carry the database's own error, recognised by the table name, between the
    // fixed opening and the closing hint.
    EXPECT_TRUE(message.text.contains(QStringLiteral("sales_estimates"))) << message.text.toStdString();
    EXPECT_TRUE(message.text.endsWith(QStringLiteral("\n\nCheck console for details.")));
}

}  // namespace
