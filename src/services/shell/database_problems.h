#pragma once

#include "installation/database_opener.h"

#include <QString>

// What the user is told when a mode's database cannot be opened, when a damaged demo database
// had to make way for a new one, or when the demo book an empty one is filled from was refused.
namespace database_problems {

inline const QString cannot_open_title = QStringLiteral("Database Cannot Be Opened");
inline const QString demo_replaced_title = QStringLiteral("Demo Database Replaced");
inline const QString damaged_in_use_title = QStringLiteral("Database Damaged");
inline const QString demo_book_refused_title = QStringLiteral("Demo Book Refused");

// The start-up question: `mode`'s database cannot be opened (the error names the file or the
// folder and the reason); open the other mode's instead?
QString open_other_mode_question(const QString& mode, const QString& error_message);

// The notice after a damaged demo database was moved aside and made anew.
QString demo_replaced_text(const ReplacedDatabase& replaced);

// The notice after the demo book `source` was refused by the checks a restore makes of a backup
// (`reason`, the check's own words), and the demo database `demo_db_path` was left as it was.
QString demo_book_refused_text(const QString& source, const QString& demo_db_path, const QString& reason);

// The warning when SQLite found damage in the open database while the program read or wrote it.
QString damaged_in_use_text(const QString& db_path, const QString& reason);
// Its advice after the sentence naming the file and the damage: what the damage means and what to do.
QString damaged_in_use_advice();

}  // namespace database_problems
