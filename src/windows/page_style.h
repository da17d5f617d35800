#pragma once

#include "widgets/action_buttons_delegate.h"

#include <QString>
#include <QVector>

#include <functional>

class ActionListModel;
class QAbstractItemView;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStringList;
class QTableWidget;
class QTableView;
class QTableWidgetItem;
class QVBoxLayout;
class QWidget;

// Looks the pages share.

// White bold text on a coloured button, `hover_colour` under the mouse.
QString coloured_button_style(const QString& colour, const QString& hover_colour);

// The frameless scroll area of a page that scrolls down as one. It fits its contents to the page's
// width and scrolls sideways only when they cannot give way that far, so nothing is cut off in a
// small window.
QScrollArea* page_scroll_area(QWidget* parent = nullptr);

// The layout of a ledger page's tab: spacing of 10, margins of 10 above and below, none at the
// sides (the page has its own).
QVBoxLayout* tab_layout(QWidget* tab);

// A ledger tab's green "Add ..." button (black bold text) on the right of its own row.
QPushButton* add_button_row(QVBoxLayout* layout, const QString& text);

// "Search:", the field and a "Clear" button (at most 60 px wide) that empties it, so that the
// field's change signal filters again.
QLineEdit* search_row(QVBoxLayout* layout, const QString& placeholder);

// A read-only list of a ledger tab: whole-row selection, sorting on, alternating row colours.
QTableWidget* list_table(const QStringList& headers);

// A ledger list that scrolls by pixel, keeps at least 600 px wide, and starts its columns at
// 100 px (at least 80) without stretching the last. Set before the first fill: setting the
// default width resets every column, which would undo sizing to the contents.
void make_table_responsive(QTableView* table);

// A read-only list of whole rows showing `model`, its actions column drawn with `buttons` (a
// row's hidden ones taking no room). A click on an enabled button gives `clicked` the record of
// its row and the button, in the context of `receiver`.
ActionButtonsDelegate* show_action_list(QTableView* table, ActionListModel* model,
                                        QVector<ActionButtonsDelegate::Button> buttons, QObject* receiver,
                                        const std::function<void(int record, int button)>& clicked);

// The pointing hand over the cells of `column` that show something (a list's paper clips).
void show_pointing_hand_over(QAbstractItemView* view, int column);

// The Archives and Deleted Items lists of a ledger page: "S/No", five text columns and the
// actions cell, which carries the entry's position in the page's list (sorting moves rows).
constexpr int kItemListEntryRole = Qt::UserRole + 1;
constexpr int kItemListActionsColumn = 6;

// The actions column's delegate: made once per table with these buttons, then reused.
ActionButtonsDelegate* item_list_actions(QTableWidget* table, QVector<ActionButtonsDelegate::Button> buttons);

// Fills the rows without redrawing each (sorting off while filling, on again after), then sizes
// the columns; `actions` sets up each row's actions cell.
void fill_item_list(QTableWidget* table, const QVector<QStringList>& cells,
                    const std::function<void(QTableWidgetItem*)>& actions);

// The position stored on the row's actions cell; -1 when it has none.
int item_list_entry(const QTableWidget* table, int row);
