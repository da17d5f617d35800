/*
 * Keeps the wording and work of a bulk lock or unlock, held in a ChartLockAction, apart from the
 * steps that run it. Two builders make the actions, and run_chart_lock_action takes one through
 * the permission check, the question, the work and the outcome message.
 */
#include "windows/admin/chart_lock_tools.h"

#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "windows/base_page.h"

ChartLockAction chart_lock_all_action(std::function<QString(DatabaseService&)> lock)
{
    return {QStringLiteral("Lock All Accounts"),
            QStringLiteral("This will lock all accounts in the Chart of Accounts.\n\nLocked accounts cannot be modified "
                           "or deleted.\n\nContinue?"),
            std::move(lock), QStringLiteral("Failed to lock accounts:\n")};
}

ChartLockAction chart_unlock_all_action(const QString& question, std::function<QString(DatabaseService&)> unlock)
{
    return {QStringLiteral("Unlock All Accounts"), question, std::move(unlock), QStringLiteral("Failed to unlock accounts:\n")};
}

QString chart_locked_text(int count)
{
    // A count of 42 gives "42 account(s) updated." on the second line.
    return QStringLiteral("All accounts have been locked.\n%1 account(s) updated.").arg(count);
}

bool run_chart_lock_action(QWidget* parent, BasePage& page, const ChartLockAction& action)
{
    if (!page.ensure_can_modify())
        return false;
    if (!user_interaction().ask_yes_no(parent, action.title, action.question))
        return false;
    try {
        // apply does the work and returns the success text, so it finishes before the message
        // opens; if it throws, the failure prefix and the error's text are shown instead.
        user_interaction().information(parent, QStringLiteral("Success"), action.apply(*page.db));
        return true;
    } catch (const std::exception& error) {
        user_interaction().critical(parent, QStringLiteral("Error"), action.failure + error_text(error));
        return false;
    }
}
