#pragma once

#include <QStringList>
#include <QTableWidget>

namespace testing_support {

// The texts of one column of `table`, top to bottom, hidden rows included.
inline QStringList column_texts(const QTableWidget* table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->item(row, column)->text();
    return cells;
}

}  // namespace testing_support
