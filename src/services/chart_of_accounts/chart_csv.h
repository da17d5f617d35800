#pragma once

#include "core/import_checks.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"

#include <QString>
#include <QStringList>
#include <QVector>

class DatabaseService;

// The chart of accounts as a table of seven columns: the CSV file, the PDF and the print.
namespace chart_of_accounts {

// "Code", "Name", "Type", "Parent Code", "Category", "Active", "Locked".
const QStringList& chart_csv_headers();

// One row per account in code order, flags as "Yes" or "No"; empty when there are none.
TableRows chart_export_rows(DatabaseService& db);

// The three rows of the sample file, and its suggested name.
TableRows chart_sample_rows();
QString chart_sample_file_name();

// The words of the Active and Locked cells: "yes", "true", "1", "y" and "active" (or
// "locked"), any letter case, set the flag; an empty Active cell means active.
bool read_active_cell(const QString& cell);
bool read_locked_cell(const QString& cell);

struct ChartImportResult {
    int imported = 0;
    int skipped = 0;
    QStringList errors;
    // The user stopped the import: nothing was written.
    bool cancelled = false;
    // Why no row was read (the header row lacks Code or Name, or names a column twice): nothing
    // was written.
    QString refusal{};
};

// Reads the data rows, their columns found by the names of the header row (Code and Name needed),
// and writes each at once: an account of the row's code is updated in the columns the file names
// (keeping its own type, parent, category and flags where the file has no column for them), any
// other inserted with the others read as empty cells. A bad row becomes one error line
// ("Row {n}: ...", the header being row 1) and the next row is read. Developer-locked accounts
// are never changed, nor the category of an account with postings in a closed period. Codes of
// at most 50 characters, names of 255 and types of 50. The whole file goes in one transaction,
// and nothing when `progress` stops it.
ChartImportResult import_chart_rows(DatabaseService& db, const QStringList& headers, const QVector<QStringList>& rows,
                                    const ImportProgress& progress = {});

// The summary of an import, in the box it is shown in: a report with more than 10 errors, a
// warning with some, else an information box; a refused file's "Import Error".
UserMessage chart_import_message(const ChartImportResult& result);

}  // namespace chart_of_accounts
