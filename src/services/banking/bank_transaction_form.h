#pragma once

#include "services/banking/bank_selection.h"

#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// What the bank transaction dialog shows besides the line itself: the account it is on, the
// nominal accounts it offers and the exchange-rate note of a line.
namespace banking {

struct BankAccountHeader {
    QString name;
    QString account_number;
    QString bank_name;
    // The account's currency; the home currency when it has none.
    QString currency;
};

// None when there is no such account.
std::optional<BankAccountHeader> load_bank_account_header(DatabaseService& db, qint64 bank_account_id);

// The nominal accounts a bank line may take, by code: the active accounts outside the two
// depreciation categories, less the control accounts (5000, 5500, 6000 and the like), which
// take no manual postings. The bank accounts' own codes and 5001 are offered like any other.
QVector<NominalAccount> offered_nominal_accounts(DatabaseService& db);

// The note under the nominal list of an edited line: the rate written into the description
// ("[Rate: 0.79]") on a bank account outside the home currency, else the stored rate of the
// receipt or payment the description names; empty when there is none to show.
QString exchange_rate_note(DatabaseService& db, const QString& bank_currency, const QString& description);

}  // namespace banking
