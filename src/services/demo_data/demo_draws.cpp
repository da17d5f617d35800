/*
 * Picks the raw material for sample bookkeeping records: which ledger accounts may be posted to
 * and on which side, how a bank account is named, and how a subtotal breaks into lines. The
 * account lists read the chart afresh on each call and filter it through shared exclusion tests,
 * so a code barred there drops out of both journals and purchase costs. No state is kept between
 * calls; randomness comes from the caller's generator.
 */
#include "services/demo_data/demo_draws.h"

#include "core/coa_categories.h"
#include "core/document_totals.h"
#include "core/rounding.h"
#include "ledger/account_lookups.h"
#include "storage/database.h"
#include "storage/money.h"

namespace demo_draws {

namespace {

const QString suspense_code = QStringLiteral("2045");

bool is_suspense_or_exchange(DatabaseService& db, const QString& code)
{
    return code == suspense_code || code == find_fx_account(db) || code == find_realised_exchange_account(db);
}

}  // namespace

// The tests run from cheap text checks to those that need the database. The numeric band includes
// both ends, so 5499 is refused while 5500 goes on to the later checks; a code that isn't a number
// skips the band but still faces them.
bool is_sample_journal_account(DatabaseService& db, const QString& code, const QString& category)
{
    if (code == QLatin1String("7001") || code == QLatin1String("7002"))
        return false;
    if (category.compare(QStringLiteral("Bank & Cash"), Qt::CaseInsensitive) == 0)
        return false;
    bool is_number = false;
    const int number = code.toInt(&is_number);
    if (is_number && number >= 5000 && number <= 5499)
        return false;
    return !is_control_account(db, code) && !is_suspense_or_exchange(db, code);
}

QVector<SampleAccount> sample_journal_accounts(DatabaseService& db)
{
    QVector<SampleAccount> accounts;
    // A null is_active counts as active here, whereas purchase_cost_accounts leaves such a row
    // out.
    for (const Record& row : db.query(QStringLiteral(
             "SELECT code, IFNULL(name, '') AS name, IFNULL(category, '') AS category, IFNULL(type, '') AS type "
             "FROM chart_of_accounts WHERE IFNULL(is_active, 1) = 1 ORDER BY rowid"))) {
        SampleAccount account{row.value(QStringLiteral("code")).toString(), row.value(QStringLiteral("name")).toString(),
                              row.value(QStringLiteral("category")).toString(), Side::Debit};
        if (!is_sample_journal_account(db, account.code, account.category))
            continue;
        // A standard category decides the type even if the row stores another; the stored type
        // counts only for categories outside the standard list. A type that matches neither side
        // drops the account.
        const CoaCategory* standard = find_standard_coa_category(account.category);
        QString type = standard ? standard->derived_type : row.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("Income") || type == QLatin1String("Revenue") || type == QLatin1String("Liability") ||
            type == QLatin1String("Equity"))
            account.side = Side::Credit;
        else if (type == QLatin1String("Expense") || type == QLatin1String("COS") || type == QLatin1String("Asset"))
            account.side = Side::Debit;
        else
            continue;
        // Accumulated depreciation reduces an asset, so it must override the debit side just
        // chosen.
        if (account.category.startsWith(QStringLiteral("Accumulated Depreciation"), Qt::CaseInsensitive))
            account.side = Side::Credit;
        // Drawings and dividends normally carry debits, against the credit side given to equity,
        // so they are left out.
        if (type == QLatin1String("Equity") && (account.name.contains(QStringLiteral("Drawings"), Qt::CaseInsensitive) ||
                                                 account.name.contains(QStringLiteral("Dividend"), Qt::CaseInsensitive)))
            continue;
        accounts.append(account);
    }
    return accounts;
}

QStringList purchase_cost_accounts(DatabaseService& db)
{
    QStringList codes;
    for (const Record& row : db.query(QStringLiteral("SELECT code FROM chart_of_accounts WHERE is_active = 1 AND category IN "
                                                     "('Cost of Sale', 'Admin Expenses') ORDER BY rowid"))) {
        const QString code = row.value(QStringLiteral("code")).toString();
        if (!is_suspense_or_exchange(db, code))
            codes.append(code);
    }
    return codes;
}

QString bank_account_name(const QString& name, const QString& currency, const QString& home)
{
    if (currency.isEmpty() || is_home_currency(currency, home))
        return name;
    const QString word = currency == QLatin1String("EUR") ? QStringLiteral("Euro") : currency;
    // The space in the prefix test keeps "Eurobank" from passing as already prefixed, and a name
    // that went through once stays unchanged.
    return name.startsWith(word + QLatin1Char(' ')) ? name : word + QLatin1Char(' ') + name;
}

QVector<SplitLine> split_subtotal(QRandomGenerator& random, double subtotal, int count, double lower, double share,
                                  int max_quantity)
{
    QVector<SplitLine> lines;
    double remaining = subtotal;
    for (int k = 1; k <= count; ++k) {
        double line_amount = 0.0;
        if (k < count) {
            const double upper = remaining * share;
            // Capping the lower bound keeps the range valid when little remains: with 60 left, a
            // share of 0.5 and a lower of 50, both bounds become 30.
            line_amount = round_money(amount(random, std::min(lower, upper), upper));
            remaining -= line_amount;
        } else {
            line_amount = round_money(remaining);
        }
        SplitLine line;
        line.quantity = whole(random, 1, max_quantity);
        line.unit_price = round_money(line_amount / line.quantity);
        // The total follows the rounded unit price, not line_amount, so the lines can add up to
        // slightly more or less than subtotal.
        line.total = document_line_total(line.quantity, line.unit_price);
        lines.append(line);
    }
    return lines;
}

}  // namespace demo_draws
