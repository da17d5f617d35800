#pragma once

#include "storage/sqlite_connection.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

class DatabaseService;

// The two lines of an inter-bank transfer and its journal, found again from one of the lines as
// one. A transfer writes its journal's id on both its lines (`transfer_journal_id`), and the
// opening of a book links those an older version wrote without it
// (ledger/transfer_linking.h): that link alone finds them, where the journal proves it. A line
// without it, or with one its journal does not prove, has no other side and no journal that
// anything may take for its own.
namespace banking {

// A transfer's lines carry no nominal code, or 5001: their journal posts the movement.
bool is_interbank_nominal(const QVariant& nominal_code);

// The chart code of a bank account, trimmed; empty when it has none or there is no such account.
QString bank_account_chart_code(DatabaseService& db, qint64 bank_account_id);

// A link that is not followed: the journal it names, as the question and the answer name it.
struct UnfollowedLink {
    qint64 journal = 0;
    bool journal_exists = false;
    QString reference;
    QString date;  // "YYYY-MM-DD"
};

// "journal TRF-1 of 12/03/2025" ("a journal of 12/03/2025" without a reference); empty when it is
// gone.
QString shown_journal(const UnfollowedLink& link);

struct TransferSides {
    std::optional<Record> other_side;
    std::optional<qint64> journal;
    // The line carries a link, and the rule trusts it.
    bool linked = false;
    // The line carries a link the rule does not trust.
    std::optional<UnfollowedLink> unfollowed;
};

// The other side and the journal of the transfer the stored line is one side of, by its link, where
// the rule trusts it (transfer_linking::lines_trusted_with): the line of another bank account on
// the other side whose link it trusts too, and that journal. Nothing, and not `linked`, for a line
// without a link or with one the rule does not trust (then `unfollowed` names its journal).
TransferSides find_transfer(DatabaseService& db, qint64 line_id);

// Writes the journal's id on the lines, so that they are found as one from now on.
void link_transfer(DatabaseService& db, qint64 journal_id, const QVector<qint64>& line_ids);

}  // namespace banking
