#pragma once

#include "core/statement.h"
#include "documents/user_interaction.h"
#include "storage/sqlite_connection.h"

#include <QString>
#include <QVector>

#include <functional>

class DatabaseService;
class EmailService;

// The customer e-mails of the sales ledger: an invoice, an estimate, a credit note, a statement
// and a payment receipt, each with its PDF attached. The PDF is written into a private folder of
// its own that goes when the attempt ends, sent or not. What a send does to its document (the
// invoice posted, the estimate "Sent", the activity rows) happens only after the server took the
// message. Money carries the document currency's sign; the statement's balance the home one's.
namespace sales {

struct SalesEmailContext {
    DatabaseService& db;
    EmailService& email;
    // Who the activity rows name.
    QString user_name = QStringLiteral("System");
    // Called once, with the busy text, when the invoice or estimate is about to go: the page shows
    // its busy window before the exchange blocks. May be empty.
    std::function<void(const QString& busy_text)> before_sending;
};

// What a send came to. `messages` are shown in order after the busy window has closed.
struct SalesEmailOutcome {
    bool sent = false;
    // When not sent: the text of the warning that says why.
    QString reason;
    QVector<UserMessage> messages;
    // The document's status changed: its list is read again.
    bool document_changed = false;
};

// `invoice` is the preview's record: the invoice row with its customer's `customer_name` and
// `email`, and its `currency`. A "Draft" invoice (or "Draft/Unposted") is posted and set to
// "Invoiced" after the send, unless dated in a closed period.
SalesEmailOutcome send_invoice_email(const SalesEmailContext& context, const Record& invoice, const Records& lines,
                                     const QString& company_name);

// `estimate` with at least `id`, `customer_id`, `estimate_number`, `estimate_date`, `total`. The
// estimate becomes "Sent" after the send, unless it was converted.
SalesEmailOutcome send_estimate_email(const SalesEmailContext& context, const Record& estimate);

// `credit_note` with `id`, `customer_id`, `credit_note_number`, `credit_note_date`, `total`.
SalesEmailOutcome send_credit_note_email(const SalesEmailContext& context, const Record& credit_note);

// The statement as last filled: `rows` all of it (the balance placeholder is the last row's),
// figures in the home currency written with `sign`; `write_pdf` writes the rows the search left
// visible to the path it is given.
SalesEmailOutcome send_statement_email(const SalesEmailContext& context, const Record& customer,
                                       const QVector<statement::StatementRow>& rows, const QString& sign,
                                       const std::function<void(const QString& path)>& write_pdf);

// `receipt` a stored sales_receipts row.
SalesEmailOutcome send_receipt_email(const SalesEmailContext& context, const Record& receipt);

// Whether sending the invoice posts it: its status is "Draft" or "Draft/Unposted".
bool is_draft_for_sending(const Record& invoice);
// Whether sending the estimate changes its status: it is not converted.
bool estimate_send_changes_status(DatabaseService& db, const Record& estimate);

}  // namespace sales
