#pragma once

#include "ledger/currency_converter.h"
#include "ledger/receipt_payment_exclusion.h"
#include "ledger/scan_keys.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

class DatabaseService;
class RowView;

// One period the postings are read for: From and To ("YYYY-MM-DD", both included) and whether
// the journals referenced "YEAR-END-CLOSING" are left out as well as those flagged as the
// closing journal.
struct ScanWindow {
    QString from_date;
    QString to_date;
    bool exclude_year_end_closing = false;
};

// A journal line that posts in at least one window; bit w of `windows` is set when it posts in
// window w.
struct ScannedJournalLine {
    quint32 windows = 0;
    qint64 journal_id = 0;
    qint64 line_id = 0;                 // with details or in a dated window
    int day = 0;                        // with details or in a dated window: its journal's DayKeys key
    int account = 0;  // AccountCodeTable number
    double debit = 0.0;
    double credit = 0.0;
    int journal = -1;                   // with details: PostingScan::journal(journal)
    std::string_view description;       // with details: the line's own description (UTF-8)
    bool description_is_null = true;
};

// A bank line that posts in at least one window, after the receipt-and-payment exclusion.
struct ScannedBankLine {
    quint32 windows = 0;
    qint64 id = 0;
    int bank_account = -1;  // its bank account's chart code, -1 when it has none
    int nominal = -1;       // its nominal code, -1 when empty
    double amount = 0.0;    // in the home currency when converting, rounded; money in positive
    int day = 0;            // with details or in a dated window: its DayKeys key
    std::string_view date;          // with details (UTF-8)
    std::string_view description;   // with details (UTF-8)
    bool description_is_null = true;
};

class PostingSink {
public:
    virtual ~PostingSink() = default;
    virtual void journal_line(const ScannedJournalLine& line) = 0;
    virtual void bank_line(const ScannedBankLine& line) = 0;
};

// Reads the rows behind the general-ledger postings of one or more windows in one pass: the
// journals of the windows' span, their lines, then the bank lines, each table once, in a fixed
// number of statements, with the per-row work of a plain sum (columns read from the statement,
// codes as dense numbers, rates by day number). Journal lines come in the order of their row ids,
// or, when every line is read, in that of the covering index on account_code, which SQLite walks
// for its smaller rows; bank lines in the order of their row ids. Nothing is kept after the scan.
class PostingScan {
public:
    PostingScan(DatabaseService& db, CurrencyConverter& converter, AccountCodeTable& codes);
    ~PostingScan();
    PostingScan(const PostingScan&) = delete;
    PostingScan& operator=(const PostingScan&) = delete;

    // Without conversion amounts stay in their own currencies (rounded).
    void set_convert_to_default(bool convert) { convert_ = convert; }
    // With details the scan also reads dates, descriptions and each journal's date and reference.
    void set_details(bool details) { details_ = details; }
    // The rows that post in these windows (bit w for window w) carry their day and row id, but
    // no texts: a report that lists many postings reads the texts of those it shows.
    void set_dated_windows(quint32 windows) { dated_windows_ = windows; }
    // The keys of the days handed over, back to their texts.
    const DayKeys& days() const { return days_; }
    // Reads only what posts to the account: its journal lines through the index on
    // account_code, and the bank lines on its side or its bank's. The journal lines of other
    // accounts are still left out, but bank lines with another side are handed over whole:
    // the sink keeps the postings to the numbers returned, the account's code as given and as
    // stored in the chart with blanks around it.
    std::vector<int> set_account(const QString& account_code);
    // Reads only what posts to these codes (compared trimmed): the journal lines stored with any
    // code that trims to one of them, through the index on account_code, and the bank lines with
    // a side on one of them. The sink gets the postings of those lines, other sides included.
    void set_accounts(const QSet<QString>& trimmed_codes);
    // Hands over only what posts to these codes (compared trimmed): journal lines on them, and
    // bank lines with a side on one of them, the others skipped before their amounts are read,
    // converted or tested against the exclusion. Every row is still read: the net income needs
    // only the profit-and-loss accounts of the same pass as the trial balance.
    void set_wanted_codes(const QSet<QString>& trimmed_codes);

    // Hands over the bank lines only. The exclusion learns the receipt and payment journals'
    // lines on the bank accounts' codes from what the file keeps of them (journal_totals.h),
    // without reading the journals.
    void set_bank_lines_only() { bank_lines_only_ = true; }

    // At most 32 windows.
    void run(const std::vector<ScanWindow>& windows, PostingSink& sink);

    struct Journal {
        QString date;
        QString reference;
    };

    // The large arrays of a scan, emptied after it and kept for the thread's next one: memory
    // handed back to the system at every free costs a page fault per page at every pass.
    struct Scratch;
    const Journal& journal(int index) const { return journals_[static_cast<size_t>(index)]; }

private:
    // Where a journal of the span stands: its windows and, for a receipt or payment journal or
    // with details, the index of what is kept of it in `infos_` (and `journals_`).
    struct Mark {
        quint32 windows = 0;
        int info = -1;
    };
    class Marks;
    // Streams the rows of `table` dated in the span (`select` is "SELECT ... FROM table"; its
    // parameters start with the span's From and To as ?1 and ?2). Before the rows, `id_bounds`
    // (when given) learns the least and greatest id of the range it reads (the whole table, or
    // the period's range; rows entered out of date order may come after, outside it). True when
    // it read the whole table.
    bool _read_span(const QString& select, const QString& table, const QString& date_column,
                    const QVariantList& params, const std::function<void(const RowView&)>& row_fn,
                    const std::function<void(qint64, qint64)>& id_bounds = {});
    // True when every journal of the table was read.
    bool _scan_journals(const std::vector<ScanWindow>& windows, Marks& marks);
    void _scan_account_lines(const std::vector<ScanWindow>& windows, PostingSink& sink);
    void _scan_lines(const Marks& marks, bool all_journals, PostingSink& sink);
    // Streams the lines of the marked journals to `take` by the cheapest path: through the
    // journals' dates when the marks are sparse; the whole table when every journal was read
    // (`all_journals`); else by line id over the span's range, then the span's lines entered out
    // of order, which `lines_of_span` (counted by `take`) shows missing.
    void _read_marked_lines(const Marks& marks, bool all_journals, const QString& select,
                            const std::function<void(const RowView&)>& take, const qint64& lines_of_span);
    void _read_bank_accounts();
    // The span's receipt and payment journal lines on the bank accounts' chart codes, into the
    // exclusion, from the journal totals.
    void _read_receipt_payment_days();
    void _scan_bank_lines(const std::vector<ScanWindow>& windows, PostingSink& sink);
    // Whether the account's postings go to the sink (set_wanted_codes), asked once per account.
    bool _wanted(int account)
    {
        if (wanted_codes_.isEmpty())
            return true;
        const size_t index = static_cast<size_t>(account);
        if (index >= wanted_.size())
            wanted_.resize(index + 1, -1);
        if (wanted_[index] < 0)
            wanted_[index] = wanted_codes_.contains(codes_.code(account).trimmed()) ? 1 : 0;
        return wanted_[index] != 0;
    }
    // Whether the account number is a bank account's chart code: the exclusion asks about no other.
    bool _is_bank_code(int account) const
    {
        return static_cast<size_t>(account) < bank_codes_.size() && bank_codes_[static_cast<size_t>(account)] != 0;
    }
    // The windows each row falls in, by date, and whether the row is not the closing journal.
    QString _window_mask_sql(const std::vector<ScanWindow>& windows, const QString& date_column) const;
    // The windows that leave out journals referenced "YEAR-END-CLOSING" drop such a journal here,
    // on the reference the scan reads anyway: in SQL the test cost every journal row of the
    // period a text comparison, which made a net income slower than its trial balance.
    quint32 _without_closing_reference(quint32 windows, std::string_view reference) const
    {
        return (windows & closing_excluded_) != 0 && reference == std::string_view("YEAR-END-CLOSING")
                   ? windows & ~closing_excluded_
                   : windows;
    }
    QVariantList _window_params(const std::vector<ScanWindow>& windows) const;

    DatabaseService& db_;
    CurrencyConverter& converter_;
    AccountCodeTable& codes_;
    bool convert_ = true;
    bool details_ = false;
    quint32 dated_windows_ = 0;
    quint32 closing_excluded_ = 0;  // bit w: window w leaves out the "YEAR-END-CLOSING" journals
    QStringList account_codes_;
    QSet<QString> wanted_codes_;
    std::vector<signed char> wanted_;  // by account number: -1 not yet asked, 0 or 1
    std::vector<int> accounts_;
    bool bank_lines_only_ = false;
    bool account_scan_ = false;      // set_account or set_accounts: the lines come through the index
    bool accounts_trimmed_ = false;  // set_accounts: bank lines are kept by the trimmed codes
    QString span_from_;
    QString span_to_;
    struct BankAccount {
        int coa = -1;                // its chart code's number, -1 when it has none
        int coa_for_exclusion = 0;   // the number of its chart code as stored, empty or not
        const CurrencyConverter::DayRates* rates = nullptr;
    };
    QHash<qint64, BankAccount> bank_accounts_;
    std::vector<char> bank_codes_;  // by account number: 1 for a bank account's chart code
    DayKeys days_;
    Scratch* scratch_;
    ReceiptPaymentExclusion& exclusion_;
    // By Mark::info: the journal's day key and its exclusion reference (-1 unless it is a
    // receipt or payment journal); with details also its date and reference.
    std::vector<std::pair<int, int>>& infos_;
    std::vector<Journal> journals_;
};
