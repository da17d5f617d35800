// The toolbar's CSV exchange and list export: each acts on the tab that is showing.
#include "core/error_text.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"
#include "services/sales/document_lists.h"
#include "services/sales/invoice_list.h"
#include "services/sales/sales_csv.h"
#include "storage/database.h"
#include "storage/opening_state.h"
#include "windows/sales_ledger/credit_notes_tab.h"
#include "windows/sales_ledger/estimates_tab.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QTabWidget>
#include <QTableWidget>

#include <optional>

namespace {

const QString select_invoices_text = QStringLiteral(
    "Please select one or more invoices to export.\n\n"
    "Use the checkboxes in the table to select invoices, or use 'Select all' to export the full list.");

QString current_tab_text(const QTabWidget* tabs) { return tabs->tabText(tabs->currentIndex()); }

// The column of a list table by its heading; -1 when it has none.
int column_named(const QTableWidget* table, const QString& heading)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* header = table->horizontalHeaderItem(column);
        if (header && header->text() == heading)
            return column;
    }
    return -1;
}

QString shown(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = column >= 0 ? table->item(row, column) : nullptr;
    return item ? item->text().trimmed() : QString();
}

// One row per table row whose number cell is filled, in the table's order. `for_csv` turns the
// shown dates and totals into plain values; the PDF keeps them as shown with an empty currency.
TableRows rows_of_table(const QTableWidget* table, const QStringList& shown_columns, int date_columns_from,
                        int date_columns_to, int total_column, bool for_csv)
{
    QVector<int> columns;
    for (const QString& heading : shown_columns)
        columns.append(column_named(table, heading));
    TableRows rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (shown(table, row, columns.first()).isEmpty())
            continue;
        QVariantList cells;
        for (int i = 0; i < columns.size(); ++i) {
            QString text = shown(table, row, columns.at(i));
            if (for_csv && i >= date_columns_from && i <= date_columns_to)
                text = sales::_export_date_iso(text);
            else if (for_csv && i == total_column)
                text = sales::_export_number(text);
            cells.append(text);
        }
        cells.append(for_csv ? QStringLiteral("GBP") : QString());
        rows.append(cells);
    }
    return rows;
}

QVector<QStringList> as_text(const QVector<QStringList>& rows) { return rows; }

// The Estimates or Credit Notes table's rows for an export, or none after the warning that there
// are none.
std::optional<TableRows> document_table_rows(QWidget* parent, const QTableWidget* table, bool estimates, bool for_csv)
{
    const QString noun = estimates ? QStringLiteral("estimate") : QStringLiteral("credit note");
    if (table->rowCount() == 0) {
        user_interaction().warning(parent, QStringLiteral("Export"), QStringLiteral("No ") + noun + QStringLiteral("s to export."));
        return std::nullopt;
    }
    const TableRows rows =
        estimates ? rows_of_table(table,
                                  {QStringLiteral("Estimate #"), QStringLiteral("Customer"), QStringLiteral("Date"),
                                   QStringLiteral("Expiry"), QStringLiteral("Total"), QStringLiteral("Status")},
                                  for_csv ? 2 : -1, for_csv ? 3 : -1, for_csv ? 4 : -1, for_csv)
                  : rows_of_table(table,
                                  {QStringLiteral("Credit Note #"), QStringLiteral("Invoice #"), QStringLiteral("Customer"),
                                   QStringLiteral("Date"), QStringLiteral("Total"), QStringLiteral("Status")},
                                  for_csv ? 3 : -1, for_csv ? 3 : -1, for_csv ? 4 : -1, for_csv);
    if (rows.isEmpty()) {
        user_interaction().warning(parent, QStringLiteral("Export"),
                                   QStringLiteral("No valid ") + noun + QStringLiteral(" data to export."));
        return std::nullopt;
    }
    return rows;
}

}  // namespace

void SalesLedgerPage::export_csv()
{
    try {
        switch (tabs->currentIndex()) {
        case 0: {
            const TableRows rows = sales::customer_export_rows(*db);
            if (rows.isEmpty()) {
                user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("No customers to export."));
                return;
            }
            ImportExportHelper::export_to_csv(rows, sales::customer_csv_headers, QString(), this);
            return;
        }
        case 1: {
            if (invoices_tab().selected_invoices.isEmpty()) {
                user_interaction().information(this, QStringLiteral("Export CSV"), select_invoices_text);
                return;
            }
            const TableRows rows = sales::invoice_export_rows(*db, invoices_tab().selected_invoices);
            if (rows.isEmpty()) {
                user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("No invoices to export."));
                return;
            }
            ImportExportHelper::export_to_csv(rows, sales::invoice_csv_headers, QString(), this);
            return;
        }
        case 2:
        case 3: {
            const bool is_estimates = tabs->currentIndex() == 2;
            const std::optional<TableRows> rows =
                document_table_rows(
                    this, is_estimates ? estimates_tab().estimates_table : credit_notes_tab().credit_notes_table,
                    is_estimates, true);
            if (!rows)
                return;
            ImportExportHelper::export_to_csv(
                *rows, is_estimates ? sales::estimate_csv_headers : sales::credit_note_csv_headers, QString(), this);
            return;
        }
        default:
            user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("Export not available for this tab."));
        }
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export CSV:\n") + error_text(error));
    }
}

void SalesLedgerPage::export_pdf()
{
    try {
        const auto settings = db->get_company_settings();
        const QString company_name =
            settings ? settings->value(QStringLiteral("business_name")).toString().trimmed() : QString();
        const QString tab = current_tab_text(tabs);
        TableRows rows;
        QStringList headers;
        QString title;
        if (tab == QLatin1String("Customers")) {
            rows = sales::customer_export_rows(*db);
            if (rows.isEmpty()) {
                user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("No customers to export."));
                return;
            }
            headers = sales::customer_csv_headers;
            title = QStringLiteral("Sales Ledger - Customers");
        } else if (tab == QLatin1String("Invoices")) {
            if (invoices_tab().selected_invoices.isEmpty()) {
                user_interaction().information(this, QStringLiteral("Export PDF"), select_invoices_text);
                return;
            }
            rows = sales::invoice_export_rows(*db, invoices_tab().selected_invoices);
            if (rows.isEmpty()) {
                user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("No invoices to export."));
                return;
            }
            headers = sales::invoice_csv_headers;
            title = QStringLiteral("Sales Ledger - Invoices");
        } else if (tab == QLatin1String("Estimates") || tab == QLatin1String("Credit Notes")) {
            const bool is_estimates = tab == QLatin1String("Estimates");
            const std::optional<TableRows> shown_rows =
                document_table_rows(
                    this, is_estimates ? estimates_tab().estimates_table : credit_notes_tab().credit_notes_table,
                    is_estimates, false);
            if (!shown_rows)
                return;
            rows = *shown_rows;
            headers = is_estimates ? sales::estimate_csv_headers : sales::credit_note_csv_headers;
            title = is_estimates ? QStringLiteral("Sales Ledger - Estimates") : QStringLiteral("Sales Ledger - Credit Notes");
        } else {
            user_interaction().warning(
                this, QStringLiteral("Export"),
                QStringLiteral("Export PDF is not available for this tab. Switch to Customers, Invoices, Estimates, or "
                               "Credit Notes."));
            return;
        }
        ImportExportHelper::export_to_pdf(rows, headers, title, QString(), this, company_name);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export PDF:\n") + error_text(error));
    }
}

void SalesLedgerPage::print_data()
{
    try {
        const TableRows rows = sales::customer_export_rows(*db, true);
        if (rows.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Print"), QStringLiteral("No customers to print."));
            return;
        }
        ImportExportHelper::print_data(rows, sales::customer_csv_headers, QStringLiteral("Sales Ledger - Customers"),
                                       this);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Print Error"), QStringLiteral("Failed to print:\n") +
                                                                             error_text(error));
    }
}

void SalesLedgerPage::import_csv()
{
    if (!ensure_can_modify())
        return;
    const std::optional<CsvImport> file = ImportExportHelper::import_from_csv(QString(), this);
    if (!file)
        return;
    const QString tab = current_tab_text(tabs);
    try {
        if (tab == QLatin1String("Customers")) {
            const sales::CsvImportResult result = sales::import_customers(*db, as_text(file->rows));
            user_interaction().information(this, QStringLiteral("Import Complete"),
                                           sales::import_summary_text(result, QStringLiteral("customer")));
            load_customers();
            return;
        }
        sales::CsvDocumentKind kind;
        QString noun;
        if (tab == QLatin1String("Invoices")) {
            kind = sales::CsvDocumentKind::Invoice;
            noun = QStringLiteral("invoice");
        } else if (tab == QLatin1String("Estimates")) {
            kind = sales::CsvDocumentKind::Estimate;
            noun = QStringLiteral("estimate");
        } else if (tab == QLatin1String("Credit Notes")) {
            kind = sales::CsvDocumentKind::CreditNote;
            noun = QStringLiteral("credit note");
        } else {
            user_interaction().information(
                this, QStringLiteral("Import CSV"),
                QStringLiteral("Import CSV is available on Customers, Invoices, Estimates, or Credit Notes tabs."));
            return;
        }
        const sales::CsvImportResult result = sales::import_documents(*db, kind, file->headers, file->rows);
        // What came in may lack its journals: the next loads post them.
        ask_again_this_opening(*db, sales::invoice_posting_repair);
        ask_again_this_opening(*db, sales::credit_note_journal_repair);
        user_interaction().information(this, QStringLiteral("Import Complete"),
                                       sales::import_summary_text(result, noun));
        if (result.imported > 0) {
            if (kind == sales::CsvDocumentKind::Invoice)
                load_invoices();
            else if (kind == sales::CsvDocumentKind::Estimate)
                load_estimates();
            else
                load_credit_notes();
        }
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Import Error"),
                                    QStringLiteral("Failed to import CSV:\n") + error_text(error));
    }
}

void SalesLedgerPage::download_sample_csv()
{
    const QString tab = current_tab_text(tabs);
    sales::CsvSample sample;
    if (tab == QLatin1String("Customers"))
        sample = sales::customer_csv_sample();
    else if (tab == QLatin1String("Invoices"))
        sample = sales::invoice_csv_sample();
    else if (tab == QLatin1String("Estimates"))
        sample = sales::estimate_csv_sample();
    else if (tab == QLatin1String("Credit Notes"))
        sample = sales::credit_note_csv_sample();
    else {
        user_interaction().information(
            this, QStringLiteral("Sample CSV"),
            QStringLiteral("Sample CSV is available for Customers, Invoices, Estimates, and Credit Notes tabs.\n\n"
                           "Switch to one of those tabs and click Sample CSV."));
        return;
    }
    ImportExportHelper::create_sample_csv(sample.headers, sample.rows, sample.file_name, this);
}
