#pragma once

#include <QStringList>

class QTableView;
class QWidget;

namespace testing_support {

// Clicks, with the mouse, button `button` that the table's ActionButtonsDelegate draws in the
// cell (scrolled into view first).
void click_cell_button(QTableView* table, int row, int column, int button);

// The texts of the push buttons inside `parent` (a table cell's widget, a dialog), in order.
QStringList button_texts(QWidget* parent);

}  // namespace testing_support
