/*
 * Lets a test read and press the buttons an ActionButtonsDelegate draws in table cells, which are
 * not child widgets a test could look up. The cell helpers start from the delegate of the column;
 * those given a text turn it into a button index, and a click turns the index into a point and
 * sends a mouse event to the viewport. Reading texts, enabled state and tool tip sends no events.
 * The last helper is apart from this and reads real QPushButton children.
 */
#include "support/table_buttons.h"

#include "widgets/action_buttons_delegate.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace testing_support {

namespace {

ActionButtonsDelegate* delegate_of(const QTableView* table, int column)
{
    // Null both for a column without a delegate of its own and for one with another kind of
    // delegate; callers have to cope with that.
    return qobject_cast<ActionButtonsDelegate*>(table->itemDelegateForColumn(column));
}

// The button with this text, -1 when the delegate draws none.
int button_named(const QTableView* table, int column, const QString& text)
{
    // Searches the delegate's whole list whatever the row shows, so a button hidden in this row is
    // found too. Of two buttons with the same text the first wins.
    const ActionButtonsDelegate* delegate = delegate_of(table, column);
    for (int button = 0; delegate && button < delegate->button_count(); ++button) {
        if (delegate->button_text(button) == text)
            return button;
    }
    return -1;
}

}  // namespace

void click_cell_button(QTableView* table, int row, int column, int button)
{
    auto* delegate = delegate_of(table, column);
    ASSERT_NE(delegate, nullptr) << "no button delegate in column " << column;
    const QModelIndex index = table->model()->index(row, column);
    // Scrolling comes first because visualRect gives viewport coordinates, which change with the
    // scroll position.
    table->scrollTo(index);
    // The index goes along because a button's place can depend on which buttons its row hides.
    const QPoint point = delegate->button_rect(table->visualRect(index), button, index).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

void click_cell_button(QTableView* table, int row, int column, const QString& text)
{
    // Checked against the shown buttons, since button_named would also find a hidden one.
    ASSERT_TRUE(cell_buttons(table, row, column).contains(text))
        << text.toStdString() << " not shown in row " << row << ": "
        << cell_buttons(table, row, column).join(QStringLiteral(", ")).toStdString();
    click_cell_button(table, row, column, button_named(table, column, text));
}

QStringList cell_buttons(const QTableView* table, int row, int column)
{
    QStringList texts;
    const ActionButtonsDelegate* delegate = delegate_of(table, column);
    const QModelIndex index = table->model()->index(row, column);
    for (int button = 0; delegate && index.isValid() && button < delegate->button_count(); ++button) {
        if (ActionButtonsDelegate::is_visible(index, button))
            texts << delegate->button_text(button);
    }
    return texts;
}

bool cell_button_enabled(const QTableView* table, int row, int column, const QString& text)
{
    const int button = button_named(table, column, text);
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // false returned.
    EXPECT_GE(button, 0) << "no button " << text.toStdString();
    return button >= 0 && ActionButtonsDelegate::is_enabled(table->model()->index(row, column), button);
}

QString cell_button_tip(const QTableView* table, int row, int column, const QString& text)
{
    const int button = button_named(table, column, text);
    EXPECT_GE(button, 0) << "no button " << text.toStdString();
    return button >= 0 ? ActionButtonsDelegate::tool_tip(table->model()->index(row, column), button) : QString();
}

QStringList button_texts(QWidget* parent)
{
    QStringList texts;
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        texts << button->text();
    return texts;
}

}  // namespace testing_support
