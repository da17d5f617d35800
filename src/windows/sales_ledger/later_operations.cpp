// Operations of the sales page that are wired to its controls but built later, one concern at a
// time. Each stays empty until its work lands; none may be relied on to do anything yet.
#include "windows/sales_ledger/sales_ledger_page.h"


// Estimates.
void SalesLedgerPage::convert_estimate_to_invoice(const Record&) {}
