#include "widgets/column_fit.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

enum Column { Name, Note, Amount, Clip };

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

    // The table as wide as a viewport of `room` pixels, fitted with the note giving way first and
    // the name taking what is left over.
    void fit_in(int room)
    {
        table.resize(room + 2 * table.frameWidth(), 200);
        QApplication::processEvents();
        ASSERT_EQ(table.viewport()->width(), room);
        fit_columns_in_view(&table, {Note, Name}, Name);
    }

    QStandardItemModel model;
    QTableView table;
};

TEST_F(ColumnFitTest, TheEmptyColumnIsHiddenUntilARowShowsSomethingInIt)
{
    hide_column_while_empty(&table, Clip);
    EXPECT_TRUE(table.isColumnHidden(Clip));
    model.item(0, Clip)->setText("📎");
    hide_column_while_empty(&table, Clip);
    EXPECT_FALSE(table.isColumnHidden(Clip));
}

// Short of room the yielding columns give way one after another in their order, each down to its
// title before the next gives anything; with room to spare the stretch column takes it all.
TEST_F(ColumnFitTest, TheColumnsGiveWayInTheirOrderAndTheNameTakesTheRoomLeftOver)
{
    hide_column_while_empty(&table, Clip);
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

}  // namespace
