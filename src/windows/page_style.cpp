/*
 * Builds the shared look of the pages and fills their lists. The small factories return widgets or
 * layouts for the page to place and connect, while add_button_row and search_row also append their
 * row to the layout they are given. Lists have two routes: show_action_list shows a model and
 * takes the record from it on a click, and item_list_actions with fill_item_list works on a table
 * widget whose action cells carry the entry's position. Because sorting moves rows,
 * item_list_entry reads that position back instead of relying on the row number.
 */
#include "windows/page_style.h"

#include "widgets/action_list_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

QString coloured_button_style(const QString& colour, const QString& hover_colour)
{
    return QStringLiteral(
               "QPushButton { background-color: %1; color: white; font-weight: bold; padding: 6px 12px; "
               "border: none; border-radius: 4px; }"
               "QPushButton:hover { background-color: %2; }")
        .arg(colour, hover_colour);
}

QScrollArea* page_scroll_area(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

QVBoxLayout* tab_layout(QWidget* tab)
{
    auto* layout = new QVBoxLayout(tab);
    // The page keeps the side margins: a list is as wide as the tab bar above it.
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(10);
    return layout;
}

QPushButton* add_button_row(QVBoxLayout* layout, const QString& text)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* button = new QPushButton(text);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: #27ae60; color: black; font-weight: bold; "
                                         "padding: 6px 12px; } QPushButton:hover { background-color: #229954; }"));
    row->addWidget(button);
    // Adding the row to a layout that is installed on a widget gives the button its parent, which
    // is why it is created without one.
    layout->addLayout(row);
    return button;
}

QLineEdit* search_row(QVBoxLayout* layout, const QString& placeholder)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Search:")));
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    row->addWidget(field);
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    clear->setMaximumWidth(60);
    QObject::connect(clear, &QPushButton::clicked, field, &QLineEdit::clear);
    row->addWidget(clear);
    layout->addLayout(row);
    return field;
}

QTableWidget* list_table(const QStringList& headers)
{
    auto* table = new QTableWidget;
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->setSortingEnabled(true);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

ActionButtonsDelegate* show_action_list(QTableView* table, ActionListModel* model,
                                        QVector<ActionButtonsDelegate::Button> buttons, QObject* receiver,
                                        const std::function<void(int record, int button)>& clicked)
{
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A view does not own its delegates, so the table is made the parent and deletes this one with
    // itself.
    auto* actions = new ActionButtonsDelegate(std::move(buttons), table);
    actions->set_collapse_hidden(true);
    table->setItemDelegateForColumn(model->actions_column(), actions);
    // The record is read at once: the action may fill the list again.
    QObject::connect(actions, &ActionButtonsDelegate::button_clicked, receiver,
                     [model, clicked](const QModelIndex& index, int button) {
                         // The view's row goes straight to record_at, which holds because the
                         // table shows `model` itself with no proxy in between.
                         clicked(model->record_at(index.row()), button);
                     });
    return actions;
}

void show_pointing_hand_over(QAbstractItemView* view, int column)
{
    // Without mouse tracking, `entered` is emitted only while a mouse button is pressed.
    view->setMouseTracking(true);
    QObject::connect(view, &QAbstractItemView::entered, view, [view, column](const QModelIndex& index) {
        const bool shows = index.column() == column && !index.data().toString().isEmpty();
        view->viewport()->setCursor(shows ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    // Over the blank area outside the cells `entered` does not fire, so without this reset the
    // hand would stay on.
    QObject::connect(view, &QAbstractItemView::viewportEntered, view, [view] { view->viewport()->unsetCursor(); });
}

void make_table_responsive(QTableView* table)
{
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setMinimumWidth(600);
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setDefaultSectionSize(100);
    table->horizontalHeader()->setMinimumSectionSize(80);
}

ActionButtonsDelegate* item_list_actions(QTableWidget* table, QVector<ActionButtonsDelegate::Button> buttons)
{
    // A later call returns the first delegate and ignores its own `buttons`, so delegates do not
    // pile up on the table.
    if (auto* existing = qobject_cast<ActionButtonsDelegate*>(table->itemDelegateForColumn(kItemListActionsColumn)))
        return existing;
    auto* delegate = new ActionButtonsDelegate(std::move(buttons), table);
    table->setItemDelegateForColumn(kItemListActionsColumn, delegate);
    return delegate;
}

void fill_item_list(QTableWidget* table, const QVector<QStringList>& cells,
                    const std::function<void(QTableWidgetItem*)>& actions)
{
    // With sorting on, setting an item in the sorted column could move its row at once, and the
    // rest of that row's cells would land in another row.
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    // Dropping to zero rows deletes the old items, so a shorter entry in `cells` cannot leave text
    // of the previous fill behind.
    table->setRowCount(0);
    table->setRowCount(cells.size());
    for (int row = 0; row < cells.size(); ++row) {
        auto* serial = new QTableWidgetItem;
        // Stored as a number, not as text, so that sorting puts 10 after 9 instead of between 1
        // and 2.
        serial->setData(Qt::DisplayRole, row + 1);
        table->setItem(row, 0, serial);
        // The serial takes column 0, so text 0 goes to column 1 and text 4 to column 5; a sixth
        // text would hit the actions column and is dropped.
        for (int column = 0; column < cells.at(row).size() && column + 1 < kItemListActionsColumn; ++column)
            table->setItem(row, column + 1, new QTableWidgetItem(cells.at(row).at(column)));
        auto* cell = new QTableWidgetItem;
        // Set before `actions` runs, so the callback can read the position to find its entry; the
        // cell is not in the table yet and has no row to ask for.
        cell->setData(kItemListEntryRole, row);
        actions(cell);
        table->setItem(row, kItemListActionsColumn, cell);
    }
    // Turning sorting on sorts at once by the header's current sort column, so from here on a row
    // number need not match the entry's position.
    table->setSortingEnabled(true);
    table->setUpdatesEnabled(true);
    table->resizeColumnsToContents();
}

int item_list_entry(const QTableWidget* table, int row)
{
    const QTableWidgetItem* cell = table->item(row, kItemListActionsColumn);
    // After a sort, row 0 may hold entry 3, and this then returns 3.
    return cell ? cell->data(kItemListEntryRole).toInt() : -1;
}
