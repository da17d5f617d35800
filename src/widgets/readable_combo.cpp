/*
 * Gives a combo box fixed colours through a style sheet.
 */
#include "widgets/readable_combo.h"

#include <QComboBox>

void apply_readable_combo_stylesheet(QComboBox* combo)
{
    // The sheet set below contains this very text, so a second call changes nothing.
    if (!combo || combo->styleSheet().contains(QLatin1String("QComboBox QAbstractItemView")))
        return;
    combo->setStyleSheet(QStringLiteral(
        "QComboBox { color: black; }"
        "QComboBox QAbstractItemView { background-color: white; color: black; "
        "selection-background-color: #3498db; selection-color: white; }"
        "QToolTip { background-color: white; color: black; border: 1px solid #333; }"));
}
