/*
 * Shortens lists to fit a message: both functions keep the leading items and state how many were
 * left out.
 */
#include "core/message_lists.h"

QString bulleted_list(const QStringList& items, int listed)
{
    QStringList lines;
    for (int i = 0; i < items.size() && i < listed; ++i)
        lines << QStringLiteral("• ") + items.at(i);
    if (items.size() > listed)
        lines << QStringLiteral("• ... and ") + QString::number(items.size() - listed) + QStringLiteral(" more");
    return lines.join(QLatin1Char('\n'));
}

QString listed_items(const QStringList& items, int listed, const QString& separator, const QString& ending,
                     int count)
{
    const int all = count < 0 ? static_cast<int>(items.size()) : count;
    QString text = items.mid(0, listed).join(separator);
    // The rest is counted from `count`, so 20 kept items of 50 with `listed` 20 still end in "...
    // and 30 more".
    if (all > listed)
        text += separator + QStringLiteral("... and ") + QString::number(all - listed) + QStringLiteral(" more") +
                ending;
    return text;
}
