/*
 * Puts sales names on the settlement code that the trade ledgers share. The status functions pass
 * trade::sales_status_rule() on, and the credit note tests go to the ledger's counted-note rule,
 * so neither status texts nor thresholds are decided here. An invoice's figures are loaded from
 * the database, and its balance is worked out from them on demand.
 */
#include "services/sales/invoice_status.h"

#include "ledger/counted_notes.h"
#include "services/trade_ledgers/document_status.h"
#include "storage/money.h"

namespace sales {

bool is_counted_credit_note(const QVariant& is_deleted, const QString& status)
{
    return is_counted_note(is_deleted, status);
}

QString counted_credit_note_condition(const QString& alias, std::optional<qint64> also_counted)
{
    return counted_note_condition(alias, also_counted);
}

double InvoiceSettlement::balance() const { return round_money(total - received - credited); }

InvoiceSettlement load_invoice_settlement(DatabaseService& db, qint64 invoice_id, std::optional<qint64> counting_note)
{
    const trade::DocumentFigures figures =
        trade::load_document_figures(db, trade::sales_status_rule(), invoice_id, counting_note);
    // Filled by position: `settled` becomes `received` and `noted` becomes `credited`, so this
    // order has to follow the struct's fields.
    return {figures.total, figures.settled, figures.noted};
}

std::optional<QString> settled_invoice_status_for(double received, double credited, double balance)
{
    return trade::settled_document_status_for(trade::sales_status_rule(), received, credited, balance);
}

std::optional<QString> invoice_status_for(double received, double credited, double balance)
{
    return trade::document_status_for(trade::sales_status_rule(), received, credited, balance);
}

bool is_settlement_status(const QString& status) { return trade::is_settlement_status(trade::sales_status_rule(), status); }

std::optional<QString> update_invoice_status(DatabaseService& db, qint64 invoice_id, InvoiceStatusRule rule,
                                             const QString& settled_date, std::optional<qint64> counting_note,
                                             const QString& open_status)
{
    Q_UNUSED(rule);
    return trade::update_document_status(db, trade::sales_status_rule(), invoice_id, settled_date, counting_note,
                                         open_status);
}

}  // namespace sales
