/*
 * Checks that zoom levels turn into point sizes, that stepping stays within the limits and that
 * the size reaches the application's style sheet.
 */
#include "services/shell/zoom.h"

#include <gtest/gtest.h>

namespace {

TEST(ZoomLevels, TextSizeIsNinePointsScaledAndRoundedDownNeverBelowSix)
{
    // One entry for each level from 5 to 20. Level 13 gives 9 * 13 / 10 = 11.7, rounded down to
    // 11; level 5 gives 4.5, which is raised to 6.
    const int expected[] = {6, 6, 6, 7, 8, 9, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    for (int level = zoom::minimum_level; level <= zoom::maximum_level; ++level)
        EXPECT_EQ(zoom::point_size(level), expected[level - zoom::minimum_level]) << "level " << level;
}

TEST(ZoomLevels, StepsStopAtTheEndsAndComeBackToOneHundredPercent)
{
    // Eleven steps up from 10 would reach 21 and six steps down would reach 4, so the last step of
    // each run must change nothing.
    int level = zoom::default_level;
    for (int step = 0; step < 11; ++step)
        level = zoom::zoomed_in(level);
    EXPECT_EQ(level, 20);
    EXPECT_EQ(zoom::point_size(level), 18);

    level = zoom::default_level;
    for (int step = 0; step < 6; ++step)
        level = zoom::zoomed_out(level);
    EXPECT_EQ(level, 5);
    EXPECT_EQ(zoom::point_size(level), 6);

    for (int step = 0; step < 5; ++step)
        level = zoom::zoomed_in(level);
    EXPECT_EQ(level, zoom::default_level);
    EXPECT_EQ(zoom::point_size(level), 9);
}

TEST(ZoomLevels, StyleSheetSetsTheLevelsSizeOnWidgetsTablesAndHeaders)
{
    const QString sheet = zoom::application_style_sheet(13);
    EXPECT_TRUE(sheet.contains(QStringLiteral("QWidget { font-size: 11pt; }")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("QHeaderView::section { font-size: 11pt; padding: 4px; }")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("::item { font-size: 11pt; padding: 4px; }")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("QMenu")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("9pt")));
}

}  // namespace
