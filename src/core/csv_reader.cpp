/*
 * Turns the bytes of CSV files into records and records back into CSV text. On the way in, bytes
 * are decoded, parse_csv splits them into records and each finished field loses the writer's "'"
 * mark; format_csv does the reverse, marking first and quoting second. read_import_file adds size,
 * encoding and row checks for files a user picks and reports the outcome as a state with a
 * message, while read_csv_file and csv_table_from_text give rows keyed by header. A blank line is
 * an empty record throughout, which is how callers recognise it.
 */
#include "core/csv_reader.h"

#include "core/amount_text.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>

namespace {

// A spreadsheet runs a cell beginning with one of these as a formula; a tab or CR before one
// is skipped by some of them. Quotes already in front are looked past, so that text which
// itself begins with a quote comes back whole.
bool _begins_like_formula(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char('\''))
        ++i;
    // Empty text, or text made only of quotes, has nothing behind the quotes to run as a formula
    // and is written unmarked.
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
           c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

// A signed number or amount ("-250.00", "-£2,501.19", "-1e+15"), which a spreadsheet reads as
// a number and never as a formula.
bool _reads_as_number(const QString& text)
{
    // Thousands groups must be complete, so "-2,501.19" is a number while "-2,50" is not and goes
    // out marked. The pattern is static so that it is compiled once, not for every cell.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?\\p{Sc}?(?:\\d+(?:,\\d{3})*(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?$"));
    return number.match(text).hasMatch();
}

// Formula-like text goes out behind a "'", as spreadsheets themselves mark text.
QString _csv_export_cell(const QString& text)
{
    // Text that already starts with "'" before a formula sign gets one more, which keeps the round
    // trip exact: "=A1" is written "'=A1", and "'=A1" is written "''=A1".
    return (_begins_like_formula(text) && !_reads_as_number(text)) ? QLatin1Char('\'') + text : text;
}

// Takes off the "'" the writer put in front.
QString _csv_import_cell(const QString& text)
{
    // One mark at most comes off, and only before formula-like text: "''=A1" becomes "'=A1", while
    // "'hello" keeps its quote.
    return (text.startsWith(QLatin1Char('\'')) && _begins_like_formula(text)) ? text.mid(1) : text;
}

}  // namespace

// Walks the text once, with in_quotes deciding whether commas and line breaks are data or
// separators. A quote opens a quoted stretch wherever it stands in a field, so ab"c,d" reads as
// the one field abc,d.
QVector<QStringList> parse_csv(const QString& text)
{
    QVector<QStringList> records;
    QStringList record;
    QString field;
    bool in_quotes = false;
    bool field_started = false;  // a record with only an empty line is not a record
    const int length = text.size();

    auto end_field = [&]() {
        // The mark is taken off only once the field is complete and its double quotes are
        // resolved, because the writer put it inside them.
        record.append(_csv_import_cell(field));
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
                // Two quotes in a row inside a quoted stretch stand for one, and the second is
                // skipped so that it does not end the stretch: "a""b" reads as a"b.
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
            field_started = true;
        } else if (c == QLatin1Char(',')) {
            end_field();
            // A comma promises another field, so "a," gives two fields, the second empty, even at
            // the end of the text.
            field_started = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one line end; without the skip each such line would be followed by a
            // false blank record. A CR alone also ends a record.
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
    // Stores a last record that has no line end. Text that does end in a line break leaves nothing
    // pending here, so no extra record appears.
    if (field_started || !field.isEmpty() || !record.isEmpty())
        end_record();
    return records;
}

namespace {

// Windows-1252 bytes 0x80..0x9F; the five it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// keep their Latin-1 code points.
const char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<QString> _decode_strict_utf8(const QByteArray& bytes)
{
    QTextCodec* codec = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    // remainingChars is set when the bytes stop in the middle of a multi-byte character, so a
    // truncated last character fails the check just as a wrong byte does.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return std::nullopt;
    return text;
}

QString _decode_windows_1252(const QByteArray& bytes)
{
    // One byte gives one character, so the size is known beforehand and the loop fills every place
    // of the uninitialised string. No byte is refused, which is why this decoding can serve as the
    // last resort.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        out->unicode() = (value >= 0x80 && value <= 0x9F) ? kWindows1252High[value - 0x80] : value;
        ++out;
    }
    return text;
}

QString _quote_csv_field(const QString& field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"'))
        && !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r')))
        return field;
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

QString decode_csv_bytes(const QByteArray& bytes)
{
    // UTF-8 must be tried first: Windows-1252 accepts any bytes, so the other order would never
    // get as far as UTF-8 and would split its accented letters into several characters.
    std::optional<QString> utf8 = decode_utf8_csv_bytes(bytes);
    return utf8 ? *std::move(utf8) : _decode_windows_1252(bytes);
}

std::optional<QString> decode_utf8_csv_bytes(const QByteArray& bytes)
{
    std::optional<QString> text = _decode_strict_utf8(bytes);
    if (text && text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    return text;
}

QString format_csv(const QVector<QStringList>& records)
{
    QString text;
    for (const QStringList& record : records) {
        QStringList fields;
        fields.reserve(record.size());
        // Marking comes before quoting, so that the "'" ends up inside the double quotes: =A,B is
        // written as "'=A,B", and parse_csv undoes the two steps in reverse.
        for (const QString& field : record)
            fields.append(_quote_csv_field(_csv_export_cell(field)));
        text += fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    return text;
}

CsvTable csv_table_from_text(const QString& text)
{
    CsvTable table;
    const QVector<QStringList> records = parse_csv(text);
    int first = 0;
    // Blank lines before the header are passed over; text with no other lines gives a table
    // without headers or rows.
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
            // When a header is repeated, the first column of that name supplies the cell and later
            // ones are ignored. Cells beyond the last header are dropped.
            if (!row.contains(header))
                row.insert(header, c < cells.size() ? cells.at(c) : QString());
        }
        table.rows.append(row);
    }
    return table;
}

namespace {

QString _size_text(qint64 bytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    // Whole megabytes are shown without decimals, others with one: 20,971,520 bytes give "20 MB"
    // and 21,495,808 give "20.5 MB".
    return format_amount(static_cast<double>(bytes) / kMiB, bytes % kMiB == 0 ? 0 : 1) + QStringLiteral(" MB");
}

// Text that begins with UTF-16's byte-order mark, in its byte order; nullopt for any other.
std::optional<QString> _decode_utf16(const QByteArray& bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const auto first = static_cast<unsigned char>(bytes.at(0));
    const auto second = static_cast<unsigned char>(bytes.at(1));
    const bool little = first == 0xFF && second == 0xFE;
    const bool big = first == 0xFE && second == 0xFF;
    if (!little && !big)
        return std::nullopt;
    // The two mark bytes are left out and the division drops an odd last byte, as the loop does: 7
    // bytes give 2 characters. The caller has to check for the leftover byte itself.
    QString text((bytes.size() - 2) / 2, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 2; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes.at(i));
        const auto b = static_cast<unsigned char>(bytes.at(i + 1));
        // The mark decides which byte is the low one: the bytes 41 00 in little-endian order and
        // 00 41 in big-endian order both give "A".
        out->unicode() = little ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
        ++out;
    }
    return text;
}

// The first character of the records that is half of a UTF-16 pair, as (row, column) counted
// from 1; none when every surrogate has its partner.
std::optional<std::pair<int, int>> _lone_surrogate(const QVector<QStringList>& records)
{
    for (int r = 0; r < records.size(); ++r) {
        const QStringList& cells = records.at(r);
        for (int c = 0; c < cells.size(); ++c) {
            const QString& cell = cells.at(c);
            for (int i = 0; i < cell.size(); ++i) {
                const QChar ch = cell.at(i);
                // A high half directly followed by a low half is a whole character, and both are
                // stepped over. Any other half is reported, including a low one that comes first.
                // Each cell is checked by itself, so a pair cannot reach across two cells.
                if (ch.isHighSurrogate() && i + 1 < cell.size() && cell.at(i + 1).isLowSurrogate())
                    ++i;
                else if (ch.isSurrogate())
                    return std::make_pair(r + 1, c + 1);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// The checks run from cheap to costly: size before reading, encoding before parsing, row count
// last. Unreadable means the system could not open or read the file; Refused means its content or
// size was turned down.
ImportFileReading read_import_file(const QString& path, ImportText text_rule)
{
    ImportFileReading reading;
    const QString name = QFileInfo(path).fileName();
    // Clears the records as well, since the later checks refuse after parsing, and a refused file
    // must not hand over rows.
    const auto refuse = [&reading](const QString& message) {
        reading.records.clear();
        reading.state = ImportFileReading::State::Refused;
        reading.message = message;
        return reading;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reading.state = ImportFileReading::State::Unreadable;
        reading.message = path + QStringLiteral(": ") + file.errorString();
        return reading;
    }
    // Checked before readAll, so that an oversized file is never loaded into memory.
    if (file.size() > kMaxImportFileBytes)
        return refuse(QStringLiteral("The file %1 is %2, more than the %3 one import reads. Split it into smaller "
                                     "files and import them one after another.")
                          .arg(name, _size_text(file.size()), _size_text(kMaxImportFileBytes)));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got when reading fails midway; only the file's error state shows
    // that. Without this check, a partial file would be imported as if it were complete.
    if (file.error() != QFileDevice::NoError) {
        reading.state = ImportFileReading::State::Unreadable;
        reading.message = path + QStringLiteral(": ") + file.errorString();
        return reading;
    }
    const QString nul_refusal =
        QStringLiteral("The file %1 holds NUL bytes, which no text file does: it is not a CSV file. Save it from "
                       "the spreadsheet as \"CSV UTF-8\" and import that.")
            .arg(name);
    const QString utf16_advice =
        QStringLiteral("Save it from the spreadsheet as \"CSV UTF-8\" and import that.");
    // UTF-16 has to be recognised before the search for NUL bytes, because plain letters in UTF-16
    // contain one each and a good file would be refused. In UTF-16 text the search is for whole
    // NUL characters instead.
    std::optional<QString> text = _decode_utf16(bytes);
    const bool utf16 = text.has_value();
    if (utf16) {
        if (text->contains(QChar(0)))
            return refuse(nul_refusal);
        // Two bytes make a character: a byte left over is a file cut short, and dropping it would
        // lose the end of the last cell without a word.
        if (bytes.size() % 2 != 0)
            return refuse(QStringLiteral("The file %1 ends in half a UTF-16 character, after row %2: it is cut "
                                         "short or not UTF-16 text. ")
                              .arg(name)
                              .arg(qMax(1, static_cast<int>(parse_csv(*text).size()))) +
                          utf16_advice);
    } else {
        if (bytes.contains('\0'))
            return refuse(nul_refusal);
        // Only the Utf8Only rule can leave text empty here, since decode_csv_bytes falls back to
        // Windows-1252.
        text = text_rule == ImportText::Utf8Only ? decode_utf8_csv_bytes(bytes) : decode_csv_bytes(bytes);
        if (!text)
            return refuse(QStringLiteral("The file %1 is not UTF-8 text. Save it from the spreadsheet as \"CSV "
                                         "UTF-8\" and import that.")
                              .arg(name));
    }
    reading.records = parse_csv(*text);
    // Half of a UTF-16 pair is no character: stored, it would come back as "?".
    if (const auto broken = utf16 ? _lone_surrogate(reading.records) : std::nullopt)
        return refuse(QStringLiteral("The file %1 holds half of a UTF-16 character in row %2, column %3: it is "
                                     "damaged or not UTF-16 text. ")
                          .arg(name)
                          .arg(broken->first)
                          .arg(broken->second) +
                      utf16_advice);
    // The header is not counted, so 100,001 records are still accepted, but blank lines are. An
    // empty file gives -1, passes and is returned as Read with no records; callers detect it with
    // is_empty_csv.
    const int rows = reading.records.size() - 1;
    if (rows > kMaxImportRows)
        return refuse(QStringLiteral("The file %1 holds %2 rows, more than the %3 one import takes. Split it into "
                                     "smaller files and import them one after another.")
                          .arg(name, format_amount(rows, 0), format_amount(kMaxImportRows, 0)));
    return reading;
}

bool is_empty_csv(const QVector<QStringList>& records) { return records.isEmpty() || records.first().isEmpty(); }

QString empty_csv_file_text() { return QStringLiteral("CSV file appears to be empty or invalid."); }

// Applies neither the size and row limits nor the refusals of read_import_file, and decodes as
// UTF-8 or Windows-1252 without looking for UTF-16. An empty file gives an empty table, not
// nullopt.
std::optional<CsvTable> read_csv_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return csv_table_from_text(decode_csv_bytes(file.readAll()));
}
