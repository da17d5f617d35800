/*
 * Steps the text zoom level within its limits and turns a level into a point size and a style
 * sheet; it holds no state, so the caller keeps the current level and applies the sheet.
 */
#include "services/shell/zoom.h"

#include <algorithm>

namespace zoom {

// At level 20 the result is 20 again, so repeated calls are harmless.
int zoomed_in(int level) { return std::min(maximum_level, level + 1); }

// Stops at level 5 in the same way.
int zoomed_out(int level) { return std::max(minimum_level, level - 1); }

// Multiplying before dividing keeps the tenths: level 12 gives 108 / 10 = 10, while level 5 gives
// 45 / 10 = 4 and is raised to 6.
int point_size(int level) { return std::max(6, 9 * level / 10); }

QString application_style_sheet(int level)
{
    const QString size = QString::number(point_size(level)) + QStringLiteral("pt");
    // One arg call replaces every %1, so all the widget kinds get the same size.
    return QStringLiteral("QWidget { font-size: %1; }"
                          "QTableWidget, QTableView { font-size: %1; }"
                          "QTableWidget::item, QTableView::item { font-size: %1; padding: 4px; }"
                          "QHeaderView::section { font-size: %1; padding: 4px; }"
                          "QLabel, QPushButton, QLineEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox,"
                          " QDateEdit, QCheckBox, QGroupBox { font-size: %1; }")
        .arg(size);
}

}  // namespace zoom
