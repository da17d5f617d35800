#pragma once

#include "core/import_checks.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

class DatabaseService;

// Journals as files: the journal CSV layout (export, sample, regular import), the accountant
// year-end layout (its export and import), the PDF table and the printout.
namespace journals {

// "Date", "Reference", "Description", "Account Code", "Account Name", "Line Description",
// "Debit", "Credit".
const QStringList& journal_csv_headers();
// "Journal Type", "Date", "Reference", "Description", "Account Code", "Debit", "Credit",
// "Line Description".
const QStringList& accountant_csv_headers();

// The journals of `ids`, newest first, one row per line (a journal without lines gives one row
// with empty account cells); stored dates and plain two-decimal amounts. `journal_count` gets
// how many of the ids were found.
TableRows journal_export_rows(DatabaseService& db, const QVector<qint64>& ids, int* journal_count = nullptr);
// Every journal in the same layout, for the printout.
TableRows all_journal_rows(DatabaseService& db);
// "Exported {n} journal entries with {m} lines.", singular forms for one.
QString export_summary(int journals, int lines);

// The PDF of the ticked journals: rows with dates as dd/mm/yyyy and amounts with the sign, and
// the title "{company}\nJournal Entries" with the period line when the dates read.
struct PdfTable {
    TableRows rows;
    QString title;
    int journals = 0;
};
PdfTable journal_pdf_table(DatabaseService& db, const QVector<qint64>& ids, const QString& currency_sign);

// The sample file's four rows and its proposed name.
TableRows journal_sample_rows();
QString journal_sample_file_name();

// Which import a file goes to: the first record's "Journal Type" names an accountant journal.
bool is_accountant_file(const QStringList& headers, const QVector<QStringList>& rows);

// The outcome of an import: the messages to show in order (the accountant import warns about a
// group at once), and whether the list should be reloaded.
struct ImportOutcome {
    QVector<UserMessage> messages;
    int imported = 0;
    // The user stopped the import: nothing was written and there are no messages.
    bool cancelled = false;
};

// Both imports find their columns by the header row's names (csv_columns.h) and refuse a file
// naming one of them twice before any row.
// The regular import: groups by (date, reference, description) in order of first appearance;
// each group is checked (balance, a real date no more than a year after today, the period lock,
// active non-control accounts),
// skipped as a duplicate of a stored journal, or stored. References of at most 255 characters,
// descriptions and line descriptions of 1,000. The file goes in one transaction, and nothing
// when `progress` stops it.
ImportOutcome import_regular_journal(DatabaseService& db, const QStringList& headers,
                                     const QVector<QStringList>& rows, const ImportProgress& progress = {});
// The accountant import: the same grouping with "ACC-YE" and "Accountant YE Journal" defaults,
// any real date no more than a year after today (closed periods included), the description marked
// "- Accountant journal for YE".
ImportOutcome import_accountant_ye_journal(DatabaseService& db, const QStringList& headers,
                                           const QVector<QStringList>& rows, const ImportProgress& progress = {});

// One accountant year-end journal in its own layout, header row first; a refusal when the journal
// is missing or has no lines.
struct AccountantExport {
    std::optional<UserMessage> refusal;
    QVector<QStringList> records;
    QString reference;
};
AccountantExport accountant_ye_journal_records(DatabaseService& db, qint64 journal_id);
// "Accountant_YE_Journal_{reference}_{yyyyMMdd_HHmmss}.csv".
QString accountant_ye_file_name(const QString& reference, const QDateTime& now);
// Writes the records as UTF-8 without a byte-order mark, the whole file or nothing; throws
// FileAccessError.
void write_plain_csv(const QString& path, const QVector<QStringList>& records);
// Every journal that reads as an accountant year-end journal, in that layout without the header;
// `journals` gets how many.
TableRows all_accountant_ye_rows(DatabaseService& db, int* journals);

}  // namespace journals
