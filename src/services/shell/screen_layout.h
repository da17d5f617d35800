#pragma once

#include <QSize>

// Sizes of the main window's chrome that depend on the primary screen's width, in three
// bands: narrow below 1024 px, medium from 1024 to 1365 px, wide from 1366 px.

enum class ScreenBand { Narrow, Medium, Wide };

ScreenBand screen_band(int screen_width);

// The main window never gets smaller than this.
QSize minimum_window_size();

// Nine tenths of the screen, at most 1400 by 900 px and at least the minimum size.
QSize initial_window_size(const QSize& screen_size);

struct ChromeMetrics {
    int sidebar_width = 0;
    int software_name_font_px = 0;
    int mode_button_font_px = 0;
    int banner_font_px = 0;
    int banner_side_margin = 0;
    int company_row_left_margin = 0;
    int company_row_right_margin = 0;
    int company_name_font_px = 0;
    // Narrow screens show the toolbar's icons without their texts.
    bool toolbar_icons_only = false;
};

ChromeMetrics chrome_metrics(int screen_width);
