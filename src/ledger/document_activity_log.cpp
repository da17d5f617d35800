/*
 * Writes and reads the activity rows of documents, turning database exceptions into a console
 * message so that logging cannot stop the work around it.
 */
#include "ledger/document_activity_log.h"

#include "core/console.h"
#include "storage/database.h"
#include "core/error_text.h"

QString activity_user_name(const std::optional<QVariantMap>& current_user)
{
    if (!current_user)
        return QStringLiteral("System");
    // A record without a `username` key gives an invalid QVariant, whose text is empty, so it ends
    // as "System" too.
    const QString name = current_user->value(QStringLiteral("username")).toString();
    return name.isEmpty() ? QStringLiteral("System") : name;
}

void log_document_activity(DatabaseService& db, const QString& document_type, qint64 document_id,
                           const QString& activity_type, const QString& description, const QString& user_name)
{
    try {
        // `created_at` is left out so that the table's default fills it in.
        db.execute(QStringLiteral("INSERT INTO document_activity_log (document_type, document_id, activity_type, "
                                  "activity_description, user_name) VALUES (?, ?, ?, ?, ?)"),
                   {document_type, document_id, activity_type, description, user_name});
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error logging document activity: ") + error_text(error));
    }
}

Records get_document_activity_log(DatabaseService& db, const QString& document_type, qint64 document_id)
{
    try {
        // Rows written within one second share a `created_at`, so the id settles their order.
        return db.query(QStringLiteral("SELECT activity_type, activity_description, user_name, created_at "
                                       "FROM document_activity_log WHERE document_type = ? AND document_id = ? "
                                       "ORDER BY created_at DESC, id DESC"),
                        {document_type, document_id});
    } catch (const std::exception& error) {
        // The caller gets the same empty list as for a document without activity; only the console
        // tells them apart.
        console::print(QStringLiteral("Error reading document activity: ") + error_text(error));
        return {};
    }
}
