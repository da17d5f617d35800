/*
 * Narrows a list of invoices or bills to the positions of the rows that pass a text search, a date
 * range and two amount conditions. The rows are neither copied nor reordered, so a returned
 * position is good only for the same unchanged vector.
 */
#include "services/trade_ledgers/document_list.h"

#include <cmath>

namespace trade {

namespace {

bool passes(const AmountCondition& condition, double amount)
{
    // A value of 0 or less switches the condition off, so "= 0" keeps all rows instead of finding
    // cleared documents.
    if (!condition.enabled || condition.value <= 0.0)
        return true;
    if (condition.op == QLatin1String("="))
        return std::abs(amount - condition.value) < 0.01;
    if (condition.op == QLatin1String(">"))
        return amount > condition.value;
    if (condition.op == QLatin1String("<"))
        return amount < condition.value;
    return true;
}

bool contains_text(const QString& field, const QString& needle)
{
    // The needle must already be in lower case; the field alone is lowered here.
    return !field.isEmpty() && field.toLower().contains(needle);
}

}  // namespace

QVector<int> filter_document_list(const QVector<DocumentListRow>& rows, const QString& search,
                                  const std::optional<DateRange>& dates, const AmountCondition& total,
                                  const AmountCondition& balance)
{
    const QString needle = search.trimmed().toLower();
    QVector<int> kept;
    kept.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const DocumentListRow& row = rows.at(i);
        if (!needle.isEmpty() && !contains_text(row.number, needle) && !contains_text(row.party_name, needle) &&
            !contains_text(row.party_code, needle) && !contains_text(row.date, needle) &&
            !contains_text(row.reference, needle))
            continue;
        // Comparing text orders the dates because they are stored year first.
        if (dates && (row.date < dates->first || row.date > dates->second))
            continue;
        if (!passes(total, row.total) || !passes(balance, row.balance))
            continue;
        kept.append(i);
    }
    return kept;
}

}  // namespace trade
