#include "services/developer/branding_settings.h"

#include "core/console.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/demo_database_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace branding_settings {

namespace {

std::optional<int> whole_number(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString text(int value) { return QString::number(value); }

bool target_ready(const QString& folder, QString* error)
{
    if (QDir().mkpath(folder))
        return true;
    *error = QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(folder));
    return false;
}

// Copies `source` over `target`, keeping the source's file times.
PictureCopy copy_picture(const QString& source, const QString& target)
{
    PictureCopy copy;
    if (!target_ready(QFileInfo(target).absolutePath(), &copy.error))
        return copy;
    if (QFileInfo(source).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            copy.error = in.errorString();
            return copy;
        }
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit()) {
            copy.error = out.errorString();
            return copy;
        }
        copy_file_times(source, target);
    }
    copy.ok = true;
    copy.path = QFileInfo(target).absoluteFilePath();
    return copy;
}

void store_picture_in_demo(const QString& path, const char* asset_key, const char* what)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        console::print(QStringLiteral("Could not store %1 BLOB in demo DB: ").arg(QLatin1String(what)) +
                       file.errorString());
        return;
    }
    if (!set_branding_to_demo_db(QString::fromLatin1(asset_key), file.readAll()))
        console::print(QStringLiteral("Could not store %1 BLOB in demo DB: the write did not take").arg(QLatin1String(what)));
}

}  // namespace

LoadedBranding load_branding(DatabaseService& db)
{
    QHash<QString, QString> stored;
    for (const Record& row : db.query(QStringLiteral("SELECT setting_key, setting_value FROM app_settings")))
        stored.insert(row.value(QStringLiteral("setting_key")).toString(),
                      row.value(QStringLiteral("setting_value")).toString());
    // Present: the row exists with a value that is not empty.
    const auto present = [&stored](const char* key) -> std::optional<QString> {
        const QString value = stored.value(QString::fromLatin1(key));
        if (value.isEmpty())
            return std::nullopt;
        return value;
    };
    const auto existing = [&stored](const char* key) -> std::optional<QString> {
        const auto it = stored.constFind(QString::fromLatin1(key));
        if (it == stored.constEnd())
            return std::nullopt;
        return it.value();
    };
    const auto existing_file = [&](const char* key) -> std::optional<QString> {
        const auto value = present(key);
        if (value && QFileInfo(value->trimmed()).isFile())
            return value->trimmed();
        return std::nullopt;
    };
    const auto number = [&](const char* key) -> std::optional<int> {
        const auto value = present(key);
        return value ? whole_number(*value) : std::nullopt;
    };

    LoadedBranding loaded;
    loaded.software_name = existing("software_name");
    loaded.app_title = present("app_title").value_or(QStringLiteral("Corvella App"));
    loaded.software_name_font_size = number("software_name_font_size");
    loaded.top_bar_color = present("software_top_bar_color");
    loaded.top_bar_text_color = present("software_top_bar_text_color");
    if (const auto border = present("software_top_bar_show_border"))
        loaded.show_border = border->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    loaded.developer_branding_color = present("developer_branding_color");
    loaded.software_icon_size = number("software_icon_size").value_or(32);
    loaded.developer_logo_bg_color = present("developer_logo_bg_color");
    if (const auto icon = present("software_icon_path"))
        loaded.software_icon_path = icon->trimmed();
    loaded.app_icon_path = existing_file("app_icon_path");
    loaded.logo_alignment = present("software_logo_alignment").value_or(QStringLiteral("center"));
    loaded.name_alignment = present("software_name_alignment").value_or(QStringLiteral("center"));
    loaded.top_padding = number("software_top_padding").value_or(5);
    loaded.logo_name_spacing = number("software_logo_name_spacing").value_or(4);
    loaded.name_color = present("software_name_color").value_or(QStringLiteral("#95a5a6"));
    loaded.developer_name = existing("developer_name");
    loaded.developer_website = existing("developer_website");
    loaded.developer_logo_path = existing_file("developer_logo_path");
    return loaded;
}

QString normalise_website(const QString& text)
{
    const QString url = text.trimmed();
    if (url.isEmpty() || url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://")))
        return url;
    return QStringLiteral("https://") + url;
}

SettingsList layout_settings(const BrandingForm& form)
{
    SettingsList settings{{QStringLiteral("software_logo_alignment"), form.logo_alignment.toLower()},
                          {QStringLiteral("software_name_alignment"), form.name_alignment.toLower()},
                          {QStringLiteral("software_top_padding"), text(form.top_padding)},
                          {QStringLiteral("software_logo_name_spacing"), text(form.logo_name_spacing)}};
    if (!form.name_color.isEmpty())
        settings.append({QStringLiteral("software_name_color"), form.name_color});
    return settings;
}

SettingsList settings_to_save(const BrandingForm& form)
{
    SettingsList settings;
    const auto add = [&settings](const char* key, const QString& value) {
        settings.append({QString::fromLatin1(key), value});
    };
    const auto add_unless_empty = [&add](const char* key, const QString& value) {
        if (!value.isEmpty())
            add(key, value);
    };
    add("software_name", form.software_name.trimmed());
    add("app_title", form.app_title.trimmed());
    add("software_icon_path", form.software_icon_path.trimmed());
    add_unless_empty("app_icon_path", form.app_icon_path);
    add("software_icon_size", text(form.software_icon_size));
    add("software_name_font_size", text(form.software_name_font_size));
    add_unless_empty("software_top_bar_color", form.top_bar_color);
    add_unless_empty("software_top_bar_text_color", form.top_bar_text_color);
    add("software_top_bar_show_border", form.show_border ? QStringLiteral("True") : QStringLiteral("False"));
    BrandingForm layout = form;
    layout.name_color.clear();
    settings += layout_settings(layout);
    add_unless_empty("software_name_color", form.name_color);
    add_unless_empty("developer_branding_color", form.developer_branding_color);
    add_unless_empty("developer_logo_bg_color", form.developer_logo_bg_color);
    add("developer_name", form.developer_name.trimmed());
    add("developer_website", normalise_website(form.website));
    add("developer_logo_path", form.developer_logo_path.trimmed());
    return settings;
}

SaveOutcome save_branding(DatabaseService& db, const BrandingForm& form)
{
    SaveOutcome outcome;
    const SettingsWriteResult written = db.set_app_settings(settings_to_save(form));
    if (!written.success) {
        outcome.error = written.error;
        return outcome;
    }
    outcome.saved = true;
    // The shell shows the demo database's names and pictures in both modes. Written after the
    // commit: in demo mode these open a second connection to the same file.
    if (!QFileInfo(_get_demo_db_path()).isFile())
        return outcome;
    set_app_setting_to_demo_db(QStringLiteral("software_name"), form.software_name.trimmed());
    store_picture_in_demo(form.software_icon_path.trimmed(), "software_icon", "software icon");
    set_app_setting_to_demo_db(QStringLiteral("developer_name"), form.developer_name.trimmed());
    set_app_setting_to_demo_db(QStringLiteral("developer_website"), normalise_website(form.website));
    store_picture_in_demo(form.developer_logo_path.trimmed(), "developer_logo", "developer logo");
    return outcome;
}

QString branding_folder() { return get_product_root_dir(); }

PictureCopy copy_software_icon(const QString& source)
{
    return copy_picture(source, QDir(branding_folder()).filePath(QStringLiteral("icons/") + QFileInfo(source).fileName()));
}

PictureCopy copy_developer_logo(const QString& source)
{
    const QString suffix = QFileInfo(source).suffix();
    const QString name = suffix.isEmpty() ? QStringLiteral("developer_logo") : QStringLiteral("developer_logo.") + suffix;
    return copy_picture(source, QDir(branding_folder()).filePath(QStringLiteral("logos/") + name));
}

bool ico_writer_supported() { return QImageWriter::supportedImageFormats().contains("ico"); }

AppIconResult set_app_icon(const QString& source, bool ico_writer_available)
{
    AppIconResult result;
    const QString target = QDir(branding_folder()).filePath(QStringLiteral("icons/app_icon.ico"));
    if (QFileInfo(source).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0) {
        const PictureCopy copy = copy_picture(source, target);
        result.outcome = copy.ok ? AppIconResult::Written : AppIconResult::CopyFailed;
        result.path = copy.path;
        result.error = copy.error;
        return result;
    }
    if (!ico_writer_available) {
        result.outcome = AppIconResult::NoIcoWriter;
        return result;
    }
    result.outcome = AppIconResult::ConversionFailed;
    QImage image(source);
    if (image.isNull()) {
        result.error = QStringLiteral("Could not read the image %1").arg(QDir::toNativeSeparators(source));
        return result;
    }
    if (image.format() != QImage::Format_RGBA8888)
        image = image.convertToFormat(QImage::Format_RGBA8888);
    // An ICO entry is at most 256 pixels on a side.
    if (image.width() > 256 || image.height() > 256)
        image = image.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!target_ready(QFileInfo(target).absolutePath(), &result.error))
        return result;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        result.error = out.errorString();
        return result;
    }
    QImageWriter writer(&out, "ico");
    if (!writer.write(image)) {
        result.error = writer.errorString();
        out.cancelWriting();
        return result;
    }
    if (!out.commit()) {
        result.error = out.errorString();
        return result;
    }
    result.outcome = AppIconResult::Written;
    result.path = QFileInfo(target).absoluteFilePath();
    return result;
}

}  // namespace branding_settings
