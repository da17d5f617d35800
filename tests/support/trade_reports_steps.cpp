/*
 * Drives the historic and aged reports of a ledger's Reports tab as a user would, with typed
 * dates, key presses and mouse clicks, and checks or returns what came of it. Messages are read
 * from the scripted user interaction, and the drill-down dialog is read and closed by a handler
 * set up before it opens.
 */
#include "support/trade_reports_steps.h"

#include "support/dialog_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/scripted_user_interaction.h"
#include "support/table_cells.h"
#include "widgets/aged_report.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace testing_support {

using Kind = ScriptedUserInteraction::Kind;

void expect_impossible_as_of_date_answered_once(TradeReportsTab& tab, ScriptedUserInteraction& ui)
{
    QLineEdit* as_of = drive(tab).historic_date_input();
    // Drops earlier calls so that the count at the end covers this edit alone.
    ui.clear();
    retype(as_of, QStringLiteral("31/02/2024"));
    QTest::keyClick(as_of, Qt::Key_Return);
    // The focus loss is sent by hand, so the second end of edit happens whether or not a real
    // window takes the focus.
    QFocusEvent focus_out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(as_of, &focus_out);
    EXPECT_EQ(ui.calls_of(Kind::Warning).size(), 1) << ui.transcript().toStdString();
}

void expect_as_of_dates_checked(TradeReportsTab& tab, ScriptedUserInteraction& ui, const std::function<void()>& ask)
{
    QLineEdit* as_of = drive(tab).historic_date_input();
    // Nothing is cleared before this first check, so the caller must come with no messages
    // recorded.
    retype(as_of, QStringLiteral("12/0"));
    ask();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.transcript().toStdString();
    ui.clear();
    // Complete in form but impossible, as February 2024 has 29 days.
    retype(as_of, QStringLiteral("31/02/2024"));
    ask();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Invalid Date"),
                       QStringLiteral("Please enter a valid date in dd/mm/yyyy format.")));
}

AgedDrillDownSeen double_click_aged_cell(TradeReportsTab& tab, ModalDialogDrivers& dialogs, int row, int column)
{
    AgedDrillDownSeen seen;
    // Must be registered before the double-click: a modal dialog holds up the click until it is
    // closed, so the handler has to read it and close it from inside.
    dialogs.when_dialog_opens<AgedDrillDownDialog>([&seen](AgedDrillDownDialog& dialog) {
        seen.opened = true;
        seen.title = dialog.windowTitle();
        seen.headers = row_texts(dialog.table, -1);
        for (int r = 0; r < dialog.table->model()->rowCount(); ++r)
            seen.rows << row_texts(dialog.table, r);
        click(dialog.close_btn);
    });
    QTableWidget* table = drive(tab).aging_table();
    const QModelIndex index = table->model()->index(row, column);
    table->scrollTo(index);
    const QPoint point = table->visualRect(index).center();
    // The view takes a double-click as one only on the cell it last saw pressed, so a plain click
    // goes first.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, point);
    return seen;
}

}  // namespace testing_support
