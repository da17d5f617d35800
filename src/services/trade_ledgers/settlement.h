#pragma once

#include "ledger/document_number_trials.h"
#include "services/trade_ledgers/trade_ledger.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

class DatabaseService;
class ExchangeRateService;

// What settles a document: a customer's receipt, a payment to a supplier. The two are written
// alike (a row, a journal clearing the control account with the exchange difference, a bank line
// with the account's running balances recomputed); they differ in the direction of the money
// and in what marks their journals, which this description holds.
namespace trade {

struct Settlement {
    explicit Settlement(const TradeLedger& of) : ledger(of) {}

    const TradeLedger& ledger;
    // Receipts bring money in: Dr the bank, Cr the control account. Payments the other way.
    bool money_in = true;
    // Its journals' reference: the prefix and its number ("RCP-RCP-00001").
    QString journal_prefix;
    // Payment journals are marked as the system's own; receipt journals are not.
    bool system_journal = false;
    DocumentNumberKind number_kind = DocumentNumberKind::Receipt;
};
const Settlement& sales_settlement();
const Settlement& purchase_settlement();

// The payment methods the dialogs offer, in order.
inline const QStringList settlement_methods = {QStringLiteral("Bank Transfer"), QStringLiteral("Cash"),
                                               QStringLiteral("Cheque"), QStringLiteral("Card"),
                                               QStringLiteral("Other")};

// What the settlement dialog shows of the document it settles. Amounts in the document's currency.
struct SettlementDocument {
    QString currency;
    QString symbol;
    QString home_currency;
    bool foreign = false;
    double total = 0.0;
    // What is left to settle; never below 0.
    double outstanding = 0.0;
};

// Sets the document's currency, that currency's sign, the home currency and whether the two differ.
void set_settlement_currency(DatabaseService& db, SettlementDocument& document, const QString& currency);

// What is typed to settle one document, for a receipt and a payment alike.
struct SettlementEntry {
    std::optional<qint64> bank_account_id;
    QString date_text;  // dd/mm/yyyy
    double amount = 0.0;
    QString method;
    QString reference;
    // The rate field's text for a document outside the home currency.
    QString rate_text;
};

// A bank account money may be received into or paid from; `currency` the home currency when the
// account names none, `coa_code` trimmed and empty when it has none.
struct SettlementBankAccount {
    qint64 id = 0;
    QString name;
    QString account_number;
    QString bank_name;
    QString currency;
    QString coa_code;
};

// Every bank account, ordered by name.
QVector<SettlementBankAccount> load_settlement_bank_accounts(DatabaseService& db);

// The bank account a settlement posts through; none when there is no such account.
std::optional<SettlementBankAccount> load_settlement_bank(DatabaseService& db, qint64 bank_account_id);

// The running balance a new line of the bank account starts from: the stored balance of its
// latest line (latest date, then highest id) when there is one, else its opening balance.
double bank_line_starting_balance(DatabaseService& db, qint64 bank_account_id);

// What a settlement's bank line holds, in the bank account's currency, rounded to pennies: the
// amount itself when the bank keeps the document's currency, the home amount in a home-currency
// bank, else the home amount at the bank currency's rate on the date.
double settlement_bank_amount(DatabaseService& db, const QString& bank_currency, const QString& document_currency,
                              double amount, double home_amount, const QString& date);

// Adds the settlement's bank line of `amount` (in the bank's currency; in for a receipt, out for a
// payment), on the control account's nominal code (none when empty), and recomputes the
// account's running balances. Writes in the caller's transaction.
void insert_settlement_bank_line(DatabaseService& db, const Settlement& settlement, qint64 bank_account_id,
                                 const QString& date, const QString& description, double amount,
                                 const QString& control_account);

// The settlement journal "{prefix}{number}": the bank's chart code takes what moved in the home
// currency, the control account what it clears; the difference goes to the exchange account
// ("FX Gain on Receipt {number}" when the debit side is the larger, else "FX Loss ..."). Described
// "Receipt {number} - Invoice {document number}", or "Receipt {number} - On Account" without a
// document. Writes in the caller's transaction and returns the journal's id.
struct SettlementJournal {
    QString date;  // "YYYY-MM-DD"
    QString number;
    QString document_number;  // empty for money on account
    QString bank_code;
    QString control_account;
    QString exchange_account;  // needed only when the two amounts differ
    double bank_home_amount = 0.0;
    double control_amount = 0.0;
};
qint64 write_settlement_journal(DatabaseService& db, const Settlement& settlement, const SettlementJournal& journal);

// " [FX Gain: 5.00]" for a difference above 0, " [FX Loss: 5.00]" below; empty for none. What a
// settlement's bank line adds to its description.
QString exchange_difference_tag(double difference);

// "Receipt {number} recorded!\nBank transaction created.", then "\n\nFX Gain: {home amount}" (or
// "FX Loss") when there is a difference (above 0 a gain).
QString settlement_success_text(DatabaseService& db, const Settlement& settlement, const QString& number,
                                double difference);

// A rate as typed in a rate field (thousands separators allowed); none when it is empty, no
// number or not above 0.
std::optional<double> read_typed_rate(const QString& text);

// The rate proposed for settling a document in `currency` on `date`: the stored rate of that
// date, else the rate service's (fetched and stored), else `document_rate`.
double proposed_settlement_rate(DatabaseService& db, ExchangeRateService* rate_service, const QString& currency,
                                double document_rate, const QDate& date);

// A settlement's row. `exchange_rate` none leaves the column to its default.
struct SettlementRow {
    QString number;
    QVariant document_id;  // none for money on account
    QVariant party_id;
    QString date;  // "YYYY-MM-DD"
    double amount = 0.0;
    QVariant method;
    QVariant reference;
    QString currency;
    qint64 bank_account_id = 0;
    std::optional<double> exchange_rate;
    QVariant notes;
};
qint64 insert_settlement_row(DatabaseService& db, const Settlement& settlement, const SettlementRow& row);

// Deletes the settlement `id` with its journals and the bank lines naming its number (the bank
// accounts' running balances recomputed), then, when its document still exists, restates the
// document (its status and clearings) through `restate`, all in one transaction. Returns the
// document restated; none when there was none or no such settlement.
struct SettlementDeletion {
    bool found = false;
    std::optional<qint64> document_id;
};
SettlementDeletion delete_settlement(DatabaseService& db, const Settlement& settlement, qint64 id,
                                     const std::function<void(qint64 document_id)>& restate);

}  // namespace trade
