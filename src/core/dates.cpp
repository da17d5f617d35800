/*
 * Turns dates between QDate, the text kept in the database, the text shown to the user and the
 * forms found in imported files. Typed text becomes a QDate first and stored text second; an
 * import cell is cut into digit runs, given a full year and tried against the allowed forms. An
 * invalid QDate carries failure between these functions, and QDate itself decides whether a day
 * exists.
 */
#include "core/dates.h"

#include "core/app_clock.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
// date_from_text and shown_stored_date also rely on this layout by character position, so it
// cannot change here alone.
const QString kDatabaseDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDisplayDateFormat = QStringLiteral("dd/MM/yyyy");
}  // namespace

QString date_to_text(const QDate& date) { return date.toString(kDatabaseDateFormat); }

QDate date_from_text(const QString& text)
{
    // The stored form read by hand: the format parser costs a time-zone lookup per call, which
    // lists of thousands of documents cannot afford. Other forms go to the parser as before.
    const auto digit = [&text](int at) { return text.at(at).unicode() - u'0'; };
    // The length is tested first, which keeps every at() below within the text.
    if (text.size() == 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        bool digits = true;
        for (const int at : {0, 1, 2, 3, 5, 6, 8, 9})
            digits = digits && text.at(at).unicode() >= u'0' && text.at(at).unicode() <= u'9';
        // Digits alone do not make a date: "2025-02-31" gets this far and comes back as an invalid
        // QDate, without a try by the parser.
        if (digits)
            return QDate(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3), digit(5) * 10 + digit(6),
                         digit(8) * 10 + digit(9));
    }
    return QDate::fromString(text, kDatabaseDateFormat);
}

QDate date_from_display_text(const QString& text)
{
    // Compiled once and kept. The groups are day, month, year, the reverse of the order QDate
    // takes.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return QDate();
    // QDate refuses a day that the month does not have.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QString date_to_display_text(const QDate& date) { return date.isValid() ? date.toString(kDisplayDateFormat) : QString(); }

QString shown_stored_date(const QString& stored)
{
    // Checked before the text is cut up, so "2025-02-31", right in shape but no real day, comes
    // back unchanged.
    const QDate date = date_from_text(stored);
    if (!date.isValid())
        return stored;
    // The stored form turned round by its parts: formatting through QDate reads the format each time.
    if (stored.size() == 10)
        return stored.mid(8, 2) + QLatin1Char('/') + stored.mid(5, 2) + QLatin1Char('/') + stored.left(4);
    return date_to_display_text(date);
}

std::optional<QString> parse_date_input(const QString& text)
{
    const QDate date = date_from_display_text(text);
    if (!date.isValid())
        return std::nullopt;
    return date_to_text(date);
}

QString format_date_for_display(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QString();
    // The length test guards at(2) and at(5). Only the shape is looked at here, not whether the
    // day exists.
    if (text.size() == 10 && text.at(2) == QLatin1Char('/') && text.at(5) == QLatin1Char('/'))
        return text;
    // Looser than date_from_text: "2025-1-5" is accepted and shown as "05/01/2025". The anchors
    // make a timestamp fail to match.
    static const QRegularExpression stored(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch match = stored.match(text);
    if (!match.hasMatch())
        return QString();
    return date_to_display_text(QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()));
}

namespace {

// The three runs of digits of "a?b?c" with one kind of separator, or false. Read by hand: an
// import reads a date on every one of up to 100,000 rows.
bool split_date_parts(const QString& text, QChar separator, QStringRef parts[3])
{
    int start = 0;
    for (int part = 0; part < 3; ++part) {
        int end = start;
        while (end < text.size() && text.at(end).unicode() >= u'0' && text.at(end).unicode() <= u'9')
            ++end;
        // An empty run refuses text such as "1//2025".
        if (end == start)
            return false;
        // A view into `text`, not a copy: the caller's string must outlive the parts.
        parts[part] = text.midRef(start, end - start);
        if (part < 2) {
            if (end >= text.size() || text.at(end) != separator)
                return false;
            start = end + 1;
        } else if (end != text.size()) {
            // Anything after the third run refuses the whole text, as in "1/2/2025 10:00".
            return false;
        }
    }
    return true;
}

// Zero means no usable year, as for the three digits of "202"; the day-first and month-first
// readings refuse it.
int year_of_part(const QStringRef& digits)
{
    if (digits.size() == 4)
        return digits.toInt();
    if (digits.size() == 2)
        return year_nearest_today(digits.toInt());
    return 0;
}

}  // namespace

QDate read_import_date(const QString& text, unsigned forms)
{
    const QString trimmed = text.trimmed();
    QStringRef parts[3];
    // Runs are never empty after the split, so this means one or two digits, and longer runs never
    // reach toInt.
    const auto small = [](const QStringRef& part) { return part.size() <= 2; };
    if (split_date_parts(trimmed, QLatin1Char('/'), parts)) {
        // Four leading digits can only be a year, so a failure here ends the reading instead of
        // trying the other orders.
        if (parts[0].size() == 4) {
            if ((forms & YearMonthDaySlash) && small(parts[1]) && small(parts[2]))
                return QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
            return QDate();
        }
        const int year = year_of_part(parts[2]);
        if (year == 0 || !small(parts[0]) || !small(parts[1]))
            return QDate();
        QDate date;
        // With both forms allowed, "12/31/2025" fails as day 12 of month 31 and is then read as 31
        // December, while "03/04/2025" stays 3 April.
        if (forms & DayMonthYearSlash)
            date = QDate(year, parts[1].toInt(), parts[0].toInt());
        if (!date.isValid() && (forms & MonthDayYearSlash))
            date = QDate(year, parts[0].toInt(), parts[1].toInt());
        return date;
    }
    if (split_date_parts(trimmed, QLatin1Char('-'), parts)) {
        if (parts[0].size() == 4) {
            if ((forms & YearMonthDayDash) && small(parts[1]) && small(parts[2]))
                return QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
            return QDate();
        }
        // Dashes have no month-first form, so "12-31-2025" ends up invalid.
        const int year = year_of_part(parts[2]);
        if ((forms & DayMonthYearDash) && year != 0 && small(parts[0]) && small(parts[1]))
            return QDate(year, parts[1].toInt(), parts[0].toInt());
    }
    return QDate();
}

int year_nearest_today(int two_digits)
{
    const int current = app_clock::now().date().year();
    const int same_century = current - current % 100 + two_digits;
    // Candidates run from earliest to latest and only a strictly nearer one wins, so a tie keeps
    // the earlier year. In 2025, 99 compares 1999 (26 away) with 2099 (74 away) and gives 1999; 75
    // is 50 away both ways and gives 1975.
    int best = same_century - 100;
    for (const int candidate : {same_century, same_century + 100}) {
        if (qAbs(candidate - current) < qAbs(best - current))
            best = candidate;
    }
    return best;
}

bool is_more_than_a_year_ahead(const QDate& date)
{
    return is_more_than_a_year_ahead(date, app_clock::now().date());
}

bool is_more_than_a_year_ahead(const QDate& date, const QDate& today)
{
    // The same day next year still passes: with today 10 March 2025, 10 March 2026 gives false and
    // 11 March 2026 gives true. An invalid date gives false.
    return date.isValid() && date > today.addYears(1);
}

QString rfc2822_date(const QDateTime& when)
{
    // The sign is written apart from the absolute value, since division and remainder would both
    // carry it: -210 minutes becomes "-", "03" and "30".
    const int offset_minutes = when.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset_minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset_minutes) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset_minutes) % 60, 2, 10, QLatin1Char('0'));
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone;
}
