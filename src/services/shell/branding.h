#pragma once

#include "storage/sqlite_connection.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

class DatabaseService;

// The rules behind the software and developer branding of the sidebar and the company header.
// Everything here is read afresh at each load; the main window only applies the results.

namespace branding {

// A stored setting as a whole number ("12", " 7 ", "-3"); nullopt for anything else.
std::optional<int> whole_number(const QString& text);

// Removes every tag-like run: "<", one or more characters other than ">", then ">".
QString strip_tags(const QString& text);

// `software_top_bar_show_border`: empty shows the line, otherwise only "true" in any case does.
bool top_bar_border_shown(const QString& stored);

// `software_icon_size`: 32 by default or when not a whole number, held to 16..100.
int software_icon_size(const QString& stored);

// `software_name_font_size` in px: 18 by default or when not a whole number; 0 means 14 on a
// narrow screen (below 1024 px) and 16 otherwise.
int software_name_font_size(const QString& stored, int screen_width);

// `software_top_padding` (default 5), 5 less and not below 0 when no logo is expected.
int title_block_top_padding(const QString& stored, bool logo_expected);
// `software_logo_name_spacing` (default 4), not below 0.
int title_block_spacing(const QString& stored);
// 50 px, plus the top padding when that is above 0.
int title_block_minimum_height(int top_padding);

// Alignments from `software_logo_alignment` / `software_name_alignment` (lower-cased):
// the title block's content sits at the top, a single label is centred vertically.
Qt::Alignment title_block_alignment(const QString& stored);
Qt::Alignment label_alignment(const QString& stored);

// The software name: the demo database's, else the first line of the Assets name file, else
// the current database's; tags removed. Empty when there is none.
QString software_name(const QString& demo_value, const std::optional<QString>& assets_first_line,
                      const QString& current_value);

// Whether the title block expects a logo: an Assets software logo, or an icon path that names
// an existing file (the packaged build also looks for that file name in its bundle folder).
bool software_logo_expected(const QString& assets_logo_path, const QString& icon_path);

// The address the developer name and logo open: http and https only. A bare host gets
// "https://" in front; anything that is not then a web address gives an empty URL.
QUrl developer_website_url(const QString& address);

// `header_logo_size` of the app settings, then of the company row when it has that column.
int company_logo_size(const QString& app_setting, const std::optional<Record>& company);
// `show_logo_in_header` of the company row: shown when the column is absent; 0, null and
// false-like texts hide the logo.
bool company_logo_shown(const std::optional<Record>& company);

// The picture of the first source that holds a readable image; a null image when none does.
QImage first_valid_image(const QByteArray& data, const QString& file_path = QString());

struct SoftwareBranding {
    QString top_bar_color;
    bool show_border = true;
    int top_padding = 5;
    int spacing = 4;
    int minimum_height = 55;
    Qt::Alignment block_alignment = Qt::AlignCenter;
    // Empty: the name label is emptied and hidden.
    QString name;
    int name_font_size = 18;
    QString name_color;
    Qt::Alignment name_alignment = Qt::AlignCenter;
    int icon_size = 32;
    Qt::Alignment icon_alignment = Qt::AlignCenter;
    // Null: the icon label is hidden.
    QImage icon;
};

// Everything the software branding is built from, gathered in one place so the rules can be
// checked without databases or files.
struct SoftwareBrandingSources {
    // App settings of the current database.
    QVariantMap settings;
    QString demo_software_name;
    QByteArray demo_icon;
    std::optional<QString> assets_software_name;
    QString assets_logo_path;
};

SoftwareBrandingSources read_software_branding_sources(DatabaseService& db);
SoftwareBranding resolve_software_branding(const SoftwareBrandingSources& sources, int screen_width);

struct DeveloperBranding {
    QString background_color;
    QString logo_background_color;
    // As stored; opened through developer_website_url.
    QString website;
    // Empty: the placeholder text is shown.
    QString name;
    // Null: the label shows the text "Logo".
    QImage logo;

    // "Visit " and the address, or empty when there is no address.
    QString tooltip() const;
};

DeveloperBranding resolve_developer_branding(DatabaseService& db);

// How the header shows the company logo.
struct CompanyLogo {
    enum class Kind { Hidden, Image, WebPlaceholder };
    Kind kind = Kind::Hidden;
    int size = 32;
    QImage image;
};

struct CompanyHeader {
    // Empty: the name label is hidden.
    QString business_name;
    CompanyLogo logo;
};

// The header of the current database: the newest company row's name, and its stored logo or
// the logo its path names. No company row: nothing shown.
CompanyHeader resolve_company_header(DatabaseService& db);

// The logo a path names, never fetched from the web: a web address gives the placeholder; a
// missing file is looked up in Assets by its file name, then as "company_logo.png".
CompanyLogo resolve_company_logo(DatabaseService& db, const QString& logo_path);

}  // namespace branding
