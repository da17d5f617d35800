#pragma once

#include <QString>

class DatabaseService;

// Chart-of-accounts codes of the Bank & Cash range (5000-5499) as banking hands them out.
// 5000 is the bank control account and 5001 the Interbank Transfers account through which
// transfers post, so neither is ever a bank account's own code: the first free code from 5002 up.
namespace bank_codes {

inline const QString bank_and_cash_category = QStringLiteral("Bank & Cash");
inline const QString interbank_transfers_code = QStringLiteral("5001");
inline const QString control_account_name = QStringLiteral("Bank and Cash (Control a/c)");
inline const QString preferred_control_code = QStringLiteral("5490");
inline const QString no_free_code_text = QStringLiteral("No free Bank & Cash code is left (5002-5499).");

}  // namespace bank_codes

// The lowest code from 5002 to 5499 that no chart account has (codes that are digits only are
// counted); empty when every one is taken. Reads only.
QString get_next_available_bank_code(DatabaseService& db);

// Inserts the chart account of a bank code (the given name, "Asset", "Bank & Cash", active,
// unlocked) when the chart has no account with that code; an existing one is left as it is.
// Returns the code. Commits unless a TransactionScope is open.
QString create_or_get_bank_coa(DatabaseService& db, const QString& bank_account_name, const QString& coa_code);

// "5001", after creating the system account "Interbank Transfers" when the chart lacks it.
QString get_or_create_interbank_transfers_account(DatabaseService& db);

// The code of "Bank and Cash (Control a/c)" in the Bank & Cash category; when there is none it
// is created on 5490, or on the next free bank code when 5490 is taken. Throws
// std::runtime_error with bank_codes::no_free_code_text when no code is left.
QString get_or_create_control_account(DatabaseService& db);
