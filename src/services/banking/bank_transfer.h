#pragma once

#include "documents/user_interaction.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;
class ExchangeRateService;

// An inter-bank transfer: a line on each of the two accounts (nominal 5001) and one journal in
// the home currency (Dr the receiving bank, Dr bank charges, Cr the sending bank), whose id both
// lines carry, written in one transaction. Each bank posts what its own register shows (a home-currency account exactly,
// a foreign one at its currency's rate of the day); across currencies the exchange account takes
// what the typed rate and the day's rates leave between them. What arrives is rounded to pennies.
namespace banking {

struct TransferAccount {
    qint64 id = 0;
    QString name;
    QString account_number;
    QString currency;  // "GBP" when the account has none
    QString shown() const { return name + QStringLiteral(" (") + currency + QLatin1Char(')'); }
};

// Every bank account, by name.
QVector<TransferAccount> load_transfer_accounts(DatabaseService& db);

// "Insufficient Accounts" when fewer than two accounts can take part.
std::optional<UserMessage> transfer_refusal(const QVector<TransferAccount>& accounts);

// To-currency units per From-currency unit from the newest stored rates of each currency,
// whatever their date; the home currency counts 1.0. None when a rate is missing or zero.
std::optional<double> get_exchange_rate(DatabaseService& db, const QString& from_currency, const QString& to_currency);

// The rate the dialog proposes on `date`: from the rate service (the stored rate on or before
// the date, else fetched and stored), else the cross rate of get_exchange_rate.
std::optional<double> suggested_transfer_rate(DatabaseService& db, ExchangeRateService* rate_service,
                                              const QString& from_currency, const QString& to_currency,
                                              const QDate& date);

struct TransferInput {
    std::optional<qint64> from_account;
    std::optional<qint64> to_account;
    QString date_text;  // dd/mm/yyyy
    double amount = 0.0;
    double charges = 0.0;
    QString rate_text;  // To units per From unit; read only across currencies
    QString description;
    QString reference;
};

// The refusal or failure, or "Interbank transfer completed successfully!" and its lines.
struct TransferOutcome : ShownResult {
    QString reference;
    qint64 journal_id = 0;
};

// The journal reference: what was typed, with "TRF-" before it unless it is there already, or
// "TRF-" and the time of saving (yyyyMMddHHmmss) when nothing was typed; "-2", "-3", ... after
// it while another journal has it.
QString transfer_reference(DatabaseService& db, const QString& typed);

// Checks the input in the dialog's order, then writes the transfer. Never throws: a write that
// fails rolls back and says "Failed to process transfer:".
TransferOutcome make_transfer(DatabaseService& db, const TransferInput& input);

}  // namespace banking
