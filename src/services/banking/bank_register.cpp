#include "services/banking/bank_register.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/error_text.h"
#include "core/id_order.h"
#include "ledger/document_number_trials.h"
#include "services/banking/bank_balances.h"
#include "storage/bank_line_totals.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/sql_marks.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QStringMatcher>

#include <algorithm>
#include <numeric>
#include <string>

namespace {

// The label of the first candidate number that names a document; a document whose party has
// neither code nor name ends the trials with no label.
QString label_from_trials(const QString& description, DocumentNumberKind kind, const QHash<QString, QString>& labels)
{
    if (labels.isEmpty())
        return QString();
    for (const QString& candidate : document_number_candidates(description, kind)) {
        const auto found = labels.constFind(candidate);
        if (found != labels.constEnd())
            return found.value();
    }
    return QString();
}

QString party_label(const QString& role, const QString& code, const QString& name)
{
    if (!code.isEmpty() && !name.isEmpty())
        return role + code + QStringLiteral(" - ") + name;
    if (!name.isEmpty())
        return role + name;
    if (!code.isEmpty())
        return role + code;
    return QString();
}

// The receipts' customers or the payments' suppliers, as a label of each document number.
struct PartyLabels {
    DocumentNumberKind kind;
    QHash<QString, QString> RegisterContext::*labels;
    // The document's number, its party's code and name, and the party's id (NULL for a document
    // whose party is gone: no label).
    const char* select;
    const char* number_column;
    const char* id_column;
    const char* role;
    const char* party_word;
};

const PartyLabels kCustomerLabels{DocumentNumberKind::Receipt, &RegisterContext::receipt_labels,
                                  "SELECT r.receipt_number, c.code, c.name, c.id FROM sales_receipts r "
                                  "LEFT JOIN customers c ON c.id = r.customer_id",
                                  "r.receipt_number", "r.id", "Customer: ", "customer"};
const PartyLabels kSupplierLabels{DocumentNumberKind::Payment, &RegisterContext::payment_labels,
                                  "SELECT p.payment_number, s.code, s.name, s.id FROM purchase_payments p "
                                  "LEFT JOIN suppliers s ON s.id = p.supplier_id",
                                  "p.payment_number", "p.id", "Supplier: ", "supplier"};

// The labels of the documents of `numbers` (every document of the kind without them) into
// `context`; a failing read prints "Error resolving customer (supplier) for bank transactions:
// ..." and gives no labels of the kind.
void read_labels(DatabaseService& db, const PartyLabels& kind, const QStringList* numbers, RegisterContext& context)
{
    QHash<QString, QString>& labels = context.*kind.labels;
    try {
        // One label per customer or supplier, shared by all its documents: a large book has a
        // few hundred parties and a few hundred thousand documents.
        QHash<qint64, QString> party_labels;
        QString sql = QLatin1String(kind.select);
        if (numbers)
            sql += QStringLiteral(" WHERE ") + QLatin1String(kind.number_column) + QStringLiteral(" IN (") +
                   sql_marks(numbers->size()) + QLatin1Char(')');
        // In id order, so the highest id of a repeated number is the one kept.
        sql += QStringLiteral(" ORDER BY ") + QLatin1String(kind.id_column);
        db.query_each(sql, numbers ? sql_params(*numbers) : QVariantList(), [&](const RowView& row) {
            if (row.is_null(3)) {
                labels.insert(row.text(0), QString());
                return;
            }
            const qint64 party = row.integer(3);
            auto label = party_labels.constFind(party);
            if (label == party_labels.constEnd())
                label = party_labels.insert(party, party_label(QLatin1String(kind.role), row.text(1), row.text(2)));
            labels.insert(row.text(0), label.value());
        });
    } catch (const std::exception& error) {
        labels.clear();
        console::print(QStringLiteral("Error resolving ") + QLatin1String(kind.party_word) +
                       QStringLiteral(" for bank transactions: ") + error_text(error));
    }
}

// The search text, trimmed and in lower case, and its Latin-1 form for the amounts (digits, a
// point and a sign: a search with other characters never finds an amount).
struct SearchText {
    QString text;
    std::string latin1;
    bool may_be_amount = false;
    // Its case-insensitive skip table, made once rather than for each text searched.
    QStringMatcher matcher;
};

bool matches_search(const RegisterLine& line, const SearchText& search)
{
    const auto has = [&](const QString& text) { return search.matcher.indexIn(text) >= 0; };
    if (has(line.description) || has(line.nominal_code) || has(line.nominal_name) || has(line.party_label))
        return true;
    if (!search.may_be_amount)
        return false;
    // The amount as written and its size: the same digits without the sign.
    const std::string amount = number_chars(line.amount);
    return amount.find(search.latin1) != std::string::npos ||
           (!amount.empty() && amount[0] == '-' && amount.find(search.latin1, 1) != std::string::npos);
}

// The date bounds and the search of a fill, applied to each line once its balance is counted.
class LineFilter {
public:
    LineFilter(const QString& from, const QString& to, const QString& search) : from_(from), to_(to)
    {
        search_.text = search.trimmed().toLower();
        search_.latin1 = search_.text.toLatin1().toStdString();
        search_.may_be_amount = std::all_of(search_.latin1.begin(), search_.latin1.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '.' || c == '-';
        });
        search_.matcher = QStringMatcher(search_.text, Qt::CaseInsensitive);
    }

    bool searches() const { return !search_.text.isEmpty(); }
    bool in_dates(const QString& date) const
    {
        return (from_.isEmpty() || date >= from_) && (to_.isEmpty() || date <= to_);
    }
    // Past the To bound: no later line is kept.
    bool after_dates(const QString& date) const { return !to_.isEmpty() && date > to_; }
    // The search, once the line has its party label.
    bool found(const RegisterLine& line) const { return !searches() || matches_search(line, search_); }

private:
    QString from_;
    QString to_;
    SearchText search_;
};

// A line names a receipt or payment whose party label it may show.
bool names_document(const QString& description)
{
    return description.contains(QLatin1String("RCP")) || description.contains(QLatin1String("PAY"));
}

// The chart's names by code.
QHash<QString, QString> chart_names(DatabaseService& db)
{
    QHash<QString, QString> names;
    db.query_each(QStringLiteral("SELECT code, name FROM chart_of_accounts"), {},
                  [&](const RowView& row) { names.insert(row.text(0), row.text(1)); });
    return names;
}

// The register's lines with what each shows, as the page reads them: columns 0 to 5 below, the
// nominal account's name in 6.
const QString kPageColumns = QStringLiteral(
    "SELECT t.id, t.transaction_date, t.description, t.amount, t.nominal_code, t.attachment_path, "
    "(SELECT c.name FROM chart_of_accounts c WHERE c.code = t.nominal_code) FROM bank_transactions t");

RegisterLine page_line(const RowView& row, const RegisterAccount& account)
{
    RegisterLine line;
    line.id = row.integer(0);
    line.date = row.text(1);
    line.description = row.text(2);
    line.amount = row.is_null(3) ? 0.0 : row.real(3);
    line.nominal_code = row.text(4);
    line.attachment_path = row.text(5);
    if (!line.nominal_code.isEmpty())
        line.nominal_name = row.text(6);
    line.rate_tooltip = register_rate_tooltip(line.description, account.context);
    return line;
}

// The account's lines within the query's date bounds.
QString query_where(const RegisterQuery& query, QVariantList& params)
{
    QString where = QStringLiteral(" WHERE t.bank_account_id = ?");
    params << query.account_id;
    if (!query.from.isEmpty()) {
        where += QStringLiteral(" AND t.transaction_date >= ?");
        params << query.from;
    }
    if (!query.to.isEmpty()) {
        where += QStringLiteral(" AND t.transaction_date <= ?");
        params << query.to;
    }
    return where;
}

// The register's order and its reverse.
const QString kRegisterOrder = QStringLiteral(" ORDER BY t.transaction_date DESC, t.id DESC");
const QString kReversedOrder = QStringLiteral(" ORDER BY t.transaction_date, t.id");

// After a place in the register's order (an earlier date, or the same date and a lower id), or
// before it. The first test bounds the index's range; the second passes over the rest of that day.
QString after_place(const RegisterPlace& place, QVariantList& params)
{
    params << place.date << place.date << place.id;
    return QStringLiteral(" AND t.transaction_date <= ? AND (t.transaction_date < ? OR t.id < ?)");
}

QString before_place(const RegisterPlace& place, QVariantList& params)
{
    params << place.date << place.date << place.id;
    return QStringLiteral(" AND t.transaction_date >= ? AND (t.transaction_date > ? OR t.id > ?)");
}

// The account's balance before a line: its opening balance, the kept totals of the days before
// the line's day, and the lines of that day before it.
double balance_before(DatabaseService& db, qint64 account_id, double opening_balance, const RegisterPlace& line)
{
    double same_day = 0.0;
    db.query_each(QStringLiteral("SELECT TOTAL(CAST(amount AS REAL)) FROM bank_transactions WHERE bank_account_id = ? "
                                 "AND transaction_date = ? AND id < ?"),
                  {account_id, line.date, line.id}, [&same_day](const RowView& row) { same_day = row.real(0); });
    return opening_balance + (bank_amounts_before(db, account_id, line.date) + same_day);
}

// The keys a sort compares, one per line kept, made once rather than once per comparison.
class SortKeys {
public:
    explicit SortKeys(const std::optional<RegisterSort>& sort) : sort_(sort) {}

    bool needs_labels() const { return sort_ && sort_->key == RegisterSortKey::Description; }
    void add(const RegisterLine& line)
    {
        if (!sort_)
            return;
        switch (sort_->key) {
        case RegisterSortKey::Date:
            texts_.append(line.date);
            break;
        case RegisterSortKey::Description:
            texts_.append(line.display_description());
            break;
        case RegisterSortKey::Nominal:
            texts_.append(line.nominal_text());
            break;
        case RegisterSortKey::MoneyIn:
            money_.append(line.amount > 0 ? std::optional<double>(line.amount) : std::nullopt);
            break;
        case RegisterSortKey::MoneyOut:
            money_.append(line.amount < 0 ? std::optional<double>(-line.amount) : std::nullopt);
            break;
        case RegisterSortKey::Balance:
            money_.append(line.balance);
            break;
        }
    }
    // `entries` (read oldest first) in the register's order, then stably by the keys.
    QVector<RegisterEntry> arrange(QVector<RegisterEntry> entries)
    {
        std::reverse(entries.begin(), entries.end());
        std::reverse(texts_.begin(), texts_.end());
        std::reverse(money_.begin(), money_.end());
        if (!sort_)
            return entries;
        QVector<int> positions(entries.size());
        std::iota(positions.begin(), positions.end(), 0);
        if (texts_.isEmpty())
            sort_positions(positions, money_);
        else
            sort_positions(positions, texts_);
        QVector<RegisterEntry> sorted;
        sorted.reserve(entries.size());
        for (const int position : positions)
            sorted.append(entries.at(position));
        return sorted;
    }

private:
    template <typename Keys>
    void sort_positions(QVector<int>& positions, const Keys& keys) const
    {
        const bool ascending = sort_->order == Qt::AscendingOrder;
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
            return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
        });
    }

    std::optional<RegisterSort> sort_;
    QVector<QString> texts_;
    QVector<std::optional<double>> money_;
};

}  // namespace

QString RegisterLine::display_description() const
{
    if (party_label.isEmpty())
        return description;
    return description + QStringLiteral("  [") + party_label + QLatin1Char(']');
}

QString RegisterLine::nominal_text() const { return register_nominal_text(nominal_code, nominal_name, description); }

QString register_date_bound(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return QString();
    bool day_ok = false, month_ok = false, year_ok = false;
    const int day = parts[0].trimmed().toInt(&day_ok);
    const int month = parts[1].trimmed().toInt(&month_ok);
    const int year = parts[2].trimmed().toInt(&year_ok);
    if (!day_ok || !month_ok || !year_ok)
        return QString();
    const QDate date(year, month, day);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString register_party_label(const QString& description, const RegisterContext& context)
{
    if (description.isEmpty())
        return QString();
    const QString customer = label_from_trials(description, DocumentNumberKind::Receipt, context.receipt_labels);
    if (!customer.isEmpty())
        return customer;
    return label_from_trials(description, DocumentNumberKind::Payment, context.payment_labels);
}

QString register_rate_tooltip(const QString& description, const RegisterContext& context)
{
    if (!description.contains(QLatin1String("[Rate:")))
        return QString();
    static const QRegularExpression rate_tag(QStringLiteral("\\[Rate:\\s*([0-9.]+)\\]"));
    const QRegularExpressionMatch match = rate_tag.match(description);
    if (!match.hasMatch() || is_home_currency(context.currency, context.home_currency))
        return QString();
    return QStringLiteral("Exchange Rate: 1 ") + context.currency + QStringLiteral(" = ") + match.captured(1) +
           QLatin1Char(' ') + context.home_currency;
}

QString register_nominal_text(const QString& nominal_code, const QString& nominal_name,
                              const QString& description)
{
    if (!nominal_code.isEmpty())
        return nominal_name.isEmpty() ? nominal_code : nominal_code + QStringLiteral(" - ") + nominal_name;
    if (description.contains(QLatin1String("transfer"), Qt::CaseInsensitive))
        return QStringLiteral("5001 - Interbank Transfers");
    return QString();
}

QVector<RegisterLine> build_register(QVector<RegisterLine> lines, double opening_balance,
                                     const RegisterContext& context, const RegisterFilter& filter)
{
    double running = opening_balance;
    for (RegisterLine& line : lines) {
        running += line.amount;
        line.balance = running;
    }

    const LineFilter kept(register_date_bound(filter.from_text), register_date_bound(filter.to_text), filter.search);
    QVector<RegisterLine> shown;
    shown.reserve(lines.size());
    // Read oldest first; shown newest first (date, then id, descending).
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        RegisterLine& line = *it;
        if (!kept.in_dates(line.date))
            continue;
        line.party_label = register_party_label(line.description, context);
        if (!kept.found(line))
            continue;
        line.rate_tooltip = register_rate_tooltip(line.description, context);
        shown.append(std::move(line));
    }
    return shown;
}

void read_party_labels(DatabaseService& db, RegisterContext& context)
{
    read_labels(db, kCustomerLabels, nullptr, context);
    read_labels(db, kSupplierLabels, nullptr, context);
}

void look_up_party_labels(DatabaseService& db, QVector<RegisterLine>& lines)
{
    // A thousand lines' trials to a statement (six numbers a line at most), within SQLite's
    // 32,766 parameters.
    constexpr int kLinesPerRead = 1000;
    // The book's labels of the numbers the lines' trials try: what register_party_label needs
    // of the whole book's for these lines.
    RegisterContext context;
    for (int first = 0; first < lines.size(); first += kLinesPerRead) {
        const int end = std::min(first + kLinesPerRead, static_cast<int>(lines.size()));
        for (const PartyLabels* kind : {&kCustomerLabels, &kSupplierLabels}) {
            QSet<QString> tried;
            for (int line = first; line < end; ++line) {
                for (const QString& number : document_number_candidates(lines[line].description, kind->kind))
                    tried.insert(number);
            }
            if (tried.isEmpty())
                continue;
            const QStringList numbers(tried.cbegin(), tried.cend());
            read_labels(db, *kind, &numbers, context);
        }
    }
    for (RegisterLine& line : lines)
        line.party_label = register_party_label(line.description, context);
}

RegisterAccount read_register_account(DatabaseService& db, qint64 account_id)
{
    RegisterAccount account;
    account.context.home_currency = home_currency(db);
    const Records rows = db.query(
        QStringLiteral("SELECT currency, COALESCE(opening_balance, 0) AS opening FROM bank_accounts WHERE id = ?"),
        {account_id});
    if (!rows.isEmpty()) {
        account.context.currency = rows.first().value(QStringLiteral("currency")).toString();
        account.opening_balance = rows.first().value(QStringLiteral("opening")).toDouble();
    }
    if (account.context.currency.isEmpty())
        account.context.currency = account.context.home_currency;
    account.symbol = get_currency_symbol(account.context.currency);
    return account;
}

bool RegisterSource::operator==(const RegisterSource& other) const
{
    // Whether anything was written, not whether two amounts agree: the stored values themselves.
    return line_changes == other.line_changes && in_transaction == other.in_transaction &&
           account.opening_balance == other.account.opening_balance &&
           account.context.currency == other.account.context.currency &&
           account.context.home_currency == other.account.context.home_currency;
}

RegisterSource read_register_source(DatabaseService& db, qint64 account_id)
{
    RegisterSource source;
    source.account = read_register_account(db, account_id);
    source.line_changes = bank_line_totals::line_changes(db, account_id);
    source.in_transaction = db.in_transaction();
    return source;
}

RegisterFill load_register(DatabaseService& db, qint64 account_id, const RegisterFilter& filter)
{
    const RegisterAccount account = read_register_account(db, account_id);
    RegisterContext context = account.context;
    const QHash<QString, QString> names = chart_names(db);

    QVector<RegisterLine> lines;
    lines.reserve(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions WHERE bank_account_id = ?"),
                           {account_id})
                      .first()
                      .value(QStringLiteral("n"))
                      .toInt());
    // Dates, nominal codes and attachments repeat from line to line: each made once.
    RepeatedTexts dates, codes, attachments;
    bool names_documents = false;
    // Through the index on account and date, in its own order, and sorted here: asked for in id
    // order, SQLite takes the index on account and amount and sorts every line in a temporary
    // table, seconds on an account of a few hundred thousand lines.
    db.query_each(QStringLiteral("SELECT id, transaction_date, description, amount, nominal_code, attachment_path "
                                 "FROM bank_transactions WHERE bank_account_id = ? ORDER BY transaction_date, id"),
                  {account_id}, [&](const RowView& row) {
                      RegisterLine line;
                      line.id = row.integer(0);
                      line.date = dates.text(row, 1);
                      line.description = row.text(2);
                      line.amount = row.is_null(3) ? 0.0 : row.real(3);
                      line.nominal_code = codes.text(row, 4);
                      line.attachment_path = attachments.text(row, 5);
                      if (!line.nominal_code.isEmpty())
                          line.nominal_name = names.value(line.nominal_code);
                      names_documents = names_documents || names_document(line.description);
                      lines.append(std::move(line));
                  });
    order_by_date_then_id(lines);
    // Only a register that names a receipt or payment needs their numbers.
    if (names_documents)
        read_party_labels(db, context);

    RegisterFill fill;
    fill.currency = account.context.currency;
    fill.symbol = account.symbol;
    fill.lines = build_register(std::move(lines), account.opening_balance, context, filter);
    return fill;
}

qint64 count_register_lines(DatabaseService& db, const RegisterQuery& query)
{
    QVariantList params;
    const QString where = query_where(query, params);
    qint64 count = 0;
    db.query_each(QStringLiteral("SELECT COUNT(*) FROM bank_transactions t") + where, params,
                  [&count](const RowView& row) { count = row.integer(0); });
    return count;
}

bool register_has_attachments(DatabaseService& db, const RegisterQuery& query)
{
    QVariantList params;
    const QString where = query_where(query, params);
    bool found = false;
    // The condition of idx_bank_transactions_attachments, word for word, so that the index is read.
    db.query_each(QStringLiteral("SELECT 1 FROM bank_transactions t") + where +
                      QStringLiteral(" AND t.attachment_path <> '' LIMIT 1"),
                  params, [&found](const RowView&) { found = true; });
    return found;
}

QVector<RegisterLine> load_register_page(DatabaseService& db, const RegisterQuery& query,
                                         const RegisterAccount& account, const std::optional<RegisterPlace>& from,
                                         bool backwards, qint64 skip, int limit)
{
    QVariantList params;
    QString where = query_where(query, params);
    if (from)
        where += backwards ? before_place(*from, params) : after_place(*from, params);
    params << limit << skip;
    QVector<RegisterLine> lines;
    lines.reserve(std::max(limit, 0));
    db.query_each(kPageColumns + where + (backwards ? kReversedOrder : kRegisterOrder) +
                      QStringLiteral(" LIMIT ? OFFSET ?"),
                  params, [&](const RowView& row) { lines.append(page_line(row, account)); });
    if (backwards)
        std::reverse(lines.begin(), lines.end());
    if (lines.isEmpty())
        return lines;
    // The stretch's lines follow one another in the account's order: counted up from the
    // balance before its oldest.
    double running = balance_before(db, query.account_id, account.opening_balance,
                                    {lines.constLast().date, lines.constLast().id});
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        running += line->amount;
        line->balance = running;
    }
    return lines;
}

QVector<qint64> load_register_ids(DatabaseService& db, const RegisterQuery& query)
{
    QVariantList params;
    const QString where = query_where(query, params);
    QVector<qint64> ids;
    db.query_each(QStringLiteral("SELECT t.id FROM bank_transactions t") + where + kRegisterOrder, params,
                  [&ids](const RowView& row) { ids.append(row.integer(0)); });
    return ids;
}

QVector<RegisterLine> load_register_lines_by_id(DatabaseService& db, const QVector<qint64>& ids,
                                                const RegisterAccount& account)
{
    if (ids.isEmpty())
        return {};
    QHash<qint64, RegisterLine> found;
    found.reserve(ids.size());
    db.query_each(kPageColumns + QStringLiteral(" WHERE t.id IN (") + sql_marks(ids.size()) + QLatin1Char(')'),
                  sql_params(ids), [&](const RowView& row) {
                      RegisterLine line = page_line(row, account);
                      found.insert(line.id, std::move(line));
                  });
    return in_order_of(ids, found);
}

std::optional<QVector<RegisterEntry>> order_register(DatabaseService& db, const RegisterQuery& query,
                                                     const QString& search, const std::optional<RegisterSort>& sort,
                                                     const std::function<bool()>& abandoned)
{
    // Each stretch is a read of its own: a writer on the window's connection waits at most one
    // stretch for a book that is not in WAL mode.
    constexpr int kStretch = 20000;
    const RegisterAccount account = read_register_account(db, query.account_id);
    RegisterContext context = account.context;
    const QHash<QString, QString> names = chart_names(db);
    const LineFilter kept(query.from, query.to, search);
    SortKeys keys(sort);
    const bool labelled = kept.searches() || keys.needs_labels();
    bool labels_read = false;

    QVector<RegisterEntry> entries;
    RepeatedTexts dates, codes;
    double running = account.opening_balance;
    std::optional<RegisterPlace> after;
    for (;;) {
        if (abandoned())
            return std::nullopt;
        QVariantList params{query.account_id};
        QString where = QStringLiteral(" WHERE t.bank_account_id = ?");
        if (after) {
            // The reverse of the register's order: after a place is before it there.
            where += before_place(*after, params);
        }
        params << kStretch;
        int read = 0;
        bool past_dates = false;
        db.query_each(QStringLiteral("SELECT t.id, t.transaction_date, t.description, t.amount, t.nominal_code "
                                     "FROM bank_transactions t") +
                          where + kReversedOrder + QStringLiteral(" LIMIT ?"),
                      params, [&](const RowView& row) {
                          ++read;
                          RegisterLine line;
                          line.id = row.integer(0);
                          line.date = dates.text(row, 1);
                          line.amount = row.is_null(3) ? 0.0 : row.real(3);
                          running += line.amount;
                          line.balance = running;
                          after = RegisterPlace{line.date, line.id};
                          if (past_dates || !kept.in_dates(line.date)) {
                              past_dates = past_dates || kept.after_dates(line.date);
                              return;
                          }
                          line.description = row.text(2);
                          line.nominal_code = codes.text(row, 4);
                          if (!line.nominal_code.isEmpty())
                              line.nominal_name = names.value(line.nominal_code);
                          if (labelled && names_document(line.description)) {
                              // Only a register that names a receipt or payment needs their numbers.
                              if (!labels_read)
                                  read_party_labels(db, context);
                              labels_read = true;
                              line.party_label = register_party_label(line.description, context);
                          }
                          if (!kept.found(line))
                              return;
                          entries.append({line.id, line.balance});
                          keys.add(line);
                      });
        if (read < kStretch || past_dates)
            break;
    }
    return keys.arrange(std::move(entries));
}
