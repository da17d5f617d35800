#pragma once

#include <QString>

#include <functional>

class BasePage;
class DatabaseService;
class QWidget;

// Locking or unlocking the whole chart of accounts, which the admin page's "Chart of Accounts"
// tab and the developer page's "CoA Management" tab both offer: the right to write, the
// question, the change, then its count or the error in a box. The two pages' rules differ (the
// admin page's unlock leaves system and developer-locked accounts alone; the developer tools
// set and lift the developer lock too), so each passes its own change, its own texts beside
// these and its own unlock question.
struct ChartLockAction {
    QString title;
    QString question;
    // Makes the change and gives the text of the "Success" box.
    std::function<QString(DatabaseService&)> apply;
    // Put before the error's text in the "Error" box.
    QString failure;
};

// "Lock All Accounts": the question both pages ask.
ChartLockAction chart_lock_all_action(std::function<QString(DatabaseService&)> lock);
// "Unlock All Accounts", with the page's own question.
ChartLockAction chart_unlock_all_action(const QString& question, std::function<QString(DatabaseService&)> unlock);
// "All accounts have been locked.\n<count> account(s) updated."
QString chart_locked_text(int count);

// True when the change was made; false when the user may not write, said No, or it failed.
bool run_chart_lock_action(QWidget* parent, BasePage& page, const ChartLockAction& action);
