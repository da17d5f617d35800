/*
 * Gives a test direct pointers to the private controls of the admin page, its tabs and its
 * dialogs. A test passes a widget to `drive`, overload resolution picks the driver class for that
 * widget type, and the driver's accessors return the widget's own control pointers. The drivers
 * share no state and own nothing: each holds one reference, so the widget must outlive its driver.
 * Nothing is cached, so an accessor reads the widget's field afresh on each call.
 */
#pragma once

#include "windows/admin/admin_page.h"
#include "windows/admin/archiving_tab.h"
#include "windows/admin/ghost_accounts_dialog.h"
#include "windows/admin/numbering_tab.h"
#include "windows/admin/user_dialogs.h"
#include "windows/admin/users_tab.h"
#include "windows/admin/year_end_tab.h"

#include <QVector>

// The admin page's tabs and dialogs keep their widgets private; a test reaches them through
// these drivers, made with `drive(widget)`.
namespace testing_support {

// Reading private fields compiles only where the widget class grants this driver friendship, so
// renaming the driver or moving it to another namespace breaks that grant.
class UsersTabDriver {
public:
    explicit UsersTabDriver(UsersTab& widget) : widget_(widget) {}
    // The accessor is const because the driver itself does not change; the returned pointer is
    // still to a mutable checkbox, so a test can toggle it and set off its signals.
    QCheckBox* login_enabled_checkbox() const { return widget_.login_enabled_checkbox; }
    QLabel* login_status_label() const { return widget_.login_status_label; }
    QLineEdit* admin_new_password_input() const { return widget_.admin_new_password_input; }
    QLineEdit* admin_confirm_password_input() const { return widget_.admin_confirm_password_input; }
    QTableWidget* users_table() const { return widget_.users_table; }
    QLabel* selected_user_label() const { return widget_.selected_user_label; }
    QTableWidget* permissions_table() const { return widget_.permissions_table; }

private:
    // A reference, not a copy or an owner: destroying the tab leaves this driver and the pointers
    // it gave out dangling.
    UsersTab& widget_;
};

// Reaches only the tab container; the controls inside a tab need `drive` called on that tab's own
// widget.
class AdminPageDriver {
public:
    explicit AdminPageDriver(AdminPage& widget) : widget_(widget) {}
    QTabWidget* tabs() const { return widget_.tabs; }

private:
    AdminPage& widget_;
};

class GhostAccountsDialogDriver {
public:
    explicit GhostAccountsDialogDriver(GhostAccountsDialog& widget) : widget_(widget) {}
    QTableWidget* table() const { return widget_.table; }

private:
    GhostAccountsDialog& widget_;
};

// Both dates are line edits, so a test enters them as text, unlike the archiving tab, whose date
// edits take a QDate.
class YearEndTabDriver {
public:
    explicit YearEndTabDriver(YearEndTab& widget) : widget_(widget) {}
    QLabel* latest_closing_info() const { return widget_.latest_closing_info; }
    QLineEdit* closing_date_input() const { return widget_.closing_date_input; }
    QLineEdit* reverse_date_input() const { return widget_.reverse_date_input; }

private:
    YearEndTab& widget_;
};

class AddUserDialogDriver {
public:
    explicit AddUserDialogDriver(AddUserDialog& widget) : widget_(widget) {}
    QLineEdit* username_input() const { return widget_.username_input; }
    QLineEdit* password_input() const { return widget_.password_input; }
    QLineEdit* full_name_input() const { return widget_.full_name_input; }
    QComboBox* role_combo() const { return widget_.role_combo; }

private:
    AddUserDialog& widget_;
};

// Shares most accessor names with the driver for adding a user, but the password field is
// `new_password_input` here, so a test helper cannot treat the two alike.
class EditUserDialogDriver {
public:
    explicit EditUserDialogDriver(EditUserDialog& widget) : widget_(widget) {}
    QLineEdit* username_input() const { return widget_.username_input; }
    QLineEdit* new_password_input() const { return widget_.new_password_input; }
    QLineEdit* full_name_input() const { return widget_.full_name_input; }
    QComboBox* role_combo() const { return widget_.role_combo; }
    QCheckBox* active_checkbox() const { return widget_.active_checkbox; }

private:
    EditUserDialog& widget_;
};

class NumberingTabDriver {
public:
    explicit NumberingTabDriver(NumberingTab& widget) : widget_(widget) {}
    QLineEdit* invoice_format_input() const { return widget_.invoice_format_input; }
    QLineEdit* invoice_start_input() const { return widget_.invoice_start_input; }
    QLineEdit* estimate_format_input() const { return widget_.estimate_format_input; }
    QLineEdit* estimate_start_input() const { return widget_.estimate_start_input; }
    QLineEdit* credit_note_format_input() const { return widget_.credit_note_format_input; }
    QLineEdit* credit_note_start_input() const { return widget_.credit_note_start_input; }
    QLineEdit* debit_note_format_input() const { return widget_.debit_note_format_input; }
    QLineEdit* debit_note_start_input() const { return widget_.debit_note_start_input; }

private:
    NumberingTab& widget_;
};

// The bills controls carry the `bills_` prefix and the other set has none, so check the prefix
// when pairing a date range with its preview table.
class ArchivingTabDriver {
public:
    explicit ArchivingTabDriver(ArchivingTab& widget) : widget_(widget) {}
    QDateEdit* archive_from_date() const { return widget_.archive_from_date; }
    QDateEdit* archive_to_date() const { return widget_.archive_to_date; }
    QTableWidget* archive_preview_table() const { return widget_.archive_preview_table; }
    QDateEdit* bills_archive_from_date() const { return widget_.bills_archive_from_date; }
    QDateEdit* bills_archive_to_date() const { return widget_.bills_archive_to_date; }
    QTableWidget* bills_archive_preview_table() const { return widget_.bills_archive_preview_table; }

private:
    ArchivingTab& widget_;
};

// The parameter is a non-const reference, so neither a temporary nor a const widget is accepted,
// and the widget's declared type chooses the overload. A further widget needs its own driver class
// and an overload here; `inline` lets several test files include the header without duplicate
// definitions.
inline UsersTabDriver drive(UsersTab& widget) { return UsersTabDriver(widget); }
inline AdminPageDriver drive(AdminPage& widget) { return AdminPageDriver(widget); }
inline GhostAccountsDialogDriver drive(GhostAccountsDialog& widget) { return GhostAccountsDialogDriver(widget); }
inline YearEndTabDriver drive(YearEndTab& widget) { return YearEndTabDriver(widget); }
inline AddUserDialogDriver drive(AddUserDialog& widget) { return AddUserDialogDriver(widget); }
inline EditUserDialogDriver drive(EditUserDialog& widget) { return EditUserDialogDriver(widget); }
inline NumberingTabDriver drive(NumberingTab& widget) { return NumberingTabDriver(widget); }
inline ArchivingTabDriver drive(ArchivingTab& widget) { return ArchivingTabDriver(widget); }

}  // namespace testing_support
