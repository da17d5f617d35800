#pragma once

#include <QDate>
#include <QString>

#include <optional>

class DatabaseService;

// The reports' period: the company year end, the financial year holding a day, the year-by-year
// navigation, the comparative period and the latest closing. Today is app_clock's.
namespace reports {

// A date in text as the company year end and the closing dates are stored: first the whole text
// in one of the forms "YYYY-MM-DD", "DD/MM/YYYY", "DD-MM-YYYY", "YYYY/MM/DD", "DD.MM.YYYY",
// "DD Mon YYYY", "DD Month YYYY", "Mon DD, YYYY", "Month DD, YYYY" (day and month of one or two
// digits, English month names whatever the locale); then, inside the text, four digits, "-" or
// "/", one or two digits, "-" or "/", one or two digits as year, month, day, and last one or two
// digits, separator, one or two digits, separator, four digits as day, month, year. A match that
// names no real day is passed over. Nothing for an empty text or one without a date.
std::optional<QDate> parse_date_string(const QString& text);

// The company year end as stored (with its own year), or 31 December of the current year when
// there are no settings or the text is empty or names no day. A failure to read is printed
// ("Error loading year end: ") and gives the same default.
QDate load_company_year_end(DatabaseService& db);

// The year end's day and month in `year`; 29 February falls on 28 February in other years.
QDate year_end_in(const QDate& year_end, int year);

struct ReportPeriod {
    QDate from;
    QDate to;
};

// The financial year that ends in `year`: from the day after the year end of the year before
// to the year end of `year`.
ReportPeriod financial_year(const QDate& year_end, int year);

// The calendar year in which the financial year holding `day` ends.
int financial_year_holding(const QDate& year_end, const QDate& day);

// "YE " and the stored year end as dd/MM/yyyy.
QString year_end_button_text(const QDate& year_end);

// A day one calendar year back; 29 February becomes 28 February.
QDate one_year_back(const QDate& day);

// The comparative period of From and To given as "yyyy-MM-dd": each one year back. A text that
// is not a date stays as it is.
struct TextPeriod {
    QString from;
    QString to;
};
TextPeriod comparative_period(const QString& from, const QString& to);

// "Period: " and From and To as dd/MM/yyyy.
QString date_range_text(const QDate& from, const QDate& to);

// The latest year-end closing: "Latest Closing: " and its date as dd/mm/yyyy (the stored text
// when it names no day), and that date text; "Latest Closing: Not Available" and nothing
// without a closing or when reading it fails (printed).
struct LatestClosing {
    QString label;
    QString date;
};
LatestClosing load_latest_closing(DatabaseService& db);

// The company's name for the report headers, "Company Name Not Set" without one.
QString company_name(DatabaseService& db);

}  // namespace reports
