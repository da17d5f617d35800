#pragma once

#include <QStringList>

class QPushButton;
class QTableView;
class QWidget;

namespace testing_support {

// Clicks, with the mouse, button `button` that the table's ActionButtonsDelegate draws in the
// cell (scrolled into view first).
void click_cell_button(QTableView* table, int row, int column, int button);

// The push buttons inside `parent` (a table cell's widget, a dialog): their texts in order, and
// the first with that text (null for none).
QStringList button_texts(QWidget* parent);
QPushButton* button_titled(QWidget* parent, const QString& text);

}  // namespace testing_support
