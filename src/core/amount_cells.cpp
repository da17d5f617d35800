/*
 * Turns the text of a spreadsheet cell into an amount, or into a message that names the cell and
 * says why it was refused. The text is peeled from the outside in: brackets, sign and currency
 * sign go first, and what is left must have the shape of a plain number. The amount is then built
 * as whole pence, checked against the caller's rule and divided into pounds only at the end.
 */
#include "core/amount_cells.h"

#include "core/import_checks.h"

#include <QRegularExpression>

namespace {

// Accepts the Unicode minus sign U+2212 as well as the ASCII hyphen.
bool is_minus_sign(QChar c) { return c == QLatin1Char('-') || c == QChar(0x2212); }

// Text that a spreadsheet would take for a date: "15/01/2026", "2026-01-15".
bool looks_like_date(const QString& text)
{
    // Anchored at the start only, so a date followed by a time still matches.
    static const QRegularExpression dashed(QStringLiteral("^[0-9]{1,4}-[0-9]{1,2}-[0-9]{1,4}"));
    return text.contains(QLatin1Char('/')) || dashed.match(text).hasMatch();
}

}  // namespace

AmountReading read_amount_cell(const QString& cell, const QString& text, AmountRule rule,
                               const QString& currency_signs)
{
    const QString shown = text.trimmed();
    const auto refused = [&](const QString& problem) {
        return AmountReading{std::nullopt, cell + QStringLiteral(" '") + echoed_cell(shown) + QStringLiteral("' ") + problem};
    };
    const bool needs_amount = rule == AmountRule::Positive || rule == AmountRule::SignedNotZero;
    if (shown.isEmpty()) {
        if (needs_amount)
            return {std::nullopt, cell + QStringLiteral(" is empty")};
        // The rules that don't need an amount read a blank cell as zero.
        return {0.0, QString()};
    }

    QString rest = shown;
    bool negative = false;
    bool has_sign = false;
    if (rest.size() >= 2 && rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')'))) {
        // Brackets mean a negative amount: "(8.00)" reads as -8.00. They count as the sign, so
        // "(-8.00)" keeps its inner minus and fails the shape below.
        negative = has_sign = true;
        rest = rest.mid(1, rest.size() - 2).trimmed();
    }
    // The sign may stand before or after the currency sign: "-£8.00", "£-8.00".
    const auto take_sign = [&] {
        // Runs twice but takes one sign at most; in "-£-8.00" the second minus stays and the text
        // is refused.
        if (has_sign || rest.isEmpty())
            return;
        const QChar c = rest.at(0);
        if (is_minus_sign(c) || c == QLatin1Char('+')) {
            negative = is_minus_sign(c);
            has_sign = true;
            rest = rest.mid(1).trimmed();
        }
    };
    take_sign();
    if (!rest.isEmpty() && currency_signs.contains(rest.at(0)))
        rest = rest.mid(1).trimmed();
    take_sign();

    // Only the digits 0-9: toDouble would take "1e5", and QChar::isDigit other scripts' digits.
    static const QRegularExpression shape(QStringLiteral(
        "^([0-9]{1,3}(?:,[0-9]{3})+|[0-9]{1,3}(?: [0-9]{3})+|[0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch match = shape.match(rest);
    QString whole = match.hasMatch() ? match.captured(1) : QString();
    const QString decimals = match.hasMatch() ? match.captured(2) : QString();
    // Both parts may be empty on their own, so ".50" and "5." pass, but "." alone is refused here.
    if (!match.hasMatch() || (whole.isEmpty() && decimals.isEmpty())) {
        if (looks_like_date(shown))
            return refused(QStringLiteral("looks like a date, not an amount"));
        return refused(QStringLiteral("is not an amount (write digits with a point for pence, such as 1250.00)"));
    }
    // Extra decimals are allowed only as zeros: "12.500" reads as 12.50, while "12.505" is refused
    // rather than rounded.
    if (decimals.size() > 2 && decimals.mid(2).count(QLatin1Char('0')) != decimals.size() - 2)
        return refused(QStringLiteral("has more than two decimals"));
    whole.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    // Leading zeros go before the length check, so they don't count towards its nine digits; one
    // digit is kept for "0".
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 9)
        return refused(QStringLiteral("is larger than 999,999,999.99"));
    // Whole pence, so that 999999999.99 keeps its pence; one division gives the nearest double.
    const qint64 pence = whole.toLongLong() * 100 + decimals.left(2).leftJustified(2, QLatin1Char('0')).toLongLong();
    // "-0.00" is not refused as negative; under Positive the next check refuses it as zero.
    if (negative && pence > 0 && (rule == AmountRule::NotNegative || rule == AmountRule::Positive))
        return refused(QStringLiteral("cannot be negative"));
    if (pence == 0 && rule == AmountRule::Positive)
        return refused(QStringLiteral("must be more than 0.00"));
    if (pence == 0 && rule == AmountRule::SignedNotZero)
        return refused(QStringLiteral("cannot be 0.00"));
    const double value = static_cast<double>(pence) / 100.0;
    // Negates only a non-zero amount, so "-0.00" returns plain 0.0 and not a negative zero.
    return {negative && pence > 0 ? -value : value, QString()};
}
