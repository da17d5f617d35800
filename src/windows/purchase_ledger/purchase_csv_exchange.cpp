/*
 * Describes how the suppliers, bills, purchase orders and debit notes are exported, imported,
 * reloaded and sampled, and passes that description to the shared trade CSV functions together
 * with the page's tab widget. Each command builds the description anew. Its callbacks reach the
 * database and the tabs through the ledger context only when they run, so they work on the lists
 * as they are at that moment.
 */
#include "windows/purchase_ledger/purchase_csv_exchange.h"

#include "services/purchase/bill_register.h"
#include "services/purchase/purchase_csv.h"
#include "windows/base_page.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/debit_notes_tab.h"
#include "windows/purchase_ledger/purchase_ledger_context.h"
#include "windows/purchase_ledger/purchase_orders_tab.h"
#include "windows/trade_ledgers/trade_csv_exchange.h"


namespace {

// The order or note list's rows: its columns two to seven, in the order shown (rows hidden by
// the search too).
template <typename Tab>
TableRows list_rows_of(const Tab& tab, const QVector<int>& date_cells, bool for_csv)
{
    return listed_rows(tab.listed_texts({1, 2, 3, 4, 5, 6}), date_cells, 4, for_csv);
}

// The callbacks stored in the result hold the ledger and its page as plain pointers, so the
// context must outlive the description.
CsvExchangeDescription purchase_exchange(PurchaseLedgerContext* ledger)
{
    BasePage* page = &ledger->page();
    // Makes an importer bound to one document kind, so that bills, orders and debit notes share a
    // single import path and differ only in the kind and in whether bill repairs follow.
    const auto documents = [ledger](purchase::PurchaseCsvKind kind, bool repairs) {
        return [ledger, kind, repairs](const CsvImport& file, const ImportProgress& progress) {
            const trade::CsvImportResult result = purchase::import_documents(ledger->database(), kind, file.headers, file.rows, progress);
            // Repairs are requested only after an import that was neither cancelled nor refused;
            // in those two cases the result goes back as it is.
            if (repairs && !result.cancelled && result.refusal.isEmpty())
                purchase::ask_for_bill_repairs(ledger->database());
            return result;
        };
    };
    CsvExchangeDescription exchange;
    // The braces fill the leading members by position, so their order must match the struct; the
    // callbacks are then assigned by name. No reload is set for this tab because after_import
    // below loads the suppliers.
    CsvExchangeTab suppliers{QStringLiteral("Suppliers"), QStringLiteral("supplier"),
                             QStringLiteral("Purchase Ledger - Suppliers"), purchase::supplier_csv_headers};
    // The flag is ignored, as supplier rows are the same for CSV and PDF.
    suppliers.rows = [page, ledger](bool) {
        return rows_or_warning(page, purchase::supplier_export_rows(ledger->database()),
                               QStringLiteral("No suppliers to export."));
    };
    suppliers.import = [ledger](const CsvImport& file, const ImportProgress& progress) {
        return purchase::import_suppliers(ledger->database(), file.headers, file.rows, progress);
    };
    suppliers.sample = purchase::supplier_csv_sample;
    CsvExchangeTab bills{QStringLiteral("Bills"), QStringLiteral("bill"), QStringLiteral("Purchase Ledger - Bills"),
                         purchase::bill_csv_headers};
    bills.rows = [page, ledger](bool for_csv) {
        // The ticked bills are read when the export runs, not when the description is built, and
        // their ids are passed on to the service that makes the rows.
        return ticked_document_rows(
            page, ledger->bills_tab().ticked_bills(), for_csv, QStringLiteral("bills"),
            [ledger](const QSet<qint64>& ticked) { return purchase::bill_export_rows(ledger->database(), ticked); },
            QStringLiteral("No bills to export."));
    };
    bills.import = documents(purchase::PurchaseCsvKind::Bill, true);
    bills.reload = [ledger] { ledger->load_bills(); };
    bills.sample = purchase::bill_csv_sample;
    CsvExchangeTab orders{QStringLiteral("Purchase Orders"), QStringLiteral("purchase order"),
                          QStringLiteral("Purchase Ledger - Purchase Orders"), purchase::purchase_order_csv_headers};
    orders.rows = [page, ledger](bool for_csv) {
        // The count and the texts come from the same tab, and the texts are wrapped in a callback
        // so that they need not be gathered before the count has been looked at.
        const PurchaseOrdersTab& tab = ledger->purchase_orders_tab();
        return document_list_rows(page, tab.listed_count(), QStringLiteral("purchase order"),
                                  [&tab, for_csv] { return list_rows_of(tab, {2, 3}, for_csv); });
    };
    // An order import asks for no bill repairs, whereas the bill and debit note imports pass true.
    orders.import = documents(purchase::PurchaseCsvKind::PurchaseOrder, false);
    orders.reload = [ledger] { ledger->load_purchase_orders(); };
    orders.sample = purchase::purchase_order_csv_sample;
    CsvExchangeTab debit_notes{QStringLiteral("Debit Notes"), QStringLiteral("debit note"),
                               QStringLiteral("Purchase Ledger - Debit Notes"), purchase::debit_note_csv_headers};
    // Built like the orders' rows, but with one date cell, 3, where the orders have two, 2 and 3.
    debit_notes.rows = [page, ledger](bool for_csv) {
        const DebitNotesTab& tab = ledger->debit_notes_tab();
        return document_list_rows(page, tab.listed_count(), QStringLiteral("debit note"),
                                  [&tab, for_csv] { return list_rows_of(tab, {3}, for_csv); });
    };
    debit_notes.import = documents(purchase::PurchaseCsvKind::DebitNote, true);
    debit_notes.reload = [ledger] { ledger->load_debit_notes(); };
    debit_notes.sample = purchase::debit_note_csv_sample;
    // The four descriptions are copied here, so a callback assigned to one of the local variables
    // after this line would be lost.
    exchange.tabs = {suppliers, bills, orders, debit_notes};
    exchange.csv_not_available = QStringLiteral(
        "Export CSV is not available for this tab. Switch to Suppliers, Bills, Purchase Orders, or Debit Notes.");
    exchange.pdf_not_available = QStringLiteral(
        "Export PDF is not available for this tab. Switch to Suppliers, Bills, Purchase Orders, or Debit Notes.");
    exchange.import_not_available =
        QStringLiteral("Import CSV is available on Suppliers, Bills, Purchase Orders, or Debit Notes tabs.");
    exchange.sample_not_available = QStringLiteral(
        "Sample CSV is available for Suppliers, Bills, Purchase Orders, or Debit Notes. Switch to one of those tabs.");
    exchange.log_export_errors = true;
    // An import may add suppliers or change what they owe.
    exchange.after_import = [ledger] { ledger->load_suppliers(); };
    return exchange;
}

}  // namespace

void PurchaseCsvExchange::export_csv()
{
    export_tab_csv(&context.page(), purchase_exchange(&context), context.tab_widget());
}

void PurchaseCsvExchange::export_pdf()
{
    export_tab_pdf(&context.page(), context.database(), purchase_exchange(&context), context.tab_widget());
}

void PurchaseCsvExchange::import_csv()
{
    // Of the four commands only the import changes stored data, so it alone asks for permission,
    // and does so before anything else starts.
    if (!context.page().ensure_can_modify())
        return;
    import_tab_csv(&context.page(), purchase_exchange(&context), context.tab_widget());
}

void PurchaseCsvExchange::download_sample_csv()
{
    download_tab_sample(&context.page(), purchase_exchange(&context), context.tab_widget());
}
