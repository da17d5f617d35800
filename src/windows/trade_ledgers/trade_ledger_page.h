#pragma once

#include "storage/sqlite_connection.h"
#include "windows/base_page.h"

#include <QString>

// What the sales and purchase pages have alike as pages: the door to the document activity log.
class TradeLedgerPage : public BasePage {
    Q_OBJECT
public:
    using BasePage::BasePage;

    // The document activity log, in the signed-in user's name unless one is given.
    void log_document_activity(const QString& document_type, qint64 document_id, const QString& activity_type,
                               const QString& description, const QString& user_name = QString());
    Records get_document_activity_log(const QString& document_type, qint64 document_id);
};
