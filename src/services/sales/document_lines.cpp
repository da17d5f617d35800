/*
 * Prices catalogue items, matches stored descriptions to items, and checks and stores the line
 * grid of a sales document. Checking and inserting are separate calls: the insert repeats none of
 * the checks, so check_document_lines belongs before it. Both take a line's account from
 * saved_account(), so the code checked is the code stored.
 */
#include "services/sales/document_lines.h"

#include "core/dates.h"
#include "core/rounding.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QRegularExpression>

namespace sales {

// The rate is worth of one foreign unit in home currency, hence the division: a home price of
// 10.00 at a rate of 0.80 gives 12.50.
double line_item_price(DatabaseService& db, double home_price, const QString& currency, const QDate& date)
{
    if (is_home_currency(db, currency) || !date.isValid())
        return home_price;
    const std::optional<double> rate = db.get_exchange_rate_to_default(currency, date_to_text(date));
    // Written as "not greater than zero" so that a NaN rate is turned away along with zero and
    // negative ones.
    if (!rate || !(*rate > 0.0))
        return home_price;
    return round_money(home_price / *rate);
}

std::optional<int> find_item_for_description(const QVector<LineItem>& items, const QString& description)
{
    QString text = description.trimmed();
    for (const QString& prefix : {QStringLiteral("product:"), QStringLiteral("prod:"), QStringLiteral("service:"),
                                  QStringLiteral("serv:"), QStringLiteral("t:"), QStringLiteral("p:"),
                                  QStringLiteral("s:")}) {
        if (text.startsWith(prefix, Qt::CaseInsensitive)) {
            text = text.mid(prefix.size()).trimmed();
            // Only one prefix goes: "P: s: bolt" leaves "s: bolt".
            break;
        }
    }
    text = text.toLower();
    // An empty text lies in every name: it names no item.
    if (text.isEmpty())
        return std::nullopt;
    QStringList long_words;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // Short words such as "the" or "for" would match too many names.
        if (word.size() > 3)
            long_words << word;
    }
    for (int i = 0; i < items.size(); ++i) {
        const QString name = items.at(i).name.toLower();
        // An empty name lies in every text and would match at once.
        if (name.isEmpty())
            continue;
        // An item goes through all the tests before the next one is looked at, so the position in
        // the list counts before the closeness of the match.
        if (name == text || text.contains(name) || name.contains(text))
            return i;
        for (const QString& word : long_words) {
            if (name.contains(word))
                return i;
        }
    }
    return std::nullopt;
}

QString account_label(DatabaseService& db, const QString& code)
{
    const Records rows = db.query(QStringLiteral("SELECT name FROM chart_of_accounts WHERE code = ?"), {code});
    return rows.isEmpty() ? code : code + QStringLiteral(" - ") + rows.first().value(QStringLiteral("name")).toString();
}

EntryCheck check_document_lines(DatabaseService& db, const QVector<DocumentLineInput>& lines)
{
    for (int row = 0; row < lines.size(); ++row) {
        if (lines.at(row).description.trimmed().isEmpty())
            return EntryCheck::refused(QStringLiteral("Missing Description"),
                                       QStringLiteral("Line ") + QString::number(row + 1) +
                                           QStringLiteral(" is missing a description. Please fill in all line items."));
    }
    for (int row = 0; row < lines.size(); ++row) {
        const QString code = lines.at(row).saved_account();
        // A line may go without an account; it is then stored as NULL.
        if (code.isEmpty())
            continue;
        if (db.query(QStringLiteral("SELECT 1 FROM chart_of_accounts WHERE code = ?"), {code}).isEmpty())
            return EntryCheck::refused(QStringLiteral("Invalid Nominal Code"),
                                       QStringLiteral("Line ") + QString::number(row + 1) + QStringLiteral(": nominal code ") +
                                           code + QStringLiteral(" is not in the chart of accounts."));
    }
    return {};
}

void insert_document_lines(DatabaseService& db, const QString& table, const QString& owner_column, qint64 owner_id,
                           const QVector<DocumentLineInput>& lines, bool with_item_column)
{
    // Table and column names are the callers' constants, never input.
    const QString insert =
        with_item_column
            ? QStringLiteral("INSERT INTO %1 (%2, inventory_item_id, description, quantity, unit_price, total, "
                             "account_code) VALUES (?, ?, ?, ?, ?, ?, ?)")
                  .arg(table, owner_column)
            : QStringLiteral("INSERT INTO %1 (%2, description, quantity, unit_price, total, account_code) "
                             "VALUES (?, ?, ?, ?, ?, ?)")
                  .arg(table, owner_column);
    // No transaction is opened here, so a caller that needs the lines stored together or not at
    // all must hold one.
    for (const DocumentLineInput& line : lines) {
        const QString account = line.saved_account();
        // The values are bound by position and must keep the column order of the INSERT above; the
        // item id takes the second place only when that column is there.
        QVariantList params{owner_id};
        if (with_item_column)
            params << (line.inventory_item_id ? QVariant(*line.inventory_item_id) : QVariant());
        params << line.description.trimmed() << line.quantity << line.unit_price << line.total()
               << (account.isEmpty() ? QVariant() : QVariant(account));
        db.execute(insert, params);
    }
}

}  // namespace sales
