/*
 * Pins how the main window adapts to the screen: its width selects a band, the band sets the
 * sidebar, texts and margins, and the full size gives the initial window. The expected numbers are
 * written out, so a changed threshold or metric has to be changed here too.
 */
#include "services/shell/screen_layout.h"

#include <gtest/gtest.h>

#include <QString>

TEST(ScreenLayout, BandsAndSidebarWidthFollowTheScreenWidth)
{
    struct Case {
        int width;
        ScreenBand band;
        int sidebar;
    };
    // The rows sit on both sides of each threshold: 1023 is still Narrow and 1024 Medium, 1365 is
    // still Medium and 1366 Wide.
    const Case cases[] = {
        {800, ScreenBand::Narrow, 180},  {1000, ScreenBand::Narrow, 180}, {1023, ScreenBand::Narrow, 180},
        {1024, ScreenBand::Medium, 200}, {1280, ScreenBand::Medium, 200}, {1365, ScreenBand::Medium, 200},
        {1366, ScreenBand::Wide, 220},   {1920, ScreenBand::Wide, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(screen_band(c.width), c.band);
        EXPECT_EQ(chrome_metrics(c.width).sidebar_width, c.sidebar);
    }
}

TEST(ScreenLayout, InitialSizeIsNineTenthsWithinTheMaximumAndTheMinimum)
{
    struct Case {
        QSize screen;
        QSize window;
    };
    // Width and height are bounded separately: 1280x720 keeps its 1152 and only the height is
    // raised. For 1555x1001, nine tenths are 1399.5 and 900.9, so rounding up would give 1400 for
    // the width instead of 1399.
    const Case cases[] = {
        {{1280, 720}, {1152, 650}},   // 648 high would be below the minimum of 650
        {{1280, 800}, {1152, 720}},
        {{1366, 768}, {1229, 691}},   // whole pixels, rounded down
        {{1920, 1080}, {1400, 900}},  // the maximum
        {{800, 600}, {900, 650}},     // never below the minimum
        {{1555, 1001}, {1399, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.screen.width()).arg(c.screen.height()).toStdString());
        EXPECT_EQ(initial_window_size(c.screen), c.window);
    }
    EXPECT_EQ(minimum_window_size(), QSize(900, 650));
}

TEST(ScreenLayout, NarrowScreensGetSmallerTextsMarginsAndAnIconOnlyToolbar)
{
    const ChromeMetrics narrow = chrome_metrics(1000);
    EXPECT_EQ(narrow.software_name_font_px, 14);
    EXPECT_EQ(narrow.mode_button_font_px, 11);
    EXPECT_EQ(narrow.banner_font_px, 12);
    EXPECT_EQ(narrow.banner_side_margin, 12);
    EXPECT_EQ(narrow.company_row_left_margin, 12);
    EXPECT_EQ(narrow.company_row_right_margin, 12);
    EXPECT_EQ(narrow.company_name_font_px, 12);
    EXPECT_TRUE(narrow.toolbar_icons_only);

    // These are the first widths of Medium and Wide, which share all the values below and differ
    // in the sidebar.
    for (int width : {1024, 1366}) {
        SCOPED_TRACE(width);
        const ChromeMetrics wider = chrome_metrics(width);
        EXPECT_EQ(wider.software_name_font_px, 16);
        EXPECT_EQ(wider.mode_button_font_px, 12);
        EXPECT_EQ(wider.banner_font_px, 14);
        EXPECT_EQ(wider.banner_side_margin, 20);
        EXPECT_EQ(wider.company_row_left_margin, 16);
        EXPECT_EQ(wider.company_row_right_margin, 20);
        EXPECT_EQ(wider.company_name_font_px, 14);
        EXPECT_FALSE(wider.toolbar_icons_only);
    }
}
