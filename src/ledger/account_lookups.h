#pragma once

#include <QString>

class DatabaseService;

// The accounts the ledgers find by name or by a fixed code. "Stored order" is the order in
// which the accounts were added to the chart; inactive accounts count too.

// The first account whose name contains "Trade Debtors" or "Accounts Receivable" (letter case
// ignored); empty when there is none, and then no posting that needs it is written.
QString find_debtors_account(DatabaseService& db);

// The first account whose name contains "Trade Creditors" or "Accounts Payable".
QString find_creditors_account(DatabaseService& db);

// The foreign-exchange gain and loss account: the first account whose code is 2044 or whose
// name contains "Foreign Exchange" or "FX" (letter case ignored); "2044" when there is none.
QString find_fx_account(DatabaseService& db);

// The account that takes the exchange difference realised when a receipt or payment clears a
// foreign document at another rate than it was posted at: 2044 when the chart has it, else the
// first active account named like "foreign ... exchange", "fx ... gain" or "currency ... gain"
// (letter case ignored); empty when there is none, and then such a difference must not be posted.
// Not the year-end closing's lookup (find_fx_account), which always gives a code.
QString find_realised_exchange_account(DatabaseService& db);

// The lowest code, in text order, of the accounts whose code is 7001 or whose name contains
// "Retained Earnings"; "7001" when there is none.
QString find_retained_earnings_account(DatabaseService& db);

// A control account takes no manual postings: the type contains "CONTROL", or the code reads as
// 5000, 5500 or 6000, or the name names a trade debtors/creditors/receivables/payables, sales or
// purchase ledger or control account. An empty code, or one not in the chart, is not one.
bool is_control_account(DatabaseService& db, const QString& account_code);
// The same rule on an account already read from the chart.
bool is_control_account(const QString& account_code, const QString& name, const QString& type);
