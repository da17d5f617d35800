/*
 * Decides whether a note counts, once on values already read and once as SQL text, so the two must
 * change together.
 */
#include "ledger/counted_notes.h"

bool is_counted_note(const QVariant& is_deleted, const QString& status)
{
    const bool deleted = !is_deleted.isNull() && !is_deleted.toString().isEmpty() && is_deleted.toInt() != 0;
    return !deleted && status != QLatin1String("Draft") && status != QLatin1String("Reversed");
}

QString counted_note_condition(const QString& alias, std::optional<qint64> also_counted)
{
    const QString not_deleted = QStringLiteral("IFNULL(%1.is_deleted, 0) IN (0, '')").arg(alias);
    QString counted_status = QStringLiteral("IFNULL(%1.status, '') NOT IN ('Draft', 'Reversed')").arg(alias);
    // The brackets matter: AND binds tighter than OR, so without them the id match alone would let
    // a deleted note count.
    if (also_counted)
        counted_status = QStringLiteral("(%1 OR %2.id = %3)").arg(counted_status, alias).arg(*also_counted);
    return QStringLiteral("(") + not_deleted + QStringLiteral(" AND ") + counted_status + QStringLiteral(")");
}
