#pragma once

#include "services/trade_ledgers/document_list.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class DatabaseService;

// The Invoices tab's rules: the automatic posting before each load, the list with each invoice's
// balance and shown status, the search and filters, and the running totals of ticked documents.
namespace sales {

// How many unposted "Invoiced" invoices one load posts; the next load posts the next ones.
inline constexpr int auto_post_limit = 50;

struct AutoPostResult {
    int posted = 0;
    // Numbers of the unposted invoices left alone because their date lies in a closed period.
    QStringList locked;
    // Numbers of the invoices whose journal was refused (a line without a code and no 2045).
    QStringList refused;
};

// Writes the invoice journal of "Invoiced" invoices that no journal carries yet, at most `limit`
// of them in id order, each at its posting rate through `write_invoice_journal` (one transaction
// each). Nothing without a debtors account. Invoices dated in a closed period are skipped with a
// console "Warning:" line, and a refused journal is told on the console and skipped, so neither
// keeps the others waiting. Database errors reach the caller; journals written before stay.
AutoPostResult post_unposted_invoices(DatabaseService& db, int limit = auto_post_limit);
// The invoice list's loads run it once per opening of the file (repair_once_this_opening).
inline const QString invoice_posting_repair = QStringLiteral("sales invoice postings");

// How the Status cell is drawn.
using StatusTone = trade::StatusTone;
using ShownStatus = trade::ShownStatus;

// The status the list shows: "Draft/Unposted" for a draft no journal carries; a stored
// "Partially ..." status as stored; otherwise the status rule on the figures (the stored status
// when nothing is against the invoice); and "Overdue" in place of any status but the six of the
// rule when the due date ("YYYY-MM-DD") is before `today`.
ShownStatus shown_invoice_status(const QString& stored_status, bool posted, double balance, double credited,
                                 double received, const QString& due_date, const QDate& today);

// One row of the invoice list. Amounts are in the invoice's currency: `currency` is the
// invoice's, else the customer's, else the home currency; `received` and `noted` (counted credit
// notes) are at face value in that currency, other currencies through the home currency;
// `balance` is the total less both, to pennies.
using InvoiceListEntry = trade::DocumentListRow;

// Every invoice, archived ones too, newest invoice date first and then highest id first, with
// balances and shown statuses (against `today`). A fixed number of queries, whatever the number
// of invoices.
QVector<InvoiceListEntry> load_invoice_list(DatabaseService& db, const QDate& today = QDate::currentDate());

// The list with what the automatic posting writes once per opening of the file
// (post_unposted_invoices under repair_once_this_opening) written first. The posting's own search
// reads every invoice: it runs only when the list holds an "Invoiced" invoice that no journal
// carries, and the list is read again when it posted anything. A posting that fails is told on
// the console and the list still loads; its errors reach the caller.
QVector<InvoiceListEntry> load_invoice_list_after_posting(DatabaseService& db, const QDate& today = QDate::currentDate());
// The same for a list `entries` already read by load_invoice_list (on a reader of the same book):
// `entries` again, or the list read anew from `db` when the posting wrote anything.
QVector<InvoiceListEntry> post_after_invoice_list(DatabaseService& db, QVector<InvoiceListEntry> entries,
                                                  const QDate& today = QDate::currentDate());

using AmountCondition = trade::AmountCondition;
// The dates as typed, dd/mm/yyyy. The date range and the amount conditions apply only while
// filters are enabled; the search always does.
using InvoiceListFilter = trade::DocumentListFilter;

// The positions in `entries` that pass, by `trade::filter_document_list`: the dates only when
// both are complete valid dates (`typed_date_range`), the amounts only while filters are enabled.
QVector<int> filter_invoice_list(const QVector<InvoiceListEntry>& entries, const InvoiceListFilter& filter);

// The period the running total's ledger figures are taken for ("YYYY-MM-DD").
struct ReferencePeriod {
    QString from;
    QString to;
};

// The calendar year of `today`.
ReferencePeriod calendar_year_of(const QDate& today);

// The running total of ticked invoices, in the home currency.
struct InvoiceSelectionTotals {
    // The ticked ids; zero rows read means nothing to show.
    int count = 0;
    int rows_read = 0;
    double gross = 0.0;
    double balance = 0.0;
    double credit_notes = 0.0;
    double paid = 0.0;
    // Posted invoices less their posted credit notes.
    double net_turnover = 0.0;
    // Income of the period and the debtors balance at its end, from the trial balance.
    double revenue = 0.0;
    double debtors = 0.0;
    // Net of the drafts no journal carries.
    double draft = 0.0;
};

// Invoices at their stored rate (or the newest rate on or before their date when that is 1.0),
// receipts at the invoice's rate, counted credit notes at the invoice's rate when in its
// currency, else at their own currency's rate of the invoice date. Database errors reading the
// ticked invoices reach the caller; the rest is told on the console and counts 0.
InvoiceSelectionTotals invoice_selection_totals(DatabaseService& db, const QSet<qint64>& invoice_ids,
                                                const ReferencePeriod& period);

// The strip's lines, amounts after the home currency's `symbol`.
QString invoice_selection_text(const InvoiceSelectionTotals& totals, const QString& symbol, const QString& home_code);

// Ticked credit notes (their currency, else the customer's, else home) or selected estimates
// (the same, with the estimate date) at the newest rate on or before their date: the count of
// ids and the sum in the home currency.
struct DocumentSelectionTotal {
    int count = 0;
    double total = 0.0;
};
DocumentSelectionTotal credit_note_selection_total(DatabaseService& db, const QSet<qint64>& credit_note_ids);
DocumentSelectionTotal estimate_selection_total(DatabaseService& db, const QSet<qint64>& estimate_ids);

}  // namespace sales
