#pragma once

#include "services/developer/branding_settings.h"

#include <QHash>
#include <QScrollArea>

#include <functional>

class BasePage;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace testing_support {
class BrandingTabDriver;
}

// The developer page's "Branding & Customization" tab: the program's name, title, colours, icons
// and the developer's branding at the foot of the sidebar.
class BrandingTab : public QScrollArea {
    Q_OBJECT
public:
    explicit BrandingTab(BasePage& page);

    // Emits branding_loaded at its end, loaded or not.
    void load_branding_settings();
    void save_branding_settings();
    void browse_software_icon();
    void clear_software_icon();
    void browse_app_icon();
    void clear_app_icon();
    void browse_logo();
    void clear_logo();
    void update_software_icon_preview(const QString& icon_path);
    void update_logo_preview(const QString& logo_path);
    void on_software_icon_size_changed(int value);
    void on_layout_changed();
    void pick_software_top_bar_color();
    void pick_software_top_bar_text_color();
    void pick_software_name_color();
    void pick_developer_branding_color();
    void pick_developer_logo_bg_color();
    // Whether Qt can write ICO files here; tests replace it to take the writer away.
    std::function<bool()> ico_writer_available;

signals:
    // The guide is loaded with the branding (the page passes this on to the User Guide tab).
    void branding_loaded();

private:
    // The colour dialog for one colour field and its swatch; true when a colour was chosen.
    bool _pick_colour(QLineEdit* field, const QString& title, const QString& fallback);
    void _set_colour_field(QLineEdit* field, const QString& colour);
    // A read-only colour field with its "Pick" button and swatch.
    QHBoxLayout* _colour_row(QLineEdit*& field, const QString& placeholder, void (BrandingTab::*pick)());
    // A read-only picture path with its "Browse" and "Clear" buttons.
    QHBoxLayout* _picture_row(QLineEdit*& field, const QString& placeholder, void (BrandingTab::*browse)(),
                              void (BrandingTab::*clear)(), const QString& browse_tip = QString(),
                              const QString& clear_tip = QString());
    QGroupBox* _software_group();
    QGroupBox* _developer_group();
    // A picture's file dialog: a chosen file is copied into the branding folder, its copy's
    // path shown in the field and drawn in the preview.
    void _browse_picture(QLineEdit* field, const QString& title, const QString& filter,
                         branding_settings::PictureCopy (*copy_into_folder)(const QString&), const QString& failure,
                         void (BrandingTab::*preview)(const QString&));

    BasePage& page;
    // The swatch beside each colour field.
    QHash<QLineEdit*, QLabel*> colour_swatches_;

    friend class testing_support::BrandingTabDriver;

    QLineEdit* software_name_input = nullptr;
    QLineEdit* app_title_input = nullptr;
    QSpinBox* software_name_font_size_spin = nullptr;
    QLineEdit* software_top_bar_color_input = nullptr;
    QLineEdit* software_top_bar_text_color_input = nullptr;
    QCheckBox* top_bar_border_checkbox = nullptr;
    QLineEdit* software_icon_path_input = nullptr;
    QLabel* software_icon_preview = nullptr;
    QSpinBox* software_icon_size_spin = nullptr;
    QLineEdit* app_icon_path_input = nullptr;
    QComboBox* logo_alignment_combo = nullptr;
    QComboBox* name_alignment_combo = nullptr;
    QSpinBox* top_padding_spin = nullptr;
    QSpinBox* logo_name_spacing_spin = nullptr;
    QLineEdit* software_name_color_input = nullptr;
    QLineEdit* developer_name_input = nullptr;
    QLineEdit* website_url_input = nullptr;
    QLineEdit* logo_path_input = nullptr;
    QLabel* logo_preview = nullptr;
    QLineEdit* developer_branding_color_input = nullptr;
    QLineEdit* developer_logo_bg_color_input = nullptr;
};
