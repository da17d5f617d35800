#pragma once

#include "installation/database_opener.h"

#include <QString>

// What the user is told when a mode's database cannot be opened, or when a damaged demo
// database had to make way for a new one.
namespace database_problems {

inline const QString cannot_open_title = QStringLiteral("Database Cannot Be Opened");
inline const QString demo_replaced_title = QStringLiteral("Demo Database Replaced");
inline const QString damaged_in_use_title = QStringLiteral("Database Damaged");

// The start-up question: `mode`'s database cannot be opened (the error names the file or the
// folder and the reason); open the other mode's instead?
QString open_other_mode_question(const QString& mode, const QString& error_message);

// The notice after a damaged demo database was moved aside and made anew.
QString demo_replaced_text(const ReplacedDatabase& replaced);

// The warning when SQLite found damage in the open database while the program read or wrote it.
QString damaged_in_use_text(const QString& db_path, const QString& reason);
// Its advice after the sentence naming the file and the damage: what the damage means and what to do.
QString damaged_in_use_advice();

}  // namespace database_problems
