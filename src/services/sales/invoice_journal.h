#pragma once

#include "services/trade_ledgers/document_journal.h"
#include "storage/sqlite_connection.h"

#include <QString>
#include <QVariant>

class CurrencyConverter;
class DatabaseService;
class ExchangeRateService;

// The invoice journal: the trade document journal (trade_ledgers/document_journal.h) of the sales
// ledger. Every path that posts an invoice (saving, marking as sent, the list's automatic
// posting, receipts, e-mail, estimate conversion) writes it through `write_invoice_journal`.
namespace sales {

using trade::PostingError;
using trade::suspense_account;

// The `sales_invoices` row; throws DatabaseError when there is none.
Record load_invoice_row(DatabaseService& db, qint64 invoice_id);

// An invoice is posted when a journal carries its number as reference.
bool is_invoice_posted(DatabaseService& db, const QString& invoice_number);

// Whether a customer owes an invoice: every invoice but a draft (stored status "Draft",
// "Draft/Unposted" or none) that no journal posts. Such a draft was never sent and never reached
// Trade Debtors, so the debtors reports, the statement and the verification leave it out and
// agree with the ledger; an archived or posted invoice is owed whatever its status. As an SQL
// condition on the `sales_invoices` row called `alias`.
QString owed_invoice_condition(const QString& alias);

// The rate an invoice is posted at, in home-currency units per invoice-currency unit: 1.0 for
// the home currency; else the stored rate, and when there is none (empty, zero, or exactly 1.0)
// the newest stored rate of the currency on or before the invoice date. With a rate service the
// exchange-rate web service is asked as a last resort (a failure is printed with `fetch_warning`
// before it); without one, 1.0.
double invoice_posting_rate(DatabaseService& db, const QString& currency, const QVariant& stored_rate,
                            const QString& invoice_date, ExchangeRateService* rate_service = nullptr,
                            const QString& fetch_warning = QString());
// The same rule from rates read once, for work over many invoices; never asks the web service.
// `stored_rate` 0 stands for none.
double invoice_posting_rate(CurrencyConverter& rates, const QString& currency, double stored_rate,
                            const QString& invoice_date);

using InvoiceJournalResult = trade::DocumentJournalResult;

// Replaces the invoice's journal at `rate` (write_document_journal): Dr debtors the total, Cr
// each group of lines by account code its sum ("Revenue: {number}", a null code and an empty one
// each to 2045 " [Suspense]"), "[System] Sales Invoice {number}"; `rate` is stored with the
// invoice. Nothing without a debtors account; PostingError, changing nothing, when a line without
// a code needs 2045 and the chart lacks it.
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
