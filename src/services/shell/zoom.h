#pragma once

#include <QString>

// The program-wide text zoom, in tenths: 10 is 100 %.
namespace zoom {

constexpr int minimum_level = 5;
constexpr int maximum_level = 20;
constexpr int default_level = 10;

int zoomed_in(int level);
int zoomed_out(int level);

// 9 pt at 100 %, scaled by the level and rounded down, never below 6 pt.
int point_size(int level);

// The application-wide style sheet of a level; it replaces the whole sheet, menu styling included.
QString application_style_sheet(int level);

}  // namespace zoom
