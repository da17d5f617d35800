#pragma once

#include <QString>
#include <QVector>

class CurrencyConverter;

// What an invoice still owes in the home currency: the one rule of the debtors reports and the
// invoice list's running total.
namespace sales {

// A counted credit note of an invoice, as stored.
struct CreditNoteAmount {
    double total = 0.0;
    QString currency;
};

// An invoice's figures in the home currency, unrounded, all at the invoice's posting rate.
struct InvoiceOutstanding {
    double rate = 1.0;
    double total = 0.0;
    double paid = 0.0;
    double credited = 0.0;
    double amount() const { return total - paid - credited; }
    // More than 0.01 left: the reports list the invoice.
    bool is_open() const;
};

// A credit note's total in the home currency: as it is in the home currency (or without one),
// at the invoice's rate in the invoice's currency, else at its own currency's rate of the
// invoice date (the invoice's rate when that currency has none).
double credit_note_in_home(CurrencyConverter& rates, const CreditNoteAmount& note, const QString& invoice_currency,
                           double invoice_rate, const QString& invoice_date);

// The outstanding amount rule: the total and the receipts' sum (their own currencies ignored)
// at the invoice's posting rate, less its counted credit notes by `credit_note_in_home`. An
// empty currency is the home currency; a stored rate of 0 counts as none.
InvoiceOutstanding invoice_outstanding(CurrencyConverter& rates, const QString& currency, double stored_rate,
                                       const QString& invoice_date, double total, double receipts,
                                       const QVector<CreditNoteAmount>& notes);

}  // namespace sales
