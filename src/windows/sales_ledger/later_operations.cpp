// Operations of the sales page that are wired to its controls but built later, one concern at a
// time. Each stays empty until its work lands; none may be relied on to do anything yet.
#include "windows/sales_ledger/sales_ledger_page.h"


// E-mailing sales documents.
void SalesLedgerPage::send_receipt_email(const Record&) {}
bool SalesLedgerPage::send_invoice_email(const Record&, const Records&, const QString&, QString*) { return false; }
void SalesLedgerPage::_safe_send_estimate_email(const Record&) {}
void SalesLedgerPage::send_estimate_email(const Record&) {}
void SalesLedgerPage::send_credit_note_email(const Record&) {}
void SalesLedgerPage::send_statement_email(const Record&) {}
