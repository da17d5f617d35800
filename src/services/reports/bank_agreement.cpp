#include "services/reports/bank_agreement.h"

#include "core/reference_match.h"
#include "core/rounding.h"
#include "ledger/currency_converter.h"
#include "ledger/ledger.h"
#include "ledger/receipt_payment_exclusion.h"
#include "ledger/year_end_closing.h"
#include "services/banking/transfer_links.h"
#include "services/reports/balance_sheet_check.h"
#include "services/reports/transfer_legs.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QPair>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace reports {

namespace {

// A foreign bank account with a chart code.
struct ForeignBank {
    QString code;  // trimmed
    QString stored_code;
    const CurrencyConverter::DayRates* rates = nullptr;
};

// A receipt's or payment's journal on a foreign bank's chart code, which may carry one of that
// bank's lines.
struct CarryingJournal {
    qint64 id = 0;
    QString reference;
    double amount = 0.0;  // debit less credit on the code, in the home currency
    bool used = false;
};

// A foreign bank's line of a receipt or payment, which its own journal may carry.
struct CarriedLine {
    qint64 account = 0;
    QString key;  // chart code and date
    QString number;  // the receipt or payment it names; empty for none
    double at_day_rate = 0.0;
    bool money_in = false;
};

QString carrying_key(const QString& code, const QString& date)
{
    return code + QLatin1Char('\x1f') + date;
}

// The journal that carries the line, as the ledger leaves the line to it: a receipt or payment
// journal of the day naming its number (any, for a line naming none) that moves the bank's money
// the line's way. Each journal carries one line of a bank.
CarryingJournal* carrying_journal(QHash<QString, QVector<CarryingJournal>>& journals, const CarriedLine& line)
{
    auto found = journals.find(line.key);
    if (found == journals.end())
        return nullptr;
    for (CarryingJournal& journal : *found) {
        if (!journal.used && (journal.amount > 0) == line.money_in &&
            (line.number.isEmpty() || contains_reference(journal.reference, line.number)))
            return &journal;
    }
    return nullptr;
}

// What the books hold for each foreign bank's lines up to To, in the home currency. The ledger
// posts a plain line at its day's rate; a receipt's, payment's or transfer's line it leaves to its
// own journal, which stays at the rate it was posted at (a rate typed on the receipt, or the day's
// rate when the transfer was made, whatever rates are stored for that day later). So a receipt's
// or payment's line counts at its journal's figure on the bank, and at its day's rate when that
// journal is missing (which the ledger then lacks); a journal counts for one line only, so a line
// entered twice shows. A transfer's line counts at the figure of the leg that stands for it
// (transfer_legs.h), else at its day's rate; where its value is not known the bank is put in
// `unknown` with the reason. Keyed by bank account.
QHash<qint64, double> foreign_bank_values(DatabaseService& db, CurrencyConverter& converter,
                                          const QHash<qint64, ForeignBank>& banks, const QString& to_date,
                                          const TransferLegs& legs, QHash<qint64, QString>& unknown)
{
    QHash<qint64, double> values;
    if (banks.isEmpty())
        return values;
    QVector<CarriedLine> carried;
    QVariantList line_params = sql_params(banks.keys());
    line_params.append(to_date);
    // Through the index on account and date: the foreign accounts' lines are a part of the book.
    db.query_each(QStringLiteral("SELECT bank_account_id, amount, transaction_date, description, nominal_code, id "
                                 "FROM bank_transactions WHERE bank_account_id IN (") +
                      sql_marks(banks.size()) + QStringLiteral(") AND transaction_date <= ?"),
                  line_params, [&](const RowView& row) {
                      const qint64 account = row.integer(0);
                      const ForeignBank bank = banks.value(account);
                      const double at_day_rate = converter.convert(row.real(1), *bank.rates, row.utf8(2));
                      const QString description = row.text(3);
                      if (banking::is_interbank_nominal(row.value(4))) {
                          const std::optional<double> posted = legs.posted_value(row.integer(5));
                          values[account] += posted ? *posted : at_day_rate;
                          if (!posted && !unknown.contains(account)) {
                              const QString reason = legs.unknown_value_reason(row.integer(5));
                              if (!reason.isEmpty())
                                  unknown.insert(account, reason);
                          }
                          return;
                      }
                      if (!is_receipt_or_payment_description(description)) {
                          values[account] += at_day_rate;
                          return;
                      }
                      carried.append({account, carrying_key(bank.code, row.text(2)),
                                      receipt_payment_document_number(description), at_day_rate, row.real(1) > 0});
                  });
    if (carried.isEmpty())
        return values;

    // The receipt and payment journals on those codes up to To, by code and day.
    QSet<QString> codes;
    for (const ForeignBank& bank : banks)
        codes << bank.code << bank.stored_code;
    QVariantList params = sql_params(codes);
    params.append(to_date);
    QHash<QString, QVector<CarryingJournal>> journals;
    // A journal's lines on one code add up to its figure there.
    QHash<QPair<qint64, QString>, int> placed;
    db.query_each(QStringLiteral("SELECT e.id, e.entry_date, e.reference, TRIM(l.account_code), "
                                 "IFNULL(l.debit, 0) - IFNULL(l.credit, 0) FROM journal_entry_lines l "
                                 "JOIN journal_entries e ON e.id = l.journal_entry_id WHERE l.account_code IN (") +
                      sql_marks(codes.size()) + QStringLiteral(") AND e.entry_date <= ?"),
                  params, [&](const RowView& row) {
                      if (!receipt_payment_utf8::is_journal_reference(row.utf8(2)))
                          return;
                      const QString key = carrying_key(row.text(3), row.text(1));
                      QVector<CarryingJournal>& day = journals[key];
                      const QPair<qint64, QString> journal_on_code(row.integer(0), key);
                      const auto at = placed.constFind(journal_on_code);
                      if (at != placed.constEnd()) {
                          day[*at].amount += row.real(4);
                          return;
                      }
                      placed.insert(journal_on_code, day.size());
                      day.append({row.integer(0), row.text(2), row.real(4)});
                  });
    for (QVector<CarryingJournal>& day : journals)
        std::sort(day.begin(), day.end(), [](const CarryingJournal& a, const CarryingJournal& b) { return a.id > b.id; });
    // Lines naming their journal first, so that one naming none cannot take another's; of a
    // day's journals, the newest first.
    std::stable_sort(carried.begin(), carried.end(), [](const CarriedLine& a, const CarriedLine& b) {
        return a.number.isEmpty() < b.number.isEmpty();
    });
    for (const CarriedLine& line : carried) {
        if (CarryingJournal* journal = carrying_journal(journals, line)) {
            journal->used = true;
            values[line.account] += journal->amount;
        } else {
            values[line.account] += line.at_day_rate;
        }
    }
    return values;
}

}  // namespace

bool BankAgreement::agrees() const
{
    return std::fabs(difference()) <= 0.02 + 1e-9;
}

QVector<BankAgreement> bank_agreement(DatabaseService& db, const QHash<QString, double>& ledger_balances,
                                      const QString& to_date, const TransferLegs* legs)
{
    CurrencyConverter converter(db);
    QVector<BankAgreement> banks;
    QHash<qint64, int> home;  // bank account: its place in `banks`
    QHash<qint64, ForeignBank> foreign;
    db.query_each(QStringLiteral("SELECT id, coa_code, currency FROM bank_accounts "
                                 "WHERE coa_code IS NOT NULL AND TRIM(coa_code) <> '' ORDER BY id"),
                  {}, [&](const RowView& row) {
                      const CurrencyConverter::DayRates& rates = converter.day_rates(row.text(2).trimmed());
                      if (rates.is_home)
                          home.insert(row.integer(0), banks.size());
                      else
                          foreign.insert(row.integer(0), {row.text(1).trimmed(), row.text(1), &rates});
                      BankAgreement bank;
                      bank.bank_account_id = row.integer(0);
                      bank.code = row.text(1);
                      bank.ledger = ledger_balances.value(bank.code.trimmed());
                      banks.append(bank);
                  });
    db.query_each(QStringLiteral("SELECT bank_account_id, amount FROM bank_transactions WHERE transaction_date <= ?"),
                  {to_date}, [&](const RowView& row) {
                      const auto at = home.constFind(row.integer(0));
                      if (at != home.constEnd())
                          banks[*at].lines += round_money(row.real(1));
                  });
    // The transfer lines are read only where a foreign bank's register needs them.
    std::optional<TransferLegs> read_legs;
    if (!foreign.isEmpty() && !legs) {
        read_legs = read_transfer_legs(db, converter);
        legs = &*read_legs;
    }
    QHash<qint64, QString> unknown;
    const QHash<qint64, double> foreign_values =
        foreign.isEmpty() ? QHash<qint64, double>() : foreign_bank_values(db, converter, foreign, to_date, *legs, unknown);
    // A foreign bank's ledger holds its year-end revaluations besides its lines.
    const QHash<QString, double> revaluations = posted_revaluations(db, to_date);
    for (BankAgreement& bank : banks) {
        if (foreign.contains(bank.bank_account_id)) {
            bank.lines = foreign_values.value(bank.bank_account_id) + revaluations.value(bank.code.trimmed());
            bank.unchecked = unknown.value(bank.bank_account_id);
        }
    }
    return banks;
}

QVector<BankAgreement> bank_agreement(DatabaseService& db, const TransferLegs* legs)
{
    // After any date a book holds.
    const QString every_date = QStringLiteral("9999-12-31");
    QStringList codes;
    db.query_each(QStringLiteral("SELECT DISTINCT coa_code FROM bank_accounts "
                                 "WHERE coa_code IS NOT NULL AND TRIM(coa_code) <> ''"),
                  {}, [&](const RowView& row) { codes << row.text(0); });
    if (codes.isEmpty())
        return {};
    return bank_agreement(
        db, balances_by_trimmed_code(LedgerEngine(db).get_account_balances(every_date, false, true, true, codes)),
        every_date, legs);
}

}  // namespace reports
