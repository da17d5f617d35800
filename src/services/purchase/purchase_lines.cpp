/*
 * Supplies what purchase entry and lists need around a document's lines: accounts and suppliers to
 * choose from, currency and rate, the account a line posts to, and the texts of list rows.
 * resolve_line_account decides the account, and the question about missing codes calls it too, so
 * the user is told the same destination it returns. The database is only read.
 */
#include "services/purchase/purchase_lines.h"

#include "services/trade_ledgers/trade_ledger.h"
#include "storage/database.h"
#include "core/dates.h"
#include "storage/money.h"

#include <QStringList>

namespace purchase {

namespace {

// The accounts a bill line may post to: what the line grid offers is what a line's account is
// checked against.
const QString kPurchaseLineAccounts =
    QStringLiteral("chart_of_accounts WHERE is_active = 1 AND category IN "
                   "('Cost of Sale', 'Admin Expenses', 'Finance Cost', 'Fixed Assets')");

}  // namespace

// The shared fragment ends inside its WHERE clause, so a caller can append ORDER BY, as here, or a
// further AND condition.
QVector<AccountChoice> load_expense_accounts(DatabaseService& db)
{
    QVector<AccountChoice> accounts;
    for (const Record& row :
         db.query(QStringLiteral("SELECT code, name FROM ") + kPurchaseLineAccounts + QStringLiteral(" ORDER BY code")))
        accounts.append({row.value(QStringLiteral("code")).toString(), row.value(QStringLiteral("name")).toString()});
    return accounts;
}

// Searches the whole chart, inactive accounts and other categories included, so account_words can
// also name an account that a purchase line may not use.
std::optional<QString> chart_account_name(DatabaseService& db, const QString& code)
{
    const Records rows = db.query(QStringLiteral("SELECT name FROM chart_of_accounts WHERE code = ?"), {code});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("name")).toString();
}

QVector<SupplierChoice> load_active_suppliers(DatabaseService& db)
{
    return trade::load_active_parties(db, trade::purchase_ledger().party_table);
}

// No supplier, an unknown id and a blank currency all end at the home currency.
QString supplier_currency(DatabaseService& db, const std::optional<qint64>& supplier_id)
{
    QString currency;
    if (supplier_id) {
        const Records rows = db.query(QStringLiteral("SELECT currency FROM suppliers WHERE id = ?"), {*supplier_id});
        if (!rows.isEmpty())
            currency = rows.first().value(QStringLiteral("currency")).toString().trimmed();
    }
    return currency.isEmpty() ? home_currency(db) : currency;
}

// The result is above zero in every case, so a caller may divide by it. The price is that 1.0 can
// mean the home currency, a true rate of one or no usable rate.
double pricing_rate(DatabaseService& db, const QString& currency, const QString& typed_date)
{
    if (currency.trimmed().isEmpty() || is_home_currency(db, currency))
        return 1.0;
    // Text that cannot be read as a date is priced at today's rate.
    const QString date = parse_date_input(typed_date).value_or(date_to_text(QDate::currentDate()));
    const std::optional<double> rate = db.get_exchange_rate_to_default(currency, date);
    return rate && *rate > 0.0 ? *rate : 1.0;
}

bool is_purchase_line_account(DatabaseService& db, const QString& code)
{
    if (code.trimmed().isEmpty())
        return false;
    // The fragment's conditions are all joined by AND, so the added one narrows them to a single
    // code. Finding any row is the answer.
    return !db.query(QStringLiteral("SELECT 1 FROM ") + kPurchaseLineAccounts + QStringLiteral(" AND code = ?"),
                     {code.trimmed()})
                .isEmpty();
}

namespace {

// The catalogue account of the line's item; empty without an item or account.
QString item_account_of(DatabaseService& db, const DocumentLineInput& line)
{
    if (!line.inventory_item_id)
        return QString();
    // An account already carried by the line goes before the catalogue's and saves the query.
    if (!line.item_account_code.trimmed().isEmpty())
        return line.item_account_code.trimmed();
    const Records item =
        db.query(QStringLiteral("SELECT account_code FROM inventory_items WHERE id = ?"), {*line.inventory_item_id});
    return item.isEmpty() ? QString() : item.first().value(QStringLiteral("account_code")).toString().trimmed();
}

QString account_words(DatabaseService& db, const QString& code)
{
    const std::optional<QString> name = chart_account_name(db, code);
    // The two-argument arg() fills both places in one pass, so a "%2" inside an account name stays
    // as it is. An unknown code is shown bare.
    return name ? QStringLiteral("%1 (%2)").arg(*name, code) : code;
}

}  // namespace

// The line's own code wins as it stands. Next comes its item's account, if a purchase line may use
// it, and last the suspense account, so a line always gets a destination.
QString resolve_line_account(DatabaseService& db, const DocumentLineInput& line)
{
    if (!line.account_code.isEmpty())
        return line.account_code;
    const QString item_account = item_account_of(db, line);
    if (is_purchase_line_account(db, item_account))
        return item_account;
    return suspense_account;
}

// Numbers count from 1, as the user sees them: codes "5000", "", "" give 2 and 3. The emptiness
// test is the one in resolve_line_account, so these are exactly the lines for which it has to look
// further.
QVector<int> lines_without_account(const QVector<DocumentLineInput>& lines)
{
    QVector<int> numbers;
    for (int row = 0; row < lines.size(); ++row) {
        if (lines.at(row).account_code.isEmpty())
            numbers.append(row + 1);
    }
    return numbers;
}

// An empty result means that there is nothing to ask, and missing_codes_accepted relies on that.
QString nominal_code_required_text(DatabaseService& db, const QVector<DocumentLineInput>& lines)
{
    const QVector<int> missing = lines_without_account(lines);
    if (missing.isEmpty())
        return QString();
    QStringList numbers;
    QStringList destinations;
    for (const int number : missing) {
        numbers << QString::number(number);
        const DocumentLineInput& line = lines.at(number - 1);
        const QString account = resolve_line_account(db, line);
        QString text = QStringLiteral("Line %1 will be posted to %2").arg(number).arg(account_words(db, account));
        const QString item_account = item_account_of(db, line);
        // These lines have no code of their own, so an account other than suspense can only be the
        // item's.
        if (account != suspense_account)
            text += QStringLiteral(", the account of its item.");
        else if (!item_account.isEmpty())
            text += QStringLiteral(": its item's account %1 is not a purchase account.").arg(account_words(db, item_account));
        else
            text += QLatin1Char('.');
        destinations << text;
    }
    return QStringLiteral("Nominal code is required for all lines.\n\nMissing nominal code on line(s): ") +
           numbers.join(QStringLiteral(", ")) + QStringLiteral("\n\n") + destinations.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nDo you want to proceed anyway?");
}

// Without a callback the lines are accepted unasked. With one, the user is asked only when a code
// is missing, and the answer is the result.
bool missing_codes_accepted(DatabaseService& db, const QVector<DocumentLineInput>& lines, const trade::SaveQuestion& ask)
{
    if (!ask)
        return true;
    const QString question = nominal_code_required_text(db, lines);
    return question.isEmpty() || ask(nominal_code_required_title, question);
}

QString list_amount_sign(const CurrencySymbols& symbols, const QString& currency)
{
    QString sign = symbols.of(currency);
    // A currency whose sign is its own code gets a space, so an amount reads "CHF 12.00" and not
    // "CHF12.00".
    if (sign == currency)
        sign += QLatin1Char(' ');
    return sign;
}

ListRowTexts::ListRowTexts(DatabaseService& db) : symbols_(db) {}

// `id`, `code` and `name` are column positions in the row. The text, such as "S01 - Acme", is
// built at a supplier's first row and reused by id, so a rename shows only in a new ListRowTexts.
QString ListRowTexts::supplier(const RowView& row, int id, int code, int name)
{
    auto found = suppliers_.find(row.integer(id));
    if (found == suppliers_.end())
        found = suppliers_.insert(row.integer(id), row.text(code) + QStringLiteral(" - ") + row.text(name));
    return *found;
}

// Keeps one sign per currency code, so list_amount_sign runs once for each currency in the list.
QString ListRowTexts::sign(const RowView& row, int currency)
{
    const QString code = repeated_.text(row, currency);
    auto found = signs_.find(code);
    if (found == signs_.end())
        found = signs_.insert(code, list_amount_sign(symbols_, code));
    return *found;
}

// Works out the sign at each call; ListRowTexts::sign is the cached way for many rows.
QString list_amount_text(const CurrencySymbols& symbols, const QString& currency, double amount)
{
    return format_money(amount, list_amount_sign(symbols, currency));
}

}  // namespace purchase
