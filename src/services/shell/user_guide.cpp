/*
 * Supplies the user guide from two database settings, its title and its content, and falls back to
 * built-in text when they are blank or cannot be read. The import fills both settings from a file,
 * and later calls for the HTML then show that content. Link sorting and text search work on their
 * arguments alone and do not touch the database.
 */
#include "services/shell/user_guide.h"

#include "core/console.h"
#include "core/error_text.h"
#include "installation/assets.h"
#include "installation/runtime_environment.h"
#include "storage/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace user_guide {

namespace {

// Applied to stored content only; the built-in guide is returned without it. The text must stay
// within Latin-1, because guide_html converts it with fromLatin1.
const char* const kStoredGuideStyle =
    "body { font-family: Arial, sans-serif; padding: 20px; line-height: 1.6; }"
    "h1 { color: #2c3e50; border-bottom: 2px solid #3498db; padding-bottom: 10px; }"
    "h2 { color: #34495e; margin-top: 25px; }"
    ".section { margin-bottom: 30px; }"
    "ul { margin-left: 20px; }"
    "li { margin-bottom: 8px; }"
    "code { background-color: #f4f4f4; padding: 2px 6px; border-radius: 3px; }"
    ".shortcut { font-weight: bold; background-color: #ecf0f1; padding: 2px 6px; border-radius: 3px; }"
    "a, h1 a, h2 a, h3 a { font-size: inherit; font-weight: inherit; }"
    "table { width: 100%; border-collapse: collapse; margin: 10px 0; }"
    "th, td { border: 1px solid #ccc; padding: 8px; text-align: left; }"
    "th { background-color: #f0f0f0; font-weight: bold; }";

}  // namespace

QString guide_html(DatabaseService& db)
{
    try {
        QString title = db.get_app_setting(QStringLiteral("user_guide_title")).trimmed();
        if (title.isEmpty())
            title = QStringLiteral("User Guide");
        const QString content = db.get_app_setting(QStringLiteral("user_guide_content")).trimmed();
        // Content made only of blanks counts as none, the same test the import uses.
        if (content.isEmpty())
            return built_in_html();
        // The title is plain text and gets escaped, so an ampersand or angle bracket in it shows
        // as typed. The content is HTML already and goes in as it is.
        return QStringLiteral("<html><head><meta charset=\"utf-8\" /><style>") +
               QString::fromLatin1(kStoredGuideStyle) + QStringLiteral("</style></head><body><h1>") +
               title.toHtmlEscaped() + QStringLiteral("</h1>") + content + QStringLiteral("</body></html>");
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading user guide: ") + error_text(error));
        return built_in_html();
    }
}

QString dialog_title(DatabaseService& db)
{
    try {
        const QString title = db.get_app_setting(QStringLiteral("user_guide_title")).trimmed();
        if (!title.isEmpty())
            return title;
    } catch (const std::exception& error) {
        // Nothing is returned here, so a failed read ends in the same default as a blank title.
        console::print(QStringLiteral("Error loading user guide title: ") + error_text(error));
    }
    return QStringLiteral("User Guide / Manual");
}

QString guide_file_path()
{
    const RuntimeEnvironment& environment = RuntimeEnvironment::current();
    QString folder = environment.packaged ? environment.bundle_dir : get_source_root();
    // The executable's folder is the last resort when the folder chosen above is unknown.
    if (folder.isEmpty())
        folder = environment.executable_dir;
    return QDir(folder).filePath(QStringLiteral("USER_GUIDE_UPDATED.html"));
}

bool import_guide_if_missing(DatabaseService& db, const QString& file_path)
{
    try {
        // Stored content wins over the file, so a guide changed in the database is not overwritten
        // at a later start.
        if (!db.get_app_setting(QStringLiteral("user_guide_content")).trimmed().isEmpty())
            return false;
        QFile file(file_path);
        if (!QFileInfo(file_path).isFile()) {
            report_missing_packaged_file(QFileInfo(file_path).fileName(), QFileInfo(file_path).absolutePath());
            return false;
        }
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QString content = QString::fromUtf8(file.readAll());
        // A leading byte order mark would otherwise be stored as the first character of the guide,
        // and trimming does not remove it.
        if (content.startsWith(QChar(0xFEFF)))
            content.remove(0, 1);
        TransactionScope scope(db);
        // The title is not written when storing the content fails, and the commit is reached only
        // when both writes report success.
        if (!db.set_app_setting(QStringLiteral("user_guide_content"), content) ||
            !db.set_app_setting(QStringLiteral("user_guide_title"), QStringLiteral("User Guide")))
            return false;
        scope.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

LinkAction link_action(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // "#backup" has no scheme and stays in the guide, while a Windows path such as "C:/x" parses
    // with the scheme "c" and is ignored at the end.
    if (scheme.isEmpty())
        return LinkAction::MoveWithinGuide;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return LinkAction::OpenExternally;
    return LinkAction::Ignore;
}

QVector<QTextCursor> find_matches(const QTextDocument& document, const QString& term)
{
    QVector<QTextCursor> matches;
    if (term.isEmpty())
        return matches;
    QTextCursor match = document.find(term, 0);
    // A null cursor means nothing more was found. Searching "aaaa" for "aa" gives matches starting
    // at 0, 1 and 2; the start grows each time, so the loop ends.
    while (!match.isNull()) {
        matches.append(match);
        // One character on from the start, so overlapping occurrences count.
        match = document.find(term, match.selectionStart() + 1);
    }
    return matches;
}

}  // namespace user_guide
