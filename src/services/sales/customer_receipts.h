#pragma once

#include "storage/sqlite_connection.h"
#include "documents/user_interaction.h"
#include "services/trade_ledgers/settlement.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DatabaseService;

// Money received from customers outside the single-invoice receipt: one amount spread over
// several invoices (the bulk receipt), a payment on account, the general receipt, and deleting
// a receipt.
namespace sales {

// Refusal of a receipt dated in a closed period.
inline const QString receipt_period_locked_text = QStringLiteral(
    "Receipt date falls in a locked period.\n\n"
    "Transactions dated on or before the year-end closing date cannot be created or modified.\n"
    "Use Accountant YE Journal for adjustments in closed periods.");

// The bank accounts a receipt may go to, every one ordered by name.
using ReceiptBankAccount = trade::SettlementBankAccount;
inline QVector<ReceiptBankAccount> load_receipt_bank_accounts(DatabaseService& db)
{
    return trade::load_settlement_bank_accounts(db);
}
using trade::bank_line_starting_balance;

// Why a receipt may not be dated `receipt_date` ("YYYY-MM-DD") against the invoice: before the
// invoice's own date. None when it may.
std::optional<UserMessage> receipt_before_invoice_refusal(DatabaseService& db, qint64 invoice_id,
                                                          const QString& receipt_date);

// An invoice a bulk receipt is offered for. Amounts in the invoice's currency as stored.
struct OutstandingInvoice {
    qint64 id = 0;
    QString invoice_number;
    QString customer_name;
    QString customer_code;
    QString currency;
    double total = 0.0;
    double received = 0.0;
    double credited = 0.0;
    // Total less receipts and counted credit notes.
    double balance = 0.0;
};

// The invoices among `invoice_ids`, in that order, that still have a balance above 0.01.
QVector<OutstandingInvoice> outstanding_invoices(DatabaseService& db, const QVector<qint64>& invoice_ids);

// One amount spread over balances: each gets the smaller of its balance and its share of
// `total` by balance, to pennies; nothing for a total of zero or less. No remainder is carried,
// so the amounts may miss the total by rounding, and an excess over the balances is allotted
// nowhere.
QVector<double> distribute_receipt(double total, const QVector<double>& balances);

// What a total above the balances leaves unallotted; 0 when it does not exceed them.
double receipt_excess(double total, const QVector<double>& balances);

// An amount as a receipt's cells and fields show it ("£1,234.50", a currency sign, blanks and
// commas dropped); 0 for empty text, none for text that is no number.
std::optional<double> read_receipt_amount(const QString& text);

struct BulkReceiptInput {
    QString receipt_date;  // as typed, dd/mm/yyyy
    std::optional<qint64> bank_account_id;
    double total = 0.0;
    // The invoices offered: none may be dated after the receipt.
    QVector<qint64> invoice_ids;
};

// The dialog's checks in order: the date, the bank account, the total, the period lock, then a
// receipt dated before one of the invoices.
std::optional<UserMessage> check_bulk_receipt(DatabaseService& db, const BulkReceiptInput& input);

struct ReceiptAllocation {
    qint64 invoice_id = 0;
    // The "Amount" cell as shown.
    QString amount_text;
};

struct BulkReceiptResult {
    int recorded = 0;
    // "Failed to record receipt for invoice {number}:\n{reason}", one per invoice that failed.
    QStringList failures;
};

// Records a receipt for each allocation with an amount above 0, each in one transaction: posts a
// draft or unposted invoice first (with a debtors account; a draft becomes "Invoiced"), then the
// receipt ("Bank Transfer", the invoice's currency, the stored rate of the receipt date), its
// journal as a single receipt writes it (`trade::write_settlement_journal`: Dr the bank at that rate, Cr
// debtors at the invoice's posting rate, the difference to the exchange account), its bank line
// ("Receipt {receipt number} - Invoice {invoice number}", nominal code the debtors account) with
// the account's running balances recomputed, and the invoice's status by the full status rule.
// An invoice in another currency than the bank account, dated after the receipt, or still to be
// posted with a date in a closed period, is refused; a failing invoice leaves nothing and the
// next goes on. `receipt_date` is "YYYY-MM-DD" and passed `check_bulk_receipt`.
BulkReceiptResult record_bulk_receipt(DatabaseService& db, const QString& receipt_date, qint64 bank_account_id,
                                      const QVector<ReceiptAllocation>& allocations);

struct PaymentOnAccountInput {
    qint64 customer_id = 0;
    qint64 bank_account_id = 0;
    QString date_text;    // dd/mm/yyyy
    QString amount_text;  // commas allowed
    QString reference;
    QString method;
    QString notes;
};

struct ReceiptWriteResult {
    bool ok = false;
    // The refusal when not ok.
    UserMessage refusal;
    qint64 receipt_id = 0;
    QString receipt_number;
    double amount = 0.0;
};

// A receipt of the customer tied to no invoice, in the home currency: refused for an amount that
// is no number or not above 0 ("Invalid Amount"), an unreadable date ("Invalid Date") or one in a
// closed period ("Period Locked"), or a bank account without a chart code. Writes, in one
// transaction, the receipt row (the amount to pennies), its journal ("Receipt {number} - On
// Account": Dr the bank, Cr debtors) and its bank line ("Receipt {number} - On Account", nominal
// code the debtors account), the account's running balances recomputed; `delete_receipt` takes
// them all. Database errors reach the caller.
ReceiptWriteResult record_payment_on_account(DatabaseService& db, const PaymentOnAccountInput& input);

struct GeneralReceiptInput {
    std::optional<qint64> customer_id;
    std::optional<qint64> invoice_id;
    QString date_text;  // dd/mm/yyyy
    double amount = 0.0;
    QString method;
    std::optional<qint64> bank_account_id;
    QString reference;
};

// The general receipt: refused without a customer, without a bank account, with an unreadable or
// closed date, or an amount not above 0. Writes the receipt row (home currency) and, for an
// invoice, its status by the settled form of the status rule, in one transaction.
ReceiptWriteResult add_receipt(DatabaseService& db, const GeneralReceiptInput& input);

// The customer's invoices a general receipt may be for: status not "Paid", newest first, with
// `id`, `invoice_number`, `invoice_date` and `total`.
Records receivable_invoices_of(DatabaseService& db, qint64 customer_id);

// Why the receipt may not be deleted: dated in a closed period. None when it may.
std::optional<UserMessage> receipt_deletion_refusal(DatabaseService& db, qint64 receipt_id);

struct ReceiptDeletion {
    bool deleted = false;
    // The invoice the receipt was for, and the "Receipt Deleted" description for its log.
    std::optional<qint64> invoice_id;
    QString activity_description;
};

// Deletes the receipt with its journals and bank lines (the bank accounts' running balances
// recomputed) and sets its invoice's status by the full status rule, in one transaction.
ReceiptDeletion delete_receipt(DatabaseService& db, qint64 receipt_id);

}  // namespace sales
