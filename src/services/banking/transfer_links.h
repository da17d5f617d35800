#pragma once

#include "storage/sqlite_connection.h"

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

class DatabaseService;

// The two lines of an inter-bank transfer and its journal, found again from one of the lines as
// one. A transfer writes its journal's id on both its lines (`transfer_journal_id`); that link
// alone finds them. Lines written before it (an older book's) are matched by their day, exact
// text, signs and amounts, and never take a line or a journal that another transfer's link
// holds: a looser match would take the lines or the journal of another transfer of the same day.
namespace banking {

// A transfer's lines carry no nominal code, or 5001: their journal posts the movement.
bool is_interbank_nominal(const QVariant& nominal_code);

// What a line was (before an edit, or as stored).
struct BankLineKey {
    qint64 id = 0;
    qint64 bank_account_id = 0;
    QString date;  // "YYYY-MM-DD"
    QString description;
    double amount = 0.0;
};

BankLineKey bank_line_key(const Record& line);

// The chart code of a bank account, trimmed; empty when it has none or there is no such account.
QString bank_account_chart_code(DatabaseService& db, qint64 bank_account_id);

// What one piece of work (a bulk deletion) has already given to other lines: never found again.
struct TransferClaims {
    QSet<qint64> lines;
    QSet<qint64> journals;
};

struct TransferSides {
    std::optional<Record> other_side;
    std::optional<qint64> journal;
    // Found by the stored link rather than by matching.
    bool linked = false;
};

// The other side and the journal of the transfer the line is one side of.
// Linked (the line carries a journal id): the other line carrying it, and that journal while it
// exists. Otherwise, for a line of a non-zero amount:
//  - the journal: dated the line's day, described exactly as the line, with a line on the line's
//    bank code on its side (a debit for money in), carried by no line's link; one whose
//    reference begins "TRF-" first, then the one whose figure there is nearest the line's amount
//    in the home currency, then of journals alike the one in the line's place among its
//    account's lines alike, then the oldest;
//  - the other side: a line of another bank account, the same day and exact text, no nominal
//    code or 5001, the other sign and no link; one on the bank the journal pays into (or from)
//    first, then the one nearest the journal's figure there (without a journal, nearest the
//    line's own amount), then of lines alike the one in the line's place among its own.
// What `claims` holds is never taken by a match.
TransferSides find_transfer(DatabaseService& db, const BankLineKey& line, const TransferClaims& claims = {});

// Writes the journal's id on the lines, so that they are found as one from now on.
void link_transfer(DatabaseService& db, qint64 journal_id, const QVector<qint64>& line_ids);

}  // namespace banking
