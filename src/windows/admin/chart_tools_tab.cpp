/*
 * Builds the column of boxes for chart-wide account work and carries out what their buttons ask
 * for. Locking and unlocking pass a small database change to run_chart_lock_action, which does the
 * asking and the reporting, and the ghost search goes to the free function of the same name.
 * Deletion keeps its whole sequence here: the right to write, the count, two questions, the
 * delete, the result, then the announcement. The tab holds no account data between clicks; the
 * slots share just the page reference, so the page has to outlive the tab.
 */
#include "windows/admin/chart_tools_tab.h"

#include "windows/admin/admin_tab_parts.h"
#include "windows/admin/chart_lock_tools.h"
#include "windows/base_page.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/admin/chart_tools.h"
#include "windows/admin/ghost_accounts_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The parent owns the button. An empty colour leaves the application's normal button style in
// place; otherwise the colour fills %1, so "#8e44ad" gives "background-color: #8e44ad; color:
// white; ...". The object name has no visible effect but lets the button be found by name.
QPushButton* tool_button(const QString& text, const QString& tooltip, const QString& colour, const QString& name,
                         QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setToolTip(tooltip);
    button->setObjectName(name);
    if (!colour.isEmpty())
        button->setStyleSheet(QStringLiteral("background-color: %1; color: white; font-weight: bold; padding: 8px;").arg(colour));
    return button;
}

}  // namespace

// QWidget gets no parent here, so the tab has no owner until it is placed in another widget. The
// database is not touched while building; each slot reaches it later through the page.
ChartToolsTab::ChartToolsTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    QVBoxLayout* layout = admin_tab_column(tab);
    auto* note = new QLabel(QStringLiteral("Chart of Accounts administrative functions"), tab);
    note->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    layout->addWidget(note);

    auto* locks = new QGroupBox(QStringLiteral("Account Lock Management"), tab);
    auto* locks_layout = new QVBoxLayout(locks);
    locks_layout->addWidget(new QLabel(QStringLiteral("Lock accounts to prevent modifications, or unlock to allow changes."), locks));
    auto* lock_row = new QHBoxLayout;
    auto* lock_button = tool_button(QStringLiteral("🔒 Lock All Accounts"),
                                    QStringLiteral("Lock all accounts to prevent modifications"), QString(),
                                    QStringLiteral("lock_all_button"), locks);
    auto* unlock_button = tool_button(QStringLiteral("🔓 Unlock All Accounts"),
                                      QStringLiteral("Unlock all accounts to allow modifications"), QString(),
                                      QStringLiteral("unlock_all_button"), locks);
    lock_row->addWidget(lock_button);
    lock_row->addWidget(unlock_button);
    lock_row->addStretch(1);
    locks_layout->addLayout(lock_row);
    layout->addWidget(locks);

    auto* ghosts = new QGroupBox(QStringLiteral("Ghost Account Detection"), tab);
    auto* ghosts_layout = new QVBoxLayout(ghosts);
    ghosts_layout->addWidget(new QLabel(
        QStringLiteral("Find account codes that are referenced in transactions but do not exist in Chart of Accounts."), ghosts));
    auto* ghost_button = tool_button(QStringLiteral("👻 Track Ghost CoA"),
                                     QStringLiteral("Find account codes referenced in transactions but not in Chart of Accounts"),
                                     QStringLiteral("#8e44ad"), QStringLiteral("track_ghost_button"), ghosts);
    // The left alignment keeps the button at its natural width; without it the button would be
    // stretched across the box.
    ghosts_layout->addWidget(ghost_button, 0, Qt::AlignLeft);
    layout->addWidget(ghosts);

    auto* removal = new QGroupBox(QStringLiteral("Delete All Chart of Accounts"), tab);
    auto* removal_layout = new QVBoxLayout(removal);
    auto* warning = new QLabel(
        QStringLiteral("⚠️ WARNING: This will delete all USER-CREATED accounts from Chart of Accounts.\n\nThis includes:\n"
                       "• All user-created account codes and names\n• All user-created account types and categories\n"
                       "• All user-created account relationships\n\nSystem default accounts will be preserved."),
        removal);
    warning->setFrameShape(QFrame::StyledPanel);
    warning->setStyleSheet(QStringLiteral("background-color: #fff3cd; color: #856404; padding: 10px;"));
    // Without wrapping, the longest line of the warning would set the minimum width of the whole
    // tab.
    warning->setWordWrap(true);
    removal_layout->addWidget(warning);
    auto* delete_button = tool_button(QStringLiteral("🗑️ Delete All Chart of Accounts"),
                                      QStringLiteral("Delete all accounts from Chart of Accounts"), QStringLiteral("#e74c3c"),
                                      QStringLiteral("delete_all_coa_button"), removal);
    removal_layout->addWidget(delete_button, 0, Qt::AlignLeft);
    layout->addWidget(removal);
    // The stretch takes the spare height, so the boxes stay together at the top instead of
    // spreading out.
    layout->addStretch(1);

    connect(lock_button, &QPushButton::clicked, this, &ChartToolsTab::lock_all_accounts);
    connect(unlock_button, &QPushButton::clicked, this, &ChartToolsTab::unlock_all_accounts);
    connect(ghost_button, &QPushButton::clicked, this, &ChartToolsTab::track_ghost_coa);
    connect(delete_button, &QPushButton::clicked, this, &ChartToolsTab::delete_all_coa);
}

void ChartToolsTab::lock_all_accounts()
{
    // The change is passed as a function so that it runs only if run_chart_lock_action gets that
    // far. It captures nothing and works on the database it is given, and its int result becomes
    // the text of the success box. The returned bool is not needed, as nothing here depends on
    // whether the change was made.
    run_chart_lock_action(this, page, chart_lock_all_action([](DatabaseService& db) -> QString {
        return chart_locked_text(admin_chart_tools::lock_all_accounts(db));
    }));
}

// This takes the same path as locking, with two differences: the question is this page's own, and
// the result of the unlock goes to unlock_message, which words it, instead of to
// chart_locked_text.
void ChartToolsTab::unlock_all_accounts()
{
    // The system and developer-locked accounts stay locked, and the message counts them.
    run_chart_lock_action(
        this, page,
        chart_unlock_all_action(
            QStringLiteral("This will unlock all accounts in the Chart of Accounts.\n\nNote: System default accounts "
                           "(locked by developer) will remain locked.\n\nUnlocked accounts can be modified and "
                           "deleted.\n\nContinue?"),
            [](DatabaseService& db) -> QString { return admin_chart_tools::unlock_message(admin_chart_tools::unlock_all_accounts(db)); }));
}

// The leading :: is needed. Inside the class the plain name finds this member, which takes no
// arguments, and the call would not compile.
void ChartToolsTab::track_ghost_coa() { ::track_ghost_coa(this, *page.db); }

void ChartToolsTab::delete_all_coa()
{
    // Asked before anything is counted, so a user without the right to write never gets as far as
    // the questions.
    if (!page.ensure_can_modify())
        return;
    // Declared outside the try because both questions and the closing message still need the
    // numbers.
    admin_chart_tools::AccountCounts counts;
    try {
        counts = admin_chart_tools::count_accounts(*page.db);
    } catch (const std::exception& error) {
        // Without the counts the questions could not say what would be lost, so a failed count
        // ends the action with nothing deleted.
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to check Chart of Accounts:\n") + error_text(error));
        return;
    }
    // Only user-created accounts can be removed here. With 0 of them and 42 system accounts, the
    // box says that the 42 will be preserved and no question is asked.
    if (counts.user_created == 0) {
        user_interaction().information(this, QStringLiteral("No User Accounts"),
                                       QStringLiteral("There are no user-created accounts to delete.\n\nSystem default "
                                                      "accounts (%1) will be preserved.")
                                           .arg(counts.system));
        return;
    }
    // The first arg call fills the lowest marker, %1, and the next fills %2, so the order of the
    // calls matters: 12 user-created and 42 system accounts read as "delete 12" and "(42) will be
    // preserved".
    if (!user_interaction().ask_yes_no(
            this, QStringLiteral("Delete User-Created Chart of Accounts"),
            QStringLiteral("⚠️ WARNING: This will delete %1 user-created account(s) from Chart of Accounts.\n\nThis "
                           "includes:\n- All user-created account codes and names\n- All user-created account types "
                           "and categories\n- All user-created account relationships\n\nSystem default accounts (%2) "
                           "will be preserved.\n\nThis action CANNOT be undone!\n\nAre you absolutely sure?")
                .arg(counts.user_created)
                .arg(counts.system)))
        return;
    // A second Yes is required because the delete cannot be undone. A No to either question
    // returns before the database is changed.
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Final Confirmation"),
                                       QStringLiteral("This is your last chance. Delete %1 user-created Chart of "
                                                      "Accounts?\n\nSystem default accounts (%2) will be preserved.")
                                           .arg(counts.user_created)
                                           .arg(counts.system)))
        return;
    try {
        // The closing message takes the removed number from the delete itself, not from the
        // earlier count, so it reports what was really done. The preserved number is the one
        // counted before the questions.
        const int removed = admin_chart_tools::delete_user_created_accounts(*page.db);
        user_interaction().information(this, QStringLiteral("Success"),
                                       QStringLiteral("User-created Chart of Accounts have been deleted.\n\n%1 "
                                                      "user-created account(s) removed.\n%2 system default account(s) "
                                                      "preserved.")
                                           .arg(removed)
                                           .arg(counts.system));
        // Reached only when the delete has returned without throwing, so a failed delete does not
        // announce a chart change.
        page.announce(BookChange::chart);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete Chart of Accounts:\n") + error_text(error));
    }
}
