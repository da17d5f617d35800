#pragma once

#include "documents/user_interaction.h"
#include "ledger/journal_lines.h"
#include "services/banking/transfer_links.h"
#include "storage/sqlite_connection.h"

#include <QSet>
#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// Saving a bank line from the transaction dialog: a new line, or an edit with what hangs on the
// line. An edit carries its change to the customer receipt or supplier payment the line belongs
// to (the document's amount, its invoice's or bill's status, its journal and dates, and what
// clears the invoice or bill set against the new amount), to the other line and the journal of an
// inter-bank transfer, and to the "BT-" journals of older data. A receipt's or payment's line
// keeps its nominal code: another would move the money off debtors (creditors) while the document
// went on settling its invoice (bill).
//
// The save runs in two steps so that the dialog can ask between them: `plan_bank_transaction`
// reads everything and refuses what may not be saved; `save_bank_transaction` writes the plan in
// one transaction, so a failure anywhere leaves nothing written.
namespace banking {

struct BankTransactionInput {
    qint64 bank_account_id = 0;
    // Every column of the edited line's row; none for a new line.
    std::optional<Record> original;
    QString date_text;  // as typed, dd/mm/yyyy
    QString description;
    double amount = 0.0;  // as typed, 0 or more
    bool money_in = true;
    // The code chosen in the nominal list; empty when nothing is chosen.
    QString chosen_code;
    QString attachment_path;
};

// The receipt or payment a line names, with what its save writes.
struct LinkedDocumentChange {
    qint64 id = 0;
    QString number;
    QString document_date;  // the receipt's or payment's own date
    std::optional<qint64> invoice_or_bill_id;
    QVector<qint64> journal_ids;
    // The lines that replace each journal's lines; empty when the journals stay as they are.
    QVector<JournalLine> journal_lines;
};

struct BankTransactionPlan {
    // Why nothing may be saved; none when the plan may be written.
    std::optional<UserMessage> refusal;
    // The "Linked Transaction Warning" question to ask before saving; empty when none.
    QString confirmation;

    bool is_edit = false;
    qint64 id = 0;
    qint64 bank_account_id = 0;
    QString date;  // "YYYY-MM-DD"
    QString description;
    double amount = 0.0;  // signed
    QString nominal_code;
    QString attachment_path;

    QString old_date;
    QString old_description;
    double old_amount = 0.0;
    bool date_changed = false;
    bool description_changed = false;
    bool amount_changed = false;
    bool nominal_changed = false;
    // The edited line was one side of a transfer (no nominal code, or 5001).
    bool interbank = false;
    // Such a line without the link to its transfer, or with one the rule does not trust: it
    // changes alone, and the answer says so.
    bool unlinked_transfer = false;
    // The journal its link names when it carries one that is not followed.
    std::optional<UnfollowedLink> unfollowed;
    std::optional<Record> other_side;
    std::optional<qint64> transfer_journal;

    std::optional<LinkedDocumentChange> receipt;
    std::optional<LinkedDocumentChange> payment;
};

// The text of the "Linked Transaction Warning" for a line of a receipt (else a payment).
QString linked_transaction_question(const QString& kind, const QString& number, double old_amount, double new_amount);

// Reads the account, the line and what hangs on it, and settles every account the save needs.
// Database errors reach the caller.
BankTransactionPlan plan_bank_transaction(DatabaseService& db, const BankTransactionInput& input);

// "Transaction added!" / "Transaction updated!", or the failure.
struct BankTransactionOutcome : ShownResult {
    qint64 id = 0;
    // Every bank account whose lines changed.
    QSet<qint64> accounts;
};

// Writes a plan without refusal, in one transaction, and recomputes the stored running balances
// of every account touched. Never throws: a failure rolls everything back and says so.
BankTransactionOutcome save_bank_transaction(DatabaseService& db, const BankTransactionPlan& plan);

}  // namespace banking
