#include "widgets/column_fit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

void fit_columns_to_contents(QHeaderView* header, std::initializer_list<int> sections)
{
    for (const int section : sections)
        header->setSectionResizeMode(section, QHeaderView::ResizeToContents);
}

void fit_columns_with_stretch(QHeaderView* header, int stretch)
{
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(stretch, QHeaderView::Stretch);
}

int table_width_for_contents(const QTableView* table, int stretch, int stretch_width)
{
    const QHeaderView* header = table->horizontalHeader();
    // QTableView hides the public measure of QAbstractItemView.
    const QAbstractItemView* view = table;
    int width = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (table->isColumnHidden(column))
            continue;
        width += column == stretch ? stretch_width
                                   : std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
    }
    if (table->verticalHeader()->isVisible())
        width += table->verticalHeader()->sizeHint().width();
    return width + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
}

namespace {

int widest_in(const QTreeView* tree, const QModelIndex& parent, int column)
{
    const QAbstractItemModel* model = tree->model();
    int widest = 0;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex cell = model->index(row, column, parent);
        widest = std::max(widest, tree->sizeHintForIndex(cell).width());
        const QModelIndex first = model->index(row, 0, parent);
        if (model->hasChildren(first))
            widest = std::max(widest, widest_in(tree, first, column));
    }
    return widest;
}

}  // namespace

void fit_tree_columns(QTreeView* tree, const QList<int>& columns)
{
    if (!tree->model())
        return;
    for (const int column : columns) {
        if (column <= 0 || column >= tree->model()->columnCount())
            continue;  // the first column also holds the branch indentation: not measured here
        // A header margin either side keeps neighbouring figures apart.
        const int gap = 2 * tree->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, tree);
        const int width =
            std::max(widest_in(tree, QModelIndex(), column) + gap, tree->header()->sectionSizeHint(column));
        tree->setColumnWidth(column, width);
    }
}

void fit_list_to_contents(QListView* list)
{
    const int rows = list->model() ? list->model()->rowCount(list->rootIndex()) : 0;
    int height = 0;
    if (rows > 0) {
        int row_height = list->sizeHintForRow(0);
        if (row_height <= 0)
            row_height = 30;
        height = row_height * rows + 10;
    }
    list->setFixedHeight(height);
    list->setMinimumWidth(rows > 0 ? list->sizeHintForColumn(0) + 2 * list->frameWidth() : 0);
}
