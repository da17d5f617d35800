#pragma once

#include "ledger/document_number_trials.h"

#include <QString>
#include <QVector>

class DatabaseService;

// What belongs to a customer receipt or a supplier payment besides its own row: its journals and
// its bank lines. Whoever deletes a receipt or payment deletes these with it, so the ledger and
// the bank register keep no money the documents no longer have. Matches keep the digit boundary
// of reference_match.h: RCP-00001 never takes the lines of RCP-000012.

// The journals whose reference is the document number itself, or begins with the prefix ("RCP"
// or "PAY") and a hyphen, or the prefix alone, followed by the document number: RCP-RCP-00012 as
// the sales ledger writes it, and RCPRCP-00012. Letter case ignored.
QVector<qint64> receipt_payment_journal_ids(DatabaseService& db, DocumentNumberKind kind, const QString& number);

// Deletes those journals, lines first; returns how many went. Writes in the caller's transaction.
int delete_receipt_payment_journals(DatabaseService& db, DocumentNumberKind kind, const QString& number);

// The bank lines, in any bank account, whose description names the document number.
struct NamedBankLine {
    qint64 id = 0;
    qint64 bank_account_id = 0;
    QString date;  // transaction_date
};
QVector<NamedBankLine> bank_lines_naming(DatabaseService& db, const QString& number);

// Deletes those lines and returns them: the caller recomputes the stored running balances of
// their accounts from their days on, in the same transaction.
QVector<NamedBankLine> delete_bank_lines_naming(DatabaseService& db, const QString& number);
