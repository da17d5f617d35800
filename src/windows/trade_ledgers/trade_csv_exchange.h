#pragma once

#include "documents/import_export.h"
#include "services/trade_ledgers/trade_csv.h"

#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class DatabaseService;
class QTabWidget;
class QTableWidget;
class QWidget;

// The toolbar's CSV exchange and list export of a ledger page: each acts on the tab showing,
// found by its title.

// One list tab as the exchange sees it.
struct CsvExchangeTab {
    QString title;      // the tab's text: "Invoices"
    QString noun;       // in the import summary: "invoice"
    QString pdf_title;  // "Sales Ledger - Invoices"
    QStringList headers;
    // The rows to export, or none after the message saying why; `for_csv` asks for plain dates
    // and totals.
    std::function<std::optional<TableRows>(bool for_csv)> rows{};
    // Imports a file's rows, telling `progress` how far it got, and asks for the repairs that
    // what came in may need.
    std::function<trade::CsvImportResult(const CsvImport& file, const ImportProgress& progress)> import{};
    // Reloads the tab's list after an import that stored anything, or after any when `reload_always`.
    std::function<void()> reload{};
    bool reload_always = false;
    std::function<trade::CsvSample()> sample{};
};

struct CsvExchangeDescription {
    QVector<CsvExchangeTab> tabs;
    // The "Export" warnings and the "Import CSV" and "Sample CSV" notes on any other tab.
    QString csv_not_available;
    QString pdf_not_available;
    QString import_not_available;
    QString sample_not_available;
    // Export errors go to the console too.
    bool log_export_errors = false;
    // The company name for the PDF is read before the rows rather than after them.
    bool company_before_rows = false;
    // After every import, before the tab's own reload.
    std::function<void()> after_import{};
};

void export_tab_csv(QWidget* page, const CsvExchangeDescription& exchange, const QTabWidget* tabs);
void export_tab_pdf(QWidget* page, DatabaseService& db, const CsvExchangeDescription& exchange, const QTabWidget* tabs);
// Asks for the file first; the caller has checked that the user may write.
void import_tab_csv(QWidget* page, const CsvExchangeDescription& exchange, const QTabWidget* tabs);
void download_tab_sample(QWidget* page, const CsvExchangeDescription& exchange, const QTabWidget* tabs);

// The rows of a list table whose first given column is filled, in the table's order: the cells
// of `columns` (-1 gives an empty cell). For a CSV the cells at `date_cells` become "YYYY-MM-DD"
// and the one at `total_cell` a plain number; a PDF keeps them as shown.
TableRows list_table_rows(const QTableWidget* table, const QVector<int>& columns, const QVector<int>& date_cells,
                          int total_cell, bool for_csv);
// The same from a list's texts, one row each, its cells in the export's order.
TableRows listed_rows(const QVector<QStringList>& texts, const QVector<int>& date_cells, int total_cell, bool for_csv);
// The column of a list table by its heading; -1 when it has none.
int column_named(const QTableWidget* table, const QString& heading);
// Rows read for an export: none after the "Export" warning `none` when there are none.
std::optional<TableRows> rows_or_warning(QWidget* parent, const TableRows& rows, const QString& none);
// The ticked documents' rows: none after the note asking to tick some ("Export CSV" or "Export
// PDF", naming the `documents`: "invoices") when none is ticked, or after the warning `none`.
std::optional<TableRows> ticked_document_rows(QWidget* parent, const QSet<qint64>& ticked, bool for_csv,
                                              const QString& documents,
                                              const std::function<TableRows(const QSet<qint64>&)>& rows,
                                              const QString& none);
// A document list's rows: none after "No {noun}s to export." for an empty table or "No valid
// {noun} data to export." when no row has a number.
std::optional<TableRows> document_list_rows(QWidget* parent, const QTableWidget* table, const QString& noun,
                                            const std::function<TableRows()>& rows);
// The same for a list of `listed` documents, those its search hides included.
std::optional<TableRows> document_list_rows(QWidget* parent, int listed, const QString& noun,
                                            const std::function<TableRows()>& rows);
