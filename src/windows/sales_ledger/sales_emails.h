#pragma once

#include "services/sales/sales_email.h"
#include "storage/sqlite_connection.h"

#include <QString>

#include <functional>

class SalesLedgerContext;

// The customer e-mails of invoices, estimates, credit notes and receipts: a busy window while
// sending and the service's messages after. Sending a draft invoice or an estimate is a write.
class SalesEmails {
public:
    explicit SalesEmails(SalesLedgerContext& context) : context(context) {}

    // True when the message went out; otherwise *reason (when given) says why.
    bool send_invoice_email(const Record& invoice, const Records& lines, const QString& company_name,
                            QString* reason);
    // Shows what escapes the estimate's e-mail, with the error's kind.
    void _safe_send_estimate_email(const Record& estimate);
    void send_estimate_email(const Record& estimate);
    void send_credit_note_email(const Record& credit_note);
    void send_receipt_email(const Record& receipt);

private:
    SalesLedgerContext& context;

    sales::SalesEmailContext sending(std::function<void(const QString&)> before_sending = {});
    void show_messages(const sales::SalesEmailOutcome& outcome);
};
