#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TradeReportsTab;

namespace testing_support {

class ModalDialogDrivers;
class ScriptedUserInteraction;

// Steps both ledgers' Reports tabs share, one tab class behind two pages.

// Types an impossible as-of date into the historic report and ends the field's edit twice: by
// Enter, then by the focus the warning box takes from it. The date is answered once, not once
// per end of edit. The historic sub-tab must be showing.
void expect_impossible_as_of_date_answered_once(TradeReportsTab& tab, ScriptedUserInteraction& ui);

// Types as-of dates into the historic report, asking for it with `ask` after each (Enter, or the
// page's load call): an incomplete date is left alone without a word, an impossible one is
// refused with "Invalid Date".
void expect_as_of_dates_checked(TradeReportsTab& tab, ScriptedUserInteraction& ui, const std::function<void()>& ask);

// What a double-click on a cell of the aged report opened: the drill-down's title and rows (it is
// closed again), or nothing.
struct AgedDrillDownSeen {
    bool opened = false;
    QString title;
    QVector<QStringList> rows;
    // Each row as one line, its cells joined by " | ".
    QStringList row_lines() const
    {
        QStringList lines;
        for (const QStringList& row : rows)
            lines << row.join(QLatin1String(" | "));
        return lines;
    }
};
AgedDrillDownSeen double_click_aged_cell(TradeReportsTab& tab, ModalDialogDrivers& dialogs, int row, int column);

}  // namespace testing_support
