// The customer statement: the sales page's names over the shared party statement
// (windows/trade_ledgers/party_statement.h), with the customer's documents in the home currency.
#include "windows/sales_ledger/sales_ledger_page.h"

#include "services/sales/customer_statement.h"
#include "storage/money.h"
#include "windows/trade_ledgers/party_statement.h"

// Carries out the sales page's statement methods by handing them to the shared PartyStatement. A
// new PartyStatement is built for each call from the sales wording, the page and the page's four
// statement members: the dialog pointer, the rows, the filled flag and the sign. What has to last
// between opening, filtering and exporting therefore belongs in those members and not in the
// temporary object. Fetching and the date parsing go straight to the services.
PartyStatement SalesLedgerPage::_customer_statement()
{
    return {sales_party_statement(), *this,
            {customer_statement, statement_transactions, statement_filled, statement_sign}};
}

std::optional<QString> SalesLedgerPage::_parse_statement_date_uk(const QString& text)
{
    return statement::parse_statement_date_uk(text);
}

statement::DateRange SalesLedgerPage::_parse_statement_date_range(const QString& from_text, const QString& to_text)
{
    return statement::parse_statement_date_range(from_text, to_text);
}

QVector<statement::StatementEntry> SalesLedgerPage::_fetch_customer_statement_transactions(
    const Record& customer, const std::optional<QString>& from_date, const std::optional<QString>& to_date)
{
    // Only the id is taken from the record; a record without one asks for customer 0. Either date
    // may be an empty optional and is passed on as it is.
    return sales::_fetch_customer_statement_transactions(*db, customer.value(QStringLiteral("id")).toLongLong(),
                                                         from_date, to_date);
}

void SalesLedgerPage::_fill_statement_table(const QVector<statement::StatementEntry>& transactions)
{
    _customer_statement().fill(transactions);
}

void SalesLedgerPage::filter_statement_table() { _customer_statement().filter(); }

void SalesLedgerPage::show_customer_statement(const Record& customer, const QString& from_date_prefill,
                                              const QString& to_date_prefill)
{
    // The customer side goes in as three callbacks: the fetch for a date range, the currency sign
    // and the e-mail. The fetch and the e-mail hold their own copy of the customer, so they do not
    // depend on the caller's record.
    _customer_statement().show(
        customer, from_date_prefill, to_date_prefill,
        {[this, customer](const std::optional<QString>& from, const std::optional<QString>& to) {
             return _fetch_customer_statement_transactions(customer, from, to);
         },
         [this] { return home_currency_symbol(*db); }, [this, customer] { send_statement_email(customer); }});
}

void SalesLedgerPage::export_statement_csv(const Record& customer) { _customer_statement().export_csv(customer); }

void SalesLedgerPage::_build_statement_pdf_to_path(const Record& customer, const QString& path)
{
    _customer_statement().build_pdf(customer, path);
}

void SalesLedgerPage::export_statement_pdf(const Record& customer) { _customer_statement().export_pdf(customer); }
