/*
 * Builds SQL that finds ids by a case-insensitive prefix through plain comparisons on the column.
 * It first expands the prefix into its upper and lower case spellings, then writes one range per
 * spelling and joins them.
 */
#include "storage/prefix_ranges.h"

#include <QStringList>

namespace {

bool is_ascii_letter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

QString quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

}  // namespace

QString ids_beginning_with(const QString& table, const QString& column, const QString& prefix)
{
    QStringList spellings{QString()};
    // Each ASCII letter doubles the list, so keep prefixes short: "RC-" gives 4 spellings, "RCP"
    // gives 8.
    for (const QChar c : prefix) {
        QStringList longer;
        for (const QString& start : qAsConst(spellings)) {
            if (is_ascii_letter(c)) {
                longer << start + c.toUpper() << start + c.toLower();
            } else {
                longer << start + c;
            }
        }
        spellings = longer;
    }
    QStringList ranges;
    for (const QString& spelling : qAsConst(spellings)) {
        // Every text beginning with the spelling sorts from it up to the spelling with its last
        // character one higher.
        QString after = spelling;
        // "RCP" becomes the range from 'RCP' up to but not including 'RCQ'. An empty prefix has no
        // last character, so its range gets no upper bound.
        if (!after.isEmpty())
            after[after.size() - 1] = QChar(after.at(after.size() - 1).unicode() + 1);
        QString range = QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE ") + column +
                        QStringLiteral(" >= ") + quoted(spelling);
        if (!after.isEmpty())
            range += QStringLiteral(" AND ") + column + QStringLiteral(" < ") + quoted(after);
        ranges << range;
    }
    // The spellings have equal length and differ, so no text falls in two ranges and UNION ALL
    // repeats no row.
    return ranges.join(QStringLiteral(" UNION ALL "));
}
