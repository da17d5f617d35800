// The "Backup/Restore" tab: backups of the open database file, by hand and on a timer, and the
// restore of one over it.
#include "windows/settings/settings_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "installation/backup_restore.h"
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "installation/demo_database_protection.h"
#include "installation/runtime_environment.h"
#include "services/settings/backups.h"
#include "storage/database.h"
#include "windows/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool packaged() { return RuntimeEnvironment::current().packaged; }

QString last_backup_text(const QString& time)
{
    return time.isEmpty() ? QStringLiteral("Last backup: Never") : QStringLiteral("Last backup: ") + time;
}

bool is_protected(const QString& db_path)
{
    try {
        return is_demo_database_protected(db_path);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

QWidget* SettingsPage::_create_backup_tab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);

    auto* storage_group = new QGroupBox(QStringLiteral("Data Storage"), tab);
    auto* storage_form = new QFormLayout(storage_group);
    data_storage_path_input = new QLineEdit(storage_group);
    data_storage_path_input->setReadOnly(true);
    data_storage_path_input->setPlaceholderText(QStringLiteral("Fixed location"));
    storage_form->addRow(QStringLiteral("Data Storage Path:"), data_storage_path_input);
    layout->addWidget(storage_group);

    auto* backup_group = new QGroupBox(QStringLiteral("Backup Settings"), tab);
    auto* backup_form = new QFormLayout(backup_group);
    auto* location_row = new QHBoxLayout;
    backup_location_input = new QLineEdit(backup_group);
    backup_location_input->setReadOnly(true);
    browse_backup_btn = new QPushButton(QStringLiteral("Browse..."), backup_group);
    location_row->addWidget(backup_location_input, 1);
    location_row->addWidget(browse_backup_btn);
    backup_form->addRow(QStringLiteral("Backup Location:"), location_row);
    auto_backup_checkbox = new QCheckBox(QStringLiteral("Enable automatic backups"), backup_group);
    backup_form->addRow(QString(), auto_backup_checkbox);
    backup_frequency_combo = new QComboBox(backup_group);
    backup_frequency_combo->addItems(backup_settings::frequency_choices());
    backup_form->addRow(QStringLiteral("Backup Frequency:"), backup_frequency_combo);
    last_backup_label = new QLabel(last_backup_text(QString()), backup_group);
    last_backup_label->setTextFormat(Qt::PlainText);
    backup_form->addRow(last_backup_label);
    layout->addWidget(backup_group);

    auto* buttons = new QHBoxLayout;
    backup_now_btn = new QPushButton(QStringLiteral("💾 Backup Now"), tab);
    restore_btn = new QPushButton(QStringLiteral("📥 Restore from Backup"), tab);
    save_backup_settings_btn = new QPushButton(QStringLiteral("💾 Save Backup Settings"), tab);
    buttons->addWidget(backup_now_btn);
    buttons->addWidget(restore_btn);
    buttons->addWidget(save_backup_settings_btn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(browse_backup_btn, &QPushButton::clicked, this, &SettingsPage::browse_backup_location);
    connect(backup_now_btn, &QPushButton::clicked, this, &SettingsPage::manual_backup);
    connect(restore_btn, &QPushButton::clicked, this, &SettingsPage::manual_restore);
    connect(save_backup_settings_btn, &QPushButton::clicked, this, &SettingsPage::save_backup_settings);
    return tab;
}

void SettingsPage::load_backup_settings()
{
    if (!backup_location_input)
        return;
    try {
        data_storage_path_input->setText(QFileInfo(db->db_path()).absolutePath());
        const backup_settings::Settings settings = backup_settings::read_settings(*db, packaged());
        backup_location_input->setText(settings.location);
        auto_backup_checkbox->setChecked(settings.auto_backup_enabled);
        const int index = backup_frequency_combo->findText(settings.frequency);
        if (index >= 0)
            backup_frequency_combo->setCurrentIndex(index);
        last_backup_label->setText(last_backup_text(settings.last_backup_time));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading backup settings: ") + error_text(error));
    }
    // A stored switch survives a restart: the timer is built once the settings are first read.
    if (!backup_timer_built_once_) {
        backup_timer_built_once_ = true;
        setup_auto_backup();
    }
}

void SettingsPage::browse_backup_location()
{
    const QString current = backup_location_input->text();
    const QString folder = user_interaction().ask_folder_path(this, QStringLiteral("Select Backup Location"),
                                                              current.isEmpty() ? get_app_data_dir() : current);
    if (!folder.isEmpty())
        backup_location_input->setText(folder);
}

void SettingsPage::save_backup_settings()
{
    if (!_can_modify())
        return;
    const QString location = backup_location_input->text();
    const bool enabled = auto_backup_checkbox->isChecked();
    if (enabled && location.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Settings Error"),
                                   QStringLiteral("Please select a backup location before enabling auto-backup."));
        return;
    }
    const SettingsWriteResult saved =
        backup_settings::save_settings(*db, packaged(), location, enabled, backup_frequency_combo->currentText());
    if (!saved.success) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to save backup settings:\n") + saved.error);
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Backup settings saved!"));
    setup_auto_backup();
}

void SettingsPage::setup_auto_backup()
{
    if (backup_timer) {
        backup_timer->stop();
        backup_timer->deleteLater();
        backup_timer = nullptr;
    }
    try {
        if (!backup_settings::wants_timer(*db, packaged()))
            return;
        const QString frequency =
            db->get_app_setting(QStringLiteral("backup_frequency"), backup_settings::frequency_choices().first());
        backup_timer = new QTimer(this);
        backup_timer->setInterval(backup_settings::interval_ms(frequency));
        connect(backup_timer, &QTimer::timeout, this, &SettingsPage::perform_auto_backup);
        backup_timer->start();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Could not set up automatic backups: ") + error_text(error));
    }
}

void SettingsPage::perform_auto_backup()
{
    const backup_settings::AutoBackupResult result = backup_settings::perform_auto_backup(*db, packaged());
    if (!result.ran)
        return;
    QStatusBar* status_bar = parent_window ? parent_window->status_bar : nullptr;
    if (result.success) {
        try {
            last_backup_label->setText(last_backup_text(db->get_app_setting(QStringLiteral("last_backup_time"))));
        } catch (const std::exception&) {
        }
        if (status_bar)
            status_bar->showMessage(QStringLiteral("✓ Auto-backup completed: ") +
                                        QFileInfo(result.backup_path).fileName(),
                                    5000);
    } else if (status_bar) {
        status_bar->showMessage(QStringLiteral("✗ Auto-backup failed: ") + result.error, 10000);
    }
}

void SettingsPage::_cleanup_old_backups(const QString& backup_path) { backup_settings::cleanup_old_backups(backup_path); }

void SettingsPage::manual_backup()
{
    const QString folder = backup_location_input->text();
    if (folder.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Backup Error"),
                                   QStringLiteral("Please set a backup location in the settings above."));
        return;
    }
    const QString db_path = db->db_path();
    if (!QFileInfo(db_path).isFile()) {
        user_interaction().warning(this, QStringLiteral("Backup Error"), QStringLiteral("Database file not found:\n") + db_path);
        return;
    }
    const BackupResult backup = BackupRestoreService::backup_database(db_path, folder);
    if (!backup.success) {
        user_interaction().critical(this, QStringLiteral("Backup Failed"),
                                    QStringLiteral("Failed to create backup:\n") + backup.error);
        return;
    }
    QString time;
    try {
        time = backup_settings::record_backup_time(*db);
        last_backup_label->setText(last_backup_text(time));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Could not store the backup time: ") + error_text(error));
    }
    user_interaction().information(this, QStringLiteral("Backup Successful"),
                                   QStringLiteral("Database backed up successfully!\n\nLocation: ") + backup.backup_path +
                                       QStringLiteral("\nTime: ") + time);
}

void SettingsPage::manual_restore()
{
    if (!_can_modify())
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
    const RestoreResult restored = BackupRestoreService::restore_database(backup_path, db_path);

    // Whatever happened, the program goes on with a store freshly opened on the file, which is
    // checked and migrated as at every opening.
    std::shared_ptr<DatabaseService> reopened;
    QString open_error;
    try {
        const QFileInfo file(db_path);
        reopened = open_mode_database(file.fileName(), file.absolutePath());
    } catch (const std::exception& error) {
        open_error = error_text(error);
    }
    if (reopened) {
        const QPointer<SettingsPage> self(this);
        const bool in_page_map = parent_window && parent_window->pages.value(QStringLiteral("settings")) == this;
        if (!in_page_map)
            set_database(reopened);
        if (parent_window)
            parent_window->adopt_database(reopened, restored.success);
        // A refused login has closed the window.
        if (!self || (parent_window && parent_window->login_refused))
            return;
    }

    if (!restored.success || !reopened) {
        user_interaction().critical(this, QStringLiteral("Restore Failed"),
                                    QStringLiteral("Failed to restore database:\n") +
                                        (restored.success ? open_error : restored.error));
        return;
    }
    user_interaction().information(this, QStringLiteral("Restore Successful"),
                                   QStringLiteral("Database restored successfully from:\n") + backup_name +
                                       QStringLiteral("\n\nPlease refresh the application to see the restored data."));
    refresh();
}
