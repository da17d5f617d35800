/*
 * Checks how dates are read from typed, stored and imported text and how they are written for
 * people, the database and mail. Most tests run a table of texts through one function, with a null
 * QDate, an empty optional or an empty string as the expected result for text that is no date. The
 * functions differ in how strict they are and in what they give for bad text, so each has its own
 * table. The import tests depend on today's date and hold the program's clock still through
 * ClockAt.
 */
#include "core/dates.h"

#include "core/app_clock.h"

#include <gtest/gtest.h>

TEST(Dates, TypedDayMonthYearDatesMustBeRealWithAFourDigitYear)
{
    // One or two digits will do for day and month, so "001" is refused, and the year must have
    // four. The null QDate marks a refusal, and two null dates compare equal.
    const struct {
        const char* typed;
        QDate date;
    } cases[] = {
        {"31/12/2024", QDate(2024, 12, 31)}, {"1/2/2025", QDate(2025, 2, 1)}, {" 01/02/2025 ", QDate(2025, 2, 1)},
        {"29/2/2024", QDate(2024, 2, 29)},   {"29/02/2025", QDate()},          {"31/02/2024", QDate()},
        {"31/12/25", QDate()},               {"2025-12-31", QDate()},          {"31-12-2025", QDate()},
        {"//", QDate()},                     {"", QDate()},                    {"001/02/2025", QDate()},
        {"1/2/2025 10:00", QDate()},         {"0/1/2025", QDate()},            {"1/13/2025", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(date_from_display_text(QString::fromLatin1(c.typed)), c.date) << c.typed;
    EXPECT_EQ(date_to_display_text(QDate(2025, 2, 1)), QStringLiteral("01/02/2025"));
    EXPECT_TRUE(date_to_display_text(QDate()).isEmpty());
}

TEST(Dates, AStoredDateIsShownDayFirstAndAnythingElseAsItIs)
{
    // Text that is not a real date in the year-month-day form comes back unchanged: "2025-02-29"
    // stays as it is because 2025 has no 29 February.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"2025-02-01", "01/02/2025"}, {"2024-02-29", "29/02/2024"}, {"2025-02-29", "2025-02-29"},
        {"2025-13-01", "2025-13-01"}, {"31/12/2024", "31/12/2024"}, {"2025-12-31 10:00:00", "2025-12-31 10:00:00"},
        {"", ""},                     {"soon", "soon"},             {"2025/02/01", "2025/02/01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown_stored_date(QString::fromLatin1(c.stored)), QString::fromLatin1(c.shown)) << c.stored;
}

TEST(DateInput, TypedDayMonthYearBecomesDatabaseText)
{
    // A refusal is an empty optional, not an empty string, and blank input is refused as well. The
    // day comes first, so "1/3/2025" is 1 March.
    struct Case {
        const char* typed;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"31/12/2024", QStringLiteral("2024-12-31")},
        {" 1/3/2025 ", QStringLiteral("2025-03-01")},
        {"29/02/2024", QStringLiteral("2024-02-29")},
        {"31/02/2024", std::nullopt},
        {"29/02/2023", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"//", std::nullopt},
        {"31/12/24", std::nullopt},
        {"2024-12-31", std::nullopt},
        {"31.12.2024", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_date_input(QString::fromLatin1(c.typed)), c.expected) << c.typed;
}

TEST(DateDisplay, StoredDatesAreShownDayFirst)
{
    // Unlike shown_stored_date, this function gives an empty string for what it cannot read. It is
    // looser in what it reads: blanks around the date, single digits, text already day first, and
    // a QVariant holding a QDate.
    struct Case {
        QVariant stored;
        const char* shown;
    };
    const Case cases[] = {
        {QStringLiteral("2024-12-31"), "31/12/2024"},
        {QStringLiteral("31/12/2024"), "31/12/2024"},
        {QStringLiteral("2024-1-5"), "05/01/2024"},
        {QStringLiteral(" 2024-01-05 "), "05/01/2024"},
        {QStringLiteral("2024-12-31 10:00:00"), ""},
        {QStringLiteral("2024-02-30"), ""},
        {QStringLiteral("no date"), ""},
        {QStringLiteral("  "), ""},
        {QVariant(), ""},
        {QVariant(QDate(2024, 6, 7)), "07/06/2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_date_for_display(c.stored), QString::fromLatin1(c.shown)) << c.stored.toString().toStdString();
}

TEST(DatabaseDates, TheQuickReadingAgreesWithTheFormatParser)
{
    // The near misses matter most here: a digit too few, a letter among the digits, text after the
    // date and a year 0000. The quick reading must accept and refuse exactly as QDate::fromString
    // does.
    const char* const texts[] = {"2025-03-01", "2024-02-29", "2025-02-29", "2025-13-01", "2025-00-10", "0000-01-01",
                                 "9999-12-31", "2025-3-01",  "2025-03-1",  "31/12/2024", "2025-03-01x", "",
                                 "2025/03/01", "20a5-03-01", "2025-03-01 10:00:00"};
    for (const char* text : texts) {
        const QString value = QString::fromLatin1(text);
        EXPECT_EQ(date_from_text(value), QDate::fromString(value, QStringLiteral("yyyy-MM-dd"))) << text;
    }
    // Agreement alone would also hold if both gave a null date, so one result is fixed outright.
    EXPECT_EQ(date_from_text(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
}

TEST(MailDates, TheOffsetFromUtcKeepsItsSignAndMinutes)
{
    const QDateTime local(QDate(2026, 12, 14), QTime(21, 30, 5), Qt::OffsetFromUTC, 0);
    EXPECT_EQ(rfc2822_date(local), QStringLiteral("Mon, 14 Dec 2026 21:30:05 +0000"));
    // The offset is -12,600 seconds, written as -0330: the sign stands once, in front of hours and
    // minutes together. The time of day is printed as it is in that offset, not moved to UTC.
    EXPECT_EQ(rfc2822_date(QDateTime(QDate(2026, 7, 1), QTime(8, 0), Qt::OffsetFromUTC, -(3 * 3600 + 30 * 60))),
              QStringLiteral("Wed, 01 Jul 2026 08:00:00 -0330"));
    EXPECT_EQ(rfc2822_date(QDateTime(QDate(2026, 7, 1), QTime(8, 0), Qt::OffsetFromUTC, 5 * 3600 + 45 * 60)),
              QStringLiteral("Wed, 01 Jul 2026 08:00:00 +0545"));
}

namespace {

// The program's clock fixed while alive.
struct ClockAt {
    explicit ClockAt(const QDate& today)
    {
        // The date is captured by value, as the function is called long after this constructor has
        // returned.
        app_clock::set_now_function([today] { return QDateTime(today, QTime(12, 0)); });
    }
    // Taking the function out in the destructor keeps the fixed date from reaching later tests,
    // even when a failed assertion leaves the test early.
    ~ClockAt() { app_clock::set_now_function({}); }
};

}  // namespace

TEST(ImportDates, TwoDigitYearsAreTheYearNearestToday)
{
    const ClockAt clock(QDate(2026, 6, 1));
    // The month-first form is left out on purpose: "04/25/2024" is refused with this set and read
    // only where MonthDayYearSlash is given.
    const unsigned every = DayMonthYearSlash | DayMonthYearDash | YearMonthDayDash | YearMonthDaySlash;
    // With today in 2026, "99" is 1999, 27 years back rather than 73 ahead, and "75" is 2075, 49
    // ahead rather than 51 back. A year has two or four digits, so "026" is refused, and both
    // separators must be the same. Where day-first and month-first are both allowed, "04/25/2024"
    // can only be 25 April, as there is no month 25.
    const struct {
        const char* text;
        unsigned forms;
        QDate date;
    } cases[] = {
        {"31/12/99", every, QDate(1999, 12, 31)},
        {"15/01/26", every, QDate(2026, 1, 15)},
        {"1-2-75", every, QDate(2075, 2, 1)},
        {"1/2/76", every, QDate(1976, 2, 1)},  // 50 years either way: the earlier
        {"31/12/2099", every, QDate(2099, 12, 31)},
        {"2026/1/5", every, QDate(2026, 1, 5)},
        {"2026/1/5", DayMonthYearSlash | YearMonthDayDash, QDate()},
        {"2026-01-05", every, QDate(2026, 1, 5)},
        {" 05/04/2024 ", every, QDate(2024, 4, 5)},
        {"04/25/2024", every, QDate()},
        {"04/25/2024", DayMonthYearSlash | MonthDayYearSlash, QDate(2024, 4, 25)},
        {"31/02/2026", every, QDate()},
        {"1/2/026", every, QDate()},
        {"15.01.2026", every, QDate()},
        {"15/01-2026", every, QDate()},
        {"", every, QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_import_date(QString::fromLatin1(c.text), c.forms), c.date) << c.text;
}

TEST(ImportDates, OnlyDatesMoreThanAYearAheadAreTooFarAhead)
{
    const ClockAt clock(QDate(2026, 6, 1));
    // Exactly one year ahead is still accepted; the next day is the first that is too far.
    EXPECT_FALSE(is_more_than_a_year_ahead(QDate(2027, 6, 1)));
    EXPECT_TRUE(is_more_than_a_year_ahead(QDate(2027, 6, 2)));
    EXPECT_FALSE(is_more_than_a_year_ahead(QDate(1999, 12, 31)));
    // A null date is not too far ahead, so a caller has to check for a missing date separately.
    EXPECT_FALSE(is_more_than_a_year_ahead(QDate()));
}
