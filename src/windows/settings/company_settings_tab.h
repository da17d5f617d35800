#pragma once

#include <QWidget>

class BasePage;
class QByteArray;
class QCheckBox;
class QGroupBox;
class QImage;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace testing_support {
class SettingsPageDriver;
}

// The settings page's "Company Settings" tab: the company profile and its logo.
class CompanySettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit CompanySettingsTab(BasePage& page);

    void load_company_settings();
    void browse_logo_file();
    void clear_logo();
    void on_logo_path_changed(const QString& text);
    void update_logo_preview_size();
    void on_header_logo_size_changed(int value);
    void load_logo_preview(const QString& path);
    void load_logo_preview_from_data(const QByteArray& bytes);
    void save_settings();

signals:
    // The profile was stored; the page reloads this form and the pages that show it.
    void company_saved();

private:
    friend class testing_support::SettingsPageDriver;

    QGroupBox* _build_company_group();
    QGroupBox* _build_logo_group();
    // The logo preview box's size follows the invoice logo size.
    void _draw_logo(const QImage& image);

    BasePage& page;
    // The company form is being filled from the database.
    bool loading_company_form_ = false;

    QLineEdit* business_name_input = nullptr;
    QLineEdit* year_end_input = nullptr;
    QLabel* default_currency_label = nullptr;
    QPlainTextEdit* company_address_input = nullptr;
    QLineEdit* company_email_input = nullptr;
    QLineEdit* company_website_input = nullptr;
    QLineEdit* logo_path_input = nullptr;
    QPushButton* browse_logo_btn = nullptr;
    QPushButton* clear_logo_btn = nullptr;
    QLabel* logo_preview = nullptr;
    QCheckBox* show_logo_in_header_checkbox = nullptr;
    QCheckBox* maintain_aspect_checkbox = nullptr;
    QSpinBox* header_logo_size_spin = nullptr;
    QSpinBox* invoice_logo_width_spin = nullptr;
    QSpinBox* invoice_logo_height_spin = nullptr;
    QPushButton* save_settings_btn = nullptr;
};
