#pragma once

#include "storage/database.h"

#include <QString>
#include <QStringList>

#include <optional>

// The program's branding keys as the developer tools' branding tab loads and saves them, and
// the pictures it copies into the branding folder.
namespace branding_settings {

// What the tab's controls hold.
struct BrandingForm {
    QString software_name;
    QString app_title;
    int software_name_font_size = 18;
    QString top_bar_color;
    QString top_bar_text_color;
    bool show_border = true;
    QString software_icon_path;
    int software_icon_size = 32;
    QString app_icon_path;
    // Combo box texts: "Left", "Center" or "Right".
    QString logo_alignment = QStringLiteral("Center");
    QString name_alignment = QStringLiteral("Center");
    int top_padding = 5;
    int logo_name_spacing = 4;
    QString name_color;
    QString developer_name;
    QString website;
    QString developer_logo_path;
    QString developer_branding_color;
    QString developer_logo_bg_color;
};

// What a load puts into the controls: an unset value leaves its control as it was.
struct LoadedBranding {
    std::optional<QString> software_name;
    QString app_title;
    std::optional<int> software_name_font_size;
    std::optional<QString> top_bar_color;
    std::optional<QString> top_bar_text_color;
    std::optional<bool> show_border;
    std::optional<QString> developer_branding_color;
    int software_icon_size = 32;
    std::optional<QString> developer_logo_bg_color;
    std::optional<QString> software_icon_path;
    std::optional<QString> app_icon_path;
    // Stored alignment values (any case), "center" when missing; the tab picks the item whose
    // text equals them ignoring case, or keeps its own.
    QString logo_alignment;
    QString name_alignment;
    int top_padding = 5;
    int logo_name_spacing = 4;
    QString name_color;
    std::optional<QString> developer_name;
    std::optional<QString> developer_website;
    std::optional<QString> developer_logo_path;
};

// Reads the open database's branding keys in one query; writes nothing.
LoadedBranding load_branding(DatabaseService& db);

// Trimmed, with "https://" in front when it begins with neither "http://" nor "https://"; an
// empty text stays empty.
QString normalise_website(const QString& text);

// The open database's keys of a Save, in their order; colours and the application icon only
// when not empty.
SettingsList settings_to_save(const BrandingForm& form);
// The keys of an immediate layout write: both alignments (lower case), the padding, the
// spacing and, when not empty, the name colour.
SettingsList layout_settings(const BrandingForm& form);

struct SaveOutcome {
    bool saved = false;
    QString error;
};

// Writes the open database's keys in one transaction, then, after the commit, the names, the
// web address and the pictures' bytes into the demo database. The demo writes never stop the
// save; a missing demo file is passed over in silence.
SaveOutcome save_branding(DatabaseService& db, const BrandingForm& form);

// "Corvella" in the per-user data folder, with its "icons" and "logos".
QString branding_folder();

struct PictureCopy {
    bool ok = false;
    // The copy's full path.
    QString path;
    QString error;
};
// The software icon under its own file name in "icons"; the developer logo as "developer_logo"
// with the source's extension in "logos". A file of that name is replaced; times are kept.
PictureCopy copy_software_icon(const QString& source);
PictureCopy copy_developer_logo(const QString& source);

// The executable's icon "app_icon.ico" in "icons": a ".png" (any case) converted to ICO, any
// other file copied as it is.
struct AppIconResult {
    enum Outcome { Written, NoIcoWriter, ConversionFailed, CopyFailed };
    Outcome outcome = CopyFailed;
    QString path;
    QString error;
};
AppIconResult set_app_icon(const QString& source, bool ico_writer_available);
// Whether Qt's image writers include ICO.
bool ico_writer_supported();

}  // namespace branding_settings
