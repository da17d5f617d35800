#pragma once

#include <QHash>
#include <QVector>

// The records read by id (a query's rows come in its own order) put in the order of `ids`; ids
// with no record (gone since) are left out.
template <typename Record>
QVector<Record> in_order_of(const QVector<qint64>& ids, const QHash<qint64, Record>& found)
{
    QVector<Record> records;
    records.reserve(found.size());
    for (const qint64 id : ids) {
        const auto record = found.constFind(id);
        if (record != found.constEnd())
            records.append(record.value());
    }
    return records;
}
