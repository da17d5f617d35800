#include "ledger/cumulative_balances.h"

#include "ledger/currency_converter.h"
#include "ledger/ledger.h"
#include "ledger/receipt_payment_exclusion.h"
#include "ledger/scan_keys.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// A receipt or payment journal of the period: its day and its reference in the exclusion.
struct ReceiptJournal {
    int day = 0;
    int reference = -1;
};

// The receipt and payment journals by id: an array over the ids when the journals fill most of
// their range, a hash when their ids lie far apart.
class ReceiptJournals {
public:
    ReceiptJournals(qint64 lowest, qint64 highest, qint64 count)
    {
        if (count > 0 && highest >= lowest && highest - lowest < 4 * count + 4096) {
            base_ = lowest;
            slots_.assign(static_cast<size_t>(highest - lowest + 1), -1);
        }
    }

    void add(qint64 id, const ReceiptJournal& journal)
    {
        const quint64 offset = static_cast<quint64>(id - base_);
        if (offset < slots_.size())
            slots_[offset] = static_cast<int>(journals_.size());
        else
            far_.emplace(id, static_cast<int>(journals_.size()));
        journals_.push_back(journal);
    }

    const ReceiptJournal* find(qint64 id) const
    {
        const quint64 offset = static_cast<quint64>(id - base_);
        if (offset < slots_.size())
            return slots_[offset] < 0 ? nullptr : &journals_[static_cast<size_t>(slots_[offset])];
        if (far_.empty())
            return nullptr;
        const auto found = far_.find(id);
        return found == far_.end() ? nullptr : &journals_[static_cast<size_t>(found->second)];
    }

private:
    qint64 base_ = 0;
    std::vector<int> slots_;  // index into journals_, -1 for none
    std::unordered_map<qint64, int> far_;
    std::vector<ReceiptJournal> journals_;
};

// The sums of one stored code, journal lines first, then bank lines, as the engine adds them.
struct CodeSums {
    double debit = 0.0;
    double credit = 0.0;
    bool touched = false;
};

// "RCP" and "PAY" written in either letter case, each with the text just past every reference
// that begins with it: sixteen ranges of the reference index.
QVector<QPair<QString, QString>> receipt_payment_reference_ranges()
{
    QVector<QPair<QString, QString>> ranges;
    for (const QString& prefix : {QStringLiteral("RCP"), QStringLiteral("PAY")}) {
        for (int mask = 0; mask < 8; ++mask) {
            QString low = prefix;
            for (int i = 0; i < 3; ++i) {
                if (mask & (1 << i))
                    low[i] = low[i].toLower();
            }
            QString high = low;
            high[2] = QChar(high[2].unicode() + 1);
            ranges.append({low, high});
        }
    }
    return ranges;
}

}  // namespace

TrialBalance read_cumulative_balances(DatabaseService& db, const QSet<QString>& trimmed_codes, const QString& to_date)
{
    if (trimmed_codes.isEmpty())
        return {};
    const QString from_date = LedgerEngine::beginning_of_books();
    CurrencyConverter converter(db);
    AccountCodeTable codes;
    DayKeys days;
    ReceiptPaymentExclusion exclusion;

    // Bank accounts are few: read once, looked up by id. Their chart codes as stored are the
    // codes the receipt-and-payment exclusion asks about.
    struct BankAccount {
        int coa = -1;  // its chart code's number, -1 when it has none
        int coa_for_exclusion = 0;
        const CurrencyConverter::DayRates* rates = nullptr;
    };
    QHash<qint64, BankAccount> bank_accounts;
    std::vector<char> bank_codes;
    QStringList line_codes;
    db.query_each(QStringLiteral("SELECT id, coa_code, currency FROM bank_accounts"), {}, [&](const RowView& row) {
        BankAccount account;
        const std::string_view coa = row.utf8(1);
        account.coa_for_exclusion = codes.number(coa);
        account.coa = coa.empty() ? -1 : account.coa_for_exclusion;
        account.rates = &converter.day_rates(row.text(2));
        bank_accounts.insert(row.integer(0), account);
        const size_t number = static_cast<size_t>(account.coa_for_exclusion);
        if (number >= bank_codes.size())
            bank_codes.resize(number + 1, 0);
        bank_codes[number] = 1;
        if (!row.is_null(1) && !line_codes.contains(row.text(1)))
            line_codes << row.text(1);
    });
    const auto is_bank_code = [&bank_codes](int number) {
        return static_cast<size_t>(number) < bank_codes.size() && bank_codes[static_cast<size_t>(number)] != 0;
    };

    // Every code the lines are stored with that trims to a wanted one, one seek on the index each.
    std::optional<QString> last;
    for (;;) {
        std::optional<QString> next;
        db.query_each(last ? QStringLiteral("SELECT MIN(account_code) FROM journal_entry_lines WHERE account_code > ?")
                           : QStringLiteral("SELECT MIN(account_code) FROM journal_entry_lines"),
                      last ? QVariantList{*last} : QVariantList{}, [&next](const RowView& row) {
                          if (!row.is_null(0))
                              next = row.text(0);
                      });
        if (!next)
            break;
        if (trimmed_codes.contains(next->trimmed()) && !line_codes.contains(*next))
            line_codes << *next;
        last = next;
    }
    for (const QString& code : qAsConst(line_codes)) {
        const QByteArray utf8 = code.toUtf8();
        codes.number(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    }
    std::vector<signed char> wanted;  // by code number: -1 not yet asked
    const auto is_wanted = [&](int number) {
        const size_t index = static_cast<size_t>(number);
        if (index >= wanted.size())
            wanted.resize(index + 1, -1);
        if (wanted[index] < 0)
            wanted[index] = trimmed_codes.contains(codes.code(number).trimmed()) ? 1 : 0;
        return wanted[index] != 0;
    };

    // The journals whose lines post nothing: dated outside the period, found at the two ends of
    // the date index, and the year-end closings, through their own small index. Every other
    // journal a line names exists: the lines' foreign key keeps a journal while it has lines.
    QSet<qint64> silent;
    const auto keep_silent = [&silent](const RowView& row) { silent.insert(row.integer(0)); };
    db.query_each(QStringLiteral("SELECT id FROM journal_entries WHERE entry_date < ?"), {from_date}, keep_silent);
    db.query_each(QStringLiteral("SELECT id FROM journal_entries WHERE entry_date > ?"), {to_date}, keep_silent);
    db.query_each(QStringLiteral("SELECT id FROM journal_entries WHERE entry_date IS NULL"), {}, keep_silent);
    db.query_each(QStringLiteral("SELECT id FROM journal_entries WHERE COALESCE(is_year_end, 0) <> 0"), {},
                  keep_silent);

    // The receipt and payment journals of the period with their days and references, from the
    // reference index alone.
    qint64 lowest = 0;
    qint64 highest = -1;
    qint64 count = 0;
    // Each end off the table's key alone: both in one aggregate would read every row.
    db.query_each(QStringLiteral("SELECT (SELECT MIN(id) FROM journal_entries), (SELECT MAX(id) FROM journal_entries), "
                                 "(SELECT COUNT(*) FROM journal_entries)"),
                  {}, [&](const RowView& row) {
                      lowest = row.integer(0);
                      highest = row.is_null(1) ? -1 : row.integer(1);
                      count = row.integer(2);
                  });
    ReceiptJournals receipt_journals(lowest, highest, count);
    for (const auto& [low, high] : receipt_payment_reference_ranges()) {
        db.query_each(QStringLiteral("SELECT id, reference, entry_date FROM journal_entries WHERE reference >= ? "
                                     "AND reference < ? AND entry_date >= ? AND entry_date <= ?"),
                      {low, high, from_date, to_date}, [&](const RowView& row) {
                          const std::string_view reference = row.utf8(1);
                          if (receipt_payment_utf8::is_journal_reference(reference))
                              receipt_journals.add(row.integer(0),
                                                   {days.key(row.utf8(2)), exclusion.add_reference(reference)});
                      });
    }

    // The lines of the wanted codes and of the bank accounts' codes from the covering index on
    // account_code, in the engine's order: by stored code, then by id.
    std::vector<CodeSums> sums(static_cast<size_t>(codes.size()));
    const auto sums_of = [&sums](int number) -> CodeSums& {
        const size_t index = static_cast<size_t>(number);
        if (index >= sums.size())
            sums.resize(index + 1);
        return sums[index];
    };
    // One code after another in the index's order, as SQLite walks an IN list.
    QVector<QByteArray> stored_codes;
    for (const QString& code : qAsConst(line_codes))
        stored_codes.append(code.toUtf8());
    std::sort(stored_codes.begin(), stored_codes.end());
    for (const QByteArray& code : qAsConst(stored_codes)) {
        const int account = codes.number(std::string_view(code.constData(), static_cast<size_t>(code.size())));
        const bool bank_code = is_bank_code(account);
        const bool posts = is_wanted(account);
        CodeSums& code_sums = sums_of(account);
        db.query_each(QStringLiteral("SELECT journal_entry_id, debit, credit FROM journal_entry_lines "
                                     "WHERE account_code = ? ORDER BY id"),
                      {QString::fromUtf8(code)}, [&](const RowView& row) {
                          const qint64 journal = row.integer(0);
                          if (bank_code) {
                              if (const ReceiptJournal* receipt = receipt_journals.find(journal))
                                  exclusion.add_journal_line(receipt->day, account, receipt->reference);
                          }
                          if (!posts || (!silent.isEmpty() && silent.contains(journal)))
                              return;
                          code_sums.debit += row.real(1);
                          code_sums.credit += row.real(2);
                          code_sums.touched = true;
                      });
    }

    // The bank lines of the period, each table row once in id order, by the engine's rules;
    // the transfers' lines, which post nothing, are left in the table.
    std::optional<qint64> last_account_id;
    const BankAccount* last_account = nullptr;
    db.query_each(QStringLiteral("SELECT bank_account_id, amount, nominal_code, transaction_date, description "
                                 "FROM bank_transactions WHERE +transaction_date >= ? AND +transaction_date <= ? "
                                 "AND nominal_code IS NOT NULL AND nominal_code <> '5001'"),
                  {from_date, to_date}, [&](const RowView& row) {
                      // Lines of one account mostly follow one another.
                      const qint64 account_id = row.integer(0);
                      if (!last_account_id || account_id != *last_account_id) {
                          const auto found = bank_accounts.constFind(account_id);
                          last_account = found == bank_accounts.constEnd() ? nullptr : &found.value();
                          last_account_id = account_id;
                      }
                      const BankAccount* account = last_account;
                      if (!account)
                          return;  // its bank account no longer exists
                      const std::string_view nominal = row.utf8(2);
                      const int nominal_number = nominal.empty() ? -1 : codes.number(nominal);
                      const bool bank_side = account->coa >= 0 && is_wanted(account->coa);
                      const bool nominal_side = nominal_number >= 0 && is_wanted(nominal_number);
                      if (!bank_side && !nominal_side)
                          return;
                      const std::string_view date = row.utf8(3);
                      const std::string_view description = row.utf8(4);
                      if (receipt_payment_utf8::is_description(description) &&
                          exclusion.is_covered(days.key(date), account->coa_for_exclusion, description))
                          return;
                      const double amount = converter.convert(row.real(1), *account->rates, date);
                      const double debit = amount > 0 ? amount : 0.0;
                      const double credit = amount < 0 ? -amount : 0.0;
                      if (bank_side) {
                          CodeSums& code = sums_of(account->coa);
                          code.debit += debit;
                          code.credit += credit;
                          code.touched = true;
                      }
                      if (nominal_side) {
                          CodeSums& code = sums_of(nominal_number);
                          code.debit += credit;
                          code.credit += debit;
                          code.touched = true;
                      }
                  });

    // Codes that differ only in blanks add up, in the order they were numbered.
    TrialBalance trial_balance;
    for (size_t account = 0; account < sums.size(); ++account) {
        if (!sums[account].touched)
            continue;
        const QString code = codes.code(static_cast<int>(account)).trimmed();
        if (code.isEmpty() || !trimmed_codes.contains(code))
            continue;
        TrialBalanceEntry& entry = trial_balance[code];
        entry.debit += sums[account].debit;
        entry.credit += sums[account].credit;
    }
    return trial_balance;
}
