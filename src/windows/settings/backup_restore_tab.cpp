/*
 * Shows and stores the backup settings of the open database, and makes backups by button or by
 * timer. Both ways first stage a copy, then pass it to _check_away_from_window, which has it
 * checked on another thread; _backup_checked then hands it to the callback that keeps it and
 * reports. That callback holds the database the backup began with, because page.db may point
 * elsewhere by the time the check ends. Loading and saving the settings both lead to
 * setup_auto_backup, which rebuilds the timer from what is stored.
 */
#include "windows/settings/backup_restore_tab.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/latest_job_runner.h"
#include "documents/user_interaction.h"
#include "installation/backup_restore.h"
#include "installation/data_folders.h"
#include "installation/runtime_environment.h"
#include "services/settings/backups.h"
#include "services/shell/database_problems.h"
#include "storage/database.h"
#include "windows/base_page.h"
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

#include <utility>

namespace {

bool packaged() { return RuntimeEnvironment::current().packaged; }

// An empty time means that no backup is recorded, and reads as "Never".
QString last_backup_text(const QString& time)
{
    return time.isEmpty() ? QStringLiteral("Last backup: Never") : QStringLiteral("Last backup: ") + time;
}

}  // namespace

// The two groups are built first because they create the Browse button that the connections below
// use.
BackupRestoreTab::BackupRestoreTab(BasePage& page) : page(page), backup_checker(new LatestJobRunner(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_build_storage_group());
    layout->addWidget(_build_backup_group());

    auto* buttons = new QHBoxLayout;
    backup_now_btn = new QPushButton(QStringLiteral("💾 Backup Now"), this);
    restore_btn = new QPushButton(QStringLiteral("📥 Restore from Backup"), this);
    save_backup_settings_btn = new QPushButton(QStringLiteral("💾 Save Backup Settings"), this);
    buttons->addWidget(backup_now_btn);
    buttons->addWidget(restore_btn);
    buttons->addWidget(save_backup_settings_btn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(browse_backup_btn, &QPushButton::clicked, this, &BackupRestoreTab::browse_backup_location);
    connect(backup_now_btn, &QPushButton::clicked, this, &BackupRestoreTab::manual_backup);
    // A signal joined to a signal: the click is passed on as restore_requested, and nothing is
    // restored here.
    connect(restore_btn, &QPushButton::clicked, this, &BackupRestoreTab::restore_requested);
    connect(save_backup_settings_btn, &QPushButton::clicked, this, &BackupRestoreTab::save_backup_settings);
}

BackupRestoreTab::~BackupRestoreTab()
{
    // The check may still be reading the copy on the runner's thread, which shares ownership of
    // it, so it is told to stop rather than left to run on for a tab that is going away.
    if (checking_backup_)
        checking_backup_->stop_check();
}

QGroupBox* BackupRestoreTab::_build_storage_group()
{
    auto* storage_group = new QGroupBox(QStringLiteral("Data Storage"), this);
    auto* storage_form = new QFormLayout(storage_group);
    data_storage_path_input = new QLineEdit(storage_group);
    data_storage_path_input->setReadOnly(true);
    data_storage_path_input->setPlaceholderText(QStringLiteral("Fixed location"));
    storage_form->addRow(QStringLiteral("Data Storage Path:"), data_storage_path_input);
    return storage_group;
}

QGroupBox* BackupRestoreTab::_build_backup_group()
{
    auto* backup_group = new QGroupBox(QStringLiteral("Backup Settings"), this);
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
    // Plain text, so that a stored time is shown literally and not read as markup.
    last_backup_label->setTextFormat(Qt::PlainText);
    backup_form->addRow(last_backup_label);
    return backup_group;
}

// Fills the form from the stored settings, but keeps a folder that was browsed for and not yet
// saved. May be called again at any time; the work at the end is done on the first call alone.
void BackupRestoreTab::load_backup_settings()
{
    if (!backup_location_input)
        return;
    try {
        const QString db_path = page.db->db_path();
        data_storage_path_input->setText(QFileInfo(db_path).absolutePath());
        const backup_settings::Settings settings = backup_settings::read_settings(*page.db, packaged());
        // Both the folder and the books must match. A folder chosen while file A was open stays in
        // the field through reloads of A, but if file B is open the field shows B's stored
        // location.
        const bool chosen_here = !unsaved_location_.isEmpty() && unsaved_location_books_ == db_path;
        backup_location_input->setText(chosen_here ? unsaved_location_ : settings.location);
        auto_backup_checkbox->setChecked(settings.auto_backup_enabled);
        const int index = backup_frequency_combo->findText(settings.frequency);
        // findText gives -1 for a stored frequency that is not among the choices; the combo then
        // keeps its present selection.
        if (index >= 0)
            backup_frequency_combo->setCurrentIndex(index);
        last_backup_label->setText(last_backup_text(settings.last_backup_time));
    } catch (const std::exception& error) {
        // A failed read is only printed, and the first call still goes on to the timer below.
        console::print(QStringLiteral("Error loading backup settings: ") + error_text(error));
    }
    // A stored switch survives a restart: the timer is built once the settings are first read,
    // and what a backup cut short before the restart left in the folder goes.
    if (!backup_timer_built_once_) {
        // Set before the work, so the block is entered once even if a step in it fails. Later
        // reloads therefore leave a running timer alone; rebuilding it would start its interval
        // from zero again.
        backup_timer_built_once_ = true;
        backup_settings::remove_unfinished_backups(*page.db, packaged());
        setup_auto_backup();
    }
}

void BackupRestoreTab::browse_backup_location()
{
    // The folder dialog opens at the folder now in the field, or at the application's data folder
    // when there is none.
    const QString current = backup_location_input->text();
    const QString folder = user_interaction().ask_folder_path(this, QStringLiteral("Select Backup Location"),
                                                              current.isEmpty() ? get_app_data_dir() : current);
    if (folder.isEmpty())
        return;
    // Nothing is stored yet. The choice lives in the field, where manual_backup already uses it,
    // and in the two members that let load_backup_settings show it again.
    backup_location_input->setText(folder);
    unsaved_location_ = folder;
    unsaved_location_books_ = page.db->db_path();
}

// Stores the form's settings and restarts the timer from them. A refused or failed save returns
// early, leaving the running timer and the unsaved folder as they were.
void BackupRestoreTab::save_backup_settings()
{
    if (!page.ensure_can_modify())
        return;
    const QString location = backup_location_input->text();
    const bool enabled = auto_backup_checkbox->isChecked();
    // An empty location is refused only together with the switch; with automatic backups off it
    // may be saved empty.
    if (enabled && location.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Settings Error"),
                                   QStringLiteral("Please select a backup location before enabling auto-backup."));
        return;
    }
    const SettingsWriteResult saved =
        backup_settings::save_settings(*page.db, packaged(), location, enabled, backup_frequency_combo->currentText());
    if (!saved.success) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to save backup settings:\n") + saved.error);
        return;
    }
    // The folder is now stored for these books, so the form no longer needs its own copy. One
    // chosen for another database file is kept, since this save did not store it.
    if (unsaved_location_books_ == page.db->db_path())
        unsaved_location_.clear();
    user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Backup settings saved!"));
    // The old timer still runs at the earlier frequency, or runs although the switch is now off,
    // until it is rebuilt.
    setup_auto_backup();
}

// Drops the present timer, then builds a new one if the stored settings want it. It reads the
// database and not the form, so changes not yet saved have no effect. A new timer waits one full
// interval before its first backup.
void BackupRestoreTab::setup_auto_backup()
{
    if (backup_timer) {
        backup_timer->stop();
        // Deletion waits for the event loop, while the pointer is cleared at once, so backup_timer
        // stays null when no timer is wanted or the settings cannot be read.
        backup_timer->deleteLater();
        backup_timer = nullptr;
    }
    try {
        if (!backup_settings::wants_timer(*page.db, packaged()))
            return;
        const QString frequency =
            page.db->get_app_setting(QStringLiteral("backup_frequency"), backup_settings::frequency_choices().first());
        backup_timer = new QTimer(this);
        backup_timer->setInterval(backup_settings::interval_ms(frequency));
        connect(backup_timer, &QTimer::timeout, this, &BackupRestoreTab::perform_auto_backup);
        backup_timer->start();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Could not set up automatic backups: ") + error_text(error));
    }
}

// Runs at each time-out. A start that did not run ends silently, one that ran without leaving a
// copy to check is reported at once, and one with a staged copy is finished and reported after the
// check.
void BackupRestoreTab::perform_auto_backup()
{
    // One backup at a time; the next time-out makes the one skipped now.
    if (backup_checker->is_pending()) {
        console::print(QStringLiteral("Warning: Auto-backup skipped: the last backup is still being checked."));
        return;
    }
    // The books backed up, whatever the page holds once the copy is checked (a mode switch).
    const std::shared_ptr<DatabaseService> book = page.db;
    backup_settings::AutoBackupStart start = backup_settings::start_auto_backup(*book, packaged());
    const auto show = [this, book](const backup_settings::AutoBackupResult& result) {
        // The label speaks for the books on the page, so a backup of books since replaced does not
        // change it; the status bar still reports it.
        if (result.success && result.time.recorded && book == page.db)
            last_backup_label->setText(last_backup_text(result.time.time));
        if (QStatusBar* status_bar = page.parent_window ? page.parent_window->statusBar() : nullptr)
            status_bar->showMessage(backup_settings::auto_backup_status(result),
                                    result.success && result.time.recorded ? 5000 : 10000);
    };
    if (!start.result.ran)
        return;
    if (!start.staged) {
        show(start.result);
        return;
    }
    // `book` is a shared pointer, so the database object lives until the copy is finished;
    // `folder` is copied because `start` ends with this method.
    _check_away_from_window(start.staged, [book, show, folder = start.folder](StagedBackup& staged) {
        show(backup_settings::finish_auto_backup(*book, staged, folder));
    });
}

void BackupRestoreTab::_cleanup_old_backups(const QString& backup_path) { backup_settings::cleanup_old_backups(backup_path); }

void BackupRestoreTab::manual_backup()
{
    // Taken from the field and not from the settings, so a folder just browsed to works before it
    // is saved.
    const QString folder = backup_location_input->text();
    if (folder.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Backup Error"),
                                   QStringLiteral("Please set a backup location in the settings above."));
        return;
    }
    const std::shared_ptr<DatabaseService> book = page.db;
    const QString db_path = book->db_path();
    if (!QFileInfo(db_path).isFile()) {
        user_interaction().warning(this, QStringLiteral("Backup Error"), QStringLiteral("Database file not found:\n") + db_path);
        return;
    }
    // Timer backups use the same runner, so this also holds off while one of theirs is being
    // checked.
    if (backup_checker->is_pending())
        return;
    BackupResult failure;
    // The first try does not accept a damaged database. If damage is the reason it made no copy,
    // the user is asked, with No as the default, and a Yes stages again with damage accepted.
    std::shared_ptr<StagedBackup> staged = BackupRestoreService::stage_backup(db_path, folder, QString(), false, &failure);
    if (!staged && !failure.damage.isEmpty()) {
        if (user_interaction().ask_warning_question(this, QStringLiteral("Database Damaged"),
                                                    backup_settings::damaged_backup_question(db_path, failure.damage),
                                                    UserInteraction::Answer::No) != UserInteraction::Answer::Yes)
            return;
        staged = BackupRestoreService::stage_backup(db_path, folder, QString(), true, &failure);
    }
    // Reached by a first try that failed for a reason other than damage, and by a second try that
    // failed as well.
    if (!staged) {
        user_interaction().critical(this, QStringLiteral("Backup Failed"),
                                    QStringLiteral("Failed to create backup:\n") + failure.error);
        return;
    }
    _check_away_from_window(std::move(staged), [this, book](StagedBackup& checked) {
        // The staged copy becomes a real backup here, after the check; nothing before this point
        // may report success.
        const BackupResult backup = BackupRestoreService::keep_checked_backup(checked);
        if (!backup.success) {
            // Damage the check has just found is told here, in this one box, not in a second one.
            QString text = QStringLiteral("Failed to create backup:\n") + backup.error;
            if (backup.damage_untold)
                text += QStringLiteral("\n\nThe database file itself is damaged. ") +
                        database_problems::damaged_in_use_advice();
            user_interaction().critical(this, QStringLiteral("Backup Failed"), text);
            return;
        }
        backup_settings::BackupTime time;
        // The backup is already kept, so failing to record its time must not look like a failed
        // backup. The error goes into `time` and ends up in the note added to the success message.
        try {
            time = backup_settings::record_backup_time(*book, checked);
        } catch (const std::exception& error) {
            time.error = error_text(error);
        }
        const QString made = QStringLiteral("Database backed up successfully!\n\nLocation: ") + backup.backup_path;
        if (time.recorded) {
            if (book == page.db)
                last_backup_label->setText(last_backup_text(time.time));
            user_interaction().information(this, QStringLiteral("Backup Successful"),
                                           made + QStringLiteral("\nTime: ") + time.time);
            return;
        }
        const QString note = backup_settings::backup_time_note(time, checked.source_db_path());
        console::print(QStringLiteral("Warning: Backup ") + QFileInfo(backup.backup_path).fileName() +
                       QStringLiteral(" was kept. ") + note);
        const QString text = made + QStringLiteral("\n\n") + note;
        // Books replaced in the meantime are an expected reason for a time not recorded, so this
        // is told as information; other reasons are given as a warning.
        if (time.books_replaced)
            user_interaction().information(this, QStringLiteral("Backup Successful"), text);
        else
            user_interaction().warning(this, QStringLiteral("Backup Successful"), text);
    });
}

// Callers must first make sure that the runner is not pending, because the members below hold one
// copy and one callback.
void BackupRestoreTab::_check_away_from_window(std::shared_ptr<StagedBackup> staged,
                                               std::function<void(StagedBackup&)> keep)
{
    // Set before the job starts, as _backup_checked takes both members when the answer comes back.
    checking_backup_ = staged;
    keep_checked_ = std::move(keep);
    backup_now_btn->setEnabled(false);
    // The thread reads the copy alone; the books and the page are left to the window.
    backup_checker->start([this, staged](const std::function<bool()>& abandoned) -> LatestJobRunner::Answer {
        BackupRestoreService::check_staged_backup(*staged);
        // An abandoned job answers with nothing, so _backup_checked is not called for it and the
        // copy is not kept.
        if (abandoned())
            return {};
        return [this] { _backup_checked(); };
    });
}

// Ends the check and gives the copy to the callback that was stored with it.
void BackupRestoreTab::_backup_checked()
{
    // Both members are emptied before `keep` runs. `keep` may show a message box, during which a
    // timer backup can begin and fill them; clearing them afterwards would lose that newer copy.
    const std::shared_ptr<StagedBackup> staged = std::exchange(checking_backup_, nullptr);
    const std::function<void(StagedBackup&)> keep = std::exchange(keep_checked_, nullptr);
    backup_now_btn->setEnabled(true);
    if (staged && keep)
        keep(*staged);
}
