#pragma once

#include "storage/sqlite_connection.h"

#include <QString>

// The row's `key` as text; empty when the row has no such column or it is null.
inline QString field_text(const Record& record, const char* key)
{
    return record.value(QString::fromLatin1(key)).toString();
}
