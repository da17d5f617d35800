#pragma once

#include "core/import_checks.h"
#include "core/thread_answers.h"
#include "documents/user_interaction.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QObject;

// A table handed over by a page: one list of cell values per row.
using TableRows = QVector<QVariantList>;

// A file could not be written or read; the text names the path and the system's reason.
class FileAccessError : public std::runtime_error {
public:
    explicit FileAccessError(const QString& message);
};

// Rows as text, padded or cut to the headers; or the reason there are none.
struct CleanedTable {
    std::optional<QVector<QStringList>> rows;
    QString message;
};

struct CsvImport {
    QStringList headers;
    QVector<QStringList> rows;
};

// What a report asks of its PDF or print beyond what a list does.
struct TablePrintOptions {
    // A line feed in the title begins a new line (a report's period under its name); otherwise it
    // shows as a blank.
    bool title_lines = false;
    // Rows no page ends above (indices into the data): each stays with the row above it.
    QVector<int> kept_with_above;
};

// The table actions every list page offers: CSV export and import, PDF export and print. Each
// operation asks for the file it needs, shows its own messages through user_interaction() and
// reports failures in an "Export Error" box, so pages need no error handling of their own.
class ImportExportHelper {
public:
    static CleanedTable _validate_and_clean_data(const TableRows& data, const QStringList& headers);

    // Without headers the rows are written as they are and no header row is written.
    static bool export_to_csv(const TableRows& data, const std::optional<QStringList>& headers,
                              const QString& filename = QString(), QObject* parent = nullptr);
    static std::optional<CsvImport> import_from_csv(const QString& filename = QString(),
                                                    QObject* parent = nullptr);
    // The PDF and the print lay the table out with the one print layout (table_layout.h): columns
    // sized from their content, amounts right, the header row on every page, pages numbered;
    // a table too wide for portrait turns the pages to landscape. A column with neither title nor
    // value is left out.
    static bool export_to_pdf(const TableRows& data, const QStringList& headers,
                              const QString& title, const QString& filename = QString(),
                              QObject* parent = nullptr, const QString& company_name = QString(),
                              const TablePrintOptions& options = {});
    static bool print_data(const TableRows& data, const QStringList& headers,
                           const QString& title, QObject* parent = nullptr,
                           const TablePrintOptions& options = {});
    // `filename` is the suggested name, such as "customers_sample.csv".
    static bool create_sample_csv(const QStringList& headers, const TableRows& sample_data,
                                  const QString& filename, QObject* parent = nullptr);

    // Runs an export and turns any exception into a critical "Export Error" box (shown only
    // when there is a parent) and a false result.
    static bool safe_export(QObject* parent, const std::function<bool()>& operation);

private:
    static bool _export_to_csv(const TableRows& data, const std::optional<QStringList>& headers,
                               const QString& filename, QObject* parent);
    static bool _export_to_pdf(const TableRows& data, const QStringList& headers,
                               const QString& title, const QString& filename, QObject* parent,
                               const QString& company_name, const TablePrintOptions& options);
    static bool _print_data(const TableRows& data, const QStringList& headers,
                            const QString& title, QObject* parent, const TablePrintOptions& options);
};

// The window of an import while it runs ("Import CSV", how many rows are done, Cancel), modal to
// `parent`, and the function the import tells how far it got. Thread answers wait while it
// lives: the window lets events run inside the import's transaction.
class ImportProgressWindow {
public:
    explicit ImportProgressWindow(QObject* parent);
    ImportProgressWindow(const ImportProgressWindow&) = delete;
    ImportProgressWindow& operator=(const ImportProgressWindow&) = delete;
    const ImportProgress& progress() const { return progress_; }
    // Takes the window away, before the import's own message.
    void close()
    {
        window_.reset();
        answers_held_.reset();
    }

private:
    std::optional<AnswerHold> answers_held_{std::in_place};
    std::unique_ptr<UserInteraction::Progress> window_;
    ImportProgress progress_;
};

// "Import Cancelled": the import was stopped and nothing was imported.
void show_import_cancelled(QObject* parent);
