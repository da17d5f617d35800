#pragma once

#include "documents/user_interaction.h"
#include "services/banking/transfer_links.h"
#include "storage/sqlite_connection.h"

#include <QSet>
#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// Deleting bank lines with what hangs on them: the customer receipt or supplier payment a line
// belongs to (the document, its journals and its invoice's or bill's status), and the other line
// and the journal of an inter-bank transfer. One call reads what each line carries, for the
// question; another deletes it all in one transaction.
namespace banking {

// A receipt or payment a line belongs to.
struct LinkedBankDocument {
    qint64 id = 0;
    QString number;
    QString date;
    double amount = 0.0;
    QString currency;
    // The invoice or bill, when it exists.
    std::optional<qint64> document_id;
    QString document_number;
    QString party_code;
    QString party_name;
    // "C001 - Acme", or whichever of the two is known.
    QString party_label() const;
};

struct LineDeletion {
    qint64 id = 0;
    qint64 bank_account_id = 0;
    QString date;
    QString description;
    double amount = 0.0;
    std::optional<LinkedBankDocument> receipt;
    std::optional<LinkedBankDocument> payment;
    std::optional<Record> other_side;
    std::optional<qint64> transfer_journal;
    // An inter-bank line without a link to a transfer, or with one the rule does not trust: it
    // goes alone, and the question and the answer say so.
    bool unlinked_transfer = false;
    // The journal its link names when it carries one that is not followed.
    std::optional<UnfollowedLink> unfollowed;
};

struct BankDeletionPlan {
    // Why nothing may be deleted; none when the plan may be carried out.
    std::optional<UserMessage> refusal;
    QVector<LineDeletion> lines;
    // The number of lines asked for.
    int asked = 0;
};

// Reads the lines and what each carries: a receipt (payment) by the number in its description
// (exact trials), else one of the line's account, day and amount when the line is money in (out)
// and begins "Receipt " ("Payment "); for an inter-bank line its other side and its journal by
// its link, none without one or with one the rule does not trust.
// Refused: a line that is gone ("Transaction not found."), or a line, other side or document dated
// in a closed period. Database errors reach the caller.
BankDeletionPlan plan_bank_deletion(DatabaseService& db, const QVector<qint64>& ids);

// "Delete Transaction": the question for one line.
QString single_deletion_question(const LineDeletion& line);
// "Delete Transactions": the question for ticked lines.
QString bulk_deletion_question(const BankDeletionPlan& plan);

// "Transaction deleted!" and what went with it, or the failure.
struct BankDeletionOutcome : ShownResult {
    int lines_deleted = 0;
    int receipts = 0;
    int payments = 0;
    int transfer_journals = 0;
    // Inter-bank lines deleted without a link, or without following the one they carry: whatever
    // else was theirs stays.
    int unlinked_transfers = 0;
    // Of those, the lines whose link was not followed.
    int unfollowed_links = 0;
    // Every bank account that lost lines; their stored running balances were recomputed.
    QSet<qint64> accounts;
};

// Deletes every line of the plan with what it carries, in one transaction: per line the invoice's
// activity entry, the receipt or payment with its journals and the invoice's or bill's status,
// the other side and the transfer journal; then the lines, and the stored running balances of
// every account touched. Never throws: a failure rolls back and says "Failed to delete
// transaction:" ("transactions:" when `bulk`).
BankDeletionOutcome delete_bank_lines(DatabaseService& db, const BankDeletionPlan& plan, bool bulk);

}  // namespace banking
