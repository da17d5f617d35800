// The customer statement: the sales page's names over the shared party statement
// (windows/trade_ledgers/party_statement.h), with the customer's documents in the home currency.
#include "windows/sales_ledger/customer_statement_view.h"

#include "documents/user_interaction.h"
#include "services/sales/customer_statement.h"
#include "services/sales/sales_email.h"
#include "storage/money.h"
#include "windows/base_page.h"
#include "windows/sales_ledger/sales_ledger_context.h"
#include "windows/trade_ledgers/party_statement.h"

// Connects the customer statement to the PartyStatement shared by the ledgers and sends it by
// e-mail. Each forwarding method builds a temporary PartyStatement from the sales wording, the
// context's page and this view's dialog, rows, filled flag and sign, so the view is where state
// lasts between calls. Showing passes in callbacks that fetch, give the sign and send the e-mail.
// The e-mail reads the stored rows and sign directly, so it depends on an earlier fill.
PartyStatement CustomerStatementView::shared()
{
    return {sales_party_statement(), context.page(), {dialog, rows, filled, sign}};
}

QVector<statement::StatementEntry> CustomerStatementView::fetch_transactions(const Record& customer,
                                                                             const std::optional<QString>& from_date,
                                                                             const std::optional<QString>& to_date)
{
    // The id is the only field read from the record, and one without it asks for customer 0.
    return sales::_fetch_customer_statement_transactions(
        context.database(), customer.value(QStringLiteral("id")).toLongLong(), from_date, to_date);
}

void CustomerStatementView::fill(const QVector<statement::StatementEntry>& transactions)
{
    shared().fill(transactions);
}

void CustomerStatementView::filter() { shared().filter(); }

void CustomerStatementView::show(const Record& customer, const QString& from_date_prefill,
                                 const QString& to_date_prefill)
{
    // The callbacks copy the customer but capture `this`, so the view has to outlive the statement
    // it shows.
    shared().show(customer, from_date_prefill, to_date_prefill,
                  {[this, customer](const std::optional<QString>& from, const std::optional<QString>& to) {
                       return fetch_transactions(customer, from, to);
                   },
                   [this] { return home_currency_symbol(context.database()); },
                   [this, customer] { send_email(customer); }});
}

void CustomerStatementView::export_csv(const Record& customer) { shared().export_csv(customer); }

void CustomerStatementView::build_pdf(const Record& customer, const QString& path)
{
    shared().build_pdf(customer, path);
}

void CustomerStatementView::export_pdf(const Record& customer) { shared().export_pdf(customer); }

void CustomerStatementView::send_email(const Record& customer)
{
    BasePage& page = context.page();
    // Sends the rows and sign of the last fill without fetching again, so the customer passed in
    // must be the one that fill was for. The PDF is made through the callback, at a path the
    // service supplies.
    const sales::SalesEmailOutcome outcome =
        sales::send_statement_email({context.database(), context.email(), page.current_user_name(), {}}, customer,
                                    rows, sign, [&](const QString& path) { build_pdf(customer, path); });
    // The service returns its messages instead of showing them; they appear here in the order
    // given, over the page and not the statement dialog.
    for (const UserMessage& message : outcome.messages)
        show_user_message(&page, message);
}
