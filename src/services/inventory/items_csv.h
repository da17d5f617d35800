#pragma once

#include "core/import_checks.h"
#include "services/inventory/items.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

class DatabaseService;

// The item catalogue's CSV file: "Code", "Name", "Description", "Unit Price", "Account Code",
// UTF-8 without a byte-order mark. The import finds the columns by these names, in any order
// (compared as every import compares headers, csv_columns.h), and ignores others.
namespace inventory {

const QStringList& item_csv_headers();

// A file that could not be read or written, or is not UTF-8; the text says why.
class ItemFileError : public std::runtime_error {
public:
    explicit ItemFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Writes the active items of the kind, by code, to `path` (whole or not at all); returns how
// many. Throws ItemFileError.
int export_items_csv(DatabaseService& db, ItemKind kind, const QString& path);

struct ItemImportResult {
    int imported = 0;
    int updated = 0;
    QStringList errors;
    // The user stopped the import: nothing was written.
    bool cancelled = false;
    // Why no row was read (an empty file, or a header row without Code or Name, or naming a column
    // twice): nothing was written.
    QString refusal{};
};

// Reads the file into the kind's items, each row written at once: an item of the kind with the
// row's code (deleted or not) is overwritten in the columns the file names (keeping its own
// description, price or account where the file has no column for it) and made active again, any
// other code inserted, a column the file lacks read as an empty cell (a price of 0). A
// bad row becomes one error line ("Row {n}: ...", the header being row 1) and the next is read.
// A leading byte-order mark is dropped; a file that begins with UTF-16's is read as UTF-16. Codes
// of at most 50 characters, names of 255 and descriptions of 1,000. Throws ItemFileError, before
// anything is written, when the file cannot be read, is not UTF-8, holds NUL bytes or is beyond
// the limits of every import (csv_reader.h). The whole file goes in one transaction, and nothing
// when `progress` stops it.
ItemImportResult import_items_csv(DatabaseService& db, ItemKind kind, const QString& path,
                                  const ImportProgress& progress = {});

// "Import Results": the counts and the first 10 errors; a refused file's "Import Error".
UserMessage item_import_message(const ItemImportResult& result);

}  // namespace inventory
