#pragma once

#include "documents/user_interaction.h"

#include <QString>
#include <QVector>

class DatabaseService;

// The developer tools' wipes of a database and the normalisation of its document numbers.
namespace data_maintenance {

// One line of a full wipe's summary: "• {label}: {value}".
struct WipeEntry {
    QString label;
    QString value;
};

// Empties every business table and puts the default chart of accounts and categories back, in
// one transaction: a failure throws DatabaseError and changes nothing. The chart reset is a
// savepoint of its own; when it fails the previous chart stays and its entry reads
// "Error: {error}".
QVector<WipeEntry> clear_all_data(DatabaseService& db);
QString wipe_summary_lines(const QVector<WipeEntry>& entries);

// Empties the documents, journals, bank lines and closings and sets every bank account's
// opening balance to 0, in one transaction; customers, suppliers, items and the chart stay.
void delete_financial_data(DatabaseService& db);
// The same on the live database file, opened for the purpose whatever mode is open.
void delete_live_financial_data();

struct NumberKind {
    QString key;
    QString table;
    QString column;
    QString prefix;
    int digits = 5;
};
const QVector<NumberKind>& number_kinds();

struct KindResult {
    QString key;
    int count = 0;
    QString error;  // "Error: …" when the kind failed (and changed nothing)
};
// Renumbers each kind's documents in id order (prefix and zero-padded position), one
// transaction per kind, taking the journals' references and the descriptions of journals,
// journal lines and bank lines along. A kind without documents is left out.
QVector<KindResult> normalize_document_numbers(DatabaseService& db);

// The box the normalisation ends with, and whether the ledger pages should reload.
struct NormalizeReport {
    UserMessage message;
    bool reload_pages = false;
};
NormalizeReport normalize_report(const QVector<KindResult>& results);

}  // namespace data_maintenance
