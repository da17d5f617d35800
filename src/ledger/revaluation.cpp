#include "ledger/ledger.h"

#include "ledger/bank_line_figures.h"
#include "ledger/currency_converter.h"
#include "ledger/receipt_payment_exclusion.h"
#include "ledger/scan_keys.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// A day of one bank account, its date as stored.
struct AccountDay {
    qint64 account = 0;
    QString date;
};

// What get_account_balance(code, date) adds up, read from the kept day totals
// (journal_totals.h, bank_line_totals.h) instead of every line of the bank account: the same
// lines by the same rules, each part rounded as it rounds them; only the order in which a part's
// amounts are added differs. The foreign balances come from the same rows.
class KeptBalances {
public:
    KeptBalances(DatabaseService& db, CurrencyConverter& converter, const QString& as_of)
        : db_(db), converter_(converter), as_of_(as_of)
    {
        db_.query_each(QStringLiteral("SELECT id, coa_code, currency FROM bank_accounts"), {}, [this](const RowView& row) {
            accounts_.insert(row.integer(0), {row.is_null(1) ? QString() : row.text(1), &converter_.day_rates(row.text(2))});
        });
    }

    // The account's lines with a nominal code, in its own currency: its stored groups' amounts,
    // and the lines of its groups without a code read on their own (those groups also hold the
    // lines of no code at all, which do not count).
    double foreign_balance(qint64 account_id)
    {
        double balance = 0.0;
        std::vector<QString> empty_code_days;
        db_.query_each(QStringLiteral("SELECT transaction_date, nominal_code, amount FROM bank_line_day_totals "
                                      "WHERE bank_account_id = ? AND transaction_date <= ?"),
                       {account_id, as_of_}, [&](const RowView& row) {
                           if (row.utf8(1).empty())
                               empty_code_days.push_back(row.text(0));
                           else
                               balance += row.real(2);
                       });
        for (const QString& day : empty_code_days) {
            db_.query_each(QStringLiteral("SELECT amount FROM bank_transactions WHERE bank_account_id = ? "
                                          "AND transaction_date = ? AND nominal_code = '' ORDER BY id"),
                           {account_id, day}, [&balance](const RowView& row) { balance += row.real(0); });
        }
        return balance;
    }

    // get_account_balance(code, as_of): the journal part, the nominal side and the bank side,
    // each rounded, added up with rounding after each addition.
    double home_balance(const QString& code)
    {
        const double balance = round_money(round_money(_journal_part(code)) + round_money(_nominal_part(code)));
        return round_money(balance + round_money(_bank_part(code)));
    }

private:
    struct Account {
        QString coa_code;  // as stored, null for none
        const CurrencyConverter::DayRates* rates = nullptr;
    };

    // Every journal line on the code: the day totals of the journals the ledger counts, and the
    // lines of the year-end flagged ones, which the totals leave out.
    double _journal_part(const QString& code)
    {
        double part = 0.0;
        db_.query_each(QStringLiteral("SELECT total(debit) - total(credit) FROM journal_day_totals "
                                      "WHERE account_code = ? AND entry_date <= ?"),
                       {code, as_of_}, [&part](const RowView& row) { part += row.real(0); });
        // The flagged journals first, through their own index: the account's lines are many.
        db_.query_each(QStringLiteral("SELECT l.debit, l.credit FROM journal_entries e "
                                      "CROSS JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                      "WHERE COALESCE(e.is_year_end, 0) <> 0 AND +e.entry_date <= ? "
                                      "AND +l.account_code = ?"),
                       {as_of_, code}, [&part](const RowView& row) { part += row.real(0) - row.real(1); });
        return part;
    }

    // The lines of any bank account naming the code as their nominal code, money in a credit: few,
    // found through their groups and read on their own, each tested against the receipt and
    // payment journals on the code.
    double _nominal_part(const QString& code)
    {
        std::vector<AccountDay> days;
        db_.query_each(QStringLiteral("SELECT bank_account_id, transaction_date FROM bank_line_day_totals "
                                      "WHERE nominal_code = ? AND transaction_date <= ?"),
                       {code, as_of_},
                       [&days](const RowView& row) { days.push_back({row.integer(0), row.text(1)}); });
        DayKeys day_keys;
        ReceiptPaymentExclusion exclusion;
        QSet<QString> dates;
        for (const AccountDay& day : days) {
            if (dates.contains(day.date))
                continue;
            dates.insert(day.date);
            db_.query_each(QStringLiteral("SELECT entry_date, reference FROM receipt_payment_journal_days "
                                          "WHERE account_code = ? AND entry_date = ?"),
                           {code, day.date}, [&](const RowView& row) {
                               exclusion.add_journal_line(day_keys.key(row.utf8(0)), 0,
                                                          exclusion.add_reference(row.utf8(1)));
                           });
        }
        double part = 0.0;
        for (const AccountDay& day : days) {
            const auto account = accounts_.constFind(day.account);
            if (account == accounts_.constEnd())
                continue;
            db_.query_each(QStringLiteral("SELECT amount, transaction_date, description FROM bank_transactions "
                                          "WHERE bank_account_id = ? AND transaction_date = ? AND nominal_code = ? "
                                          "ORDER BY id"),
                           {day.account, day.date, code}, [&](const RowView& row) {
                               const std::string_view date = row.utf8(1);
                               const std::string_view description = row.utf8(2);
                               if (receipt_payment_utf8::is_description(description) &&
                                   exclusion.is_covered(day_keys.key(date), 0, description))
                                   return;
                               part -= converter_.convert(row.real(0), *account->rates, date);
                           });
        }
        return part;
    }

    // The lines of the bank accounts on the code that post (a nominal code, not 5001), money in a
    // debit: the groups' figures, which the exclusion tests on the bank account's own code.
    double _bank_part(const QString& code)
    {
        QSet<qint64> own;
        for (auto it = accounts_.cbegin(); it != accounts_.cend(); ++it) {
            if (it->coa_code == code)
                own.insert(it.key());
        }
        if (own.isEmpty())
            return 0.0;
        double part = 0.0;
        AccountCodeTable codes;
        const int transfers = codes.number("5001");
        DayKeys days;
        bank_line_figures::for_each_group(
            db_, converter_, codes, days, QStringLiteral(""), as_of_,
            [&](const bank_line_figures::Group& group) {
                if (group.nominal != transfers)
                    part += group.debit - group.credit;
            },
            own);
        return part;
    }

    DatabaseService& db_;
    CurrencyConverter& converter_;
    const QString as_of_;
    QHash<qint64, Account> accounts_;
};

}  // namespace

FxRevaluations LedgerEngine::calculate_unrealized_fx_adjustments(const QString& report_date, bool permanent_only)
{
    Q_UNUSED(permanent_only);
    CurrencyConverter converter(db_);

    struct BankAccount {
        qint64 id;
        QString name;
        QString coa_code;
        QString currency;
    };
    QVector<BankAccount> accounts;
    db_.query_each(QStringLiteral("SELECT id, name, coa_code, currency FROM bank_accounts ORDER BY id"), {},
                   [&](const RowView& row) {
                       BankAccount account{row.integer(0), row.text(1), row.text(2), row.text(3)};
                       if (!converter.is_home(account.currency) && !account.coa_code.trimmed().isEmpty())
                           accounts.append(account);
                   });
    if (accounts.isEmpty())
        return {};

    KeptBalances kept(db_, converter, report_date);
    FxRevaluations revaluations;
    for (const BankAccount& account : accounts) {
        // Every line with a nominal code counts, covered receipts included: their journals put them
        // in the home balance, so leaving them out here would report a loss that is not there.
        const double foreign_balance = kept.foreign_balance(account.id);
        if (std::fabs(foreign_balance) < 0.01)
            continue;
        const double home_balance = kept.home_balance(account.coa_code);
        const std::optional<double> rate = converter.rate(account.currency, report_date);
        if (!rate)
            continue;
        const double at_report_rate = foreign_balance * *rate;
        const double adjustment = round_money(at_report_rate - home_balance);
        if (std::fabs(adjustment) < 0.01)
            continue;
        FxRevaluation revaluation{account.coa_code, adjustment,   account.name, account.currency,
                                  foreign_balance,  home_balance, at_report_rate};
        // A later bank account on the same chart code replaces the earlier one in its place.
        auto same_code = std::find_if(revaluations.begin(), revaluations.end(),
                                      [&](const FxRevaluation& r) { return r.coa_code == account.coa_code; });
        if (same_code != revaluations.end())
            *same_code = revaluation;
        else
            revaluations.push_back(revaluation);
    }
    return revaluations;
}
