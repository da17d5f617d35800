#pragma once

#include "services/trade_ledgers/trade_csv.h"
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

// Reading and writing the cells, shared with the purchase ledger (trade_csv.h).
using trade::_export_date_iso;
using trade::_export_number;
using trade::_parse_csv_date_to_iso;
using trade::import_summary_text;
using CsvImportResult = trade::CsvImportResult;
using CsvSample = trade::CsvSample;

// The customer a cell names: "CODE - Name" by code, then the whole cell as a name, then the part
// after " - " as a name; active or not. The message when there is none.
struct CsvCustomer {
    std::optional<qint64> id;
    QString error;
};
CsvCustomer _resolve_customer_from_csv(DatabaseService& db, const QString& cell);

// The currency of an imported document: the code upper-cased when it is among the codes `known`
// (the books' currencies, read once for a whole import), else "GBP" (also for an empty cell).
QString import_currency(const QSet<QString>& known, const QString& cell);
// The account of an imported document's line: the first chart row of category "Income" or whose
// name holds "Sales"; "4000" when there is none.
QString default_import_income_account(DatabaseService& db);

// Export rows. Customers: the active ones (every one with `include_inactive`) ordered by name.
QVector<QVariantList> customer_export_rows(DatabaseService& db, bool include_inactive = false);
// The ticked invoices newest first, then by number; the balance less every receipt and every
// counted credit note, each sum taken once.
QVector<QVariantList> invoice_export_rows(DatabaseService& db, const QSet<qint64>& invoice_ids);

enum class CsvDocumentKind { Invoice, Estimate, CreditNote };

// Imports the rows of a file read with its header row, whose names say where each column is: the
// first five columns of the layout are needed (a row that does not reach them all is passed
// over), the others read as empty cells when the file lacks them; a file lacking a needed column
// or naming one twice is refused as a whole (`refusal`). Each document goes in with its one line
// "Imported from CSV" in one transaction; a rejected row adds its message and the next follows.
// Numbers of at most 50 characters, references of 255, statuses of 50; a date more than a year
// after today is refused (not a due or expiry date), and so is a credit note whose "Invoice #"
// names no invoice. The whole file goes in one transaction, and nothing when `progress` stops it.
CsvImportResult import_documents(DatabaseService& db, CsvDocumentKind kind, const QStringList& headers,
                                 const QVector<QStringList>& rows, const ImportProgress& progress = {});
// Customers by their columns' names (trade::import_parties): an existing code is updated in the
// columns the file names, a new one inserted. A row is refused as the customer dialog refuses it (no code or name, a negative credit
// limit), and so is every row of a code that stands on more than one row; blank rows are passed
// over. Errors are "Row {line}: ...".
CsvImportResult import_customers(DatabaseService& db, const QStringList& headers, const QVector<QStringList>& rows,
                                 const ImportProgress& progress = {});

CsvSample customer_csv_sample();
CsvSample invoice_csv_sample();
CsvSample estimate_csv_sample();
CsvSample credit_note_csv_sample();

}  // namespace sales
