/*
 * Runs the user administration tab: the login switch, the admin password, the user list and the
 * page rights of one user. The constructor builds and connects the widgets but reads no data;
 * load_users and load_login_settings fill them. Selecting a row leads through on_user_selected to
 * load_user_permissions, which remembers the user in current_user_id, and save_user_permissions
 * writes to that user rather than to the row selected at the time. The handlers that write ask
 * page.ensure_can_modify before storing anything, and the list is read again from the database
 * after a user is added, changed or deleted.
 */
#include "windows/admin/users_tab.h"

#include "windows/base_page.h"
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/admin/users.h"
#include "services/shell/access_control.h"
#include "storage/database.h"
#include "windows/admin/user_dialogs.h"
#include "windows/login_dialog.h"
#include "windows/main_window.h"
#include "widgets/column_fit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shown at the start and again by _clear_permissions, so the panel reads the same whenever no user
// is loaded.
const QString kChooseUserText = QStringLiteral("Select a user from the table on the left to manage their permissions.");

// Both tables of the tab come from here. Their cells must stay uneditable, since _selected_user_id
// and save_user_permissions read IDs and feature names back from the cell text.
QTableWidget* table(const QStringList& headers, QWidget* parent)
{
    auto* widget = new QTableWidget(0, headers.size(), parent);
    widget->setHorizontalHeaderLabels(headers);
    widget->setSelectionBehavior(QAbstractItemView::SelectRows);
    widget->setSelectionMode(QAbstractItemView::SingleSelection);
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->verticalHeader()->setVisible(false);
    widget->horizontalHeader()->setStretchLastSection(true);
    return widget;
}

QLineEdit* password_field(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(placeholder);
    field->setMaximumWidth(300);
    return field;
}

// Finds the tick box of a permission row. load_user_permissions wraps the box in a plain widget,
// so the cell widget is not the box itself and has to be searched. The result is null when the row
// has no cell widget or no box in it, and callers must test for that.
QCheckBox* view_box(const QTableWidget* permissions, int row)
{
    QWidget* cell = permissions->cellWidget(row, 1);
    return cell ? cell->findChild<QCheckBox*>() : nullptr;
}

// The action completes a sentence, so callers pass a bare verb phrase: "load users" gives "Failed
// to load users:" with the error text on the next line.
void show_failure(QObject* parent, const QString& action, const QString& error)
{
    user_interaction().critical(parent, QStringLiteral("Error"), QStringLiteral("Failed to ") + action +
                                                                     QStringLiteral(":\n") + error);
}

}  // namespace

// The groups must be built before the connections at the end, which use login_enabled_checkbox and
// users_table; _login_group and _users_group create those.
UsersTab::UsersTab(BasePage& page) : page(page)
{
    QWidget* tab = this;
    auto* tab_layout = new QHBoxLayout(tab);
    splitter = new QSplitter(Qt::Horizontal, tab);
    tab_layout->addWidget(splitter);

    auto* left = new QWidget(splitter);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->addWidget(_login_group(left));
    left_layout->addWidget(_password_group(left));
    // The stretch of 1 gives the user list the height that the two groups above it leave over.
    left_layout->addWidget(_users_group(left), 1);
    QGroupBox* right = _permissions_group(splitter);

    // The left side must be at index 0 and the right at index 1: the stretch factors, the sizes
    // and heightForWidth all go by these positions.
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);
    // QSplitter scales these sizes to the width it really has, so they act as a ratio: 900 pixels
    // are shared as about 600 and 300, as far as the minimum widths allow.
    splitter->setSizes({2000, 1000});

    connect(login_enabled_checkbox, &QCheckBox::stateChanged, this, &UsersTab::on_login_checkbox_changed);
    connect(users_table, &QTableWidget::itemSelectionChanged, this, &UsersTab::on_user_selected);
}

// Wrapped labels grow taller as the tab gets narrower, but QSplitter does not pass on the
// height-for-width of its sides. The tab therefore says so itself and works the height out below.
bool UsersTab::hasHeightForWidth() const { return true; }

// Finds the height at which both sides fit into the given width. Margins, splitter frame and
// handle are taken off the width, the rest is divided between the sides, and the taller side plus
// frame and vertical margins gives the result.
int UsersTab::heightForWidth(int width) const
{
    const QMargins margins = layout()->contentsMargins();
    const int room = width - margins.left() - margins.right() - 2 * splitter->frameWidth() - splitter->handleWidth();
    const QWidget* left = splitter->widget(0);
    const QWidget* right = splitter->widget(1);
    // The sides share the room as the splitter last did, else two to one.
    const QList<int> sizes = splitter->sizes();
    // A sum of 0, as before the first layout, selects the two-to-one split and avoids a division
    // by zero. With a room of 900 and sizes 400 and 400, the left side gets 900 * 400 / 800 = 450;
    // without sizes it gets 900 * 2 / 3 = 600.
    const int shared = sizes.size() == 2 ? sizes.at(0) + sizes.at(1) : 0;
    int left_width = shared > 0 ? room * sizes.at(0) / shared : room * 2 / 3;
    // The right side's least width is respected first and the left side's last, so the left wins
    // when both do not fit. With a room of 900, a left width of 600 and a right minimum of 350,
    // the left shrinks to 550; if its own minimum were 580, it would get 580 and leave 320.
    left_width = std::max(left->minimumSizeHint().width(),
                          std::min(left_width, room - right->minimumSizeHint().width()));
    // heightForWidth is -1 for a side whose height does not depend on its width, so the minimum
    // height hint serves as the floor.
    const auto height_of = [](const QWidget* side, int side_width) {
        const int needed = side->heightForWidth(side_width);
        return std::max(needed, side->minimumSizeHint().height());
    };
    const int tallest = std::max(height_of(left, left_width), height_of(right, room - left_width));
    return tallest + 2 * splitter->frameWidth() + margins.top() + margins.bottom();
}

// The login switch and what it means.
QGroupBox* UsersTab::_login_group(QWidget* parent)
{
    auto* login_group = new QGroupBox(QStringLiteral("Login Activation"), parent);
    auto* login_layout = new QVBoxLayout(login_group);
    login_enabled_checkbox = new QCheckBox(QStringLiteral("Enable User Login"), login_group);
    login_enabled_checkbox->setToolTip(QStringLiteral("When enabled, users must log in to access the application"));
    login_layout->addWidget(login_enabled_checkbox);
    // Stays empty until _show_login_state first gives it a text and a colour.
    login_status_label = new QLabel(login_group);
    login_status_label->setTextFormat(Qt::PlainText);
    login_layout->addWidget(login_status_label);
    auto* login_info = new QLabel(QStringLiteral("When login is enabled:\n"
                                                 "• Users must enter username and password to access the application\n"
                                                 "• Three user groups are available: Admin, Standard, and Read Only\n"
                                                 "• Admin menu is hidden from Standard and Read Only users\n"
                                                 "• Maximum 3 users allowed\n"
                                                 "• The default administrator's user name is admin"),
                                  login_group);
    login_info->setTextFormat(Qt::PlainText);
    login_info->setWordWrap(true);
    login_layout->addWidget(login_info);
    return login_group;
}

// Both fields are members because change_admin_password hands them to the check together and
// empties them after a successful change.
QGroupBox* UsersTab::_password_group(QWidget* parent)
{
    auto* password_group = new QGroupBox(QStringLiteral("Change Admin Password"), parent);
    auto* password_form = new QFormLayout(password_group);
    admin_new_password_input = password_field(QStringLiteral("Enter new password for admin user"), password_group);
    password_form->addRow(QStringLiteral("New Password:"), admin_new_password_input);
    admin_confirm_password_input = password_field(QStringLiteral("Confirm new password"), password_group);
    password_form->addRow(QStringLiteral("Confirm Password:"), admin_confirm_password_input);
    auto* change_password_button = new QPushButton(QStringLiteral("🔑 Change Admin Password"), password_group);
    change_password_button->setObjectName(QStringLiteral("change_admin_password_button"));
    password_form->addRow(change_password_button);
    connect(change_password_button, &QPushButton::clicked, this, &UsersTab::change_admin_password);
    return password_group;
}

// The user list with its add, edit and delete buttons.
QGroupBox* UsersTab::_users_group(QWidget* parent)
{
    auto* users_group = new QGroupBox(QStringLiteral("Users Management"), parent);
    auto* users_layout = new QVBoxLayout(users_group);
    auto* users_note =
        new QLabel(QStringLiteral("Manage users, roles, and permissions. Maximum 3 users allowed."), users_group);
    // Wrapped, so that a small window keeps the permissions beside it in sight.
    users_note->setWordWrap(true);
    users_layout->addWidget(users_note);
    auto* user_buttons = new QHBoxLayout;
    auto* add_button = new QPushButton(QStringLiteral("➕ Add User"), users_group);
    add_button->setObjectName(QStringLiteral("add_user_button"));
    auto* edit_button = new QPushButton(QStringLiteral("✏️ Edit User"), users_group);
    edit_button->setObjectName(QStringLiteral("edit_user_button"));
    auto* delete_button = new QPushButton(QStringLiteral("🗑️ Delete User"), users_group);
    delete_button->setObjectName(QStringLiteral("delete_user_button"));
    user_buttons->addWidget(add_button);
    user_buttons->addWidget(edit_button);
    user_buttons->addWidget(delete_button);
    user_buttons->addStretch(1);
    users_layout->addLayout(user_buttons);
    // The column order is relied on elsewhere: load_users fills the cells in this order, and
    // _selected_user_id expects the ID in column 0.
    users_table = table({QStringLiteral("ID"), QStringLiteral("Username"), QStringLiteral("Full Name"),
                         QStringLiteral("Role"), QStringLiteral("Status")},
                        users_group);
    // The full name is the free text that takes the room the short columns leave.
    fit_columns_with_stretch(users_table->horizontalHeader(), 2);
    users_layout->addWidget(users_table);
    connect(add_button, &QPushButton::clicked, this, &UsersTab::show_add_user_dialog);
    connect(edit_button, &QPushButton::clicked, this, &UsersTab::show_edit_user_dialog);
    connect(delete_button, &QPushButton::clicked, this, &UsersTab::delete_user);
    return users_group;
}

// The selected user's page rights.
QGroupBox* UsersTab::_permissions_group(QWidget* parent)
{
    auto* right = new QGroupBox(QStringLiteral("User Permissions"), parent);
    auto* right_layout = new QVBoxLayout(right);
    selected_user_label = new QLabel(kChooseUserText, right);
    // The label later shows a stored user name; as plain text, a name with angle brackets is not
    // taken for markup.
    selected_user_label->setTextFormat(Qt::PlainText);
    selected_user_label->setWordWrap(true);
    right_layout->addWidget(selected_user_label);
    auto* select_row = new QHBoxLayout;
    select_row->addWidget(new QLabel(QStringLiteral("View:"), right));
    auto* select_all_button = new QPushButton(QStringLiteral("Select All"), right);
    select_all_button->setObjectName(QStringLiteral("select_all_button"));
    auto* deselect_all_button = new QPushButton(QStringLiteral("Deselect All"), right);
    deselect_all_button->setObjectName(QStringLiteral("deselect_all_button"));
    select_row->addWidget(select_all_button);
    select_row->addWidget(deselect_all_button);
    select_row->addStretch(1);
    right_layout->addLayout(select_row);
    // view_box and save_user_permissions rely on the feature being in column 0 and the box in
    // column 1.
    permissions_table = table({QStringLiteral("Feature"), QStringLiteral("View")}, right);
    // Turns off the single-row selection that table() sets, as only the boxes are worked with
    // here.
    permissions_table->setSelectionMode(QAbstractItemView::NoSelection);
    permissions_table->setColumnWidth(0, 200);
    // The stretched tick column never shrinks below the width it had before it stretched: only
    // its title's, so that the table fits its own least width.
    permissions_table->setColumnWidth(1, permissions_table->horizontalHeader()->sectionSizeHint(1));
    permissions_table->setMinimumWidth(300);
    right_layout->addWidget(permissions_table, 1);
    auto* save_button = new QPushButton(QStringLiteral("💾 Save Permissions"), right);
    save_button->setObjectName(QStringLiteral("save_permissions_button"));
    right_layout->addWidget(save_button);
    connect(select_all_button, &QPushButton::clicked, this, &UsersTab::select_all_permissions);
    connect(deselect_all_button, &QPushButton::clicked, this, &UsersTab::deselect_all_permissions);
    connect(save_button, &QPushButton::clicked, this, &UsersTab::save_user_permissions);
    return right;
}

// Refills the list from the database. The selection goes with the old rows and no signal reports
// it, so a caller that changed or removed a user must bring the permissions panel up to date
// itself, as the edit and delete handlers do.
void UsersTab::load_users()
{
    if (!users_table)
        return;
    try {
        // Read before the table is emptied, so that the old rows stay in sight if the query
        // throws.
        const QVector<user_admin::UserRow> users = user_admin::load_users(*page.db);
        // Holds back itemSelectionChanged while the rows are replaced; otherwise on_user_selected
        // could clear the permissions panel in the middle of a refill. The view still follows its
        // model, since only the table's own signals are blocked.
        const QSignalBlocker quiet(users_table);
        users_table->setRowCount(0);
        users_table->setRowCount(users.size());
        for (int r = 0; r < users.size(); ++r) {
            const user_admin::UserRow& user = users.at(r);
            const QStringList cells = {QString::number(user.id), user.username, user.full_name, user.role,
                                       user.active ? QStringLiteral("Active") : QStringLiteral("Inactive")};
            for (int c = 0; c < cells.size(); ++c)
                users_table->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
    } catch (const std::exception& error) {
        show_failure(this, QStringLiteral("load users"), error_text(error));
    }
}

// Asks the database rather than counting table rows, which show only the state of the last load.
int UsersTab::get_user_count() { return user_admin::get_user_count(*page.db); }

// Reads the ID back from the text in column 0 of the selected row, so "7" becomes 7. The result is
// empty when no row is selected or the row has no ID cell.
std::optional<qint64> UsersTab::_selected_user_id() const
{
    const QList<QTableWidgetItem*> selected = users_table->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    const QTableWidgetItem* id_item = users_table->item(selected.first()->row(), 0);
    return id_item ? std::optional<qint64>(id_item->text().toLongLong()) : std::nullopt;
}

void UsersTab::show_add_user_dialog()
{
    if (!page.ensure_can_modify())
        return;
    // Tested before the dialog opens, so that nobody fills in a form for a user there is no room
    // for. The count covers existing users only, so reaching the limit is already enough to refuse
    // another.
    if (get_user_count() >= user_admin::kMaxUsers) {
        user_interaction().warning(this, QStringLiteral("User Limit Reached"),
                                   QStringLiteral("Maximum of 3 users allowed. Please delete an existing user before "
                                                  "adding a new one."));
        return;
    }
    AddUserDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const UserDialogEntry entry = dialog.entry();
    // Only the user name is trimmed: " anna " is checked and added as "anna", while spaces in the
    // password are kept as part of it.
    const QString username = entry.username.trimmed();
    const QString& password = entry.password;
    // The check can end the addition in two ways: a refusal brings its own message, while an
    // exception is reported as a failure to add the user.
    try {
        if (const std::optional<UserMessage> refusal = user_admin::check_new_user(*page.db, username, password)) {
            show_user_message(this, *refusal);
            return;
        }
    } catch (const std::exception& error) {
        show_failure(this, QStringLiteral("add user"), error_text(error));
        return;
    }
    const user_admin::WriteResult added = user_admin::add_user(*page.db, username, password, entry.full_name, entry.role);
    if (!added.success) {
        show_failure(this, QStringLiteral("add user"), added.error);
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("User added successfully."));
    // The permissions panel keeps the user it was showing, because it goes by current_user_id and
    // not by the selection lost here.
    load_users();
}

void UsersTab::show_edit_user_dialog()
{
    if (!page.ensure_can_modify())
        return;
    const std::optional<qint64> user_id = _selected_user_id();
    if (!user_id) {
        user_interaction().warning(this, QStringLiteral("No Selection"), QStringLiteral("Please select a user to edit."));
        return;
    }
    try {
        // Read anew by ID, since the table holds only display text and the user may have gone
        // since it was filled.
        const std::optional<user_admin::UserRow> user = user_admin::find_user(*page.db, *user_id);
        if (!user) {
            user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("User not found."));
            return;
        }
        EditUserDialog dialog(user->username, user->full_name, user->role, user->active, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const UserDialogEntry entry = dialog.entry();
        const QString& role = entry.role;
        const bool active = entry.active;
        // Without a main window an empty record stands for nobody being signed in.
        const UserRecord signed_in = page.parent_window ? page.parent_window->current_user : UserRecord();
        // The check judges the role and status as they would be after the edit, so it has to wait
        // for the dialog. The false marks an edit; delete_user passes true.
        if (const std::optional<UserMessage> refusal =
                user_admin::check_change_of_signed_in_user(*page.db, signed_in, *user_id, false, role, active)) {
            show_user_message(this, *refusal);
            return;
        }
        // The password goes on as typed, and a blank one means that the old one stays. The user
        // name is not passed, so an edit cannot rename a user.
        const user_admin::WriteResult updated = user_admin::update_user(
            *page.db, *user_id, entry.full_name, role, active, entry.password);
        if (!updated.success) {
            show_failure(this, QStringLiteral("update user"), updated.error);
            return;
        }
        user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("User updated successfully."));
        load_users();
        // The role may have changed, and both the rights and whether their boxes are enabled
        // depend on it. load_users blocks the selection signal, so nothing else would refresh the
        // panel.
        load_user_permissions(*user_id);
    } catch (const std::exception& error) {
        show_failure(this, QStringLiteral("update user"), error_text(error));
    }
}

void UsersTab::delete_user()
{
    if (!page.ensure_can_modify())
        return;
    const std::optional<qint64> user_id = _selected_user_id();
    if (!user_id) {
        user_interaction().warning(this, QStringLiteral("No Selection"), QStringLiteral("Please select a user to delete."));
        return;
    }
    try {
        const UserRecord signed_in = page.parent_window ? page.parent_window->current_user : UserRecord();
        // Checked before the question, so that nobody confirms a deletion that is then refused.
        // The true marks a deletion; there is no new role to judge, hence the empty string.
        if (const std::optional<UserMessage> refusal =
                user_admin::check_change_of_signed_in_user(*page.db, signed_in, *user_id, true, QString(), true)) {
            show_user_message(this, *refusal);
            return;
        }
        // Looked up only to name the user in the question; the deletion itself goes by ID.
        const std::optional<user_admin::UserRow> user = user_admin::find_user(*page.db, *user_id);
        const QString username = user ? user->username : QString();
        if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete User"),
                                           QStringLiteral("Are you sure you want to delete user '") + username +
                                               QStringLiteral("'?\n\nThis will also delete all their permissions.\n\n"
                                                              "This action cannot be undone!")))
            return;
        const user_admin::WriteResult deleted = user_admin::delete_user(*page.db, *user_id);
        if (!deleted.success) {
            show_failure(this, QStringLiteral("delete user"), deleted.error);
            return;
        }
        user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("User deleted successfully."));
        load_users();
        // Otherwise current_user_id would still name the deleted user, and save_user_permissions
        // would go on to write rights for that ID.
        _clear_permissions();
    } catch (const std::exception& error) {
        show_failure(this, QStringLiteral("delete user"), error_text(error));
    }
}

void UsersTab::on_user_selected()
{
    if (const std::optional<qint64> user_id = _selected_user_id())
        load_user_permissions(*user_id);
    else
        _clear_permissions();
}

void UsersTab::_clear_permissions()
{
    if (selected_user_label)
        selected_user_label->setText(kChooseUserText);
    if (permissions_table)
        permissions_table->setRowCount(0);
    // With no user set, save_user_permissions asks for a selection instead of writing.
    current_user_id.reset();
}

// Fills the panel for one user, with one row for each feature that load_permissions returns, and
// makes that user the target of the next save. An ID that is not found changes nothing.
void UsersTab::load_user_permissions(qint64 user_id)
{
    try {
        const std::optional<user_admin::UserRow> user = user_admin::find_user(*page.db, user_id);
        if (!user)
            return;
        // The user name stands in for an empty full name: user "anna" with the role "Standard" and
        // no full name is shown as "anna (Standard)".
        const QString name = user->full_name.isEmpty() ? user->username : user->full_name;
        selected_user_label->setText(QStringLiteral("Managing permissions for: ") + name + QStringLiteral(" (") +
                                     user->role + QLatin1Char(')'));
        const QVector<user_admin::FeatureRight> rights = user_admin::load_permissions(*page.db, user_id, user->role);
        // One answer for all rows, as it depends on the signed-in user and the shown user's role,
        // not on the feature. Disabled boxes still show the stored right.
        const bool changeable =
            user_admin::can_change_rights(page.parent_window ? page.parent_window->current_user : UserRecord(), user->role);
        // Going through zero rows removes the old cell widgets, so no box of the user shown before
        // is left behind.
        permissions_table->setRowCount(0);
        permissions_table->setRowCount(rights.size());
        for (int r = 0; r < rights.size(); ++r) {
            permissions_table->setItem(r, 0, new QTableWidgetItem(rights.at(r).feature));
            // A box set directly as the cell widget would sit at the left edge of the cell; the
            // wrapper's layout centres it.
            auto* cell = new QWidget(permissions_table);
            auto* cell_layout = new QHBoxLayout(cell);
            cell_layout->setContentsMargins(0, 0, 0, 0);
            cell_layout->setAlignment(Qt::AlignCenter);
            auto* box = new QCheckBox(cell);
            box->setChecked(rights.at(r).can_view);
            box->setEnabled(changeable);
            cell_layout->addWidget(box);
            permissions_table->setCellWidget(r, 1, cell);
        }
        current_user_id = user_id;
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading user permissions: ") + error_text(error));
    }
}

void UsersTab::select_all_permissions() { _set_all_permissions(true); }

void UsersTab::deselect_all_permissions() { _set_all_permissions(false); }

// Changes only the boxes on screen; nothing is stored until save_user_permissions runs.
void UsersTab::_set_all_permissions(bool can_view)
{
    // A box the signed-in user may not change keeps its state.
    for (int r = 0; r < permissions_table->rowCount(); ++r) {
        if (QCheckBox* box = view_box(permissions_table, r); box && box->isEnabled())
            box->setChecked(can_view);
    }
}

void UsersTab::save_user_permissions()
{
    if (!page.ensure_can_modify())
        return;
    // Tests the loaded user, not the selected row, because the boxes belong to the loaded user.
    // After an edit, for example, the list has no selection but the panel can still be saved.
    if (!current_user_id) {
        user_interaction().warning(this, QStringLiteral("No Selection"), QStringLiteral("Please select a user first."));
        return;
    }
    // Each row is passed on, ticked or not and disabled ones too, with the text of column 0 naming
    // the feature. A row without a box counts as not viewable.
    QVector<user_admin::FeatureRight> rights;
    for (int r = 0; r < permissions_table->rowCount(); ++r) {
        const QCheckBox* box = view_box(permissions_table, r);
        rights.append({permissions_table->item(r, 0)->text(), box && box->isChecked()});
    }
    const user_admin::WriteResult saved = user_admin::save_permissions(*page.db, *current_user_id, rights);
    if (!saved.success) {
        show_failure(this, QStringLiteral("save permissions"), saved.error);
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Permissions saved successfully."));
}

// Brings box and label to the same state, for load_login_settings as well as for the click
// handler. The box emits stateChanged within the call that sets it, so the flag needs to be up
// only around that one line.
void UsersTab::_show_login_state(bool enabled)
{
    // The box follows the stored state; its handler stores nothing for it. setCheckState, not
    // setChecked: inside the box's own click the latter leaves the box's record of the state it
    // last announced behind, and its next click would announce nothing.
    showing_login_state_ = true;
    login_enabled_checkbox->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
    showing_login_state_ = false;
    login_status_label->setText(enabled ? QStringLiteral("User Login enabled") : QStringLiteral("User Login disabled"));
    login_status_label->setStyleSheet(enabled ? QStringLiteral("color: #27ae60; font-weight: bold;")
                                              : QStringLiteral("color: #e74c3c; font-weight: bold;"));
}

void UsersTab::load_login_settings()
{
    if (!login_enabled_checkbox)
        return;
    try {
        // A setting that was never stored reads as "0", and nothing but "1" counts as enabled.
        _show_login_state(page.db->get_app_setting(QStringLiteral("login_enabled"), QStringLiteral("0")) == QLatin1String("1"));
    } catch (const std::exception&) {
    }
}

// Stores a click on the login switch and applies it to the running window. The old value is read
// first, because a refusal, a failed write or a cancelled login further down uses it to put the
// box back.
void UsersTab::on_login_checkbox_changed(int state)
{
    if (showing_login_state_)
        return;
    const QString key = QStringLiteral("login_enabled");
    const QString new_value = state == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    QString previous;
    try {
        previous = page.db->get_app_setting(key, QStringLiteral("0"));
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save login setting:\n") + error_text(error));
        load_login_settings();
        return;
    }
    // The box already agrees with the database, so there is nothing to store or announce.
    if (new_value == previous)
        return;
    // Asked only now because the click has already changed the box, and a refusal needs the old
    // value to undo that.
    if (!page.ensure_can_modify()) {
        _show_login_state(previous == QLatin1String("1"));
        return;
    }
    const SettingsWriteResult stored = page.db->set_app_settings({{key, new_value}});
    if (!stored.success) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save login setting:\n") + stored.error);
        _show_login_state(previous == QLatin1String("1"));
        return;
    }
    const bool enabling = new_value == QLatin1String("1");
    _show_login_state(enabling);

    if (page.parent_window) {
        // Login now applies while nobody is signed in, so the user is asked to log in at once. If
        // someone is already signed in, the dialog is skipped.
        if (enabling && !page.parent_window->current_user) {
            const UserRecord user = ask_for_login(page.db, page.parent_window);
            if (!user) {
                // The setting was stored before the login dialog opened, so cancelling has to
                // write the old value back, for example "0" over "1", and the box and label follow
                // it.
                page.db->set_app_setting(key, previous);
                _show_login_state(previous == QLatin1String("1"));
                user_interaction().information(
                    this, QStringLiteral("Login Setting Reverted"),
                    QStringLiteral("Login setting change was cancelled. The setting has been reverted."));
                return;
            }
            // Set before the two calls below, which are passed no user.
            page.parent_window->current_user = user;
            page.parent_window->restore_ui_after_login();
            page.parent_window->update_admin_menu_visibility();
        } else if (!enabling) {
            // With login switched off nobody counts as signed in, so the record is emptied before
            // the menu is updated.
            page.parent_window->current_user.reset();
            page.parent_window->update_admin_menu_visibility();
        }
    }
    user_interaction().information(this, QStringLiteral("Login Setting Updated"),
                                   QStringLiteral("Login setting has been ") +
                                       (enabling ? QStringLiteral("enabled") : QStringLiteral("disabled")) +
                                       QStringLiteral(".\n\nChanges are now active."));
}

void UsersTab::change_admin_password()
{
    if (!page.ensure_can_modify())
        return;
    // Taken as typed, without trimming, so spaces at either end are part of the password.
    const QString password = admin_new_password_input->text();
    if (const std::optional<UserMessage> refusal =
            user_admin::check_admin_password(password, admin_confirm_password_input->text())) {
        show_user_message(this, *refusal);
        return;
    }
    const user_admin::WriteResult changed = user_admin::change_admin_password(*page.db, password);
    if (!changed.success) {
        user_interaction().critical(this, QStringLiteral("Error"), changed.error);
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Admin password changed successfully!"));
    // Reached only after a successful change; a refusal or failure leaves both fields filled for
    // another try.
    admin_new_password_input->clear();
    admin_confirm_password_input->clear();
}
