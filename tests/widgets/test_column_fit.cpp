#include "widgets/column_fit.h"

#include "support/table_cells.h"
#include "widgets/action_buttons_delegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

enum Column { Name, Note, Amount, Clip };

// Counts the cells measured: a cell's size hint is asked only when its column is measured.
class MeasuredModel : public QStandardItemModel {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::SizeHintRole)
            ++measured;
        return QStandardItemModel::data(index, role);
    }
    mutable int measured = 0;
};

// A list of one long name, one long note and an amount, and a clip column with nothing in it.
class ColumnFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({"Name", "Note", "Amount", "Clip"});
        model.appendRow({new QStandardItem("Accumulated Depreciation - Computer Equipment"),
                         new QStandardItem("Delivered to the second floor office"), new QStandardItem("£1,234.56"),
                         new QStandardItem});
        table.setModel(&model);
        table.verticalHeader()->hide();
        // No header minimum widening the short columns: the widths compared are the contents'.
        table.horizontalHeader()->setMinimumSectionSize(1);
        table.show();
    }

    // The column's contents or its title, whichever is wider.
    int needed(int column) const
    {
        const QAbstractItemView* view = &table;
        return std::max(view->sizeHintForColumn(column), table.horizontalHeader()->sectionSizeHint(column));
    }
    int title(int column) const { return table.horizontalHeader()->sectionSizeHint(column); }

    // The table as wide as a viewport of `room` pixels, fitted with the note giving way first (as
    // far as `note` lets it) and the name taking what is left over.
    void fit_in(int room, GivesWay note = GivesWay::ToTitle)
    {
        table.resize(room + 2 * table.frameWidth(), 200);
        QApplication::processEvents();
        ASSERT_EQ(table.viewport()->width(), room);
        fit_columns_in_view(&table, {{Note, note}, Name}, Name);
    }

    MeasuredModel model;
    QTableView table;
};

// The list says whether a row uses the column, as it loads: its rows are not read for it.
TEST_F(ColumnFitTest, TheEmptyColumnIsHiddenWhileTheListSaysNoRowUsesIt)
{
    hide_column_while_empty(&table, Clip, false);
    EXPECT_TRUE(table.isColumnHidden(Clip));
    hide_column_while_empty(&table, Clip, true);
    EXPECT_FALSE(table.isColumnHidden(Clip));
    hide_column_while_empty(&table, Clip, false);
    EXPECT_TRUE(table.isColumnHidden(Clip));
}

// Short of room the yielding columns give way one after another in their order, each down to its
// title before the next gives anything; with room to spare the stretch column takes it all.
TEST_F(ColumnFitTest, TheColumnsGiveWayInTheirOrderAndTheNameTakesTheRoomLeftOver)
{
    hide_column_while_empty(&table, Clip, false);
    const int all = needed(Name) + needed(Note) + needed(Amount);
    const int note_slack = needed(Note) - title(Note);
    ASSERT_GT(note_slack, 40);
    const struct {
        const char* what;
        int room;
        int name;
        int note;
    } cases[] = {
        {"room to spare", all + 40, needed(Name) + 40, needed(Note)},
        {"the note gives way", all - 30, needed(Name), needed(Note) - 30},
        {"the note at its title, then the name", all - note_slack - 20, needed(Name) - 20, title(Note)},
    };
    for (const auto& fit : cases) {
        SCOPED_TRACE(fit.what);
        fit_in(fit.room);
        EXPECT_EQ(table.columnWidth(Name), fit.name);
        EXPECT_EQ(table.columnWidth(Note), fit.note);
        EXPECT_EQ(table.columnWidth(Amount), needed(Amount)) << "the amount keeps its whole width";
    }
}

// A change of the view's width alone shares the room out again without measuring a cell (a long
// list's measure reads its rows); a changed text is measured at the next change.
TEST_F(ColumnFitTest, AChangeOfWidthAloneMeasuresNoCellAgain)
{
    hide_column_while_empty(&table, Clip, false);
    const int all = needed(Name) + needed(Note) + needed(Amount);
    const int note = needed(Note);
    fit_in(all + 40);
    const auto resize_to = [this](int room) {
        table.resize(room + 2 * table.frameWidth(), 200);
        QApplication::processEvents();
        ASSERT_EQ(table.viewport()->width(), room);
    };
    model.measured = 0;
    resize_to(all - 30);
    EXPECT_EQ(table.columnWidth(Note), note - 30);
    resize_to(all + 10);
    EXPECT_EQ(table.columnWidth(Note), note);
    EXPECT_EQ(model.measured, 0);

    model.item(0, Note)->setText("Delivered to the second floor office, then the third");
    const int longer = needed(Note);
    ASSERT_GT(longer, note);
    model.measured = 0;
    resize_to(all + longer - note);
    EXPECT_GT(model.measured, 0);
    EXPECT_EQ(table.columnWidth(Note), longer);
}

// A column giving way to its leads loses what its texts add in brackets or after an arrow, and
// keeps each lead whole with an ellipsis after it; the name gives way after it. A text that adds
// nothing is a lead whole.
TEST_F(ColumnFitTest, AColumnGivingWayToItsLeadsKeepsThemWhole)
{
    hide_column_while_empty(&table, Clip, false);
    const struct {
        const char* what;
        QStringList notes;
        QString lead;  // the widest lead, as a cut note shows it
    } lists[] = {
        {"a code in brackets", {"INV-00040 (EUR)", "INV-00003"}, QStringLiteral("INV-00040…")},
        {"an overdue mark and an order", {"Partially Paid (Overdue) ← PO000012", "Overdue"},
         QStringLiteral("Partially Paid…")},
        {"an invoice after an arrow", {"Converted → INV-00012", "Accepted"}, QStringLiteral("Converted…")},
        {"a text that adds nothing, wider than a cut one", {"INV-1 (Euro area currency)", "INV-000000012"},
         QStringLiteral("INV-000000012")},
        {"an e-mail address up to its @", {"accounts.payable@northern-example.co.uk", "jo@example.com"},
         QStringLiteral("accounts.payable@…")},
        {"a code and its name's first eight letters", {"6000 - Trade Creditors Control", "4000 - Sales"},
         QStringLiteral("6000 - Trade Cr…")},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.what);
        model.item(0, Note)->setText(list.notes.at(0));
        model.appendRow({new QStandardItem("Short"), new QStandardItem(list.notes.at(1)), new QStandardItem("£1.00"),
                         new QStandardItem});
        const QModelIndex note = model.index(0, Note);
        const int lead = std::max(testing_support::cell_text_width(&table, note, list.lead), title(Note));
        const int all = needed(Name) + needed(Note) + needed(Amount);
        ASSERT_GT(needed(Note) - lead, 10);

        fit_in(all - 10, GivesWay::ToLead);
        EXPECT_EQ(table.columnWidth(Note), needed(Note) - 10) << "what the note adds gives way first";
        EXPECT_EQ(table.columnWidth(Name), needed(Name));

        fit_in(all - (needed(Note) - lead) - 20, GivesWay::ToLead);
        EXPECT_EQ(table.columnWidth(Note), lead) << "the lead stays whole";
        EXPECT_EQ(table.columnWidth(Name), needed(Name) - 20) << "then the name gives way";
        EXPECT_EQ(table.columnWidth(Amount), needed(Amount));
        model.removeRow(1);
    }
}

// The leads are measured in the rows the contents are (as many as the header's bound on them): a
// long list reading its rows as they are shown is read no further to fit a column short of room.
TEST_F(ColumnFitTest, LeadsAreMeasuredInTheRowsTheContentsAreMeasuredIn)
{
    hide_column_while_empty(&table, Clip, false);
    model.item(0, Note)->setText("INV-00040 (EUR)");
    for (int row = 1; row < 300; ++row) {
        model.appendRow({new QStandardItem("Short"),
                         new QStandardItem(row == 250 ? "A lead far wider than the others (EUR)" : "INV-00003 (EUR)"),
                         new QStandardItem("£1.00"), new QStandardItem});
    }
    table.horizontalHeader()->setResizeContentsPrecision(100);
    table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int lead =
        std::max(testing_support::cell_text_width(&table, model.index(0, Note), QStringLiteral("INV-00040…")), title(Note));
    const int all = needed(Name) + needed(Note) + needed(Amount);
    ASSERT_GT(needed(Note) - lead, 10);
    fit_in(all - (needed(Note) - lead) - 20, GivesWay::ToLead);
    EXPECT_EQ(table.columnWidth(Note), lead);
    EXPECT_EQ(table.columnWidth(Name), needed(Name) - 20);
}

// Short of room a column of buttons gives way first by stacking them in two rows, its rows
// growing to hold them; with room again they stand in one row and the rows are as before.
TEST_F(ColumnFitTest, ButtonsStackInTwoRowsBeforeANameGivesWay)
{
    model.setHorizontalHeaderLabels({"Name", "Note", "Amount", ""});
    auto* buttons = new ActionButtonsDelegate({{"Statement"}, {"Payment"}, {"Edit"}, {"Delete"}}, &table);
    table.setItemDelegateForColumn(Clip, buttons);
    const int one_row_height = buttons->sizeHint(QStyleOptionViewItem(), QModelIndex()).height();
    table.verticalHeader()->setDefaultSectionSize(one_row_height);
    const int one_row = buttons->width_in_rows(1);
    const int two_rows = buttons->width_in_rows(2);
    ASSERT_GT(one_row - two_rows, 60);
    const int all = needed(Name) + needed(Note) + needed(Amount) + one_row;
    const auto fit = [&](int room) {
        table.resize(room + 2 * table.frameWidth(), 300);
        QApplication::processEvents();
        fit_columns_in_view(&table, {{Clip, GivesWay::ToTwoRows}, Note, Name}, Name);
    };

    fit(all - 10);
    EXPECT_EQ(buttons->rows(), 2);
    EXPECT_EQ(table.columnWidth(Clip), two_rows);
    EXPECT_EQ(table.columnWidth(Name), needed(Name) + one_row - two_rows - 10) << "the name takes what they gave";
    EXPECT_EQ(table.columnWidth(Note), needed(Note));
    EXPECT_GT(table.rowHeight(0), one_row_height);
    const QRect cell = table.visualRect(model.index(0, Clip));
    for (int button = 0; button < 4; ++button) {
        SCOPED_TRACE(button);
        const QRect drawn = buttons->button_rect(cell, button, model.index(0, Clip));
        EXPECT_TRUE(cell.contains(drawn)) << "every button inside its cell";
        EXPECT_EQ(buttons->button_at(cell, drawn.center(), model.index(0, Clip)), button);
    }
    EXPECT_LT(buttons->button_rect(cell, 1).bottom(), buttons->button_rect(cell, 2).top()) << "Edit under Payment";

    fit(all + 10);
    EXPECT_EQ(buttons->rows(), 1);
    EXPECT_EQ(table.columnWidth(Clip), one_row);
    EXPECT_EQ(table.rowHeight(0), one_row_height);
}

}  // namespace
