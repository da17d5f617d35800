/*
 * Tests the numbers that stand in for texts as keys: account codes numbered in a table, and dates
 * turned into integers. Codes must survive the way there and back, and day keys must be equal just
 * when their texts are.
 */
#include "ledger/scan_keys.h"

#include <gtest/gtest.h>

#include <string>

TEST(AccountCodeTable, NumbersEachStoredCodeOnceWhateverItsLength)
{
    AccountCodeTable codes;
    // Enough codes to make the table grow several times, short and long, with blanks kept.
    std::vector<std::string> texts = {"", " 2100", "2100", "2100 ", "1234567", "12345678", "21000000001", "£100"};
    for (int i = 0; i < 3000; ++i)
        texts.push_back(std::to_string(i * 7));
    // The numbers are handed out here while the table grows. Asking again below shows whether
    // growth changed any of them.
    std::vector<int> first;
    for (const std::string& text : texts)
        first.push_back(codes.number(text));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(codes.number(texts[i]), first[i]) << texts[i];
        EXPECT_EQ(codes.code(first[i]), QString::fromStdString(texts[i]));
    }
    // Distinct texts, distinct numbers, 0 to n - 1.
    EXPECT_EQ(codes.size(), 8 + 3000 - 1);  // "2100" is also 300 times 7
}

TEST(DayKeys, EqualExactlyWhenTheTextsAreAndOrderedAsTheDays)
{
    EXPECT_EQ(day_number("2025-03-10"), 20250310);
    for (const char* text : {"", "2025-3-10", "2025/03/10", "2025-03-1x", "20250310", " 2025-03-10"})
        EXPECT_EQ(day_number(text), -1) << text;
    EXPECT_LT(day_number("2024-12-31"), day_number("2025-01-01"));

    // Dates not written as yyyy-MM-dd still need distinct keys, or 10/03/2025 and 11/03/2025 would
    // count as one day.
    DayKeys days;
    EXPECT_EQ(days.key("2025-03-10"), days.key(std::string("2025-03-10")));
    EXPECT_EQ(days.key("10/03/2025"), days.key("10/03/2025"));
    EXPECT_NE(days.key("10/03/2025"), days.key("2025-03-10"));
    EXPECT_NE(days.key("10/03/2025"), days.key("11/03/2025"));
    EXPECT_NE(days.key(""), days.key("10/03/2025"));
}
