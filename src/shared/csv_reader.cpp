/*
 * Turns CSV bytes into a table in three steps: decoding, splitting into records in one pass over
 * the characters, and mapping each record onto the header. A blank line travels between the last
 * two steps as an empty list, which sets it apart from a record whose cells are empty. Malformed
 * quoting is not reported; only a file that cannot be opened gives no table.
 */
#include "shared/csv_reader.h"

#include <QFile>

QVector<QStringList> parse_csv(const QString& text)
{
    QVector<QStringList> records;
    QStringList record;
    QString field;
    bool in_quotes = false;
    bool field_started = false;  // a record with only an empty line is not a record
    const int length = text.size();

    auto end_field = [&]() {
        record.append(field);
        field.clear();
    };
    auto end_record = [&]() {
        end_field();
        records.append(record);
        record.clear();
        field_started = false;
    };

    for (int i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (in_quotes) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one literal quote, and the extra step skips its
                // second half: "a""b" reads as a"b.
                if (i + 1 < length && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(QLatin1Char('"'));
                    ++i;
                } else {
                    in_quotes = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            in_quotes = true;
            // A record holding only "" leaves both field and record empty; this flag alone tells
            // it from a blank line.
            field_started = true;
        } else if (c == QLatin1Char(',')) {
            end_field();
            field_started = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF counts as one break, or each such line would add a blank record; a lone CR also
            // ends a record.
            if (c == QLatin1Char('\r') && i + 1 < length && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (field_started || !field.isEmpty() || !record.isEmpty())
                end_record();
            else
                records.append(QStringList());  // blank line: kept so callers can skip it
        } else {
            field.append(c);
            field_started = true;
        }
    }
    // Picks up a last record without a line break, including one whose quote was never closed.
    if (field_started || !field.isEmpty() || !record.isEmpty())
        end_record();
    return records;
}

QString decode_csv_bytes(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

CsvTable csv_table_from_text(const QString& text)
{
    CsvTable table;
    const QVector<QStringList> records = parse_csv(text);
    int first = 0;
    while (first < records.size() && records.at(first).isEmpty())
        ++first;
    if (first >= records.size())
        return table;
    table.headers = records.at(first);
    for (int r = first + 1; r < records.size(); ++r) {
        const QStringList& cells = records.at(r);
        if (cells.isEmpty())
            continue;
        QMap<QString, QString> row;
        for (int c = 0; c < table.headers.size(); ++c) {
            const QString& header = table.headers.at(c);
            // The first of two equal headers wins: a,a over 1,2 gives a = 1. Cells beyond the
            // header are dropped.
            if (!row.contains(header))
                row.insert(header, c < cells.size() ? cells.at(c) : QString());
        }
        table.rows.append(row);
    }
    return table;
}

std::optional<CsvTable> read_csv_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return csv_table_from_text(decode_csv_bytes(file.readAll()));
}
