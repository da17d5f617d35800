#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QAbstractItemModel>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace testing_support {

// The texts of one column of `table`, top to bottom, hidden rows included.
inline QStringList column_texts(const QTableWidget* table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->item(row, column)->text();
    return cells;
}

// The first row whose first cell shows `first_cell`; -1 for none.
inline int row_of(const QTableWidget* table, const QString& first_cell)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0) && table->item(row, 0)->text() == first_cell)
            return row;
    }
    return -1;
}

// The texts of one row, left to right; an empty cell gives an empty text.
inline QStringList row_texts(const QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

// Every row of `table` as one line, its cells joined by " | ": a whole table in one comparison.
inline QStringList row_lines(const QTableWidget* table)
{
    QStringList lines;
    for (int row = 0; row < table->rowCount(); ++row)
        lines << row_texts(table, row).join(QLatin1String(" | "));
    return lines;
}

// A list model's cell as shown; its title for row -1.
inline QString cell_text(const QTableView* table, int row, int column)
{
    if (row < 0)
        return table->model()->headerData(column, Qt::Horizontal).toString();
    return table->model()->index(row, column).data().toString();
}

// The first row of a list model whose cell in `column` shows `text`; -1 for none.
inline int row_of(const QTableView* table, const QString& text, int column = 0)
{
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (cell_text(table, row, column) == text)
            return row;
    }
    return -1;
}

// The texts of one row of a list model, left to right.
inline QStringList row_texts(const QTableView* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        texts << cell_text(table, row, column);
    return texts;
}

// Every row of a list model as one line, its cells joined by " | ".
inline QStringList row_lines(const QTableView* table)
{
    QStringList lines;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        lines << row_texts(table, row).join(QLatin1String(" | "));
    return lines;
}

// A list model cell's colour (Qt::ForegroundRole) or background (Qt::BackgroundRole); invalid
// when the cell keeps the view's own.
inline QColor cell_colour(const QTableView* table, int row, int column, int role = Qt::ForegroundRole)
{
    return table->model()->index(row, column).data(role).value<QBrush>().color();
}

// What a column's title needs to show whole: room for the sort arrow only on the column that
// shows it.
inline int title_width(const QTableView* table, int column)
{
    auto* header = const_cast<QHeaderView*>(table->horizontalHeader());
    if (!header->isSortIndicatorShown() || header->sortIndicatorSection() == column)
        return header->sectionSizeHint(column);
    header->setSortIndicatorShown(false);
    const int width = header->sectionSizeHint(column);
    header->setSortIndicatorShown(true);
    return width;
}

// What a cell needs to show `text` whole: the text in the cell's own font (the table's, unless
// the model gives one) to the next whole pixel (a text a fraction wider than its room is cut),
// the margins the style keeps either side of it, and the grid line.
inline int cell_text_width(const QTableView* table, const QModelIndex& index, const QString& text)
{
    const QVariant own = index.data(Qt::FontRole);
    const QFont font = own.isValid() ? own.value<QFont>().resolve(table->font()) : table->font();
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const int advance = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    return advance + 2 * margin + (table->showGrid() ? 1 : 0);
}

// What a cell needs to show its own text whole.
inline int cell_text_width(const QTableView* table, const QModelIndex& index)
{
    return cell_text_width(table, index, index.data().toString());
}

// A shown list's "S/No" column follows its title and numbers: never narrower than "S/No" or its
// widest number.
inline void expect_serial_column_whole(const QTableView* table, int column)
{
    ASSERT_EQ(table->model()->headerData(column, Qt::Horizontal).toString(), QStringLiteral("S/No"));
    EXPECT_GE(table->columnWidth(column), title_width(table, column));
    // QTableView hides the public measure of QAbstractItemView.
    const QAbstractItemView* view = table;
    EXPECT_GE(table->columnWidth(column), view->sizeHintForColumn(column));
}

}  // namespace testing_support
