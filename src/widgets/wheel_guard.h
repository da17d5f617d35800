#pragma once

class QCoreApplication;

// Spin boxes (number, date and time fields) and combo boxes take the mouse wheel only while they
// have the keyboard focus. Otherwise the wheel goes on to what holds them, so scrolling a long
// page scrolls it instead of changing whichever field happens to pass under the pointer; a click
// or Tab gives the field the focus (the wheel alone no longer does). Installed once for the whole
// program; a second call does nothing.
void install_wheel_guard(QCoreApplication& app);
