#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DatabaseService;

// Demo dataset snapshots: the rows of the 22 business tables and the company row as one JSON
// object, table name to an array of row objects (every column, `id` included). The admin page's
// demo reset and the developer page's datasets share it.
namespace demo_snapshot {

// The business tables in the order an export writes them.
const QStringList& table_names();
// Children before the tables they refer to, and the reverse, for the import.
const QStringList& emptying_order();
const QStringList& insertion_order();

// The open database's business tables and its newest company row (`logo_data` as Base64 text).
// A table that cannot be read gives an empty array and a console warning.
QJsonObject export_demo_data(DatabaseService& db);

// The stored snapshot text as an object; none, with the parser's reason, when it is not one.
std::optional<QJsonObject> parse_snapshot(const QString& text, QString* error = nullptr);

struct ImportResult {
    // The company row was written from the snapshot.
    bool company_restored = false;
    // Tables that could not be emptied or imported (each left empty), "company_settings" when
    // its row was refused, "bank account chart codes" when that repair failed, "transfer links"
    // when the links could not be checked or written.
    QStringList failed;
};

// Replaces the business tables with the snapshot's rows, keeping their ids, then the company
// row, then gives every bank account a chart account, then keeps only the transfer links the
// journals prove, links the transfers of a snapshot saved before links and marks the book linked
// (ledger/transfer_linking.h). One transaction with a savepoint per table and step: a table
// that fails is left empty and the others go on. Keys that are not columns of
// the open database's table fail that table before any of its rows is written. `after_table`
// runs after each table (the reset keeps the window painted there).
ImportResult import_demo_data(DatabaseService& db, const QJsonObject& snapshot,
                              const std::function<void()>& after_table = {});

// How an import came out, for the box that ends a restore.
struct RestoreCheck {
    // The company row came back and holds a year end; otherwise a restart is advised.
    bool settings_restored = false;
    // "\n\nTables not restored: …", or empty when every table came back.
    QString not_restored;
};
RestoreCheck check_restore(DatabaseService& db, const ImportResult& imported);

}  // namespace demo_snapshot
