#pragma once

#include "storage/sqlite_connection.h"

#include <QString>
#include <QVariant>

#include <stdexcept>

class CurrencyConverter;
class DatabaseService;
class ExchangeRateService;

// The invoice journal: the one system journal that posts a sales invoice to the general
// ledger. Every path that posts an invoice (saving, marking as sent, the list's automatic
// posting, receipts, e-mail, estimate conversion) writes it through `write_invoice_journal`,
// so the invoice's stored rate is always the rate its journal was posted at and whatever
// clears the invoice later clears at that rate.
namespace sales {

// The account lines without an account code are credited to.
inline const QString suspense_account = QStringLiteral("2045");

// A posting refused before anything was written; the text is for the user.
class PostingError : public std::runtime_error {
public:
    explicit PostingError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The `sales_invoices` row; throws DatabaseError when there is none.
Record load_invoice_row(DatabaseService& db, qint64 invoice_id);

// An invoice is posted when a journal carries its number as reference.
bool is_invoice_posted(DatabaseService& db, const QString& invoice_number);

// The rate an invoice is posted at, in home-currency units per invoice-currency unit: 1.0 for
// the home currency; else the stored rate (an empty or zero rate counts as 1.0), and when that is
// exactly 1.0 the newest stored rate of the currency on or before the invoice date. With a rate
// service the exchange-rate web service is asked as a last resort (a failure is printed with
// `fetch_warning` before it); without one, 1.0.
double invoice_posting_rate(DatabaseService& db, const QString& currency, const QVariant& stored_rate,
                            const QString& invoice_date, ExchangeRateService* rate_service = nullptr,
                            const QString& fetch_warning = QString());
// The same rule from rates read once, for work over many invoices; never asks the web service.
// `stored_rate` 0 stands for none; an empty invoice date finds no dated rate.
double invoice_posting_rate(CurrencyConverter& rates, const QString& currency, double stored_rate,
                            const QString& invoice_date);

struct InvoiceJournalResult {
    // False when the book has no debtors account: then no journal is written.
    bool written = false;
    qint64 journal_id = 0;
    double rate = 1.0;
};

// Replaces the invoice's journal, in one transaction: every journal carrying its number goes;
// with a debtors account a new one is written, dated on the invoice date (today when it has
// none): Dr debtors the total, Cr each group of lines by account code its sum (lines without a
// code to 2045 "[Suspense]"), all times `rate` for a foreign invoice and unrounded; and `rate` is
// stored as the invoice's exchange rate. Refuses with PostingError, changing nothing, when a
// line without a code needs 2045 and the chart lacks it. Database errors throw.
InvoiceJournalResult write_invoice_journal(DatabaseService& db, qint64 invoice_id, double rate);

// Posts an invoice nothing has posted yet, before money or a credit note clears it, as a receipt
// does: its journal at its posting rate, and a "Draft" becomes "Invoiced". Nothing without a
// debtors account. PostingError, before anything is written, when the invoice still to be posted
// is dated in a closed period. Writes in the caller's transaction.
void post_invoice_before_clearing(DatabaseService& db, qint64 invoice_id);

// The invoice's rate as its journal stands: `invoice_posting_rate` of its stored columns.
double posted_invoice_rate(DatabaseService& db, const Record& invoice);

// Sets the debtors lines of the journals that clear a posted invoice (its receipts' and its
// counted credit notes' journals, by date, receipts first on a day) by the rule of
// ledger/document_clearing.h, so that Trade Debtors holds exactly the invoice's open balance at
// its posting rate. Every path that changes the invoice or what clears it calls this last, in
// its own transaction. Throws DatabaseError when a difference has no exchange account.
void align_invoice_clearings(DatabaseService& db, qint64 invoice_id);

}  // namespace sales
