// Operations of the purchase page that are wired to its controls but built later, one concern at
// a time. Each stays empty until its work lands; none may be relied on to do anything yet.
#include "windows/purchase_ledger/purchase_ledger_page.h"

// The bill preview.
void PurchaseLedgerPage::preview_bill(const purchase::BillRow&) {}

// Purchase orders.
void PurchaseLedgerPage::load_purchase_orders() {}
void PurchaseLedgerPage::filter_pos() {}
void PurchaseLedgerPage::show_add_po_dialog() {}

// Debit notes.
void PurchaseLedgerPage::load_debit_notes() {}
void PurchaseLedgerPage::filter_debit_notes() {}
void PurchaseLedgerPage::show_add_debit_note_dialog() {}

// Archives and deleted items.
void PurchaseLedgerPage::load_archives() {}
void PurchaseLedgerPage::load_deleted_items() {}

// The supplier statement and the payment receipt e-mail.
void PurchaseLedgerPage::show_supplier_statement(const Record&) {}
void PurchaseLedgerPage::send_payment_receipt_email(const Record&, const Record&) {}

// CSV exchange and list export of the header.
void PurchaseLedgerPage::import_csv() {}
void PurchaseLedgerPage::export_csv() {}
void PurchaseLedgerPage::export_pdf() {}
void PurchaseLedgerPage::download_sample_csv() {}
