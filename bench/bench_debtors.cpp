// Times the aged and historic debtors reports and the Archives tab on a book of 10,000 invoices
// over 500 customers, a third of them in euros or dollars with a rate for every day, 5,000
// receipts and 1,000 credit notes. Every invoice is archived, which the reports ignore, so the
// Archives tab lists all 10,000. Run: build/bench/bench_debtors
#include "bench_main.h"
#include "services/sales/debtors_report.h"
#include "storage/database.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/sales_ledger/debtors_reports_tab.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "support/ledger_tab_drivers.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <memory>

using testing_support::drive;

namespace {

std::shared_ptr<DatabaseService> book;

const QDate kFirstDay(2023, 1, 1);
const int kDays = 2 * 365;
const int kInvoices = 10000;
const QDate kToday = kFirstDay.addDays(kDays);

QString day(int offset) { return kFirstDay.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

void build_book(DatabaseService& db)
{
    QRandomGenerator random(20250630);
    TransactionScope scope(db);
    const QStringList foreign = {QStringLiteral("EUR"), QStringLiteral("USD")};
    for (const QString& currency : foreign) {
        db.execute(QStringLiteral("INSERT OR IGNORE INTO currencies (code, name, country) VALUES (?, ?, ?)"),
                   {currency, currency, currency});
        for (int d = 0; d <= kDays; ++d)
            db.execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                      "VALUES (?, ?, ?)"),
                       {currency, (currency == QLatin1String("EUR") ? 0.84 : 0.78) + d * 0.0001, day(d)});
    }
    for (int c = 0; c < 500; ++c)
        db.execute(QStringLiteral("INSERT INTO customers (code, name, currency) VALUES (?, ?, ?)"),
                   {QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0')), QStringLiteral("Customer %1 Ltd").arg(c),
                    c % 3 == 0 ? foreign[c % 2] : QStringLiteral("GBP")});
    int receipts = 0;
    int notes = 0;
    for (int i = 1; i <= kInvoices; ++i) {
        const int customer = 1 + random.bounded(500);
        const QString currency = (customer - 1) % 3 == 0 ? foreign[(customer - 1) % 2] : QStringLiteral("GBP");
        const QString date = day(random.bounded(kDays));
        const double total = random.bounded(1000, 500000) / 100.0;
        // Half the foreign invoices keep 1.0 and take the rate of their date.
        const double rate = currency == QLatin1String("GBP") || i % 2 == 0 ? 1.0 : 0.85;
        const qint64 id = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, subtotal, "
                           "total, currency, exchange_rate, status) "
                           "VALUES (?, ?, ?, date(?, '+30 days'), ?, ?, ?, ?, 'Archived')"),
            {QStringLiteral("INV-%1").arg(i, 5, 10, QLatin1Char('0')), customer, date, date, total, total, currency,
             rate});
        if (i % 2 == 0)
            db.execute(QStringLiteral("INSERT INTO sales_receipts (receipt_number, invoice_id, customer_id, "
                                      "receipt_date, amount, currency) VALUES (?, ?, ?, date(?, '+20 days'), ?, ?)"),
                       {QStringLiteral("RCP-%1").arg(++receipts, 5, 10, QLatin1Char('0')), id, customer, date,
                        i % 4 == 0 ? total : total / 2, currency});
        if (i % 10 == 0)
            db.execute(QStringLiteral("INSERT INTO sales_credit_notes (credit_note_number, invoice_id, customer_id, "
                                      "credit_note_date, total, currency, status) VALUES (?, ?, ?, ?, ?, ?, 'Applied')"),
                       {QStringLiteral("CN-%1").arg(++notes, 5, 10, QLatin1Char('0')), id, customer, date, total / 10,
                        currency});
    }
    scope.commit();
}

// The aged report's figures: every invoice, its receipts and notes, aged and grouped.
void BM_AgingDebtors(benchmark::State& state)
{
    int customers = 0;
    for (auto _ : state)
        customers = sales::load_aging_debtors(*book, kToday).size();
    state.counters["customers"] = customers;
}
BENCHMARK(BM_AgingDebtors)->Unit(benchmark::kMillisecond);

// The historic report's figures as of the middle of the book.
void BM_HistoricDebtors(benchmark::State& state)
{
    int invoices = 0;
    for (auto _ : state)
        invoices = sales::load_historic_debtors(*book, day(kDays / 2)).size();
    state.counters["invoices"] = invoices;
}
BENCHMARK(BM_HistoricDebtors)->Unit(benchmark::kMillisecond);

SalesLedgerPage& shown_page()
{
    static SalesLedgerPage* page = [] {
        auto* made = new SalesLedgerPage(book, nullptr);
        made->resize(1200, 800);
        made->show();
        return made;
    }();
    return *page;
}

// The aged and historic tabs as the user waits for them: figures and table.
void BM_PageAgingReport(benchmark::State& state)
{
    SalesLedgerPage& page = shown_page();
    for (auto _ : state)
        page.reports_tab().load_aging_debtors_report();
    state.counters["rows"] = drive(page.reports_tab()).aging_table()->rowCount();
}
BENCHMARK(BM_PageAgingReport)->Unit(benchmark::kMillisecond);

void BM_PageHistoricReport(benchmark::State& state)
{
    SalesLedgerPage& page = shown_page();
    drive(page.reports_tab())
        .historic_date_input()
        ->setText(kFirstDay.addDays(kDays / 2).toString(QStringLiteral("dd/MM/yyyy")));
    for (auto _ : state)
        page.reports_tab().load_historic_debtors_report();
    state.counters["rows"] = drive(page.reports_tab()).historic_table()->model()->rowCount();
}
BENCHMARK(BM_PageHistoricReport)->Unit(benchmark::kMillisecond);

// The Archives tab with 10,000 archived invoices.
void BM_PageLoadArchives(benchmark::State& state)
{
    SalesLedgerPage& page = shown_page();
    page.show_tab(4);
    for (auto _ : state)
        page.load_archives();
    state.counters["rows"] = drive(page.archives_tab()).archives_table()->rowCount();
}
BENCHMARK(BM_PageLoadArchives)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return run_benchmarks(argc, argv, QStringLiteral("bench_debtors.db"), [](DatabaseService& db) {
        build_book(db);
        // The page takes the database as the main window shares it; here it only borrows it.
        book = std::shared_ptr<DatabaseService>(std::shared_ptr<void>(), &db);
    });
}
