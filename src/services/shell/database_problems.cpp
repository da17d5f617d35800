/*
 * Builds the titles and messages for databases that cannot be opened, were replaced, were refused
 * or turn out damaged. The functions only put text together from the mode, paths and reasons they
 * are given; they touch no file and show nothing themselves. Two pieces of advice stand as
 * functions of their own, so that longer messages here and callers elsewhere can use the same
 * words.
 */
#include "services/shell/database_problems.h"

#include "core/file_paths.h"
#include "services/shell/startup_settings.h"

#include <QDir>

namespace database_problems {
namespace {

// Any mode other than live is worded as demo, which matches the choice of the other mode in
// open_other_mode_question.
QString mode_word(const QString& mode) { return mode == app_mode::live ? QStringLiteral("live") : QStringLiteral("demo"); }

}  // namespace

QString open_other_mode_question(const QString& mode, const QString& error_message)
{
    const QString other = mode == app_mode::live ? app_mode::demo : app_mode::live;
    // All values go into one arg call, which fills the places in a single pass; with chained calls
    // a "%2" inside an error message or a path would itself be replaced.
    return QStringLiteral("The %1 database cannot be opened.\n\n%2\n\nThe file has been left as it is.\n\n"
                          "Open the %3 database instead?")
        .arg(mode_word(mode), error_message, mode_word(other));
}

QString demo_replaced_text(const ReplacedDatabase& replaced)
{
    return QStringLiteral("The demo database %1 could not be read (%2).\n\nIt has been moved aside to:\n%3\n\n"
                          "A new demo database has been made in its place.")
        .arg(QDir::toNativeSeparators(replaced.db_path), replaced.reason, QDir::toNativeSeparators(replaced.moved_to));
}

QString demo_fill_advice()
{
    return QStringLiteral("To put a sample company in the demo database, open Admin, tab \"Reset Demo\", and click "
                          "\"Reset Demo to Default\".");
}

QString refused_book_title(const RefusedBookFile& refused)
{
    // The title and refused_book_text both judge the mode by the target path, so the two cannot
    // disagree.
    return is_demo_database_path(refused.target) ? demo_book_refused_title : live_template_refused_title;
}

QString refused_book_text(const RefusedBookFile& refused)
{
    const bool demo = is_demo_database_path(refused.target);
    // Ends with a blank because one of three endings follows: the file taken instead, the empty
    // demo, or the live database left as it was.
    QString text = QStringLiteral("%1 was not used for the %2 database %3, because %4.\n\nThe file has been left as it "
                                  "is. ")
                       .arg(QDir::toNativeSeparators(refused.source), demo ? QStringLiteral("demo") : QStringLiteral("live"),
                            QDir::toNativeSeparators(refused.target), refused.reason);
    if (!refused.taken.isEmpty())
        return text + QStringLiteral("The %1 database took %2 in its place.")
                          .arg(demo ? QStringLiteral("demo") : QStringLiteral("live"),
                               QDir::toNativeSeparators(refused.taken));
    if (demo)
        return text + QStringLiteral("No other sample passed in its place, so demo mode starts without a sample "
                                     "company.\n\n") +
               demo_fill_advice();
    // The tab name is typed out here and not taken from tab_visibility::backup_tab, so a renamed
    // tab needs this text changed too.
    return text + QStringLiteral("No other template passed in its place, so the live database opens as it was (a new "
                                 "one starts with the default chart of accounts).\n\nTo put your own books in it, "
                                 "restore a backup in Settings, tab \"Backup/Restore\".");
}

QString damaged_in_use_text(const QString& db_path, const QString& reason)
{
    return QStringLiteral("The database file %1 is damaged (%2).\n\n").arg(QDir::toNativeSeparators(db_path), reason) +
           damaged_in_use_advice();
}

QString damaged_in_use_advice()
{
    return QStringLiteral("Figures read from it may be incomplete, and changes that touch the damaged part are refused. "
                          "Keep a copy of the file and restore your latest backup.\n\nThe file is checked in full "
                          "when it is next opened.");
}

}  // namespace database_problems
