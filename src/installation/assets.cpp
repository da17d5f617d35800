/*
 * Finds the files the program ships with and reads the first line of its two name files.
 * get_assets_dir() chooses the folder, and the finders try their names in it in order of
 * preference; the software and developer logos then fall back to a scan of the folder listing. A
 * miss gives an empty string. It is also passed to report_missing_packaged_file(), which remembers
 * the paths already told, except by the database finders, which stay silent.
 */
#include "installation/assets.h"

#include "core/console.h"
#include "installation/data_folders.h"
#include "installation/runtime_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <mutex>

namespace {

// The folder of the running program, known before the application object exists too.
QString program_folder()
{
    // Without an application object applicationDirPath() has no answer but an empty string and a
    // warning from Qt.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
#if defined(Q_OS_LINUX)
    // The link points to the running executable, so its target's folder is the program's.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
#else
    return QString();
#endif
}

// The source tree the file beside the program names; read once a run.
QString built_source_tree()
{
    // The lambda runs at the first call only, and its result holds for the run, an empty one
    // included.
    static const QString folder = [] {
        const QString dir = program_folder();
        if (dir.isEmpty())
            return QString();
        QFile file(QDir(dir).filePath(QString::fromLatin1(kSourceTreeFileName)));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        const QString path = QString::fromUtf8(file.readLine()).trimmed();
        // A tree that is no longer there counts as none, so get_assets_dir() turns to the
        // program's folder.
        return !path.isEmpty() && QFileInfo(path).isDir() ? QDir::cleanPath(path) : QString();
    }();
    return folder;
}

// The first of the names that the folder holds; in a packaged copy, a miss names the first,
// which is the file the package carries.
QString shipped_file(const QString& folder, std::initializer_list<const char*> names)
{
    const QDir dir(folder);
    for (const char* name : names) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        if (QFileInfo(path).isFile())
            return path;
    }
    // The list must hold at least one name, since its first is read here.
    report_missing_packaged_file(QString::fromUtf8(*names.begin()), folder);
    return QString();
}

// The same search as shipped_file() but silent on a miss, so that the logo finders can try the
// listing before anything is reported.
QString first_existing_file(const QString& folder, std::initializer_list<const char*> names)
{
    const QDir dir(folder);
    for (const char* name : names) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// The first image in the folder listing whose lower-cased name passes `accept`.
QString first_listed_image(const std::function<bool(const QString&)>& accept)
{
    const QDir dir(get_assets_dir());
    if (!dir.exists())
        return QString();
    // Unsorted, so when several images pass, the file system's order decides which is taken.
    const QStringList names = dir.entryList(QDir::Files, QDir::NoSort);
    for (const QString& name : names) {
        const QString lower = name.toLower();
        const bool image = lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg"));
        // Lower case serves the tests only; the path keeps the name as listed, which a
        // case-sensitive file system needs.
        if (image && accept(lower))
            return dir.filePath(name);
    }
    return QString();
}

// An empty file still opens, so it gives an empty name and not nullopt.
std::optional<QString> read_first_line(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString line = stream.readLine();
    // trimmed() does not count a byte order mark as white space, so one left here would become
    // part of the name.
    if (line.startsWith(QChar(0xFEFF)))
        line.remove(0, 1);
    return line.trimmed();
}

}  // namespace

// The folder returned need not exist, so callers test for what they want inside it.
QString get_assets_dir()
{
    const RuntimeEnvironment& environment = RuntimeEnvironment::current();
    if (environment.packaged) {
        for (const QString& base : {environment.executable_dir, environment.bundle_dir}) {
            const QString candidate = QDir(base).filePath(QStringLiteral("Assets"));
            // An empty base would make QDir look in the working directory, hence the test.
            if (!base.isEmpty() && QFileInfo(candidate).isDir())
                return candidate;
        }
        // No other folder: the one the package puts its Assets in, where nothing is found.
        const QString bundle = environment.bundle_dir.isEmpty() ? environment.executable_dir : environment.bundle_dir;
        return QDir(bundle).filePath(QStringLiteral("Assets"));
    }
    const QString root = get_source_root();
    return QDir(root.isEmpty() ? program_folder() : root).filePath(QStringLiteral("Assets"));
}

namespace {
QString& source_root_override()
{
    static QString folder;
    return folder;
}
}  // namespace

QString get_source_root()
{
    const QString& folder = source_root_override();
    return folder.isEmpty() ? built_source_tree() : folder;
}

// Takes effect at the next get_assets_dir() of an unpackaged build, as that folder is worked out
// anew at each call.
void set_source_root(const QString& folder) { source_root_override() = folder; }

void report_missing_packaged_file(const QString& name, const QString& folder)
{
    if (!RuntimeEnvironment::current().packaged)
        return;
    static std::mutex mutex;
    static QSet<QString> reported;
    // The full path is the key: one name missing from two folders is told twice.
    const QString path = QDir(folder).filePath(name);
    {
        // Test and insert share one lock, so two threads that miss the same file print one
        // warning. It is released before the printing.
        std::lock_guard<std::mutex> lock(mutex);
        if (reported.contains(path))
            return;
        reported.insert(path);
    }
    console::print(QStringLiteral("WARNING: This copy of the program lacks %1 (looked in %2). Install the program "
                                  "again to put it back.")
                       .arg(name, QDir::toNativeSeparators(folder)));
}

QString resolve_asset(const QString& rel_path)
{
    QString name = rel_path.trimmed();
    if (name.isEmpty())
        return QString();
    // Done before the prefix test, so that "Assets\logo.png" is seen as "Assets/logo.png" and ends
    // as "logo.png".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1String("assets/"), Qt::CaseInsensitive)) {
        // Seven characters are "assets/"; the loop then drops further slashes, as in
        // "assets//logo.png".
        name.remove(0, 7);
        while (name.startsWith(QLatin1Char('/')))
            name.remove(0, 1);
    }
    // Only a plain file name directly in Assets can be named.
    name = last_path_component(name);
    // These name folders, so they are turned away before they could be reported as missing files.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QString folder = get_assets_dir();
    const QString path = QDir(folder).filePath(name);
    if (QFileInfo(path).isFile())
        return path;
    report_missing_packaged_file(name, folder);
    return QString();
}

QString get_coa_csv_path()
{
    return shipped_file(get_assets_dir(), {"Import_CoA_bookkeepig.csv"});
}

QString get_software_logo_path()
{
    const QString named = first_existing_file(
        get_assets_dir(), {"software_logo.png", "software_icon.png", "software_icon.jpg",
                           "Software_Icon.png", "Quillon_Bookkeeping_logo.png"});
    if (!named.isEmpty())
        return named;
    // "developer_logo.png" also contains "logo"; without the exclusion it could be taken for the
    // software's.
    const QString listed = first_listed_image([](const QString& lower) {
        return (lower.contains(QLatin1String("logo")) || lower.contains(QLatin1String("icon"))) &&
               !lower.contains(QLatin1String("developer"));
    });
    if (listed.isEmpty())
        report_missing_packaged_file(QStringLiteral("software_logo.png"), get_assets_dir());
    return listed;
}

QString get_app_icon_path() { return shipped_file(get_assets_dir(), {"app_icon.ico"}); }

QString get_developer_logo_path()
{
    // A plain "logo.png" passes the listing search of get_software_logo_path() too, so it can
    // serve as both logos.
    const QString named =
        first_existing_file(get_assets_dir(), {"developer_logo.png", "developer_logo.jpg", "logo.png"});
    if (!named.isEmpty())
        return named;
    const QString listed =
        first_listed_image([](const QString& lower) { return lower.contains(QLatin1String("developer")); });
    // Reported only once both searches have failed.
    if (listed.isEmpty())
        report_missing_packaged_file(QStringLiteral("developer_logo.png"), get_assets_dir());
    return listed;
}

QString get_company_logo_path()
{
    return shipped_file(get_assets_dir(), {"company_logo.png", "demo_logo.png", "live_logo.png"});
}

// Unlike get_assets_dir(), this gives an empty string when the folder does not exist.
QString get_assets_db_dir()
{
    const QString folder = QDir(get_assets_dir()).filePath(QStringLiteral("DB"));
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString get_demo_db_from_assets()
{
    const QString folder = get_assets_db_dir();
    // The test for empty keeps QDir from searching the working directory instead.
    return folder.isEmpty() ? QString()
                            : first_existing_file(folder, {"bookkeeping_demo_default.db", "bookkeeping_demo.db"});
}

QString get_live_db_from_assets()
{
    const QString folder = get_assets_db_dir();
    // With both files present, the first named is taken.
    return folder.isEmpty() ? QString()
                            : first_existing_file(folder, {"bookkeeping_live_default.db", "bookkeeping.db"});
}

std::optional<QString> get_software_name()
{
    // A missing file gives an empty path, which read_first_line() turns into nullopt. The file is
    // read again at each call.
    return read_first_line(shipped_file(get_assets_dir(), {"software_name.txt"}));
}

std::optional<QString> get_developer_name()
{
    return read_first_line(shipped_file(get_assets_dir(), {"developer_name.txt"}));
}
