#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "net/email_service.h"
#include "windows/page_placeholder.h"

PurchaseLedgerPage::PurchaseLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    email_service = std::make_unique<EmailService>(*db);
    show_page_title_only(this, QStringLiteral("Purchase Ledger"));
}

PurchaseLedgerPage::~PurchaseLedgerPage() = default;

void PurchaseLedgerPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    // The service refers to the database it was made on: it goes before that one can.
    email_service.reset();
    BasePage::set_database(std::move(new_db));
    email_service = std::make_unique<EmailService>(*db);
}
