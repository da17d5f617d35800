#pragma once

#include <QDialog>
#include <QJsonObject>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// "Add Category" / "Edit Category": a name (fixed when editing), its code range and its order.
class CategoryDialog : public QDialog {
    Q_OBJECT
public:
    explicit CategoryDialog(bool editing, QWidget* parent = nullptr);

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

    QComboBox* profile_combo = nullptr;
};
