/*
 * Matches a file's header row to the columns an import asks for and words the refusal when that
 * fails. read_csv_header indexes the headers by their comparison key, looks up each wanted column
 * and records its position in a CsvColumns, through which the import then fetches cells by column
 * name. The positions are filled in even when the reading is refused, so a caller must check ok()
 * before it reads rows.
 */
#include "core/csv_columns.h"

#include "core/import_checks.h"

namespace {

// How many of a file's headers a refusal repeats: a message never grows with the file.
constexpr int kEchoedHeaders = 12;

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Joins names as a sentence does: "A", "B" and "C". The list must hold at least one name, since
// the last is taken off it; the caller asks only when a column is missing.
QString quoted_list(const QStringList& names)
{
    QStringList shown;
    for (const QString& name : names)
        shown << quoted(name);
    if (shown.size() == 1)
        return shown.first();
    const QString last = shown.takeLast();
    return shown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString echoed_headers(const QStringList& headers)
{
    QStringList shown;
    for (int i = 0; i < headers.size() && i < kEchoedHeaders; ++i)
        shown << echoed_cell(headers.at(i).trimmed());
    if (headers.size() > kEchoedHeaders)
        shown << QStringLiteral("...");
    return shown.join(QStringLiteral(", "));
}

const QString kNothingImported = QStringLiteral("\n\nNothing was imported.");

}  // namespace

QString csv_header_key(const QString& header)
{
    QString key;
    key.reserve(header.size());
    for (const QChar c : header) {
        if (!c.isSpace())
            key.append(c.toLower());
    }
    return key;
}

QVector<CsvColumn> layout_columns(const QStringList& names, int required)
{
    QVector<CsvColumn> columns;
    columns.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        columns.append({names.at(i), i < required});
    return columns;
}

QString CsvColumns::cell(const QStringList& row, const QString& name) const
{
    const int column = index(name);
    return column >= 0 && column < row.size() ? row.at(column).trimmed() : QString();
}

CsvHeaderReading read_csv_header(const QStringList& headers, const QVector<CsvColumn>& columns,
                                 const QStringList& expected)
{
    // Positions are kept as a list for each key, so that a repeated header can be told from a
    // single one. Blank headers, such as those of empty trailing columns, are left out and never
    // count as repeated.
    QHash<QString, QVector<int>> positions_of;
    for (int i = 0; i < headers.size(); ++i) {
        const QString key = csv_header_key(headers.at(i));
        if (!key.isEmpty())
            positions_of[key].append(i);
    }
    CsvHeaderReading reading;
    for (const CsvColumn& column : columns) {
        QVector<int> found;
        // The column's own name comes first and the search stops at the first name the file has. A
        // file with both the name and one of the other names is therefore not a doubled column:
        // the later name is simply not read.
        for (const QString& name : QStringList(column.name) + column.other_names) {
            found = positions_of.value(csv_header_key(name));
            if (!found.isEmpty())
                break;
        }
        if (found.isEmpty()) {
            if (column.required)
                reading.missing << column.name;
            continue;
        }
        // Only the first doubled column is reported. Positions count from 0 here and from 1 in the
        // message: headers at 2 and 5 are shown as columns 3 and 6.
        if (found.size() > 1 && reading.doubled.isEmpty()) {
            reading.doubled = column.name;
            reading.doubled_first = found.at(0) + 1;
            reading.doubled_second = found.at(1) + 1;
        }
        reading.columns.positions_.insert(column.name, found.first());
        reading.columns.headers_.insert(column.name, headers.at(found.first()).trimmed());
        // The rightmost required column decides how long a row must be: with required columns at 0
        // and 4, reaches_required wants at least 5 cells.
        if (column.required)
            reading.columns.last_required_ = qMax(reading.columns.last_required_, found.first());
    }
    // Missing columns are reported ahead of a doubled one, so a file with both faults gets the
    // message about the missing ones.
    if (!reading.missing.isEmpty()) {
        QStringList names = expected;
        if (names.isEmpty()) {
            for (const CsvColumn& column : columns)
                names << column.name;
        }
        reading.message = (reading.missing.size() == 1 ? QStringLiteral("The file has no column ")
                                                       : QStringLiteral("The file has no columns ")) +
                          quoted_list(reading.missing) +
                          QStringLiteral(", which this import needs. Its first row must name the columns as the "
                                         "export and the sample file do, in any order (letter case and spaces do "
                                         "not matter):\n") +
                          names.join(QStringLiteral(", ")) + QStringLiteral("\n\nIts first row reads: ") +
                          echoed_headers(headers) + kNothingImported;
    } else if (!reading.doubled.isEmpty()) {
        reading.message = QStringLiteral("The file names the column %1 twice, in columns %2 and %3: which one to "
                                         "read is not guessed. Keep one of them and import the file again.")
                              .arg(quoted(reading.doubled))
                              .arg(reading.doubled_first)
                              .arg(reading.doubled_second) +
                          kNothingImported;
    }
    return reading;
}
