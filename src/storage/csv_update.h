#pragma once

#include "core/csv_columns.h"

#include <QString>
#include <QVariantList>
#include <QVector>

class DatabaseService;

// One stored column an import writes, and the column of the file its value is read from.
struct CsvField {
    // The table's column, from the import's own list: never a name read from a file.
    QString stored;
    // The import's name of the file's column (CsvColumn::name).
    QString read_from;
};

// How an import writes over a record the books already hold: only the stored columns whose
// column the file's header names. A file without "Email" leaves every stored e-mail as it is;
// one that names "Email" and leaves a cell empty writes what the empty cell reads as. Built once
// per file; a new record is still inserted with every field, an absent column giving what an
// empty cell gives.
class CsvUpdate {
public:
    // `also_set` ("updated_at = CURRENT_TIMESTAMP") is written on every update and `where`
    // ("code = ?") picks the record; both are the program's own text.
    CsvUpdate(const CsvColumns& file, const QString& table, const QVector<CsvField>& fields,
              const QString& also_set, const QString& where);

    // Writes one record: `values` one per field in the order of `fields` (the ones the file
    // lacks are passed over), `keys` the values of `where`'s marks.
    void execute(DatabaseService& db, const QVariantList& values, const QVariantList& keys) const;

private:
    QString sql_;
    // The positions in `fields` of those written.
    QVector<int> written_;
};
