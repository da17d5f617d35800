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
