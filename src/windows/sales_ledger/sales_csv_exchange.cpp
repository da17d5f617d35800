// The toolbar's CSV exchange and list export: each acts on the tab that is showing
// (windows/trade_ledgers/trade_csv_exchange.h).
#include "windows/sales_ledger/sales_csv_exchange.h"

#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/sales/document_lists.h"
#include "services/sales/invoice_list.h"
#include "services/sales/sales_csv.h"
#include "storage/database.h"
#include "storage/opening_state.h"
#include "windows/base_page.h"
#include "windows/sales_ledger/credit_notes_tab.h"
#include "windows/sales_ledger/estimates_tab.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/sales_ledger/sales_ledger_context.h"
#include "windows/trade_ledgers/trade_csv_exchange.h"


namespace {

// The estimates' or credit notes' list as shown, its `columns` in the export's order, with the
// currency after them: "GBP" in a CSV, empty in a PDF.
template <typename Tab>
TableRows shown_rows(const Tab& tab, const QVector<int>& columns, const QVector<int>& date_cells, bool for_csv)
{
    // The date cells and the 4 count within the exported columns, not the table's. For estimates
    // {1, 2, 3, 4, 5, 6}, cells 2 and 3 are table columns 3 and 4, Date and Expiry, and cell 4 is
    // table column 5, the Total. A change to the column lists has to keep the Total at cell 4.
    TableRows rows = listed_rows(tab.listed_texts(columns), date_cells, 4, for_csv);
    // Both lists give six cells, so each row ends up with seven in either format; the PDF keeps
    // the cell but leaves it empty.
    for (QVariantList& row : rows)
        row.append(for_csv ? QStringLiteral("GBP") : QString());
    return rows;
}

// What came in may lack its journals: the next loads post them.
void ask_for_document_repairs(DatabaseService& db)
{
    // Invoices and credit notes are both asked for whatever kind was imported, so an estimate
    // import asks for them too.
    ask_again_this_opening(db, sales::invoice_posting_repair);
    ask_again_this_opening(db, sales::credit_note_journal_repair);
}

// Describes the four tabs to the shared exchange code: how each gets its rows, imports a file,
// reloads and gives a sample. Building it reads no list; the callbacks do that when they are
// called.
CsvExchangeDescription sales_exchange(SalesLedgerContext& context)
{
    // The callbacks copy this pointer, so they stay valid after this function returns, as long as
    // the context itself lives.
    SalesLedgerContext* ledger = &context;
    // Makes the import callback for one kind of document, so the three document tabs differ only
    // in their kind. Customers do not use it, as their import needs no posting repairs afterwards.
    const auto documents = [ledger](sales::CsvDocumentKind kind) {
        return [ledger, kind](const CsvImport& file, const ImportProgress& progress) {
            const trade::CsvImportResult result =
                sales::import_documents(ledger->database(), kind, file.headers, file.rows, progress);
            // A cancelled or refused import does not ask for the repairs. Otherwise they are asked
            // for here, before the result goes back, so a reload that follows finds them pending.
            if (!result.cancelled && result.refusal.isEmpty())
                ask_for_document_repairs(ledger->database());
            return result;
        };
    };
    CsvExchangeDescription exchange;
    CsvExchangeTab customers{QStringLiteral("Customers"), QStringLiteral("customer"),
                             QStringLiteral("Sales Ledger - Customers"), sales::customer_csv_headers};
    // The format flag is ignored: customer rows are the same for CSV and PDF.
    customers.rows = [ledger](bool) {
        return rows_or_warning(&ledger->page(), sales::customer_export_rows(ledger->database()),
                               QStringLiteral("No customers to export."));
    };
    customers.import = [ledger](const CsvImport& file, const ImportProgress& progress) {
        return sales::import_customers(ledger->database(), file.headers, file.rows, progress);
    };
    customers.reload = [ledger] { ledger->load_customers(); };
    // Set for customers alone; the document tabs leave it at its default.
    customers.reload_always = true;
    customers.sample = sales::customer_csv_sample;
    CsvExchangeTab invoices{QStringLiteral("Invoices"), QStringLiteral("invoice"),
                            QStringLiteral("Sales Ledger - Invoices"), sales::invoice_csv_headers};
    // The ticks are read when the rows are asked for, not when the description is built, so the
    // export follows the current selection.
    invoices.rows = [ledger](bool for_csv) {
        return ticked_document_rows(
            &ledger->page(), ledger->invoices_tab().selected_invoices, for_csv, QStringLiteral("invoices"),
            [ledger](const QSet<qint64>& ticked) { return sales::invoice_export_rows(ledger->database(), ticked); },
            QStringLiteral("No invoices to export."));
    };
    invoices.import = documents(sales::CsvDocumentKind::Invoice);
    invoices.reload = [ledger] { ledger->load_invoices(); };
    invoices.sample = sales::invoice_csv_sample;
    CsvExchangeTab estimates{QStringLiteral("Estimates"), QStringLiteral("estimate"),
                             QStringLiteral("Sales Ledger - Estimates"), sales::estimate_csv_headers};
    // Estimates have no ticks to go by: the rows come from the list as the tab shows it, so they
    // follow what is listed there and not the whole table in the database.
    estimates.rows = [ledger](bool for_csv) {
        const EstimatesTab& tab = ledger->estimates_tab();
        return document_list_rows(&ledger->page(), tab.listed_count(), QStringLiteral("estimate"), [&tab, for_csv] {
            // Estimate #, Customer, Date, Expiry, Total, Status.
            return shown_rows(tab, {1, 2, 3, 4, 5, 6}, {2, 3}, for_csv);
        });
    };
    estimates.import = documents(sales::CsvDocumentKind::Estimate);
    estimates.reload = [ledger] { ledger->load_estimates(); };
    estimates.sample = sales::estimate_csv_sample;
    CsvExchangeTab credit_notes{QStringLiteral("Credit Notes"), QStringLiteral("credit note"),
                                QStringLiteral("Sales Ledger - Credit Notes"), sales::credit_note_csv_headers};
    // Same path as estimates, but the table columns start one further on, at 2, and there is a
    // single date, at cell 3.
    credit_notes.rows = [ledger](bool for_csv) {
        const CreditNotesTab& tab = ledger->credit_notes_tab();
        return document_list_rows(&ledger->page(), tab.listed_count(), QStringLiteral("credit note"), [&tab, for_csv] {
            // Credit Note #, Invoice #, Customer, Date, Total, Status.
            return shown_rows(tab, {2, 3, 4, 5, 6, 7}, {3}, for_csv);
        });
    };
    credit_notes.import = documents(sales::CsvDocumentKind::CreditNote);
    credit_notes.reload = [ledger] { ledger->load_credit_notes(); };
    credit_notes.sample = sales::credit_note_csv_sample;
    // The descriptions are copied in here, so whatever is set on one of them below this line would
    // not reach the exchange.
    exchange.tabs = {customers, invoices, estimates, credit_notes};
    exchange.csv_not_available = QStringLiteral("Export not available for this tab.");
    exchange.pdf_not_available = QStringLiteral(
        "Export PDF is not available for this tab. Switch to Customers, Invoices, Estimates, or Credit Notes.");
    exchange.import_not_available =
        QStringLiteral("Import CSV is available on Customers, Invoices, Estimates, or Credit Notes tabs.");
    exchange.sample_not_available =
        QStringLiteral("Sample CSV is available for Customers, Invoices, Estimates, and Credit Notes tabs.\n\n"
                       "Switch to one of those tabs and click Sample CSV.");
    exchange.company_before_rows = true;
    return exchange;
}

}  // namespace

void SalesCsvExchange::export_csv()
{
    // The description is built anew for each command, so nothing carries over from one export or
    // import to the next.
    export_tab_csv(&context.page(), sales_exchange(context), context.tab_widget());
}

void SalesCsvExchange::export_pdf()
{
    export_tab_pdf(&context.page(), context.database(), sales_exchange(context), context.tab_widget());
}

// Does not go through the exchange: it prints customers whichever tab is showing, and so reports
// its own empty list and its own failures.
void SalesCsvExchange::print_data()
{
    BasePage& page = context.page();
    try {
        const TableRows rows = sales::customer_export_rows(context.database(), true);
        // Stops before the print step, so an empty ledger gives a warning and not a blank page.
        if (rows.isEmpty()) {
            user_interaction().warning(&page, QStringLiteral("Print"), QStringLiteral("No customers to print."));
            return;
        }
        ImportExportHelper::print_data(rows, sales::customer_csv_headers, QStringLiteral("Sales Ledger - Customers"),
                                       &page);
    } catch (const std::exception& error) {
        // Covers both reading the customers and printing them.
        user_interaction().critical(&page, QStringLiteral("Print Error"), QStringLiteral("Failed to print:\n") +
                                                                              error_text(error));
    }
}

void SalesCsvExchange::import_csv()
{
    // Asked before anything else, so a user who may not change the book never gets as far as the
    // import. The exports and the sample have no such check.
    if (!context.page().ensure_can_modify())
        return;
    import_tab_csv(&context.page(), sales_exchange(context), context.tab_widget());
}

void SalesCsvExchange::download_sample_csv()
{
    download_tab_sample(&context.page(), sales_exchange(context), context.tab_widget());
}
