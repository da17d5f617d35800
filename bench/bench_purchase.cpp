// Times the purchase page's bill register on a book of 10,000 posted bills of two lines over 300
// suppliers, a third of them in dollars with daily rates, with 3,000 payments and 1,000 applied
// debit notes, and the aged and historic creditors reports on it. Run: build/bench/bench_purchase
#include "bench_main.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_register.h"
#include "services/purchase/creditors_report.h"
#include "storage/database.h"
#include "windows/purchase_ledger/bill_list_model.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "support/ledger_tab_drivers.h"

#include <QApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <memory>

using testing_support::drive;

namespace {

std::shared_ptr<DatabaseService> book;

const QDate kFirstDay(2023, 1, 1);
const int kDays = 2 * 365;
const int kBills = 10000;

QString day(int offset) { return kFirstDay.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

void build_book(DatabaseService& db)
{
    QRandomGenerator random(20251214);
    TransactionScope scope(db);
    for (const auto& [code, name, category] :
         {std::tuple{"1500", "Purchases", "Cost of Sale"}, std::tuple{"2000", "Rent", "Admin Expenses"},
          std::tuple{"6000", "Trade Creditors", "Current Liabilities"}})
        db.execute(QStringLiteral("INSERT OR IGNORE INTO chart_of_accounts (code, name, category) VALUES (?, ?, ?)"),
                   {QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(category)});
    for (int d = 0; d < kDays; ++d)
        db.execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                  "VALUES ('USD', ?, ?)"),
                   {0.75 + (d % 60) * 0.001, day(d)});
    for (int s = 0; s < 300; ++s)
        db.execute(QStringLiteral("INSERT INTO suppliers (code, name, currency) VALUES (?, ?, ?)"),
                   {QStringLiteral("S%1").arg(s, 4, 10, QLatin1Char('0')), QStringLiteral("Supplier %1 Ltd").arg(s),
                    s % 3 == 0 ? QStringLiteral("USD") : QStringLiteral("GBP")});
    int payments = 0;
    int notes = 0;
    for (int i = 1; i <= kBills; ++i) {
        const int supplier = 1 + random.bounded(300);
        const QString currency = (supplier - 1) % 3 == 0 ? QStringLiteral("USD") : QStringLiteral("GBP");
        const QString date = day(random.bounded(kDays));
        const double first = random.bounded(1000, 200000) / 100.0;
        const double second = random.bounded(1000, 200000) / 100.0;
        const qint64 id = db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, reference, "
                           "subtotal, total, currency, status) VALUES (?, ?, ?, date(?, '+30 days'), ?, ?, ?, ?, "
                           "'Outstanding')"),
            {QStringLiteral("BILL%1").arg(i, 6, 10, QLatin1Char('0')), supplier, date, date,
             QStringLiteral("INV-%1").arg(i), first + second, first + second, currency});
        for (const auto& [account, amount] : {std::pair{"1500", first}, std::pair{"2000", second}})
            db.execute(QStringLiteral("INSERT INTO purchase_bill_lines (bill_id, description, quantity, unit_price, "
                                      "total, account_code) VALUES (?, 'Goods', 1, ?, ?, ?)"),
                       {id, amount, amount, QString::fromLatin1(account)});
        purchase::write_bill_journal(db, id);
        if (i % 3 == 0)
            db.execute(QStringLiteral("INSERT INTO purchase_payments (payment_number, bill_id, supplier_id, "
                                      "payment_date, amount, currency) VALUES (?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("PAY-%1").arg(++payments, 5, 10, QLatin1Char('0')), id, supplier, date,
                        i % 2 ? first + second : first, currency});
        if (i % 10 == 0)
            db.execute(QStringLiteral("INSERT INTO purchase_debit_notes (debit_note_number, bill_id, supplier_id, "
                                      "debit_note_date, total, currency, status) VALUES (?, ?, ?, ?, ?, ?, 'Applied')"),
                       {QStringLiteral("DN-%1").arg(++notes, 5, 10, QLatin1Char('0')), id, supplier, date, second / 2,
                        currency});
    }
    scope.commit();
}

// The headless part of a load: the repairs' detection (nothing to repair) and the rows.
void BM_RepairsAndRows(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        purchase::repair_bill_postings(*book);
        rows = purchase::load_bill_rows(*book).size();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RepairsAndRows)->Unit(benchmark::kMillisecond);

// What the user waits for when the Bills tab opens: load_bills with the table filled.
void BM_PageLoadBills(benchmark::State& state)
{
    PurchaseLedgerPage page(book, nullptr);
    page.resize(1200, 800);
    page.show();
    page.show_tab(1);
    for (auto _ : state)
        page.load_bills();
    state.counters["rows"] = drive(page.bills_tab()).bill_model()->rowCount();
}
BENCHMARK(BM_PageLoadBills)->Unit(benchmark::kMillisecond);

// The aged creditors report's figures at the end of the book: every bill aged and grouped.
void BM_AgingCreditors(benchmark::State& state)
{
    int suppliers = 0;
    for (auto _ : state)
        suppliers = purchase::load_aging_creditors(*book, kFirstDay.addDays(kDays)).size();
    state.counters["suppliers"] = suppliers;
}
BENCHMARK(BM_AgingCreditors)->Unit(benchmark::kMillisecond);

// The historic creditors report's figures as of the middle of the book.
void BM_HistoricCreditors(benchmark::State& state)
{
    int bills = 0;
    for (auto _ : state)
        bills = purchase::load_historic_creditors(*book, day(kDays / 2)).size();
    state.counters["bills"] = bills;
}
BENCHMARK(BM_HistoricCreditors)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return run_benchmarks(argc, argv, QStringLiteral("bench_purchase.db"), [](DatabaseService& db) {
        build_book(db);
        // The page takes the database as the main window shares it; here it only borrows it.
        book = std::shared_ptr<DatabaseService>(std::shared_ptr<void>(), &db);
    });
}
