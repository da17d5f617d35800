/*
 * Works out balances and posting lists from two sources: the lines of stored journals, and bank
 * lines, which can post both to their bank's chart account and to their nominal account. A receipt
 * or payment bank line that a journal already covers on an account is left out there. Account
 * balances are summed from SQL rows here, while posting lists and single trial balances come from
 * a PostingScan that feeds a sink collecting rows or sums. Net income is then added up from a
 * trial balance by profit and loss group. Two methods write: one deletes journals by reference,
 * the other moves them to a new date.
 */
#include "ledger/ledger.h"

#include "core/dates.h"
#include "core/reference_match.h"
#include "ledger/chart_accounts.h"
#include "ledger/currency_converter.h"
#include "ledger/posting_scan.h"
#include "ledger/posting_totals.h"
#include "ledger/receipt_payment_exclusion.h"
#include "ledger/scan_keys.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/sql_marks.h"

#include <QHash>
#include <QVector>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Journals with exactly this reference are the ones the balance methods skip when year-end closing
// is excluded. The text is spliced into their SQL between single quotes, so it must not contain a
// quote itself.
const QString kYearEndReference = QStringLiteral("YEAR-END-CLOSING");
const QString kTransferCode = QStringLiteral("5001");
// This account belongs to the profit and loss accounts whatever category the chart gives it; see
// profit_accounts.
const QString kFxCode = QStringLiteral("2044");
const QString kIncomeCategory = QStringLiteral("Income");
const QString kTaxationCategory = QStringLiteral("Taxation(P&L)");
const QString kForexCategory = QStringLiteral("Forex Gain/Loss");

// The comparison is exact, capitals and blanks included, so a category spelled otherwise in the
// chart drops its accounts out of the net income.
bool is_expense_category(const QString& category)
{
    return category == QLatin1String("Cost of Sale") || category == QLatin1String("Admin Expenses") ||
           category == QLatin1String("Depreciation(P&L)") || category == QLatin1String("Finance Cost");
}

QString day_before(const QString& date)
{
    return date_to_text(date_from_text(date).addDays(-1));
}

// The postings as records, in the engine's order: journal lines by journal and line id, then
// the bank lines' two sides by the bank line's id. With `accounts` set, only postings to those
// account numbers.
class PostingList : public PostingSink {
public:
    // Keeps references to the scan and the code table, not copies, so both have to outlive the
    // list.
    PostingList(const PostingScan& scan, const AccountCodeTable& codes, std::vector<int> accounts = {})
        : scan_(scan), codes_(codes), accounts_(std::move(accounts))
    {
    }

    void journal_line(const ScannedJournalLine& line) override
    {
        if (!_wanted(line.account))
            return;
        const PostingScan::Journal& journal = scan_.journal(line.journal);
        LedgerPosting posting;
        posting.date = journal.date;
        posting.source = journal_source_;
        posting.source_id = line.journal_id;
        posting.line_id = line.line_id;
        posting.account_code = codes_.code(line.account);
        posting.debit = line.debit;
        posting.credit = line.credit;
        // The posting is held until deliver, so it takes its own copy of the scanned text.
        posting.description = text_of(line.description, line.description_is_null);
        posting.reference = journal.reference;
        // The flag stays true only while no line sorts before the one kept ahead of it. A single
        // step back, such as journal 7 after journal 9, is enough to make deliver sort.
        in_order_ = in_order_ && (journal_lines_.empty() || !_before(posting, journal_lines_.back()));
        journal_lines_.push_back(std::move(posting));
    }

    void bank_line(const ScannedBankLine& line) override
    {
        // A negative number means the line has no posting on that side. It is tested before
        // _wanted, which accepts every number, -1 included, when no accounts were named.
        const bool bank_side = line.bank_account >= 0 && _wanted(line.bank_account);
        const bool nominal_side = line.nominal >= 0 && _wanted(line.nominal);
        if (!bank_side && !nominal_side)
            return;
        bank_in_order_ = bank_in_order_ && (bank_lines_.empty() || bank_lines_.back().source_id <= line.id);
        LedgerPosting posting;
        posting.date = text_of(line.date, false);
        posting.source_id = line.id;
        posting.line_id = line.id;
        posting.description = text_of(line.description, line.description_is_null);
        // Money in debits the bank account and credits the nominal account; money out does the
        // reverse. An amount of -25.00 gives the bank side a credit of 25.00 and the nominal side
        // a debit of 25.00.
        const double amount = line.amount;
        if (bank_side) {
            posting.source = bank_source_;
            posting.account_code = codes_.code(line.bank_account);
            posting.debit = amount > 0 ? amount : 0.0;
            posting.credit = amount < 0 ? -amount : 0.0;
            // Copied rather than moved, because the nominal side below reuses the date, ids and
            // description of the same record.
            bank_lines_.push_back(posting);
        }
        if (nominal_side) {
            posting.source = nominal_source_;
            posting.account_code = codes_.code(line.nominal);
            posting.debit = amount < 0 ? -amount : 0.0;
            posting.credit = amount > 0 ? amount : 0.0;
            bank_lines_.push_back(std::move(posting));
        }
    }

    // The journal postings, then the bank ones.
    void deliver(const std::function<void(const LedgerPosting&)>& sink)
    {
        // Lines come by line id, and rows entered out of date order after the others; a journal
        // whose lines were written again later is put back in its place among the journals.
        if (!in_order_)
            std::stable_sort(journal_lines_.begin(), journal_lines_.end(), &PostingList::_before);
        if (!bank_in_order_) {
            // Both sides of a bank line carry the same id; the stable sort keeps them in the order
            // they were added, bank side first.
            std::stable_sort(bank_lines_.begin(), bank_lines_.end(),
                             [](const LedgerPosting& a, const LedgerPosting& b) { return a.source_id < b.source_id; });
        }
        for (const LedgerPosting& posting : journal_lines_)
            sink(posting);
        for (const LedgerPosting& posting : bank_lines_)
            sink(posting);
    }

private:
    // Serves as the sort order and as the test in journal_line, where the new line is passed
    // first: a true result there means it arrived out of order.
    static bool _before(const LedgerPosting& a, const LedgerPosting& b)
    {
        return a.source_id != b.source_id ? a.source_id < b.source_id : a.line_id < b.line_id;
    }
    bool _wanted(int account) const
    {
        return accounts_.empty() || std::find(accounts_.begin(), accounts_.end(), account) != accounts_.end();
    }
    static QString text_of(std::string_view utf8, bool is_null)
    {
        return is_null ? QString() : QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
    }

    const PostingScan& scan_;
    const AccountCodeTable& codes_;
    const std::vector<int> accounts_;
    const QString journal_source_ = QStringLiteral("journal");
    const QString bank_source_ = QStringLiteral("bank");
    const QString nominal_source_ = QStringLiteral("bank_nominal");
    std::vector<LedgerPosting> journal_lines_;
    std::vector<LedgerPosting> bank_lines_;
    bool in_order_ = true;
    bool bank_in_order_ = true;
};

}  // namespace

std::optional<double> LedgerEngine::get_exchange_rate_to_default(const QString& currency_code,
                                                                 const QString& transaction_date)
{
    CurrencyConverter converter(db_);
    return converter.rate(currency_code, transaction_date);
}

double LedgerEngine::convert_to_default_currency(double amount, const QString& currency_code,
                                                 const QString& transaction_date)
{
    CurrencyConverter converter(db_);
    return converter.convert(amount, currency_code, transaction_date);
}

double LedgerEngine::get_account_balance(const QString& account_code, const QString& as_of_date,
                                         bool exclude_year_end_closing, bool convert_to_default,
                                         bool include_bank_account_side)
{
    CurrencyConverter converter(db_);
    return _account_balance(converter, account_code, as_of_date, exclude_year_end_closing,
                            convert_to_default, include_bank_account_side);
}

// Two passes whose order matters: the journal query adds up debits less credits and notes which
// receipts and payments the account's journals post, then the bank pass asks those notes about
// each line before adding it. The result is debits less credits, so an account in credit comes out
// negative.
double LedgerEngine::_account_balance(CurrencyConverter& converter, const QString& account_code,
                                      const QString& as_of_date, bool exclude_year_end_closing,
                                      bool convert_to_default, bool include_bank_account_side)
{
    // Both bank sides ask whether a line is covered on this very account, so the exclusion
    // needs only this account's lines of receipt and payment journals: it is filled from the
    // same rows as the journal part. Account number 0 stands for the account.
    DayKeys days;
    ReceiptPaymentExclusion exclusion;
    double journal_part = 0.0;
    // The account's lines through the index on account_code, each one's journal by its id
    // ("SEARCH l USING INDEX idx_journal_entry_lines_account", "SEARCH e USING INTEGER PRIMARY KEY").
    db_.query_each(QStringLiteral("SELECT l.debit, l.credit, e.entry_date, e.reference, "
                                  "COALESCE(e.reference, '') = '") +
                       kYearEndReference +
                       QStringLiteral("' FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
                                      "WHERE l.account_code = ? AND +e.entry_date <= ?"),
                   {account_code, as_of_date}, [&](const RowView& row) {
                       // The journal line counts in the sum and is also entered in the exclusion;
                       // without that entry the bank line of the same receipt or payment would be
                       // added a second time.
                       if (receipt_payment_utf8::is_journal_reference(row.utf8(3)))
                           exclusion.add_journal_line(days.key(row.utf8(2)), 0, exclusion.add_reference(row.utf8(3)));
                       if (exclude_year_end_closing && row.integer(4) != 0)
                           return;
                       journal_part += row.real(0) - row.real(1);
                   });

    // What the bank pass needs to know of a bank account, looked up once per account instead of
    // once per line.
    struct BankAccount {
        bool is_the_account = false;
        const CurrencyConverter::DayRates* rates = nullptr;
    };
    QHash<qint64, BankAccount> accounts;
    QStringList own_ids;
    db_.query_each(QStringLiteral("SELECT id, coa_code, currency FROM bank_accounts"), {}, [&](const RowView& row) {
        // With the bank side switched off no account is marked as the one asked about, so own_ids
        // stays empty and the query below fetches nominal lines only. The address of the rates is
        // kept, so the converter's entry has to stay in place until the bank pass is over.
        BankAccount account{include_bank_account_side && row.text(1) == account_code, &converter.day_rates(row.text(2))};
        if (account.is_the_account)
            own_ids << QString::number(row.integer(0));
        accounts.insert(row.integer(0), account);
    });

    // One pass over the bank lines up to the date for both sides ("SCAN t": nominal codes have no
    // index, and the range up to a date is most of the table): money in is a credit to the
    // nominal account and a debit to the bank account itself.
    double nominal_part = 0.0;
    double bank_part = 0.0;
    // The parameters are numbered because the account code is used twice, in the select list and
    // in the condition. The unary plus keeps SQLite from using an index on the date for this term.
    QString where = QStringLiteral("+t.transaction_date <= ?2 AND (t.nominal_code = ?1");
    // The ids are integers read from the table, so they can be joined into the statement without
    // quoting.
    if (!own_ids.isEmpty())
        where += QStringLiteral(" OR t.bank_account_id IN (") + own_ids.join(QLatin1Char(',')) + QLatin1Char(')');
    db_.query_each(QStringLiteral("SELECT t.bank_account_id, t.amount, t.nominal_code = ?1, "
                                  "(t.nominal_code IS NOT NULL AND t.nominal_code <> '") +
                       kTransferCode +
                       QStringLiteral("'), t.transaction_date, t.description FROM bank_transactions t WHERE ") +
                       where + QLatin1Char(')'),
                   {account_code, as_of_date}, [&](const RowView& row) {
                       const auto account = accounts.constFind(row.integer(0));
                       // A bank line whose bank account no longer exists has no currency to
                       // convert from and counts on neither side.
                       if (account == accounts.constEnd())
                           return;
                       const bool nominal_side = row.integer(2) != 0;
                       // The bank side needs a nominal code that is set and is not the transfer
                       // code. A line that has not been given a nominal code yet therefore does
                       // not move the bank account's balance.
                       const bool bank_side = account->is_the_account && row.integer(3) != 0;
                       if (!nominal_side && !bank_side)
                           return;
                       const std::string_view date = row.utf8(4);
                       const std::string_view description = row.utf8(5);
                       // One test settles both sides, since both would land on the same account.
                       // scan_bank_lines has to ask once for each side, as its two sides can be
                       // different accounts.
                       if (receipt_payment_utf8::is_description(description) &&
                           exclusion.is_covered(days.key(date), 0, description))
                           return;
                       // Without conversion (no caller asks for it) amounts stay in their own currencies.
                       const double amount = convert_to_default ? converter.convert(row.real(1), *account->rates, date)
                                                                : round_money(row.real(1));
                       // These are two separate tests, not a choice: a line whose nominal code is
                       // its own bank's chart code takes part on both sides and the two amounts
                       // cancel out.
                       if (nominal_side)
                           nominal_part -= amount;
                       if (bank_side)
                           bank_part += amount;
                   });

    // Each part is rounded before it is added, and the sum is rounded again. get_account_balances
    // rounds in the same steps; keep the two alike, or the same account can differ by a penny
    // between them.
    double balance = round_money(round_money(journal_part) + round_money(nominal_part));
    if (!include_bank_account_side)
        return balance;
    balance = round_money(balance + round_money(bank_part));
    return balance;
}

namespace {

// What get_account_balances gathers: each account's journal lines, the nominal side and the bank
// side of the bank lines, by the account's number in `codes`.
struct BalanceScan {
    // Both scans have to use this one table and the day keys below it: the numbers given out here
    // index the three lists of sums and name the account in `exclusion`, so numbers from another
    // table would point at other accounts.
    AccountCodeTable codes;
    DayKeys days;
    ReceiptPaymentExclusion exclusion;
    std::vector<double> journal_part;
    std::vector<double> nominal_part;
    std::vector<double> bank_part;

    // Grows the list when needed, to twice the number plus 64: account 100 past the end makes room
    // for 264 entries, so accounts numbered one after another do not each cause a resize. The
    // reference holds only until the list grows again, and `account` must not be negative.
    static double& slot(std::vector<double>& sums, int account)
    {
        if (static_cast<size_t>(account) >= sums.size())
            sums.resize(static_cast<size_t>(account) * 2 + 64, 0.0);
        return sums[static_cast<size_t>(account)];
    }
    // An account without an amount of this kind can lie beyond the end of the list; it reads as
    // zero, and the list is not grown for it.
    static double at(const std::vector<double>& sums, size_t index) { return index < sums.size() ? sums[index] : 0.0; }
};

// Has to run before scan_bank_lines. Besides the sums it fills the exclusion which that scan
// consults, and with an empty exclusion every receipt and payment posted by a journal would count
// again from its bank line.
void scan_journal_lines(DatabaseService& db, BalanceScan& scan, const QString& as_of_date,
                        bool exclude_year_end_closing, const QStringList& only_codes)
{
    // An account's exclusion asks only about its own journal lines, so leaving out the other
    // accounts' lines changes nothing for the accounts asked for.
    QVariantList params{as_of_date};
    QString only_where;
    if (!only_codes.isEmpty()) {
        // The codes are appended after the date because the question marks are filled in order,
        // and the date's mark stands before the list in the statement.
        params += sql_params(only_codes);
        only_where = QStringLiteral(" AND l.account_code IN (") + sql_marks(only_codes.size()) + QLatin1Char(')');
    }
    db.query_each(QStringLiteral("SELECT l.account_code, l.debit, l.credit, e.entry_date, e.reference, "
                                 "COALESCE(e.reference, '') = '") +
                      kYearEndReference +
                      QStringLiteral("' FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
                                     "WHERE +e.entry_date <= ? AND l.account_code IS NOT NULL") +
                      only_where,
                  params, [&](const RowView& row) {
                      const int account = scan.codes.number(row.utf8(0));
                      if (receipt_payment_utf8::is_journal_reference(row.utf8(4)))
                          scan.exclusion.add_journal_line(scan.days.key(row.utf8(3)), account,
                                                          scan.exclusion.add_reference(row.utf8(4)));
                      // Only the sum skips a closing journal; the exclusion above is filled before
                      // this test, in the same order as in _account_balance.
                      if (exclude_year_end_closing && row.integer(5) != 0)
                          return;
                      BalanceScan::slot(scan.journal_part, account) += row.real(1) - row.real(2);
                  });
}

// A bank line's nominal side is left out when it is covered on the nominal code, its bank side
// when covered on the bank's chart code.
void scan_bank_lines(DatabaseService& db, CurrencyConverter& converter, BalanceScan& scan, const QString& as_of_date,
                     bool convert_to_default, bool include_bank_account_side)
{
    struct BankAccount {
        int account = -1;  // the chart code's number; -1 without a code
        const CurrencyConverter::DayRates* rates = nullptr;
    };
    QHash<qint64, BankAccount> accounts;
    db.query_each(QStringLiteral("SELECT id, coa_code, currency FROM bank_accounts"), {}, [&](const RowView& row) {
        BankAccount account;
        // A bank account without a chart code keeps -1 and so has no bank side, but its lines
        // still post to their nominal accounts.
        if (!row.is_null(1))
            account.account = scan.codes.number(row.utf8(1));
        account.rates = &converter.day_rates(row.text(2));
        accounts.insert(row.integer(0), account);
    });

    // A line without a nominal code posts on neither side, so the query leaves such lines out. The
    // other condition of the bank side, the transfer code, is tested row by row, because a
    // transfer line still has its nominal side.
    db.query_each(QStringLiteral("SELECT bank_account_id, amount, nominal_code, transaction_date, description "
                                 "FROM bank_transactions WHERE +transaction_date <= ? AND nominal_code IS NOT NULL"),
                  {as_of_date}, [&](const RowView& row) {
                      const auto account = accounts.constFind(row.integer(0));
                      if (account == accounts.constEnd())
                          return;
                      const int nominal = scan.codes.number(row.utf8(2));
                      // Compares the row's bytes directly with the same code that kTransferCode
                      // holds; a change to one has to be made to the other.
                      const bool bank_side = include_bank_account_side && account->account >= 0 &&
                                             row.utf8(2) != std::string_view("5001");
                      const std::string_view date = row.utf8(3);
                      const std::string_view description = row.utf8(4);
                      const bool receipt_or_payment = receipt_payment_utf8::is_description(description);
                      const int day = scan.days.key(date);
                      // The two sides are judged apart, each on its own account. When a journal
                      // covers a receipt on the bank's chart code but not on the nominal code, the
                      // bank side is dropped and the nominal side still counts.
                      const bool nominal_counts =
                          !(receipt_or_payment && scan.exclusion.is_covered(day, nominal, description));
                      const bool bank_counts =
                          bank_side && !(receipt_or_payment && scan.exclusion.is_covered(day, account->account, description));
                      if (!nominal_counts && !bank_counts)
                          return;
                      // Converted only after the tests above, so a line that counts nowhere costs
                      // no rate lookup.
                      const double amount = convert_to_default ? converter.convert(row.real(1), *account->rates, date)
                                                               : round_money(row.real(1));
                      if (nominal_counts)
                          BalanceScan::slot(scan.nominal_part, nominal) -= amount;
                      if (bank_counts)
                          BalanceScan::slot(scan.bank_part, account->account) += amount;
                  });
}

}  // namespace

// The result holds the codes that were given a number during the two scans. An account named in
// `only_codes` that neither scan met is missing from it rather than present with zero.
QHash<QString, double> LedgerEngine::get_account_balances(const QString& as_of_date, bool exclude_year_end_closing,
                                                        bool convert_to_default, bool include_bank_account_side,
                                                        const QStringList& only_codes)
{
    // The rules of _account_balance for every account at once, each account asking about itself
    // as the single-account call does.
    CurrencyConverter converter(db_);
    BalanceScan scan;
    scan_journal_lines(db_, scan, as_of_date, exclude_year_end_closing, only_codes);
    scan_bank_lines(db_, converter, scan, as_of_date, convert_to_default, include_bank_account_side);

    QHash<QString, double> balances;
    for (int account = 0; account < scan.codes.size(); ++account) {
        // The bank scan is not narrowed to `only_codes`, so other accounts have numbers and sums
        // too. Their journal lines were never read, which makes those sums incomplete, and they
        // must not reach the caller.
        if (!only_codes.isEmpty() && !only_codes.contains(scan.codes.code(account)))
            continue;
        const size_t index = static_cast<size_t>(account);
        double balance = round_money(round_money(BalanceScan::at(scan.journal_part, index)) +
                                     round_money(BalanceScan::at(scan.nominal_part, index)));
        if (include_bank_account_side)
            balance = round_money(balance + round_money(BalanceScan::at(scan.bank_part, index)));
        balances.insert(scan.codes.code(account), balance);
    }
    return balances;
}

// Gathers the stream of for_each_posting into a list, in the order it delivers: journal postings
// first, then the bank ones. The list is not sorted by date.
QVector<GlPosting> LedgerEngine::get_gl_postings(const QString& from_date, const QString& to_date,
                                                 bool exclude_year_end_closing, bool convert_to_default)
{
    PostingStreamOptions options;
    options.exclude_year_end_closing = exclude_year_end_closing;
    options.convert_to_default = convert_to_default;
    QVector<GlPosting> postings;
    for_each_posting(from_date, to_date, options, [&postings](const LedgerPosting& posting) {
        GlPosting gl;
        gl.date = posting.date;
        gl.source = posting.source;
        gl.source_id = posting.source_id;
        gl.account_code = posting.account_code;
        gl.debit = posting.debit;
        gl.credit = posting.credit;
        // A journal line without a description of its own shows its journal's reference.
        gl.description = posting.description.isEmpty() ? posting.reference : posting.description;
        // When neither the line nor its journal has a text, the null string is turned into an
        // empty one, so the description in the result is never null.
        if (gl.description.isNull())
            gl.description = QLatin1String("");
        postings.append(gl);
    });
    return postings;
}

// The scan may report lines out of order, so they are first collected in a PostingList and handed
// on when the scan has ended. All postings of the period are therefore in memory at once, and
// `sink` is first called after the last row was read.
void LedgerEngine::for_each_posting(const QString& from_date, const QString& to_date,
                                    const PostingStreamOptions& options,
                                    const std::function<void(const LedgerPosting&)>& sink)
{
    CurrencyConverter converter(db_);
    AccountCodeTable codes;
    PostingScan scan(db_, converter, codes);
    scan.set_convert_to_default(options.convert_to_default);
    scan.set_details(true);
    std::vector<int> accounts;
    // The account numbers the list is to keep come from the scan. Without an account code the
    // vector stays empty, and the list then keeps every posting.
    if (!options.account_code.isEmpty())
        accounts = scan.set_account(options.account_code);
    PostingList list(scan, codes, accounts);
    scan.run({{from_date, to_date, options.exclude_year_end_closing}}, list);
    list.deliver(sink);
}

std::vector<TrialBalance> LedgerEngine::get_trial_balances(const std::vector<TrialBalanceWindow>& windows,
                                                           bool convert_to_default)
{
    // The journal lines from their day totals: a cumulative window of a large book costs its
    // days, not its millions of lines.
    if (convert_to_default) {
        std::vector<TrialBalance> trial_balances;
        for (const AccountMovements& movements : get_account_movements(windows)) {
            TrialBalance& trial_balance = trial_balances.emplace_back();
            for (auto it = movements.cbegin(); it != movements.cend(); ++it)
                trial_balance.insert(it.key(), {it->debit, it->credit});
        }
        return trial_balances;
    }
    CurrencyConverter converter(db_);
    AccountCodeTable codes;
    PostingScan scan(db_, converter, codes);
    scan.set_convert_to_default(convert_to_default);
    // The windows are passed on one for one and in the caller's order, because the totals are read
    // back below by the same index. One run of the scan serves all of them.
    std::vector<ScanWindow> scan_windows;
    for (const TrialBalanceWindow& window : windows)
        scan_windows.push_back({window.period_balances_only ? window.from_date : beginning_of_books(), window.to_date,
                                window.exclude_year_end_closing});
    PostingTotals totals(windows.size());
    scan.run(scan_windows, totals);
    std::vector<TrialBalance> trial_balances;
    for (size_t w = 0; w < windows.size(); ++w)
        trial_balances.push_back(totals.trial_balance(w, codes));
    return trial_balances;
}

namespace {

// The trial balances of the first windows and the postings of the last one, as numbers.
class CompactPostingList : public PostingSink {
public:
    // The posting window comes after the balance windows, so its bit follows theirs: with two
    // balance windows it is 1 << 2 = 4, and the totals have three slots. The mask has 32 bits,
    // which leaves room for at most 31 balance windows.
    CompactPostingList(size_t balance_windows, CompactPostings& out)
        : totals_(balance_windows + 1), posting_bit_(quint32(1) << balance_windows), out_(out)
    {
    }

    void journal_line(const ScannedJournalLine& line) override
    {
        // The totals get each line before the window test, since a line outside the posting window
        // can still belong to a balance window.
        totals_.journal_line(line);
        if ((line.windows & posting_bit_) == 0)
            return;
        CompactPosting posting;
        posting.source = CompactPosting::Source::Journal;
        posting.account = line.account;
        posting.day = line.day;
        posting.source_id = line.journal_id;
        posting.line_id = line.line_id;
        posting.debit = line.debit;
        posting.credit = line.credit;
        out_.postings.push_back(posting);
    }

    void bank_line(const ScannedBankLine& line) override
    {
        totals_.bank_line(line);
        if ((line.windows & posting_bit_) == 0)
            return;
        CompactPosting posting;
        posting.day = line.day;
        posting.source_id = line.id;
        posting.line_id = line.id;
        const double amount = line.amount;
        if (line.bank_account >= 0) {
            posting.source = CompactPosting::Source::Bank;
            posting.account = line.bank_account;
            posting.debit = amount > 0 ? amount : 0.0;
            posting.credit = amount < 0 ? -amount : 0.0;
            out_.postings.push_back(posting);
        }
        // The record may just have been used for the bank side, so every field in which the two
        // sides differ is set again: source, account, debit and credit.
        if (line.nominal >= 0) {
            posting.source = CompactPosting::Source::BankNominal;
            posting.account = line.nominal;
            posting.debit = amount < 0 ? -amount : 0.0;
            posting.credit = amount > 0 ? amount : 0.0;
            out_.postings.push_back(posting);
        }
    }

    const PostingTotals& totals() const { return totals_; }

private:
    PostingTotals totals_;
    const quint32 posting_bit_;
    // Belongs to the caller, who narrows the postings and adds the account codes and day texts
    // once the scan is done.
    CompactPostings& out_;
};

}  // namespace

TrialBalance LedgerEngine::get_trial_balance_of(const QSet<QString>& trimmed_codes, const QString& from_date,
                                                const QString& to_date, bool period_balances_only,
                                                bool exclude_year_end_closing)
{
    // No codes means no accounts here, unlike in get_compact_postings, where an empty set asks for
    // all of them.
    if (trimmed_codes.isEmpty())
        return {};
    CurrencyConverter converter(db_);
    AccountCodeTable codes;
    PostingScan scan(db_, converter, codes);
    scan.set_accounts(trimmed_codes);
    PostingTotals totals(1);
    scan.run({{period_balances_only ? from_date : beginning_of_books(), to_date, exclude_year_end_closing}}, totals);
    TrialBalance trial_balance = totals.trial_balance(0, codes);
    // The other sides of the accounts' bank lines came along.
    for (auto entry = trial_balance.begin(); entry != trial_balance.end();) {
        // Erasing returns the entry after the removed one, so only the branch that keeps an entry
        // steps forward.
        if (trimmed_codes.contains(entry.key()))
            ++entry;
        else
            entry = trial_balance.erase(entry);
    }
    return trial_balance;
}

// One scan gives both results: sums for the balance windows, and rows of plain numbers for the
// posting window. The tables that turn account numbers and day keys back into text are filled
// last, from the same code table and scan that gave out the numbers.
CompactPostings LedgerEngine::get_compact_postings(const TrialBalanceWindow& posting_window,
                                                   const std::vector<TrialBalanceWindow>& balance_windows,
                                                   const QSet<QString>& trimmed_codes)
{
    CurrencyConverter converter(db_);
    AccountCodeTable codes;
    PostingScan scan(db_, converter, codes);
    if (!trimmed_codes.isEmpty())
        scan.set_accounts(trimmed_codes);
    std::vector<ScanWindow> scan_windows;
    for (const TrialBalanceWindow& window : balance_windows)
        scan_windows.push_back({window.period_balances_only ? window.from_date : beginning_of_books(), window.to_date,
                                window.exclude_year_end_closing});
    // The posting window has to be added last: CompactPostingList and the call below both find it
    // by the bit that follows those of the balance windows.
    scan_windows.push_back({posting_window.from_date, posting_window.to_date, posting_window.exclude_year_end_closing});
    scan.set_dated_windows(quint32(1) << balance_windows.size());

    CompactPostings out;
    CompactPostingList list(balance_windows.size(), out);
    scan.run(scan_windows, list);
    if (!trimmed_codes.isEmpty()) {
        // The other sides of the accounts' bank lines came along.
        std::vector<char> kept(static_cast<size_t>(codes.size()), 0);
        // Decided once per account number and then looked up by index, so the removal below does
        // not trim and search a code for every posting.
        for (int account = 0; account < codes.size(); ++account)
            kept[static_cast<size_t>(account)] = trimmed_codes.contains(codes.code(account).trimmed()) ? 1 : 0;
        out.postings.erase(std::remove_if(out.postings.begin(), out.postings.end(),
                                          [&kept](const CompactPosting& posting) {
                                              return kept[static_cast<size_t>(posting.account)] == 0;
                                          }),
                           out.postings.end());
    }
    // Only the postings were narrowed to `trimmed_codes`; the trial balances are passed on as the
    // totals give them.
    for (size_t w = 0; w < balance_windows.size(); ++w)
        out.trial_balances.push_back(list.totals().trial_balance(w, codes));
    out.account_codes.reserve(static_cast<size_t>(codes.size()));
    // The position in this list is the account number the postings carry. Accounts whose postings
    // were removed stay in it, because leaving one out would shift the numbers of all that follow.
    for (int account = 0; account < codes.size(); ++account)
        out.account_codes.push_back(codes.code(account));
    // Many postings share a day, so each day's text is made once. This runs after the removal
    // above, so days left without postings get no entry.
    for (const CompactPosting& posting : out.postings) {
        if (!out.day_text.contains(posting.day))
            out.day_text.insert(posting.day, scan.days().text(posting.day));
    }
    return out;
}

TrialBalance LedgerEngine::get_trial_balance(const QString& from_date, const QString& to_date,
                                             bool period_balances_only, bool exclude_year_end_closing,
                                             bool convert_to_default)
{
    CurrencyConverter converter(db_);
    // `from_date` matters only for period balances; otherwise the sums run from the beginning of
    // the books up to `to_date`.
    return _trial_balance(converter, period_balances_only ? from_date : beginning_of_books(), to_date,
                          exclude_year_end_closing, convert_to_default);
}

TrialBalance LedgerEngine::_trial_balance(CurrencyConverter& converter, const QString& from_date,
                                          const QString& to_date, bool exclude_year_end_closing,
                                          bool convert_to_default, const QSet<QString>& wanted_codes)
{
    AccountCodeTable codes;
    PostingScan scan(db_, converter, codes);
    scan.set_convert_to_default(convert_to_default);
    // The plain trial balance comes here without codes and so sets no limit on the accounts; the
    // net income methods pass the codes they need.
    scan.set_wanted_codes(wanted_codes);
    PostingTotals totals(1);
    scan.run({{from_date, to_date, exclude_year_end_closing}}, totals);
    return totals.trial_balance(0, codes);
}

AccountPeriodBalance LedgerEngine::get_account_period_balance(const QString& account_code,
                                                              const QString& from_date,
                                                              const QString& to_date,
                                                              bool exclude_year_end_closing,
                                                              bool convert_to_default)
{
    CurrencyConverter converter(db_);
    AccountPeriodBalance result;
    // The opening balance is the one at the end of the day before, so postings dated `from_date`
    // itself belong to the period. Both calls take in the bank side with the last argument; if
    // only one did, a bank account would show its whole bank side as movement.
    result.opening = _account_balance(converter, account_code, day_before(from_date), exclude_year_end_closing,
                                      convert_to_default, true);
    result.closing =
        _account_balance(converter, account_code, to_date, exclude_year_end_closing, convert_to_default, true);
    // The period gets one net figure, not its turnover: an opening balance of 100.00 and a closing
    // one of 70.00 give a credit of 30.00 and no debit, however many postings lie between.
    const double movement = result.closing - result.opening;
    result.period_debit = movement > 0 ? movement : 0.0;
    result.period_credit = movement < 0 ? -movement : 0.0;
    return result;
}

int LedgerEngine::delete_journals_for_reference(const QString& reference)
{
    // An empty reference would match, and delete, every journal stored with an empty one.
    if (reference.isEmpty())
        return 0;
    TransactionScope scope(db_);
    const Records journals =
        db_.query(QStringLiteral("SELECT id FROM journal_entries WHERE reference = ?"), {reference});
    if (journals.isEmpty())
        return 0;
    // The lines go first, while the subquery can still find their journals. With the headers
    // already deleted it would select nothing.
    db_.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id IN "
                               "(SELECT id FROM journal_entries WHERE reference = ?)"),
                {reference});
    db_.execute(QStringLiteral("DELETE FROM journal_entries WHERE reference = ?"), {reference});
    scope.commit();
    return journals.size();
}

int LedgerEngine::update_system_journal_date(const QString& reference, const QString& old_date,
                                             const QString& new_date, const QString& description)
{
    // An empty reference would be a prefix of every reference and move every journal of the day.
    if (old_date == new_date || reference.isEmpty())
        return 0;
    // The text of `description` is not compared with anything. Passing one only switches on the
    // third test below, which looks for the reference inside the descriptions of journals marked
    // "[System]".
    const bool match_description = !description.isEmpty();
    // The matching is done here and not in SQL, so the ids of the matches are collected first and
    // the update names them after the read has ended.
    QStringList ids;
    db_.query_each(QStringLiteral("SELECT id, reference, description FROM journal_entries WHERE entry_date = ?"),
                   {old_date}, [&](const RowView& row) {
                       const QString journal_reference = row.text(1);
                       const QString journal_description = row.text(2);
                       const bool matches =
                           journal_reference == reference || starts_with_reference(journal_reference, reference) ||
                           (match_description &&
                            journal_description.startsWith(QLatin1String("[System]"), Qt::CaseInsensitive) &&
                            contains_reference(journal_description, reference));
                       if (matches)
                           ids.append(QString::number(row.integer(0)));
                   });
    if (ids.isEmpty())
        return 0;
    return static_cast<int>(db_.execute(QStringLiteral("UPDATE journal_entries SET entry_date = ? WHERE id IN (") +
                                             ids.join(QLatin1Char(',')) + QLatin1Char(')'),
                                         {new_date}));
}

NetIncome LedgerEngine::calculate_net_income(const QString& from_date, const QString& to_date)
{
    CurrencyConverter converter(db_);
    const std::vector<ProfitAccount> accounts = profit_accounts();
    // The first `true` leaves out the year-end closing journals: closing entries empty the profit
    // and loss accounts, and with them a closed year would show no profit. The second converts
    // amounts to the default currency.
    return _net_income(accounts, _trial_balance(converter, from_date, to_date, true, true, _profit_codes(accounts)));
}

// The same sum as calculate_net_income, but from the beginning of the books. As closing journals
// are left out, the profits of years already closed are still counted.
double LedgerEngine::calculate_retained_earnings(const QString& as_of_date)
{
    CurrencyConverter converter(db_);
    const std::vector<ProfitAccount> accounts = profit_accounts();
    return _net_income(accounts,
                       _trial_balance(converter, beginning_of_books(), as_of_date, true, true, _profit_codes(accounts)))
        .net_income;
}

// For a caller that already has a trial balance. Its period, and whether closing journals are in
// it, are the caller's choice; its keys have to be trimmed codes, as that is how accounts are
// looked up.
NetIncome LedgerEngine::net_income_of(const TrialBalance& trial_balance)
{
    return _net_income(profit_accounts(), trial_balance);
}

bool LedgerEngine::is_profit_and_loss_category(const QString& category)
{
    return category == kIncomeCategory || is_expense_category(category) || category == kForexCategory ||
           category == kTaxationCategory;
}

std::vector<LedgerEngine::ProfitAccount> LedgerEngine::profit_accounts()
{
    std::vector<ProfitAccount> accounts;
    for (const ChartAccount& chart : chart_accounts(db_, ChartOrder::Stored)) {
        // Expenses is the starting group, and only income and taxation move an account out of it.
        // The exchange account stays there as well, so a gain on it, which is a credit, lowers the
        // expenses.
        ProfitAccount account{chart.code, chart.name, chart.category, ProfitGroup::Expenses};
        // The exchange account passes whatever its category, and the next test keeps that category
        // from changing its group, even if it is filed under income or taxation.
        if (!is_profit_and_loss_category(account.category) && account.code.trimmed() != kFxCode)
            continue;
        if (account.code.trimmed() != kFxCode) {
            if (account.category == kIncomeCategory)
                account.group = ProfitGroup::Revenue;
            else if (account.category == kTaxationCategory)
                account.group = ProfitGroup::Taxation;
        }
        accounts.push_back(std::move(account));
    }
    return accounts;
}

QSet<QString> LedgerEngine::_profit_codes(const std::vector<ProfitAccount>& accounts)
{
    QSet<QString> codes;
    for (const ProfitAccount& account : accounts)
        codes.insert(account.code.trimmed());
    // An empty set would mean every account; a marker no trimmed code can equal keeps it closed.
    if (codes.isEmpty())
        codes.insert(QStringLiteral(" "));
    return codes;
}

NetIncome LedgerEngine::_net_income(const std::vector<ProfitAccount>& accounts, const TrialBalance& trial_balance)
{
    NetIncome income;
    // Codes that differ only in blanks are one account in the trial balance: counted once.
    QSet<QString> counted;
    for (const ProfitAccount& account : accounts) {
        const QString code = account.code.trimmed();
        // Without this the whole balance would be added again for each spelling of the code. The
        // first spelling in the order of `accounts` decides the group.
        if (counted.contains(code))
            continue;
        counted.insert(code);
        const double balance = trial_balance.value(code).balance();
        switch (account.group) {
        case ProfitGroup::Revenue:
            // Income stands in credit, so its balance is negative and subtracting it gives a
            // positive revenue. Balances of -1000.00 for income, 600.00 for expenses and 80.00 for
            // taxation give 1000.00 - 600.00 - 80.00 = 320.00 at the end; a loss comes out
            // negative.
            income.total_revenue -= balance;
            break;
        case ProfitGroup::Expenses:
            income.total_expenses += balance;
            break;
        case ProfitGroup::Taxation:
            income.taxation += balance;
            break;
        }
    }
    income.net_income = income.total_revenue - income.total_expenses - income.taxation;
    return income;
}
