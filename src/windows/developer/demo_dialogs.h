#pragma once

#include "services/developer/chart_maintenance.h"

#include <QDialog>
#include <QJsonObject>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace testing_support {
class CategoryDialogDriver;
class ManageProfilesDialogDriver;
class ResetDemoOptionsDialogDriver;
}

// "Add Category" / "Edit Category": a name (fixed when editing), its code range and its order.
class CategoryDialog : public QDialog {
    Q_OBJECT
public:
    explicit CategoryDialog(bool editing, QWidget* parent = nullptr);
    void set_values(const developer_chart_tools::Category& values);
    developer_chart_tools::Category values() const;

private:
    friend class testing_support::CategoryDialogDriver;

    QLineEdit* name_input = nullptr;
    QSpinBox* range_from_spin = nullptr;
    QSpinBox* range_to_spin = nullptr;
    QSpinBox* display_order_spin = nullptr;
};

// "Manage Demo Profiles": the saved profiles, newest first, with their three actions; the
// page's handlers do the work.
class ManageProfilesDialog : public QDialog {
    Q_OBJECT
public:
    explicit ManageProfilesDialog(QWidget* parent = nullptr);
    // Rebuilds the list in list order; each entry carries the profile's name.
    void fill(const QJsonObject& profiles);
    // The selected profile's name; empty without a selection.
    QString selected_name() const;
    // Takes the profile's entry out of the list, after the profile is deleted.
    void remove_profile(const QString& name);

signals:
    void view_requested();
    void rename_requested();
    void delete_requested();

private:
    friend class testing_support::ManageProfilesDialogDriver;

    QListWidget* profiles_list = nullptr;
    QPushButton* view_button = nullptr;
    QPushButton* rename_button = nullptr;
    QPushButton* delete_button = nullptr;
    QPushButton* close_button = nullptr;
};

// "Reset Demo Options": "Original Defaults" or one of the profiles, newest first.
class ResetDemoOptionsDialog : public QDialog {
    Q_OBJECT
public:
    ResetDemoOptionsDialog(const QJsonObject& profiles, QWidget* parent = nullptr);
    // The chosen profile's name; empty for "Original Defaults".
    QString chosen_profile() const;

private:
    friend class testing_support::ResetDemoOptionsDialogDriver;

    QComboBox* profile_combo = nullptr;
};
