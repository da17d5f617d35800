#pragma once

#include "storage/sqlite_connection.h"

#include <QString>
#include <QVariant>

#include <optional>

class DatabaseService;

// The two lines of an inter-bank transfer and its journal, found again from one of the lines.
// Matches are exact: a looser match ("contains", the first characters) would take the lines or
// the journal of another transfer of the same day.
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

// The other side: a line of another bank account with the same date, exactly the same
// description, no nominal code or 5001, and an amount of the other sign; the lowest id first.
std::optional<Record> find_transfer_other_side(DatabaseService& db, const BankLineKey& line);

// The transfer journal: dated the line's date, described exactly as the line, with a line on
// `bank_code` and, when given, one on `other_code` (an empty code asks for nothing); journals
// whose reference begins "TRF-" first, then the newest.
std::optional<qint64> find_transfer_journal(DatabaseService& db, const BankLineKey& line, const QString& bank_code,
                                            const QString& other_code = QString());

}  // namespace banking
