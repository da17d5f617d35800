#include "shared/money.h"

#include <gtest/gtest.h>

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
    EXPECT_FALSE(std::signbit(round_money(-0.001)));
}

TEST(RoundMoney, SameMoneyMeansWithinHalfAPenny)
{
    EXPECT_TRUE(same_money(0.1 + 0.2, 0.3));
    EXPECT_TRUE(same_money(10.004, 10.0));
    EXPECT_FALSE(same_money(10.01, 10.0));
}
