#pragma once

#include <QString>

// Looks the pages share.

// White bold text on a coloured button, `hover_colour` under the mouse.
QString coloured_button_style(const QString& colour, const QString& hover_colour);
