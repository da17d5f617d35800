/*
 * Sends invoices, estimates, credit notes, customer statements and receipts by email, each with a
 * PDF when one can be made, and reports the result as a SalesEmailOutcome. The send functions
 * share one path: find the address or refuse, build the placeholders, write the PDF into an
 * AttachmentFolder, call send_document_email, then turn success or an exception into messages. The
 * folder has to outlive the send, because the email holds only the path of the file. A PDF that
 * cannot be written does not stop the email. What follows a send is done last: a draft invoice is
 * posted, an estimate's status is updated, and a credit note only gets an activity row.
 */
#include "services/sales/sales_email.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/error_text.h"
#include "documents/document_pdf.h"
#include "documents/payment_receipt_pdf.h"
#include "ledger/document_activity_log.h"
#include "net/document_email.h"
#include "net/email_service.h"
#include "services/sales/document_lists.h"
#include "services/sales/invoice_document.h"
#include "services/sales/invoice_pdf.h"
#include "services/sales/mark_as_sent.h"
#include "services/sales/sales_documents.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/record_text.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <optional>

namespace sales {

namespace {

const QString kError = QStringLiteral("Error");
const QString kNoAddress = QStringLiteral("Customer email address not found.");

// Null and whitespace-only values count as empty, but a number does not: an id of 0 turns into the
// text "0" and passes as present, so it is left to the later query to find no row.
bool is_empty(const QVariant& value) { return value.isNull() || value.toString().trimmed().isEmpty(); }

// The text goes out twice, as the `reason` and as a warning under `title`. `sent` and
// `document_changed` are not touched here.
SalesEmailOutcome refused(const QString& title, const QString& message)
{
    SalesEmailOutcome outcome;
    outcome.reason = message;
    outcome.messages.append(UserMessage::warning(title, message));
    return outcome;
}

// Used for exceptions thrown before or during the send. The estimate builds its own texts instead,
// as those also point to the console.
SalesEmailOutcome send_failed(const std::exception& error)
{
    return refused(kError, QStringLiteral("Failed to send email:\n") + error_text(error));
}

// The outcome holds exactly one message, the success text. send_invoice_email builds on this: it
// puts warnings in front and counts on the success text being last.
SalesEmailOutcome succeeded(const QString& message)
{
    SalesEmailOutcome outcome;
    outcome.sent = true;
    outcome.messages.append(UserMessage::information(QStringLiteral("Success"), message));
    return outcome;
}

// The callback is optional and runs before the PDF is made and the email sent, so a caller can
// show a waiting notice during the slow part.
void announce(const SalesEmailContext& context, const QString& what, const QString& to)
{
    if (context.before_sending)
        context.before_sending(QStringLiteral("Sending ") + what + QStringLiteral(" to ") + to +
                               QStringLiteral("...\n\nPlease wait..."));
}

// The customer as stored, not as a caller's record has it: `email` is trimmed and not empty,
// `name` is kept as stored, and `row` is the full record that the receipt's PDF needs.
struct Customer {
    QString email;
    QString name;
    Record row;
};

// None when the customer is gone or has no address.
std::optional<Customer> customer_of(DatabaseService& db, const QVariant& customer_id)
{
    // An empty id ends here without a query, with the same result as an unknown customer.
    if (is_empty(customer_id))
        return std::nullopt;
    const Records rows = db.query(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {customer_id});
    // An address of spaces only counts as none. The isEmpty() test has to come first, since
    // first() needs at least one row.
    if (rows.isEmpty() || field_text(rows.first(), "email").trimmed().isEmpty())
        return std::nullopt;
    return Customer{field_text(rows.first(), "email").trimmed(), field_text(rows.first(), "name"), rows.first()};
}

QString company_name_of(DatabaseService& db) { return load_document_company(db, 120, 40).company_name; }

QString money(const QString& sign, double amount) { return format_money(amount, sign); }

// The private folder a send writes its PDF into; it goes with the object, whatever happened.
class AttachmentFolder {
public:
    // The path of `file_name` inside the folder; empty (and printed) when there is no folder.
    QString path_of(const QString& file_name)
    {
        // QTemporaryDir does not throw when it cannot create its directory, so this has to be
        // asked. Its path would then be empty, and QDir would resolve the file name against the
        // working directory.
        if (!folder_.isValid()) {
            console::print(QStringLiteral("Warning: Could not generate PDF: ") + folder_.errorString());
            return QString();
        }
        return QDir(folder_.path()).filePath(file_name);
    }
    // Gives the bare directory for a caller that picks its own file name, as the statement does;
    // empty when there is no folder, and nothing is printed.
    QString folder() const { return folder_.isValid() ? folder_.path() : QString(); }

private:
    // Created with the object and removed with all its contents by the destructor. An
    // AttachmentFolder therefore has to stay in scope until send_document_email has returned.
    QTemporaryDir folder_;
};

// Writes one PDF through `write`; the path when the file is there, else none with `failure`
// and the reason printed.
std::optional<QString> write_attachment(AttachmentFolder& folder, const QString& file_name,
                                        const std::function<void(QIODevice&)>& write, const QString& failure)
{
    // path_of has already printed the reason when the path is empty, so `failure` is not printed
    // for that case.
    const QString path = folder.path_of(file_name);
    if (path.isEmpty())
        return std::nullopt;
    // The exception stops here on purpose: callers treat a missing path as "send without
    // attachment" and carry on.
    try {
        document_pdf::save_pdf(path, write);
    } catch (const std::exception& error) {
        console::print(failure + error_text(error));
        return std::nullopt;
    }
    // A save that returns without throwing is not taken as proof; the path is handed out only when
    // a regular file is there, so the email does not name a missing attachment.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

// The stored status with `updated_at`, and the activity row: what a sent estimate changes. A
// converted estimate keeps its status.
void mark_estimate_sent(const SalesEmailContext& context, qint64 id, const QString& to, const QString& amount,
                        const QString& before, bool converted)
{
    // The same text is used in the activity row, which shows the change from `before` to `after`.
    // A "Draft" estimate is logged as going from Draft to Sent; a converted one shows its old
    // status on both sides.
    const QString after = converted ? before : QStringLiteral("Sent");
    if (!converted)
        context.db.execute(QStringLiteral("UPDATE sales_estimates SET status = 'Sent', updated_at = CURRENT_TIMESTAMP "
                                          "WHERE id = ?"),
                           {id});
    // Comes after the update, so an UPDATE that throws leaves no row claiming the change. A
    // converted estimate is logged too, as it was sent all the same.
    log_document_activity(context.db, QStringLiteral("estimate"), id, QStringLiteral("Estimate Sent to Customer"),
                          QStringLiteral("Estimate sent via email to ") + to + QStringLiteral(" - Amount: ") + amount +
                              QStringLiteral(", Status: ") + before + QStringLiteral(" → ") + after,
                          context.user_name);
}

}  // namespace

// An exact, case-sensitive match on the two draft statuses. In send_invoice_email it decides
// whether a sent invoice is also posted.
bool is_draft_for_sending(const Record& invoice)
{
    const QString status = field_text(invoice, "status");
    return status == QLatin1String("Draft") || status == QLatin1String("Draft/Unposted");
}

// Tells a caller beforehand whether a send would set the status to Sent. It reads the stored row
// and takes only the id from `estimate`, so an outdated record does not matter; it applies the
// same is_converted_estimate test as the send itself.
bool estimate_send_changes_status(DatabaseService& db, const Record& estimate)
{
    const Records rows = db.query(QStringLiteral("SELECT status, converted_to_invoice_id FROM sales_estimates WHERE id = ?"),
                                  {estimate.value(QStringLiteral("id"))});
    // Without a row nothing marks the estimate as converted, so the answer is true.
    if (rows.isEmpty())
        return true;
    return !is_converted_estimate(field_text(rows.first(), "status"), rows.first().value(QStringLiteral("converted_to_invoice_id")));
}

// The address, number, dates and total come from the caller's `invoice` record, not from a fresh
// query. After the email has gone, a draft is posted through apply_mark_as_sent unless its date is
// in a locked period. Trouble with the PDF or the posting does not turn the outcome into a failed
// send.
SalesEmailOutcome send_invoice_email(const SalesEmailContext& context, const Record& invoice, const Records& lines,
                                     const QString& company_name)
{
    const QString to = field_text(invoice, "email").trimmed();
    if (to.isEmpty())
        return refused(kError, kNoAddress);
    announce(context, QStringLiteral("invoice"), to);

    DatabaseService& db = context.db;
    const qint64 id = invoice.value(QStringLiteral("id")).toLongLong();
    const QString number = field_text(invoice, "invoice_number");
    const double total = invoice.value(QStringLiteral("total")).toDouble();
    // Declared outside the try block so that a PDF warning reaches the user both when the send
    // fails and when it succeeds.
    QVector<UserMessage> pdf_messages;
    QString symbol;
    try {
        // Lives until the end of this try block, which is past the send below.
        AttachmentFolder folder;
        DocumentEmail email;
        email.to = to;
        email.template_type = QStringLiteral("invoice");
        // What is owed is what the PDF shows after "BALANCE OUTSTANDING:".
        double outstanding = total;
        // A fallback for when the document cannot be built: the sign comes from the record's
        // currency and the outstanding amount stays at the full total, so the placeholders can
        // still be filled.
        symbol = currency_symbol(db, field_text(invoice, "currency"));
        // An inner try, so that a failure of the document or its PDF becomes a warning and the
        // email still goes out without the attachment.
        try {
            const InvoiceDocument document = invoice_document_as_given(db, invoice, lines, company_name);
            // Sign and balance are taken before the PDF is written. If the total is 120 and
            // balance() gives 100, the email says 100 even when painting the PDF then fails; only
            // a document that could not be built leaves it at 120.
            symbol = document.symbol;
            outstanding = document.balance();
            const QString path = folder.path_of(invoice_pdf_file_name(number));
            if (!path.isEmpty()) {
                document_pdf::save_pdf(path, [&](QIODevice& file) { write_invoice_pdf(document, file); });
                // Reached only when save_pdf did not throw, so a half-written file is not
                // attached.
                email.attachments.append(path);
            }
        } catch (const std::exception& error) {
            pdf_messages.append(UserMessage::warning(kError, QStringLiteral("PDF failed:\n") + error_text(error)));
        }
        email.placeholders = {{QStringLiteral("customer_name"), field_text(invoice, "customer_name")},
                              {QStringLiteral("company_name"), company_name},
                              {QStringLiteral("invoice_number"), number},
                              {QStringLiteral("invoice_date"), field_text(invoice, "invoice_date")},
                              {QStringLiteral("due_date"), field_text(invoice, "due_date")},
                              {QStringLiteral("total_amount"), money(symbol, total)},
                              {QStringLiteral("outstanding_amount"), money(symbol, outstanding)}};
        send_document_email(context.email, email);
    } catch (const std::exception& error) {
        SalesEmailOutcome outcome = send_failed(error);
        // The PDF warning goes first, then the reason the send failed.
        outcome.messages = pdf_messages + outcome.messages;
        return outcome;
    }

    SalesEmailOutcome outcome = succeeded(QStringLiteral("Invoice sent to ") + to + QLatin1Char('!'));
    outcome.messages = pdf_messages + outcome.messages;
    // An invoice that is no longer a draft was only sent again: its status stays and no activity
    // row is written.
    if (!is_draft_for_sending(invoice))
        return outcome;
    // The email has already gone, so an exception from here on is only printed and the outcome
    // still says sent.
    try {
        // Has to be asked before apply_mark_as_sent, because an invoice dated in a closed period
        // must not be posted.
        if (is_invoice_date_locked(db, field_text(invoice, "invoice_date"))) {
            // Puts the warning just before the success text. With one PDF warning the list has 2
            // entries, so the insert is at index 1 and the order becomes PDF warning, locked
            // period, success.
            outcome.messages.insert(
                outcome.messages.size() - 1,
                UserMessage::warning(
                    QStringLiteral("Locked period"),
                    QStringLiteral("Email was sent, but the invoice date is in a locked period (year-end closed).\n\n"
                                   "The invoice remains as Draft and no journal entries were created.\n\n"
                                   "Edit the invoice, change its date to a date after the year-end (unlocked "
                                   "period), then use 'Mark as Sent' to post it.")));
            return outcome;
        }
        apply_mark_as_sent(db, id);
        // Set before the log call, so a failure to write the activity row still tells the caller
        // that the invoice has changed.
        outcome.document_changed = true;
        log_document_activity(db, QStringLiteral("invoice"), id, QStringLiteral("Invoice Sent to Customer"),
                              QStringLiteral("Invoice sent via email to ") + to + QStringLiteral(" - Amount: ") +
                                  money(symbol, total) + QStringLiteral(", Status: ") + field_text(invoice, "status") +
                                  QStringLiteral(" → Invoiced"),
                              context.user_name);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Could not update invoice status: ") + error_text(error));
    }
    return outcome;
}

// Address, customer name, company name, sign and PDF are read from the database; the number, date
// and total in the email come from the caller's record. A successful send ends with
// mark_estimate_sent.
SalesEmailOutcome send_estimate_email(const SalesEmailContext& context, const Record& estimate)
{
    // Both ids are checked before the database is touched, so each missing one gets its own
    // message.
    if (is_empty(estimate.value(QStringLiteral("id"))))
        return refused(kError, QStringLiteral("Estimate ID is missing."));
    if (is_empty(estimate.value(QStringLiteral("customer_id"))))
        return refused(kError, QStringLiteral("Customer ID is missing for this estimate."));

    DatabaseService& db = context.db;
    const qint64 id = estimate.value(QStringLiteral("id")).toLongLong();
    // Filled inside the try block but used after it, hence optionals declared out here. Past the
    // checks below both hold a value.
    std::optional<Customer> customer;
    std::optional<SalesDocument> document;
    try {
        customer = customer_of(db, estimate.value(QStringLiteral("customer_id")));
        if (!customer)
            return refused(kError, kNoAddress);
        announce(context, QStringLiteral("estimate"), customer->email);
        document = load_sales_document(db, SalesDocumentKind::Estimate, id);
    } catch (const std::exception& error) {
        return refused(kError, QStringLiteral("Failed to send email:\n") + error_text(error) +
                                   QStringLiteral("\n\nCheck console for details."));
    }
    if (!document)
        return refused(kError, sales_document_not_found_text(SalesDocumentKind::Estimate));

    // Used for the email's placeholder and again for the activity row, so the two show the same
    // amount.
    const QString amount = money(document->symbol, estimate.value(QStringLiteral("total")).toDouble());
    DocumentEmail email;
    email.to = customer->email;
    email.template_type = QStringLiteral("estimate");
    email.placeholders = {{QStringLiteral("customer_name"), customer->name},
                          {QStringLiteral("company_name"), document->company_name},
                          {QStringLiteral("estimate_number"), field_text(estimate, "estimate_number")},
                          {QStringLiteral("estimate_date"), field_text(estimate, "estimate_date")},
                          {QStringLiteral("total_amount"), amount}};
    // Stands outside the try block and so lasts until the function returns, well after the send.
    AttachmentFolder folder;
    const SalesDocument& pdf = *document;
    // With no path the email simply goes out without an attachment; write_attachment has printed
    // any exception.
    if (const std::optional<QString> path =
            write_attachment(folder, sales_document_pdf_file_name(pdf),
                             [&](QIODevice& file) { write_sales_document_pdf(pdf, file); },
                             QStringLiteral("Error exporting PDF: ")))
        email.attachments.append(*path);
    // Kept apart from the loading above so that a failed send gets its own title and console line.
    // Returning here also leaves the status as it was.
    try {
        send_document_email(context.email, email);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("ERROR sending estimate email: ") + error_text(error));
        return refused(QStringLiteral("Email Error"), QStringLiteral("Failed to send email:\n\n") + error_text(error) +
                                                          QStringLiteral("\n\nCheck console for details."));
    }

    SalesEmailOutcome outcome =
        succeeded(QStringLiteral("Estimate sent successfully to ") + customer->email + QLatin1Char('!'));
    try {
        // The status as it was read before the send; it supplies both the "before" in the activity
        // row and the test for a converted estimate.
        const QString before = field_text(document->header, "status");
        mark_estimate_sent(context, id, customer->email, amount, before,
                           is_converted_estimate(before, document->header.value(QStringLiteral("converted_to_invoice_id"))));
        // Set only once both the update and the activity row went through. If either throws, the
        // outcome still says sent but does not report a change.
        outcome.document_changed = true;
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Could not update estimate status: ") + error_text(error));
    }
    return outcome;
}

// Sends a credit note to the customer's stored address. No status is changed afterwards, so
// `document_changed` is not set; the send leaves just an activity row.
SalesEmailOutcome send_credit_note_email(const SalesEmailContext& context, const Record& credit_note)
{
    DatabaseService& db = context.db;
    const qint64 id = credit_note.value(QStringLiteral("id")).toLongLong();
    std::optional<Customer> customer;
    // Declared outside the try block because the activity row after it needs the amount.
    QString amount;
    try {
        customer = customer_of(db, credit_note.value(QStringLiteral("customer_id")));
        if (!customer)
            return refused(kError, kNoAddress);
        const QString company_name = company_name_of(db);
        // The sign to use if the document cannot be loaded; otherwise the document's own sign
        // replaces it below.
        QString symbol = currency_symbol(db, field_text(credit_note, "currency").trimmed());
        AttachmentFolder folder;
        QStringList attachments;
        // sales_document_over_record throws when the credit note is gone. That is caught here, so
        // the email is still sent, without a PDF and with the sign found above.
        try {
            const SalesDocument document = sales_document_over_record(db, SalesDocumentKind::CreditNote, credit_note);
            symbol = document.symbol;
            if (const std::optional<QString> path =
                    write_attachment(folder, sales_document_pdf_file_name(document),
                                     [&](QIODevice& file) { write_sales_document_pdf(document, file); },
                                     QStringLiteral("Error exporting PDF: ")))
                attachments.append(*path);
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error exporting PDF: ") + error_text(error));
        }
        // Worked out after the PDF step, because only then is it settled which sign applies.
        amount = money(symbol, credit_note.value(QStringLiteral("total")).toDouble());
        DocumentEmail email;
        email.to = customer->email;
        email.template_type = QStringLiteral("credit_note");
        email.placeholders = {{QStringLiteral("customer_name"), customer->name},
                              {QStringLiteral("company_name"), company_name},
                              {QStringLiteral("credit_note_number"), field_text(credit_note, "credit_note_number")},
                              {QStringLiteral("credit_note_date"), field_text(credit_note, "credit_note_date")},
                              {QStringLiteral("total_amount"), amount}};
        email.attachments = attachments;
        send_document_email(context.email, email);
    } catch (const std::exception& error) {
        return send_failed(error);
    }
    log_document_activity(db, QStringLiteral("credit_note"), id, QStringLiteral("Credit Note Sent to Customer"),
                          QStringLiteral("Credit note sent via email to ") + customer->email +
                              QStringLiteral(" - Amount: ") + amount,
                          context.user_name);
    return succeeded(QStringLiteral("Credit note sent to ") + customer->email + QLatin1Char('!'));
}

// The caller supplies the rows already computed and the function that writes the PDF to a path.
// The address and name come from the given `customer` record, and nothing is written to the
// database here.
SalesEmailOutcome send_statement_email(const SalesEmailContext& context, const Record& customer,
                                       const QVector<statement::StatementRow>& rows, const QString& sign,
                                       const std::function<void(const QString& path)>& write_pdf)
{
    const QString to = field_text(customer, "email").trimmed();
    if (to.isEmpty())
        return refused(kError, kNoAddress);
    // Also guards rows.last() below, which must not be called on an empty vector.
    if (rows.isEmpty())
        return refused(kError, QStringLiteral("No statement data. Open a customer statement first, then click Email."));

    try {
        const QString name = field_text(customer, "name");
        const QString company_name = company_name_of(context.db);
        // The balance of the last row is the one quoted: rows ending in 100 and then 60 give 60,
        // not their sum.
        const QString balance = statement::statement_money(sign, rows.last().balance);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        DocumentEmail email;
        email.to = to;
        email.template_type = QStringLiteral("statement");
        email.placeholders = {{QStringLiteral("customer_name"), name},
                              {QStringLiteral("company_name"), company_name},
                              {QStringLiteral("statement_date"), today},
                              {QStringLiteral("outstanding_balance"), balance}};
        email.subject = QStringLiteral("Account Statement from ") + company_name;
        // The empty strings become blank lines between the paragraphs once the list is joined with
        // line breaks.
        email.body = QStringList{QStringLiteral("Dear ") + name + QLatin1Char(','), QString(),
                                 QStringLiteral("Please find attached your account statement as of ") + today +
                                     QLatin1Char('.'),
                                 QString(), QStringLiteral("Outstanding Balance: ") + balance, QString(),
                                 QStringLiteral("Best regards,"), company_name}
                         .join(QLatin1Char('\n'));

        AttachmentFolder folder;
        if (!folder.folder().isEmpty()) {
            // Reserves a unique name: Qt replaces the XXXXXX when the file is opened, so
            // fileName() is asked for only after open().
            QTemporaryFile file(QDir(folder.folder()).filePath(QStringLiteral("statement_XXXXXX.pdf")));
            // Without this the file would be deleted when `file` goes out of scope at the end of
            // this block, before the email is sent. The folder's destructor removes it instead.
            file.setAutoRemove(false);
            if (file.open()) {
                const QString path = file.fileName();
                file.close();
                try {
                    write_pdf(path);
                    // Comes after write_pdf, so when that throws, the empty reserved file is not
                    // attached.
                    email.attachments.append(path);
                } catch (const std::exception& error) {
                    console::print(QStringLiteral("Error generating statement PDF: ") + error_text(error));
                }
            }
        }
        send_document_email(context.email, email);
    } catch (const std::exception& error) {
        return send_failed(error);
    }
    return succeeded(QStringLiteral("Statement sent to ") + to + QLatin1Char('!'));
}

// Confirms a payment to the customer's stored address. The receipt's document is loaded first
// because the email quotes its amount; nothing in the database is changed.
SalesEmailOutcome send_receipt_email(const SalesEmailContext& context, const Record& receipt)
{
    DatabaseService& db = context.db;
    std::optional<Customer> customer;
    try {
        customer = customer_of(db, receipt.value(QStringLiteral("customer_id")));
        if (!customer)
            return refused(kError, kNoAddress);
        std::optional<Record> invoice;
        // A receipt need not belong to an invoice. Without an id, or when the invoice's row is
        // gone, `invoice` stays none and the receipt is sent all the same.
        if (!is_empty(receipt.value(QStringLiteral("invoice_id")))) {
            const Records rows = db.query(QStringLiteral("SELECT invoice_number FROM sales_invoices WHERE id = ?"),
                                          {receipt.value(QStringLiteral("invoice_id"))});
            if (!rows.isEmpty())
                invoice = rows.first();
        }
        const QString company_name = company_name_of(db);
        // Not guarded by a try of its own: without this data there is no `pdf.amount` for the
        // text, so a failure ends the send. A failure to write the file further down only costs
        // the attachment.
        const PaymentReceiptPdf pdf = load_receipt_document(db, receipt, customer->row, invoice, company_name);
        const QString number = field_text(receipt, "receipt_number");
        const QString date = field_text(receipt, "receipt_date");
        // A blank or whitespace-only reference reads "N/A" in the body; any other is shown as
        // stored, untrimmed.
        const QString reference =
            field_text(receipt, "reference").trimmed().isEmpty() ? QStringLiteral("N/A") : field_text(receipt, "reference");

        DocumentEmail email;
        email.to = customer->email;
        email.template_type = QStringLiteral("payment_receipt");
        email.placeholders = {{QStringLiteral("customer_name"), customer->name},
                              {QStringLiteral("company_name"), company_name},
                              {QStringLiteral("receipt_number"), number},
                              {QStringLiteral("payment_amount"), pdf.amount},
                              {QStringLiteral("payment_date"), date}};
        email.subject = QStringLiteral("Payment Receipt ") + number + QStringLiteral(" from ") + company_name;
        email.body = QStringList{QStringLiteral("Dear ") + customer->name + QLatin1Char(','),
                                 QString(),
                                 QStringLiteral("Thank you for your payment. This is a confirmation of payment received."),
                                 QString(),
                                 QStringLiteral("Receipt Number: ") + number,
                                 QStringLiteral("Payment Amount: ") + pdf.amount,
                                 QStringLiteral("Payment Date: ") + date,
                                 QStringLiteral("Payment Method: ") + field_text(receipt, "payment_method"),
                                 QStringLiteral("Reference: ") + reference,
                                 QString(),
                                 QStringLiteral("Please find attached payment receipt."),
                                 QString(),
                                 QStringLiteral("Best regards,"),
                                 company_name}
                         .join(QLatin1Char('\n'));
        AttachmentFolder folder;
        if (const std::optional<QString> path =
                write_attachment(folder, payment_receipt_file_name(pdf.receipt_number),
                                 [&](QIODevice& file) { write_payment_receipt_pdf(pdf, file); },
                                 QStringLiteral("Error generating receipt PDF: ")))
            email.attachments.append(*path);
        send_document_email(context.email, email);
    } catch (const std::exception& error) {
        return send_failed(error);
    }
    return succeeded(QStringLiteral("Receipt sent to ") + customer->email + QLatin1Char('!'));
}

}  // namespace sales
