#include "core/import_checks.h"
#include "core/message_lists.h"

#include <gtest/gtest.h>

namespace {

// Rows named in a message: all of them up to four, then the first three and a count of the rest.
TEST(ImportChecks, RowsAreNamedInFullUpToFourThenCounted)
{
    const struct {
        int rows;
        const char* text;
    } cases[] = {
        {1, "row 2"},
        {2, "rows 2 and 3"},
        {3, "rows 2, 3 and 4"},
        {4, "rows 2, 3, 4 and 5"},
        {5, "rows 2, 3, 4 … and 2 more"},
        {100000, "rows 2, 3, 4 … and 99,997 more"},
    };
    for (const auto& c : cases) {
        RowList rows;
        for (int i = 0; i < c.rows; ++i)
            rows.add(i + 2);
        EXPECT_EQ(rows.count(), c.rows);
        EXPECT_EQ(rows.text(), QString::fromUtf8(c.text)) << c.rows;
    }
}

// A repeated key is one problem, given to the first of its rows that asks; every row of the key is
// refused, a key on one row is not, and an empty key is left to the row's own checks.
TEST(ImportChecks, ARepeatedKeyIsOneProblemForAllItsRows)
{
    RepeatedKeys repeated({{"sup1", 2, "SUP1"}, {"c1", 3}, {"sup1", 4, "sup1"}, {"", 5}, {"", 6}, {"c1", 7}, {"x", 8},
                           {"sup1", 9}},
                          "Code");
    for (const int line : {2, 3, 4, 7, 9})
        EXPECT_TRUE(repeated.contains(line)) << line;
    for (const int line : {5, 6, 8})
        EXPECT_FALSE(repeated.contains(line)) << line;

    // Row 4 is the first of SUP1's rows to be refused (row 2 failed an earlier check, say).
    EXPECT_EQ(repeated.take_problem(4), "Code SUP1 is on rows 2, 4 and 9; none of them is imported");
    EXPECT_EQ(repeated.take_problem(2), "");
    EXPECT_EQ(repeated.take_problem(9), "");
    EXPECT_EQ(repeated.take_problem(3), "Code c1 is on rows 3 and 7; none of them is imported");
    EXPECT_EQ(repeated.take_problem(7), "");
    EXPECT_EQ(repeated.take_problem(8), "");
}

TEST(ImportChecks, AListInAMessageShowsItsFirstItemsAndCountsTheRest)
{
    const QStringList items = {"a", "b", "c", "d"};
    EXPECT_EQ(listed_items(items, 5), "a\nb\nc\nd");
    EXPECT_EQ(listed_items(items, 4), "a\nb\nc\nd");
    EXPECT_EQ(listed_items(items, 2, "\n", " errors"), "a\nb\n... and 2 more errors");
    // Only the first items kept, with the count of all.
    EXPECT_EQ(listed_items({"a", "b"}, 2, "; ", QString(), 1000), "a; b; ... and 998 more");
    EXPECT_EQ(listed_errors_text(items, 3), "4 error(s) occurred.\n\nFirst:\na\nb\nc\n... and 1 more.");
}

}  // namespace
