// Times saving one bank line through the bank line dialog's service, with the stored running
// balances it recounts, on two accounts over the same three years: one of 20,000 lines and one of
// 200,000. Run: build/bench/bench_bank_balances
#include "bench_main.h"
#include "services/bank_transactions/bank_transaction_save.h"
#include "services/banking/bank_balances.h"
#include "storage/database.h"

#include <QDate>
#include <QRandomGenerator>

namespace {

DatabaseService* book = nullptr;
qint64 small_account = 0;
qint64 large_account = 0;

const QDate kFirstDay(2022, 1, 1);
const int kDays = 3 * 365;
// The day after the last line: a line entered today.
const QDate kToday = kFirstDay.addDays(kDays);
const QDate kMiddle = kFirstDay.addDays(kDays / 2);

qint64 add_account(DatabaseService& db, const QString& name, const QString& code, int lines, QRandomGenerator& random)
{
    db.execute(QStringLiteral("INSERT OR IGNORE INTO chart_of_accounts (code, name, category) VALUES (?, ?, 'Bank & Cash')"),
               {code, name});
    const qint64 id = db.execute_return_id(
        QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency, opening_balance) VALUES (?, ?, 'GBP', 1000)"),
        {name, code});
    const QStringList nominal = {QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("5500"),
                                 QStringLiteral("6000")};
    for (int t = 0; t < lines; ++t) {
        const double amount = (random.bounded(2) ? 1 : -1) * random.bounded(1, 300000) / 100.0;
        db.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, "
                                  "amount, nominal_code) VALUES (?, ?, ?, ?, ?)"),
                   {id, kFirstDay.addDays(random.bounded(kDays)).toString(QStringLiteral("yyyy-MM-dd")),
                    QStringLiteral("Card payment %1").arg(t), amount, nominal[random.bounded(nominal.size())]});
    }
    banking::_recalculate_balances_for_account(db, id);
    return id;
}

void build_book(DatabaseService& db)
{
    QRandomGenerator random(20240630);
    TransactionScope scope(db);
    small_account = add_account(db, QStringLiteral("Current"), QStringLiteral("5010"), 20000, random);
    large_account = add_account(db, QStringLiteral("Busy Current"), QStringLiteral("5020"), 200000, random);
    scope.commit();
}

// One new line saved, then taken out again untimed, with the balances after it counted back.
void save_one_line(benchmark::State& state, const QDate& date)
{
    const qint64 account = state.range(0) == 20000 ? small_account : large_account;
    banking::BankTransactionInput input;
    input.bank_account_id = account;
    input.date_text = date.toString(QStringLiteral("dd/MM/yyyy"));
    input.description = QStringLiteral("Stationery");
    input.amount = 12.34;
    input.money_in = false;
    input.chosen_code = QStringLiteral("2000");
    for (auto _ : state) {
        const banking::BankTransactionPlan plan = banking::plan_bank_transaction(*book, input);
        const banking::BankTransactionOutcome outcome = banking::save_bank_transaction(*book, plan);
        state.PauseTiming();
        if (!outcome.ok)
            state.SkipWithError(outcome.message.toUtf8().constData());
        book->execute(QStringLiteral("DELETE FROM bank_transactions WHERE id = ?"), {outcome.id});
        banking::_recalculate_balances_for_account(*book, account, date.toString(QStringLiteral("yyyy-MM-dd")));
        state.ResumeTiming();
    }
}

void BM_SaveLineDatedToday(benchmark::State& state) { save_one_line(state, kToday); }
BENCHMARK(BM_SaveLineDatedToday)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Every line after the middle day takes a new balance: for information, half the account.
void BM_SaveLineDatedMidAccount(benchmark::State& state) { save_one_line(state, kMiddle); }
BENCHMARK(BM_SaveLineDatedMidAccount)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return run_benchmarks(argc, argv, QStringLiteral("bench_bank_balances.db"), [](DatabaseService& db) {
        build_book(db);
        book = &db;
    });
}
