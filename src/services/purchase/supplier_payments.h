#pragma once

#include "documents/user_interaction.h"
#include "services/trade_ledgers/settlement.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DatabaseService;
class ExchangeRateService;

// Money paid to suppliers: against one bill (with the exchange difference of a foreign bill) and
// on account. A payment's row, its "PAY-{number}" journal, its bank line (with the account's
// running balances recomputed) and the bill's status are written in one transaction: a refusal
// or a failure leaves the book as it was.
namespace purchase {

inline const QString payment_period_locked_text = QStringLiteral(
    "Payment date falls in a locked period.\n\n"
    "Transactions dated on or before the year-end closing date cannot be created.\n"
    "Only Accountant YE Journal entries are allowed in locked periods.");

// What the payment dialog shows of a bill. Amounts in the bill's currency.
// The currency is the bill's, else the supplier's, else "GBP".
struct BillPaymentContext : trade::SettlementDocument {
    qint64 bill_id = 0;
    QString bill_number;
    qint64 supplier_id = 0;  // 0 when the bill names none
    QString supplier_name;
    QString bill_date;
    // Total less payments and counted debit notes, rounded; `outstanding` is the same never below 0.
    double open_balance = 0.0;
    // The rate the bill journal posted at: what a payment clears the creditors account at.
    double bill_rate = 1.0;
};

// Throws DatabaseError when there is no such bill.
BillPaymentContext load_bill_payment_context(DatabaseService& db, qint64 bill_id);

// "No Outstanding Balance" when the bill has 0.01 or less left to pay: no dialog opens.
std::optional<UserMessage> bill_payment_refusal(const BillPaymentContext& bill);

// The rate the dialog proposes for a foreign bill paid on `date`: the stored rate on or before
// it, else the rate service's (which stores what it fetches), else the bill rate.
double proposed_payment_rate(DatabaseService& db, ExchangeRateService* rate_service, const BillPaymentContext& bill,
                             const QDate& date);

// The rate field as typed (thousands separators allowed); the bill rate when it is empty, no
// number or not above 0, and always for a home-currency bill.
double payment_rate_from_text(const BillPaymentContext& bill, const QString& rate_text);

// The rates and home-currency figures of one payment. Each conversion is rounded to pennies and
// the difference is what lies between them, so the journal balances to the penny.
struct PaymentFigures {
    double bill_rate = 1.0;
    double payment_rate = 1.0;
    double creditors_amount = 0.0;  // what the amount takes off the bill's balance at the bill rate
    double bank_home_amount = 0.0;  // amount x payment rate
    // Above 0 a gain (less left the bank than the bill was booked at), below 0 a loss.
    double difference = 0.0;
};
PaymentFigures payment_figures(const BillPaymentContext& bill, double amount, double payment_rate);

// `rate_text` is ignored for a home-currency bill.
struct BillPaymentInput : trade::SettlementEntry {
    qint64 bill_id = 0;
    QString user_name;  // who the activity log names
};

struct PaymentOutcome {
    bool ok = false;
    // The refusal or failure when not ok, as the page shows it.
    UserMessage message;
    qint64 payment_id = 0;
    QString payment_number;
    QString payment_date;  // "YYYY-MM-DD"
    double amount = 0.0;
    PaymentFigures figures;
    bool journal_written = false;
    // The status stored when the payment settled the bill.
    std::optional<QString> status;
    // "Payment {number} recorded!" and what follows it in the success box.
    QString success_text;
};

// Records a payment against the bill. Refused before anything is written, in this order: an
// amount not above 0, no bank account, an unreadable date, a closed date, a bank account
// without a chart code, an exchange difference with no account to take it. Then, in one
// transaction: the payment row ("Database Error" when it fails), the journal (with a creditors
// account), the bank line, the activity rows and the status by the full bill status rule (a
// settled status dated on the payment date), with what clears the bill set against it; any later
// failure gives "Failed to record payment:" and nothing stays.
PaymentOutcome record_bill_payment(DatabaseService& db, const BillPaymentInput& input);

// A payment to the supplier tied to no bill, in the supplier's currency.
struct PrepaymentInput {
    qint64 supplier_id = 0;
    std::optional<qint64> bank_account_id;
    QString date_text;  // dd/mm/yyyy
    double amount = 0.0;
    QString reference;
    QString method;
    QString notes;
};

// The supplier's currency ("GBP" when it has none) and its sign: the amount field's prefix.
struct SupplierCurrency {
    QString currency;
    QString symbol;
};
SupplierCurrency supplier_payment_currency(DatabaseService& db, qint64 supplier_id);

// Records a payment on account like a bill payment, at the supplier currency's rate on the date
// (stored, else fetched through `rate_service`, else 1.0): the row with the note, the journal
// "Payment {number} - On Account" (Dr creditors, Cr the bank's chart code) and the bank line, in
// one transaction. Refused for an amount not above 0, an unreadable or closed date, no bank
// account or one without a chart code.
PaymentOutcome record_prepayment(DatabaseService& db, ExchangeRateService* rate_service, const PrepaymentInput& input);

// Deletes a payment with its journals and its bank lines (the bank accounts' running balances
// recomputed), then sets its bill's status by the full rule with what clears it set again, in the
// caller's transaction. Nothing happens when there is no such payment.
void delete_payment(DatabaseService& db, qint64 payment_id);

}  // namespace purchase
