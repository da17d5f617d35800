#pragma once

#include <QString>
#include <QVariantList>

// "?, ?, ?": one bound-parameter mark per value, for IN lists and INSERT value lists whose
// length is known only at run time. Values always travel as bound parameters, never as text.
inline QString sql_marks(int count)
{
    QString marks;
    marks.reserve(count * 3);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            marks += QLatin1String(", ");
        marks += QLatin1Char('?');
    }
    return marks;
}

// The values of a container (ids, codes) as bound parameters, in its iteration order.
template <typename Container>
QVariantList sql_params(const Container& values)
{
    QVariantList params;
    params.reserve(static_cast<int>(values.size()));
    for (const auto& value : values)
        params.append(value);
    return params;
}

// A table or column name as SQL text, in double quotes with its own quotes doubled: for names
// read from a file's schema, which cannot be bound as parameters.
inline QString sql_identifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}
