#pragma once

#include "core/csv_columns.h"
#include "core/import_checks.h"
#include "documents/user_interaction.h"
#include "services/trade_ledgers/trade_ledger.h"

#include <QHash>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <optional>

class DatabaseService;

// What the CSV exchange of both ledgers shares: reading a file's cells, naming its party, storing
// an imported document's one line, the import loop and its summary, the export of ticked
// documents and of the parties. Each ledger keeps its own layouts, checks and texts.
namespace trade {

struct CsvImportResult {
    int imported = 0;
    QStringList errors;
    // The user stopped the import: nothing was written.
    bool cancelled = false;
    // Why no row was read (the header row lacks a column or names one twice): nothing was written.
    QString refusal{};
};

// The sample file of a list: its name and two rows.
struct CsvSample {
    QString file_name;
    QStringList headers;
    QVector<QVariantList> rows;
};

// The trimmed cell of `column`; empty past the row's end or for a negative column.
QString csv_cell(const QStringList& row, int column);

// A document list's CSV layout as its import reads it: the export's header row, whose first five
// columns every row must reach, and the optional columns read after them.
struct DocumentCsvLayout {
    QStringList headers;
    QString party;        // "Customer", "Supplier"
    QString second_date;  // "Due Date", "Expiry Date", "Expected Date"; empty for notes
    QString link;         // a note's "Invoice #" or "Bill #"; empty for the others
    QStringList optional;
};

// Where the columns of a document file stand, found by the names of its header row; -1 for an
// optional column the file lacks (read as an empty cell).
struct DocumentCsvColumns {
    CsvColumns file;
    int number = -1;
    int party = -1;
    int date = -1;
    int second_date = -1;
    int total = -1;
    int status = -1;
    int currency = -1;
    int reference = -1;
    int link = -1;
};

// The columns, or the refusal of a file lacking one of the first five or naming a column twice.
struct DocumentCsvHeader {
    DocumentCsvColumns columns;
    QString refusal;
};
DocumentCsvHeader read_document_csv_header(const QStringList& headers, const DocumentCsvLayout& layout);

// "YYYY-MM-DD" from a cell written day first (15/01/2026, 15-01-26, 1/1/2026) or year first
// (2026-01-15, 2026/1/5, with a time after it); none for anything else or an impossible date. A
// two-digit year is the year nearest today.
std::optional<QString> _parse_csv_date_to_iso(const QString& text);

// The customers or suppliers of a ledger by code and by name, read once for a whole import.
class PartyIndex {
public:
    PartyIndex(DatabaseService& db, const TradeLedger& ledger);
    // The party a cell names: "CODE - Name" by code, then the whole cell as a name, then the part
    // after " - " as a name; active or not, the first made of a code or name. None for an empty
    // cell or when there is none.
    std::optional<qint64> resolve(const QString& cell) const;

private:
    QHash<QString, qint64> by_code_;
    QHash<QString, qint64> by_name_;
};

// The same for one cell.
std::optional<qint64> resolve_party_from_csv(DatabaseService& db, const TradeLedger& ledger, const QString& cell);

// Whether a document of a table has a number, and whether it is deleted softly (the condition
// `deleted_condition` on its row): asked of the table's unique index of numbers row by row, so that
// an import into a table of many documents reads only the numbers it asks about, those it stored
// itself included.
class DocumentNumbers {
public:
    DocumentNumbers(DatabaseService& db, const DocumentTable& table, const QString& deleted_condition);
    // None when no document has the number; else whether it is deleted.
    std::optional<bool> deleted(const QString& number) const;

private:
    DatabaseService& db_;
    QString sql_;
};

// A shown total as a plain two-decimal number ("£1,234.50" gives "1234.50"); kept as shown when
// it is no number once "£" and commas are gone ("$12.00"); "0.00" when blank.
QString _export_number(const QString& shown);
// A shown dd/mm/yyyy date as "YYYY-MM-DD"; kept as shown when it is no date; empty stays empty.
QString _export_date_iso(const QString& shown);

// "Imported {n} {noun}(s)." and, when rows failed, the count of errors with the first five
// messages and "... and {n} more.".
QString import_summary_text(const CsvImportResult& result, const QString& noun);

// What became of one row of a file: stored, passed over, or refused with its message.
struct CsvRowOutcome {
    bool imported = false;
    QString error;
};
// Imports the rows one by one, `line` being the row's line in the file (the header is line 1),
// all in one transaction with a savepoint per row: an exception undoes and stops only its row,
// as "Row {line}: {error}". When `progress` asks to stop, nothing is written.
CsvImportResult import_csv_rows(DatabaseService& db, const QVector<QStringList>& rows,
                                const std::function<CsvRowOutcome(const QStringList& row, int line)>& import_row,
                                const ImportProgress& progress = {});

// The first cell of `cells` (a column's name and its text) longer than `limit` allows, as its
// error; empty when all fit.
QString first_overlong_cell(const QVector<std::pair<QString, QString>>& cells, int limit);

// The one line "Imported from CSV" of an imported document: quantity 1, the total as its price.
void insert_imported_line(DatabaseService& db, const DocumentTable& table, qint64 document_id, double total,
                          const QString& account_code);

// The customers' or suppliers' file: Code, Name, Contact, Email, Phone, then the credit limit
// where the ledger has one, and the currency (the export's header row, `headers`).
struct PartyCsvLayout {
    const TradeLedger& ledger;
    QStringList headers;
    bool credit_limit = false;
    // The currency a party is given when its cell is empty.
    QString empty_currency{};
    // Why the party dialog would refuse the code and name; none when it would not.
    std::optional<UserMessage> (*refusal)(const QString& code, const QString& name) = nullptr;
};

// Parties by their columns' names: Code and Name are needed. An existing code (compared exactly)
// is updated in the columns the file names, keeping what the books hold in the others; a new one
// is inserted, a column the file lacks read as an empty cell. A row
// without code or name is refused as the party dialog refuses it, and so is every row of a code
// that stands on more than one row, a negative or unreadable credit limit and an unknown
// currency; blank rows are passed over. Errors are "Row {line}: ...".
// Codes of at most 50 characters, names, contacts and e-mail addresses of 255, phones of 50.
CsvImportResult import_parties(DatabaseService& db, const PartyCsvLayout& layout, const QStringList& headers,
                               const QVector<QStringList>& rows, const ImportProgress& progress = {});

// The ticked documents newest first, then by number: number, "{code} - {name}" (empty when the
// party is gone), date, due date, total, the balance less every settlement and every counted
// note (each sum taken once), status, currency as `currency_shown` gives it, reference.
QVector<QVariantList> document_export_rows(DatabaseService& db, const TradeLedger& ledger,
                                           const QString& counted_note_condition, const QSet<qint64>& ids,
                                           const std::function<QString(const QString& stored)>& currency_shown);

}  // namespace trade
