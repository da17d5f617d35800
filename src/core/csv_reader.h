#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The program's one CSV parser (RFC 4180: fields in double quotes may hold commas, doubled
// quotes and line breaks; records end in LF or CRLF). A field the writer marked with a leading
// "'" (see format_csv) comes back without it.

QVector<QStringList> parse_csv(const QString& text);

// Decodes file bytes: UTF-8 (a byte-order mark dropped) when the bytes are valid UTF-8, else
// Windows-1252, which is what spreadsheets on Windows save; the five bytes Windows-1252 leaves
// undefined are read as Latin-1 so that no byte is lost.
QString decode_csv_bytes(const QByteArray& bytes);

// Decodes file bytes that must be UTF-8, a leading byte-order mark dropped; nullopt when they
// are not valid UTF-8.
std::optional<QString> decode_utf8_csv_bytes(const QByteArray& bytes);

// CSV text as written by the program: fields quoted only when they hold a comma, a quote or a
// line break (quotes doubled), every record ended by CR LF. Text that a spreadsheet would run
// as a formula (beginning with "=", "+", "-", "@", a tab or CR) is written behind a "'";
// numbers and amounts ("-250.00", "-£2,501.19") and dates are written as they are.
QString format_csv(const QVector<QStringList>& records);

// A header row and the data rows as maps from header to cell; a row shorter than the header
// gives empty cells, and blank lines are skipped.
struct CsvTable {
    QStringList headers;
    QVector<QMap<QString, QString>> rows;
};
CsvTable csv_table_from_text(const QString& text);

// What one import reads at most. A file beyond them is refused at once, before anything is
// written: a larger book goes in as several files.
constexpr qint64 kMaxImportFileBytes = 20 * 1024 * 1024;
constexpr int kMaxImportRows = 100000;

// The text an import accepts: UTF-8 and what spreadsheets on Windows save, or UTF-8 alone.
// Either way a file beginning with UTF-16's byte-order mark is read as UTF-16.
enum class ImportText { Utf8OrWindows1252, Utf8Only };

// The records of a CSV file a user chose to import, or why there are none. A file larger than
// kMaxImportFileBytes, one holding more than kMaxImportRows rows after its header, one holding
// NUL bytes (no text file does) and, for Utf8Only, one that is not UTF-8 are refused with a text
// that names the file.
struct ImportFileReading {
    enum class State { Read, Unreadable, Refused };
    State state = State::Read;
    QVector<QStringList> records;
    // Unreadable: the system's reason with the path; Refused: the message for the user.
    QString message;
};
ImportFileReading read_import_file(const QString& path, ImportText text_rule);

// Whether the records hold no header row (an empty file, or blank lines only), and what every
// import answers such a file: "CSV file appears to be empty or invalid."
bool is_empty_csv(const QVector<QStringList>& records);
QString empty_csv_file_text();

// Reads a CSV file; nullopt when the file cannot be read.
std::optional<CsvTable> read_csv_file(const QString& path);
