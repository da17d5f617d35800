#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "windows/page_placeholder.h"

PurchaseLedgerPage::PurchaseLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    show_page_title_only(this, QStringLiteral("Purchase Ledger"));
}
