#include "services/shell/database_problems.h"

#include "services/shell/startup_settings.h"

#include <QDir>

namespace database_problems {
namespace {

QString mode_word(const QString& mode) { return mode == app_mode::live ? QStringLiteral("live") : QStringLiteral("demo"); }

}  // namespace

QString open_other_mode_question(const QString& mode, const QString& error_message)
{
    const QString other = mode == app_mode::live ? app_mode::demo : app_mode::live;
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

QString demo_book_refused_text(const QString& source, const QString& demo_db_path, const QString& reason)
{
    return QStringLiteral("The demo book %1 was not copied into the demo database: it is checked as a restore checks "
                          "a backup, and the check refused it.\n\n%2\n\nThe demo database %3 has been left as it "
                          "was. Replace or delete the demo book to fill it at the next start.")
        .arg(QDir::toNativeSeparators(source), reason, QDir::toNativeSeparators(demo_db_path));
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
