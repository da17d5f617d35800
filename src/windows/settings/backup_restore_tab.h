#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class BasePage;
class LatestJobRunner;
class StagedBackup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace testing_support {
class SettingsPageDriver;
}

// The settings page's "Backup/Restore" tab: backups of the open database file, by hand and on a
// timer. A restore replaces the page's database, so the page does it.
class BackupRestoreTab : public QWidget {
    Q_OBJECT
public:
    explicit BackupRestoreTab(BasePage& page);
    // A backup's check under way stops; its copy is not kept.
    ~BackupRestoreTab() override;

    void load_backup_settings();
    void browse_backup_location();
    void save_backup_settings();
    void manual_backup();
    void setup_auto_backup();
    void perform_auto_backup();
    void _cleanup_old_backups(const QString& backup_path);

signals:
    void restore_requested();

private:
    friend class testing_support::SettingsPageDriver;

    QGroupBox* _build_storage_group();
    QGroupBox* _build_backup_group();
    // SQLite's quick check of a backup's staged copy on backup_checker's thread; back on the
    // window, `keep` decides what becomes of the copy. One backup at a time.
    void _check_away_from_window(std::shared_ptr<StagedBackup> staged, std::function<void(StagedBackup&)> keep);
    void _backup_checked();

    BasePage& page;
    // Repeats at the stored frequency while automatic backups are on; null otherwise.
    QTimer* backup_timer = nullptr;
    bool backup_timer_built_once_ = false;
    // A folder chosen through "Browse..." and not saved yet, and the database file it was chosen
    // for: the form shows it for those books, whatever reads their settings, until it is saved
    // or another is chosen.
    QString unsaved_location_;
    QString unsaved_location_books_;
    LatestJobRunner* backup_checker = nullptr;
    // The copy being checked and what to do with it once checked, held on the window.
    std::shared_ptr<StagedBackup> checking_backup_;
    std::function<void(StagedBackup&)> keep_checked_;

    QLineEdit* data_storage_path_input = nullptr;
    QLineEdit* backup_location_input = nullptr;
    QPushButton* browse_backup_btn = nullptr;
    QCheckBox* auto_backup_checkbox = nullptr;
    QComboBox* backup_frequency_combo = nullptr;
    QLabel* last_backup_label = nullptr;
    QPushButton* backup_now_btn = nullptr;
    QPushButton* restore_btn = nullptr;
    QPushButton* save_backup_settings_btn = nullptr;
};
