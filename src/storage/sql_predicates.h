#pragma once

#include <QString>
#include <QVector>

class DatabaseService;

// An SQL function of the open connection for a rule SQL cannot say itself (Unicode letter case,
// a date turned round): `name` takes `arguments` values, each read as text (NULL as a null
// QString), and answers 1 or 0 through `predicate`. Made on the connection the first time it is
// asked for; a name already made keeps its first predicate.
using SqlPredicate = bool (*)(const QVector<QString>& arguments);
void define_sql_predicate(DatabaseService& db, const char* name, int arguments, SqlPredicate predicate);
