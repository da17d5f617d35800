#include "windows/page_style.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace {
const QString kDisabledLook = QStringLiteral("QPushButton:disabled { background-color: #cccccc; color: #666666; }");
}

QString coloured_button_style(const QString& colour, const QString& hover_colour)
{
    return QStringLiteral(
               "QPushButton { background-color: %1; color: white; font-weight: bold; padding: 6px 12px; "
               "border: none; border-radius: 4px; }"
               "QPushButton:hover { background-color: %2; }")
        .arg(colour, hover_colour);
}

QPushButton* make_action_button(const QString& text, const QString& colour, const QString& hover_colour)
{
    auto* button = new QPushButton(text);
    QString style;
    if (colour.isEmpty()) {
        style = QStringLiteral("QPushButton { font-size: 10px; padding: 2px 4px; }");
    } else {
        style = QStringLiteral("QPushButton { background-color: %1; color: white; font-size: 10px; padding: 2px 4px; "
                               "border: none; border-radius: 3px; }"
                               "QPushButton:hover { background-color: %2; }")
                    .arg(colour, hover_colour.isEmpty() ? colour : hover_colour);
    }
    button->setStyleSheet(style + kDisabledLook);
    button->setAutoDefault(false);
    return button;
}

QWidget* action_cell(std::initializer_list<QPushButton*> buttons)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(1, 2, 1, 2);
    layout->setSpacing(3);
    for (QPushButton* button : buttons)
        layout->addWidget(button);
    layout->addStretch();
    return cell;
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

void filter_table_rows(QTableWidget* table, const QString& search_text)
{
    const QString search = search_text.trimmed().toLower();
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column) {
            if (const QTableWidgetItem* item = table->item(row, column))
                texts << item->text().toLower();
        }
        table->setRowHidden(row, !search.isEmpty() && !texts.join(QLatin1Char(' ')).contains(search));
    }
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
    if (auto* existing = qobject_cast<ActionButtonsDelegate*>(table->itemDelegateForColumn(kItemListActionsColumn)))
        return existing;
    auto* delegate = new ActionButtonsDelegate(std::move(buttons), table);
    table->setItemDelegateForColumn(kItemListActionsColumn, delegate);
    return delegate;
}

void fill_item_list(QTableWidget* table, const QVector<QStringList>& cells,
                    const std::function<void(QTableWidgetItem*)>& actions)
{
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    table->setRowCount(0);
    table->setRowCount(cells.size());
    for (int row = 0; row < cells.size(); ++row) {
        auto* serial = new QTableWidgetItem;
        serial->setData(Qt::DisplayRole, row + 1);
        table->setItem(row, 0, serial);
        for (int column = 0; column < cells.at(row).size() && column + 1 < kItemListActionsColumn; ++column)
            table->setItem(row, column + 1, new QTableWidgetItem(cells.at(row).at(column)));
        auto* cell = new QTableWidgetItem;
        cell->setData(kItemListEntryRole, row);
        actions(cell);
        table->setItem(row, kItemListActionsColumn, cell);
    }
    table->setSortingEnabled(true);
    table->setUpdatesEnabled(true);
    table->resizeColumnsToContents();
}

int item_list_entry(const QTableWidget* table, int row)
{
    const QTableWidgetItem* cell = table->item(row, kItemListActionsColumn);
    return cell ? cell->data(kItemListEntryRole).toInt() : -1;
}
