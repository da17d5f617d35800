#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// Dates are QDate inside the program and "YYYY-MM-DD" text in the database, which compares
// and sorts as the dates do. Never the machine's locale.

// "YYYY-MM-DD"; empty for an invalid date.
QString date_to_text(const QDate& date);

// The date of "YYYY-MM-DD" text; invalid for anything else.
QDate date_from_text(const QString& text);

// A date as the user types it: day and month of one or two digits and a four-digit year,
// separated by "/", blanks around the whole ignored (1/2/2025, 31/12/2024). Invalid for
// anything else, a day that does not exist (31/02/2025) included.
QDate date_from_display_text(const QString& text);

// "dd/mm/yyyy" as dates are shown; empty for an invalid date.
QString date_to_display_text(const QDate& date);

// A stored "YYYY-MM-DD" date as it is shown, "dd/mm/yyyy"; text that is no such date comes back
// as it is. Quick enough for lists of many thousand rows.
QString shown_stored_date(const QString& stored);

// The date typed as day/month/year ("d/m/yyyy" to "dd/mm/yyyy", blanks around it ignored) as
// "YYYY-MM-DD"; absent for empty text, the bare separators of an empty masked field, or a day
// that does not exist.
std::optional<QString> parse_date_input(const QString& text);

// A stored date shown as "dd/mm/yyyy": "YYYY-MM-DD" (a one-digit month or day allowed) is turned
// round, text already in "dd/mm/yyyy" comes back as it is, and anything else (a timestamp, a day
// that does not exist, an absent value) gives empty text.
QString format_date_for_display(const QVariant& value);

// The forms a date cell of an imported file may take; each import allows its own. Day, month and
// year have one or two digits for the day and month, four or two for the year.
enum ImportDateForm : unsigned {
    DayMonthYearSlash = 1u << 0,  // 31/12/2025, 1/2/26
    DayMonthYearDash = 1u << 1,   // 31-12-2025
    YearMonthDayDash = 1u << 2,   // 2025-12-31, 2025-1-5
    YearMonthDaySlash = 1u << 3,  // 2025/12/31
    MonthDayYearSlash = 1u << 4,  // 12/31/2025, taken only when the day-first reading is no date
};

// The one reader of the dates in files a user imports: the first of `forms` that fits the text
// (blanks around it ignored) and gives a day that exists. A two-digit year is the year nearest
// today, so that 99 is 1999 and 26 is 2026. Invalid for anything else.
QDate read_import_date(const QString& text, unsigned forms);

// The year a two-digit year stands for: of the years ending in those digits, the one nearest the
// current year (app_clock), the earlier of two as near.
int year_nearest_today(int two_digits);

// Whether a document or bank line dated `date` would lie more than a year after today: a typing
// slip, not a date the books can hold.
bool is_more_than_a_year_ahead(const QDate& date);
// The same against `today` (app_clock's date), which an import of many rows reads once: the
// clock's local time costs a look at the time zone each time.
bool is_more_than_a_year_ahead(const QDate& date, const QDate& today);

// A moment as mail headers and Debian changelogs write it: "Mon, 14 Dec 2026 21:30:05 +0000",
// in English whatever the machine's locale, with the moment's own offset from UTC.
QString rfc2822_date(const QDateTime& when);
