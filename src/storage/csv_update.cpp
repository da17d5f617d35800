/*
 * Builds one UPDATE from the columns the file's header names, then runs it for each record;
 * written_ links the two, keeping the field positions in the order of the statement's marks.
 */
#include "storage/csv_update.h"

#include "storage/database.h"

CsvUpdate::CsvUpdate(const CsvColumns& file, const QString& table, const QVector<CsvField>& fields,
                     const QString& also_set, const QString& where)
{
    QStringList assignments;
    for (int i = 0; i < fields.size(); ++i) {
        if (!file.has(fields.at(i).read_from))
            continue;
        written_.append(i);
        assignments.append(fields.at(i).stored + QStringLiteral(" = ?"));
    }
    if (!also_set.isEmpty())
        assignments.append(also_set);
    if (!assignments.isEmpty())
        sql_ = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, assignments.join(QStringLiteral(", ")), where);
}

void CsvUpdate::execute(DatabaseService& db, const QVariantList& values, const QVariantList& keys) const
{
    // Nothing to write: the file names none of the columns and the import sets nothing else.
    if (sql_.isEmpty())
        return;
    // Marks are bound from left to right, the SET values before the keys: with fields 0 and 2
    // written, values 0 and 2 come first. `also_set` must therefore hold no mark.
    QVariantList params;
    params.reserve(written_.size() + keys.size());
    for (const int i : written_)
        params.append(values.at(i));
    params.append(keys);
    db.execute(sql_, params);
}
