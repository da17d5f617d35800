#pragma once

#include "core/service_result.h"

#include <QString>
#include <QVector>

class DatabaseService;

// Adding, editing and deleting bank accounts. Each write runs in one TransactionScope: a
// refusal or a failure leaves nothing written.

struct BankAccountFields {
    QString name;
    QString account_number;
    QString bank_name;
    QString currency;  // three-letter code of a row of `currencies`
};

// `message` is the success text, or the reason of a refusal or failure (shown as "Error").
struct BankAccountOutcome : ServiceResult {
    qint64 account_id = 0;
    QString coa_code;
};

namespace bank_account_texts {
inline const QString empty_name = QStringLiteral("Account name cannot be empty.");
inline const QString currency_locked =
    QStringLiteral("The currency cannot be changed while the account has transactions.");
inline const QString not_found = QStringLiteral("The bank account no longer exists.");
}  // namespace bank_account_texts

// A new account with opening balance 0 on the next free Bank & Cash code, with its chart
// account under the account's name. Refused for an empty name or when no code is left.
BankAccountOutcome add_bank_account(DatabaseService& db, const BankAccountFields& fields);

// Stores the fields and renames the chart account of the account's stored code to the new name
// (a failed rename prints "Warning: Could not update CoA name for code ..." and the edit
// stands). The currency cannot change while the account has lines: the ledger would revalue
// every past line, closed periods included.
BankAccountOutcome update_bank_account(DatabaseService& db, qint64 account_id, const BankAccountFields& fields);

// What deleting an account would take: its number of lines and, of those, the ones that must
// not go with it (dated in a closed period, an inter-bank line with no nominal code or 5001, or a
// receipt's or payment's line, "Receipt ..."/"Payment ..."). `ok` when the account may go, else
// the refusal naming them.
struct AccountDeletionCheck : ServiceResult {
    int transaction_count = 0;
    int kept_count = 0;
};
AccountDeletionCheck check_account_deletion(DatabaseService& db, qint64 account_id);

// The question asked before deleting an account with `transaction_count` lines.
QString delete_account_question(int transaction_count);

// Deletes the account's lines and the account together, after the check above. Its chart
// account, journals and documents stay.
BankAccountOutcome delete_bank_account(DatabaseService& db, qint64 account_id);

struct CurrencyChoice {
    QString code;
    QString name;
};
// Every currency, by code, for the account dialog.
QVector<CurrencyChoice> list_currencies(DatabaseService& db);

// Maintenance. Adds the text column `coa_code` to `bank_accounts`; true also when it exists.
bool ensure_coa_code_column(DatabaseService& db);
// Gives every account without a code the next free bank code and its chart account; returns how
// many accounts got one. Errors are printed to the console and stop the run.
int auto_assign_missing_coa_codes(DatabaseService& db);
