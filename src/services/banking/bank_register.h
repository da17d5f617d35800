#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class DatabaseService;

// The transaction register of one bank account: its lines with running balances, filtered by a
// date range and a search text, newest first, each with the customer or supplier its receipt or
// payment names, the exchange rate written into its description and its nominal account.

struct RegisterFilter {
    // The "From:" and "To:" boxes as typed (dd/mm/yyyy) and the search box.
    QString from_text;
    QString to_text;
    QString search;
};

struct RegisterLine {
    qint64 id = 0;
    QString date;  // "YYYY-MM-DD" as stored
    QString description;
    double amount = 0.0;   // in the account's currency; above 0 is money in
    double balance = 0.0;  // running balance after this line, counted before any filter
    QString nominal_code;
    QString nominal_name;
    QString attachment_path;
    QString party_label;   // "Customer: C001 - Acme", "Supplier: ...", or empty
    QString rate_tooltip;  // "Exchange Rate: 1 EUR = 1.165 GBP", or empty

    // The description with the party label after it: "Receipt RCP-00012  [Customer: ...]".
    QString display_description() const;
    // The Nominal column (register_nominal_text).
    QString nominal_text() const;
};

// Only values and implicitly shared texts: vectors of lines move them as raw memory.
Q_DECLARE_TYPEINFO(RegisterLine, Q_MOVABLE_TYPE);

// What the lines are read with: the account's currency and the numbers of receipts and
// payments with the label each gives (empty when its customer or supplier has neither code nor
// name).
struct RegisterContext {
    QString currency;
    QString home_currency;
    QHash<QString, QString> receipt_labels;
    QHash<QString, QString> payment_labels;
};

// What a register's rows are shown with, read once per fill: its currency (the home currency
// when it has none) with the home currency, the currency's symbol and its opening balance.
struct RegisterAccount {
    RegisterContext context;  // without labels
    QString symbol;
    double opening_balance = 0.0;
};

// What a register's reading of an account depends on, read in a moment (no line is read): the
// account's currency and opening balance, the home currency, and how many writes its lines have
// had. A reading begun at one source and answered at an equal one is still the account's; writes
// to the rest of the book leave it equal.
struct RegisterSource {
    RegisterAccount account;
    qint64 line_changes = 0;
    // Read inside the connection's transaction, whose writes a reader on its own connection does
    // not see: never equal to one read outside it.
    bool in_transaction = false;
    bool operator==(const RegisterSource& other) const;
    bool operator!=(const RegisterSource& other) const { return !(*this == other); }
};

struct RegisterFill {
    QString currency;
    QString symbol;
    QVector<RegisterLine> lines;  // newest first: date, then id, descending
};

// The register of one account as its date boxes ask for it, read a stretch at a time rather
// than whole: the bounds as "YYYY-MM-DD", empty for none.
struct RegisterQuery {
    qint64 account_id = 0;
    QString from;
    QString to;
};

// A line's place in the register's own order (newest date first, then newest id).
struct RegisterPlace {
    QString date;
    qint64 id = 0;
};

// A line of a register searched or sorted away from the window: its id and running balance.
struct RegisterEntry {
    qint64 id = 0;
    double balance = 0.0;
};
Q_DECLARE_TYPEINFO(RegisterEntry, Q_PRIMITIVE_TYPE);

// The columns a register sorts by: dates by their stored text, money by its number (an empty
// cell first), the description and the nominal as shown.
enum class RegisterSortKey { Date, Description, MoneyIn, MoneyOut, Balance, Nominal };
struct RegisterSort {
    RegisterSortKey key = RegisterSortKey::Date;
    Qt::SortOrder order = Qt::AscendingOrder;
};

// The bound a date box gives: "YYYY-MM-DD" when the text splits at its slashes into day, month
// and year forming a real date; empty (no bound) for anything else, 31/02/2024 included.
QString register_date_bound(const QString& text);

// The party label a description gives: the customer of the receipt it names (six exact number
// trials against `context.receipt_labels`), else the supplier of the payment; empty for none.
QString register_party_label(const QString& description, const RegisterContext& context);

// "Exchange Rate: 1 EUR = 1.165 GBP" for a description carrying "[Rate: 1.165]" on an account
// whose currency is not the home currency; empty otherwise.
QString register_rate_tooltip(const QString& description, const RegisterContext& context);

// The Nominal column: "code - name", the code alone when the chart lacks it; without a code,
// "5001 - Interbank Transfers" when the description mentions a transfer, else empty.
QString register_nominal_text(const QString& nominal_code, const QString& nominal_name,
                              const QString& description);

// The register over lines already read in date, then id, order (`lines` holds what was read;
// labels, tooltips and balances are filled here): running balances from `opening_balance`
// before any filter, the date bounds, newest first, then the search.
QVector<RegisterLine> build_register(QVector<RegisterLine> lines, double opening_balance,
                                     const RegisterContext& context, const RegisterFilter& filter);

// Reads the account's lines and context and builds its register, every line at once (the
// exports). Database errors reach the caller.
RegisterFill load_register(DatabaseService& db, qint64 account_id, const RegisterFilter& filter);

// The account's currency, symbol and opening balance; an account that is gone has none, and the
// home currency.
RegisterAccount read_register_account(DatabaseService& db, qint64 account_id);

// The account's source now. Database errors reach the caller.
RegisterSource read_register_source(DatabaseService& db, qint64 account_id);

// The register read as it is shown (through the index on account, date and id; database errors
// reach the caller): the number of its lines, then up to `limit` of them after `from` in its
// order (from its start without one), the first `skip` passed over, or, `backwards`, before
// `from` (from its end without one), the last `skip` passed over, in its order either way. Each
// with its nominal name, rate note and running balance: the opening balance, the kept day totals
// of the days before the stretch's first day and that day's lines before it, then the stretch's
// own amounts. Party labels are left to look_up_party_labels.
qint64 count_register_lines(DatabaseService& db, const RegisterQuery& query);
QVector<RegisterLine> load_register_page(DatabaseService& db, const RegisterQuery& query,
                                         const RegisterAccount& account, const std::optional<RegisterPlace>& from,
                                         bool backwards, qint64 skip, int limit);
// Whether any line of the register has an attachment: one look in the index of the lines that
// have one, however long the account. Database errors reach the caller.
bool register_has_attachments(DatabaseService& db, const RegisterQuery& query);
// The ids of every line of the register, in its order: what its header box ticks.
QVector<qint64> load_register_ids(DatabaseService& db, const RegisterQuery& query);
// The lines of `ids` in that order, as load_register_page reads them but without balances; ids
// of lines gone are left out.
QVector<RegisterLine> load_register_lines_by_id(DatabaseService& db, const QVector<qint64>& ids,
                                                const RegisterAccount& account);

// The lines the date bounds and the search (as typed) keep, in the register's order sorted
// stably by `sort` (none: the register's order), with their running balances: a read of the
// account's lines in date, then id, order, a stretch at a time, as load_register counts them.
// Gives nothing as soon as `abandoned` says so between stretches. Database errors reach the
// caller.
std::optional<QVector<RegisterEntry>> order_register(DatabaseService& db, const RegisterQuery& query,
                                                     const QString& search, const std::optional<RegisterSort>& sort,
                                                     const std::function<bool()>& abandoned);

// The party label of each of `lines`, as register_party_label gives it over the whole book's
// labels, read for these lines alone: the receipts and the payments whose numbers their trials
// try, one query of each kind for up to a thousand lines: the rows of a register come with their
// labels as a block of them is read, never a statement for each row. A failing read prints
// "Error resolving customer (supplier) for bank transactions: ..." and counts as no document of
// its kind.
void look_up_party_labels(DatabaseService& db, QVector<RegisterLine>& lines);

// The receipt and payment labels of the whole book (one query each); a failing query prints
// "Error resolving customer (supplier) for bank transactions: ..." and gives no labels of its kind.
void read_party_labels(DatabaseService& db, RegisterContext& context);
