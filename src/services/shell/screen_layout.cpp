/*
 * Derives window and chrome sizes from the screen measurements passed in, keeping no state. The
 * chrome figures are chosen by band rather than by raw width, so the limits stand in one place.
 */
#include "services/shell/screen_layout.h"

#include <algorithm>

ScreenBand screen_band(int screen_width)
{
    if (screen_width < 1024)
        return ScreenBand::Narrow;
    if (screen_width < 1366)
        return ScreenBand::Medium;
    return ScreenBand::Wide;
}

QSize minimum_window_size() { return QSize(900, 650); }

QSize initial_window_size(const QSize& screen_size)
{
    const QSize minimum = minimum_window_size();
    // Whole pixels of nine tenths, rounded down.
    const int width = std::min(1400, screen_size.width() * 9 / 10);
    // Multiplying first matters with integers, as 9 / 10 alone is 0. A 1366 by 768 screen gives
    // 1229 by 691.
    const int height = std::min(900, screen_size.height() * 9 / 10);
    // The minimum is applied last and wins: an 800 by 600 screen still gets 900 by 650.
    return QSize(std::max(minimum.width(), width), std::max(minimum.height(), height));
}

ChromeMetrics chrome_metrics(int screen_width)
{
    const ScreenBand band = screen_band(screen_width);
    const bool narrow = band == ScreenBand::Narrow;
    ChromeMetrics metrics;
    metrics.sidebar_width = narrow ? 180 : (band == ScreenBand::Medium ? 200 : 220);
    metrics.software_name_font_px = narrow ? 14 : 16;
    metrics.mode_button_font_px = narrow ? 11 : 12;
    metrics.banner_font_px = narrow ? 12 : 14;
    metrics.banner_side_margin = narrow ? 12 : 20;
    metrics.company_row_left_margin = narrow ? 12 : 16;
    metrics.company_row_right_margin = narrow ? 12 : 20;
    metrics.company_name_font_px = narrow ? 12 : 14;
    metrics.toolbar_icons_only = narrow;
    return metrics;
}
