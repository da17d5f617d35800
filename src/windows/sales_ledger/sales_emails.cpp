// The customer e-mails: the page's busy window and messages around the sales e-mail service.
#include "windows/sales_ledger/sales_emails.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/shell/access_control.h"
#include "windows/base_page.h"
#include "windows/sales_ledger/sales_ledger_context.h"
#include "windows/trade_ledgers/sending_email_window.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace {

// The exception's class as the compiler names it ("std::runtime_error").
QString kind_of(const std::exception& error)
{
    // typeid looks through the reference to the thrown object's own class, so a std::runtime_error
    // is not reported as plain std::exception.
    const char* mangled = typeid(error).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Both conditions guard against a failed demangling, in which case the mangled name is used.
    // fromLatin1 copies the characters, so `kind` does not depend on the buffer.
    const QString kind = QString::fromLatin1(status == 0 && readable ? readable : mangled);
    // The buffer came from malloc inside __cxa_demangle and belongs to this function; freeing null
    // does nothing.
    std::free(readable);
    return kind;
}

}  // namespace

// Gathers what each send needs from the shared context, reading it anew for every call, the
// current user's name included. Without a callback `before_sending` is empty, which the
// credit-note and receipt sends rely on.
sales::SalesEmailContext SalesEmails::sending(std::function<void(const QString&)> before_sending)
{
    return {context.database(), context.email(), context.page().current_user_name(), std::move(before_sending)};
}

void SalesEmails::show_messages(const sales::SalesEmailOutcome& outcome)
{
    for (const UserMessage& message : outcome.messages)
        show_user_message(&context.page(), message);
}

// A false result covers both a refused permission and a failed send; `reason`, when given, tells
// them apart. Nothing is written to it on success.
bool SalesEmails::send_invoice_email(const Record& invoice, const Records& lines, const QString& company_name,
                                     QString* reason)
{
    // The page serves as the permission check and as the parent of the busy window.
    BasePage& page = context.page();
    // Sending a draft posts it.
    if (sales::is_draft_for_sending(invoice) && !page.ensure_can_modify()) {
        if (reason)
            *reason = access_control::read_only_text;
        return false;
    }
    SendingEmailWindow busy(&page);
    // The lambda refers to the local `busy`, so it is valid only during this call. The text it
    // receives is chosen by the service.
    const sales::SalesEmailOutcome outcome = sales::send_invoice_email(
        sending([&](const QString& text) { busy.show(text); }), invoice, lines, company_name);
    // The busy window goes first, so the messages that follow are not shown alongside it.
    busy.close();
    show_messages(outcome);
    // A draft can be posted although its e-mail fails, so the reload depends on the document
    // having changed and not on `sent`.
    if (outcome.document_changed)
        context.load_invoices();
    if (!outcome.sent && reason)
        *reason = outcome.reason;
    return outcome.sent;
}

// For callers that cannot let an exception escape: the failure is printed and shown with its class
// name, and control returns normally. Only std::exception and its subclasses are caught.
void SalesEmails::_safe_send_estimate_email(const Record& estimate)
{
    try {
        send_estimate_email(estimate);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("FATAL ERROR in send_estimate_email: ") + kind_of(error) + QStringLiteral(": ") +
                       error_text(error));
        user_interaction().critical(&context.page(), QStringLiteral("Fatal Error"),
                                    QStringLiteral("The application encountered an error:\n\n") + kind_of(error) +
                                        QStringLiteral(": ") + error_text(error) +
                                        QStringLiteral("\n\nCheck console for details."));
    }
}

// The status test comes first, so ensure_can_modify is not called when sending would leave the
// status alone. On a refusal the method returns before the busy window exists and before anything
// is sent.
void SalesEmails::send_estimate_email(const Record& estimate)
{
    BasePage& page = context.page();
    // Sending makes the estimate "Sent".
    if (sales::estimate_send_changes_status(context.database(), estimate) && !page.ensure_can_modify())
        return;
    SendingEmailWindow busy(&page);
    const sales::SalesEmailOutcome outcome =
        sales::send_estimate_email(sending([&](const QString& text) { busy.show(text); }), estimate);
    busy.close();
    show_messages(outcome);
    // Reloads after the messages are dismissed, and only if the service reports a change, so a
    // send that altered nothing leaves the list alone.
    if (outcome.document_changed)
        context.load_estimates();
}

void SalesEmails::send_credit_note_email(const Record& credit_note)
{
    // Sends without a busy window or permission check and discards everything in the outcome but
    // its messages.
    show_messages(sales::send_credit_note_email(sending(), credit_note));
}

void SalesEmails::send_receipt_email(const Record& receipt)
{
    show_messages(sales::send_receipt_email(sending(), receipt));
}
