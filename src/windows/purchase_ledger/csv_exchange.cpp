// The header's CSV exchange and list export: each acts on the tab that is showing.
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"
#include "services/purchase/bill_register.h"
#include "services/purchase/purchase_csv.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/debit_notes_tab.h"
#include "windows/purchase_ledger/purchase_orders_tab.h"
#include "storage/database.h"

#include <QTabWidget>
#include <QTableWidget>

#include <optional>

namespace {

// Shared by the CSV and PDF exports of the Bills tab, which answer an empty selection with this
// text instead of exporting the whole list.
const QString select_bills_text = QStringLiteral(
    "Please select one or more bills to export.\n\n"
    "Use the checkboxes in the table to select bills, or use 'Select all' to export the full list.");

// A cell with no item reads as an empty string, so callers can test for blank without handling
// null. Trimming makes a cell of only spaces count as blank too.
QString cell_text(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// The order or note list's rows: its columns two to seven, in the order shown (rows hidden by
// the search too); a row without a number is left out. For a CSV the shown dates and total
// become plain values; a PDF keeps them as shown.
TableRows listed_rows(const QTableWidget* table, const QVector<int>& date_columns, int total_column, bool for_csv)
{
    TableRows rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        // Column 1 holds the document number. Skipping rows here means the result can be shorter
        // than the table, or empty although the table has rows; list_export has a separate message
        // for that case.
        if (cell_text(table, row, 1).isEmpty())
            continue;
        QVariantList cells;
        // Columns count from zero, so 1 to 6 leaves out the serial number in column 0 and, in the
        // debit note list, the buttons in column 7. The six cells must stay in the order of the
        // headers that list_export pairs with them.
        for (int column = 1; column <= 6; ++column) {
            QString text = cell_text(table, row, column);
            // With date_columns {4} and total_column 5, a CSV row has cell 4 rewritten as a date
            // and cell 5 as a number, while 1, 2, 3 and 6 go out as shown. For a PDF neither
            // branch is taken.
            if (for_csv && date_columns.contains(column))
                text = sales::_export_date_iso(text);
            else if (for_csv && column == total_column)
                text = sales::_export_number(text);
            cells.append(text);
        }
        rows.append(cells);
    }
    return rows;
}

// What one tab exports: its rows, headers and PDF title; none after the message saying why not.
struct ListExport {
    TableRows rows;
    QStringList headers;
    QString title;
};

// Chooses the source by the title of the current tab, so renaming a tab means changing the
// comparisons here, in import_csv and in download_sample_csv. An empty result means the user has
// already been told why, and callers should add no message of their own.
std::optional<ListExport> list_export(PurchaseLedgerPage* page, DatabaseService& db, bool for_csv)
{
    const QString tab = page->tabs->tabText(page->tabs->currentIndex());
    // Shows the warning and gives back nullopt, so a branch can report and leave in a single
    // return statement.
    const auto nothing = [page](const QString& text) {
        user_interaction().warning(page, QStringLiteral("Export"), text);
        return std::nullopt;
    };
    if (tab == QLatin1String("Suppliers")) {
        // Suppliers are read from the database, not from the table, so for_csv makes no difference
        // to these rows.
        const TableRows rows = purchase::supplier_export_rows(db);
        if (rows.isEmpty())
            return nothing(QStringLiteral("No suppliers to export."));
        return ListExport{rows, purchase::supplier_csv_headers, QStringLiteral("Purchase Ledger - Suppliers")};
    }
    if (tab == QLatin1String("Bills")) {
        // Bills go by the tab's selection, not by the rows on show. An empty selection gets an
        // information box titled after the chosen format, not the "Export" warning used for the
        // other refusals.
        if (page->bills_tab().selected_bills.isEmpty()) {
            user_interaction().information(page, for_csv ? QStringLiteral("Export CSV") : QStringLiteral("Export PDF"),
                                           select_bills_text);
            return std::nullopt;
        }
        const TableRows rows = purchase::bill_export_rows(db, page->bills_tab().selected_bills);
        if (rows.isEmpty())
            return nothing(QStringLiteral("No bills to export."));
        return ListExport{rows, purchase::bill_csv_headers, QStringLiteral("Purchase Ledger - Bills")};
    }
    if (tab == QLatin1String("Purchase Orders") || tab == QLatin1String("Debit Notes")) {
        const bool orders = tab == QLatin1String("Purchase Orders");
        const QString noun = orders ? QStringLiteral("purchase order") : QStringLiteral("debit note");
        const QTableWidget* table =
            orders ? page->purchase_orders_tab().po_table : page->debit_notes_tab().debit_notes_table;
        // An empty table and a table whose rows all lack a number are told apart: the first says
        // "No debit notes to export.", the second, after listed_rows, "No valid debit note data to
        // export."
        if (table->rowCount() == 0)
            return nothing(QStringLiteral("No ") + noun + QStringLiteral("s to export."));
        // The positions follow each table's layout: purchase orders have dates in columns 3 and 4,
        // debit notes only in column 4, and both have the total in column 5. Moving a column in
        // either list means changing these numbers.
        const TableRows rows = orders ? listed_rows(table, {3, 4}, 5, for_csv) : listed_rows(table, {4}, 5, for_csv);
        if (rows.isEmpty())
            return nothing(QStringLiteral("No valid ") + noun + QStringLiteral(" data to export."));
        return ListExport{rows, orders ? purchase::purchase_order_csv_headers : purchase::debit_note_csv_headers,
                          orders ? QStringLiteral("Purchase Ledger - Purchase Orders")
                                 : QStringLiteral("Purchase Ledger - Debit Notes")};
    }
    return nothing((for_csv ? QStringLiteral("Export CSV") : QStringLiteral("Export PDF")) +
                   QStringLiteral(" is not available for this tab. Switch to Suppliers, Bills, Purchase Orders, or "
                                  "Debit Notes."));
}

}  // namespace

// Needs no permission to modify, unlike import_csv, as it only reads. An exception from gathering
// the rows or from writing them ends in the same console line and error box.
void PurchaseLedgerPage::export_csv()
{
    try {
        const std::optional<ListExport> list = list_export(this, *db, true);
        // Nothing is said when there is no list, because list_export has already shown its
        // message.
        if (list)
            ImportExportHelper::export_to_csv(list->rows, list->headers, QString(), this);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error exporting CSV: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export CSV:\n") + error_text(error));
    }
}

void PurchaseLedgerPage::export_pdf()
{
    try {
        const std::optional<ListExport> list = list_export(this, *db, false);
        if (!list)
            return;
        // The company name is looked up only once there is something to export. Without stored
        // settings the name stays empty and the PDF is still produced.
        const auto settings = db->get_company_settings();
        const QString company_name =
            settings ? settings->value(QStringLiteral("business_name")).toString().trimmed() : QString();
        ImportExportHelper::export_to_pdf(list->rows, list->headers, list->title, QString(), this, company_name);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error exporting PDF: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export PDF:\n") + error_text(error));
    }
}

// Permission is checked before the file is asked for, so a user who may not modify is not sent
// through choosing one. The current tab decides how the rows are read; on a tab without an import,
// the file's rows are dropped and a message names the tabs that have one.
void PurchaseLedgerPage::import_csv()
{
    if (!ensure_can_modify())
        return;
    const std::optional<CsvImport> file = ImportExportHelper::import_from_csv(QString(), this);
    if (!file)
        return;
    const QString tab = tabs->tabText(tabs->currentIndex());
    try {
        sales::CsvImportResult result;
        QString noun;
        // Stays empty for suppliers, whose list is reloaded after any import; the other branches
        // set it to reload their own list.
        std::function<void()> reload;
        if (tab == QLatin1String("Suppliers")) {
            result = purchase::import_suppliers(*db, file->rows);
            noun = QStringLiteral("supplier");
        } else if (tab == QLatin1String("Bills")) {
            result = purchase::import_documents(*db, purchase::PurchaseCsvKind::Bill, file->rows);
            // Bill and debit note imports are followed by this step, purchase order imports are
            // not. It comes before the summary and the reloads, so the lists are read after it has
            // finished.
            purchase::ask_for_bill_repairs(*db);
            noun = QStringLiteral("bill");
            reload = [this] { load_bills(); };
        } else if (tab == QLatin1String("Purchase Orders")) {
            result = purchase::import_documents(*db, purchase::PurchaseCsvKind::PurchaseOrder, file->rows);
            noun = QStringLiteral("purchase order");
            reload = [this] { load_purchase_orders(); };
        } else if (tab == QLatin1String("Debit Notes")) {
            result = purchase::import_documents(*db, purchase::PurchaseCsvKind::DebitNote, file->rows);
            purchase::ask_for_bill_repairs(*db);
            noun = QStringLiteral("debit note");
            reload = [this] { load_debit_notes(); };
        } else {
            user_interaction().information(
                this, QStringLiteral("Import CSV"),
                QStringLiteral("Import CSV is available on Suppliers, Bills, Purchase Orders, or Debit Notes tabs."));
            return;
        }
        user_interaction().information(this, QStringLiteral("Import Complete"),
                                       sales::import_summary_text(result, noun));
        // The supplier list is reloaded whatever the result, the document list only if something
        // came in. With 0 bills imported, suppliers are read again and bills are not; with 3, both
        // are.
        load_suppliers();
        if (reload && result.imported > 0)
            reload();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Import Error"),
                                    QStringLiteral("Failed to import CSV:\n") + error_text(error));
    }
}

// Each branch either fills the sample or returns, so the file is created only with a sample that
// belongs to the current tab. No data is changed, hence no permission check.
void PurchaseLedgerPage::download_sample_csv()
{
    const QString tab = tabs->tabText(tabs->currentIndex());
    sales::CsvSample sample;
    if (tab == QLatin1String("Suppliers"))
        sample = purchase::supplier_csv_sample();
    else if (tab == QLatin1String("Bills"))
        sample = purchase::bill_csv_sample();
    else if (tab == QLatin1String("Purchase Orders"))
        sample = purchase::purchase_order_csv_sample();
    else if (tab == QLatin1String("Debit Notes"))
        sample = purchase::debit_note_csv_sample();
    else {
        user_interaction().information(
            this, QStringLiteral("Sample CSV"),
            QStringLiteral("Sample CSV is available for Suppliers, Bills, Purchase Orders, or Debit Notes. Switch to "
                           "one of those tabs."));
        return;
    }
    ImportExportHelper::create_sample_csv(sample.headers, sample.rows, sample.file_name, this);
}
