#include "windows/page_style.h"

QString coloured_button_style(const QString& colour, const QString& hover_colour)
{
    return QStringLiteral(
               "QPushButton { background-color: %1; color: white; font-weight: bold; padding: 6px 12px; "
               "border: none; border-radius: 4px; }"
               "QPushButton:hover { background-color: %2; }")
        .arg(colour, hover_colour);
}
