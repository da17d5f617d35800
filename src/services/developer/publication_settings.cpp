/*
 * Keeps the publication settings in two places, the main database and the demo database. Reads ask
 * the demo database first and fall back to the main one, while writes go to both. Standard
 * exceptions from the main database are absorbed, so callers get a default or an empty result.
 * Demo profiles come from one JSON setting, and a separate helper turns a program name into a file
 * name.
 */
#include "services/developer/publication_settings.h"

#include "core/app_clock.h"
#include "installation/demo_database_settings.h"

#include <QJsonDocument>

#include <algorithm>

namespace publication {

bool is_switch_on(const QString& value) { return value.trimmed().toLower() == QLatin1String("true"); }

namespace {

QJsonObject read_profiles(DatabaseService& db)
{
    try {
        const QString text = db.get_app_setting(QStringLiteral("demo_profiles"), QStringLiteral("{}"));
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (document.isObject())
            return document.object();
    } catch (const std::exception&) {
        // An unreadable setting offers no profiles.
    }
    // Malformed JSON, or a top level that is not an object, also ends here.
    return {};
}

}  // namespace

QStringList demo_profile_names(DatabaseService& db)
{
    QStringList names = read_profiles(db).keys();
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<QJsonObject> demo_profile(DatabaseService& db, const QString& name)
{
    const QJsonObject profiles = read_profiles(db);
    // A name can be listed by demo_profile_names and still give nullopt, because the listing does
    // not check that the value is an object.
    if (!profiles.contains(name) || !profiles.value(name).isObject())
        return std::nullopt;
    return profiles.value(name).toObject();
}

QString saved_setting(DatabaseService& db, const QString& key, const QString& default_value)
{
    const QString from_demo = get_app_setting_from_demo_db(key);
    // An empty demo value counts as unset, so the main database then decides.
    if (!from_demo.isEmpty())
        return from_demo;
    try {
        return db.get_app_setting(key, default_value);
    } catch (const std::exception&) {
        return default_value;
    }
}

void store_setting(DatabaseService& db, const QString& key, const QString& value)
{
    try {
        db.set_app_setting(key, value);
    } catch (const std::exception&) {
        // The demo database's copy is the one a build reads first.
    }
    set_app_setting_to_demo_db(key, value);
}

QString saved_live_choice(DatabaseService& db) { return saved_setting(db, kLiveChoiceKey, QStringLiteral("default")); }

// With '-' as blank, " My App (v2)" becomes "My-App-_v2_". Accented letters become '_' because of
// the 128 limit.
QString app_name_for_files(const QString& software_name, QChar blank)
{
    QString name;
    for (const QChar c : software_name.trimmed()) {
        if (c.isSpace())
            name += blank;
        else if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.') || c == QLatin1Char('_')
                 || c == QLatin1Char('-'))
            name += c;
        else
            name += QLatin1Char('_');
    }
    // A leading dot would hide the file; ".." would climb out of the chosen folder.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // A name that is blank or only dots, such as "..", has nothing left by now.
    return name.isEmpty() ? QStringLiteral("CorvellaApp") : name;
}

QString timestamp() { return app_clock::file_stamp(); }

}  // namespace publication
