#pragma once

#include <QWidget>

#include <optional>

class BasePage;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTableWidget;

namespace testing_support {
class UsersTabDriver;
}

// The admin page's "User Management" tab: users with their page rights, the login switch and
// the administrator's password.
class UsersTab : public QWidget {
    Q_OBJECT
public:
    explicit UsersTab(BasePage& page);

    void load_users();
    int get_user_count();
    void show_add_user_dialog();
    void show_edit_user_dialog();
    void delete_user();
    void on_user_selected();
    void load_user_permissions(qint64 user_id);
    void select_all_permissions();
    void deselect_all_permissions();
    void save_user_permissions();
    void load_login_settings();
    void on_login_checkbox_changed(int state);
    void change_admin_password();
    // No user's rights on show.
    void _clear_permissions();

    // The user whose rights the permissions table shows.
    std::optional<qint64> current_user_id;

    // As tall as the wrapped texts of either side need at the width each gets, which the splitter
    // between them does not measure: a narrow window would otherwise squeeze them.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    QGroupBox* _login_group(QWidget* parent);
    QGroupBox* _password_group(QWidget* parent);
    QGroupBox* _users_group(QWidget* parent);
    QGroupBox* _permissions_group(QWidget* parent);
    void _set_all_permissions(bool can_view);
    // The id of the users table's selected row, or none.
    std::optional<qint64> _selected_user_id() const;
    void _show_login_state(bool enabled);

    BasePage& page;
    QSplitter* splitter = nullptr;
    bool showing_login_state_ = false;

    friend class testing_support::UsersTabDriver;

    QCheckBox* login_enabled_checkbox = nullptr;
    QLabel* login_status_label = nullptr;
    QLineEdit* admin_new_password_input = nullptr;
    QLineEdit* admin_confirm_password_input = nullptr;
    QTableWidget* users_table = nullptr;
    QLabel* selected_user_label = nullptr;
    QTableWidget* permissions_table = nullptr;
};
