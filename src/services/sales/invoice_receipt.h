#pragma once

#include "documents/user_interaction.h"
#include "services/trade_ledgers/settlement.h"
#include "storage/sqlite_connection.h"

#include <QDate>
#include <QString>

#include <optional>

class DatabaseService;
class ExchangeRateService;

// A receipt of money against one sales invoice: the invoice posted first when it is not, the
// receipt with its journal (and realised exchange difference), its bank line and the invoice's
// status, all in one transaction.
namespace sales {

// What the receipt dialog shows of the invoice, in its currency as stored: `outstanding` is the
// total less receipts and counted credit notes.
struct InvoiceReceiptForm : trade::SettlementDocument {
    qint64 invoice_id = 0;
    QString invoice_number;
    QString customer_name;
    // The rate the invoice is (or will be) posted at; what the receipt clears its debtors at.
    double invoice_rate = 1.0;
    QString invoice_date;  // "YYYY-MM-DD", today when the invoice has none
};

// Throws DatabaseError when the invoice is gone.
InvoiceReceiptForm load_invoice_receipt_form(DatabaseService& db, qint64 invoice_id);

// The rate the rate field proposes for a receipt date: the stored rate of that date, else the
// rate service's (fetched and stored), else the invoice's rate.
double proposed_receipt_rate(DatabaseService& db, ExchangeRateService* rate_service, const InvoiceReceiptForm& form,
                             const QDate& receipt_date);

// `rate_text` empty or unreadable gives the invoice's rate.
struct InvoiceReceiptInput : trade::SettlementEntry {
    qint64 invoice_id = 0;
};

struct InvoiceReceiptResult {
    bool ok = false;
    // Why nothing was written, when not ok.
    UserMessage refusal;
    qint64 receipt_id = 0;
    QString receipt_number;
    qint64 bank_account_id = 0;
    // Home currency; positive is a gain.
    double difference = 0.0;
    // "Receipt RCP-00001 recorded!\nBank transaction created." and the difference, if any.
    QString success_text;
    // The "Payment Received" text of the invoice's log.
    QString activity_description;
};

// Checks, then records. Refused before anything is written: no bank account, an unreadable date,
// a receipt date in a closed period or before the invoice's date, an invoice still to be posted
// dated in a closed period, a bank account without a chart code, a difference with no exchange
// account. Debtors are cleared by what the receipt takes off the invoice's balance at its posting
// rate; the bank takes the receipt's rate; the status follows the status rule. Database errors
// throw and leave nothing written.
InvoiceReceiptResult record_invoice_receipt(DatabaseService& db, const InvoiceReceiptInput& input);

}  // namespace sales
