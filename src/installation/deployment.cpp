#include "installation/deployment.h"

#include "core/console.h"
#include "core/private_files.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/demo_database_protection.h"
#include "installation/incoming_books.h"
#include "installation/intake_turn.h"
#include "installation/runtime_environment.h"
#include "storage/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <optional>

namespace {

const QString kDemoTemplate = QStringLiteral("bookkeeping_demo_default.db");
const QString kLiveTemplate = QStringLiteral("bookkeeping_live_default.db");

std::optional<PortableDeployStatus>& status_storage()
{
    static std::optional<PortableDeployStatus> status;
    return status;
}

bool same_path(const QString& a, const QString& b) { return normalised_path(a) == normalised_path(b); }

bool is_file_of_size(const QString& path, qint64 min_size)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() >= min_size;
}

QStringList all_of_size(const QStringList& candidates, qint64 min_size)
{
    QStringList found;
    for (const QString& path : candidates) {
        if (is_file_of_size(path, min_size))
            found.append(path);
    }
    return found;
}

QString first_of_size(const QStringList& candidates, qint64 min_size)
{
    return all_of_size(candidates, min_size).value(0);
}

struct TemplateSource {
    QString path;
    // The template beside the executable handed over once this source is taken (a portable copy
    // leaves its templates to the data folder); empty for none.
    QString handed_over;
};

// The templates of that name beside the executable and in the bundle folder, in the order they
// are tried; the bundle folder counts as the executable's folder when the two are one.
QVector<TemplateSource> find_templates(const QString& name, bool executable_dir_first)
{
    const RuntimeEnvironment& environment = RuntimeEnvironment::current();
    if (environment.executable_dir.isEmpty())
        return {};
    const QString beside_executable = QDir(environment.executable_dir).filePath(name);
    const QString in_bundle = QDir(environment.bundle_dir).filePath(name);
    const bool bundle_is_executable_dir = same_path(environment.bundle_dir, environment.executable_dir);
    const TemplateSource executable_template{beside_executable, beside_executable};
    const TemplateSource bundle_template{in_bundle, bundle_is_executable_dir ? in_bundle : QString()};
    const QVector<TemplateSource> order = executable_dir_first
                                              ? QVector<TemplateSource>{executable_template, bundle_template}
                                              : QVector<TemplateSource>{bundle_template, executable_template};
    QVector<TemplateSource> found;
    for (const TemplateSource& source : order) {
        if (QFileInfo(source.path).isFile() && (found.isEmpty() || !same_path(found.first().path, source.path)))
            found.append(source);
    }
    return found;
}

// A live template smaller than a full book is a skeleton, which gives way to a saved default of
// full size: those are tried before the first skeleton (and hand it over when taken), so the live
// book is put in place once, from the file it is to be. Without a skeleton they come last when
// `without_skeleton`, else not at all.
QVector<TemplateSource> saved_defaults_before_skeletons(const QVector<TemplateSource>& sources,
                                                        const QStringList& saved_defaults, bool without_skeleton)
{
    int skeleton = 0;
    while (skeleton < sources.size() && is_file_of_size(sources.at(skeleton).path, kFullLiveTemplateBytes))
        ++skeleton;
    if (skeleton == sources.size() && !without_skeleton)
        return sources;
    const QString handed_over = skeleton < sources.size() ? sources.at(skeleton).handed_over : QString();
    QVector<TemplateSource> ordered = sources.mid(0, skeleton);
    for (const QString& saved : all_of_size(saved_defaults, kFullLiveTemplateBytes))
        ordered.append({saved, handed_over});
    return ordered + sources.mid(skeleton);
}

// The first of `sources` that passes the checks takes the place of `target` (the user's file goes
// aside, never away); a refused one is left as it is and the next is tried.
std::optional<TemplateSource> take_in_first(const QVector<TemplateSource>& sources, const QString& target,
                                            QString* error, const BeforePlacing& before_placing = {})
{
    QStringList paths;
    for (const TemplateSource& source : sources)
        paths.append(source.path);
    const BookSearch search = take_in_first_book_file(paths, target, ReplacedBook::MovedAside, before_placing);
    *error = search.error;
    if (search.taken.isEmpty())
        return std::nullopt;
    return sources.at(paths.indexOf(search.taken));
}

void deploy_one(const QString& target, const QString& template_name, const QString& originals_dir,
                bool* had_existing, bool* deployed)
{
    const QString original = QDir(originals_dir).filePath(template_name);
    // A start killed while it kept its copy of the template left a whole copy behind.
    remove_unfinished_copies(original);
    const DatabaseFileCheck check = check_database_file(target, QStringLiteral("chart_of_accounts"));
    if (check.state == DatabaseFileCheck::State::Ready && check.row_count >= kMinimumChartAccounts) {
        *had_existing = true;
        return;
    }
    if (check.state == DatabaseFileCheck::State::Busy)
        return;

    QVector<TemplateSource> sources = find_templates(template_name, true);
    if (QFileInfo(original).isFile())
        sources.append({original, QString()});
    if (template_name == kLiveTemplate) {
        const QDir product(get_product_root_dir());
        sources = saved_defaults_before_skeletons(
            sources, {product.filePath(QStringLiteral("Live Data/bookkeeping.db")), product.filePath(kLiveTemplate)},
            false);
    }
    QHash<QString, QString> handed_over;
    for (const TemplateSource& source : sources)
        handed_over.insert(source.path, source.handed_over);
    // The copy kept for later runs and the template handed over come before the books are put in
    // place: a start cut short before then finds them missing and takes them in again (from
    // OriginalDBs once the template is gone), one cut short after has nothing left to do.
    const auto keep_and_hand_over = [&](const QString& source, const QString& staged) {
        if (!same_path(source, original))
            copy_database_file(staged, original);
        hand_over_template(handed_over.value(source));
    };
    QString error;
    if (!take_in_first(sources, target, &error, keep_and_hand_over)) {
        if (!error.isEmpty())
            console::print(QStringLiteral("ERROR: Could not deploy ") + template_name + QStringLiteral(": ") + error);
        return;
    }
    *deployed = true;
}

}  // namespace

void hand_over_template(const QString& path, const RuntimeEnvironment& environment)
{
    const QString executable_dir = environment.executable_dir;
    if (path.isEmpty() || executable_dir.isEmpty() ||
        normalised_path(QFileInfo(path).absolutePath()) != normalised_path(executable_dir) ||
        environment.is_installed_location(executable_dir))
        return;
    QFile::remove(path);
}

void deploy_portable_dbs()
{
    if (!RuntimeEnvironment::current().packaged) {
        status_storage().reset();
        return;
    }
    const QDir root(get_product_data_dir());
    for (const char* folder : {"Demo Data", "Live Data", "OriginalDBs"})
        private_files::make_folder(root.filePath(QString::fromLatin1(folder)));
    const QString originals_dir = root.filePath(QStringLiteral("OriginalDBs"));

    const IntakeTurn turn;
    PortableDeployStatus status;
    deploy_one(_get_demo_db_path(), kDemoTemplate, originals_dir, &status.had_existing_demo, &status.deployed_demo);
    deploy_one(_get_live_db_path(), kLiveTemplate, originals_dir, &status.had_existing_live, &status.deployed_live);
    // What a start found after waiting for another is what that one put in place, or found and
    // tells of itself.
    if (turn.waited()) {
        status.had_existing_demo = false;
        status.had_existing_live = false;
    }
    status_storage() = status;
}

std::optional<PortableDeployStatus> get_portable_deploy_status() { return status_storage(); }

QString get_live_db_for_build(const QString& project_root, qint64 min_size)
{
    const QDir product(get_product_root_dir());
    QStringList candidates = {product.filePath(QStringLiteral("Live Data/bookkeeping.db")),
                              product.filePath(kLiveTemplate)};
    if (!project_root.isEmpty()) {
        const QDir root(project_root);
        candidates << root.filePath(QStringLiteral("publication/") + kLiveTemplate)
                   << root.filePath(QStringLiteral("Assets/DB/") + kLiveTemplate)
                   << root.filePath(QStringLiteral("Assets/DB/bookkeeping.db"));
    }
    return first_of_size(candidates, min_size);
}

QString get_demo_db_for_build(const QString& project_root)
{
    QStringList candidates;
    if (!project_root.isEmpty()) {
        const QDir root(project_root);
        candidates << root.filePath(QStringLiteral("publication/") + kDemoTemplate)
                   << root.filePath(QStringLiteral("Assets/DB/") + kDemoTemplate)
                   << root.filePath(QStringLiteral("Assets/DB/bookkeeping_demo.db"));
    }
    const QDir product(get_product_root_dir());
    candidates << product.filePath(QStringLiteral("Demo Data/") + kDemoTemplate) << product.filePath(kDemoTemplate);
    return first_of_size(candidates, 0);
}

bool database_needs_template(const QString& db_path)
{
    using State = DatabaseFileCheck::State;
    const DatabaseFileCheck check = check_database_file(db_path, QStringLiteral("chart_of_accounts"));
    switch (check.state) {
    case State::Busy:
        return false;
    case State::Ready:
        return check.row_count < kMinimumChartAccounts;
    default:
        return true;
    }
}

void prepare_packaged_database_file(const QString& db_path, const QString& db_name)
{
    if (!RuntimeEnvironment::current().packaged || !database_needs_template(db_path))
        return;
    const bool live = !is_demo_database_path(db_name);
    const QString name = live ? kLiveTemplate : kDemoTemplate;
    QVector<TemplateSource> sources = find_templates(name, false);
    if (live)
        sources = saved_defaults_before_skeletons(sources, {QDir(get_product_root_dir()).filePath(kLiveTemplate)}, true);
    QString error;
    const std::optional<TemplateSource> source = take_in_first(sources, db_path, &error);
    if (source)
        hand_over_template(source->handed_over);
    else if (!error.isEmpty())
        console::print(QStringLiteral("ERROR: Could not copy ") + name + QStringLiteral(" template: ") + error);
}

namespace {

// The demo database the live chart is copied from: the deployed one first, the shipped
// template last.
QString chart_source_demo_database()
{
    const QDir product(get_product_data_dir());
    const RuntimeEnvironment& environment = RuntimeEnvironment::current();
    const QString bundle = environment.bundle_dir.isEmpty() ? environment.executable_dir : environment.bundle_dir;
    const QStringList candidates = {product.filePath(QStringLiteral("Demo Data/bookkeeping_demo.db")),
                                    product.filePath(QStringLiteral("Demo Data/") + kDemoTemplate),
                                    product.filePath(QStringLiteral("bookkeeping_demo.db")),
                                    product.filePath(kDemoTemplate), QDir(bundle).filePath(kDemoTemplate)};
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// Inserts one row, skipping it when a constraint refuses it (a code or name already there, a
// category the live file lacks).
void insert_unless_refused(DatabaseService& db, const QString& sql, const QVariantList& params)
{
    try {
        db.execute(sql, params);
    } catch (const DatabaseError& error) {
        if (!error.is_constraint_violation())
            throw;
    }
}

QVariant value_or(const Record& row, const char* column, const QVariant& fallback = QVariant())
{
    const QString name = QString::fromLatin1(column);
    return row.contains(name) ? row.value(name) : fallback;
}

}  // namespace

bool copy_chart_from_demo_database(DatabaseService& db)
{
    const QString demo_path = chart_source_demo_database();
    if (demo_path.isEmpty())
        return false;
    try {
        DemoWritableGuard writable(demo_path);
        SqliteConnection demo(demo_path, SqliteConnection::OpenMode::ReadWrite);
        const auto has_table = [&demo](const char* table) {
            return !demo.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                               {QString::fromLatin1(table)})
                        .isEmpty();
        };
        if (!has_table("chart_of_accounts"))
            return false;
        const Records accounts = demo.query(QStringLiteral("SELECT * FROM chart_of_accounts"));
        if (accounts.isEmpty())
            return false;
        // All or nothing: on an error the default chart file is loaded instead, and must not
        // meet half a copy.
        TransactionScope scope(db);
        for (const Record& account : accounts) {
            insert_unless_refused(
                db,
                QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, category, parent_code, is_active, "
                               "is_locked, is_system, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {value_or(account, "code"), value_or(account, "name"), value_or(account, "type"),
                 value_or(account, "category"), value_or(account, "parent_code"), value_or(account, "is_active", 1),
                 value_or(account, "is_locked", 0), value_or(account, "is_system", 0),
                 value_or(account, "created_at")});
        }
        if (has_table("coa_categories")) {
            for (const Record& category : demo.query(QStringLiteral("SELECT * FROM coa_categories"))) {
                insert_unless_refused(db,
                                      QStringLiteral("INSERT INTO coa_categories (name, range_from, range_to, "
                                                     "display_order, is_active, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                                      {value_or(category, "name"), value_or(category, "range_from"),
                                       value_or(category, "range_to"), value_or(category, "display_order", 0),
                                       value_or(category, "is_active", 1), value_or(category, "created_at")});
            }
        }
        scope.commit();
        console::print(QStringLiteral("Copied %1 Chart of Accounts from demo database to live database")
                           .arg(accounts.size()));
        return true;
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Error copying CoA from demo database: ") + error.message());
        return false;
    }
}
