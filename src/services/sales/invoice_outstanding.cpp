/*
 * Brings an invoice's total, receipts and counted credit notes to the home currency, so that they
 * can be set against each other.
 */
#include "services/sales/invoice_outstanding.h"

#include "core/rounding.h"
#include "ledger/currency_converter.h"
#include "services/sales/invoice_journal.h"

namespace sales {

bool InvoiceOutstanding::is_open() const { return !is_settled_balance(amount()); }

double credit_note_in_home(CurrencyConverter& rates, const CreditNoteAmount& note, const QString& invoice_currency,
                           double invoice_rate, const QString& invoice_date)
{
    if (rates.is_home(note.currency))
        return note.total;
    // The note's currency is matched without regard to case, so "eur" on a note and "EUR" on the
    // invoice share the invoice's rate.
    if (note.currency.compare(invoice_currency.trimmed(), Qt::CaseInsensitive) == 0)
        return note.total * invoice_rate;
    return note.total * rates.rate(note.currency, invoice_date).value_or(invoice_rate);
}

InvoiceOutstanding invoice_outstanding(CurrencyConverter& rates, const QString& currency, double stored_rate,
                                       const QString& invoice_date, double total, double receipts,
                                       const QVector<CreditNoteAmount>& notes)
{
    InvoiceOutstanding figures;
    figures.rate = invoice_posting_rate(rates, currency, stored_rate, invoice_date);
    figures.total = total * figures.rate;
    figures.paid = receipts * figures.rate;
    // At a rate of 0.8, a total of 1000, receipts of 300 and a note of 100 in the invoice's
    // currency give 800, 240 and 80, leaving 480 outstanding.
    for (const CreditNoteAmount& note : notes)
        figures.credited += credit_note_in_home(rates, note, currency, figures.rate, invoice_date);
    return figures;
}

}  // namespace sales
