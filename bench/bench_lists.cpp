// Times what the window does after an import of 100,000 rows (the imports' own limit) fills a list:
// the reload of the customers, suppliers, estimates, credit notes, purchase orders and debit notes
// tabs on their page and of the inventory's products, shown at 1280x800, with the events it leaves
// (layout, painting) handled; and one keystroke of some lists' search. Each case gives the process's peak memory while it ran. The rows are stored as
// the imports store them. Run: build/bench/bench_lists
#include "bench_book.h"
#include "bench_main.h"
#include "storage/database.h"
#include "windows/inventory_listing/inventory_listing_page.h"
#include "windows/purchase_ledger/debit_notes_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/purchase_ledger/purchase_orders_tab.h"
#include "windows/purchase_ledger/suppliers_tab.h"
#include "windows/sales_ledger/credit_notes_tab.h"
#include "windows/sales_ledger/customers_tab.h"
#include "windows/sales_ledger/estimates_tab.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "support/inventory_listing_driver.h"
#include "support/ledger_tab_drivers.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

using testing_support::drive;

namespace {

// Each of the seven tables filled below gets this many rows. The codes are padded to six digits,
// and the texts typed in the estimates and purchase orders searches count on that width.
constexpr int kRows = 100000;

// Set by main's callback before the first benchmark runs and handed to each page. It owns nothing,
// so it may be used only while run_benchmarks still holds the open database.
std::shared_ptr<DatabaseService> book;

// Pads the number with zeros on the left: numbered("PO", 42, 6) gives "PO000042". A number longer
// than the width is not cut.
QString numbered(const char* prefix, int n, int width)
{
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// The remainder keeps the dates between 2025-01-01 and 2025-11-26, the 330 days repeating: offsets
// 0 and 330 both give 2025-01-01.
QString day(int offset) { return QDate(2025, 1, 1).addDays(offset % 330).toString(QStringLiteral("yyyy-MM-dd")); }

// Customers and suppliers go in first, because the documents of the later loops refer to them by
// id.
void build_book(DatabaseService& db)
{
    // One transaction holds all 700,000 inserts; committing each alone would make the filling far
    // slower. Leaving the function before the commit rolls everything back.
    TransactionScope scope(db);
    for (int i = 1; i <= kRows; ++i) {
        db.execute(QStringLiteral("INSERT INTO customers (code, name, contact_name, email, phone, credit_limit, currency) "
                                  "VALUES (?, ?, 'Ann', 'ann@example.com', '020 1234', 1000, 'GBP')"),
                   {numbered("NC", i, 6), QStringLiteral("New Customer %1").arg(i)});
        db.execute(QStringLiteral("INSERT INTO suppliers (code, name, contact_name, email, phone, currency) "
                                  "VALUES (?, ?, 'Bob', 'bob@example.com', '020 5678', 'GBP')"),
                   {numbered("NS", i, 6), QStringLiteral("New Supplier %1").arg(i)});
    }
    for (int i = 1; i <= kRows; ++i) {
        // Spreads the documents over supplier ids 1 to 300: row 299 goes to 300 and row 300 starts
        // again at 1. Each supplier so gets 333 or 334 purchase orders and as many debit notes.
        const int supplier = 1 + i % 300;
        db.execute(QStringLiteral("INSERT INTO purchase_orders (po_number, supplier_id, po_date, expected_date, reference, "
                                  "subtotal, total, currency, status) VALUES (?, ?, ?, ?, '', 80, 80, 'GBP', 'Draft')"),
                   {numbered("PO", i, 6), supplier, day(i), day(i + 30)});
        db.execute(QStringLiteral("INSERT INTO purchase_debit_notes (debit_note_number, supplier_id, debit_note_date, "
                                  "reference, subtotal, total, currency, status) VALUES (?, ?, ?, '', 1, 1, 'GBP', 'Draft')"),
                   {numbered("DN-", i, 6), supplier, day(i)});
    }
    for (int i = 1; i <= kRows; ++i) {
        // The same spread as for the suppliers, over customer ids 1 to 300.
        const int customer = 1 + i % 300;
        db.execute(QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, expiry_date, "
                                  "reference, subtotal, total, currency, status) "
                                  "VALUES (?, ?, ?, ?, '', 120, 120, 'GBP', 'Draft')"),
                   {numbered("EST-", i, 6), customer, day(i), day(i + 30)});
        db.execute(QStringLiteral("INSERT INTO sales_credit_notes (credit_note_number, customer_id, credit_note_date, "
                                  "reference, subtotal, total, currency, status) VALUES (?, ?, ?, '', 5, 5, 'GBP', 'Draft')"),
                   {numbered("CN-", i, 6), customer, day(i)});
        db.execute(QStringLiteral("INSERT INTO inventory_items (code, name, description, type, unit_price, account_code, "
                                  "is_active) VALUES (?, ?, 'Imported part', 'Product', 12.5, '1000', 1)"),
                   {numbered("P", i, 6), QStringLiteral("Part %1").arg(i)});
    }
    scope.commit();
}

// Times `reload` on the page shown at the window's size, with the events it leaves handled, as
// the window's thread spends it; the peak memory of the process while it ran.
void time_on_window(benchmark::State& state, QWidget& page, const std::function<void()>& reload,
                    const std::function<int()>& rows)
{
    // A fixed size keeps the number of rows on screen, and so the painting, the same from run to
    // run.
    page.resize(1280, 800);
    page.show();
    // Handles the events of the first showing here, so that the first timed pass does not pay for
    // them.
    QCoreApplication::processEvents();
    // Must come after the page is up: the peak then starts from what the process already holds,
    // which start_mib records for comparison with peak_mib.
    bench_book::reset_peak_memory();
    state.counters["start_mib"] = bench_book::peak_memory_mib();
    for (auto _ : state) {
        reload();
        // Qt leaves layout and painting to the event loop, so without this call the time would
        // cover only the reload call itself.
        QCoreApplication::processEvents();
    }
    // Counted once the loop is over, so it is the list as the last pass left it. In the search
    // cases that depends on which of the two texts came last.
    state.counters["rows"] = rows();
    state.counters["peak_mib"] = bench_book::peak_memory_mib();
}

void BM_CustomersReload(benchmark::State& state)
{
    SalesLedgerPage page(book, nullptr);
    CustomersTab& tab = page.customers_tab();
    time_on_window(state, page, [&] { tab.load_customers(); },
                   [&] { return drive(tab).table()->model()->rowCount(); });
}
// No iteration count is set, so the library picks one and may call the function several times
// while it does. Each call builds a new page, outside the timed loop.
BENCHMARK(BM_CustomersReload)->Unit(benchmark::kMillisecond);

void BM_CustomersSearch(benchmark::State& state)
{
    SalesLedgerPage page(book, nullptr);
    CustomersTab& tab = page.customers_tab();
    bool narrow = false;
    // The text must differ on every pass, as setting the same text again would signal no change
    // and start no search. The flag flips first, so the passes type "99", "9", "99" and so on.
    time_on_window(state, page, [&] { drive(tab).search_input()->setText((narrow = !narrow) ? "99" : "9"); },
                   [&] { return drive(tab).table()->model()->rowCount(); });
}
BENCHMARK(BM_CustomersSearch)->Unit(benchmark::kMillisecond);

void BM_SuppliersReload(benchmark::State& state)
{
    PurchaseLedgerPage page(book, nullptr);
    SuppliersTab& tab = page.suppliers_tab();
    time_on_window(state, page, [&] { tab.load_suppliers(); },
                   [&] { return drive(tab).table()->model()->rowCount(); });
}
BENCHMARK(BM_SuppliersReload)->Unit(benchmark::kMillisecond);

void BM_EstimatesReload(benchmark::State& state)
{
    SalesLedgerPage page(book, nullptr);
    // Brings the tab to the front before the timing; a hidden tab's table would not be painted.
    page.show_tab(2);
    EstimatesTab& tab = page.estimates_tab();
    time_on_window(state, page, [&] { tab.load_estimates(); },
                   [&] { return drive(tab).estimates_table()->model()->rowCount(); });
}
BENCHMARK(BM_EstimatesReload)->Unit(benchmark::kMillisecond);

void BM_EstimatesSearch(benchmark::State& state)
{
    SalesLedgerPage page(book, nullptr);
    page.show_tab(2);
    EstimatesTab& tab = page.estimates_tab();
    bool narrow = false;
    // In lower case, while the stored numbers start with "EST-". The longer text is the start of
    // 100 numbers (EST-009900 to EST-009999), the shorter of 1,000 (EST-009000 to EST-009999).
    time_on_window(state, page,
                   [&] { drive(tab).estimate_search_input()->setText((narrow = !narrow) ? "est-0099" : "est-009"); },
                   [&] { return drive(tab).estimates_table()->model()->rowCount(); });
}
BENCHMARK(BM_EstimatesSearch)->Unit(benchmark::kMillisecond);

void BM_CreditNotesReload(benchmark::State& state)
{
    SalesLedgerPage page(book, nullptr);
    page.show_tab(3);
    CreditNotesTab& tab = page.credit_notes_tab();
    time_on_window(state, page, [&] { tab.load_credit_notes(); },
                   [&] { return drive(tab).credit_notes_table()->model()->rowCount(); });
}
BENCHMARK(BM_CreditNotesReload)->Unit(benchmark::kMillisecond);

void BM_ProductsReload(benchmark::State& state)
{
    InventoryListingPage page(book, nullptr);
    // The products table is reached from the page itself, so no tab is picked first.
    time_on_window(state, page, [&] { page.load_products(); },
                   [&] { return drive(page).products_table()->model()->rowCount(); });
}
BENCHMARK(BM_ProductsReload)->Unit(benchmark::kMillisecond);

void BM_PurchaseOrdersReload(benchmark::State& state)
{
    PurchaseLedgerPage page(book, nullptr);
    page.show_tab(2);
    PurchaseOrdersTab& tab = page.purchase_orders_tab();
    time_on_window(state, page, [&] { tab.load_purchase_orders(); },
                   [&] { return drive(tab).po_table()->model()->rowCount(); });
}
BENCHMARK(BM_PurchaseOrdersReload)->Unit(benchmark::kMillisecond);

void BM_PurchaseOrdersSearch(benchmark::State& state)
{
    PurchaseLedgerPage page(book, nullptr);
    page.show_tab(2);
    PurchaseOrdersTab& tab = page.purchase_orders_tab();
    bool narrow = false;
    // No hyphen here, unlike the estimates' search, because build_book numbers the orders
    // "PO009900".
    time_on_window(state, page, [&] { drive(tab).po_search_input()->setText((narrow = !narrow) ? "po0099" : "po009"); },
                   [&] { return drive(tab).po_table()->model()->rowCount(); });
}
BENCHMARK(BM_PurchaseOrdersSearch)->Unit(benchmark::kMillisecond);

void BM_DebitNotesReload(benchmark::State& state)
{
    PurchaseLedgerPage page(book, nullptr);
    page.show_tab(3);
    DebitNotesTab& tab = page.debit_notes_tab();
    time_on_window(state, page, [&] { tab.load_debit_notes(); },
                   [&] { return drive(tab).debit_notes_table()->model()->rowCount(); });
}
BENCHMARK(BM_DebitNotesReload)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Has to be set before the QApplication is made, which picks its platform then. A value
    // already in the environment is kept, so the windows can be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made before run_benchmarks, which would otherwise create a plain QCoreApplication, and
    // widgets cannot be made under that.
    QApplication app(argc, argv);
    // The callback runs once, after the database is opened and before any benchmark, so the
    // filling is in none of the times.
    return run_benchmarks(argc, argv, QStringLiteral("bench_lists.db"), [](DatabaseService& db) {
        build_book(db);
        // The pages take the database as the main window shares it; here they only borrow it.
        book = std::shared_ptr<DatabaseService>(std::shared_ptr<void>(), &db);
    });
}
