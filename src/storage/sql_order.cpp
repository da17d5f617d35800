/*
 * Reproduces SQLite's sort order in memory: SQL reports a value's kind, sql_order_key reads it
 * with the number, and compare_in_sql_order compares kinds first, so NULL, 2, 10, 'abc' stay in
 * that order.
 */
#include "storage/sql_order.h"

#include "storage/sqlite_connection.h"

QString sql_order_kind(const QString& column)
{
    return QStringLiteral("CASE typeof(%1) WHEN 'null' THEN 0 WHEN 'integer' THEN 1 WHEN 'real' THEN 1 "
                          "WHEN 'text' THEN 2 ELSE 3 END")
        .arg(column);
}

SqlOrderKey sql_order_key(const RowView& row, int kind_column, int value_column)
{
    const int kind = static_cast<int>(row.integer(kind_column));
    // Texts and blobs keep 0.0 here; their order comes from the text passed to the comparison.
    return {kind, kind == 1 ? row.real(value_column) : 0.0};
}

int compare_in_sql_order(const SqlOrderKey& a, const QString& a_text, const SqlOrderKey& b, const QString& b_text)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    if (a.kind == 0)
        return 0;
    return a_text.compare(b_text);
}
