#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for Qt strings in GoogleTest assertions.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{";
    for (int i = 0; i < list.size(); ++i)
        *os << (i ? ",\n  \"" : "\n  \"") << list.at(i).toStdString() << '"';
    *os << (list.isEmpty() ? "}" : "\n}");
}
