/*
 * Works out the dates the reports run on and the texts that show them. Stored dates go through one
 * tolerant parser, which tries whole-text forms first and then looks for a date inside the text.
 * The year end it yields serves as a day and month that the financial year functions place in
 * whichever year is wanted. The year end and latest closing loaders print a failed read and return
 * a default, while the company name lookup lets exceptions through.
 */
#include "services/reports/report_period.h"

#include "core/app_clock.h"
#include "core/console.h"
#include "storage/database.h"
#include "core/dates.h"
#include "core/error_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace reports {

namespace {

// The position gives the month number, and the names must be in lower case because month_number
// compares them with lowered text.
const QStringList kMonths = {QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),
                             QStringLiteral("april"),   QStringLiteral("may"),      QStringLiteral("june"),
                             QStringLiteral("july"),    QStringLiteral("august"),   QStringLiteral("september"),
                             QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december")};

// One whole-text form: its pattern, and which capture holds the year, the month (or the month's
// name) and the day.
struct DateForm {
    // The group numbers below count from 1, as 0 would be the whole match.
    QRegularExpression pattern;
    int year;
    int month;
    int day;
    bool month_named;
};

const std::vector<DateForm>& date_forms()
{
    // As strptime reads them: a year of four digits, a month of 1 to 12 with or without its
    // leading zero, a day of 1 to 31 likewise (or blank-padded), names in either letter case,
    // a blank standing for any run of white space.
    static const QString year = QStringLiteral("(\\d{4})");
    static const QString month = QStringLiteral("(1[0-2]|0[1-9]|[1-9])");
    static const QString day = QStringLiteral("(3[01]|[12]\\d|0[1-9]|[1-9]| [1-9])");
    static const QString short_name =
        QStringLiteral("(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)");
    static const QString long_name = QStringLiteral(
        "(september|february|november|december|january|october|august|april|march|july|june|may)");
    auto form = [](const QString& pattern, int year_group, int month_group, int day_group, bool named) {
        return DateForm{QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'),
                                           QRegularExpression::CaseInsensitiveOption),
                        year_group, month_group, day_group, named};
    };
    // Each form has a four-digit year at one end, and where the year comes last in a numeric form
    // the day comes first: "03/04/2025" is 3 April. In the last two forms the month name leads, so
    // the groups are month 1, day 2, year 3.
    static const std::vector<DateForm> forms = {
        form(year + QLatin1Char('-') + month + QLatin1Char('-') + day, 1, 2, 3, false),
        form(day + QLatin1Char('/') + month + QLatin1Char('/') + year, 3, 2, 1, false),
        form(day + QLatin1Char('-') + month + QLatin1Char('-') + year, 3, 2, 1, false),
        form(year + QLatin1Char('/') + month + QLatin1Char('/') + day, 1, 2, 3, false),
        form(day + QLatin1Char('.') + month + QLatin1Char('.') + year, 3, 2, 1, false),
        form(day + QStringLiteral("\\s+") + short_name + QStringLiteral("\\s+") + year, 3, 2, 1, true),
        form(day + QStringLiteral("\\s+") + long_name + QStringLiteral("\\s+") + year, 3, 2, 1, true),
        form(short_name + QStringLiteral("\\s+") + day + QStringLiteral(",\\s+") + year, 3, 1, 2, true),
        form(long_name + QStringLiteral("\\s+") + day + QStringLiteral(",\\s+") + year, 3, 1, 2, true),
    };
    return forms;
}

// Accepts a full name or its first three letters: "Sep" is lowered to "sep", found at index 8, and
// gives 9. An unknown name gives 0, which makes the QDate built from it invalid, so the caller
// passes it over.
int month_number(const QString& text, bool named)
{
    if (!named)
        return text.toInt();
    const QString lower = text.toLower();
    for (int i = 0; i < kMonths.size(); ++i) {
        if (kMonths.at(i).startsWith(lower) && (lower.size() == 3 || lower == kMonths.at(i)))
            return i + 1;
    }
    return 0;
}

// The first match of `pattern` inside the text that names a real day.
std::optional<QDate> search_date(const QString& text, const QRegularExpression& pattern, int year, int month,
                                 int day)
{
    // Goes on past a match that is no real day: in "2025-13-40, 2025-03-31" the first is rejected
    // and 31 March 2025 is returned.
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QDate date(match.captured(year).toInt(), match.captured(month).toInt(), match.captured(day).toInt());
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QDate> parse_date_string(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const DateForm& form : date_forms()) {
        const QRegularExpressionMatch match = form.pattern.match(text);
        if (!match.hasMatch())
            continue;
        // The day pattern also allows a blank in front of a single digit, hence the trim.
        const QDate date(match.captured(form.year).toInt(), month_number(match.captured(form.month), form.month_named),
                         match.captured(form.day).trimmed().toInt());
        // A form can match and still name no day, as "31/02/2025" does. The loop then goes on, and
        // the searches below reject it for the same reason.
        if (date.isValid())
            return date;
    }
    // Catches dates with other text around them. "2025-12-31 00:00:00" fits none of the whole-text
    // forms but is found here as 31 December 2025.
    static const QRegularExpression year_first(QStringLiteral("(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})"));
    static const QRegularExpression year_last(QStringLiteral("(\\d{1,2})[-/](\\d{1,2})[-/](\\d{4})"));
    if (const std::optional<QDate> date = search_date(text, year_first, 1, 2, 3))
        return date;
    return search_date(text, year_last, 3, 2, 1);
}

QDate load_company_year_end(DatabaseService& db)
{
    // Worked out before the read, so missing settings, an unusable text and an exception all end
    // in the same date.
    const QDate fallback(app_clock::now().date().year(), 12, 31);
    try {
        const std::optional<Record> settings = db.get_company_settings();
        if (!settings)
            return fallback;
        const QString stored = settings->value(QStringLiteral("year_end")).toString();
        return parse_date_string(stored).value_or(fallback);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading year end: ") + error_text(error));
        return fallback;
    }
}

QDate year_end_in(const QDate& year_end, int year)
{
    // A 29 February year end is invalid in 2025, so the date becomes 1 February plus a month less
    // a day, which is 28 February 2025.
    const QDate date(year, year_end.month(), year_end.day());
    return date.isValid() ? date : QDate(year, year_end.month(), 1).addMonths(1).addDays(-1);
}

ReportPeriod financial_year(const QDate& year_end, int year)
{
    // The start is derived from the previous year end, so consecutive years meet without gap or
    // overlap. For a 31 March year end, 2025 gives 1 April 2024 to 31 March 2025.
    return {year_end_in(year_end, year - 1).addDays(1), year_end_in(year_end, year)};
}

int financial_year_holding(const QDate& year_end, const QDate& day)
{
    // Compares month and day only, and the year stored in year_end plays no part. The year end
    // itself still belongs to the closing year: for 31 March, the day 31 March 2025 gives 2025 and
    // 1 April 2025 gives 2026.
    const bool by_year_end = day.month() < year_end.month() ||
                             (day.month() == year_end.month() && day.day() <= year_end.day());
    return by_year_end ? day.year() : day.year() + 1;
}

QString year_end_button_text(const QDate& year_end)
{
    return QStringLiteral("YE ") + year_end.toString(QStringLiteral("dd/MM/yyyy"));
}

QDate one_year_back(const QDate& day) { return day.addYears(-1); }

TextPeriod comparative_period(const QString& from, const QString& to)
{
    // Each end is moved by itself, so one unreadable text does not stop the other. "2025-04-01"
    // and "2026-03-31" become "2024-04-01" and "2025-03-31".
    auto back = [](const QString& text) {
        const QDate date = date_from_text(text);
        return date.isValid() ? date_to_text(one_year_back(date)) : text;
    };
    return {back(from), back(to)};
}

QString date_range_text(const QDate& from, const QDate& to)
{
    return QStringLiteral("Period: ") + from.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" to ") +
           to.toString(QStringLiteral("dd/MM/yyyy"));
}

LatestClosing load_latest_closing(DatabaseService& db)
{
    // Shared by the failed read, the missing closing and the empty date. Its date is empty, so a
    // caller can tell there is no closing without reading the label.
    const LatestClosing none{QStringLiteral("Latest Closing: Not Available"), QString()};
    std::optional<Record> closing;
    try {
        closing = db.get_latest_year_end_closing();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading latest closing date: ") + error_text(error));
        return none;
    }
    const QString stored = closing ? closing->value(QStringLiteral("year_end_date")).toString() : QString();
    if (stored.isEmpty())
        return none;
    const std::optional<QDate> date = parse_date_string(stored);
    // A stored text that cannot be parsed is still shown as it stands, in the label and in the
    // date field alike, so the date field is not certain to hold a dd/MM/yyyy date.
    const QString shown = date ? date->toString(QStringLiteral("dd/MM/yyyy")) : stored;
    return {QStringLiteral("Latest Closing: ") + shown, shown};
}

QString company_name(DatabaseService& db)
{
    // Missing settings and an empty name end in the same placeholder. Nothing is caught here, so a
    // failed read reaches the caller.
    const std::optional<Record> settings = db.get_company_settings();
    const QString name = settings ? settings->value(QStringLiteral("business_name")).toString() : QString();
    return name.isEmpty() ? QStringLiteral("Company Name Not Set") : name;
}

}  // namespace reports
