/*
 * Exposes a C++ predicate as an SQL function. define_sql_predicate registers the shared callback
 * `call` with the predicate's pointer as user data, and `call` turns the SQL arguments into
 * strings and the answer into 1 or 0.
 */
#include "storage/sql_predicates.h"

#include "storage/database.h"

#include <sqlite3.h>

#include <exception>

namespace {

void call(sqlite3_context* context, int count, sqlite3_value** values)
{
    const auto predicate = reinterpret_cast<SqlPredicate>(sqlite3_user_data(context));
    QVector<QString> texts(count);
    for (int i = 0; i < count; ++i) {
        // The text is fetched before its byte count, because fetching may convert the value and
        // change the count. A NULL argument leaves its entry a null QString.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[i]));
        if (text)
            texts[i] = QString::fromUtf8(text, sqlite3_value_bytes(values[i]));
    }
    try {
        sqlite3_result_int(context, predicate(texts) ? 1 : 0);
    } catch (const std::exception& error) {
        // A C++ exception must not pass through SQLite's C frames, so it becomes an error of the
        // running statement.
        sqlite3_result_error(context, error.what(), -1);
    }
}

}  // namespace

void define_sql_predicate(DatabaseService& db, const char* name, int arguments, SqlPredicate predicate)
{
    sqlite3* handle = db.connection().handle();
    // Made already when a statement naming it prepares: making it again would expire every
    // statement the connection keeps.
    QString probe = QStringLiteral("SELECT ") + QLatin1String(name) + QLatin1Char('(');
    for (int i = 0; i < arguments; ++i)
        probe += i == 0 ? QStringLiteral("NULL") : QStringLiteral(", NULL");
    probe += QLatin1Char(')');
    sqlite3_stmt* stmt = nullptr;
    // For two arguments the probe is "SELECT name(NULL, NULL)"; it is only prepared, never
    // stepped, so the predicate is not called.
    const int prepared = sqlite3_prepare_v2(handle, probe.toUtf8().constData(), -1, &stmt, nullptr);
    sqlite3_finalize(stmt);
    if (prepared == SQLITE_OK)
        return;
    // DIRECTONLY keeps the function out of triggers, views and other schema expressions;
    // DETERMINISTIC requires a predicate that gives the same answer for the same arguments.
    const int rc = sqlite3_create_function_v2(handle, name, arguments,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                              reinterpret_cast<void*>(predicate), call, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(handle)), rc);
}
