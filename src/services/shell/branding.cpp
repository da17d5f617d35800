/*
 * Turns stored settings, demo database values and Assets files into ready values for the sidebar's
 * software and developer branding and for the company header. Small functions each settle one
 * setting, with its default and limits, and the resolve functions combine them. Pictures go
 * through picture_file, which finds the file, and first_valid_image, which decodes it, so a file
 * that exists but holds no readable image ends as a null image. Nothing is cached between calls; a
 * changed setting counts at the next resolve.
 */
#include "services/shell/branding.h"

#include "installation/assets.h"
#include "installation/demo_database_settings.h"
#include "installation/runtime_environment.h"
#include "storage/database.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace branding {

namespace {

QString setting(const QVariantMap& settings, const char* key)
{
    // A missing key gives an invalid QVariant, which is also null, so an absent setting and a
    // stored null both come out as an empty text and take the caller's default.
    const QVariant value = settings.value(QString::fromLatin1(key));
    return value.isNull() ? QString() : value.toString();
}

QString trimmed_or(const QString& value, const char* fallback)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? QString::fromLatin1(fallback) : trimmed;
}

bool is_existing_file(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// The packaged build carries loose images in its bundle folder, at the top or in one of a few
// customary sub-folders.
QString file_in_bundle(const QString& file_name)
{
    const RuntimeEnvironment& environment = RuntimeEnvironment::current();
    if (file_name.isEmpty() || environment.bundle_dir.isEmpty())
        return QString();
    const QDir bundle(environment.bundle_dir);
    // The top of the bundle wins over the sub-folders, and these are tried in the order listed, so
    // of two files with the same name the first one found is used.
    if (QFileInfo(bundle.filePath(file_name)).isFile())
        return bundle.filePath(file_name);
    for (const char* folder : {"images", "assets", "resources", "icons", "logos"}) {
        const QString path = bundle.filePath(QString::fromLatin1(folder) + QLatin1Char('/') + file_name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// A picture a setting names: the file itself where it exists, else, in the packaged build, the
// file of that name in the bundle. A package stores only the name of a picture it carries.
QString picture_file(const QString& stored)
{
    // An empty result means that no file was found; callers test for that and not for the file
    // again. Of a path such as "C:/pics/logo.png" only "logo.png" is looked for in the bundle.
    const QString path = stored.trimmed();
    if (path.isEmpty() || is_existing_file(path))
        return path;
    return RuntimeEnvironment::current().packaged ? file_in_bundle(QFileInfo(path).fileName()) : QString();
}

// Reads a column that may hold a number, a boolean or a text, since SQLite does not tie a column
// to one type. Numbers are true unless zero; texts go through the rules at the end.
bool truth_value(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    default:
        break;
    }
    // A text that parses as a number is judged as one, so "0.0" is false and "2" is true. Of the
    // rest only the empty text, "false", "no" and "off" are false; any other word is true.
    const QString text = value.toString().trimmed().toLower();
    bool number = false;
    const double numeric = text.toDouble(&number);
    if (number)
        return numeric != 0.0;
    return !(text.isEmpty() || text == QLatin1String("false") || text == QLatin1String("no") ||
             text == QLatin1String("off"));
}

// Gives a logo that is still hidden but already has its size, so the size is set whichever way the
// search for the picture ends.
CompanyLogo company_logo_frame(DatabaseService& db, const std::optional<Record>& company)
{
    CompanyLogo logo;
    logo.size = company_logo_size(db.get_app_setting(QStringLiteral("header_logo_size")), company);
    return logo;
}

// Fills in the frame made by company_logo_frame. Each early return hands it back as it stands,
// which leaves the logo hidden unless its kind was set just before.
CompanyLogo company_logo_from_path(CompanyLogo logo, bool shown, const QString& logo_path)
{
    const QString path = logo_path.trimmed();
    if (!shown || path.isEmpty())
        return logo;
    // A Windows path such as "C:/logo.png" parses with the scheme "c", so testing for the two web
    // schemes by name lets it go on to the file search.
    const QString scheme = QUrl(path).scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        logo.kind = CompanyLogo::Kind::WebPlaceholder;
        return logo;
    }
    // The fallbacks answer a missing file only. A file that is found but cannot be decoded stops
    // the search, and the logo remains hidden.
    QString file = picture_file(path);
    if (file.isEmpty()) {
        QString fallback = resolve_asset(QFileInfo(path).fileName());
        if (fallback.isEmpty())
            fallback = resolve_asset(QStringLiteral("company_logo.png"));
        if (!fallback.isEmpty())
            file = fallback;
    }
    const QImage image = first_valid_image(QByteArray(), file);
    if (!image.isNull()) {
        logo.kind = CompanyLogo::Kind::Image;
        logo.image = image;
    }
    return logo;
}

}  // namespace

// Surrounding blanks are allowed, but "7.5", an empty text and a number too large for an int all
// give nullopt, so each caller's value_or default covers them alike.
std::optional<int> whole_number(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString strip_tags(const QString& text)
{
    // At least one character must stand between the brackets, so "<>" stays, while "a < b > c"
    // loses its middle as if it were a tag.
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString stripped = text;
    stripped.remove(tag);
    return stripped;
}

bool top_bar_border_shown(const QString& stored)
{
    return stored.isEmpty() || stored.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

int software_icon_size(const QString& stored)
{
    // The default is for unreadable text only; a readable number is clamped instead, so "abc"
    // gives 32, "5" gives 16 and "200" gives 100.
    return std::clamp(whole_number(stored).value_or(32), 16, 100);
}

int software_name_font_size(const QString& stored, int screen_width)
{
    const int size = whole_number(stored).value_or(18);
    if (size == 0)
        return screen_width < 1024 ? 14 : 16;
    return size;
}

int title_block_top_padding(const QString& stored, bool logo_expected)
{
    const int padding = whole_number(stored).value_or(5);
    // Without a logo "12" becomes 7 and "3" becomes 0. With one the stored number is returned
    // unchanged, so title_block_minimum_height does its own check for values below 0.
    return logo_expected ? padding : std::max(0, padding - 5);
}

int title_block_spacing(const QString& stored) { return std::max(0, whole_number(stored).value_or(4)); }

int title_block_minimum_height(int top_padding) { return 50 + std::max(0, top_padding); }

Qt::Alignment label_alignment(const QString& stored)
{
    const QString value = stored.toLower();
    if (value == QLatin1String("left"))
        return Qt::AlignLeft | Qt::AlignVCenter;
    if (value == QLatin1String("right"))
        return Qt::AlignRight | Qt::AlignVCenter;
    // An empty or unknown word centres the label, both ways.
    return Qt::AlignCenter;
}

Qt::Alignment title_block_alignment(const QString& stored)
{
    const Qt::Alignment alignment = label_alignment(stored);
    // Centred content keeps its vertical centring; only left and right are moved to the top, where
    // the mask keeps the horizontal part and drops AlignVCenter.
    if (alignment == Qt::AlignCenter)
        return alignment;
    return (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
}

QString software_name(const QString& demo_value, const std::optional<QString>& assets_first_line,
                      const QString& current_value)
{
    QString name = demo_value.trimmed();
    if (name.isEmpty() && assets_first_line)
        name = assets_first_line->trimmed();
    if (name.isEmpty())
        name = current_value.trimmed();
    // Tags are removed after the source is chosen, so a demo name made of tags alone still wins
    // and gives an empty name. The second trim removes blanks the tags had enclosed.
    return strip_tags(name).trimmed();
}

bool software_logo_expected(const QString& assets_logo_path, const QString& icon_path)
{
    if (!assets_logo_path.isEmpty())
        return true;
    const QString path = icon_path.trimmed();
    if (path.isEmpty())
        return false;
    // Asks only whether a file is there, not whether it decodes; the answer steers the padding,
    // while the picture itself is loaded separately.
    return !picture_file(path).isEmpty();
}

QUrl developer_website_url(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return QUrl();
    if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        text.prepend(QLatin1String("https://"));
    // Strict parsing rejects malformed text, such as a path with a space in it, where the tolerant
    // mode would repair it. The scheme and host are then checked on the parsed result, not on the
    // text.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

int company_logo_size(const QString& app_setting, const std::optional<Record>& company)
{
    int size = whole_number(app_setting).value_or(32);
    const QString column = QStringLiteral("header_logo_size");
    // Once the company row has the column, the app setting no longer counts: a null or unreadable
    // value gives 32 even if the setting says 48. A fraction is cut off, so "40.9" gives 40.
    if (company && company->contains(column)) {
        bool ok = false;
        const QVariant value = company->value(column);
        const double number = value.isNull() ? 0.0 : value.toString().trimmed().toDouble(&ok);
        size = ok ? static_cast<int>(number) : 32;
    }
    return size;
}

bool company_logo_shown(const std::optional<Record>& company)
{
    const QString column = QStringLiteral("show_logo_in_header");
    if (!company || !company->contains(column))
        return true;
    return truth_value(company->value(column));
}

QImage first_valid_image(const QByteArray& data, const QString& file_path)
{
    // Bytes that do not decode are passed over like missing ones, and the file gets its turn.
    if (!data.isEmpty()) {
        const QImage image = QImage::fromData(data);
        if (!image.isNull())
            return image;
    }
    if (is_existing_file(file_path)) {
        const QImage image(file_path);
        if (!image.isNull())
            return image;
    }
    return QImage();
}

SoftwareBrandingSources read_software_branding_sources(DatabaseService& db)
{
    SoftwareBrandingSources sources;
    sources.settings = db.get_all_app_settings();
    sources.demo_software_name = get_app_setting_from_demo_db(QStringLiteral("software_name"));
    sources.demo_icon = get_branding_from_demo_db(QStringLiteral("software_icon"));
    sources.assets_software_name = get_software_name();
    sources.assets_logo_path = get_software_logo_path();
    return sources;
}

// The icon path and the logo alignment are read once because two results depend on each: the path
// decides the padding and serves as the last icon source, and the alignment places both the block
// and the icon.
SoftwareBranding resolve_software_branding(const SoftwareBrandingSources& sources, int screen_width)
{
    const QVariantMap& settings = sources.settings;
    const QString icon_path = setting(settings, "software_icon_path").trimmed();
    const QString logo_alignment = trimmed_or(setting(settings, "software_logo_alignment"), "center");

    SoftwareBranding result;
    result.top_bar_color = trimmed_or(setting(settings, "software_top_bar_color"), "#1a252f");
    result.show_border = top_bar_border_shown(setting(settings, "software_top_bar_show_border"));
    result.top_padding = title_block_top_padding(setting(settings, "software_top_padding"),
                                                 software_logo_expected(sources.assets_logo_path, icon_path));
    result.spacing = title_block_spacing(setting(settings, "software_logo_name_spacing"));
    // Needs top_padding to be set already; a padding of 5 gives a height of 55.
    result.minimum_height = title_block_minimum_height(result.top_padding);
    result.block_alignment = title_block_alignment(logo_alignment);
    result.name = software_name(sources.demo_software_name, sources.assets_software_name,
                                setting(settings, "software_name"));
    result.name_font_size = software_name_font_size(setting(settings, "software_name_font_size"), screen_width);
    result.name_color = trimmed_or(setting(settings, "software_name_color"), "#95a5a6");
    result.name_alignment = label_alignment(trimmed_or(setting(settings, "software_name_alignment"), "center"));
    result.icon_size = software_icon_size(setting(settings, "software_icon_size"));
    result.icon_alignment = label_alignment(logo_alignment);
    result.icon = first_valid_image(sources.demo_icon, sources.assets_logo_path);
    if (result.icon.isNull())
        result.icon = first_valid_image(QByteArray(), picture_file(icon_path));
    return result;
}

QString DeveloperBranding::tooltip() const
{
    return website.isEmpty() ? QString() : QStringLiteral("Visit ") + website;
}

DeveloperBranding resolve_developer_branding(DatabaseService& db)
{
    DeveloperBranding result;
    result.background_color = trimmed_or(db.get_app_setting(QStringLiteral("developer_branding_color")), "#1a252f");
    result.website = get_app_setting_from_demo_db(QStringLiteral("developer_website"));
    // The website, name and logo each fall back on their own, so one may come from the demo
    // database and another from the current one.
    if (result.website.isEmpty())
        result.website = db.get_app_setting(QStringLiteral("developer_website"));
    result.name = get_app_setting_from_demo_db(QStringLiteral("developer_name")).trimmed();

    // The name does not hang on where the logo comes from: a package carries the logo in its
    // demo database and the name only in Assets.
    if (result.name.isEmpty())
        result.name = get_developer_name().value_or(QString()).trimmed();

    result.logo = first_valid_image(get_branding_from_demo_db(QStringLiteral("developer_logo")));
    QString logo_file;
    if (result.logo.isNull()) {
        // The stored path is consulted only when Assets names no logo file, not when that file
        // fails to decode.
        logo_file = get_developer_logo_path();
        if (logo_file.isEmpty())
            logo_file = picture_file(db.get_app_setting(QStringLiteral("developer_logo_path")));
        result.logo = first_valid_image(QByteArray(), logo_file);
    }
    if (result.name.isEmpty())
        result.name = db.get_app_setting(QStringLiteral("developer_name")).trimmed();
    result.logo_background_color =
        trimmed_or(db.get_app_setting(QStringLiteral("developer_logo_bg_color")), "#34495e");
    return result;
}

CompanyHeader resolve_company_header(DatabaseService& db)
{
    CompanyHeader header;
    const std::optional<Record> company = db.get_company_settings();
    if (!company)
        return header;
    header.business_name = company->value(QStringLiteral("business_name")).toString();
    const bool shown = company_logo_shown(company);
    header.logo = company_logo_frame(db, company);
    const QByteArray data = company->value(QStringLiteral("logo_data")).toByteArray();
    // Stored bytes settle the matter: if they are unreadable or the logo is switched off, the
    // header keeps the hidden frame and logo_path is not tried.
    if (!data.isEmpty()) {
        const QImage image = QImage::fromData(data);
        if (shown && !image.isNull()) {
            header.logo.kind = CompanyLogo::Kind::Image;
            header.logo.image = image;
        }
        return header;
    }
    header.logo = company_logo_from_path(header.logo, shown, company->value(QStringLiteral("logo_path")).toString());
    return header;
}

// Works from the given path alone and ignores the row's stored logo bytes. Without a company row
// the logo counts as shown, and its size comes from the app setting.
CompanyLogo resolve_company_logo(DatabaseService& db, const QString& logo_path)
{
    const std::optional<Record> company = db.get_company_settings();
    return company_logo_from_path(company_logo_frame(db, company), company_logo_shown(company), logo_path);
}

}  // namespace branding
