#pragma once

#include "installation/database_opener.h"
#include "installation/incoming_books.h"

#include <QString>

// What the user is told when a mode's database cannot be opened, when a damaged demo database
// had to make way for a new one, or when a file that was to become a mode's books (a template,
// the shipped sample, the demo book) was refused.
namespace database_problems {

inline const QString cannot_open_title = QStringLiteral("Database Cannot Be Opened");
inline const QString demo_replaced_title = QStringLiteral("Demo Database Replaced");
inline const QString damaged_in_use_title = QStringLiteral("Database Damaged");
inline const QString demo_book_refused_title = QStringLiteral("Demo Book Refused");
inline const QString live_template_refused_title = QStringLiteral("Live Template Refused");

// The start-up question: `mode`'s database cannot be opened (the error names the file or the
// folder and the reason); open the other mode's instead?
QString open_other_mode_question(const QString& mode, const QString& error_message);

// The notice after a damaged demo database was moved aside and made anew.
QString demo_replaced_text(const ReplacedDatabase& replaced);

// What fills an empty demo database with a sample company, however the program was started.
QString demo_fill_advice();

// The notice after a file was refused on its way to becoming a mode's books: it names the file,
// the books and the reason, says the file was left as it is and which file was taken in its place
// (or that none was, what the program does instead and what to do). Titled by the mode of the books it was to become.
QString refused_book_title(const RefusedBookFile& refused);
QString refused_book_text(const RefusedBookFile& refused);

// The warning when SQLite found damage in the open database while the program read or wrote it.
QString damaged_in_use_text(const QString& db_path, const QString& reason);
// Its advice after the sentence naming the file and the damage: what the damage means and what to do.
QString damaged_in_use_advice();

}  // namespace database_problems
