// Operations of the purchase page that are wired to its controls but built later, one concern at
// a time. Each stays empty until its work lands; none may be relied on to do anything yet.
#include "windows/purchase_ledger/purchase_ledger_page.h"

// Archives and deleted items.
void PurchaseLedgerPage::load_archives() {}
void PurchaseLedgerPage::load_deleted_items() {}

// The supplier statement.
void PurchaseLedgerPage::show_supplier_statement(const Record&) {}

// CSV exchange and list export of the header.
void PurchaseLedgerPage::import_csv() {}
void PurchaseLedgerPage::export_csv() {}
void PurchaseLedgerPage::export_pdf() {}
void PurchaseLedgerPage::download_sample_csv() {}
