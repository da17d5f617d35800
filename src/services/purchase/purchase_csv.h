#pragma once

#include "services/trade_ledgers/trade_csv.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <optional>

class DatabaseService;

// The purchase lists' CSV exchange: one layout per list (suppliers, bills, purchase orders, debit
// notes), shared by the export, the import and the sample file, and the rules that read a file's
// rows back into suppliers and documents. Columns are found by the names of the file's header
// row (csv_columns.h).
namespace purchase {

inline const QStringList supplier_csv_headers = {QStringLiteral("Code"),  QStringLiteral("Name"),
                                                 QStringLiteral("Contact"), QStringLiteral("Email"),
                                                 QStringLiteral("Phone"), QStringLiteral("Currency")};
inline const QStringList bill_csv_headers = {QStringLiteral("Bill #"),   QStringLiteral("Supplier"),
                                             QStringLiteral("Date"),     QStringLiteral("Due Date"),
                                             QStringLiteral("Total"),    QStringLiteral("Balance"),
                                             QStringLiteral("Status"),   QStringLiteral("Currency"),
                                             QStringLiteral("Reference")};
inline const QStringList purchase_order_csv_headers = {QStringLiteral("PO #"), QStringLiteral("Supplier"),
                                                       QStringLiteral("Date"), QStringLiteral("Expected Date"),
                                                       QStringLiteral("Total"), QStringLiteral("Status")};
inline const QStringList debit_note_csv_headers = {QStringLiteral("Debit Note #"), QStringLiteral("Bill #"),
                                                   QStringLiteral("Supplier"),     QStringLiteral("Date"),
                                                   QStringLiteral("Total"),        QStringLiteral("Status")};

// The supplier a cell names: "CODE - Name" by code (exactly), then the whole cell as a name, then
// the part after " - " as a name. None for an empty cell or when there is none.
std::optional<qint64> _resolve_supplier_from_csv(DatabaseService& db, const QString& cell);

// The account of an imported document's line: the first chart row, in stored order, whose name
// holds "Suspense", or "Expense" but not "Creditors"; "2045" when there is none.
QString default_import_expense_account(DatabaseService& db);

// Every supplier ordered by name, the currency the home currency's code when empty.
QVector<QVariantList> supplier_export_rows(DatabaseService& db);
// The ticked bills, newest bill date first, then by number; the balance less every payment of
// the bill and every counted debit note.
QVector<QVariantList> bill_export_rows(DatabaseService& db, const QSet<qint64>& bill_ids);

// Suppliers (trade::import_parties): an existing code (compared exactly) is updated in the columns
// the file names, a new one inserted.
trade::CsvImportResult import_suppliers(DatabaseService& db, const QStringList& headers,
                                        const QVector<QStringList>& rows, const ImportProgress& progress = {});

enum class PurchaseCsvKind { Bill, PurchaseOrder, DebitNote };

// Imports document rows, their columns found by the header row: the first five columns of the
// layout are needed (a row that does not reach them all is passed over), Currency and Reference
// of bills and Status of orders and notes read as empty cells when the file lacks them; a file
// lacking a needed column or naming one twice is refused as a whole (`refusal`). Each row goes in
// with its one "Imported from CSV" line in one
// transaction, a bill with its journal. A debit note whose status counts is stored as a draft and
// applied to its bill by the debit-note service; when that is refused the row fails "could not be
// applied: {reason}" and nothing of it stays. A rejected row adds "Row {file line}: {reason}" and the
// next row follows; rows too short or without number, supplier or date are skipped uncounted.
// Numbers of at most 50 characters, references of 255 and statuses of 50; a date more than a
// year after today is refused (not a due or expected date), and so is a debit note whose "Bill #"
// names no bill. The whole file goes in one transaction, and nothing when `progress` stops it.
trade::CsvImportResult import_documents(DatabaseService& db, PurchaseCsvKind kind, const QStringList& headers,
                                        const QVector<QStringList>& rows, const ImportProgress& progress = {});

trade::CsvSample supplier_csv_sample();
trade::CsvSample bill_csv_sample();
trade::CsvSample purchase_order_csv_sample();
trade::CsvSample debit_note_csv_sample();

}  // namespace purchase
