/*
 * Checks and stores the company profile: its year end, its logo and the other fields of the
 * settings form. A logo reaches the database in two ways: store_logo_file writes the image bytes
 * at once, while save_company_settings stores a path or web address typed in the field and carries
 * the existing bytes along. Checks return a message instead of throwing, and nothing is written
 * until they have passed. The database row is read afresh by each operation, so no state is held
 * here between calls.
 */
#include "services/settings/company_profile.h"

#include "core/dates.h"
#include "core/error_text.h"
#include "storage/database.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace company_profile {
namespace {

// Shown by year_end_display_text when the stored value is missing or cannot be read as a date.
const QString kDefaultYearEnd = QStringLiteral("31/12/2024");

UserMessage warning(const QString& title, const QString& text)
{
    return {UserInteraction::MessageKind::Warning, title, text};
}

// Why the bytes are no image Qt can read; empty when they are one.
QString image_problem(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("The file is empty.");
    // The data has to be set before the buffer is opened, and the buffer has to outlive the reader
    // that points at it. With no format given, the reader judges by the content, so a text file
    // renamed to .png is refused.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.read().isNull())
        return QStringLiteral("The file is not a readable image (") + reader.errorString() + QLatin1Char(')');
    return QString();
}

}  // namespace

QString year_end_display_text(const QVariant& stored)
{
    const QString text = stored.isNull() ? QString() : stored.toString().trimmed();
    // Text with a slash is taken as already in display form and returned exactly as stored,
    // without a date check. Otherwise "2024-12-31" becomes "31/12/2024", and a null value ends up
    // as the default.
    if (text.contains(QLatin1Char('/')))
        return stored.toString();
    const QDate date = date_from_text(text);
    return date.isValid() ? date_to_display_text(date) : kDefaultYearEnd;
}

std::optional<UserMessage> check_year_end(const QString& text)
{
    const QString year_end = text.trimmed();
    if (year_end.isEmpty())
        return warning(QStringLiteral("Missing Date"), QStringLiteral("Please enter a Year End date"));
    if (!date_from_display_text(year_end).isValid())
        return warning(QStringLiteral("Invalid Date"),
                       QStringLiteral("Year End must be in dd/mm/yyyy format (e.g., 31/12/2024)"));
    return std::nullopt;
}

bool is_web_address(const QString& path)
{
    // A Windows path such as C:/logo.png can at most yield the scheme "c", so it is still treated
    // as a file.
    const QString scheme = QUrl(path.trimmed()).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

LogoPathCheck validate_logo_path(const QString& path)
{
    if (path.isEmpty() || is_web_address(path))
        return {true, QString()};
    const QFileInfo info(path);
    if (!info.exists())
        return {false, QStringLiteral("File not found")};
    static const QStringList image_suffixes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                               QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("svg")};
    // Only the part after the last dot counts, in any case: "Logo.PNG" passes. The content is not
    // opened here, unlike in store_logo_file.
    if (!image_suffixes.contains(info.suffix().toLower()))
        return {false, QStringLiteral("File must be an image (png, jpg, jpeg, gif, bmp, svg)")};
    return {true, QString()};
}

QByteArray stored_logo_bytes(DatabaseService& db)
{
    const std::optional<Record> row = db.get_company_settings();
    return row ? row->value(QStringLiteral("logo_data")).toByteArray() : QByteArray();
}

LogoStoreResult store_logo_file(DatabaseService& db, const QString& file_path)
{
    LogoStoreResult result;
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    // Checked before the database is touched, so a refused file leaves the old logo in place.
    if (const QString problem = image_problem(bytes); !problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    try {
        const std::optional<Record> row = db.get_company_settings();
        // The path is cleared along with the new bytes, so that the row does not keep pointing at
        // an earlier logo. Without a row yet, one is inserted that holds only the logo, and its
        // other columns take the table's defaults.
        if (row)
            db.execute(QStringLiteral("UPDATE company_settings SET logo_data = ?, logo_path = NULL WHERE id = ?"),
                       {bytes, row->value(QStringLiteral("id"))});
        else
            db.execute(QStringLiteral("INSERT INTO company_settings (logo_data) VALUES (?)"), {bytes});
    } catch (const std::exception& error) {
        result.error = error_text(error);
        return result;
    }
    result.success = true;
    result.bytes = bytes;
    return result;
}

SaveResult save_company_settings(DatabaseService& db, const CompanyForm& form)
{
    SaveResult result;
    // Read first because the bytes are needed twice: they decide what an empty logo field means,
    // and they are sent back with the update.
    const QByteArray stored_bytes = stored_logo_bytes(db);

    QVariant logo_path;
    const QString field = form.logo_field.trimmed();
    // The marker is display text, not a path; without this test, saving an untouched form would be
    // refused with "File not found".
    if (!field.isEmpty() && field != stored_logo_marker) {
        const LogoPathCheck check = validate_logo_path(field);
        if (!check.valid) {
            result.message = warning(QStringLiteral("Invalid Logo"),
                                     QStringLiteral("Logo path is invalid:\n") + check.message);
            return result;
        }
        logo_path = field;
    } else {
        // With bytes stored, an invalid QVariant stands for no path; without them, the value is an
        // empty string.
        logo_path = stored_bytes.isEmpty() ? QVariant(QString()) : QVariant();
    }
    // Comes after the logo check, so when both are wrong the user sees the logo warning first.
    // Either refusal returns before the update, and the whole form stays unsaved.
    if (const std::optional<UserMessage> refusal = check_year_end(form.year_end)) {
        result.message = *refusal;
        return result;
    }

    QVariantMap settings{
        {QStringLiteral("business_name"), form.business_name},
        {QStringLiteral("year_end"), form.year_end.trimmed()},
        {QStringLiteral("default_currency"), form.default_currency},
        {QStringLiteral("logo_path"), logo_path},
        {QStringLiteral("show_logo_in_header"), form.show_logo_in_header},
        {QStringLiteral("header_logo_size"), form.header_logo_size},
        {QStringLiteral("invoice_logo_height"), form.invoice_logo_height},
        {QStringLiteral("invoice_logo_width"), form.invoice_logo_width},
        {QStringLiteral("maintain_logo_aspect"), form.maintain_logo_aspect},
        {QStringLiteral("company_address"), form.company_address},
        {QStringLiteral("company_email"), form.company_email},
        {QStringLiteral("company_website"), form.company_website},
    };
    // The key is left out when there are no bytes, rather than sent with an empty value.
    if (!stored_bytes.isEmpty())
        settings.insert(QStringLiteral("logo_data"), stored_bytes);
    bool saved = false;
    try {
        // A result without a "success" entry converts to false, so it counts as a failed save,
        // just as an exception does. The user gets the same general message for both.
        saved = db.update_company_settings(settings).value(QStringLiteral("success")).toBool();
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved) {
        result.message = warning(QStringLiteral("Error"), QStringLiteral("Failed to save settings"));
        return result;
    }
    result.saved = true;
    result.message = {UserInteraction::MessageKind::Information, QStringLiteral("Success"),
                      QStringLiteral("Settings saved!")};
    return result;
}

}  // namespace company_profile
