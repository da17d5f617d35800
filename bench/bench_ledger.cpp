// Times the ledger engine on a book of 10,000 four-line journals and 50,000 bank lines, a third
// of them in dollars with a rate for every day. Run: build/bench/bench_ledger
#include "bench_main.h"
#include "ledger/ledger.h"
#include "storage/database.h"

#include <QDate>
#include <QRandomGenerator>

namespace {

DatabaseService* book = nullptr;

const QString kBankGbp = QStringLiteral("5010");
const QString kBankUsd = QStringLiteral("5020");
const QString kBankEur = QStringLiteral("5030");
const QDate kFirstDay(2023, 1, 1);
const int kDays = 3 * 365;

void add_account(DatabaseService& db, const QString& code, const QString& name, const QString& category)
{
    db.execute(QStringLiteral("INSERT OR IGNORE INTO chart_of_accounts (code, name, category) VALUES (?, ?, ?)"),
               {code, name, category});
}

QString day(int offset) { return kFirstDay.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

void build_book(DatabaseService& db)
{
    QRandomGenerator random(20261214);
    TransactionScope scope(db);
    add_account(db, kBankGbp, QStringLiteral("Current Account"), QStringLiteral("Bank & Cash"));
    add_account(db, kBankUsd, QStringLiteral("Dollar Account"), QStringLiteral("Bank & Cash"));
    add_account(db, kBankEur, QStringLiteral("Euro Account"), QStringLiteral("Bank & Cash"));
    const QStringList nominal = {QStringLiteral("1000"), QStringLiteral("1010"), QStringLiteral("1500"),
                                 QStringLiteral("2000"), QStringLiteral("2030"), QStringLiteral("3000"),
                                 QStringLiteral("5500"), QStringLiteral("6000"), QStringLiteral("2044")};
    const QStringList banks = {kBankGbp, kBankUsd, kBankEur};

    qint64 gbp = db.execute_return_id(
        QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('Current', ?, 'GBP')"), {kBankGbp});
    qint64 usd = db.execute_return_id(
        QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('Dollars', ?, 'USD')"), {kBankUsd});
    for (int d = 0; d < kDays; ++d) {
        db.execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                  "VALUES ('USD', ?, ?)"),
                   {0.7 + random.bounded(200) / 1000.0, day(d)});
    }

    for (int j = 0; j < 10000; ++j) {
        const int d = random.bounded(kDays);
        // Every tenth journal is a receipt, so the exclusion has work to do.
        const bool receipt = j % 10 == 0;
        const QString reference = receipt ? QStringLiteral("RCP-RCP-%1").arg(j, 5, 10, QLatin1Char('0'))
                                          : QStringLiteral("JNL-%1").arg(j);
        const qint64 id = db.execute_return_id(
            QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description) VALUES (?, ?, ?)"),
            {day(d), reference, QStringLiteral("Journal %1").arg(j)});
        const double a = random.bounded(1, 500000) / 100.0;
        const double b = random.bounded(1, 500000) / 100.0;
        const QString first = receipt ? banks[random.bounded(banks.size())] : nominal[random.bounded(nominal.size())];
        const QVector<std::tuple<QString, double, double>> lines = {
            {first, a, 0.0},
            {nominal[random.bounded(nominal.size())], b, 0.0},
            {nominal[random.bounded(nominal.size())], 0.0, a},
            {nominal[random.bounded(nominal.size())], 0.0, b},
        };
        for (const auto& [code, debit, credit] : lines) {
            db.execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, "
                                      "description) VALUES (?, ?, ?, ?, ?)"),
                       {id, code, debit, credit, reference});
        }
    }

    for (int t = 0; t < 50000; ++t) {
        const bool dollars = t % 3 == 0;
        const double amount = (random.bounded(2) ? 1 : -1) * random.bounded(1, 300000) / 100.0;
        const QString description = t % 7 == 0 ? QStringLiteral("Receipt RCP-%1 - Invoice INV-1").arg(t % 10000, 5, 10, QLatin1Char('0'))
                                               : QStringLiteral("Line %1").arg(t);
        db.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, "
                                  "amount, nominal_code) VALUES (?, ?, ?, ?, ?)"),
                   {dollars ? usd : gbp, day(random.bounded(kDays)), description, amount,
                    nominal[random.bounded(nominal.size())]});
    }
    scope.commit();
}

void BM_TrialBalanceYear(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(book->get_trial_balance(QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31")));
}
BENCHMARK(BM_TrialBalanceYear)->Unit(benchmark::kMillisecond);

void BM_TrialBalanceCumulative(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            book->get_trial_balance(QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), false));
}
BENCHMARK(BM_TrialBalanceCumulative)->Unit(benchmark::kMillisecond);

void BM_AccountBalanceDollarBank(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(book->get_account_balance(kBankUsd, QStringLiteral("2025-12-31")));
}
BENCHMARK(BM_AccountBalanceDollarBank)->Unit(benchmark::kMillisecond);

void BM_AccountBalanceNominal(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(book->get_account_balance(QStringLiteral("1000"), QStringLiteral("2025-12-31")));
}
BENCHMARK(BM_AccountBalanceNominal)->Unit(benchmark::kMillisecond);

void BM_NetIncomeYear(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(book->calculate_net_income(QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31")));
}
BENCHMARK(BM_NetIncomeYear)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return run_benchmarks(argc, argv, QStringLiteral("bench_ledger.db"), [](DatabaseService& db) {
        build_book(db);
        book = &db;
    });
}
