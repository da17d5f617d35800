#include "services/trade_ledgers/document_company.h"

#include "core/console.h"
#include "core/dates.h"
#include "storage/database.h"
#include "storage/record_text.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

namespace trade {

namespace {

// Only JPEG and GIF are told by their first bytes; all other data, even empty data, is called
// "png".
QString image_type(const QByteArray& data)
{
    if (data.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpeg");
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return QStringLiteral("gif");
    return QStringLiteral("png");
}

// An existing file, embedded; empty when there is none or it cannot be read.
QString embedded_file(const QString& path, const QString& type)
{
    // isFile() also turns away folders, which exist but hold no image.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    QFile file(path);
    // A file that does not open is reported on the console and the document goes without a logo.
    if (!file.open(QIODevice::ReadOnly)) {
        console::print(QStringLiteral("Error loading logo: ") + file.errorString());
        return QString();
    }
    return QStringLiteral("data:image/") + type + QStringLiteral(";base64,") + QString::fromLatin1(file.readAll().toBase64());
}

}  // namespace

QString document_date(const QVariant& stored)
{
    const QString shown = format_date_for_display(stored);
    return shown.isEmpty() ? QStringLiteral("N/A") : shown;
}

QString logo_page_source(const QByteArray& data, const QString& path_setting, PageLogo fallback)
{
    // With AddressOrFile the stored bytes are used without decoding them. With FileOnly they must
    // decode as an image first, otherwise the path is tried.
    if (!data.isEmpty() && (fallback == PageLogo::AddressOrFile || !QImage::fromData(data).isNull()))
        return QStringLiteral("data:image/") + image_type(data) + QStringLiteral(";base64,") +
               QString::fromLatin1(data.toBase64());
    const QString path = path_setting.trimmed();
    // A web address is no existing file, so in this mode it gives an empty source.
    if (fallback == PageLogo::FileOnly)
        return embedded_file(path, QStringLiteral("png"));
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return path;
    // The suffix becomes the image type: "Logo.JPG" gives "jpg" and then "jpeg", and a name
    // without a suffix counts as "png".
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
        suffix = QStringLiteral("png");
    else if (suffix == QLatin1String("jpg"))
        suffix = QStringLiteral("jpeg");
    return embedded_file(path, suffix);
}

QString document_colour(const QString& setting, const QString& fallback)
{
    // Three or six hex digits pass; "#12AB", with four, gives the fallback.
    static const QRegularExpression colour(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    const QString value = setting.trimmed();
    return colour.match(value).hasMatch() ? value : fallback;
}

DocumentCompany load_document_company(DatabaseService& db, int default_width, int default_height)
{
    DocumentCompany company;
    if (const std::optional<Record> settings = db.get_company_settings()) {
        company.company_name = field_text(*settings, "business_name");
        company.company_address = field_text(*settings, "company_address");
        company.company_email = field_text(*settings, "company_email");
        company.company_website = field_text(*settings, "company_website");
        company.logo_data = settings->value(QStringLiteral("logo_data")).toByteArray();
        company.logo_path = field_text(*settings, "logo_path");
        company.logo_width = settings->value(QStringLiteral("invoice_logo_width"), default_width).toInt();
        company.logo_height = settings->value(QStringLiteral("invoice_logo_height"), default_height).toInt();
    }
    // Covers both a missing settings row and a row with an empty name.
    if (company.company_name.isEmpty())
        company.company_name = QStringLiteral("Company Name");
    return company;
}

}  // namespace trade
