#pragma once

class QTableView;

namespace testing_support {

// Clicks, with the mouse, button `button` that the table's ActionButtonsDelegate draws in the
// cell (scrolled into view first).
void click_cell_button(QTableView* table, int row, int column, int button);

}  // namespace testing_support
