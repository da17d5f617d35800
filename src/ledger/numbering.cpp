/*
 * Works out the next free number for a document by scanning the numbers already stored.
 * generate_next_number picks the format of the document type and a start number, then hands both
 * to _generate_fixed, which finds the largest sequence in use, steps past it and checks the result
 * against the table. Nothing is reserved: a number counts as used once a row holding it is stored,
 * so a second call before that can return the same one.
 */
#include "ledger/numbering.h"

#include "core/console.h"
#include "storage/database.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace {

struct DocumentFormat {
    const char* type;
    const char* prefix;
    // Minimum width of the sequence: shorter ones are padded with zeros, longer ones are kept
    // whole.
    int digits;
    const char* table;
    const char* column;
    const char* start_setting;  // null: the kind has no start number
};

// The table and column pairs here are also the only ones _generate_fixed lets into its SQL, so a
// new kind of document needs a row here first.
constexpr DocumentFormat document_formats[] = {
    {"invoice", "INV-", 5, "sales_invoices", "invoice_number", "invoice_number_start"},
    {"estimate", "EST-", 5, "sales_estimates", "estimate_number", "estimate_number_start"},
    {"credit_note", "CN-", 5, "sales_credit_notes", "credit_note_number", "credit_note_number_start"},
    {"debit_note", "DN-", 5, "purchase_debit_notes", "debit_note_number", "debit_note_number_start"},
    {"receipt", "RCP-", 5, "sales_receipts", "receipt_number", nullptr},
    {"payment", "PAY-", 5, "purchase_payments", "payment_number", nullptr},
    {"bill", "BILL", 6, "purchase_bills", "bill_number", nullptr},
    {"purchase_order", "PO", 6, "purchase_orders", "po_number", nullptr},
};

// Numbers of 19 significant digits or more are ignored: they may not fit in 64 bits, and one
// more than the largest of them could wrap round to a number already issued.
constexpr int max_significant_digits = 18;

const DocumentFormat* format_for_type(const QString& type)
{
    for (const DocumentFormat& format : document_formats) {
        if (type == QLatin1String(format.type))
            return &format;
    }
    return nullptr;
}

// A run of ASCII digits as a number, or nothing when it is too long.
std::optional<qint64> read_digits(const QString& digits)
{
    // Stops before the last digit, so "000" still reads as 0. "0000042" skips five zeros and
    // counts as two significant digits, not seven.
    int first = 0;
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
        ++first;
    if (digits.size() - first > max_significant_digits)
        return std::nullopt;
    return digits.mid(first).toLongLong();
}

// A start number as typed in the settings: a whole number, leading zeros and surrounding
// blanks allowed.
std::optional<qint64> read_start_number(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString digits = text->trimmed();
    // One leading plus is dropped; a minus sign fails the digit test below, so "-5" counts as no
    // start number.
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return std::nullopt;
    // Compared with '0' to '9' rather than QChar::isDigit, which also accepts the digits of other
    // scripts.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return read_digits(digits);
}

QString format_number(const QString& prefix, qint64 sequence, int pad_width)
{
    return prefix + QString::number(sequence).rightJustified(pad_width, QLatin1Char('0'));
}

}  // namespace

qint64 NumberingHelper::extract_numeric_part(const QVariant& s)
{
    if (s.isNull() || s.userType() != QMetaType::QString)
        return 0;
    const QByteArray utf8 = s.toString().toUtf8();
    return extract_numeric_part(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

qint64 NumberingHelper::extract_numeric_part(std::string_view utf8)
{
    // Blanks around the text are no digits: the last run is the same trimmed or not.
    size_t end = utf8.size();
    // Scans from the end: for "INV-0013/A" this passes over "/A", and the next loop walks back to
    // the "0" after the hyphen, giving 13. Bytes of multi-byte UTF-8 characters are never in the
    // range '0' to '9', so they cannot be taken for digits.
    while (end > 0 && !(utf8[end - 1] >= '0' && utf8[end - 1] <= '9'))
        --end;
    size_t start = end;
    while (start > 0 && utf8[start - 1] >= '0' && utf8[start - 1] <= '9')
        --start;
    if (start == end)
        return 0;
    const std::optional<qint64> value =
        read_digits(QString::fromLatin1(utf8.data() + start, static_cast<int>(end - start)));
    if (!value) {
        console::print(QStringLiteral("Warning: document number ignored, too many digits: ") +
                       QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())).trimmed());
        return 0;
    }
    return *value;
}

QString NumberingHelper::_generate_fixed(DatabaseService& db_service, const QString& table_name,
                                         const QString& number_column, const QString& prefix, int pad_width,
                                         const std::optional<QString>& start_number)
{
    // Table and column names go into SQL text, so only the fixed formats' own are accepted.
    bool known = false;
    // Both names must match within the same row; a known table with another table's column is
    // refused.
    for (const DocumentFormat& format : document_formats)
        known = known || (table_name == QLatin1String(format.table) && number_column == QLatin1String(format.column));
    if (!known)
        throw std::invalid_argument("Unknown document number table: " + table_name.toStdString());

    // The maximum is taken over the parsed numbers, because as text "INV-9" sorts after "INV-10".
    qint64 largest = 0;
    try {
        db_service.query_each(QStringLiteral("SELECT ") + number_column + QStringLiteral(" FROM ") + table_name, {},
                              [&largest](const RowView& row) {
                                  largest = std::max(largest, extract_numeric_part(row.value(0)));
                              });
    } catch (const DatabaseError&) {
        // A read that fails midway drops its partial maximum; the lookup below then steps past
        // numbers in use.
        largest = 0;
    }

    qint64 sequence = largest + 1;
    // The start number can only raise the sequence: with 120 as the largest, a start of 100 gives
    // 121 and a start of 500 gives 500.
    if (const std::optional<qint64> start = read_start_number(start_number); start && *start > largest)
        sequence = *start;

    QString candidate = format_number(prefix, sequence, pad_width);
    const QString in_use_sql = QStringLiteral("SELECT 1 FROM ") + table_name + QStringLiteral(" WHERE ")
                               + number_column + QStringLiteral(" = ? LIMIT 1");
    try {
        while (!db_service.query(in_use_sql, {candidate}).isEmpty()) {
            ++sequence;
            candidate = format_number(prefix, sequence, pad_width);
        }
    } catch (const DatabaseError&) {
    }
    return candidate;
}

QString NumberingHelper::generate_next_number(DatabaseService& db_service, const QString& document_type,
                                              const std::optional<QString>& format_str,
                                              const std::optional<QString>& start_number)
{
    Q_UNUSED(format_str)
    const DocumentFormat* format = format_for_type(document_type);
    if (!format)
        return QStringLiteral("DOC-00001");

    std::optional<QString> start = start_number;
    // A start number passed by the caller, even a blank one, keeps the setting from being read.
    if (!start && format->start_setting) {
        try {
            const QString value = db_service.get_app_setting(QLatin1String(format->start_setting));
            if (!value.trimmed().isEmpty())
                start = value;
        } catch (const DatabaseError&) {
        }
    }
    return _generate_fixed(db_service, QLatin1String(format->table), QLatin1String(format->column),
                           QLatin1String(format->prefix), format->digits, start);
}
