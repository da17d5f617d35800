#pragma once

#include "storage/sqlite_connection.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <optional>

class DatabaseService;

// The sales lists' CSV exchange: one layout per list (customers, invoices, estimates, credit
// notes), shared by the export, the import and the sample file, and the rules that read a file's
// cells back into documents.
namespace sales {

inline const QStringList customer_csv_headers = {QStringLiteral("Code"),         QStringLiteral("Name"),
                                                 QStringLiteral("Contact"),      QStringLiteral("Email"),
                                                 QStringLiteral("Phone"),        QStringLiteral("Credit Limit"),
                                                 QStringLiteral("Currency")};
inline const QStringList invoice_csv_headers = {
    QStringLiteral("Invoice #"), QStringLiteral("Customer"), QStringLiteral("Date"),
    QStringLiteral("Due Date"),  QStringLiteral("Total"),    QStringLiteral("Balance"),
    QStringLiteral("Status"),    QStringLiteral("Currency"), QStringLiteral("Reference")};
inline const QStringList estimate_csv_headers = {QStringLiteral("Estimate #"), QStringLiteral("Customer"),
                                                 QStringLiteral("Date"),       QStringLiteral("Expiry Date"),
                                                 QStringLiteral("Total"),      QStringLiteral("Status"),
                                                 QStringLiteral("Currency")};
inline const QStringList credit_note_csv_headers = {QStringLiteral("Credit Note #"), QStringLiteral("Invoice #"),
                                                    QStringLiteral("Customer"),      QStringLiteral("Date"),
                                                    QStringLiteral("Total"),         QStringLiteral("Status"),
                                                    QStringLiteral("Currency")};

// The position of the first header (lowered, trimmed) that holds a candidate name or is held by
// it, candidates tried in order; `fallback` when none matches. An empty header matches anything.
int _column_index(const QStringList& headers, const QStringList& names, int fallback);

// "YYYY-MM-DD" from a cell written day first (15/01/2026, 15-01-26, 1/1/2026) or year first
// (2026-01-15, 2026/1/5, with a time after it); none for anything else or an impossible date.
std::optional<QString> _parse_csv_date_to_iso(const QString& text);

// The customer a cell names: "CODE - Name" by code, then the whole cell as a name, then the part
// after " - " as a name; active or not. The message when there is none.
struct CsvCustomer {
    std::optional<qint64> id;
    QString error;
};
CsvCustomer _resolve_customer_from_csv(DatabaseService& db, const QString& cell);
// The same rule for the customers or the suppliers (`party_table` is one of the two names).
std::optional<qint64> resolve_party_from_csv(DatabaseService& db, const QString& party_table, const QString& cell);

// A shown total as a plain two-decimal number ("£1,234.50" gives "1234.50"); kept as shown when
// it is no number once "£" and commas are gone ("$12.00"); "0.00" when blank.
QString _export_number(const QString& shown);
// A shown dd/mm/yyyy date as "YYYY-MM-DD"; kept as shown when it is no date; empty stays empty.
QString _export_date_iso(const QString& shown);

// The currency of an imported document: the code upper-cased when `currencies` holds it, else
// "GBP" (also for an empty cell).
QString import_currency(DatabaseService& db, const QString& cell);
// The account of an imported document's line: the first chart row of category "Income" or whose
// name holds "Sales"; "4000" when there is none.
QString default_import_income_account(DatabaseService& db);

// Export rows. Customers: the active ones (every one with `include_inactive`) ordered by name.
QVector<QVariantList> customer_export_rows(DatabaseService& db, bool include_inactive = false);
// The ticked invoices newest first, then by number; the balance less every receipt and every
// counted credit note, each sum taken once.
QVector<QVariantList> invoice_export_rows(DatabaseService& db, const QSet<qint64>& invoice_ids);

enum class CsvDocumentKind { Invoice, Estimate, CreditNote };

struct CsvImportResult {
    int imported = 0;
    QStringList errors;
};

// Imports the rows of a file read with its header row. Each document goes in with its one line
// "Imported from CSV" in one transaction; a rejected row adds its message and the next follows.
CsvImportResult import_documents(DatabaseService& db, CsvDocumentKind kind, const QStringList& headers,
                                 const QVector<QStringList>& rows);
// Customers by position: an existing code is updated, a new one inserted. A row is refused as the
// customer dialog refuses it (no code or name, a negative credit limit), and so is every row of a
// code that stands on more than one row; blank rows are passed over. Errors are "Row {line}: ...".
CsvImportResult import_customers(DatabaseService& db, const QVector<QStringList>& rows);

// "Imported {n} {noun}(s)." and, when rows failed, the count of errors with the first five
// messages and "... and {n} more.".
QString import_summary_text(const CsvImportResult& result, const QString& noun);

// The sample file of a list: its name and two rows.
struct CsvSample {
    QString file_name;
    QStringList headers;
    QVector<QVariantList> rows;
};
CsvSample customer_csv_sample();
CsvSample invoice_csv_sample();
CsvSample estimate_csv_sample();
CsvSample credit_note_csv_sample();

}  // namespace sales
