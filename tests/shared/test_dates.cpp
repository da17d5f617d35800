#include "shared/dates.h"

#include <gtest/gtest.h>

TEST(Dates, TypedDayMonthYearDatesMustBeRealWithAFourDigitYear)
{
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
