#include "windows/sales_ledger/sales_ledger_page.h"

#include "net/email_service.h"
#include "windows/page_placeholder.h"

SalesLedgerPage::SalesLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    email_service = std::make_unique<EmailService>(*db);
    show_page_title_only(this, QStringLiteral("Sales Ledger"));
}

SalesLedgerPage::~SalesLedgerPage() = default;

void SalesLedgerPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    // The service refers to the database it was made on: it goes before that one can.
    email_service.reset();
    BasePage::set_database(std::move(new_db));
    email_service = std::make_unique<EmailService>(*db);
}
