/*
 * Provides three modal dialogs that collect a choice and leave acting on it to their callers. The
 * category dialog is filled and read back as one value. The profile manager lists saved profiles
 * and passes its button presses on while it stays open, so its list has to be kept in step by the
 * caller. The reset dialog offers the built-in defaults beside the same profiles, in the same
 * order. Both profile dialogs keep the real name as item data, apart from the text shown.
 */
#include "windows/developer/demo_dialogs.h"

#include "services/developer/demo_profiles.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// When editing, the name field is disabled, so the user can change only the range and the order.
// set_values can still fill it, and values() still returns its text.
CategoryDialog::CategoryDialog(bool editing, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(editing ? QStringLiteral("Edit Category") : QStringLiteral("Add Category"));
    setModal(true);
    auto* form = new QFormLayout(this);
    name_input = new QLineEdit(this);
    name_input->setEnabled(!editing);
    const auto spin = [this](int maximum) {
        auto* box = new QSpinBox(this);
        box->setRange(0, maximum);
        return box;
    };
    range_from_spin = spin(99999);
    range_to_spin = spin(99999);
    display_order_spin = spin(999);
    form->addRow(QStringLiteral("Category Name:"), name_input);
    form->addRow(QStringLiteral("Range From:"), range_from_spin);
    form->addRow(QStringLiteral("Range To:"), range_to_spin);
    form->addRow(QStringLiteral("Display Order:"), display_order_spin);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// The spin boxes clamp what they are given: a range_to of 120000 would show as 99999, and values()
// would then return 99999.
void CategoryDialog::set_values(const developer_chart_tools::Category& values)
{
    name_input->setText(values.name);
    range_from_spin->setValue(values.range_from);
    range_to_spin->setValue(values.range_to);
    display_order_spin->setValue(values.display_order);
}

// Returns the inputs as they stand. Nothing here compares the two ends of the range or trims the
// name, so a caller that depends on either has to check it.
developer_chart_tools::Category CategoryDialog::values() const
{
    return {name_input->text(), range_from_spin->value(), range_to_spin->value(), display_order_spin->value()};
}

ManageProfilesDialog::ManageProfilesDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Manage Demo Profiles"));
    setModal(true);
    setMinimumSize(600, 400);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Select a profile to view details, rename, or delete:\n"), this);
    intro->setTextFormat(Qt::PlainText);
    layout->addWidget(intro);
    profiles_list = new QListWidget(this);
    profiles_list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(profiles_list, 1);
    auto* row = new QHBoxLayout;
    view_button = new QPushButton(QStringLiteral("View Details"), this);
    rename_button = new QPushButton(QStringLiteral("Rename"), this);
    delete_button = new QPushButton(QStringLiteral("Delete"), this);
    delete_button->setStyleSheet(QStringLiteral("background-color: #e74c3c; color: white;"));
    close_button = new QPushButton(QStringLiteral("Close"), this);
    row->addWidget(view_button);
    row->addWidget(rename_button);
    row->addWidget(delete_button);
    row->addStretch(1);
    row->addWidget(close_button);
    layout->addLayout(row);
    // These three buttons leave the dialog open and work without a selection, so whoever handles
    // them must expect selected_name() to be empty. Only Close ends the dialog.
    connect(view_button, &QPushButton::clicked, this, &ManageProfilesDialog::view_requested);
    connect(rename_button, &QPushButton::clicked, this, &ManageProfilesDialog::rename_requested);
    connect(delete_button, &QPushButton::clicked, this, &ManageProfilesDialog::delete_requested);
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
}

void ManageProfilesDialog::remove_profile(const QString& name)
{
    for (int i = 0; i < profiles_list->count(); ++i) {
        // Matched on the stored name, because the visible text comes from list_entry and may hold
        // more than the name.
        if (profiles_list->item(i)->data(Qt::UserRole).toString() == name) {
            // takeItem hands ownership of the row to the caller, so it has to be deleted here.
            // Names are keys of a JSON object and so unique, which is why the search stops at the
            // first match.
            delete profiles_list->takeItem(i);
            return;
        }
    }
}

// Rebuilds the whole list, so any selection is lost and item pointers held from before are no
// longer valid.
void ManageProfilesDialog::fill(const QJsonObject& profiles)
{
    profiles_list->clear();
    for (const QString& name : demo_profiles::ordered_names(profiles)) {
        auto* item = new QListWidgetItem(demo_profiles::list_entry(name, profiles.value(name).toObject()));
        item->setData(Qt::UserRole, name);
        profiles_list->addItem(item);
    }
}

// The list allows a single selection, so the first selected item is the only one. An empty string
// means nothing is selected.
QString ManageProfilesDialog::selected_name() const
{
    const QList<QListWidgetItem*> selected = profiles_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(Qt::UserRole).toString();
}

ResetDemoOptionsDialog::ResetDemoOptionsDialog(const QJsonObject& profiles, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Reset Demo Options"));
    setModal(true);
    setMinimumWidth(400);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Select a profile to restore, or choose 'Original Defaults' to reset to "
                                            "hardcoded defaults:\n\nThis will restore:\n• Date range settings\n• All "
                                            "quantity settings"),
                             this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addWidget(new QLabel(QStringLiteral("Select Profile:"), this));
    profile_combo = new QComboBox(this);
    // Added first, so it is the preselected entry and pressing OK straight away picks the original
    // defaults. Its data is an empty string, which sets it apart from the named profiles.
    profile_combo->addItem(QStringLiteral("Original Defaults"), QString());
    for (const QString& name : demo_profiles::ordered_names(profiles)) {
        const QString shown = demo_profiles::shown_timestamp(profiles.value(name).toObject(), QStringLiteral("dd/MM/yyyy HH:mm"));
        // A profile "Spring" with a timestamp reads "Spring (05/03/2024 14:30)", and one without
        // reads just "Spring"; the data is "Spring" in both cases. Passing both values to one
        // arg() call keeps a "%2" inside a profile name from being replaced.
        profile_combo->addItem(shown.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, shown), name);
    }
    layout->addWidget(profile_combo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Returns the stored name, or an empty string for the original defaults. The combo box keeps its
// current entry after Cancel too, so the caller must check the dialog's result before using this.
QString ResetDemoOptionsDialog::chosen_profile() const { return profile_combo->currentData().toString(); }
