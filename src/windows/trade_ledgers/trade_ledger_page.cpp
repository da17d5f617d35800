#include "windows/trade_ledgers/trade_ledger_page.h"

#include "ledger/document_activity_log.h"

void TradeLedgerPage::log_document_activity(const QString& document_type, qint64 document_id,
                                            const QString& activity_type, const QString& description,
                                            const QString& user_name)
{
    ::log_document_activity(*db, document_type, document_id, activity_type, description,
                            user_name.isEmpty() ? current_user_name() : user_name);
}

Records TradeLedgerPage::get_document_activity_log(const QString& document_type, qint64 document_id)
{
    return ::get_document_activity_log(*db, document_type, document_id);
}
