#include "services/banking/bank_register.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/error_text.h"
#include "ledger/document_number_trials.h"
#include "services/banking/bank_balances.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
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

void read_labels(DatabaseService& db, const QString& sql, const QString& role, const QString& party_word,
                 QHash<QString, QString>& labels)
{
    try {
        // In id order, so the highest id of a repeated number is the one kept.
        db.query_each(sql, {}, [&](const RowView& row) {
            labels.insert(row.text(0), party_label(role, row.text(1), row.text(2)));
        });
    } catch (const std::exception& error) {
        labels.clear();
        console::print(QStringLiteral("Error resolving ") + party_word + QStringLiteral(" for bank transactions: ") +
                       error_text(error));
    }
}

// The search text, trimmed and in lower case, and its Latin-1 form for the amounts (digits, a
// point and a sign: a search with other characters never finds an amount).
struct SearchText {
    QString text;
    std::string latin1;
};

bool matches_search(const RegisterLine& line, const SearchText& search)
{
    const auto has = [&](const QString& text) { return text.contains(search.text, Qt::CaseInsensitive); };
    if (has(line.description) || has(line.nominal_code) || has(line.nominal_name) || has(line.party_label))
        return true;
    // The amount as written and its size: the same digits without the sign.
    const std::string amount = number_chars(line.amount);
    return amount.find(search.latin1) != std::string::npos ||
           (!amount.empty() && amount[0] == '-' && amount.find(search.latin1, 1) != std::string::npos);
}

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

    const QString from = register_date_bound(filter.from_text);
    const QString to = register_date_bound(filter.to_text);
    SearchText search;
    search.text = filter.search.trimmed().toLower();
    search.latin1 = search.text.toLatin1().toStdString();

    QVector<RegisterLine> kept;
    kept.reserve(lines.size());
    // Read oldest first; shown newest first (date, then id, descending).
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        RegisterLine& line = *it;
        if ((!from.isEmpty() && line.date < from) || (!to.isEmpty() && line.date > to))
            continue;
        line.party_label = register_party_label(line.description, context);
        if (!search.text.isEmpty() && !matches_search(line, search))
            continue;
        line.rate_tooltip = register_rate_tooltip(line.description, context);
        kept.append(std::move(line));
    }
    return kept;
}

void read_party_labels(DatabaseService& db, RegisterContext& context)
{
    read_labels(db,
                QStringLiteral("SELECT r.receipt_number, c.code, c.name FROM sales_receipts r "
                               "LEFT JOIN customers c ON c.id = r.customer_id ORDER BY r.id"),
                QStringLiteral("Customer: "), QStringLiteral("customer"), context.receipt_labels);
    read_labels(db,
                QStringLiteral("SELECT p.payment_number, s.code, s.name FROM purchase_payments p "
                               "LEFT JOIN suppliers s ON s.id = p.supplier_id ORDER BY p.id"),
                QStringLiteral("Supplier: "), QStringLiteral("supplier"), context.payment_labels);
}

RegisterFill load_register(DatabaseService& db, qint64 account_id, const RegisterFilter& filter)
{
    RegisterContext context;
    context.home_currency = home_currency(db);
    double opening_balance = 0.0;
    const Records account = db.query(
        QStringLiteral("SELECT currency, COALESCE(opening_balance, 0) AS opening FROM bank_accounts WHERE id = ?"),
        {account_id});
    if (!account.isEmpty()) {
        context.currency = account.first().value(QStringLiteral("currency")).toString();
        opening_balance = account.first().value(QStringLiteral("opening")).toDouble();
    }
    if (context.currency.isEmpty())
        context.currency = context.home_currency;

    QHash<QString, QString> chart_names;
    db.query_each(QStringLiteral("SELECT code, name FROM chart_of_accounts"), {},
                  [&](const RowView& row) { chart_names.insert(row.text(0), row.text(1)); });

    QVector<RegisterLine> lines;
    lines.reserve(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions WHERE bank_account_id = ?"),
                           {account_id})
                      .first()
                      .value(QStringLiteral("n"))
                      .toInt());
    bool names_documents = false;
    // Through the index on account and date, in its own order, and sorted here: asked for in id
    // order, SQLite takes the index on account and amount and sorts every line in a temporary
    // table, seconds on an account of a few hundred thousand lines.
    db.query_each(QStringLiteral("SELECT id, transaction_date, description, amount, nominal_code, attachment_path "
                                 "FROM bank_transactions WHERE bank_account_id = ? ORDER BY transaction_date, id"),
                  {account_id}, [&](const RowView& row) {
                      RegisterLine line;
                      line.id = row.integer(0);
                      line.date = row.text(1);
                      line.description = row.text(2);
                      line.amount = row.is_null(3) ? 0.0 : row.real(3);
                      line.nominal_code = row.text(4);
                      line.attachment_path = row.text(5);
                      if (!line.nominal_code.isEmpty())
                          line.nominal_name = chart_names.value(line.nominal_code);
                      names_documents = names_documents || line.description.contains(QLatin1String("RCP")) ||
                                        line.description.contains(QLatin1String("PAY"));
                      lines.append(std::move(line));
                  });
    order_by_date_then_id(lines);
    // Only a register that names a receipt or payment needs their numbers.
    if (names_documents)
        read_party_labels(db, context);

    RegisterFill fill;
    fill.currency = context.currency;
    fill.symbol = get_currency_symbol(context.currency);
    fill.lines = build_register(std::move(lines), opening_balance, context, filter);
    return fill;
}
