#pragma once

#include <QWidget>

class BasePage;
class QCheckBox;
class QPlainTextEdit;

namespace testing_support {
class SystemInfoTabDriver;
}

// The developer page's "System Info" tab: the switches of a published demo build, and what the
// program runs on.
class SystemInfoTab : public QWidget {
    Q_OBJECT
public:
    explicit SystemInfoTab(BasePage& page);

    // The switches as stored; false when the database could not be read (the error is printed).
    bool load_exe_settings();
    void save_exe_settings();


private:
    BasePage& page;

    friend class testing_support::SystemInfoTabDriver;

    QCheckBox* hide_company_settings_exe_checkbox = nullptr;
    QCheckBox* hide_email_settings_exe_checkbox = nullptr;
    QCheckBox* hide_backup_restore_exe_checkbox = nullptr;
    QCheckBox* allow_qb_supplier_edit_checkbox = nullptr;
    QPlainTextEdit* system_info_text = nullptr;
};
