#pragma once

#include "services/admin/archiving.h"
#include "windows/base_page.h"

#include <QMap>

#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// The "Admin" page: year-end closing and its reversal, the chart-of-accounts tools, users with
// their page rights and the login switch, document numbering, the look of printed documents and
// the bulk archiving of invoices and bills. The rules live in
// services/admin; the page collects input and shows the outcome.
class AdminPage : public BasePage {
    Q_OBJECT
public:
    AdminPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    // The latest-closing panel; the users and the login switch too while "User Management" is
    // the current tab.
    void refresh() override;
    // The numbering and customisation forms show the new database's values; no user's rights
    // stay on show, and the archive previews, whose ticks carry the other database's ids, empty.
    void set_database(std::shared_ptr<DatabaseService> new_db) override;

    void init_ui();
    void on_tab_changed(int index);

    // Year-End Closing (admin_page_year_end.cpp).
    void load_latest_closing_info();
    void perform_year_end_closing();
    void reverse_year_end_closing();

    // Reset Demo (admin_page_demo_reset.cpp): in demo mode only, the saved default dataset put
    // back; without one nothing changes.
    void reset_demo_to_default();

    // Chart of Accounts (admin_page_chart_tools.cpp).
    void lock_all_accounts();
    void unlock_all_accounts();
    void track_ghost_coa();
    void delete_all_coa();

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

    // Archives (admin_page_archives.cpp).
    void preview_invoices_to_archive();
    void archive_selected_invoices();
    void preview_bills_to_archive();
    void archive_selected_bills();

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

    QDateEdit* archive_from_date = nullptr;
    QDateEdit* archive_to_date = nullptr;
    // The "Select" column's items are checkable and carry the invoice id.
    QTableWidget* archive_preview_table = nullptr;
    QDateEdit* bills_archive_from_date = nullptr;
    QDateEdit* bills_archive_to_date = nullptr;
    QTableWidget* bills_archive_preview_table = nullptr;

private:
    QWidget* _create_year_end_tab();
    QWidget* _create_users_tab();
    QWidget* _create_numbering_tab();
    QWidget* _create_customisation_tab();
    QWidget* _create_demo_reset_tab();
    void _restore_saved_default_dataset(const QString& saved);
    // Path B: the business tables emptied and a new year of sample data in their place.
    void _generate_new_default_dataset();
    // Every page's refresh and the current page's; the full form also reloads the company name
    // and the pages that show company settings, accounts and year periods.
    void _reload_window_after_reset(bool full);
    QWidget* _create_chart_tools_tab();
    QWidget* _create_archives_tab();
    QWidget* _create_archive_side_tab(admin_archiving::Side side);

    struct ArchiveWidgets {
        QDateEdit* from_date = nullptr;
        QDateEdit* to_date = nullptr;
        QTableWidget* preview_table = nullptr;
    };
    ArchiveWidgets _archive_widgets(admin_archiving::Side side) const;
    // Fills the side's preview from its dates; errors reach the caller.
    void _fill_archive_preview(admin_archiving::Side side);
    void _preview_to_archive(admin_archiving::Side side);
    void _archive_selected(admin_archiving::Side side);
    // The ledger's invoice or bill list and its Archives tab; a failure there is left alone.
    void _reload_ledger_after_archiving(admin_archiving::Side side);
    void _clear_archive_previews();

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
