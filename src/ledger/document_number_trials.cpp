/*
 * Turns the free text of a bank line into a lookup: the text is scanned for a prefix with digits
 * behind it, the digits become a short list of spellings, and each spelling is queried in turn
 * until a row answers. The loose search comes after those exact queries and runs only when the
 * caller asked for it. The database is only read, and nothing is kept between calls.
 */
#include "ledger/document_number_trials.h"

#include "storage/database.h"

namespace {

QString prefix_of(DocumentNumberKind kind)
{
    return kind == DocumentNumberKind::Receipt ? QStringLiteral("RCP") : QStringLiteral("PAY");
}

}  // namespace

QString document_number_digits(const QString& text, DocumentNumberKind kind)
{
    const QString prefix = prefix_of(kind);
    // A prefix without digits behind it does not end the search: in "RCP ref RCP-12" the first hit
    // stops at "r", so the loop moves on to the second and returns "12".
    for (int from = text.indexOf(prefix); from >= 0; from = text.indexOf(prefix, from + 1)) {
        int at = from + prefix.size();
        while (at < text.size() && (text.at(at) == QLatin1Char('-') || text.at(at).isSpace()))
            ++at;
        const int digits_start = at;
        while (at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9'))
            ++at;
        if (at > digits_start)
            return text.mid(digits_start, at - digits_start);
    }
    return QString();
}

QStringList document_number_candidates(const QString& text, DocumentNumberKind kind)
{
    const QString digits = document_number_digits(text, kind);
    if (digits.isEmpty())
        return {};
    const QString prefix = prefix_of(kind);
    // Padding never cuts: "12" becomes "000012", while "1234567" stays whole, and the last three
    // candidates then repeat the first three.
    const QString padded = digits.rightJustified(6, QLatin1Char('0'));
    return {prefix + padded,
            prefix + QLatin1Char('-') + padded,
            prefix + QLatin1Char(' ') + padded,
            prefix + digits,
            prefix + QLatin1Char('-') + digits,
            prefix + QLatin1Char(' ') + digits};
}

std::optional<Record> find_document_by_number_trials(DatabaseService& db, const QString& text,
                                                     DocumentNumberKind kind)
{
    const QString sql = kind == DocumentNumberKind::Receipt
                            ? QStringLiteral("SELECT * FROM sales_receipts WHERE receipt_number = ? "
                                             "ORDER BY id DESC LIMIT 1")
                            : QStringLiteral("SELECT * FROM purchase_payments WHERE payment_number = ? "
                                             "ORDER BY id DESC LIMIT 1");
    for (const QString& candidate : document_number_candidates(text, kind)) {
        const Records rows = db.query(sql, {candidate});
        if (!rows.isEmpty())
            return rows.first();
    }
    return std::nullopt;
}

std::optional<Record> find_document_by_number(DatabaseService& db, const QString& text, DocumentNumberKind kind,
                                              NumberLookup lookup)
{
    if (std::optional<Record> exact = find_document_by_number_trials(db, text, kind))
        return exact;
    const QString digits = document_number_digits(text, kind);
    if (lookup != NumberLookup::WithContainment || digits.isEmpty())
        return std::nullopt;
    const QString sql = kind == DocumentNumberKind::Receipt
                            ? QStringLiteral("SELECT * FROM sales_receipts WHERE instr(receipt_number, ?) > 0 "
                                             "ORDER BY id DESC LIMIT 1")
                            : QStringLiteral("SELECT * FROM purchase_payments WHERE instr(payment_number, ?) > 0 "
                                             "ORDER BY id DESC LIMIT 1");
    // The digits are matched with their leading zeros: "00012" is found inside "RCP-00012" and
    // "RCP-000120", but not inside "RCP-12".
    const Records rows = db.query(sql, {digits});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}
