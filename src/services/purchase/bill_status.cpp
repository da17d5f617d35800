/*
 * Puts the purchase ledger's names on the status rules shared by the trade ledgers: each call
 * passes the purchase rule, and debit notes use the common test for counted notes. The figures
 * come from the database, while the rule itself needs only numbers.
 */
#include "services/purchase/bill_status.h"

#include "ledger/counted_notes.h"
#include "services/trade_ledgers/document_status.h"
#include "storage/money.h"

namespace purchase {

bool is_counted_debit_note(const QVariant& is_deleted, const QString& status)
{
    return is_counted_note(is_deleted, status);
}

QString counted_debit_note_condition(const QString& alias)
{
    return counted_note_condition(alias);
}

// Rounding removes the residue of double arithmetic: 0.30 less 0.10 less 0.20 leaves a tiny
// negative number, which becomes 0.00.
double BillSettlement::balance() const { return round_money(total - paid - debited); }

BillSettlement load_bill_settlement(DatabaseService& db, qint64 bill_id)
{
    const trade::DocumentFigures figures =
        trade::load_document_figures(db, trade::purchase_status_rule(), bill_id, std::nullopt);
    return {figures.total, figures.settled, figures.noted};
}

std::optional<QString> bill_status_for(double paid, double debited, double balance)
{
    return trade::document_status_for(trade::purchase_status_rule(), paid, debited, balance);
}

bool is_bill_settlement_status(const QString& status)
{
    return trade::is_settlement_status(trade::purchase_status_rule(), status);
}

std::optional<QString> update_bill_status(DatabaseService& db, qint64 bill_id, BillStatusRule rule,
                                          const QString& settled_date)
{
    Q_UNUSED(rule);
    return trade::update_document_status(db, trade::purchase_status_rule(), bill_id, settled_date, std::nullopt,
                                         QStringLiteral("Outstanding"));
}

}  // namespace purchase
