// Times the banking register on one account of 50,000 lines over three years, a tenth of them
// the bank lines of 5,000 customer receipts ("Receipt RCP-00042 - Invoice ..."), and the
// register's fill with its columns fitted on an account of 200,000 lines of the same mix, in a
// book of its own. Run: build/bench/bench_banking
#include "bench_main.h"
#include "services/banking/bank_balances.h"
#include "services/banking/bank_cards.h"
#include "services/banking/bank_register.h"
#include "storage/database.h"
#include "support/statement_count.h"
#include "windows/banking/bank_register_model.h"
#include "windows/banking/bank_register_view.h"

#include <QApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

DatabaseService* book = nullptr;
qint64 account_id = 0;

const QDate kFirstDay(2022, 1, 1);
const int kDays = 3 * 365;
const int kLines = 50000;
const int kLongLines = 200000;
const int kReceipts = 5000;

QString day(int offset) { return kFirstDay.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }
QString receipt_number(int n) { return QStringLiteral("RCP-%1").arg(n, 5, 10, QLatin1Char('0')); }

// The book's customers and receipts, and an account of `lines` lines a tenth of which name a
// receipt; its id.
qint64 build_account(DatabaseService& db, int lines)
{
    QRandomGenerator random(20240630);
    TransactionScope scope(db);
    db.execute(QStringLiteral("INSERT OR IGNORE INTO chart_of_accounts (code, name, category) "
                              "VALUES ('5010', 'Current Account', 'Bank & Cash')"));
    const qint64 account = db.execute_return_id(QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency, "
                                                               "opening_balance) VALUES ('Current', '5010', 'GBP', 1000)"));
    for (int c = 0; c < 500; ++c) {
        db.execute(QStringLiteral("INSERT INTO customers (code, name) VALUES (?, ?)"),
                   {QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0')), QStringLiteral("Customer %1 Ltd").arg(c)});
    }
    for (int r = 0; r < kReceipts; ++r) {
        db.execute(QStringLiteral("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, "
                                  "bank_account_id) VALUES (?, ?, ?, 100, ?)"),
                   {receipt_number(r), 1 + r % 500, day(random.bounded(kDays)), account});
    }
    const QStringList nominal = {QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("3000"),
                                 QStringLiteral("5500"), QStringLiteral("6000")};
    for (int t = 0; t < lines; ++t) {
        const bool receipt = t % 10 == 0;
        const double amount = receipt ? random.bounded(1, 300000) / 100.0
                                      : (random.bounded(2) ? 1 : -1) * random.bounded(1, 300000) / 100.0;
        const QString description =
            receipt ? QStringLiteral("Receipt ") + receipt_number(t / 10 % kReceipts) + QStringLiteral(" - Invoice INV-%1").arg(t)
                    : QStringLiteral("Card payment %1").arg(t);
        db.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, "
                                  "amount, nominal_code) VALUES (?, ?, ?, ?, ?)"),
                   {account, day(random.bounded(kDays)), description, amount,
                    receipt ? QStringLiteral("5500") : nominal[random.bounded(nominal.size())]});
    }
    scope.commit();
    return account;
}

// The book of the 200,000-line account, made at its first use.
DatabaseService& long_book()
{
    static const std::shared_ptr<DatabaseService> db = [] {
        std::shared_ptr<DatabaseService> made = open_mode_database(QStringLiteral("bench_banking_long.db"));
        build_account(*made, kLongLines);
        return made;
    }();
    return *db;
}

// The whole register read at once, as the exports read it.
void read_register(const RegisterFilter& filter, benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state)
        rows = load_register(*book, account_id, filter).lines.size();
    state.counters["rows"] = rows;
}

void BM_FillRegister(benchmark::State& state) { read_register({}, state); }
BENCHMARK(BM_FillRegister)->Unit(benchmark::kMillisecond);

// The banking page's fill in the register's own order: the lines counted, and a screen of rows
// read as the table shows them (balances from the kept day totals, party labels looked up).
void show_register(const RegisterFilter& filter, benchmark::State& state)
{
    const QSet<qint64> ticks;
    BankRegisterModel model(ticks);
    const std::shared_ptr<DatabaseService> shared(book, [](DatabaseService*) {});
    int rows = 0;
    for (auto _ : state) {
        model.show_register(shared, account_id, filter);
        for (int row = 0; row < std::min(40, model.rowCount()); ++row)
            benchmark::DoNotOptimize(model.index(row, BankRegisterModel::Description).data());
        rows = model.rowCount();
    }
    state.counters["rows"] = rows;
}

void BM_ShowRegister(benchmark::State& state) { show_register({}, state); }
BENCHMARK(BM_ShowRegister)->Unit(benchmark::kMillisecond);

void BM_ShowRegisterOneYear(benchmark::State& state) { show_register({"01/01/2023", "31/12/2023", ""}, state); }
BENCHMARK(BM_ShowRegisterOneYear)->Unit(benchmark::kMillisecond);

// What the reader thread does for a search or a sort: every line of the account read, tested and
// ordered.
void order_lines(const QString& search, const std::optional<RegisterSort>& sort, benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state)
        rows = order_register(*book, {account_id, QString(), QString()}, search, sort, [] { return false; })->size();
    state.counters["rows"] = rows;
}

// A search for a customer's name: every line's party label and amount texts are tested.
void BM_SearchRefill(benchmark::State& state) { order_lines(QStringLiteral("customer 42 ltd"), std::nullopt, state); }
BENCHMARK(BM_SearchRefill)->Unit(benchmark::kMillisecond);

void BM_SearchRefillAmount(benchmark::State& state) { order_lines(QStringLiteral("150"), std::nullopt, state); }
BENCHMARK(BM_SearchRefillAmount)->Unit(benchmark::kMillisecond);

void BM_SortByDescription(benchmark::State& state)
{
    order_lines(QString(), RegisterSort{RegisterSortKey::Description, Qt::AscendingOrder}, state);
}
BENCHMARK(BM_SortByDescription)->Unit(benchmark::kMillisecond);

void BM_SortByBalance(benchmark::State& state)
{
    order_lines(QString(), RegisterSort{RegisterSortKey::Balance, Qt::DescendingOrder}, state);
}
BENCHMARK(BM_SortByBalance)->Unit(benchmark::kMillisecond);

// Every stored balance changes: the opening balance moves before each run.
void BM_RecalculateBalances(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        book->execute(QStringLiteral("UPDATE bank_accounts SET opening_balance = opening_balance + 1 WHERE id = ?"),
                      {account_id});
        state.ResumeTiming();
        banking::_recalculate_balances_for_account(*book, account_id);
    }
}
BENCHMARK(BM_RecalculateBalances)->Unit(benchmark::kMillisecond);

void BM_LoadCards(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(load_bank_account_cards(*book, QStringLiteral("2024-12-31")));
}
BENCHMARK(BM_LoadCards)->Unit(benchmark::kMillisecond);

// A card's click on the account of 200,000 lines, for its register: the lines counted, the first
// block of rows read with their party labels and the columns fitted to them, in a register as
// wide as the argument (760: a window of 1024 by 768, where the descriptions give way to their
// leads; 1400: room for every column). With the statements run on the book's connection.
void BM_RegisterFit(benchmark::State& state)
{
    DatabaseService& db = long_book();
    const std::shared_ptr<DatabaseService> shared(&db, [](DatabaseService*) {});
    const qint64 account = db.query(QStringLiteral("SELECT id FROM bank_accounts")).first().first().toLongLong();
    BankRegisterView view;
    view.resize(static_cast<int>(state.range(0)), 600);
    view.show();
    int statements = 0;
    for (auto _ : state)
        statements = testing_support::statements_run(db, [&] { view.show_register(shared, account, {}); });
    state.counters["statements"] = statements;
}
BENCHMARK(BM_RegisterFit)->Unit(benchmark::kMillisecond)->Arg(760)->Arg(1400);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return run_benchmarks(argc, argv, QStringLiteral("bench_banking.db"), [](DatabaseService& db) {
        account_id = build_account(db, kLines);
        book = &db;
    });
}
