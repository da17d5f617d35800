// Operations the page's buttons already call and whose work is still to come: deleting bank
// transactions, inter-bank transfers, and the bank CSV and PDF
// files. Until then each does nothing.
#include "windows/banking/banking_page.h"

void BankingPage::delete_transaction(qint64) {}

void BankingPage::bulk_delete_transactions() {}

void BankingPage::show_interbank_transfer_dialog() {}

void BankingPage::import_csv() {}

void BankingPage::download_sample_csv() {}

void BankingPage::export_csv() {}

void BankingPage::export_pdf() {}
