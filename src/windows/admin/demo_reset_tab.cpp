/*
 * Replaces the contents of the demo book, either with a saved snapshot or with newly generated
 * sample data. reset_demo_to_default checks the mode and the right to write, then lets the stored
 * setting decide between the two paths. Each path asks its own question, does the work under a
 * busy notice while window events are still handled, and then has the pages reload. The restoring
 * path reloads in full and checks what came back before it reports; the generating path reports
 * first and asks for the simpler reload.
 */
#include "windows/admin/demo_reset_tab.h"

#include "windows/admin/admin_tab_parts.h"
#include "windows/base_page.h"
#include "core/error_text.h"
#include "core/thread_answers.h"
#include "documents/user_interaction.h"
#include "services/admin/demo_reset.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "storage/database.h"
#include "widgets/busy_notice.h"
#include "windows/main_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

// The mode is not looked at here, so the tab can be built in any mode; the check is made at each
// click.
DemoResetTab::DemoResetTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    QVBoxLayout* layout = admin_tab_column(tab);
    auto* note = new QLabel(
        QStringLiteral("Reset Demo Data to Default\n\nThis will replace the current demo database with the default demo "
                       "dataset.\n\nThe default demo includes:\n• Pre-configured company settings\n• Sample bank accounts "
                       "and transactions\n• Sample customers, suppliers, and inventory\n• Sample invoices, bills, and "
                       "journal entries\n\n⚠️ WARNING: This will replace ALL current demo data with the default "
                       "dataset.\nAny custom data in demo mode will be lost."),
        tab);
    note->setFrameShape(QFrame::StyledPanel);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("background-color: #eaf2fb; color: #1f4e79; padding: 12px;"));
    layout->addWidget(note);
    auto* reset_button = new QPushButton(QStringLiteral("🔄 Reset Demo to Default"), tab);
    reset_button->setObjectName(QStringLiteral("reset_demo_button"));
    reset_button->setToolTip(QStringLiteral("Reset demo database to default demo dataset"));
    reset_button->setStyleSheet(QStringLiteral("background-color: #3498db; color: white; font-weight: bold; padding: 10px;"));
    layout->addWidget(reset_button, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(reset_button, &QPushButton::clicked, this, &DemoResetTab::reset_demo_to_default);
}

void DemoResetTab::reset_demo_to_default()
{
    // The null test must come first, as the mode is read through that pointer; a page without a
    // window counts as not being in demo mode. This check is what keeps the reset from running on
    // whatever other book page.db has open.
    if (!page.parent_window || page.parent_window->current_mode != QLatin1String("demo")) {
        user_interaction().warning(this, QStringLiteral("Not in Demo Mode"),
                                   QStringLiteral("This feature is only available in Demo Mode.\n\nPlease switch to "
                                                  "Demo Mode first."));
        return;
    }
    if (!page.ensure_can_modify())
        return;
    // A missing setting, an empty one and one of blanks only, such as "  ", all lead to newly
    // generated data. Any other text goes to the restore, even if it turns out to be unreadable,
    // and is then reported there instead of quietly falling back to new data.
    const QString saved = page.db->get_app_setting(QStringLiteral("demo_default_data"), QString());
    if (saved.trimmed().isEmpty()) {
        _generate_new_default_dataset();
        return;
    }
    _restore_saved_default_dataset(saved);
}

void DemoResetTab::_restore_saved_default_dataset(const QString& saved)
{
    if (!user_interaction().ask_yes_no(
            this, QStringLiteral("Reset Demo to Saved Default"),
            QStringLiteral("⚠️ WARNING: This will replace ALL current demo data with the saved default dataset.\n\nThis "
                           "action will:\n• Replace all transactions\n• Replace all invoices, bills, and journal "
                           "entries\n• Replace all customers and suppliers\n• Replace all inventory items\n\nAny current "
                           "demo data will be lost!\n\nAre you sure you want to restore the saved default dataset?")))
        return;
    // Declared outside the try because check_restore compares the book with this result after the
    // import.
    demo_snapshot::ImportResult imported;
    try {
        // The notice and the hold below last only for the try block. When something throws, both
        // are destroyed before the catch body runs, so the error box does not open while they are
        // still in force.
        const BusyNotice notice(this, QStringLiteral("Restoring Default Dataset"),
                                QStringLiteral("Restoring saved default data...\n\nThis may take a moment."));
        const AnswerHold answers_held;
        QString parse_error;
        // The text is parsed in full before the import begins, so an unreadable snapshot leaves
        // the current demo data as it was. The throw sends the parse error to the same box as a
        // failed import.
        const std::optional<QJsonObject> snapshot = demo_snapshot::parse_snapshot(saved, &parse_error);
        if (!snapshot)
            throw DatabaseError(QStringLiteral("The saved default dataset cannot be read: ") + parse_error);
        // The import calls this back so that the window can repaint during a long restore. User
        // input is left out: clicks and key presses wait in the queue, so a second reset cannot be
        // started from inside the first.
        imported = demo_snapshot::import_demo_data(*page.db, *snapshot, [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Restore Error"),
                                   QStringLiteral("Failed to restore default dataset:\n") + error_text(error) +
                                       QStringLiteral("\n\n"));
        return;
    }
    // The pages are told to reload before the check, so the restored data is already announced
    // when one of the boxes below opens.
    _reload_window_after_reset(true);

    const demo_snapshot::RestoreCheck check = demo_snapshot::check_restore(*page.db, imported);
    // There are three outcomes. If the settings were not restored, the user is advised to restart;
    // if they were but not_restored has text, the success message is shown as a warning with that
    // text added; if it is empty, plain information is shown.
    if (!check.settings_restored) {
        user_interaction().warning(
            this, QStringLiteral("Restore Complete - Restart Recommended"),
            QStringLiteral("Saved default dataset has been restored.\n\n⚠️ WARNING: Company settings (year end date) may "
                           "not have been restored correctly.\n\nPlease RESTART the application to ensure all settings "
                           "are properly loaded.\n\nThis will ensure:\n• Year end date is correctly set in reports\n• "
                           "All company settings are properly loaded\n• Reporting calculations are accurate") +
                check.not_restored);
        return;
    }
    const QString restored =
        QStringLiteral("Saved default dataset has been successfully restored.\n\nAll saved data, including company "
                       "settings (year end date, etc.), has been restored.\n\nThe application has been refreshed to "
                       "reflect the restored settings.");
    if (check.not_restored.isEmpty())
        user_interaction().information(this, QStringLiteral("Default Dataset Restored"), restored);
    else
        user_interaction().warning(this, QStringLiteral("Default Dataset Restored"), restored + check.not_restored);
}

// Used when no default has been saved. A No returns before the notice appears and before any data
// is changed.
void DemoResetTab::_generate_new_default_dataset()
{
    if (!user_interaction().ask_yes_no(
            this, QStringLiteral("Reset Demo to Default"),
            QStringLiteral("⚠️ WARNING: No saved default dataset found.\n\nThis will generate NEW default demo data using "
                           "hardcoded settings.\n\nThis action will:\n• Replace all transactions\n• Replace all invoices, "
                           "bills, and journal entries\n• Replace all customers and suppliers\n• Replace all inventory "
                           "items\n\nAny custom demo data will be lost!\n\nAre you sure you want to generate new default "
                           "data?")))
        return;
    try {
        const BusyNotice notice(this, QStringLiteral("Resetting Demo Data"),
                                QStringLiteral("Resetting demo database to default...\n\nThis may take a moment."));
        const AnswerHold answers_held;
        // A freshly seeded generator is passed on each call, so the random part of the sample data
        // is not tied to an earlier run. The callback keeps the window painting with user input
        // held back, as in the restore.
        admin_demo_reset::reset_with_new_data(*page.db, QRandomGenerator::securelySeeded(), [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception& error) {
        // Returning here skips both the success message and the reload.
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to reset demo to default:\n") + error_text(error) +
                                        QStringLiteral("\n\n"));
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"),
                                   QStringLiteral("Demo database has been reset to default!\n\nDefault demo data with "
                                                  "sample transactions, invoices, bills, and journal entries has been "
                                                  "generated."));
    _reload_window_after_reset(false);
}

void DemoResetTab::_reload_window_after_reset(bool full)
{
    // The page on show reloads now, the others when next shown.
    page.announce(BookChange::everything);
    // Newly generated data ends here, after one announcement. A restored snapshot can also bring
    // back company settings such as the year end date, so it goes on to announce the company and
    // the accounts as well.
    if (!full)
        return;
    page.announce(BookChange::company);
    page.announce(BookChange::accounts);
}
