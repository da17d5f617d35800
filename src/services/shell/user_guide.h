#pragma once

#include <QString>
#include <QTextCursor>
#include <QUrl>
#include <QVector>

class DatabaseService;
class QTextDocument;

// The in-program user guide: its HTML, the one-time import of the guide file, the search, and
// which links may leave the program.
namespace user_guide {

// The guide's HTML: the stored content under its title, or the built-in guide when nothing
// is stored or reading fails. Never throws.
QString guide_html(DatabaseService& db);
QString built_in_html();

// `user_guide_title` trimmed, or "User Guide / Manual".
QString dialog_title(DatabaseService& db);

// "USER_GUIDE_UPDATED.html" in the bundle folder of the packaged build, at the repository root
// otherwise.
QString guide_file_path();

// Stores the guide file as the guide when the database has none yet; true when it did. Every
// failure is ignored.
bool import_guide_if_missing(DatabaseService& db, const QString& file_path = guide_file_path());

// Only web and mail links are handed to the system; links without a scheme (in-page anchors,
// relative links) stay within the guide; anything else (file:, javascript:, ...) is ignored,
// since the guide's text comes from a database file and must not open local programs or files.
enum class LinkAction { OpenExternally, MoveWithinGuide, Ignore };
LinkAction link_action(const QUrl& url);

// Every occurrence of the term, letter case ignored, overlapping ones included, in order.
QVector<QTextCursor> find_matches(const QTextDocument& document, const QString& term);

}  // namespace user_guide
