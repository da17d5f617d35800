/*
 * Exports, imports and offers samples for whichever tab of a page is showing. Each of the four
 * entry points looks up the current tab's title in a CsvExchangeDescription and calls the
 * functions stored for that tab; a title that is not listed gets a message. The helpers further
 * down turn tables or lists of texts into rows for export and warn when there is nothing to
 * export. They return an empty optional after such a warning, which the exports take as a sign to
 * stop quietly.
 */
#include "windows/trade_ledgers/trade_csv_exchange.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "storage/database.h"

#include <QTabWidget>
#include <QTableWidget>

namespace {

// The titles must match exactly, so renaming a tab on the page without its description turns its
// exchange off. The result points into exchange.tabs and is valid only while that list is
// unchanged.
const CsvExchangeTab* tab_titled(const CsvExchangeDescription& exchange, const QString& title)
{
    for (const CsvExchangeTab& tab : exchange.tabs) {
        if (tab.title == title)
            return &tab;
    }
    return nullptr;
}

// A negative column, as column_named() returns for an unknown heading, and a cell without an item
// both read as empty text.
QString cell_text(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = column >= 0 ? table->item(row, column) : nullptr;
    return item ? item->text().trimmed() : QString();
}

QString current_title(const QTabWidget* tabs) { return tabs->tabText(tabs->currentIndex()); }

// Gives an empty name when no company settings are stored.
QString company_name(DatabaseService& db)
{
    const auto settings = db.get_company_settings();
    return settings ? settings->value(QStringLiteral("business_name")).toString().trimmed() : QString();
}

}  // namespace

void export_tab_csv(QWidget* page, const CsvExchangeDescription& exchange, const QTabWidget* tabs)
{
    try {
        const CsvExchangeTab* tab = tab_titled(exchange, current_title(tabs));
        if (!tab) {
            user_interaction().warning(page, QStringLiteral("Export"), exchange.csv_not_available);
            return;
        }
        // True asks for rows in CSV form, where export_tab_pdf() passes false. No rows at all
        // means stop without a further message.
        if (const std::optional<TableRows> rows = tab->rows(true))
            ImportExportHelper::export_to_csv(*rows, tab->headers, QString(), page);
    } catch (const std::exception& error) {
        if (exchange.log_export_errors)
            console::print(QStringLiteral("Error exporting CSV: ") + error_text(error));
        user_interaction().critical(page, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export CSV:\n") + error_text(error));
    }
}

void export_tab_pdf(QWidget* page, DatabaseService& db, const CsvExchangeDescription& exchange, const QTabWidget* tabs)
{
    try {
        QString company;
        // The flag decides which problem the user meets first. When set, a failing settings lookup
        // is reported before the tab is checked; otherwise the lookup is skipped if the tab is not
        // listed or yields no rows.
        if (exchange.company_before_rows)
            company = company_name(db);
        const CsvExchangeTab* tab = tab_titled(exchange, current_title(tabs));
        if (!tab) {
            user_interaction().warning(page, QStringLiteral("Export"), exchange.pdf_not_available);
            return;
        }
        const std::optional<TableRows> rows = tab->rows(false);
        if (!rows)
            return;
        if (!exchange.company_before_rows)
            company = company_name(db);
        ImportExportHelper::export_to_pdf(*rows, tab->headers, tab->pdf_title, QString(), page, company);
    } catch (const std::exception& error) {
        if (exchange.log_export_errors)
            console::print(QStringLiteral("Error exporting PDF: ") + error_text(error));
        user_interaction().critical(page, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export PDF:\n") + error_text(error));
    }
}

void import_tab_csv(QWidget* page, const CsvExchangeDescription& exchange, const QTabWidget* tabs)
{
    // The file is chosen before the tab is looked up, so the message for a tab without import
    // comes only after a file was picked. A cancelled choice ends here without a message.
    const std::optional<CsvImport> file = ImportExportHelper::import_from_csv(QString(), page);
    if (!file)
        return;
    try {
        const CsvExchangeTab* tab = tab_titled(exchange, current_title(tabs));
        if (!tab) {
            user_interaction().information(page, QStringLiteral("Import CSV"), exchange.import_not_available);
            return;
        }
        // Lives inside the try block, so if the import throws, this object is destroyed before the
        // error message is shown.
        ImportProgressWindow window(page);
        const trade::CsvImportResult result = tab->import(*file, window.progress());
        // Closed by hand so that the progress window is gone before one of the messages below
        // opens.
        window.close();
        // Cancelling is tested first, then a refusal; either one returns before the summary,
        // after_import and the reload.
        if (result.cancelled) {
            show_import_cancelled(page);
            return;
        }
        if (!result.refusal.isEmpty()) {
            user_interaction().warning(page, QStringLiteral("Import Error"), result.refusal);
            return;
        }
        user_interaction().information(page, QStringLiteral("Import Complete"),
                                       trade::import_summary_text(result, tab->noun));
        if (exchange.after_import)
            exchange.after_import();
        // An import that added nothing, such as a file of known records only, reloads the list
        // just where reload_always is set.
        if (tab->reload && (tab->reload_always || result.imported > 0))
            tab->reload();
    } catch (const std::exception& error) {
        user_interaction().critical(page, QStringLiteral("Import Error"),
                                    QStringLiteral("Failed to import CSV:\n") + error_text(error));
    }
}

// Needs only the tab's description; the page's own rows play no part in the sample.
void download_tab_sample(QWidget* page, const CsvExchangeDescription& exchange, const QTabWidget* tabs)
{
    const CsvExchangeTab* tab = tab_titled(exchange, current_title(tabs));
    if (!tab) {
        user_interaction().information(page, QStringLiteral("Sample CSV"), exchange.sample_not_available);
        return;
    }
    const trade::CsvSample sample = tab->sample();
    ImportExportHelper::create_sample_csv(sample.headers, sample.rows, sample.file_name, page);
}

// Finds a column by its heading, so callers need not fix its position. The first match wins; -1
// means none, and cell_text() reads that as an empty cell.
int column_named(const QTableWidget* table, const QString& heading)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* header = table->horizontalHeaderItem(column);
        if (header && header->text() == heading)
            return column;
    }
    return -1;
}

// Copies the chosen columns in the order given. date_cells and total_cell count within that
// choice, not within the table: with columns {1, 4, 2}, date cell 1 is table column 4.
TableRows list_table_rows(const QTableWidget* table, const QVector<int>& columns, const QVector<int>& date_cells,
                          int total_cell, bool for_csv)
{
    QVector<QStringList> texts;
    texts.reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (const int column : columns)
            cells << cell_text(table, row, column);
        texts.append(cells);
    }
    return listed_rows(texts, date_cells, total_cell, for_csv);
}

// Trims the cells and, for CSV only, rewrites the dates and the total; otherwise the text stays as
// listed. A total_cell of -1 matches no cell.
TableRows listed_rows(const QVector<QStringList>& texts, const QVector<int>& date_cells, int total_cell, bool for_csv)
{
    TableRows rows;
    for (const QStringList& row : texts) {
        // A row whose first cell is blank is dropped, so the result can be shorter than the list,
        // or empty.
        if (row.isEmpty() || row.first().trimmed().isEmpty())
            continue;
        QVariantList cells;
        for (int i = 0; i < row.size(); ++i) {
            QString text = row.at(i).trimmed();
            if (for_csv && date_cells.contains(i))
                text = trade::_export_date_iso(text);
            else if (for_csv && i == total_cell)
                text = trade::_export_number(text);
            cells.append(text);
        }
        rows.append(cells);
    }
    return rows;
}

std::optional<TableRows> document_list_rows(QWidget* parent, const QTableWidget* table, const QString& noun,
                                            const std::function<TableRows()>& rows)
{
    return document_list_rows(parent, table->rowCount(), noun, rows);
}

std::optional<TableRows> document_list_rows(QWidget* parent, int listed, const QString& noun,
                                            const std::function<TableRows()>& rows)
{
    // Nothing listed and nothing usable get different messages. With the noun "invoice", an empty
    // list says "No invoices to export.", while rows that were all dropped say "No valid invoice
    // data to export."
    if (listed == 0) {
        user_interaction().warning(parent, QStringLiteral("Export"),
                                   QStringLiteral("No ") + noun + QStringLiteral("s to export."));
        return std::nullopt;
    }
    const TableRows shown = rows();
    if (shown.isEmpty()) {
        user_interaction().warning(parent, QStringLiteral("Export"),
                                   QStringLiteral("No valid ") + noun + QStringLiteral(" data to export."));
        return std::nullopt;
    }
    return shown;
}

// For callers that already hold their rows and have their own wording for an empty result.
std::optional<TableRows> rows_or_warning(QWidget* parent, const TableRows& rows, const QString& none)
{
    if (!rows.isEmpty())
        return rows;
    user_interaction().warning(parent, QStringLiteral("Export"), none);
    return std::nullopt;
}

std::optional<TableRows> ticked_document_rows(QWidget* parent, const QSet<qint64>& ticked, bool for_csv,
                                              const QString& documents,
                                              const std::function<TableRows(const QSet<qint64>&)>& rows,
                                              const QString& none)
{
    // Tested before `rows` is called, so the callback never receives an empty set. `documents` is
    // a plural noun and goes into the sentence twice.
    if (ticked.isEmpty()) {
        user_interaction().information(parent, for_csv ? QStringLiteral("Export CSV") : QStringLiteral("Export PDF"),
                                       QStringLiteral("Please select one or more ") + documents +
                                           QStringLiteral(" to export.\n\nUse the checkboxes in the table to select ") +
                                           documents +
                                           QStringLiteral(", or use 'Select all' to export the full list."));
        return std::nullopt;
    }
    // Ticked documents can still yield no rows; then `none` is shown and the result is empty too.
    return rows_or_warning(parent, rows(ticked), none);
}
