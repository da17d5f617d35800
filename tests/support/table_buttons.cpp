#include "support/table_buttons.h"

#include "widgets/action_buttons_delegate.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace testing_support {

void click_cell_button(QTableView* table, int row, int column, int button)
{
    auto* delegate = qobject_cast<ActionButtonsDelegate*>(table->itemDelegateForColumn(column));
    ASSERT_NE(delegate, nullptr) << "no button delegate in column " << column;
    const QModelIndex index = table->model()->index(row, column);
    table->scrollTo(index);
    const QPoint point = delegate->button_rect(table->visualRect(index), button, index).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

QStringList button_texts(QWidget* parent)
{
    QStringList texts;
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        texts << button->text();
    return texts;
}

}  // namespace testing_support
