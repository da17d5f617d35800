// Times the sales page's invoice list on a book of 10,000 invoices over 500 customers, a fifth of
// them in euros, with 5,000 receipts and 1,000 credit notes, every sent invoice posted; and its
// Estimates and Credit Notes tabs with 10,000 estimates and 10,000 credit notes (9,000 more, as
// drafts, some with an attachment path); and the statement of one customer with 5,000 documents,
// a third of them in euros. Run: build/bench/bench_sales
#include "bench_main.h"
#include "services/sales/customer_statement.h"
#include "services/sales/document_lists.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_list.h"
#include "storage/database.h"
#include "windows/sales_ledger/invoice_list_model.h"
#include "widgets/statement_dialog.h"
#include "windows/sales_ledger/credit_notes_tab.h"
#include "windows/sales_ledger/estimates_tab.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "support/ledger_tab_drivers.h"

#include <QApplication>
#include <QLabel>
#include <QDate>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include <functional>

#include <benchmark/benchmark.h>

#include <memory>

using testing_support::drive;

namespace {

std::shared_ptr<DatabaseService> book;

const QDate kFirstDay(2023, 1, 1);
const int kDays = 2 * 365;
const int kInvoices = 10000;
qint64 statement_customer = 0;

QString day(int offset) { return kFirstDay.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

void build_book(DatabaseService& db)
{
    QRandomGenerator random(20250615);
    TransactionScope scope(db);
    for (const auto& [code, name, category] :
         {std::tuple{"1000", "Sales", "Income"}, std::tuple{"5500", "Trade Debtors", "Current Assets"}})
        db.execute(QStringLiteral("INSERT OR IGNORE INTO chart_of_accounts (code, name, category) VALUES (?, ?, ?)"),
                   {QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(category)});
    for (int month = 0; month < 24; ++month)
        db.execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                  "VALUES ('EUR', ?, ?)"),
                   {0.82 + month * 0.002, kFirstDay.addMonths(month).toString(QStringLiteral("yyyy-MM-dd"))});
    for (int c = 0; c < 500; ++c)
        db.execute(QStringLiteral("INSERT INTO customers (code, name, currency) VALUES (?, ?, ?)"),
                   {QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0')), QStringLiteral("Customer %1 Ltd").arg(c),
                    c % 5 == 0 ? QStringLiteral("EUR") : QStringLiteral("GBP")});
    const QStringList statuses = {QStringLiteral("Invoiced"), QStringLiteral("Invoiced"), QStringLiteral("Paid"),
                                  QStringLiteral("Partially Paid"), QStringLiteral("Draft")};
    int receipts = 0;
    int notes = 0;
    for (int i = 1; i <= kInvoices; ++i) {
        const int customer = 1 + random.bounded(500);
        const bool euro = (customer - 1) % 5 == 0;
        const QString number = QStringLiteral("INV-%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString date = day(random.bounded(kDays));
        const double total = random.bounded(1000, 500000) / 100.0;
        const QString status = statuses[random.bounded(statuses.size())];
        const qint64 id = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, reference, "
                           "subtotal, total, currency, exchange_rate, status) "
                           "VALUES (?, ?, ?, date(?, '+30 days'), ?, ?, ?, ?, ?, ?)"),
            {number, customer, date, date, QStringLiteral("PO-%1").arg(i), total, total,
             euro ? QStringLiteral("EUR") : QStringLiteral("GBP"), euro ? 0.85 : 1.0, status});
        db.execute(QStringLiteral("INSERT INTO sales_invoice_lines (invoice_id, description, quantity, unit_price, "
                                  "total, account_code) VALUES (?, 'Work', 1, ?, ?, '1000')"),
                   {id, total, total});
        if (status != QLatin1String("Draft"))
            sales::write_invoice_journal(db, id, euro ? 0.85 : 1.0);
        if (status == QLatin1String("Paid") || status == QLatin1String("Partially Paid")) {
            const double amount = status == QLatin1String("Paid") ? total : total / 2;
            db.execute(QStringLiteral("INSERT INTO sales_receipts (receipt_number, invoice_id, customer_id, "
                                      "receipt_date, amount, currency) VALUES (?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("RCP-%1").arg(++receipts, 5, 10, QLatin1Char('0')), id, customer, date, amount,
                        euro ? QStringLiteral("EUR") : QStringLiteral("GBP")});
        }
        if (i % 10 == 0)
            db.execute(QStringLiteral("INSERT INTO sales_credit_notes (credit_note_number, invoice_id, customer_id, "
                                      "credit_note_date, total, currency, status) VALUES (?, ?, ?, ?, ?, ?, 'Applied')"),
                       {QStringLiteral("CN-%1").arg(++notes, 5, 10, QLatin1Char('0')), id, customer, date, total / 10,
                        euro ? QStringLiteral("EUR") : QStringLiteral("GBP")});
    }
    for (int i = 1; i <= kInvoices; ++i) {
        const int customer = 1 + random.bounded(500);
        const bool euro = (customer - 1) % 5 == 0;
        const QString date = day(random.bounded(kDays));
        const double total = random.bounded(1000, 500000) / 100.0;
        db.execute(QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, "
                                  "expiry_date, subtotal, total, currency, status, attachment_path) "
                                  "VALUES (?, ?, ?, date(?, '+30 days'), ?, ?, ?, ?, ?)"),
                   {QStringLiteral("EST-%1").arg(i, 5, 10, QLatin1Char('0')), customer, date, date, total, total,
                    euro ? QStringLiteral("EUR") : QStringLiteral("GBP"),
                    i % 3 == 0 ? QStringLiteral("Sent") : QStringLiteral("Draft"),
                    i % 4 == 0 ? QVariant(QStringLiteral("/srv/quotes/q%1.pdf").arg(i)) : QVariant()});
        if (i > notes)
            db.execute(QStringLiteral("INSERT INTO sales_credit_notes (credit_note_number, invoice_id, customer_id, "
                                      "credit_note_date, subtotal, total, currency, status) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, 'Draft')"),
                       {QStringLiteral("CN-%1").arg(i, 5, 10, QLatin1Char('0')), i, customer, date, total, total,
                        euro ? QStringLiteral("EUR") : QStringLiteral("GBP")});
    }
    // The statement's customer: 3,000 invoices, 1,500 receipts, 500 credit notes; every third
    // document in euros, half of those at a stored rate of 1.0 so the rate of their day is looked up.
    statement_customer = db.execute_return_id(
        QStringLiteral("INSERT INTO customers (code, name, currency) VALUES ('STMT', 'Statement Customer', 'GBP')"));
    for (int i = 1; i <= 5000; ++i) {
        const bool euro = i % 3 == 0;
        const QString currency = euro ? QStringLiteral("EUR") : QStringLiteral("GBP");
        const double rate = euro && i % 2 == 0 ? 1.0 : 0.85;
        const QString date = day(random.bounded(kDays));
        const double amount = random.bounded(1000, 500000) / 100.0;
        const QString number = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
        if (i <= 3000)
            db.execute(QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, "
                                      "total, currency, exchange_rate, status) VALUES (?, ?, ?, ?, ?, ?, ?, 'Invoiced')"),
                       {QString(QStringLiteral("SINV-") + number), statement_customer, date, date, amount, currency, rate});
        else if (i <= 4500)
            db.execute(QStringLiteral("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, "
                                      "currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?)"),
                       {QString(QStringLiteral("SRCP-") + number), statement_customer, date, amount / 2, currency, rate});
        else
            db.execute(QStringLiteral("INSERT INTO sales_credit_notes (credit_note_number, customer_id, "
                                      "credit_note_date, total, currency, status) VALUES (?, ?, ?, ?, ?, 'Applied')"),
                       {QString(QStringLiteral("SCN-") + number), statement_customer, date, amount / 10, currency});
    }
    scope.commit();
    // The applied notes get their journals now, so the timed loads find nothing to repair.
    while (sales::repair_credit_note_journals(db).written > 0) {
    }
}

// Reading every invoice with its balance and shown status.
void BM_LoadInvoiceList(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state)
        rows = sales::load_invoice_list(*book).size();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_LoadInvoiceList)->Unit(benchmark::kMillisecond);

// A search keystroke: the whole list filtered and handed to the table's model.
void BM_SearchAndFill(benchmark::State& state)
{
    const QVector<sales::InvoiceListEntry> list = sales::load_invoice_list(*book);
    const QSet<qint64> ticks;
    InvoiceListModel model(ticks);
    sales::InvoiceListFilter filter;
    filter.search = QStringLiteral("customer 42");
    int rows = 0;
    for (auto _ : state) {
        model.set_invoices(list, sales::filter_invoice_list(list, filter), CurrencySymbols(*book), QStringLiteral("GBP"));
        rows = model.rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SearchAndFill)->Unit(benchmark::kMillisecond);

// The page on screen with its Invoices tab shown, which loads the list once.
void show_invoices_tab(SalesLedgerPage& page)
{
    page.resize(1200, 800);
    page.show();
    page.show_tab(1);
}

// What the user waits for when the Invoices tab opens: the page's load_invoices, automatic
// posting check, list, filter pass, model and column sizing included.
void BM_PageLoadInvoices(benchmark::State& state)
{
    SalesLedgerPage page(book, nullptr);
    show_invoices_tab(page);
    for (auto _ : state)
        page.load_invoices();
    state.counters["rows"] = drive(page.invoices_tab()).invoice_model()->rowCount();
}
BENCHMARK(BM_PageLoadInvoices)->Unit(benchmark::kMillisecond);

// Typing one more letter of a search on the page: a filter pass and a refill.
void BM_PageSearchKeystroke(benchmark::State& state)
{
    SalesLedgerPage page(book, nullptr);
    show_invoices_tab(page);
    int rows = 0;
    bool toggle = false;
    for (auto _ : state) {
        drive(page.invoices_tab())
            .invoice_search_input()
            ->setText(toggle ? QStringLiteral("2024-0") : QStringLiteral("2024-03"));
        toggle = !toggle;
        rows = drive(page.invoices_tab()).invoice_model()->rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PageSearchKeystroke)->Unit(benchmark::kMillisecond);

// What the user waits for when the Estimates or Credit Notes tab opens: the load (with the
// credit notes' journal check), the filter pass, the rows and their first painting.
void page_load_documents(benchmark::State& state, int tab,
                         const std::function<QTableView*(SalesLedgerPage&)>& table_of,
                         void (SalesLedgerPage::*load)())
{
    SalesLedgerPage page(book, nullptr);
    page.resize(1200, 800);
    page.show();
    page.show_tab(tab);
    QTableView* table = table_of(page);
    for (auto _ : state) {
        (page.*load)();
        table->viewport()->repaint();
    }
    state.counters["rows"] = table->model()->rowCount();
}

void BM_PageLoadEstimates(benchmark::State& state)
{
    page_load_documents(
        state, 2, [](SalesLedgerPage& page) { return drive(page.estimates_tab()).estimates_table(); },
        &SalesLedgerPage::load_estimates);
}
BENCHMARK(BM_PageLoadEstimates)->Unit(benchmark::kMillisecond);

void BM_PageLoadCreditNotes(benchmark::State& state)
{
    page_load_documents(
        state, 3, [](SalesLedgerPage& page) { return drive(page.credit_notes_tab()).credit_notes_table(); },
        &SalesLedgerPage::load_credit_notes);
}
BENCHMARK(BM_PageLoadCreditNotes)->Unit(benchmark::kMillisecond);

// What the user waits for when the statement opens or a range is applied: the three reads in the
// home currency, the running balance and the filled table with its total.
void BM_CustomerStatementFetchAndFill(benchmark::State& state)
{
    QTableWidget table(0, 6);
    QLabel total;
    for (auto _ : state) {
        const QVector<statement::StatementEntry> entries =
            sales::_fetch_customer_statement_transactions(*book, statement_customer, std::nullopt, std::nullopt);
        fill_statement_table(&table, &total, statement::statement_rows(entries), QStringLiteral("£"),
                             StatementCells::EachAboveZero);
    }
    state.counters["rows"] = table.rowCount();
}
BENCHMARK(BM_CustomerStatementFetchAndFill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return run_benchmarks(argc, argv, QStringLiteral("bench_sales.db"), [](DatabaseService& db) {
        build_book(db);
        // The page takes the database as the main window shares it; here it only borrows it.
        book = std::shared_ptr<DatabaseService>(std::shared_ptr<void>(), &db);
    });
}
