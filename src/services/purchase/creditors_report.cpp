#include "services/purchase/creditors_report.h"

#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "services/trade_ledgers/aged_reports.h"

#include <cmath>

namespace purchase {

namespace {

// The debit notes summed in the bill's currency, then all at the bill's posting rate (as Trade
// Creditors holds it); listed above 0.01 either way, on the converted amount with all its
// decimals, so an overpaid bill lowers the sums.
std::optional<double> reported_outstanding(CurrencyConverter& rates, const trade::ReportedDocument& bill, double paid,
                                           const QVector<trade::ReportedNote>& notes)
{
    double noted = 0.0;
    for (const trade::ReportedNote& note : notes)
        noted += note.total;
    const double rate = bill_posting_rate(rates, bill.currency, bill.stored_rate, bill.date);
    const double outstanding = (bill.total - paid - noted) * rate;
    if (std::abs(outstanding) <= 0.01)
        return std::nullopt;
    return outstanding;
}

trade::AgedReportRules creditors_rules()
{
    trade::AgedReportRules rules{trade::purchase_ledger(), counted_debit_note_condition(QStringLiteral("n"))};
    rules.outstanding = reported_outstanding;
    rules.on_account_at_own_rate = true;
    rules.aged_tells_unreadable_due_date = true;
    rules.historic_days_never_negative = true;
    return rules;
}

}  // namespace

QVector<aging::AgedParty> load_aging_creditors(DatabaseService& db, const QDate& today)
{
    return trade::load_aged_report(db, creditors_rules(), today);
}

QVector<aging::HistoricDocument> load_historic_creditors(DatabaseService& db, const QString& as_of)
{
    return trade::load_historic_report(db, creditors_rules(), as_of);
}

}  // namespace purchase
