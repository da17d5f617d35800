#pragma once

#include <QString>
#include <QStringList>

class QTableView;
class QWidget;

namespace testing_support {

// Clicks, with the mouse, button `button` that the table's ActionButtonsDelegate draws in the
// cell (scrolled into view first).
void click_cell_button(QTableView* table, int row, int column, int button);
// The same for the shown button with this text; fails the test when the cell shows none.
void click_cell_button(QTableView* table, int row, int column, const QString& text);

// The texts of the buttons the delegate shows in the cell, in order (hidden ones left out).
QStringList cell_buttons(const QTableView* table, int row, int column);
// Whether the cell's button with this text is enabled, and its tool tip.
bool cell_button_enabled(const QTableView* table, int row, int column, const QString& text);
QString cell_button_tip(const QTableView* table, int row, int column, const QString& text);

// The texts of the push buttons inside `parent` (a table cell's widget, a dialog), in order.
QStringList button_texts(QWidget* parent);

}  // namespace testing_support
