/*
 * Gathers what a packaged program carries into the project's publication folder and turns it into
 * the packager's input list. prepare_build hands the work to a Builder, whose run() settles the
 * demo template, then the pictures, then the live template, and lastly the inputs. Its steps share
 * the publication folder and the list of recorded files, from which build_inputs picks the
 * templates and logos to bundle. plan_demo_source and build_checklist tell the user beforehand
 * what a build would use, and share chosen_demo_source with the build so that both reach the same
 * choice. The last two functions word the outcome.
 */
#include "services/developer/program_build.h"

#include "core/console.h"
#include "core/file_paths.h"
#include "installation/assets.h"
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "installation/demo_database_protection.h"
#include "installation/deployment.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "services/developer/package_files.h"
#include "services/developer/publication_settings.h"
#include "storage/database.h"
#include "storage/sqlite_connection.h"
#include "storage/sql_marks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

namespace program_build {

using namespace package_files;

QString project_root() { return get_source_root(); }
void set_project_root(const QString& folder) { set_source_root(folder); }

// Lies inside the source tree. package_demo empties this folder, so nothing that must outlast a
// build belongs in it.
QString publication_dir(const QString& project_root) { return QDir(project_root).filePath(QStringLiteral("publication")); }

// plain_build_message looks for exactly this name in the output folder, so the packager's output
// has to carry it too.
QString program_file_name() { return QStringLiteral("CorvellaApp"); }

// The order of the names is the priority: a project with both src/main.cpp and app.cpp is built
// from src/main.cpp. An empty string means that none of the four exists.
QString find_entry_point(const QString& project_root)
{
    for (const char* name : {"src/main.cpp", "main.cpp", "src/app.cpp", "app.cpp"}) {
        const QString path = QDir(project_root).filePath(QString::fromLatin1(name));
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

namespace {

// The order of `names` is the priority, and an empty result means that Assets/DB holds none of
// them.
QString assets_db(const QString& root, const QStringList& names)
{
    QStringList candidates;
    for (const QString& name : names)
        candidates << QDir(root).filePath(QStringLiteral("Assets/DB/") + name);
    return first_existing(candidates);
}

// Whole kilobytes, rounded down: 2047 bytes gives "1", and anything under 1024 gives "0".
QString kb_text(qint64 bytes) { return QString::number(bytes / 1024); }

// The canonical path of a missing file is empty, so without the existence tests two missing files
// would count as the same one. Canonical paths also see through symbolic links and differing
// spellings of a path.
bool same_file(const QString& a, const QString& b)
{
    return QFileInfo(a).exists() && QFileInfo(b).exists()
           && QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

QString default_dataset(const QString& name) { return QDir(get_product_root_dir()).filePath(name); }

// Opened read-only, so looking at a source database leaves it as it was. A missing file, a missing
// table and a missing key all give an empty string; callers cannot tell them apart and treat each
// as "not set".
QString setting_of_file(const QString& db_path, const QString& key)
{
    try {
        SqliteConnection connection(db_path, SqliteConnection::OpenMode::ReadOnly);
        const Records rows =
            connection.query(QStringLiteral("SELECT setting_value FROM app_settings WHERE setting_key = ?"), {key});
        return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("setting_value")).toString();
    } catch (const std::exception&) {
        return QString();
    }
}

QString company_logo_of_file(const QString& db_path)
{
    try {
        SqliteConnection connection(db_path, SqliteConnection::OpenMode::ReadOnly);
        // Should the table hold several rows, the one with the highest id counts.
        const Records rows =
            connection.query(QStringLiteral("SELECT logo_path FROM company_settings ORDER BY id DESC LIMIT 1"));
        return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("logo_path")).toString();
    } catch (const std::exception&) {
        return QString();
    }
}

// Unlike the two readers above it lets exceptions through, so call it on a database known to have
// the chart of accounts. COUNT(*) gives one row even for an empty table, so first() has a row to
// read.
int account_count(const QString& db_path)
{
    SqliteConnection connection(db_path, SqliteConnection::OpenMode::ReadOnly);
    return connection.query(QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts")).first().value("n").toInt();
}

// A picture path read from a database: as it stands, or relative to each base folder in turn.
QString resolve_db_path(const QString& stored, const QStringList& bases)
{
    QString path = stored.trimmed();
    if (path.isEmpty())
        return QString();
    // Qt does not expand the tilde itself. With a home folder of /home/me, "~/pics/logo.png"
    // becomes "/home/me/pics/logo.png".
    if (path.startsWith(QLatin1Char('~')))
        path = QDir::homePath() + path.mid(1);
    path = QDir::cleanPath(path);
    // A relative path is tried here against the process's current folder, before any of the bases.
    if (QFileInfo(path).isFile())
        return path;
    // An absolute path that does not exist ends here with an empty result; joining it to a base
    // would give the same path again.
    if (QFileInfo(path).isRelative()) {
        for (const QString& base : bases) {
            const QString joined = QDir(base).filePath(path);
            if (QFileInfo(joined).isFile())
                return joined;
        }
    }
    return QString();
}

// The demo template a demo choice names, Assets/DB aside: "current" the demo database in use
// (else the saved default), "default" the saved default, any other value a demo profile (else
// the saved default).
DemoSource chosen_demo_source(DatabaseService& db, const QString& choice)
{
    DemoSource plan;
    const QString saved_default = default_dataset(kDemoTemplate);
    if (choice == QLatin1String("current")) {
        // When the open database is not a demo, the configured demo path takes its place. The
        // saved default is used only if the first file does not exist.
        plan.path = first_existing({is_demo_database_path(db.db_path()) ? db.db_path() : _get_demo_db_path(), saved_default});
    } else if (choice == QLatin1String("default")) {
        plan.path = first_existing({saved_default});
    } else if (const std::optional<QJsonObject> profile = publication::demo_profile(db, choice)) {
        // A profile has no file, so it returns early: the test of the path at the end would
        // otherwise turn it into Missing.
        plan.kind = DemoSource::Kind::Profile;
        plan.profile = *profile;
        return plan;
    } else {
        // The plan does not say that the profile was unknown. demo_source_for_choice notices it
        // because a profile choice comes back as a File, and tells the user.
        plan.path = first_existing({saved_default});
    }
    plan.kind = plan.path.isEmpty() ? DemoSource::Kind::Missing : DemoSource::Kind::File;
    return plan;
}

// The state of a single build. It keeps references to the database, the request and the progress
// function, so it must not outlive the call that made it. The steps are not independent: run()
// holds the order they rely on.
class Builder {
public:
    Builder(DatabaseService& db, const Request& request, const std::function<void(const QString&)>& progress)
        : db_(db), request_(request), root_(request.project_root), pub_(publication_dir(request.project_root)),
          progress_(progress)
    {
    }

    Preparation run();

private:
    // Stored as absolute paths, and the same file may be recorded more than once; build_inputs
    // drops repeated names.
    void record(const QString& path) { result_.packaged_files << QFileInfo(path).absoluteFilePath(); }
    bool recorded_name(const QString& name) const
    {
        return std::any_of(result_.packaged_files.begin(), result_.packaged_files.end(),
                           [&](const QString& path) { return path.contains(name); });
    }
    // The progress function may be empty. An empty text marks the end of a step, and is also sent
    // before a message is queued.
    void show(const QString& text)
    {
        if (progress_)
            progress_(text);
    }
    QString pub_file(const QString& name) const { return QDir(pub_).filePath(name); }
    void use_assets_templates();
    void package_demo();
    QString demo_source_for_choice(const QString& choice, std::unique_ptr<QTemporaryDir>& temp);
    void package_branding_of_template(const QString& source);
    void copy_publication_profile(const QString& choice);
    void include_open_database_logos();
    void complete_pictures();
    bool final_live_template();
    void build_inputs();

    DatabaseService& db_;
    const Request& request_;
    const QString root_;
    const QString pub_;
    const std::function<void(const QString&)>& progress_;
    // Set by run() after use_assets_templates: trimmed, with "current" in place of a blank choice.
    QString demo_choice_;
    // True once the Assets/DB demo is in the publication folder. run() then leaves out
    // package_demo, which would delete that copy and replace it with the chosen demo.
    bool demo_from_assets_ = false;
    // Grows through the steps and is returned even when the build is aborted, since its messages
    // explain why.
    Preparation result_;
};

// A demo in Assets/DB goes before the user's choice, even before "none". Failure is not fatal: the
// flag stays false and run() goes on to package the chosen demo. The publication folder is not
// emptied on this path, but files left in it are bundled only if a later step picks them up.
void Builder::use_assets_templates()
{
    try {
        QDir().mkpath(pub_);
        // Either name is accepted as the source, but the copy is stored under the template's one
        // name, which the later steps look for.
        const QString demo = assets_db(root_, {kDemoTemplate, QStringLiteral("bookkeeping_demo.db")});
        if (demo.isEmpty())
            return;
        QString error;
        if (!copy_package_database(demo, pub_file(kDemoTemplate), &error))
            throw std::runtime_error(error.toStdString());
        record(pub_file(kDemoTemplate));
        demo_from_assets_ = true;
    } catch (const std::exception& e) {
        console::print(QStringLiteral("⚠ Could not use Assets/DB: ") + QString::fromUtf8(e.what()));
    }
}

// Returns the file package_demo still has to copy, or an empty string when there is nothing left
// to copy. Empty covers two cases: a profile, whose template is written and recorded here, and a
// missing demo, for which a warning is queued. `temp` belongs to the caller and keeps the
// profile's working folder until package_demo returns.
QString Builder::demo_source_for_choice(const QString& choice, std::unique_ptr<QTemporaryDir>& temp)
{
    // Any other word counts as a profile name. "none" does not arrive here, because run() skips
    // package_demo for it.
    const bool is_profile = choice != QLatin1String("current") && choice != QLatin1String("default");
    if (choice == QLatin1String("current"))
        show(QStringLiteral("Packaging current demo database...\n\nThis may take a moment."));
    else if (choice == QLatin1String("default"))
        show(QStringLiteral("Packaging default demo database (bookkeeping_demo_default.db)..."));
    else
        show(QStringLiteral("Packaging demo profile '%1'...\n\nThis may take a moment.").arg(choice));
    const DemoSource plan = chosen_demo_source(db_, choice);
    if (plan.kind == DemoSource::Kind::File) {
        // A file in answer to a profile choice means that the profile was not found and the saved
        // default stands in for it, so the user is told which data the build carries.
        if (is_profile) {
            show(QString());
            result_.messages << UserMessage::information(
                QStringLiteral("Profile Not Found - Using Default"),
                QStringLiteral("Demo profile '%1' not found.\n\nUsing Default (bookkeeping_demo_default.db) for this "
                               "build.")
                    .arg(choice));
        }
        return plan.path;
    }
    if (plan.kind == DemoSource::Kind::Missing) {
        show(QString());
        if (choice == QLatin1String("current"))
            result_.messages << UserMessage::warning(
                QStringLiteral("Demo Not Found"),
                QStringLiteral("Current demo database not found.\n\nSwitch to Demo mode and open your demo, use 'Save as "
                               "default' in Demo Data, or choose 'Default' in 'Demo data to include in EXE'."));
        else if (choice == QLatin1String("default"))
            result_.messages << UserMessage::warning(
                QStringLiteral("Default Demo Not Found"),
                QStringLiteral("Default demo database not found at:\n%1\n\nIn Demo mode, use Developer > Demo Data > "
                               "Save as default, then try again.")
                    .arg(default_dataset(kDemoTemplate)));
        else
            result_.messages << UserMessage::warning(
                QStringLiteral("Profile Not Found"),
                QStringLiteral("Demo profile '%1' not found and no default demo.\n\nUse Developer > Demo Data > Save as "
                               "default, or pick another option.")
                    .arg(choice));
        return QString();
    }
    // A new database with the seeded chart, filled with the profile's dataset.
    temp = std::make_unique<QTemporaryDir>();
    if (!temp->isValid())
        throw std::runtime_error("could not make a temporary folder");
    const QString temp_name = QStringLiteral("bookkeeping_demo_temp.db");
    {
        // The inner scope ends the database object's life before the copy below, which therefore
        // reads a file that is closed and complete.
        auto temp_db = open_mode_database(temp_name, temp->path());
        // A profile without a "data" object is no error: the new database then goes out as it was
        // created.
        const QJsonValue data = plan.profile.value(QStringLiteral("data"));
        if (data.isObject()) {
            const demo_snapshot::ImportResult imported = demo_snapshot::import_demo_data(*temp_db, data.toObject());
            // Tables that could not be imported are only named on the console; the build goes on
            // with the others.
            if (!imported.failed.isEmpty())
                console::print(QStringLiteral("Warning: Profile tables not imported: ") + imported.failed.join(", "));
        }
        temp_db->close();
    }
    QString error;
    if (!copy_package_database(QDir(temp->path()).filePath(temp_name), pub_file(kDemoTemplate), &error))
        throw std::runtime_error(error.toStdString());
    record(pub_file(kDemoTemplate));
    show(QString());
    // Empty despite the success: the template is already in place, and a path would make
    // package_demo copy it a second time.
    return QString();
}

// Works in two parts, each with its own error handling, so a failure while copying picture files
// does not keep the logo bytes from being written into the template. Both parts read the settings
// from `source` and write to the publication folder.
void Builder::package_branding_of_template(const QString& source)
{
    const QString demo_template = pub_file(kDemoTemplate);
    // Searched in this order: beside the source database, then the project folder, then the
    // current folder.
    const QStringList bases = {QFileInfo(source).absolutePath(), root_, QDir::currentPath()};
    // The paths as the makers' machine has them: the template holds only the pictures' names.
    try {
        struct Picture {
            QString label;
            QString stored;
        };
        const QVector<Picture> pictures = {
            {QStringLiteral("Software logo (sidebar)"), setting_of_file(source, "software_icon_path")},
            {QStringLiteral("Developer logo"), setting_of_file(source, "developer_logo_path")},
            {QStringLiteral("App icon"), setting_of_file(source, "app_icon_path")},
            {QStringLiteral("Company/demo company logo"), company_logo_of_file(source)}};
        // The pictures land side by side in one folder, so the file name identifies them. If the
        // sidebar logo is a/logo.png and the company logo is b/logo.png, the first is copied and
        // the second skipped. A name enters the set only after a successful copy, so a failed one
        // leaves it free for a later picture.
        QSet<QString> copied;
        for (const Picture& picture : pictures) {
            if (picture.stored.trimmed().isEmpty())
                continue;
            const QString resolved = resolve_db_path(picture.stored, bases);
            // A file that exists but is not a picture is treated like a missing one, so a setting
            // that points at some other document does not put it in the package.
            if (resolved.isEmpty() || !is_picture_file(resolved)) {
                console::print(QStringLiteral("  ⚠ %1 path in DB not found: %2...").arg(picture.label, picture.stored.left(80)));
                continue;
            }
            const QString name = QFileInfo(resolved).fileName();
            if (copied.contains(name))
                continue;
            const QString target = pub_file(name);
            // QFile::copy does not overwrite, so a file already under that name has to go first.
            QFile::remove(target);
            if (QFile::copy(resolved, target)) {
                copied.insert(name);
                record(target);
            }
        }
    } catch (const std::exception& e) {
        console::print(QStringLiteral("⚠ Could not package branding from demo DB: ") + QString::fromUtf8(e.what()));
    }
    try {
        // Tries three sources in turn: the stored path, the bare file name in each base folder,
        // and the picture from Assets. If "/old/pics/logo.png" no longer exists, a "logo.png"
        // beside the source database is taken instead. The Assets picture is also used when the
        // file found is not a picture.
        const auto bytes_for = [&](const QString& key, const QString& assets_picture) {
            const QString stored = setting_of_file(source, key);
            QString file = resolve_db_path(stored, bases);
            if (file.isEmpty() && !stored.trimmed().isEmpty()) {
                const QString name = QFileInfo(stored.trimmed()).fileName();
                for (const QString& base : bases) {
                    if (QFileInfo(QDir(base).filePath(name)).isFile()) {
                        file = QDir(base).filePath(name);
                        break;
                    }
                }
            }
            if (!file.isEmpty() && is_picture_file(file))
                return read_file_bytes(file);
            return read_file_bytes(assets_picture);
        };
        fill_branding_blobs(demo_template, bytes_for(QStringLiteral("software_icon_path"), get_software_logo_path()),
                            bytes_for(QStringLiteral("developer_logo_path"), get_developer_logo_path()));
    } catch (const std::exception& e) {
        console::print(QStringLiteral("⚠ Could not inject branding BLOBs: ") + QString::fromUtf8(e.what()));
    }
}

// Takes the publication profile tied to the chosen demo profile from the open database into the
// template, and leaves its name in build_profile.txt. It needs the template in place, so it runs
// after the demo was copied or built, and does nothing when that left no template.
void Builder::copy_publication_profile(const QString& choice)
{
    if (!QFileInfo(pub_file(kDemoTemplate)).isFile() || choice == QLatin1String("current")
        || choice == QLatin1String("default") || choice == QLatin1String("none"))
        return;
    try {
        // A database without this table simply has no publication profiles; asking first avoids
        // the exception the next query would raise.
        if (db_.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'publication_profiles'"))
                .isEmpty())
            return;
        const Records profiles = db_.query(
            QStringLiteral("SELECT * FROM publication_profiles WHERE demo_profile_name = ? ORDER BY id"), {choice});
        if (profiles.isEmpty())
            return;
        // Several publication profiles may name the same demo profile; the one with the lowest id
        // is used.
        const Record profile = profiles.first();
        // The inner handler covers only the copying of rows. If that fails, build_profile.txt is
        // still written below.
        try {
            SqliteConnection target(pub_file(kDemoTemplate), SqliteConnection::OpenMode::ReadWrite);
            // Table and column names cannot be bound as SQL parameters, so they are joined into
            // the text. They come from the literals below and must not be taken from user input;
            // the profile's id is bound.
            const auto copy_rows = [&](const QString& table, const QString& where_column) {
                const Records rows = db_.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ")
                                                   + where_column + QStringLiteral(" = ?"),
                                               {profile.value(QStringLiteral("id"))});
                for (const Record& row : rows) {
                    if (target.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                     {table})
                            .isEmpty()) {
                        // The new table takes its columns from the row, without types, keys or
                        // constraints. Keys id and name give CREATE TABLE "t" ("id", "name"): the
                        // separator supplies the inner quotes and the format the outer ones. As
                        // this happens per row, a table with no matching rows is not created.
                        const QStringList columns = row.keys();
                        target.execute(QStringLiteral("CREATE TABLE \"%1\" (\"%2\")").arg(table, columns.join("\", \"")));
                    }
                    // The values follow the order of row.keys(), the same order the column list
                    // below uses, so each value meets its own column.
                    QVariantList values;
                    for (const QString& column : row.keys())
                        values << row.value(column);
                    // REPLACE needs a key in the target table: there, a row with the same key is
                    // overwritten instead of failing. A table created just above has no key, so
                    // its rows are simply added.
                    target.execute(QStringLiteral("INSERT OR REPLACE INTO \"%1\" (\"%2\") VALUES (%3)")
                                       .arg(table, row.keys().join("\", \""), sql_marks(values.size())),
                                   values);
                }
            };
            copy_rows(QStringLiteral("publication_profiles"), QStringLiteral("id"));
            // These tables refer to the profile through profile_id. Each is optional and skipped
            // when the open database lacks it.
            for (const char* table : {"profile_menu_items", "profile_sub_tabs", "profile_dashboard_config"}) {
                const QString name = QString::fromLatin1(table);
                if (!db_.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {name})
                         .isEmpty())
                    copy_rows(name, QStringLiteral("profile_id"));
            }
        } catch (const std::exception& e) {
            console::print(QStringLiteral("⚠ Could not copy publication profile: ") + QString::fromUtf8(e.what()));
        }
        QFile file(pub_file(QStringLiteral("build_profile.txt")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(profile.value(QStringLiteral("name")).toString().toUtf8());
            file.close();
            record(file.fileName());
        }
    } catch (const std::exception& e) {
        console::print(QStringLiteral("⚠ Could not read publication profiles: ") + QString::fromUtf8(e.what()));
    }
}

// Uses the logos set in the open database, whichever demo was packaged. It runs after
// package_branding_of_template, so where both have a picture of the same name, the open database's
// one remains.
void Builder::include_open_database_logos()
{
    console::print(QStringLiteral("EXE BUILDER - SOFTWARE LOGO FILE INCLUSION"));
    try {
        const QVector<QPair<QString, QString>> logos = {{QStringLiteral("software_icon_path"), QStringLiteral("Software")},
                                                        {QStringLiteral("developer_logo_path"), QStringLiteral("Developer")}};
        for (const auto& logo : logos) {
            const QString path = db_.get_app_setting(logo.first).trimmed();
            if (path.isEmpty() || !is_picture_file(path))
                continue;
            const QString target = pub_file(QFileInfo(path).fileName());
            // If the setting already points into the publication folder, removing the target would
            // delete the picture itself, so it is only recorded.
            if (!same_file(path, target)) {
                QFile::remove(target);
                if (!QFile::copy(path, target))
                    continue;
            }
            record(target);
            console::print(QStringLiteral("✓ %1 logo included: %2").arg(logo.second, path));
        }
    } catch (const std::exception& e) {
        console::print(QStringLiteral("✗ ERROR including logo files: ") + QString::fromUtf8(e.what()));
    }
}

// Starts from an empty publication folder, so nothing from an earlier build mixes with the chosen
// demo. An exception becomes a warning and not an abort: run() still goes on to the pictures and
// the live template.
void Builder::package_demo()
{
    std::unique_ptr<QTemporaryDir> temp;
    try {
        QDir().mkpath(pub_);
        QDir publication(pub_);
        for (const QFileInfo& entry : publication.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            // A link to a folder is removed as a file, which takes away the link alone; removing
            // it recursively would reach into the folder it points to.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        }
        // Paths recorded so far would point at files just deleted.
        result_.packaged_files.clear();

        const QString source = demo_source_for_choice(demo_choice_, temp);
        if (!source.isEmpty()) {
            QString error;
            if (!copy_package_database(source, pub_file(kDemoTemplate), &error))
                throw std::runtime_error(error.toStdString());
            record(pub_file(kDemoTemplate));
            // The check only reports. A template without the expected tables or books is still
            // recorded and bundled.
            console::print(_is_demo_db_with_data(pub_file(kDemoTemplate))
                               ? QStringLiteral("✓ Demo DB verified (valid schema). EXE will use this file from the bundle.")
                               : QStringLiteral("⚠ Demo DB in publication is missing expected tables or sample books. "
                                                "EXE may show empty demo if bundle path fails."));
            // The branding is read from the source and not from the copy, which no longer holds
            // the full picture paths.
            package_branding_of_template(source);
            show(QString());
        }
        copy_publication_profile(demo_choice_);
        include_open_database_logos();
    } catch (const std::exception& e) {
        show(QString());
        result_.messages << UserMessage::warning(
            QStringLiteral("Demo Database Packaging Failed"),
            QStringLiteral("Failed to package demo database:\n%1\n\nBuilding EXE without demo data.")
                .arg(QString::fromUtf8(e.what())));
    }
}

// Runs on every route, including the Assets/DB one, which skips package_demo and its logo steps.
// With the choice "none" it also works on a template still lying in the publication folder.
void Builder::complete_pictures()
{
    if (QFileInfo(pub_file(kDemoTemplate)).isFile()) {
        try {
            fill_branding_blobs(pub_file(kDemoTemplate), read_file_bytes(get_software_logo_path()),
                                read_file_bytes(get_developer_logo_path()));
        } catch (const std::exception& e) {
            console::print(QStringLiteral("⚠ Could not inject branding BLOBs: ") + QString::fromUtf8(e.what()));
        }
    }
    // Into the publication folder, never elsewhere in the source tree, which the source archive
    // would carry.
    try {
        QDir().mkpath(pub_);
        for (const char* key : {"software_icon_path", "developer_logo_path"}) {
            const QString path = db_.get_app_setting(QString::fromLatin1(key)).trimmed();
            if (path.isEmpty() || !is_picture_file(path))
                continue;
            const QString target = pub_file(QFileInfo(path).fileName());
            const QFileInfo existing(target);
            // An existing file is replaced only by a strictly newer one; with equal times it
            // stays. The same-file test comes first, so a picture is never removed in order to be
            // copied onto itself.
            if (existing.exists() && (same_file(path, target) || QFileInfo(path).lastModified() <= existing.lastModified()))
                continue;
            QFile::remove(target);
            // Not recorded here, so the copy by itself adds nothing to the list build_inputs
            // bundles.
            QFile::copy(path, target);
        }
    } catch (const std::exception& e) {
        console::print(QStringLiteral("⚠ Warning: Could not copy logo files to the publication folder: ") + QString::fromUtf8(e.what()));
    }
}

// The step that can abort the build: on false, `aborted` is set, a message is queued and run()
// returns without filling the inputs. It comes after the demo steps because package_demo would
// delete the live template, and because the branding is taken from the finished demo template.
bool Builder::final_live_template()
{
    const LiveTemplatePlan& plan = request_.live;
    // The refusal was decided when the plan was made and already holds the message to show, so
    // nothing is written.
    if (plan.refusal) {
        result_.aborted = true;
        result_.messages << *plan.refusal;
        return false;
    }
    const QString target = pub_file(kLiveTemplate);
    QString error;
    QDir().mkpath(pub_);
    if (!write_live_template(plan, target, &error)) {
        result_.aborted = true;
        result_.messages << UserMessage::critical(QStringLiteral("Cannot Build – No Live DB"),
                                                  QStringLiteral("Could not make the live database for the package:\n%1"
                                                                 "\n\nBuild aborted.")
                                                      .arg(error));
        return false;
    }
    // The live mode shows the same branding as the demo.
    if (QFileInfo(pub_file(kDemoTemplate)).isFile())
        copy_branding_settings(pub_file(kDemoTemplate), target);
    // Recording it is what gets the live template into the bundle, as build_inputs does not search
    // for one.
    record(target);
    console::print(plan.copies_books()
                       ? QStringLiteral("✓ Live DB copied to publication: %1 (%2 accounts, %3 KB)")
                             .arg(plan.source)
                             .arg(account_count(target))
                             .arg(kb_text(QFileInfo(target).size()))
                       : QStringLiteral("✓ New, empty live DB made for publication (%1 accounts, %2 KB)")
                             .arg(account_count(target))
                             .arg(kb_text(QFileInfo(target).size())));
    return true;
}

// Turns the recorded files into pairs of source path and name inside the bundle, then adds the
// Assets files, the CA list and the guide. Problems here give console lines or messages but do not
// abort.
void Builder::build_inputs()
{
    PackagerInputs& inputs = result_.inputs;
    // Only the installer mode asks for a folder; the other modes leave this false.
    inputs.one_folder = request_.mode == BuildMode::Installer;
    inputs.search_path = root_;
    inputs.output_dir = request_.output_dir;
    inputs.work_dir = QDir(request_.output_dir).filePath(QStringLiteral("build"));

    QString icon;
    // A failed read leaves the icon empty, so it falls through to the default icons just as a
    // missing or outdated setting does.
    try {
        icon = db_.get_app_setting(QStringLiteral("app_icon_path")).trimmed();
    } catch (const std::exception&) {
    }
    if (icon.isEmpty() || !QFileInfo(icon).isFile())
        icon = first_existing({QDir(get_product_root_dir()).filePath(QStringLiteral("icons/app_icon.ico")),
                               QDir(root_).filePath(QStringLiteral("app_icon.ico"))});
    if (!icon.isEmpty()) {
        console::print(QStringLiteral("Using application icon: ") + icon);
        inputs.icon = icon;
    }

    // Reached when no demo was packaged: the choice was "none", the demo was not found, or
    // packaging failed. A template from an earlier build is preferred, then Assets/DB, then the
    // project folder.
    if (!recorded_name(kDemoTemplate)) {
        // Made safe to hand out like every template: an earlier build's file is stripped again
        // in place, another one copied in.
        const QString demo = first_existing({pub_file(kDemoTemplate), QDir(root_).filePath("Assets/DB/" + kDemoTemplate),
                                             QDir(root_).filePath(kDemoTemplate)});
        QString error;
        if (!demo.isEmpty()
            && (same_file(demo, pub_file(kDemoTemplate)) ? strip_package_database(demo, &error)
                                                         : copy_package_database(demo, pub_file(kDemoTemplate), &error)))
            record(pub_file(kDemoTemplate));
        else if (!demo.isEmpty())
            console::print(QStringLiteral("⚠ Could not prepare the demo template: ") + error);
    }
    // The live template is the one final_live_template wrote; no other file of that name goes.
    QSet<QString> names;
    for (const QString& path : result_.packaged_files) {
        const QString name = QFileInfo(path).fileName();
        if (!QFileInfo(path).isFile()) {
            console::print(QStringLiteral("⚠ Skip (missing): ") + path);
            continue;
        }
        // Recorded files go to the top of the bundle, so a name can be used once and the first
        // record wins. A logo recorded both from the template and from the open database gives a
        // single entry.
        if (names.contains(name))
            continue;
        names.insert(name);
        inputs.data_files.append({path, name});
    }
    if (demo_choice_ != QLatin1String("none") && result_.packaged_files.isEmpty())
        result_.messages << UserMessage::warning(
            QStringLiteral("Publication folder empty"),
            QStringLiteral("Demo was selected but the publication folder could not be filled.\n\nSwitch to Demo mode, "
                           "ensure your demo has data, then build again. The build copies the demo DB and all assets "
                           "into the 'publication' folder and bundles from there."));

    // Everything under Assets that may be published but its DB folder, in a fixed order.
    const QDir assets(QDir(root_).filePath(QStringLiteral("Assets")));
    QStringList relative;
    // The databases under DB/ are left out because the prepared templates travel from the
    // publication folder; listing them here would ship the unprepared files as well.
    for (const QString& rel : publishable_files(assets.path())) {
        if (!rel.startsWith(QLatin1String("DB/")))
            relative << rel;
    }
    std::sort(relative.begin(), relative.end());
    // Subfolders are kept, unlike for the recorded files: icons/app.ico goes in as
    // Assets/icons/app.ico.
    for (const QString& rel : relative)
        inputs.data_files.append({assets.filePath(rel), QStringLiteral("Assets/") + rel});

    // The Mozilla CA list, gathered beside the templates; the bundle this machine uses may hold
    // certificates its owners added.
    QString ca_error;
    if (write_ca_bundle(pub_file(QStringLiteral("cacert.pem")), &ca_error))
        inputs.data_files.append({pub_file(QStringLiteral("cacert.pem")), QStringLiteral("cacert.pem")});
    else
        console::print(QStringLiteral("⚠ The package carries no CA bundle: ") + ca_error);
    const QString guide = QDir(root_).filePath(QStringLiteral("USER_GUIDE_UPDATED.html"));
    if (QFileInfo(guide).isFile())
        inputs.data_files.append({guide, QStringLiteral("USER_GUIDE_UPDATED.html")});
    inputs.entry_point = request_.entry_point;
}

// The order matters. package_demo empties the publication folder, so it precedes whatever must
// stay there, and the live template needs the finished demo template for its branding. The inputs
// come last because they list what the other steps recorded.
Preparation Builder::run()
{
    use_assets_templates();
    // The same rule as in plan_demo_source; if the two differed, the checklist would announce
    // another demo than the one built.
    demo_choice_ = request_.demo_choice.trimmed().isEmpty() ? QStringLiteral("current") : request_.demo_choice.trimmed();
    if (!demo_from_assets_ && demo_choice_ != QLatin1String("none"))
        package_demo();
    complete_pictures();
    if (!final_live_template())
        return result_;
    build_inputs();
    return result_;
}

}  // namespace

Preparation prepare_build(DatabaseService& db, const Request& request, const std::function<void(const QString&)>& progress)
{
    return Builder(db, request, progress).run();
}

// Foretells the demo a build would take, without copying anything. Like run(), it looks in
// Assets/DB before it considers the choice.
DemoSource plan_demo_source(DatabaseService& db, const QString& demo_choice, const QString& project_root)
{
    const QString choice = demo_choice.trimmed().isEmpty() ? QStringLiteral("current") : demo_choice.trimmed();
    DemoSource plan;
    const QString assets = assets_db(project_root, {kDemoTemplate, QStringLiteral("bookkeeping_demo.db")});
    if (!assets.isEmpty()) {
        plan.kind = DemoSource::Kind::AssetsDb;
        plan.path = assets;
    } else if (choice == QLatin1String("none")) {
        // Even with "none", build_inputs bundles a template it finds in these places, so the path
        // is reported for the checklist to show. The kind keeps its default.
        plan.path = first_existing({QDir(publication_dir(project_root)).filePath(kDemoTemplate),
                                    QDir(project_root).filePath(kDemoTemplate)});
    } else {
        plan = chosen_demo_source(db, choice);
    }
    // Set last, because the assignment from chosen_demo_source replaces the whole plan.
    plan.choice = choice;
    return plan;
}

// Makes the text the user confirms before a build. It judges the two databases from their plans
// and the other items by whether their path lookup gives anything. A missing item changes the
// closing question and all_found, but stopping is left to the caller.
Checklist build_checklist(const LiveTemplatePlan& live, const DemoSource& demo)
{
    struct Item {
        QString name;
        bool found;
    };
    QVector<Item> items;
    // The item names the file the build will copy, so a missing one is really missing.
    switch (demo.kind) {
    case DemoSource::Kind::AssetsDb:
        items.append({QStringLiteral("Demo database (Assets/DB: %1)").arg(demo.path), true});
        break;
    case DemoSource::Kind::File:
        items.append({QStringLiteral("Demo database (%1: %2)").arg(demo.choice, demo.path), true});
        break;
    case DemoSource::Kind::Profile:
        items.append({QStringLiteral("Demo database (profile '%1')").arg(demo.choice), true});
        break;
    // Counts as found either way, since going without demo data is a choice and must not show up
    // as missing.
    case DemoSource::Kind::None:
        items.append({demo.path.isEmpty() ? QStringLiteral("Demo database (none: no demo data)")
                                          : QStringLiteral("Demo database (none, left from an earlier build: %1)").arg(demo.path),
                      true});
        break;
    case DemoSource::Kind::Missing:
        items.append({QStringLiteral("Demo database (%1: not found)").arg(demo.choice), false});
        break;
    }

    // A refused plan must not be listed as found, whatever its choice, so the refusal is tested
    // before the last branch, which handles only plans that copy books.
    if (!live.copies_books() && !live.refusal)
        items.append({QStringLiteral("Live database (new and empty: live choice None)"), true});
    else if (live.refusal)
        items.append({QStringLiteral("Live database (≥400 KB, avoid 284 KB skeleton)"), false});
    else
        items.append({QStringLiteral("Live database (%1: %2)").arg(live.choice, live.source), true});
    items.append({QStringLiteral("Chart of Accounts (Assets/)"), !get_coa_csv_path().isEmpty()});
    items.append({QStringLiteral("Software logo (Assets/)"), !get_software_logo_path().isEmpty()});
    items.append({QStringLiteral("App icon (Assets/)"), !get_app_icon_path().isEmpty()});
    items.append({QStringLiteral("Developer logo (Assets/)"), !get_developer_logo_path().isEmpty()});

    Checklist checklist;
    checklist.text = QStringLiteral("EXE build checklist:\n\n");
    QStringList lines;
    QStringList missing;
    // A missing icon, for example, gives the line "  ✗ App icon (Assets/)" and is named again
    // after "⚠ Missing: " at the end.
    for (const Item& item : items) {
        lines << QStringLiteral("  %1 %2").arg(item.found ? QStringLiteral("✓") : QStringLiteral("✗"), item.name);
        if (!item.found)
            missing << item.name;
    }
    checklist.text += lines.join(QLatin1Char('\n'));
    checklist.all_found = missing.isEmpty();
    if (missing.isEmpty())
        checklist.text += QStringLiteral("\n\nAll items found. Proceed to build?");
    else
        checklist.text += QStringLiteral("\n\n⚠ Missing: ") + missing.join(QStringLiteral(", "))
                          + QStringLiteral("\n\nCopy required files to Assets/ and Assets/DB/ before building.")
                          + QStringLiteral("\n\nProceed anyway?");
    return checklist;
}

// Success is judged by the program file being there, not by what the packager printed. A file left
// by an earlier build would therefore count as well.
UserMessage plain_build_message(const QString& output_dir, const QString& stdout_text)
{
    const QString program = QDir(output_dir).filePath(program_file_name());
    if (QFileInfo(program).isFile())
        return UserMessage::information(
            QStringLiteral("Build Successful"),
            QStringLiteral("EXE file built successfully!\n\nLocation: %1\n\nYou can now distribute this EXE file.").arg(program));
    // The output is appended after arg() has run, so a "%1" printed by the packager is not taken
    // for a placeholder. Only its last 500 characters are shown.
    return UserMessage::warning(
        QStringLiteral("Build Completed"),
        QStringLiteral("Build process completed, but EXE file not found at expected location.\n\nPlease check: %1\n\nBuild "
                       "output:\n")
                .arg(output_dir)
            + (stdout_text.isEmpty() ? QStringLiteral("No output") : stdout_text.right(500)));
}

UserMessage failed_build_message(int returncode, const QString& stdout_text, const QString& stderr_text)
{
    // The caller passes -1 for a run that was stopped by the time limit; in that case the captured
    // output is not shown.
    if (returncode == -1)
        return UserMessage::critical(
            QStringLiteral("Build Timeout"),
            QStringLiteral("Build process timed out after 30 minutes.\n\nPlease try building manually or check for issues."));
    // Error output is preferred, then normal output, then a fixed text. The last 1000 characters
    // are kept, since a failing tool usually prints the cause at the end.
    const QString detail = !stderr_text.isEmpty()   ? stderr_text.right(1000)
                           : !stdout_text.isEmpty() ? stdout_text.right(1000)
                                                    : QStringLiteral("Unknown error");
    return UserMessage::critical(QStringLiteral("Build Failed"), QStringLiteral("Failed to build EXE file:\n\n") + detail);
}

}  // namespace program_build
