#pragma once

class QTableWidget;

namespace testing_support {

// Clicks, with the mouse, button `button` that the table's ActionButtonsDelegate draws in the
// cell (scrolled into view first).
void click_cell_button(QTableWidget* table, int row, int column, int button);

}  // namespace testing_support
