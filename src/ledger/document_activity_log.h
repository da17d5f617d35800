#pragma once

#include "storage/sqlite_connection.h"

#include <QString>
#include <QVariantMap>

#include <optional>

class DatabaseService;

// The audit trail of the sales and purchase documents: one row per event in
// `document_activity_log`, never changed or deleted, kept when its document goes.
// Document types: "invoice", "estimate", "credit_note" (sales) and "bill" (purchases).

// Who an activity row names: the signed-in user's name ("System" when the record has none), and
// "System" while nobody is signed in.
QString activity_user_name(const std::optional<QVariantMap>& current_user);

// Appends one row; `created_at` is the database's current time (UTC). Never throws: a failure
// prints "Error logging document activity: {error}" and the row is dropped, so the work it
// records goes on.
void log_document_activity(DatabaseService& db, const QString& document_type, qint64 document_id,
                           const QString& activity_type, const QString& description,
                           const QString& user_name = QStringLiteral("System"));

// The document's rows (`activity_type`, `activity_description`, `user_name`, `created_at`),
// newest first (the later written first within one second). Empty when there are none or the
// read fails.
Records get_document_activity_log(DatabaseService& db, const QString& document_type, qint64 document_id);
