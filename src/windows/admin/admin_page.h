#pragma once

#include "windows/base_page.h"

#include <QMap>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// The "Admin" page: year-end closing and its reversal, users with their page rights and the
// login switch, document numbering and the look of printed documents. The rules live in
// services/admin; the page collects input and shows the outcome.
class AdminPage : public BasePage {
    Q_OBJECT
public:
    AdminPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    // The latest-closing panel; the users and the login switch too while "User Management" is
    // the current tab.
    void refresh() override;
    // The numbering and customisation forms show the new database's values; no user's rights
    // stay on show.
    void set_database(std::shared_ptr<DatabaseService> new_db) override;

    void init_ui();
    void on_tab_changed(int index);

    // Year-End Closing (admin_page_year_end.cpp).
    void load_latest_closing_info();
    void perform_year_end_closing();
    void reverse_year_end_closing();

    // User Management (admin_page_users.cpp).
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
    // Creates the built-in administrator "admin" when the database has none; at every
    // construction, so before the start-up login asks for it.
    void ensure_default_admin_user();
    void change_admin_password();

    // Numbering Settings (admin_page_numbering.cpp).
    void load_numbering_settings();
    void save_numbering_settings();

    // Invoice Customization (admin_page_customisation.cpp).
    QWidget* create_document_customization_ui(const QString& doc_type);
    void load_document_customizations();
    void save_document_customizations();

    QTabWidget* tabs = nullptr;

    QLabel* latest_closing_info = nullptr;
    QLineEdit* closing_date_input = nullptr;
    QLineEdit* reverse_date_input = nullptr;

    QCheckBox* login_enabled_checkbox = nullptr;
    QLabel* login_status_label = nullptr;
    QLineEdit* admin_new_password_input = nullptr;
    QLineEdit* admin_confirm_password_input = nullptr;
    QTableWidget* users_table = nullptr;
    QLabel* selected_user_label = nullptr;
    QTableWidget* permissions_table = nullptr;
    // The user whose rights the permissions table shows.
    std::optional<qint64> current_user_id;

    QLineEdit* invoice_format_input = nullptr;
    QLineEdit* invoice_start_input = nullptr;
    QLineEdit* estimate_format_input = nullptr;
    QLineEdit* estimate_start_input = nullptr;
    QLineEdit* credit_note_format_input = nullptr;
    QLineEdit* credit_note_start_input = nullptr;
    QLineEdit* debit_note_format_input = nullptr;
    QLineEdit* debit_note_start_input = nullptr;

    // One document type's eight controls, named after their settings.
    struct DocumentCustomizationWidgets {
        QPlainTextEdit* header_text = nullptr;
        QPlainTextEdit* footer_text = nullptr;
        QPlainTextEdit* terms_text = nullptr;
        QLineEdit* header_color = nullptr;
        QLineEdit* title_color = nullptr;
        QCheckBox* show_logo = nullptr;
        QCheckBox* show_payment_terms = nullptr;
        QCheckBox* show_company_reg = nullptr;
    };
    QMap<QString, DocumentCustomizationWidgets> doc_custom_widgets;

private:
    QWidget* _create_year_end_tab();
    QWidget* _create_users_tab();
    QWidget* _create_numbering_tab();
    QWidget* _create_customisation_tab();

    // A tab's column (margins 10, spacing 15), headed by its title of `title_px` and a note
    // when they are given.
    static QVBoxLayout* _tab_column(QWidget* tab, const QString& title = QString(), int title_px = 0,
                                    const QString& note = QString());
    void _set_all_permissions(bool can_view);
    bool _can_modify();
    // The id of the users table's selected row, or none.
    std::optional<qint64> _selected_user_id() const;
    void _clear_permissions();
    void _show_login_state(bool enabled);
    // The numbering fields by their setting keys.
    QMap<QString, QLineEdit*> _numbering_fields() const;

    bool showing_login_state_ = false;
};
