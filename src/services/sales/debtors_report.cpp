/*
 * Supplies the sales side of the shared aged reports. A rule set carries the SQL conditions for
 * owed invoices and counted credit notes, together with two callbacks that work out an invoice's
 * outstanding amount and its posting rate. The three public functions build that rule set afresh
 * and pass it on with a date, so the aged list, the historic list and the control figure rest on
 * the same rules.
 */
#include "services/sales/debtors_report.h"

#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_outstanding.h"
#include "services/sales/invoice_status.h"
#include "services/trade_ledgers/aged_reports.h"

namespace sales {

namespace {

// Each credit note in its own currency (invoice_outstanding.h); listed above 0.01 only, so an
// overpaid invoice is left out.
std::optional<double> reported_outstanding(CurrencyConverter& rates, const trade::ReportedDocument& invoice,
                                           double received, const QVector<trade::ReportedNote>& notes)
{
    QVector<CreditNoteAmount> credit_notes;
    credit_notes.reserve(notes.size());
    for (const trade::ReportedNote& note : notes)
        credit_notes.append({note.total, note.currency});
    const InvoiceOutstanding figures = invoice_outstanding(rates, invoice.currency, invoice.stored_rate, invoice.date,
                                                           invoice.total, received, credit_notes);
    // An empty result, not 0.0, marks an invoice to leave out.
    if (!figures.is_open())
        return std::nullopt;
    return figures.amount();
}

double posting_rate(CurrencyConverter& rates, const trade::ReportedDocument& invoice)
{
    return invoice_posting_rate(rates, invoice.currency, invoice.stored_rate, invoice.date);
}

trade::AgedReportRules debtors_rules()
{
    // The conditions are built for the aliases "n" (notes) and "d" (documents), so they fit only
    // queries that name their tables that way.
    trade::AgedReportRules rules{trade::sales_ledger(), counted_credit_note_condition(QStringLiteral("n"))};
    rules.owed_document_condition = owed_invoice_condition(QStringLiteral("d"));
    rules.outstanding = reported_outstanding;
    rules.posting_rate = posting_rate;
    rules.unreadable_notes_text = QStringLiteral("Error reading credit notes for aging debtors: ");
    return rules;
}

}  // namespace

QVector<aging::AgedParty> load_aging_debtors(DatabaseService& db, const QDate& today)
{
    return trade::load_aged_report(db, debtors_rules(), today);
}

QVector<aging::HistoricDocument> load_historic_debtors(DatabaseService& db, const QString& as_of)
{
    return trade::load_historic_report(db, debtors_rules(), as_of);
}

double debtors_control_figure(DatabaseService& db, const QString& as_of)
{
    return trade::control_account_figure(db, debtors_rules(), as_of);
}

}  // namespace sales
