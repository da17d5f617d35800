/*
 * Works out which status an invoice or bill has earned from the money set against it, and stores
 * that status with the paid date. The update loads total, settlements and counted notes in one
 * query, turns them into a status through the rule, and falls back to the caller's open status
 * when nothing stands against the document any more. A rule object carries the ledger's table
 * names and its own wording, so the same functions serve both ledgers.
 */
#include "services/trade_ledgers/document_status.h"

#include "ledger/counted_notes.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QStringList>

namespace trade {

namespace {

// Negative sums count as nothing, as do amounts too small to matter.
bool is_some(double amount) { return amount > 0.0 && !is_negligible_amount(amount); }

// Settlement and note rows name their document by the key its lines use ("invoice_id").
const QString& document_key(const DocumentStatusRule& rule) { return rule.ledger.document.lines_key; }

}  // namespace

// Built on the first call and kept for the whole run, so callers may hold the reference.
const DocumentStatusRule& sales_status_rule()
{
    static const DocumentStatusRule rule{sales_ledger(), QStringLiteral("Paid/CN"), QStringLiteral("Credited"),
                                         QStringLiteral("Partially Paid/CN")};
    return rule;
}

const DocumentStatusRule& purchase_status_rule()
{
    static const DocumentStatusRule rule{purchase_ledger(), QStringLiteral("Paid/DN"),
                                         QStringLiteral("Debit Note Applied"), QStringLiteral("Partially Paid/DN")};
    return rule;
}

// Rounding drops the tiny remainders of floating-point subtraction before the balance is judged
// settled or open.
double DocumentFigures::balance() const { return round_money(total - settled - noted); }

DocumentFigures load_document_figures(DatabaseService& db, const DocumentStatusRule& rule, qint64 document_id,
                                      std::optional<qint64> counting_note)
{
    // Table and column names are the ledger's own, never input.
    const TradeLedger& l = rule.ledger;
    // The two sums are separate subqueries because joining both tables would multiply rows: two
    // payments and two notes would make four rows and double both sums. IFNULL gives 0 for a
    // document with nothing against it.
    const Records rows = db.query(
        QStringLiteral("SELECT d.total, "
                       "(SELECT IFNULL(SUM(s.amount), 0) FROM %1 s WHERE s.%3 = d.id) AS settled, "
                       "(SELECT IFNULL(SUM(n.total), 0) FROM %2 n WHERE n.%3 = d.id AND ")
                .arg(l.settlement.table, l.note.table, document_key(rule)) +
            counted_note_condition(QStringLiteral("n"), counting_note) +
            QStringLiteral(") AS noted FROM %1 d WHERE d.id = ?").arg(l.document.table),
        {document_id});
    if (rows.isEmpty())
        throw DatabaseError(l.document.noun + QLatin1Char(' ') + QString::number(document_id) +
                            QStringLiteral(" not found."));
    const Record& row = rows.first();
    return {row.value(QStringLiteral("total")).toDouble(), row.value(QStringLiteral("settled")).toDouble(),
            row.value(QStringLiteral("noted")).toDouble()};
}

std::optional<QString> settled_document_status_for(const DocumentStatusRule& rule, double settled, double noted,
                                                   double balance)
{
    // A document with a total of 0 and nothing against it has a balance of 0, so it passes this
    // test and ends as "Paid".
    if (!is_settled_balance(balance))
        return std::nullopt;
    if (is_some(settled) && is_some(noted))
        return rule.settled_with_note;
    if (is_some(noted))
        return rule.settled_by_note;
    return QStringLiteral("Paid");
}

std::optional<QString> document_status_for(const DocumentStatusRule& rule, double settled, double noted,
                                           double balance)
{
    if (is_settled_balance(balance))
        return settled_document_status_for(rule, settled, noted, balance);
    // The test for both kinds must come before the single ones, which would otherwise catch it.
    // With a total of 100, 30 settled and 20 noted, the balance is 50 and this case applies.
    if (is_some(settled) && is_some(noted))
        return rule.part_settled_with_note;
    if (is_some(noted))
        return QStringLiteral("Partially Credited");
    if (is_some(settled))
        return QStringLiteral("Partially Paid");
    return std::nullopt;
}

// Tells a status this rule gave from one set elsewhere, which an update must leave alone. A status
// added to `document_status_for` has to be added here too, or a document would keep it after its
// last settlement was removed.
bool is_settlement_status(const DocumentStatusRule& rule, const QString& status)
{
    return QStringList{QStringLiteral("Paid"),
                       rule.settled_by_note,
                       rule.settled_with_note,
                       QStringLiteral("Partially Paid"),
                       QStringLiteral("Partially Credited"),
                       rule.part_settled_with_note}
        .contains(status);
}

std::optional<QString> update_document_status(DatabaseService& db, const DocumentStatusRule& rule, qint64 document_id,
                                              const QString& settled_date, std::optional<qint64> counting_note,
                                              const QString& open_status)
{
    const TradeLedger& l = rule.ledger;
    const DocumentFigures figures = load_document_figures(db, rule, document_id, counting_note);
    std::optional<QString> status = document_status_for(rule, figures.settled, figures.noted, figures.balance());
    // No status means an open balance with nothing against it, for example after the one payment
    // was deleted. The stored status then decides whether the document reopens or stays untouched.
    if (!status) {
        const Records stored = db.query(
            QStringLiteral("SELECT IFNULL(status, '') AS status FROM %1 WHERE id = ?").arg(l.document.table),
            {document_id});
        if (!stored.isEmpty() && is_settlement_status(rule, stored.first().value(QStringLiteral("status")).toString()))
            status = open_status;
    }
    if (!status)
        return std::nullopt;
    // A settled balance always gets its status from the rule, so the open status filled in above
    // belongs to an open balance and goes to the other branch, which clears the paid date.
    if (is_settled_balance(figures.balance()) && *status != open_status) {
        // Without a day given, the day of the last settlement or note against the document.
        const QString last =
            db.query(QStringLiteral("SELECT MAX(d) AS d FROM (SELECT %1 AS d FROM %2 WHERE %3 = ?1 UNION ALL SELECT %4 "
                                    "FROM %5 n WHERE n.%3 = ?1 AND ")
                             .arg(l.settlement.date_column, l.settlement.table, document_key(rule), l.note.date_column,
                                  l.note.table) +
                         counted_note_condition(QStringLiteral("n"), counting_note) + QStringLiteral(")"),
                     {document_id})
                .first()
                .value(QStringLiteral("d"))
                .toString();
        // NULLIF turns an empty day into NULL so that COALESCE moves on to the next choice. With
        // no day given, a stored 2024-03-05 stays even when the last payment is dated 2024-04-01.
        db.execute(QStringLiteral("UPDATE %1 SET status = ?, paid_date = COALESCE(NULLIF(?, ''), paid_date, "
                                  "NULLIF(?, '')), updated_at = CURRENT_TIMESTAMP WHERE id = ?")
                       .arg(l.document.table),
                   {*status, settled_date, last, document_id});
    } else {
        db.execute(QStringLiteral("UPDATE %1 SET status = ?, paid_date = NULL, updated_at = CURRENT_TIMESTAMP "
                                  "WHERE id = ?")
                       .arg(l.document.table),
                   {*status, document_id});
    }
    return status;
}

}  // namespace trade
