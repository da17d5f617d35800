#pragma once

class QCoreApplication;
class QObject;
class QRect;
class QSize;
class QWidget;

// Windows no larger than the screen they open on.

// The part of the screen a window may take: the available geometry of the screen `window` is on
// (the primary screen's before it is placed, or for none).
QRect available_screen_area(const QWidget* window = nullptr);

// Lays windows out as on a screen offering `area` instead of the platform's, for tests of the
// sizes people's screens have; an empty rectangle gives the real screens back.
void set_screen_area_for_tests(const QRect& area);

// `window` at `wanted` size where the screen has room for it, else as large as the screen allows
// (its own minimum size lowered to that), and moved so that all of it is on the screen.
void fit_window_to_screen(QWidget* window, const QSize& wanted);

// Every dialog and window of the program but the main one fitted to its screen as it is shown,
// whatever size it asked for: on a small screen its buttons stay within reach and its lists and
// documents scroll inside it. Installed once for the whole program; returns the filter, which a
// test may delete to take it out again.
QObject* install_screen_fit(QCoreApplication& app);
