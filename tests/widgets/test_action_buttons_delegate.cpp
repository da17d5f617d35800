/*
 * Checks the buttons drawn by ActionButtonsDelegate through real mouse clicks on small tables:
 * which clicks are reported, where buttons stand when others are hidden, and how wide their column
 * becomes. Each test sets per-cell states or visibility, sizes the column, and then compares
 * button rectangles or the row and button carried by the button_clicked signal.
 */
#include "support/table_buttons.h"
#include "widgets/action_buttons_delegate.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

using testing_support::click_cell_button;

TEST(ActionButtonsDelegate, ClicksOnEnabledButtonsReportTheirRowAndButton)
{
    QTableWidget table(3, 2);
    auto* actions = new ActionButtonsDelegate({{"Edit"}, {"Delete", "#e74c3c", "#c0392b"}}, &table);
    table.setItemDelegateForColumn(1, actions);
    for (int row = 0; row < 3; ++row) {
        table.setItem(row, 0, new QTableWidgetItem(QString::number(row)));
        auto* cell = new QTableWidgetItem;
        // Delete is disabled in row 1 alone, and only there has a tool tip; Edit is enabled in
        // every row.
        ActionButtonsDelegate::set_button_states(cell, {true, row != 1}, {QString(), row == 1 ? "Cannot delete" : ""});
        table.setItem(row, 1, cell);
    }
    table.resizeColumnsToContents();
    // In a cell that starts at x = 0, the right edge of button 1 is the width the column needs for
    // both.
    EXPECT_GE(table.columnWidth(1), actions->button_rect(QRect(0, 0, 0, 30), 1).right())
        << "the column is wide enough for both buttons";

    QSignalSpy clicks(actions, &ActionButtonsDelegate::button_clicked);
    // Three clicks, two signals: row 2 Delete and row 1 Edit report, while row 1 Delete between
    // them does not. Going by index keeps the click independent of the button's text.
    click_cell_button(&table, 2, 1, 1);
    click_cell_button(&table, 1, 1, 1);
    click_cell_button(&table, 1, 1, 0);
    ASSERT_EQ(clicks.size(), 2) << "the disabled Delete of row 1 ignores its click";
    EXPECT_EQ(clicks.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(clicks.at(0).at(1).toInt(), 1);
    EXPECT_EQ(clicks.at(1).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(clicks.at(1).at(1).toInt(), 0);

    const QModelIndex blocked = table.model()->index(1, 1);
    EXPECT_FALSE(ActionButtonsDelegate::is_enabled(blocked, 1));
    EXPECT_EQ(ActionButtonsDelegate::tool_tip(blocked, 1), QStringLiteral("Cannot delete"));
    // Column 0 holds plain items that never had states set, which makes it the case for the
    // default.
    EXPECT_TRUE(ActionButtonsDelegate::is_enabled(table.model()->index(0, 0), 1)) << "no states: enabled";

    // After sorting, the click still reports the row it lands on.
    table.sortItems(0, Qt::DescendingOrder);
    // Descending order puts the row with "2" on top, so a click in row 0 must lead to that item
    // and not to the "0" that stood there before.
    click_cell_button(&table, 0, 1, 0);
    EXPECT_EQ(table.item(clicks.last().at(0).toModelIndex().row(), 0)->text(), QStringLiteral("2"));
}

TEST(ActionButtonsDelegate, CollapsedHiddenButtonsLeaveNoGapAndALabelIsNeverClicked)
{
    QTableWidget table(2, 1);
    ActionButtonsDelegate::Button padlock{"🔒"};
    // A label is drawn like the other buttons but reports no click, even where it is shown.
    padlock.label_only = true;
    auto* actions = new ActionButtonsDelegate({padlock, {"View"}, {"Copy"}}, &table);
    actions->set_collapse_hidden(true);
    table.setItemDelegateForColumn(0, actions);
    for (int row = 0; row < 2; ++row) {
        auto* cell = new QTableWidgetItem;
        // Row 0 shows all three, row 1 only Copy: its list is {false, false, true}.
        cell->setData(ActionButtonsDelegate::VisibleRole, QVariantList{row == 0, row == 0, true});
        table.setItem(row, 0, cell);
    }
    table.resizeColumnsToContents();
    const QRect cell(0, 0, 300, 30);
    // Both rectangles are taken in row 1. Buttons 0 and 1 take no room there, so button 2 begins
    // where button 0 would.
    EXPECT_EQ(actions->button_rect(cell, 2, table.model()->index(1, 0)).left(),
              actions->button_rect(cell, 0, table.model()->index(1, 0)).left())
        << "with the padlock and View hidden, Copy stands first";

    QSignalSpy clicks(actions, &ActionButtonsDelegate::button_clicked);
    table.show();
    // The padlock is visible in row 0, so it is being a label that stops this click. The one
    // signal expected comes from Copy in row 1.
    click_cell_button(&table, 0, 0, 0);
    click_cell_button(&table, 1, 0, 2);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(clicks.at(0).at(1).toInt(), 2);
}

// Collapsing is not switched on here, so a hidden button still has a rectangle of its own, and a
// click there must do nothing.
TEST(ActionButtonsDelegate, AHiddenButtonIgnoresClicksAndTheOthersKeepTheirPlaces)
{
    QTableWidget table(2, 1);
    auto* actions = new ActionButtonsDelegate({{"Preview"}, {"Mark as Sent", "#27ae60"}}, &table);
    table.setItemDelegateForColumn(0, actions);
    for (int row = 0; row < 2; ++row) {
        auto* cell = new QTableWidgetItem;
        cell->setData(ActionButtonsDelegate::VisibleRole, QVariantList{true, row == 0});
        table.setItem(row, 0, cell);
    }
    table.resizeColumnsToContents();
    EXPECT_FALSE(ActionButtonsDelegate::is_visible(table.model()->index(1, 0), 1));

    QSignalSpy clicks(actions, &ActionButtonsDelegate::button_clicked);
    // Clicked by index because the overload taking a text fails the test for a button the cell
    // does not show.
    click_cell_button(&table, 1, 0, 1);
    click_cell_button(&table, 0, 0, 1);
    // Preview in row 1 still answers at its usual place although its neighbour is hidden.
    click_cell_button(&table, 1, 0, 0);
    ASSERT_EQ(clicks.size(), 2) << "row 1 has no Mark as Sent to click";
    EXPECT_EQ(clicks.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(clicks.at(0).at(1).toInt(), 1);
    EXPECT_EQ(clicks.at(1).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(clicks.at(1).at(1).toInt(), 0);
}

// A button hidden after the last one a row shows needs no room: the column is as wide as the
// buttons its rows show, and widens once a row shows the hidden one.
TEST(ActionButtonsDelegate, AColumnIsAsWideAsTheButtonsItsRowsShow)
{
    QTableWidget table(2, 1);
    auto* actions = new ActionButtonsDelegate({{"Preview"}, {"Mark as Sent", "#27ae60"}}, &table);
    table.setItemDelegateForColumn(0, actions);
    for (int row = 0; row < 2; ++row) {
        auto* cell = new QTableWidgetItem;
        // Both rows hide the second button, so no row asks for its room.
        cell->setData(ActionButtonsDelegate::VisibleRole, QVariantList{true, false});
        table.setItem(row, 0, cell);
    }
    const QRect cell(0, 0, 400, 30);
    table.resizeColumnsToContents();
    EXPECT_GE(table.columnWidth(0), actions->button_rect(cell, 0).right());
    // The upper bound is what proves the point: the column ends before the place button 1 would
    // reach.
    EXPECT_LT(table.columnWidth(0), actions->button_rect(cell, 1).right()) << "no room for the hidden Mark as Sent";

    // One row showing the button is enough to widen the column; row 0 still hides it. The resize
    // has to be asked for again, as changing the data does not do it.
    table.item(1, 0)->setData(ActionButtonsDelegate::VisibleRole, QVariantList{true, true});
    table.resizeColumnsToContents();
    EXPECT_GE(table.columnWidth(0), actions->button_rect(cell, 1).right());
}
