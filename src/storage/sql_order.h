#pragma once

#include <QString>

class RowView;

// A column's value as SQLite's ORDER BY compares it (BINARY collation), for lists sorted in
// memory: SQLite's sorter spills every row of a large list to a temporary file. Storage classes
// first (NULL, numbers, texts, blobs), numbers by value, texts by their characters (UTF-16 code
// units: SQLite's byte order for everything but characters beyond U+FFFF).
struct SqlOrderKey {
    int kind = 0;  // 0 NULL, 1 a number, 2 a text, 3 a blob
    double number = 0.0;
};

// The SQL expression of `column`'s SqlOrderKey::kind, to select beside the column.
QString sql_order_kind(const QString& column);
// The key of the row's `value_column`, its kind selected as `kind_column`.
SqlOrderKey sql_order_key(const RowView& row, int kind_column, int value_column);
// Less than 0, 0 or more than 0 as SQLite orders the two values (a text or blob by `text`).
int compare_in_sql_order(const SqlOrderKey& a, const QString& a_text, const SqlOrderKey& b, const QString& b_text);
