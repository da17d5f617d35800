// Operations of the purchase page that are wired to its controls but built later, one concern at
// a time. Each stays empty until its work lands; none may be relied on to do anything yet.
#include "windows/purchase_ledger/purchase_ledger_page.h"

// The bill preview.
void PurchaseLedgerPage::preview_bill(const purchase::BillRow&) {}

// Purchase order and debit note previews.
void PurchaseLedgerPage::preview_po(const Record&) {}
void PurchaseLedgerPage::preview_debit_note(const Record&) {}

// The payment receipt e-mail.
void PurchaseLedgerPage::send_payment_receipt_email(const Record&, const Record&) {}

