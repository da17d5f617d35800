// The journals page's files: CSV export and imports, the PDF, the printout, the sample file and
// the accountant year-end CSV.
#include "windows/journals/journals_page.h"

#include "core/app_clock.h"
#include "core/error_text.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"
#include "services/journals/journal_csv.h"
#include "services/shell/access_control.h"
#include "storage/database.h"
#include "windows/main_window.h"

#include <functional>

namespace {

// Shared by the CSV and PDF exports, which both stop on it before anything is read from the
// database. Printing and the accountant export take no ticks, so they have no use for it.
const QString kNoneTicked = QStringLiteral("Please select at least one journal entry to export.");

// Runs an import, shows its messages and calls `reload` after it stored anything; an unexpected
// failure is shown after `error_intro`.
void run_import(QWidget* parent, const QString& error_intro,
                const std::function<journals::ImportOutcome(const ImportProgress&)>& import,
                const std::function<void()>& reload)
{
    // The window is a local of the try block, so when an import throws it has already been
    // destroyed by the time the catch block shows its box.
    try {
        ImportProgressWindow window(parent);
        const journals::ImportOutcome outcome = import(window.progress());
        // Closed before any message, so that no box has to share the screen with a progress window
        // for work that is over.
        window.close();
        // A cancelled import is taken to have stored nothing: its messages are not shown and the
        // list is not read again. An import that keeps rows must therefore not report itself as
        // cancelled.
        if (outcome.cancelled) {
            show_import_cancelled(parent);
            return;
        }
        for (const UserMessage& message : outcome.messages)
            show_user_message(parent, message);
        // With nothing stored the table stays as it is, ticks included; a reload would clear them.
        if (outcome.imported > 0)
            reload();
    } catch (const std::exception& error) {
        // The file's transaction is undone; the list is read again all the same.
        user_interaction().critical(parent, QStringLiteral("Import Error"), error_intro + error_text(error));
        reload();
    }
}

}  // namespace

// Works from the ids of the ticked rows and reads the journals from the database again, so the
// file does not depend on what the table had loaded for display.
void JournalsPage::export_csv()
{
    const QVector<qint64> ids = ticked_journal_ids();
    if (ids.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Export"), kNoneTicked);
        return;
    }
    try {
        // Filled by the call below; it counts journals, while `rows` may hold several lines for
        // one journal. The variable does not hide the `journals` namespace, because a name in
        // front of `::` is never looked up among variables.
        int journals = 0;
        const TableRows rows = journals::journal_export_rows(*db, ids, &journals);
        if (journals == 0) {
            user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("No journal entries to export."));
            return;
        }
        // The summary follows only a true result. On false the page adds no message of its own.
        if (ImportExportHelper::export_to_csv(rows, journals::journal_csv_headers(), QString(), this)) {
            user_interaction().information(this, QStringLiteral("Export Complete"),
                                           journals::export_summary(ids.size(), rows.size()));
        }
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export CSV:\n") + error_text(error));
    }
}

// Follows the same path as export_csv, but the rows, the title and the journal count come back
// together in one table. The page shows nothing after the export itself, whatever its result.
void JournalsPage::export_pdf()
{
    const QVector<qint64> ids = ticked_journal_ids();
    if (ids.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Export"), kNoneTicked);
        return;
    }
    try {
        // The currency sign is read from the database too, so a failure there ends in the same
        // error box as a failure to read the journals.
        const journals::PdfTable table = journals::journal_pdf_table(*db, ids, journals::journal_currency_sign(*db));
        if (table.journals == 0) {
            user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("No journal entries to export."));
            return;
        }
        ImportExportHelper::export_to_pdf(table.rows, journals::journal_csv_headers(), table.title, QString(), this);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export PDF:\n") + error_text(error));
    }
}

// Prints every journal that all_journal_rows returns. Only the database is passed to it, so the
// ticks, the search text and the hide switch have no effect on the printout.
void JournalsPage::print_data()
{
    try {
        const TableRows rows = journals::all_journal_rows(*db);
        if (rows.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Print"), QStringLiteral("No journal entries to print."));
            return;
        }
        ImportExportHelper::print_data(rows, journals::journal_csv_headers(), QStringLiteral("Journal Entries"), this);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Print Error"),
                                    QStringLiteral("Failed to print:\n") + error_text(error));
    }
}

// Uses the same headers as the CSV export, so a change to journal_csv_headers changes both files
// together, and the sample rows must be kept in step with it.
void JournalsPage::download_sample_csv()
{
    ImportExportHelper::create_sample_csv(journals::journal_csv_headers(), journals::journal_sample_rows(),
                                          journals::journal_sample_file_name(), this);
}

void JournalsPage::import_csv()
{
    // Asked before the file dialog, so a user who may not change data does not first pick a file.
    if (!ensure_can_modify())
        return;
    const std::optional<CsvImport> file = ImportExportHelper::import_from_csv(QString(), this);
    if (!file)
        return;
    // Both parts are needed: a file with a header line and no rows beneath it is refused here,
    // before its kind is worked out.
    if (file->headers.isEmpty() || file->rows.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Import Error"),
                                   QStringLiteral("No valid data found in CSV file."));
        return;
    }
    // The kind of file is decided from its content, not from a choice by the user. The accountant
    // branch adds a role check of its own before it stores anything.
    if (journals::is_accountant_file(file->headers, file->rows))
        import_accountant_ye_journal(file->headers, file->rows);
    else
        import_regular_journal(file->headers, file->rows);
}

void JournalsPage::import_regular_journal(const QStringList& headers, const QVector<QStringList>& data)
{
    // The lambda holds references to the arguments, which works because run_import calls it before
    // returning; running it later would leave them dangling. The `journals::` prefix is needed as
    // well, since the bare name would find this method again.
    run_import(
        this, QStringLiteral("Failed to import journal entries:\n"),
        [&](const ImportProgress& progress) { return journals::import_regular_journal(*db, headers, data, progress); },
        [this] { _reload(); });
}

void JournalsPage::import_accountant_ye_journal(const QStringList& headers, const QVector<QStringList>& data)
{
    // The role check has its own try block that returns on failure: if the login setting cannot be
    // read, the import does not start.
    try {
        // Journals dated in closed periods: while login is on, an administrator's task only.
        if (access_control::is_login_enabled(*db)) {
            // Without a main window or a current user the role is an empty string, which still
            // goes through the check below instead of skipping it.
            const QString role = parent_window && parent_window->current_user
                                     ? parent_window->current_user->value(QStringLiteral("role")).toString()
                                     : QString();
            if (!access_control::is_admin_role(role)) {
                user_interaction().warning(this, access_control::access_denied_title,
                                           QStringLiteral("Only an administrator may import Accountant YE "
                                                          "journals."));
                return;
            }
        }
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Import Error"),
                                    QStringLiteral("Failed to import Accountant YE Journal:\n") + error_text(error));
        return;
    }
    run_import(
        this, QStringLiteral("Failed to import Accountant YE Journal:\n"),
        [&](const ImportProgress& progress) {
            return journals::import_accountant_ye_journal(*db, headers, data, progress);
        },
        [this] { _reload(); });
}

void JournalsPage::export_single_accountant_ye_journal(qint64 journal_id)
{
    try {
        // A journal that cannot be exported comes back with a refusal message instead of an
        // exception, and it is shown before the user is asked for a path.
        const journals::AccountantExport journal = journals::accountant_ye_journal_records(*db, journal_id);
        if (journal.refusal) {
            show_user_message(this, *journal.refusal);
            return;
        }
        QString path = user_interaction().ask_save_path(
            this, QStringLiteral("Export Accountant YE Journal to CSV"),
            journals::accountant_ye_file_name(journal.reference, app_clock::now()),
            QStringLiteral("CSV Files (*.csv);;All Files (*)"));
        if (path.isEmpty())
            return;
        // The comparison ignores case: "year.CSV" stays as it is, "year" becomes "year.csv" and
        // "year.txt" becomes "year.txt.csv".
        if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
            path += QStringLiteral(".csv");
        // No result is checked, so a failed write has to arrive as an exception to keep the
        // success message from showing.
        journals::write_plain_csv(path, journal.records);
        // The header is among the records, as write_plain_csv is given none separately, and it is
        // not a journal line: 5 records are reported as 4 lines.
        const int lines = journal.records.size() - 1;
        user_interaction().information(
            this, QStringLiteral("Export Successful"),
            QStringLiteral("Accountant YE Journal exported successfully!\n\nFile: %1\nExported 1 journal entry with "
                           "%2 lines.\n\nThis CSV can be sent to the client for import into their live dataset.")
                .arg(path)
                .arg(lines));
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export Accountant YE Journal:\n") + error_text(error));
    }
}

// Exports all accountant year-end journals into one file, whatever is ticked;
// export_single_accountant_ye_journal does it for one journal by id.
void JournalsPage::export_accountant_ye_journal()
{
    try {
        int journals = 0;
        const TableRows rows = journals::all_accountant_ye_rows(*db, &journals);
        if (rows.isEmpty()) {
            user_interaction().information(
                this, QStringLiteral("No Accountant YE Journals"),
                QStringLiteral("No Accountant Year-End journal entries found.\n\nTo create Accountant YE journals, "
                               "use 'Accountant YE Journal' as the description or include 'ACC-YE' in the "
                               "reference when creating journal entries."));
            return;
        }
        const QString name = QStringLiteral("Accountant_YE_Journal_%1.csv").arg(app_clock::file_stamp());
        QString path = user_interaction().ask_save_path(this, QStringLiteral("Export CSV"), name,
                                                        QStringLiteral("CSV Files (*.csv);;All Files (*)"));
        if (path.isEmpty())
            return;
        // The headers are passed apart from the rows here, so the message can use rows.size() with
        // nothing taken off: two journals of 3 and 4 lines give "2 journal entries with 7 lines".
        if (ImportExportHelper::export_to_csv(rows, journals::accountant_csv_headers(), path, this)) {
            user_interaction().information(
                this, QStringLiteral("Export Successful"),
                QStringLiteral("Accountant YE Journal exported successfully!\n\nExported %1 journal entries with %2 "
                               "lines.\n\nThis CSV can be sent to the client for import into their live dataset.")
                    .arg(journals)
                    .arg(rows.size()));
        }
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export Accountant YE Journal:\n") + error_text(error));
    }
}
