/*
 * Pins down how amounts are rounded, compared and written as text, with tables of cases whose
 * expected values follow the binary double and not its decimal spelling. Rounding is also compared
 * with the C library over a million pseudo-random amounts. The last test needs a database, as the
 * home currency's symbol is read from its tables.
 */
#include "storage/money.h"

#include "storage/database.h"
#include "support/fixtures.h"
#include "support/qt_printers.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iomanip>

// 0.125 and 0.375 are exact in binary, so they are true ties and go to the even cent, 0.12 and
// 0.38. 1.005 is stored just below the tie and gives 1.0, while 10.005 is stored just above and
// gives 10.01.
TEST(RoundMoney, RoundsHalfToEvenOnTheBinaryValue)
{
    struct Case {
        double amount;
        double expected;
    };
    const Case cases[] = {
        {1.005, 1.0},     {10.005, 10.01},  {0.125, 0.12},   {2.675, 2.67},   {0.375, 0.38},
        {-0.125, -0.12},  {-2.675, -2.67},  {1.0, 1.0},      {123456.789, 123456.79},
        {0.004, 0.0},     {-0.004, 0.0},    {1e9 + 0.125, 1e9 + 0.12},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(round_money(c.amount), c.expected) << c.amount;
    // -0.0 equals 0.0 in the comparison above, so the sign bit has to be tested by itself.
    EXPECT_FALSE(std::signbit(round_money(-0.001)));
}

TEST(RoundMoney, AgreesWithTheFormattedValueEverywhere)
{
    // The reference: glibc's %.2f of the exact binary value, read back.
    auto reference = [](double amount) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%.2f", amount);
        const double value = std::strtod(buffer, nullptr);
        // -0.001 prints as "-0.00" and reads back as -0.0, which becomes a plain zero here.
        return value == 0.0 ? 0.0 : value;
    };
    // The fixed seed repeats the same amounts on each run, so a failure can be reproduced.
    QRandomGenerator random(7);
    for (int i = 0; i < 200000; ++i) {
        const double cents = static_cast<double>(random.bounded(-100000000, 100000000));
        // Whole cents, half cents (ties in decimal, rarely in binary), and arbitrary values.
        const double candidates[] = {cents / 100.0, (cents + 0.5) / 100.0, cents / 100.0 + 0.005,
                                     random.generateDouble() * 2e6 - 1e6, cents * 1e6 + 0.125};
        // cents * 1e6 + 0.125 stays within about 1e14, where a double still holds the eighth
        // exactly, so that candidate is a true tie even at this size.
        for (double amount : candidates)
            ASSERT_EQ(round_money(amount), reference(amount)) << std::setprecision(20) << amount;
    }
}

TEST(RoundMoney, SameMoneyMeansWithinHalfAPenny)
{
    EXPECT_TRUE(same_money(0.1 + 0.2, 0.3));
    EXPECT_TRUE(same_money(10.004, 10.0));
    EXPECT_FALSE(same_money(10.01, 10.0));
}

TEST(FormatAmount, GroupsThousandsAndRoundsTheBinaryValue)
{
    struct Case {
        double amount;
        int decimals;
        const char* text;
    };
    // 999.999 shows that rounding comes before grouping: the carry gives 1000.00, which then needs
    // a comma.
    const Case cases[] = {
        {1234.567, 2, "1,234.57"}, {0.0, 2, "0.00"},       {-5.0, 2, "-5.00"},          {999999999.0, 2, "999,999,999.00"},
        {100.0, 2, "100.00"},      {1000.0, 0, "1,000"},   {-1234567.891, 3, "-1,234,567.891"},
        {2.675, 2, "2.67"},        {999.999, 2, "1,000.00"},        {0.125, 2, "0.12"},     {12345.5, 1, "12,345.5"},
        {-0.001, 2, "0.00"},       {-0.004, 2, "0.00"},    {-1e-13, 2, "0.00"},    {-0.4, 0, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_amount(c.amount, c.decimals), QString::fromLatin1(c.text)) << c.amount;
}

// A negative amount reads "-£2,501.19": the sign before the symbol, never between it and the
// digits; what rounds to nothing has no sign at all.
TEST(FormatAmount, MoneyPutsTheMinusBeforeTheSymbol)
{
    struct Case {
        double amount;
        const char* symbol;
        const char* text;
    };
    const Case cases[] = {
        {-2501.19, "£", "-£2,501.19"}, {2501.19, "£", "£2,501.19"}, {-0.004, "£", "£0.00"},
        {0.0, "$", "$0.00"},           {-12.5, "€", "-€12.50"},     {-3.0, "CHF ", "-CHF 3.00"},
        {-1234567.891, "", "-1,234,567.89"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_money(c.amount, QString::fromUtf8(c.symbol)), QString::fromUtf8(c.text)) << c.amount;
}

TEST(FormatAmount, NumberTextIsTheShortestWithAPoint)
{
    EXPECT_EQ(number_text(12.0), QStringLiteral("12.0"));
    EXPECT_EQ(number_text(10.5), QStringLiteral("10.5"));
    // All seventeen digits are needed for the text to read back as the same double.
    EXPECT_EQ(number_text(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(number_text(-3.0), QStringLiteral("-3.0"));
    EXPECT_EQ(number_text(100000.0), QStringLiteral("100000.0"));   // never "1e+05"
    EXPECT_EQ(number_text(1e-5), QStringLiteral("0.00001"));
    EXPECT_EQ(number_text(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(number_chars(-30.0), "-30.0");
}

TEST(FormatAmount, TheHomeCurrencySymbolComesFromTheCurrencyTable)
{
    testing_support::TempDatabase temp;
    EXPECT_EQ(home_currency_symbol(temp.db()), QStringLiteral("£"));
    temp.db().execute(QStringLiteral("UPDATE company_settings SET default_currency = 'EUR'"));
    EXPECT_EQ(home_currency_symbol(temp.db()), QStringLiteral("€"));
    // The new currency has no symbol, so its code and a space are used instead.
    temp.db().execute(QStringLiteral("INSERT INTO currencies (code, name, country) VALUES ('CHF', 'Franc', 'Switzerland')"));
    temp.db().execute(QStringLiteral("UPDATE company_settings SET default_currency = 'CHF'"));
    EXPECT_EQ(home_currency_symbol(temp.db()), QStringLiteral("CHF "));
}
