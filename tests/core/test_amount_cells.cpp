/*
 * Checks how the text of an imported cell becomes an amount, or a message for the user. The first
 * test runs a table of texts through read_amount_cell(), each under one sign rule, and compares
 * either the value or the complete error text. The second covers the optional list of currency
 * signs and turns the largest amount back into text to show that its pence are kept.
 */
#include "core/amount_cells.h"
#include "core/amount_text.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    AmountRule rule;
    double value;         // when `error` is empty
    const char* error;    // the whole message for the cell "Total"
};

}  // namespace

TEST(AmountCells, ImportedAmountsKeepTheDialogsLimitsAndExactPence)
{
    // Several rows differ in one detail only. An empty cell reads as 0 under NotNegative but is an
    // error under SignedNotZero. "10.500" passes because its third decimal is zero, while "10.005"
    // would lose value. "1,250.50" is grouped in thousands, "12,34" is not. A minus sign or
    // brackets make an amount negative, but "(-8.00)" uses both and is refused. "(8.00)" under
    // Positive is reported as negative, not as too small.
    const Case cases[] = {
        {"", AmountRule::NotNegative, 0.0, ""},
        {"1250", AmountRule::NotNegative, 1250.0, ""},
        {"£1,250.50", AmountRule::NotNegative, 1250.5, ""},
        {" 12. ", AmountRule::NotNegative, 12.0, ""},
        {".5", AmountRule::NotNegative, 0.5, ""},
        {"10.500", AmountRule::NotNegative, 10.5, ""},
        {"1 000.00", AmountRule::NotNegative, 1000.0, ""},
        {"999999999.99", AmountRule::NotNegative, 999999999.99, ""},
        {"999,999,999.99", AmountRule::Positive, 999999999.99, ""},
        {"-8.00", AmountRule::Signed, -8.0, ""},
        {"(8.00)", AmountRule::Signed, -8.0, ""},
        {"(£1,008.40)", AmountRule::SignedNotZero, -1008.4, ""},
        {"£-8.00", AmountRule::Signed, -8.0, ""},
        {"\u22128.00", AmountRule::Signed, -8.0, ""},
        {"+8", AmountRule::Positive, 8.0, ""},
        {"-0.00", AmountRule::NotNegative, 0.0, ""},
        {"1O0", AmountRule::NotNegative, 0, "Total '1O0' is not an amount (write digits with a point for pence, such as 1250.00)"},
        {"l00", AmountRule::NotNegative, 0, "Total 'l00' is not an amount (write digits with a point for pence, such as 1250.00)"},
        {"1e5", AmountRule::NotNegative, 0, "Total '1e5' is not an amount (write digits with a point for pence, such as 1250.00)"},
        {"nan", AmountRule::Signed, 0, "Total 'nan' is not an amount (write digits with a point for pence, such as 1250.00)"},
        {"12,34", AmountRule::NotNegative, 0, "Total '12,34' is not an amount (write digits with a point for pence, such as 1250.00)"},
        {"$12.00", AmountRule::NotNegative, 0, "Total '$12.00' is not an amount (write digits with a point for pence, such as 1250.00)"},
        {"\uFF11\uFF10\uFF10", AmountRule::NotNegative, 0, "Total '\uFF11\uFF10\uFF10' is not an amount (write digits with a point for pence, such as 1250.00)"},
        {"(-8.00)", AmountRule::Signed, 0, "Total '(-8.00)' is not an amount (write digits with a point for pence, such as 1250.00)"},
        {"=1+1", AmountRule::Signed, 0, "Total '=1+1' is not an amount (write digits with a point for pence, such as 1250.00)"},
        {"15/01/2026", AmountRule::NotNegative, 0, "Total '15/01/2026' looks like a date, not an amount"},
        {"2026-01-15", AmountRule::NotNegative, 0, "Total '2026-01-15' looks like a date, not an amount"},
        {"10.005", AmountRule::NotNegative, 0, "Total '10.005' has more than two decimals"},
        {"999999999999999.99", AmountRule::NotNegative, 0, "Total '999999999999999.99' is larger than 999,999,999.99"},
        {"1,000,000,000,000", AmountRule::NotNegative, 0, "Total '1,000,000,000,000' is larger than 999,999,999.99"},
        {"-99,999,999,999,999", AmountRule::Signed, 0, "Total '-99,999,999,999,999' is larger than 999,999,999.99"},
        {"-99.00", AmountRule::NotNegative, 0, "Total '-99.00' cannot be negative"},
        {"(8.00)", AmountRule::Positive, 0, "Total '(8.00)' cannot be negative"},
        {"0.00", AmountRule::Positive, 0, "Total '0.00' must be more than 0.00"},
        {"0", AmountRule::SignedNotZero, 0, "Total '0' cannot be 0.00"},
        {"", AmountRule::SignedNotZero, 0, "Total is empty"},
    };
    for (const Case& c : cases) {
        // The texts hold pound signs, a true minus sign and full-width digits as UTF-8, so they
        // must be decoded as such to reach the reader as single characters.
        const QString text = QString::fromUtf8(c.text);
        const AmountReading reading = read_amount_cell(QStringLiteral("Total"), text, c.rule);
        // A first character other than the terminating zero means that an error is expected.
        if (*c.error) {
            EXPECT_FALSE(reading.value.has_value()) << c.text;
            EXPECT_EQ(reading.error, QString::fromUtf8(c.error)) << c.text;
        } else {
            // This must be an ASSERT, since the next line dereferences the optional. It ends the
            // whole test, so later cases are not tried.
            ASSERT_TRUE(reading.value.has_value()) << c.text << ": " << reading.error.toStdString();
            // Compared exactly, without a tolerance, so a reading that is off by even the last bit
            // fails.
            EXPECT_EQ(*reading.value, c.value) << c.text;
        }
    }
}

TEST(AmountCells, OtherCurrencySignsAreTakenOnlyWhenNamed)
{
    // The same "$12.00" is refused in the table above, where no signs are passed.
    EXPECT_EQ(read_amount_cell(QStringLiteral("Debit"), QStringLiteral("$12.00"), AmountRule::NotNegative,
                               QStringLiteral("£$"))
                  .value,
              12.0);
    // The pence of the largest amount survive: 999999999.99 is not 1e9.
    const AmountReading largest =
        read_amount_cell(QStringLiteral("Debit"), QStringLiteral("999999999.99"), AmountRule::NotNegative);
    EXPECT_EQ(number_text(*largest.value), QStringLiteral("999999999.99"));
}
