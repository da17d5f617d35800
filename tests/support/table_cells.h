#pragma once

#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace testing_support {

// The texts of one column of `table`, top to bottom, hidden rows included.
inline QStringList column_texts(const QTableWidget* table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->item(row, column)->text();
    return cells;
}

// A shown list's "S/No" column follows its title and numbers: never narrower than "S/No".
inline void expect_serial_column_whole(const QTableView* table, int column)
{
    const QHeaderView* header = table->horizontalHeader();
    ASSERT_EQ(table->model()->headerData(column, Qt::Horizontal).toString(), QStringLiteral("S/No"));
    EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::ResizeToContents);
    EXPECT_GE(table->columnWidth(column), header->sectionSizeHint(column));
}

}  // namespace testing_support
