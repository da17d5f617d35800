/*
 * Lets a test fill in, click and read the private widgets of the developer page, its tabs and
 * their dialogs. Each driver holds a reference to one widget, and its accessors hand back that
 * widget's own members, with no copies and no other state. The drive overloads choose the driver
 * from the argument's type, so the same call works for each class here. Private members can be
 * read only while the widget classes name these drivers as friends, so renaming a driver means
 * changing its widget class too.
 */
#pragma once

#include "windows/developer/branding_tab.h"
#include "windows/developer/coa_management_tab.h"
#include "windows/developer/data_audit_tab.h"
#include "windows/developer/database_mode_tab.h"
#include "windows/developer/demo_dialogs.h"
#include "windows/developer/developer_page.h"
#include "windows/developer/guide_dialogs.h"
#include "windows/developer/publication_tab.h"
#include "windows/developer/system_info_tab.h"
#include "windows/developer/ui_ux_audit_tab.h"
#include "windows/developer/user_guide_tab.h"
#include "windows/developer/visual_check_tab.h"

#include <QVector>

// The developer page's tabs and dialogs keep their widgets private; a test reaches them through
// these drivers, made with `drive(widget)`.
namespace testing_support {

// The driver refers to the tab and owns nothing, so the tab must outlive it. The same holds for
// the drivers below.
class SystemInfoTabDriver {
public:
    // explicit keeps a tab from turning into a driver unnoticed where a function expects one.
    explicit SystemInfoTabDriver(SystemInfoTab& widget) : widget_(widget) {}
    // const covers the driver alone: the pointer leads to the live widget, which a test may change
    // through it.
    QCheckBox* hide_company_settings_exe_checkbox() const { return widget_.hide_company_settings_exe_checkbox; }
    QCheckBox* hide_email_settings_exe_checkbox() const { return widget_.hide_email_settings_exe_checkbox; }
    QCheckBox* hide_backup_restore_exe_checkbox() const { return widget_.hide_backup_restore_exe_checkbox; }
    QCheckBox* allow_qb_supplier_edit_checkbox() const { return widget_.allow_qb_supplier_edit_checkbox; }
    QPlainTextEdit* system_info_text() const { return widget_.system_info_text; }

private:
    // A reference cannot be rebound, so a driver stays with one tab for life and cannot be
    // assigned another.
    SystemInfoTab& widget_;
};

// Its fields can be read for as long as the dialog object lives, whether or not it is on the
// screen.
class GuideLinkDialogDriver {
public:
    explicit GuideLinkDialogDriver(GuideLinkDialog& widget) : widget_(widget) {}
    QLineEdit* url_input() const { return widget_.url_input; }
    QLineEdit* text_input() const { return widget_.text_input; }

private:
    GuideLinkDialog& widget_;
};

// A driver of its own although its accessors match those of the link dialog, because the reference
// is typed and friendship is granted class by class.
class GuideHeadingLinkDialogDriver {
public:
    explicit GuideHeadingLinkDialogDriver(GuideHeadingLinkDialog& widget) : widget_(widget) {}
    QLineEdit* url_input() const { return widget_.url_input; }
    QLineEdit* text_input() const { return widget_.text_input; }

private:
    GuideHeadingLinkDialog& widget_;
};

class GuideImageDialogDriver {
public:
    explicit GuideImageDialogDriver(GuideImageDialog& widget) : widget_(widget) {}
    // Checking one of these changes the dialog's real button, so whatever the dialog has connected
    // to its signals runs as well.
    QRadioButton* from_file_radio() const { return widget_.from_file_radio; }
    QRadioButton* from_url_radio() const { return widget_.from_url_radio; }
    QLineEdit* path_input() const { return widget_.path_input; }
    QLineEdit* alt_input() const { return widget_.alt_input; }
    QLineEdit* link_input() const { return widget_.link_input; }
    QSpinBox* width_spin() const { return widget_.width_spin; }
    QSpinBox* height_spin() const { return widget_.height_spin; }

private:
    GuideImageDialog& widget_;
};

class GuideTableDialogDriver {
public:
    explicit GuideTableDialogDriver(GuideTableDialog& widget) : widget_(widget) {}
    // A spin box holds a number set from outside within its range, so a test should read the value
    // back before it counts on it.
    QSpinBox* rows_spin() const { return widget_.rows_spin; }
    QSpinBox* columns_spin() const { return widget_.columns_spin; }
    QCheckBox* header_check() const { return widget_.header_check; }

private:
    GuideTableDialog& widget_;
};

// Reaches the tab widget alone. The pages inside it have drivers of their own, which need the page
// object itself.
class DeveloperPageDriver {
public:
    explicit DeveloperPageDriver(DeveloperPage& widget) : widget_(widget) {}
    QTabWidget* tabs() const { return widget_.tabs; }

private:
    DeveloperPage& widget_;
};

class VisualCheckTabDriver {
public:
    explicit VisualCheckTabDriver(VisualCheckTab& widget) : widget_(widget) {}
    // QDateEdit signals a change only when the date differs, so setting the date already shown
    // triggers nothing.
    QDateEdit* visual_from_date() const { return widget_.visual_from_date; }
    QDateEdit* visual_to_date() const { return widget_.visual_to_date; }
    QPushButton* visual_ye_button() const { return widget_.visual_ye_button; }
    // QTableWidget gives a null item for a cell that was never filled, so a test has to check the
    // item before it reads its text.
    QTableWidget* visual_table() const { return widget_.visual_table; }

private:
    VisualCheckTab& widget_;
};

// Offers the date fields together with the status label and the table, so one object serves to set
// a range and to read what the tab shows for it.
class DataAuditTabDriver {
public:
    explicit DataAuditTabDriver(DataAuditTab& widget) : widget_(widget) {}
    QDateEdit* audit_from_date() const { return widget_.audit_from_date; }
    QDateEdit* audit_to_date() const { return widget_.audit_to_date; }
    QLabel* audit_status_label() const { return widget_.audit_status_label; }
    QTableWidget* audit_table() const { return widget_.audit_table; }

private:
    DataAuditTab& widget_;
};

class DatabaseModeTabDriver {
public:
    explicit DatabaseModeTabDriver(DatabaseModeTab& widget) : widget_(widget) {}
    QLabel* current_mode_label() const { return widget_.current_mode_label; }
    // Named as a radio button but typed as a push button: isChecked stays false unless the button
    // has been made checkable.
    QPushButton* default_demo_radio() const { return widget_.default_demo_radio; }
    QPushButton* default_live_radio() const { return widget_.default_live_radio; }

private:
    DatabaseModeTab& widget_;
};

class UiUxAuditTabDriver {
public:
    explicit UiUxAuditTabDriver(UiUxAuditTab& widget) : widget_(widget) {}
    QLabel* ui_status_label() const { return widget_.ui_status_label; }
    // The two tables are separate widgets, so a test that wants the total of their rows has to add
    // them up.
    QTableWidget* ui_critical_table() const { return widget_.ui_critical_table; }
    QTableWidget* ui_noncritical_table() const { return widget_.ui_noncritical_table; }

private:
    UiUxAuditTab& widget_;
};

class UserGuideTabDriver {
public:
    explicit UserGuideTabDriver(UserGuideTab& widget) : widget_(widget) {}
    QLineEdit* user_guide_title_input() const { return widget_.user_guide_title_input; }
    // Both editors are QTextEdit: toPlainText gives the bare text and toHtml wraps it in Qt's own
    // markup, so a test has to compare the form it means.
    QTextEdit* user_guide_content_input() const { return widget_.user_guide_content_input; }
    QTextEdit* user_guide_html_input() const { return widget_.user_guide_html_input; }
    QPushButton* code_mode_btn() const { return widget_.code_mode_btn; }
    // A reference to the tab's own list, which must not be kept past the life of the tab.
    const QVector<QPushButton*>& rich_text_buttons() const { return widget_.rich_text_buttons; }

private:
    UserGuideTab& widget_;
};

class BrandingTabDriver {
public:
    explicit BrandingTabDriver(BrandingTab& widget) : widget_(widget) {}
    QLineEdit* software_name_input() const { return widget_.software_name_input; }
    QLineEdit* app_title_input() const { return widget_.app_title_input; }
    QSpinBox* software_name_font_size_spin() const { return widget_.software_name_font_size_spin; }
    // Colours go through line edits as text, so a test can also enter something that is not a
    // colour.
    QLineEdit* software_top_bar_color_input() const { return widget_.software_top_bar_color_input; }
    QLineEdit* software_top_bar_text_color_input() const { return widget_.software_top_bar_text_color_input; }
    QCheckBox* top_bar_border_checkbox() const { return widget_.top_bar_border_checkbox; }
    QLineEdit* software_icon_path_input() const { return widget_.software_icon_path_input; }
    // A label can show a picture or text, so a test of the preview has to ask for the one it
    // expects.
    QLabel* software_icon_preview() const { return widget_.software_icon_preview; }
    QSpinBox* software_icon_size_spin() const { return widget_.software_icon_size_spin; }
    QLineEdit* app_icon_path_input() const { return widget_.app_icon_path_input; }
    // In a combo box that is not editable, setting a text outside its list changes nothing, so a
    // misspelt entry leaves the old choice standing.
    QComboBox* logo_alignment_combo() const { return widget_.logo_alignment_combo; }
    QComboBox* name_alignment_combo() const { return widget_.name_alignment_combo; }
    QSpinBox* top_padding_spin() const { return widget_.top_padding_spin; }
    QSpinBox* logo_name_spacing_spin() const { return widget_.logo_name_spacing_spin; }
    QLineEdit* software_name_color_input() const { return widget_.software_name_color_input; }
    QLineEdit* developer_name_input() const { return widget_.developer_name_input; }
    QLineEdit* website_url_input() const { return widget_.website_url_input; }
    QLineEdit* logo_path_input() const { return widget_.logo_path_input; }
    QLabel* logo_preview() const { return widget_.logo_preview; }
    QLineEdit* developer_branding_color_input() const { return widget_.developer_branding_color_input; }
    QLineEdit* developer_logo_bg_color_input() const { return widget_.developer_logo_bg_color_input; }

private:
    BrandingTab& widget_;
};

class CategoryDialogDriver {
public:
    explicit CategoryDialogDriver(CategoryDialog& widget) : widget_(widget) {}
    QLineEdit* name_input() const { return widget_.name_input; }
    // The two ends are separate spin boxes, and setting one goes through that box's own limits
    // before the dialog sees it.
    QSpinBox* range_from_spin() const { return widget_.range_from_spin; }
    QSpinBox* range_to_spin() const { return widget_.range_to_spin; }
    QSpinBox* display_order_spin() const { return widget_.display_order_spin; }

private:
    CategoryDialog& widget_;
};

class ManageProfilesDialogDriver {
public:
    explicit ManageProfilesDialogDriver(ManageProfilesDialog& widget) : widget_(widget) {}
    QListWidget* profiles_list() const { return widget_.profiles_list; }
    // The buttons themselves are handed out, so a test can check whether one is enabled; a mouse
    // click sent to a disabled button has no effect.
    QPushButton* view_button() const { return widget_.view_button; }
    QPushButton* rename_button() const { return widget_.rename_button; }
    QPushButton* delete_button() const { return widget_.delete_button; }
    QPushButton* close_button() const { return widget_.close_button; }

private:
    ManageProfilesDialog& widget_;
};

// When the dialog runs modally, its caller waits for it, so the driver has to be made while it is
// open, for example in the callback given to when_dialog_opens.
class ResetDemoOptionsDialogDriver {
public:
    explicit ResetDemoOptionsDialogDriver(ResetDemoOptionsDialog& widget) : widget_(widget) {}
    QComboBox* profile_combo() const { return widget_.profile_combo; }

private:
    ResetDemoOptionsDialog& widget_;
};

class PublicationTabDriver {
public:
    explicit PublicationTabDriver(PublicationTab& widget) : widget_(widget) {}
    QLineEdit* package_maintainer_input() const { return widget_.package_maintainer_input; }
    // Setting a label from a test changes just what is shown, so these are for reading.
    QLabel* dev_demo_db_path_label() const { return widget_.dev_demo_db_path_label; }
    QLabel* dev_live_db_path_label() const { return widget_.dev_live_db_path_label; }
    QComboBox* exe_demo_source_combo() const { return widget_.exe_demo_source_combo; }
    QComboBox* exe_live_source_combo() const { return widget_.exe_live_source_combo; }

private:
    PublicationTab& widget_;
};

class CoaManagementTabDriver {
public:
    explicit CoaManagementTabDriver(CoaManagementTab& widget) : widget_(widget) {}
    // Reaches the table alone; the dialog for one category has CategoryDialogDriver above.
    QTableWidget* categories_table() const { return widget_.categories_table; }

private:
    CoaManagementTab& widget_;
};

// Returned by value, as a driver is no more than a reference, so it can be used within one
// expression: drive(tab).system_info_text().
inline SystemInfoTabDriver drive(SystemInfoTab& widget) { return SystemInfoTabDriver(widget); }
inline GuideLinkDialogDriver drive(GuideLinkDialog& widget) { return GuideLinkDialogDriver(widget); }
inline GuideHeadingLinkDialogDriver drive(GuideHeadingLinkDialog& widget) { return GuideHeadingLinkDialogDriver(widget); }
inline GuideImageDialogDriver drive(GuideImageDialog& widget) { return GuideImageDialogDriver(widget); }
inline GuideTableDialogDriver drive(GuideTableDialog& widget) { return GuideTableDialogDriver(widget); }
// The overload follows the declared type, so a page found as a plain QWidget has to be cast to its
// class first.
inline DeveloperPageDriver drive(DeveloperPage& widget) { return DeveloperPageDriver(widget); }
inline VisualCheckTabDriver drive(VisualCheckTab& widget) { return VisualCheckTabDriver(widget); }
inline DataAuditTabDriver drive(DataAuditTab& widget) { return DataAuditTabDriver(widget); }
inline DatabaseModeTabDriver drive(DatabaseModeTab& widget) { return DatabaseModeTabDriver(widget); }
inline UiUxAuditTabDriver drive(UiUxAuditTab& widget) { return UiUxAuditTabDriver(widget); }
inline UserGuideTabDriver drive(UserGuideTab& widget) { return UserGuideTabDriver(widget); }
inline BrandingTabDriver drive(BrandingTab& widget) { return BrandingTabDriver(widget); }
inline CategoryDialogDriver drive(CategoryDialog& widget) { return CategoryDialogDriver(widget); }
inline ManageProfilesDialogDriver drive(ManageProfilesDialog& widget) { return ManageProfilesDialogDriver(widget); }
inline ResetDemoOptionsDialogDriver drive(ResetDemoOptionsDialog& widget) { return ResetDemoOptionsDialogDriver(widget); }
inline PublicationTabDriver drive(PublicationTab& widget) { return PublicationTabDriver(widget); }
// A further tab or dialog needs a driver class, an overload here and friendship in its own class.
// inline lets several test files include these definitions without a clash at link time.
inline CoaManagementTabDriver drive(CoaManagementTab& widget) { return CoaManagementTabDriver(widget); }

}  // namespace testing_support
