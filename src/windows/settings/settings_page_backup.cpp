// The restore of a backup over the open database file: the page takes the store opened anew.
#include "windows/settings/settings_page.h"

#include "documents/user_interaction.h"
#include "installation/database_opener.h"
#include "installation/demo_database_protection.h"
#include "services/settings/backups.h"
#include "storage/database.h"
#include "windows/main_window.h"
#include "windows/opening_progress_dialog.h"

#include <QFileInfo>
#include <QPointer>

namespace {

bool is_protected(const QString& db_path)
{
    try {
        return is_demo_database_protected(db_path);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void SettingsPage::manual_restore()
{
    if (!ensure_can_modify())
        return;
    const QString backup_path = user_interaction().ask_open_path(this, QStringLiteral("Select Backup File to Restore"),
                                                                 QString(),
                                                                 QStringLiteral("Database Files (*.db);;All Files (*)"));
    if (backup_path.isEmpty())
        return;
    const QString db_path = db->db_path();
    if (is_protected(db_path)) {
        user_interaction().warning(
            this, QStringLiteral("Protected Demo Database"),
            QStringLiteral("Cannot restore the demo database.\n\nThe demo database is protected and cannot be deleted, "
                           "edited, or replaced.\nTo use your own data, please switch to Live Mode.\n\nThe demo "
                           "database can only be removed by uninstalling the application."));
        return;
    }
    const QString backup_name = QFileInfo(backup_path).fileName();
    if (user_interaction().ask_warning_question(
            this, QStringLiteral("Confirm Restore"),
            QStringLiteral("WARNING: This will replace your current database with the backup.\n\nBackup file: ") +
                backup_name +
                QStringLiteral("\n\nYour current database will be backed up before restore.\n\nAre you sure you want "
                               "to continue?"),
            UserInteraction::Answer::No) != UserInteraction::Answer::Yes)
        return;
    if (is_protected(db_path)) {
        user_interaction().warning(this, QStringLiteral("Protected Demo Database"),
                                   QStringLiteral("Cannot restore the demo database.\n\nThe demo database is protected "
                                                  "and cannot be deleted, edited, or replaced."));
        return;
    }

    db->close();
    // Whatever happened, the program goes on with a store freshly opened on the file, which is
    // checked and migrated as at every opening; books that do not open are put back first.
    // A restored backup's kept tables are counted again as it opens: a window tells of it on a large book.
    OpeningProgressDialog progress(this);
    const backup_settings::RestoreOutcome restored = backup_settings::restore_and_open(
        backup_path, db_path, [&progress](const QString& db_name, const QString& folder) {
            return open_mode_database(db_name, folder, nullptr, &progress);
        });
    if (restored.db) {
        const QPointer<SettingsPage> self(this);
        const bool in_page_map = parent_window && parent_window->pages.value(QStringLiteral("settings")) == this;
        if (!in_page_map)
            set_database(restored.db);
        if (parent_window)
            parent_window->adopt_database(restored.db, restored.success);
        // A refused login has closed the window.
        if (!self || (parent_window && parent_window->login_refused))
            return;
    }

    if (!restored.success || !restored.db) {
        user_interaction().critical(this, QStringLiteral("Restore Failed"),
                                    QStringLiteral("Failed to restore database:\n") + restored.error);
        return;
    }
    user_interaction().information(this, QStringLiteral("Restore Successful"),
                                   QStringLiteral("Database restored successfully from:\n") + backup_name +
                                       QStringLiteral("\n\nPlease refresh the application to see the restored data."));
    refresh();
}
