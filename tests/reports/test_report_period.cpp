/*
 * Checks how a company's stored year end becomes the dates a report covers. The stored text is
 * parsed into a date, that date and today's give the financial year holding today, and the year
 * number gives the first and last day shown on the page. Further tests cover the comparative
 * period a year back, the label of the latest closing and the company name for headings. The
 * database tests share one temporary database and a fixed clock, which has to be set before the
 * year end is loaded because the fallback depends on it.
 */
#include "services/reports/report_period.h"

#include "support/fixtures.h"

#include "core/app_clock.h"
#include "storage/database.h"

#include <gtest/gtest.h>

using testing_support::ConsoleCapture;
using testing_support::TempDatabase;

namespace {

class ReportPeriodTest : public ::testing::Test {
protected:
    void TearDown() override { app_clock::set_now_function({}); }
    // The day is captured by value, because the clock calls the function long after this one has
    // returned.
    void set_today(const QDate& day)
    {
        app_clock::set_now_function([day] { return QDateTime(day, QTime(10, 0)); });
    }
    // Takes a QVariant so that a test can store NULL as well as text.
    void set_year_end(const QVariant& text)
    {
        db().execute("UPDATE company_settings SET year_end = ?", {text});
    }
    DatabaseService& db() { return temp.db(); }

    TempDatabase temp;
};

TEST(ParseDateString, ReadsTheStoredFormsAndDatesInsideText)
{
    const struct {
        const char* text;
        QDate expected;
    } cases[] = {
        {"2025-06-30", QDate(2025, 6, 30)},
        {"31/03/2023", QDate(2023, 3, 31)},
        {"1/2/2024", QDate(2024, 2, 1)},
        {"01-02-2024", QDate(2024, 2, 1)},
        {"2024/2/1", QDate(2024, 2, 1)},
        {"01.02.2024", QDate(2024, 2, 1)},
        {"5 Apr 2024", QDate(2024, 4, 5)},
        {"5 april 2024", QDate(2024, 4, 5)},
        {"Dec 31, 2024", QDate(2024, 12, 31)},
        {"DECEMBER 31, 2024", QDate(2024, 12, 31)},
        {"YE 31/12/2024 approx.", QDate(2024, 12, 31)},
        {"closed 2024/13/01 or 2024-12-31", QDate(2024, 12, 31)},  // an impossible match is passed over
        {"29/02/2024", QDate(2024, 2, 29)},
        {"", QDate()},
        {"June", QDate()},
        {"31/06/2024", QDate()},
        {"29/02/2023", QDate()},
    };
    for (const auto& c : cases) {
        const std::optional<QDate> date = reports::parse_date_string(c.text);
        // A missing result is compared as the null QDate, which stands for "no date" in the table.
        EXPECT_EQ(date.value_or(QDate()), c.expected) << c.text;
    }
}

// The period the page opens on, from the year end and today.
TEST_F(ReportPeriodTest, FinancialYearHoldingToday)
{
    const struct {
        QVariant year_end;
        QDate today;
        QDate from;
        QDate to;
        const char* button;
    } cases[] = {
        {"31/03/2023", QDate(2025, 6, 15), QDate(2025, 4, 1), QDate(2026, 3, 31), "YE 31/03/2023"},
        {"31/03/2023", QDate(2025, 3, 31), QDate(2024, 4, 1), QDate(2025, 3, 31), "YE 31/03/2023"},
        {"31/03/2023", QDate(2025, 4, 1), QDate(2025, 4, 1), QDate(2026, 3, 31), "YE 31/03/2023"},
        {"2025-06-30", QDate(2025, 6, 15), QDate(2024, 7, 1), QDate(2025, 6, 30), "YE 30/06/2025"},
        {"", QDate(2025, 6, 15), QDate(2025, 1, 1), QDate(2025, 12, 31), "YE 31/12/2025"},
        {QVariant(), QDate(2025, 6, 15), QDate(2025, 1, 1), QDate(2025, 12, 31), "YE 31/12/2025"},
        {"June", QDate(2025, 6, 15), QDate(2025, 1, 1), QDate(2025, 12, 31), "YE 31/12/2025"},
        {"31/06/2024", QDate(2025, 6, 15), QDate(2025, 1, 1), QDate(2025, 12, 31), "YE 31/12/2025"},
        {"YE 31/12/2024 approx.", QDate(2025, 6, 15), QDate(2025, 1, 1), QDate(2025, 12, 31), "YE 31/12/2024"},
        // A 29 February year end falls on 28 February in other years.
        {"29/02/2024", QDate(2025, 6, 15), QDate(2025, 3, 1), QDate(2026, 2, 28), "YE 29/02/2024"},
        {"29/02/2024", QDate(2025, 2, 28), QDate(2024, 3, 1), QDate(2025, 2, 28), "YE 29/02/2024"},
        {"29/02/2024", QDate(2027, 12, 1), QDate(2027, 3, 1), QDate(2028, 2, 29), "YE 29/02/2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year_end.toString().toStdString() + " " + c.today.toString().toStdString());
        // Comes before the year end is loaded: for "June" the fallback becomes 31/12/2025 only
        // because today is in 2025.
        set_today(c.today);
        set_year_end(c.year_end);
        const QDate year_end = reports::load_company_year_end(db());
        const reports::ReportPeriod period =
            reports::financial_year(year_end, reports::financial_year_holding(year_end, c.today));
        EXPECT_EQ(period.from, c.from);
        EXPECT_EQ(period.to, c.to);
        EXPECT_EQ(reports::year_end_button_text(year_end), QString(c.button));
    }
}

TEST_F(ReportPeriodTest, NavigationMovesWholeFinancialYears)
{
    // A financial year is named by the calendar year it ends in, so 2023 runs from 1 April 2022 to
    // 31 March 2023.
    const QDate year_end(2023, 3, 31);
    // The year-end button shows the financial year that ends on the stored day.
    EXPECT_EQ(reports::financial_year(year_end, 2023).from, QDate(2022, 4, 1));
    EXPECT_EQ(reports::financial_year(year_end, 2023).to, QDate(2023, 3, 31));
    // "◀ Previous Year" from 01/04/2025-31/03/2026.
    EXPECT_EQ(reports::financial_year(year_end, 2026 - 1).from, QDate(2024, 4, 1));
    EXPECT_EQ(reports::financial_year(year_end, 2026 - 1).to, QDate(2025, 3, 31));
}

TEST(ComparativePeriod, IsOneYearBackWith29FebruaryOn28)
{
    // The comparative period ends on 28 February 2024, the day before the current one begins, so
    // 29 February 2024 is counted once, in the current period.
    const reports::TextPeriod period = reports::comparative_period("2024-02-29", "2025-02-28");
    EXPECT_EQ(period.from, QString("2023-02-28"));
    EXPECT_EQ(period.to, QString("2024-02-28"));
    EXPECT_EQ(reports::comparative_period("2025-04-01", "2026-03-31").from, QString("2024-04-01"));
    EXPECT_EQ(reports::date_range_text(QDate(2025, 4, 1), QDate(2026, 3, 31)),
              QString("Period: 01/04/2025 to 31/03/2026"));
}

TEST_F(ReportPeriodTest, LatestClosingLabel)
{
    EXPECT_EQ(reports::load_latest_closing(db()).label, QString("Latest Closing: Not Available"));
    EXPECT_EQ(reports::load_latest_closing(db()).date, QString());
    // Two closings, so the label has to pick the later one.
    db().execute("INSERT INTO year_end_closings (year_end_date) VALUES ('2023-12-31'), ('2024-12-31')");
    EXPECT_EQ(reports::load_latest_closing(db()).label, QString("Latest Closing: 31/12/2024"));
    EXPECT_EQ(reports::load_latest_closing(db()).date, QString("31/12/2024"));
}

TEST_F(ReportPeriodTest, CompanyNameForTheHeaders)
{
    // An empty name must give the placeholder, not a heading with a gap.
    db().execute("UPDATE company_settings SET business_name = ''");
    EXPECT_EQ(reports::company_name(db()), QString("Company Name Not Set"));
    db().execute("UPDATE company_settings SET business_name = 'Quillon Trading'");
    EXPECT_EQ(reports::company_name(db()), QString("Quillon Trading"));
}

}  // namespace
