#include "services/developer/package_files.h"

#include "core/console.h"
#include "installation/assets.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "installation/demo_database_settings.h"
#include "services/admin/document_customisation.h"
#include "services/admin/numbering_settings.h"
#include "services/developer/demo_datasets.h"
#include "services/developer/publication_settings.h"
#include "storage/database.h"
#include "storage/sql_marks.h"
#include "storage/sqlite_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>

namespace package_files {

namespace {

// Guards statements on tables a database may lack, since naming a missing table in SQL is an error
// that would fail the whole stripping.
bool has_table(SqliteConnection& connection, const QString& table)
{
    return !connection.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
                .isEmpty();
}

// The tables the stripping empties, and the one it thins out. The activity log goes whole. The
// makers' use writes rows naming who was signed in and, in free text, whom they e-mailed. The
// demo fill's bill payments write rows too ("Payment Recorded", "Status Changed", through the
// payment service the purchase page uses), told apart only by an empty user name that any writer
// leaving the name out gives as well; and the sample company is meant to start without a history.
// A row rewritten to hide a name would be a false history. The counts of each bank account's line
// writes (bank_line_changes) tell of the makers' own writes, and of accounts the template may not
// even hold: every user's book starts at a new book's counts.
const QStringList& emptied_tables()
{
    static const QStringList tables = {QStringLiteral("user_permissions"), QStringLiteral("users"),
                                       QStringLiteral("email_settings"), QStringLiteral("document_activity_log"),
                                       QStringLiteral("bank_line_changes")};
    return tables;
}

// A column named "..._path" holds a file of the machine it was set on. The company logo ships
// beside the program, so it keeps its picture's name; any other (an attachment) names a file
// no package carries and goes.
bool is_picture_column(const QString& table, const QString& column)
{
    return table == QLatin1String("company_settings") && column == QLatin1String("logo_path");
}
bool is_path_column(const QString& column) { return column.endsWith(QLatin1String("_path")); }

// The settings that name a picture on the makers' machine.
const QStringList& picture_setting_keys()
{
    static const QStringList keys = {QStringLiteral("software_icon_path"), QStringLiteral("developer_logo_path"),
                                     QStringLiteral("app_icon_path")};
    return keys;
}

// A value that names the makers' machine: the statement that rewrites or removes it, with its
// bound values.
struct PathRewrite {
    QString sql;
    QVariantList params;
};

// The demo dataset the demo reset puts back (JSON, one array of rows per table) with the same
// rules as the tables: paths as above, no rows of the emptied tables. Nothing when it needs no
// change; an empty text when it is no JSON object, which the reset would refuse anyway.
std::optional<QString> packaged_snapshot(const QString& stored)
{
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8(), &parsed);
    // Blank text counts as no dataset and needs no change. Other unreadable text, or JSON such as
    // a bare array, gives an empty string, which makers_paths turns into a deletion of the
    // setting.
    if (parsed.error != QJsonParseError::NoError || !document.isObject())
        return stored.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(QString());
    QJsonObject snapshot = document.object();
    bool changed = false;
    for (const QString& table : snapshot.keys()) {
        if (emptied_tables().contains(table)) {
            snapshot.remove(table);
            changed = true;
            continue;
        }
        QJsonArray rows = snapshot.value(table).toArray();
        bool table_changed = false;
        for (int i = 0; i < rows.size(); ++i) {
            QJsonObject row = rows.at(i).toObject();
            bool row_changed = false;
            for (const QString& column : row.keys()) {
                if (!is_path_column(column) || !row.value(column).isString())
                    continue;
                const QString value = row.value(column).toString();
                // A company_settings logo_path of "/home/me/logo.png" becomes "logo.png"; a path
                // in another column becomes null, and an empty text stays empty. These results
                // pass this step unchanged the next time, so a dataset already prepared counts as
                // unchanged.
                const QJsonValue carried = is_picture_column(table, column) ? QJsonValue(packaged_picture_path(value))
                                           : value.isEmpty()               ? QJsonValue(value)
                                                                           : QJsonValue(QJsonValue::Null);
                if (carried != row.value(column)) {
                    row.insert(column, carried);
                    row_changed = true;
                }
            }
            // The JSON classes hand out copies, so a changed row has to be put back into its array
            // and the array into the snapshot, or the edit is lost.
            if (row_changed) {
                rows.replace(i, row);
                table_changed = true;
            }
        }
        if (table_changed) {
            snapshot.insert(table, rows);
            changed = true;
        }
    }
    // Without a change the stored text is kept, since writing the JSON anew could alter its
    // spacing and make a prepared database look as if it needed work.
    if (!changed)
        return std::nullopt;
    return QString::fromUtf8(QJsonDocument(snapshot).toJson(QJsonDocument::Compact));
}

// Collects the rewrites without running them. strip_package_database uses the list twice: an empty
// one is part of the proof that nothing needs stripping, and a filled one is carried out inside
// its transaction. Only values that would really change may be listed, or a prepared file would be
// rewritten each time.
QVector<PathRewrite> makers_paths(SqliteConnection& connection)
{
    QVector<PathRewrite> rewrites;
    if (has_table(connection, QStringLiteral("app_settings"))) {
        const QVariantList keys = sql_params(picture_setting_keys());
        for (const Record& row : connection.query(
                 QStringLiteral("SELECT setting_key, setting_value FROM app_settings WHERE setting_key IN (%1)")
                     .arg(sql_marks(keys.size())),
                 keys)) {
            const QString stored = row.value(QStringLiteral("setting_value")).toString();
            const QString carried = packaged_picture_path(stored);
            if (carried != stored)
                rewrites.append({QStringLiteral("UPDATE app_settings SET setting_value = ? WHERE setting_key = ?"),
                                 {carried, row.value(QStringLiteral("setting_key"))}});
        }
        // The demo dataset is one text inside a single setting, so the column scan below cannot
        // see the paths in it.
        const Records snapshot =
            connection.query(QStringLiteral("SELECT setting_value FROM app_settings WHERE setting_key = ?"),
                             {demo_datasets::default_data_key});
        if (!snapshot.isEmpty()) {
            if (const std::optional<QString> carried =
                    packaged_snapshot(snapshot.first().value(QStringLiteral("setting_value")).toString())) {
                // An empty text marks a dataset that could not be read: its row is removed instead
                // of being stored blank.
                rewrites.append(carried->isEmpty()
                                    ? PathRewrite{QStringLiteral("DELETE FROM app_settings WHERE setting_key = ?"),
                                                  {demo_datasets::default_data_key}}
                                    : PathRewrite{QStringLiteral("UPDATE app_settings SET setting_value = ? WHERE setting_key = ?"),
                                                  {*carried, demo_datasets::default_data_key}});
            }
        }
    }
    // Every "..._path" column of every table, whichever tables the file holds.
    for (const Record& table : connection.query(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
        const QString name = table.value(QStringLiteral("name")).toString();
        for (const Record& column : connection.query(QStringLiteral("PRAGMA table_info(") + sql_identifier(name) + QLatin1Char(')'))) {
            const QString path_column = column.value(QStringLiteral("name")).toString();
            if (!is_path_column(path_column))
                continue;
            // Passing both names to one arg call fills the marks in a single step, so a name that
            // contains a percent mark is not filled in again. The rowid identifies the row for the
            // picture rewrites below.
            const QString select = QStringLiteral("SELECT rowid AS row_id, %1 AS stored FROM %2 WHERE %1 IS NOT NULL AND %1 <> ''")
                                       .arg(sql_identifier(path_column), sql_identifier(name));
            // Values to be dropped are treated alike, so one UPDATE clears the column and a single
            // matching row is reason enough to list it. Pictures keep their own names and need an
            // UPDATE per row.
            if (!is_picture_column(name, path_column)) {
                if (!connection.query(select + QStringLiteral(" LIMIT 1")).isEmpty())
                    rewrites.append({QStringLiteral("UPDATE %2 SET %1 = NULL WHERE %1 IS NOT NULL AND %1 <> ''")
                                         .arg(sql_identifier(path_column), sql_identifier(name)),
                                     {}});
                continue;
            }
            for (const Record& row : connection.query(select)) {
                const QString stored = row.value(QStringLiteral("stored")).toString();
                const QString carried = packaged_picture_path(stored);
                if (carried != stored)
                    rewrites.append({QStringLiteral("UPDATE %2 SET %1 = ? WHERE rowid = ?").arg(sql_identifier(path_column), sql_identifier(name)),
                                     {carried, row.value(QStringLiteral("row_id"))}});
            }
        }
    }
    return rewrites;
}

// sqlite_sequence keeps the highest id a table ever had: it would count the makers' own users,
// mail accounts and settings the stripping removes, and the rows they deleted in their own use
// (a customer added and removed). The template's counters count what it holds.
QStringList counted_tables(SqliteConnection& connection)
{
    QStringList tables;
    // SQLite creates sqlite_sequence only once a table is declared with AUTOINCREMENT, so a
    // database may have none.
    if (!has_table(connection, QStringLiteral("sqlite_sequence")))
        return tables;
    // Names without a table are left out, because the callers put each name into a SELECT on that
    // table.
    for (const Record& row : connection.query(QStringLiteral(
             "SELECT name FROM sqlite_sequence WHERE name IN (SELECT name FROM sqlite_master WHERE type = 'table')")))
        tables << row.value(QStringLiteral("name")).toString();
    return tables;
}

// True when a counter differs from the highest rowid in its table, in either direction. A counter
// of 12 over a highest rowid of 9 qualifies, and so does 5 over an empty table, whose maximum is
// taken as 0.
bool sequences_beyond_rows(SqliteConnection& connection, const QStringList& tables)
{
    for (const QString& table : tables) {
        const Records rows = connection.query(
            QStringLiteral("SELECT seq <> (SELECT COALESCE(MAX(rowid), 0) FROM %1) AS beyond FROM sqlite_sequence"
                           " WHERE name = ?")
                .arg(sql_identifier(table)),
            {table});
        if (!rows.isEmpty() && rows.first().value(QStringLiteral("beyond")).toBool())
            return true;
    }
    return false;
}

// Sets each counter to the highest rowid left. With rows up to 9, a counter of 12 goes back to 9
// and the next id is 10. It has to run after the deletions and insertions, since it reads the rows
// as they stand.
void reset_sequences(SqliteConnection& connection, const QStringList& tables)
{
    // No tables can also mean that there is no sqlite_sequence, and the DELETE below would then
    // fail.
    if (tables.isEmpty())
        return;
    for (const QString& table : tables) {
        connection.execute(
            QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT COALESCE(MAX(rowid), 0) FROM %1) WHERE name = ?")
                .arg(sql_identifier(table)),
            {table});
    }
    // An emptied table has its counter at 0 by now; the row goes, as in a database where the table
    // was never filled.
    connection.execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE seq = 0 AND name IN (%1)").arg(sql_marks(tables.size())),
                       sql_params(tables));
}

}  // namespace

// Reduces an absolute path to its file name and returns a relative one untouched.
// "C:\Users\me\logo.png" is first turned to forward slashes and gives "logo.png", as does
// "~/logo.png"; "Assets/logo.png" stays. A bare file name comes back as it is, and the comparisons
// in makers_paths and packaged_snapshot rely on that.
QString packaged_picture_path(const QString& stored)
{
    const QString path = stored.trimmed();
    if (path.isEmpty())
        return stored;
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    if (slashed.startsWith(QLatin1Char('/')) || slashed.startsWith(QLatin1Char('~')) || drive.match(slashed).hasMatch())
        return slashed.section(QLatin1Char('/'), -1);
    return stored;
}

// The settings a package may carry: strip_package_database deletes app_settings rows whose key is
// not here. A setting that has to reach the users must therefore be added, either directly or
// through one of the lists this one draws on.
const QStringList& package_setting_keys()
{
    static const QStringList keys = [] {
        QStringList list = branding_setting_keys();
        list << QStringLiteral("software_name_font_size") << publication::kHideCompanyKey << publication::kHideEmailKey
             << publication::kHideBackupKey << publication::kAllowQbEditKey << demo_datasets::delete_buttons_key
             << demo_datasets::default_data_key << QStringLiteral("header_logo_size")
             << QStringLiteral("exchange_rate_api_base") << QStringLiteral("login_enabled");
        for (const numbering_settings::Field& field : numbering_settings::fields())
            list << field.key;
        for (const auto& type : document_customisation::document_types()) {
            for (const document_customisation::Setting& setting : document_customisation::settings())
                list << document_customisation::key(type.first, setting);
        }
        return list;
    }();
    return keys;
}

// Works on the file in place, in one transaction followed by a rebuild, and returns false with the
// reason in error if a step throws. A failure after the commit also gives false, so false does not
// mean that the file is as it was.
bool strip_package_database(const QString& path, QString* error)
{
    try {
        SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
        const QVariantList kept = sql_params(package_setting_keys());
        const QString foreign_settings = QStringLiteral("FROM app_settings WHERE setting_key NOT IN (%1)")
                                             .arg(sql_marks(kept.size()));
        const QStringList counted = counted_tables(connection);
        // A file with nothing to strip is left byte for byte as it is.
        bool clean = true;
        for (const QString& table : emptied_tables()) {
            if (has_table(connection, table)
                && !connection.query(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" LIMIT 1")).isEmpty())
                clean = false;
        }
        const bool has_settings = has_table(connection, QStringLiteral("app_settings"));
        if (clean && has_settings) {
            // Login has to be stored exactly once and as "0". A missing row makes the file one to
            // be stripped, and the insertion below then adds it.
            const Records login = connection.query(
                QStringLiteral("SELECT setting_value FROM app_settings WHERE setting_key = 'login_enabled'"));
            clean = login.size() == 1 && login.first().value(QStringLiteral("setting_value")).toString() == QLatin1String("0")
                    && connection.query(QStringLiteral("SELECT 1 ") + foreign_settings + QStringLiteral(" LIMIT 1"), kept)
                           .isEmpty();
        }
        // Worked out even when the file is already known to need stripping, because the
        // transaction below runs this list.
        const QVector<PathRewrite> paths = makers_paths(connection);
        if (clean)
            clean = paths.isEmpty() && !sequences_beyond_rows(connection, counted);
        // Free pages can still hold deleted rows, so a file whose tables are in order is rebuilt
        // all the same when it has some.
        if (clean)
            clean = connection.query(QStringLiteral("PRAGMA freelist_count")).value(0).value(QStringLiteral("freelist_count")).toLongLong() == 0;
        if (clean)
            return true;
        // Makes SQLite overwrite deleted content with zeros; it has to be on before the deletions
        // to apply to them.
        connection.execute_script(QStringLiteral("PRAGMA secure_delete = ON;"));
        // Takes the write lock at once, so a database that another connection is writing to fails
        // here, before a row has been changed.
        connection.execute_script(QStringLiteral("BEGIN IMMEDIATE;"));
        try {
            for (const QString& table : emptied_tables()) {
                if (has_table(connection, table))
                    connection.execute(QStringLiteral("DELETE FROM ") + table);
            }
            if (has_settings)
                connection.execute(QStringLiteral("DELETE ") + foreign_settings, kept);
            // Runs after the deletions, so a rewrite for a row that has just gone matches nothing.
            for (const PathRewrite& rewrite : paths)
                connection.execute(rewrite.sql, rewrite.params);
            // Its id follows the settings kept, not the highest one a stripped setting had.
            if (has_settings) {
                connection.execute(QStringLiteral("DELETE FROM app_settings WHERE setting_key = 'login_enabled'"));
                // With kept settings at rowids 3 and 7 the new row gets 8, even if a stripped
                // setting had 40. The value goes with the users table emptied above, which leaves
                // no account to sign in with.
                connection.execute(QStringLiteral("INSERT INTO app_settings (rowid, setting_key, setting_value, updated_at)"
                                                  " VALUES ((SELECT COALESCE(MAX(rowid), 0) + 1 FROM app_settings),"
                                                  " 'login_enabled', '0', CURRENT_TIMESTAMP)"));
            }
            // Comes after the login row is inserted, so that row is counted as well.
            reset_sequences(connection, counted);
            connection.execute_script(QStringLiteral("COMMIT;"));
        } catch (...) {
            connection.execute_script(QStringLiteral("ROLLBACK;"));
            throw;
        }
        // Free pages of the copy still hold what the makers deleted before: rebuilt without them.
        connection.execute_script(QStringLiteral("VACUUM;"));
        // In WAL mode the rebuilt pages may still sit in the separate log file. Writing them back
        // and cutting the log to zero length leaves the whole result in the database file itself.
        // The rebuild before it had to wait for the commit, since SQLite refuses VACUUM inside a
        // transaction.
        connection.execute_script(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool copy_package_database(const QString& source, const QString& target, QString* error)
{
    if (!copy_database_file(source, target, error))
        return false;
    if (!strip_package_database(target, error)) {
        // A copy that still holds the makers' accounts never stays in a package.
        QFile::remove(target);
        return false;
    }
    // Has to follow the stripping, whose writes change the file's modification time.
    copy_file_times(source, target);
    return true;
}

// The order of the candidates is their preference. Folders do not count, and no match gives an
// empty string.
QString first_existing(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// Works out what the live template will be made from, without writing it. There are three
// outcomes: a plan left at its defaults for any other choice, a plan with a refusal and no source,
// or a plan with a source and what could be read about it.
LiveTemplatePlan plan_live_template(const QString& choice, const QString& project_root, qint64 min_size)
{
    LiveTemplatePlan plan;
    if (choice != QLatin1String("current") && choice != QLatin1String("default"))
        return plan;
    plan.choice = choice;
    QString candidate;
    if (choice == QLatin1String("current")) {
        candidate = _get_live_db_path();
    } else {
        const QDir assets_db(QDir(project_root).filePath(QStringLiteral("Assets/DB")));
        // The product folder's template wins over the project's, and the project's plain
        // bookkeeping.db is the last resort.
        candidate = first_existing({QDir(get_product_root_dir()).filePath(kLiveTemplate), assets_db.filePath(kLiveTemplate),
                                assets_db.filePath(QStringLiteral("bookkeeping.db"))});
    }
    // An empty candidate fails here as well, so a path that was not found and a file below
    // min_size share one refusal.
    if (!is_file_of_size(candidate, min_size)) {
        plan.refusal = UserMessage::critical(
            QStringLiteral("Cannot Build – No Live DB"),
            QStringLiteral("No valid live database (>= %1 KB) found for bundling.\n\nThe live choice \"%2\" names:\n%3"
                           "\n\nDo this:\n1. Run the app in Live mode (not Demo).\n2. Ensure Chart of Accounts and "
                           "transactions exist.\n3. Build again, or choose \"None\" to ship a new, empty live database."
                           "\n\nBuild aborted.")
                .arg(min_size / 1000)
                .arg(choice, candidate.isEmpty() ? QStringLiteral("(no file)") : candidate));
        return plan;
    }
    plan.source = candidate;
    // Only gathers details for live_template_question, so a failure does not refuse the plan. The
    // company is read first and therefore survives if counting the journals fails.
    try {
        SqliteConnection connection(candidate, SqliteConnection::OpenMode::ReadOnly);
        const Records company = connection.query(
            QStringLiteral("SELECT business_name FROM company_settings ORDER BY id DESC LIMIT 1"));
        if (!company.isEmpty())
            plan.company = company.first().value(QStringLiteral("business_name")).toString();
        plan.journals =
            connection.query(QStringLiteral("SELECT COUNT(*) AS n FROM journal_entries")).first().value("n").toLongLong();
    } catch (const std::exception&) {
        // A file without these tables still names itself in the question.
    }
    return plan;
}

QString live_template_question_title() { return QStringLiteral("Include Live Books?"); }

QString live_template_question(const LiveTemplatePlan& plan)
{
    return QStringLiteral("The package will carry a copy of these live books as its live database:\n\n"
                          "Company: %1\nJournals: %2\nFile: %3\n\n"
                          "Everyone who installs the package starts with these books as their own.\n\n"
                          "Include them? (Choose \"None\" under \"Live data to include in EXE\" to ship a new, empty "
                          "live database instead.)")
        .arg(plan.company.trimmed().isEmpty() ? QStringLiteral("(no company name)") : plan.company.trimmed())
        .arg(plan.journals)
        .arg(plan.source);
}

// Both ways end in copy_package_database, so a newly made database is stripped too: rows seeded
// into the emptied tables go, and login is stored as off.
bool write_live_template(const LiveTemplatePlan& plan, const QString& target, QString* error)
{
    if (plan.copies_books())
        return copy_package_database(plan.source, target, error);
    // The program's own schema, migrations and seeded defaults, as a first start makes them.
    QTemporaryDir temp;
    if (!temp.isValid()) {
        if (error)
            *error = QStringLiteral("could not make a temporary folder: ") + temp.errorString();
        return false;
    }
    const QString name = QStringLiteral("bookkeeping.db");
    try {
        // Opening creates the database; closing it at once means the copy below is taken from a
        // file this function no longer holds open.
        open_mode_database(name, temp.path())->close();
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return copy_package_database(QDir(temp.path()).filePath(name), target, error);
}

// Serves two purposes: these keys are kept when a package database is stripped, and
// copy_branding_settings carries them from the demo template to the live one. A key added here
// takes part in both.
const QStringList& branding_setting_keys()
{
    static const QStringList keys = {
        "software_icon_path",          "developer_logo_path",       "developer_name",
        "developer_website",           "software_name",             "software_icon_size",
        "software_logo_alignment",     "software_name_alignment",   "software_name_color",
        "software_top_bar_color",      "software_top_bar_text_color", "software_top_bar_show_border",
        "software_top_padding",        "software_logo_name_spacing", "developer_branding_color",
        "developer_logo_bg_color",     "app_title",                 "app_icon_path"};
    return keys;
}

// Returns how many settings were written. Errors are printed and not passed on, and the loop opens
// no transaction, so after a failure the settings already written stay and the count covers just
// those.
int copy_branding_settings(const QString& demo_template, const QString& live_template)
{
    int copied = 0;
    try {
        SqliteConnection demo(demo_template, SqliteConnection::OpenMode::ReadOnly);
        SqliteConnection live(live_template, SqliteConnection::OpenMode::ReadWrite);
        for (const QString& key : branding_setting_keys()) {
            const Records rows =
                demo.query(QStringLiteral("SELECT setting_value FROM app_settings WHERE setting_key = ?"), {key});
            if (rows.isEmpty())
                continue;
            const QString value = rows.first().value(QStringLiteral("setting_value")).toString();
            // A blank demo value is skipped, so it does not wipe out what the live template holds.
            if (value.trimmed().isEmpty())
                continue;
            live.execute(QStringLiteral("INSERT OR REPLACE INTO app_settings (setting_key, setting_value, updated_at)"
                                        " VALUES (?, ?, CURRENT_TIMESTAMP)"),
                         {key, value});
            ++copied;
        }
    } catch (const std::exception& e) {
        console::print(QStringLiteral("⚠ Could not copy branding settings: ") + QString::fromUtf8(e.what()));
    }
    return copied;
}

// Stores the two pictures only where the database has none yet. Errors are thrown to the caller,
// unlike in copy_branding_settings.
void fill_branding_blobs(const QString& db_path, const QByteArray& software_icon, const QByteArray& developer_logo)
{
    SqliteConnection connection(db_path, SqliteConnection::OpenMode::ReadWrite);
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS branding_assets (asset_key TEXT PRIMARY KEY,"
                                      " blob_data BLOB, updated_at TEXT DEFAULT CURRENT_TIMESTAMP)"));
    const QList<QPair<QString, QByteArray>> assets = {{QStringLiteral("software_icon"), software_icon},
                                                      {QStringLiteral("developer_logo"), developer_logo}};
    for (const auto& asset : assets) {
        if (asset.second.isEmpty())
            continue;
        const Records rows = connection.query(
            QStringLiteral("SELECT length(blob_data) AS size FROM branding_assets WHERE asset_key = ?"), {asset.first});
        // A row whose blob is NULL or empty gives a size of 0 here and is replaced; a picture
        // already there is kept.
        if (!rows.isEmpty() && rows.first().value(QStringLiteral("size")).toLongLong() > 0)
            continue;
        connection.execute(QStringLiteral("INSERT OR REPLACE INTO branding_assets (asset_key, blob_data, updated_at)"
                                          " VALUES (?, ?, datetime('now'))"),
                           {asset.first, asset.second});
    }
}

// An empty path, a file that cannot be opened and an empty file give the same empty result, which
// fill_branding_blobs skips as no picture.
QByteArray read_file_bytes(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Tests the extension first and then the content, so a text file renamed to logo.png is refused.
bool is_picture_file(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    static const QStringList extensions = {"png", "jpg", "jpeg", "gif", "bmp", "ico", "svg", "webp"};
    if (!extensions.contains(info.suffix().toLower()))
        return false;
    QImageReader reader(path);
    return reader.canRead();
}

// Takes the first name that is not blank: the demo database's developer_name, then
// get_developer_name, then the fallback, which may itself be blank.
QString copyright_holder(const QString& fallback)
{
    QString name = get_app_setting_from_demo_db(QStringLiteral("developer_name")).trimmed();
    if (name.isEmpty())
        name = get_developer_name().value_or(QString()).trimmed();
    return name.isEmpty() ? fallback.trimmed() : name;
}

// Decides for one folder or file whether it stays out of a publication. For files the name is
// tested first and the content last, so the bytes matter only when the name gave no reason.
bool withheld_from_publication(const QFileInfo& entry)
{
    const QString name = entry.fileName();
    if (name.startsWith(QLatin1Char('.')))
        return true;
    const auto ends_with_any = [&name](const QStringList& endings) {
        return std::any_of(endings.begin(), endings.end(),
                           [&name](const QString& ending) { return name.endsWith(ending, Qt::CaseInsensitive); });
    };
    if (entry.isDir()) {
        // A folder with a CMakeCache.txt is a build tree whatever it is called, so one named "out"
        // is withheld just like "build".
        static const QStringList folders = {"build", "dist", "backups", "web_demo", "node_modules"};
        return folders.contains(name, Qt::CaseInsensitive)
               || QFileInfo(QDir(entry.absoluteFilePath()).filePath(QStringLiteral("CMakeCache.txt"))).exists();
    }
    // A database's companions hold its rows too; a staging copy is a whole database.
    static const QStringList endings = [] {
        QStringList list = {".db", ".part", ".spec", ".exe", ".log", ".o", ".obj"};
        list << database_companion_paths(QString());
        return list;
    }();
    if (ends_with_any(endings))
        return true;
    if (name.contains(QLatin1String("_Portable_")) && name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return true;
    // Catches a database stored under a name that the endings do not cover.
    return holds_sqlite_bytes(entry.absoluteFilePath());
}

namespace {

// Walks the folder depth first and appends paths relative to root. Hidden and system entries are
// asked for explicitly, as the listing would otherwise pass over them before the rules could judge
// them.
void gather_publishable(const QDir& root, const QString& folder, QStringList* files)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Links are not followed, so the walk does not leave the folder or run in a circle through
        // one. A withheld folder is skipped with everything below it.
        if (entry.isSymLink() || withheld_from_publication(entry))
            continue;
        if (entry.isDir())
            gather_publishable(root, entry.absoluteFilePath(), files);
        else if (entry.isFile())
            files->append(root.relativeFilePath(entry.absoluteFilePath()));
    }
}

}  // namespace

// The starting folder itself is not tested, so one named "build" is still searched. A path that is
// no folder gives an empty list.
QStringList publishable_files(const QString& folder)
{
    QStringList files;
    if (QFileInfo(folder).isDir())
        gather_publishable(QDir(folder), QFileInfo(folder).absoluteFilePath(), &files);
    return files;
}

QStringList ca_bundles_among(const QStringList& paths)
{
    QStringList bundles;
    for (const QString& path : paths) {
        if (QFileInfo(path).fileName() == QLatin1String("cacert.pem"))
            bundles << path;
    }
    return bundles;
}

QString copyright_notice(const QString& holder, int year, const QString& contact, const QStringList& ca_bundles)
{
    QString notice = QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                                    "Upstream-Name: Corvella\n");
    if (!contact.trimmed().isEmpty())
        notice += QStringLiteral("Upstream-Contact: ") + contact.trimmed() + QLatin1Char('\n');
    notice += QStringLiteral("\n"
                             "Files: *\n"
                             "Copyright: %1 %2\n"
                             "License: proprietary\n"
                             " All rights reserved. You may use this program on the terms under which\n"
                             " you received it from its copyright holder.\n")
                  .arg(QString::number(year), holder.trimmed());
    // In this format the last matching Files paragraph applies, so the bundles have to come after
    // the paragraph for "*". Leading spaces mark continuation lines, and a line with only a dot
    // stands for a blank one.
    if (!ca_bundles.isEmpty()) {
        notice += QStringLiteral("\n"
                                 "Files: %1\n"
                                 "Copyright: Mozilla Contributors\n"
                                 "Comment: The Mozilla CA certificate list (certdata.txt) as Debian's\n"
                                 " ca-certificates package ships it, in one file, which the program trusts\n"
                                 " for its HTTPS connections where the system offers no CA bundle.\n"
                                 "License: MPL-2.0\n"
                                 " This Source Code Form is subject to the terms of the Mozilla Public\n"
                                 " License, v. 2.0. If a copy of the MPL was not distributed with this\n"
                                 " file, You can obtain one at https://mozilla.org/MPL/2.0/.\n"
                                 " .\n"
                                 " On Debian systems, the full text of the Mozilla Public License 2.0 can\n"
                                 " be found in the file '/usr/share/common-licenses/MPL-2.0'.\n")
                      .arg(ca_bundles.join(QLatin1Char(' ')));
    }
    return notice;
}

// Joins the .crt files of the folder, in name order, into one file at target. One unreadable
// certificate fails the whole bundle, so a list with gaps is not written.
bool write_ca_bundle(const QString& target, QString* error, const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.crt")}, QDir::Files, QDir::Name);
    QByteArray bundle;
    for (const QString& name : names) {
        QFile certificate(dir.filePath(name));
        if (!certificate.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Could not read %1: %2").arg(certificate.fileName(), certificate.errorString());
            return false;
        }
        // Trimming and then adding one newline keeps the end line of one certificate apart from
        // the first line of the next, even when a file lacks its final newline.
        bundle += certificate.readAll().trimmed() + '\n';
    }
    // A folder that does not exist has no entries either and ends here too.
    if (names.isEmpty()) {
        if (error)
            *error = QStringLiteral("No CA certificates in %1 (Debian package \"ca-certificates\")").arg(folder);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces target only on commit, so a failed write
    // leaves an earlier bundle as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bundle) != bundle.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(target, file.errorString());
        return false;
    }
    return true;
}

// The limit is inclusive, and a missing path or a folder gives false.
bool is_file_of_size(const QString& path, qint64 min_size)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() >= min_size;
}

}  // namespace package_files
