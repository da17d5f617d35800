#include "services/reports/bank_agreement.h"

#include "core/reference_match.h"
#include "core/rounding.h"
#include "ledger/currency_converter.h"
#include "ledger/ledger.h"
#include "ledger/receipt_payment_exclusion.h"
#include "ledger/year_end_closing.h"
#include "services/banking/transfer_links.h"
#include "services/reports/balance_sheet_check.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QPair>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// A foreign bank account with a chart code.
struct ForeignBank {
    QString code;  // trimmed
    QString stored_code;
    const CurrencyConverter::DayRates* rates = nullptr;
};

// A journal on a foreign bank's chart code, which may carry one of that bank's lines.
struct CarryingJournal {
    qint64 id = 0;
    QString code;  // trimmed
    QString reference;
    QString description;
    double amount = 0.0;      // debit less credit on the code, in the home currency
    bool settlement = false;  // a receipt's or payment's journal by its reference
    bool linked = false;      // a bank line's transfer link names it: it carries that line alone
    bool used = false;
};

// A foreign bank's line that a journal of its own may carry: a receipt's or payment's line, or a
// leg of a transfer.
struct CarriedLine {
    qint64 account = 0;
    QString code;  // trimmed
    QString key;  // chart code and date
    QString description;
    bool settlement = false;
    QString number;  // the receipt or payment it names; empty for none
    qint64 journal = 0;  // the transfer journal its link names; 0 for none
    double at_day_rate = 0.0;
    bool money_in = false;
};

QString carrying_key(const QString& code, const QString& date)
{
    return code + QLatin1Char('\x1f') + date;
}

// The journal that carries the line, as the ledger leaves the line to it: a receipt or payment
// journal of the day naming its number (any, for a line naming none), or the transfer journal of
// the day described as the line (one whose reference begins "TRF-" first, else the newest), in
// either case one that moves the bank's money the line's way. Each journal carries one line of a
// bank. A line's transfer link names its journal; a journal a link names carries no other line.
// With `of_figure` a transfer journal is taken only where its figure is the line's at the day's
// rate, a penny either way: transfers of one day and text are told apart by their figures first.
CarryingJournal* carrying_journal(QHash<QString, QVector<CarryingJournal>>& journals,
                                  const QHash<QPair<qint64, QString>, CarryingJournal*>& linked,
                                  const CarriedLine& line, bool of_figure)
{
    if (line.journal != 0) {
        CarryingJournal* journal = linked.value({line.journal, line.code});
        return journal && !journal->used ? journal : nullptr;
    }
    auto found = journals.find(line.key);
    if (found == journals.end())
        return nullptr;
    for (CarryingJournal& journal : *found) {
        if (journal.used || journal.linked || (journal.amount > 0) != line.money_in)
            continue;
        const bool matches =
            line.settlement ? journal.settlement &&
                                  (line.number.isEmpty() || contains_reference(journal.reference, line.number))
                            : journal.description == line.description &&
                                  (!of_figure || std::fabs(journal.amount - line.at_day_rate) < 0.015);
        if (matches)
            return &journal;
    }
    return nullptr;
}

// What the books hold for each foreign bank's lines up to To, in the home currency. The ledger
// posts a plain line at its day's rate; a receipt's, payment's or transfer's line it leaves to its
// own journal, which stays at the rate it was posted at (a rate typed on the receipt, or the day's
// rate when the transfer was made, whatever rates are stored for that day later). So such a line
// counts at its journal's figure on the bank, and at its day's rate when that journal is missing
// (which the ledger then lacks); a journal counts for one line only, so a line entered twice
// shows. A transfer's linked line counts at its own journal's figure, which no other line takes.
// Keyed by bank account.
QHash<qint64, double> foreign_bank_values(DatabaseService& db, CurrencyConverter& converter,
                                          const QHash<qint64, ForeignBank>& banks, const QString& to_date)
{
    QHash<qint64, double> values;
    if (banks.isEmpty())
        return values;
    QVector<CarriedLine> carried;
    QVariantList line_params = sql_params(banks.keys());
    line_params.append(to_date);
    // Through the index on account and date: the foreign accounts' lines are a part of the book.
    db.query_each(QStringLiteral("SELECT bank_account_id, amount, transaction_date, description, nominal_code, "
                                 "IFNULL(transfer_journal_id, 0) FROM bank_transactions WHERE bank_account_id IN (") +
                      sql_marks(banks.size()) + QStringLiteral(") AND transaction_date <= ?"),
                  line_params, [&](const RowView& row) {
                      const qint64 account = row.integer(0);
                      const ForeignBank bank = banks.value(account);
                      const double at_day_rate = converter.convert(row.real(1), *bank.rates, row.utf8(2));
                      const QString description = row.text(3);
                      const bool transfer = banking::is_interbank_nominal(row.value(4));
                      const bool settlement = !transfer && is_receipt_or_payment_description(description);
                      if (!transfer && !settlement) {
                          values[account] += at_day_rate;
                          return;
                      }
                      carried.append({account, bank.code, carrying_key(bank.code, row.text(2)), description,
                                      settlement,
                                      settlement ? receipt_payment_document_number(description) : QString(),
                                      transfer ? row.integer(5) : 0, at_day_rate, row.real(1) > 0});
                  });
    if (carried.isEmpty())
        return values;

    // The journals on those codes up to To, by code and day.
    QSet<QString> codes;
    for (const ForeignBank& bank : banks)
        codes << bank.code << bank.stored_code;
    QVariantList params = sql_params(codes);
    params.append(to_date);
    QHash<QString, QVector<CarryingJournal>> journals;
    // A journal's lines on one code add up to its figure there.
    QHash<QPair<qint64, QString>, int> placed;
    db.query_each(QStringLiteral("SELECT e.id, e.entry_date, e.reference, e.description, TRIM(l.account_code), "
                                 "IFNULL(l.debit, 0) - IFNULL(l.credit, 0), e.id IN (SELECT transfer_journal_id "
                                 "FROM bank_transactions WHERE transfer_journal_id IS NOT NULL) "
                                 "FROM journal_entry_lines l "
                                 "JOIN journal_entries e ON e.id = l.journal_entry_id WHERE l.account_code IN (") +
                      sql_marks(codes.size()) + QStringLiteral(") AND e.entry_date <= ?"),
                  params, [&](const RowView& row) {
                      const QString key = carrying_key(row.text(4), row.text(1));
                      QVector<CarryingJournal>& day = journals[key];
                      const QPair<qint64, QString> journal_on_code(row.integer(0), key);
                      const auto at = placed.constFind(journal_on_code);
                      if (at != placed.constEnd()) {
                          day[*at].amount += row.real(5);
                          return;
                      }
                      placed.insert(journal_on_code, day.size());
                      day.append({row.integer(0), row.text(4), row.text(2), row.text(3), row.real(5),
                                  receipt_payment_utf8::is_journal_reference(row.utf8(2)), row.integer(6) != 0});
                  });
    for (QVector<CarryingJournal>& day : journals)
        std::sort(day.begin(), day.end(), [](const CarryingJournal& a, const CarryingJournal& b) {
            const bool a_transfer = a.reference.startsWith(QLatin1String("TRF-"), Qt::CaseInsensitive);
            const bool b_transfer = b.reference.startsWith(QLatin1String("TRF-"), Qt::CaseInsensitive);
            return a_transfer != b_transfer ? a_transfer : a.id > b.id;
        });
    // Lines naming their journal first, so that one naming none cannot take another's.
    std::stable_sort(carried.begin(), carried.end(), [](const CarriedLine& a, const CarriedLine& b) {
        return (a.settlement && a.number.isEmpty()) < (b.settlement && b.number.isEmpty());
    });
    // The linked journals by id and chart code, once the days are in their order.
    QHash<QPair<qint64, QString>, CarryingJournal*> linked;
    for (QVector<CarryingJournal>& day : journals)
        for (CarryingJournal& journal : day)
            if (journal.linked)
                linked.insert({journal.id, journal.code}, &journal);
    // The transfer lines a journal of their figure carries first, then the others.
    QVector<const CarriedLine*> left;
    for (const CarriedLine& line : carried) {
        const bool unlinked_transfer = !line.settlement && line.journal == 0;
        if (CarryingJournal* journal = carrying_journal(journals, linked, line, unlinked_transfer)) {
            journal->used = true;
            values[line.account] += journal->amount;
        } else if (unlinked_transfer) {
            left.append(&line);
        } else {
            values[line.account] += line.at_day_rate;
        }
    }
    for (const CarriedLine* line : qAsConst(left)) {
        if (CarryingJournal* journal = carrying_journal(journals, linked, *line, false)) {
            journal->used = true;
            values[line->account] += journal->amount;
        } else {
            values[line->account] += line->at_day_rate;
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
                                      const QString& to_date)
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
    const QHash<qint64, double> foreign_values = foreign_bank_values(db, converter, foreign, to_date);
    // A foreign bank's ledger holds its year-end revaluations besides its lines.
    const QHash<QString, double> revaluations = posted_revaluations(db, to_date);
    for (BankAgreement& bank : banks) {
        if (foreign.contains(bank.bank_account_id))
            bank.lines = foreign_values.value(bank.bank_account_id) + revaluations.value(bank.code.trimmed());
    }
    return banks;
}

QVector<BankAgreement> bank_agreement(DatabaseService& db)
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
        every_date);
}

}  // namespace reports
