// The customer e-mails: the page's busy window and messages around the sales e-mail service.
#include "windows/sales_ledger/sales_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "net/email_service.h"
#include "services/sales/sales_email.h"
#include "services/shell/access_control.h"
#include "windows/trade_ledgers/sending_email_window.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace {

// Shows the messages one after another in the order the service put them; an empty list shows
// nothing.
void show_messages(QWidget* page, const sales::SalesEmailOutcome& outcome)
{
    for (const UserMessage& message : outcome.messages)
        show_user_message(page, message);
}

// The exception's class as the compiler names it ("std::runtime_error").
QString kind_of(const std::exception& error)
{
    // `error` is a reference to a polymorphic type, so typeid gives the class actually thrown and
    // not std::exception.
    const char* mangled = typeid(error).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Falls back to the raw name when demangling fails. The text is copied into the QString, so
    // the buffer can be released afterwards.
    const QString kind = QString::fromLatin1(status == 0 && readable ? readable : mangled);
    // __cxa_demangle allocates with malloc, hence free and not delete; after a failure the pointer
    // is null, which free accepts.
    std::free(readable);
    return kind;
}

}  // namespace

// Returns whether the e-mail was sent. `reason` may be null and is written only when the result is
// false, so after a success the caller's text is unchanged.
bool SalesLedgerPage::send_invoice_email(const Record& invoice, const Records& lines, const QString& company_name,
                                         QString* reason)
{
    // Sending a draft posts it.
    if (sales::is_draft_for_sending(invoice) && !ensure_can_modify()) {
        if (reason)
            *reason = access_control::read_only_text;
        return false;
    }
    SendingEmailWindow busy(this);
    // The callback holds `busy` by reference, so it must not be called once this function has
    // returned.
    const sales::SalesEmailOutcome outcome =
        sales::send_invoice_email({*db, *email_service, current_user_name(), [&](const QString& text) { busy.show(text); }},
                                  invoice, lines, company_name);
    // Closed before the messages, so that the busy window is not still open while the user answers
    // them.
    busy.close();
    show_messages(this, outcome);
    // Tested apart from `sent`: the list is reloaded whenever the document changed, even if the
    // e-mail then failed.
    if (outcome.document_changed)
        load_invoices();
    if (!outcome.sent && reason)
        *reason = outcome.reason;
    return outcome.sent;
}

// Stops a std::exception from send_estimate_email here and reports it on the console and in a
// dialog. Unwinding has destroyed that method's local busy window before the handler runs. Other
// exception types still pass through.
void SalesLedgerPage::_safe_send_estimate_email(const Record& estimate)
{
    try {
        send_estimate_email(estimate);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("FATAL ERROR in send_estimate_email: ") + kind_of(error) + QStringLiteral(": ") +
                       error_text(error));
        user_interaction().critical(this, QStringLiteral("Fatal Error"),
                                    QStringLiteral("The application encountered an error:\n\n") + kind_of(error) +
                                        QStringLiteral(": ") + error_text(error) +
                                        QStringLiteral("\n\nCheck console for details."));
    }
}

// Permission to modify is asked for only if the status would change, so an estimate whose status
// stays the same can be sent without it.
void SalesLedgerPage::send_estimate_email(const Record& estimate)
{
    // Sending makes the estimate "Sent".
    if (sales::estimate_send_changes_status(*db, estimate) && !ensure_can_modify())
        return;
    SendingEmailWindow busy(this);
    const sales::SalesEmailOutcome outcome = sales::send_estimate_email(
        {*db, *email_service, current_user_name(), [&](const QString& text) { busy.show(text); }}, estimate);
    busy.close();
    show_messages(this, outcome);
    if (outcome.document_changed)
        load_estimates();
}

void SalesLedgerPage::send_credit_note_email(const Record& credit_note)
{
    // The empty braces leave the progress callback unset, as no busy window is opened here. The
    // outcome is used for its messages only, and no list is reloaded.
    show_messages(this, sales::send_credit_note_email({*db, *email_service, current_user_name(), {}}, credit_note));
}

void SalesLedgerPage::send_statement_email(const Record& customer)
{
    // The transactions and sign come from the page's own state, so they must already belong to
    // `customer`. The PDF is written through a callback, which lets the service supply the path.
    show_messages(this, sales::send_statement_email({*db, *email_service, current_user_name(), {}}, customer,
                                                    statement_transactions, statement_sign,
                                                    [&](const QString& path) { _build_statement_pdf_to_path(customer, path); }));
}

void SalesLedgerPage::send_receipt_email(const Record& receipt)
{
    show_messages(this, sales::send_receipt_email({*db, *email_service, current_user_name(), {}}, receipt));
}
