#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The program's one CSV parser (RFC 4180: fields in double quotes may hold commas, doubled
// quotes and line breaks; records end in LF or CRLF).

QVector<QStringList> parse_csv(const QString& text);

// Decodes file bytes: UTF-8 with any byte-order mark dropped.
QString decode_csv_bytes(const QByteArray& bytes);

// A header row and the data rows as maps from header to cell; a row shorter than the header
// gives empty cells, and blank lines are skipped.
struct CsvTable {
    QStringList headers;
    QVector<QMap<QString, QString>> rows;
};
CsvTable csv_table_from_text(const QString& text);

// Reads a CSV file; nullopt when the file cannot be read.
std::optional<CsvTable> read_csv_file(const QString& path);
