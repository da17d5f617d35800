#pragma once

#include <QDate>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <stdexcept>

class DatabaseService;

// Draws of the demo data generators. Every draw comes from the generator's own QRandomGenerator,
// so one seed always gives the same book.
namespace demo_draws {

// A whole number from `low` to `high`, both included.
inline int whole(QRandomGenerator& random, int low, int high)
{
    if (high < low)
        std::swap(low, high);
    return random.bounded(low, high + 1);
}

// A real number between the two bounds, whichever is the larger.
inline double amount(QRandomGenerator& random, double low, double high)
{
    if (high < low)
        std::swap(low, high);
    return low + (high - low) * random.generateDouble();
}

// A uniform draw from 0 to 1.
inline double chance(QRandomGenerator& random) { return random.generateDouble(); }

template <typename List>
const typename List::value_type& pick(QRandomGenerator& random, const List& items)
{
    if (items.isEmpty())
        throw std::runtime_error("Nothing to draw from.");
    return items.at(static_cast<int>(random.bounded(static_cast<quint32>(items.size()))));
}

// A day from `start` to `end`, both included. A start after the end is an error: the range is
// never put in order behind the caller's back.
inline QDate day(QRandomGenerator& random, const QDate& start, const QDate& end)
{
    if (!start.isValid() || !end.isValid())
        throw std::runtime_error("The demo data date range is not valid.");
    const qint64 span = start.daysTo(end);
    if (span < 0)
        throw std::runtime_error("The demo data start date lies after its end date.");
    return start.addDays(random.bounded(static_cast<int>(span) + 1));
}

// Accounts a sample or adjusting journal may post to: never a control account, a bank or cash
// account, or the retained earnings and current-year accounts the balance sheet computes.
// Postings there would set the ledger apart from the sales and purchase ledgers or the bank
// registers. Nor the suspense or exchange account: a sample book has nothing unexplained, and
// exchange differences come from settlements only.
bool is_sample_journal_account(DatabaseService& db, const QString& code, const QString& category);

// The side an account's balance stands on in a book an accountant believes.
enum class Side { Debit, Credit };

struct SampleAccount {
    QString code;
    QString name;
    QString category;
    Side side = Side::Debit;
};

// The active accounts a sample or adjusting journal may post to, in stored order, each with the
// side its balance normally stands on: assets and costs debit, income, liabilities, equity and
// accumulated depreciation credit. Equity that stands on the debit side (drawings, dividends) is
// left out, so that a journal posting every line on its account's own side never turns a
// balance round.
QVector<SampleAccount> sample_journal_accounts(DatabaseService& db);

// The accounts the lines of sample bills and purchase orders are drawn from: the active cost of
// sale and admin expense accounts, without the suspense and exchange accounts.
QStringList purchase_cost_accounts(DatabaseService& db);

// A bank account's name that says its currency: the name as it is for the home currency,
// otherwise "{code} " before it (USD Savings Account 2), or "Euro " for euros.
QString bank_account_name(const QString& name, const QString& currency, const QString& home);

// One document line of the sample documents.
struct SplitLine {
    int quantity = 1;
    double unit_price = 0.0;
    double total = 0.0;
};

// A subtotal split into `count` lines: each line but the last takes an amount from `lower` to the
// remaining amount times `share`, to pennies, the last what remains. When the share of what
// remains falls below `lower` it caps the draw, so no line is ever negative. Quantities from 1 to
// `max_quantity`; the unit price is the line amount over the quantity, to pennies, and the line's
// total quantity times that price, so the lines add up to the subtotal give or take the pennies
// of the prices' rounding. The document's total is the sum of its lines' totals.
QVector<SplitLine> split_subtotal(QRandomGenerator& random, double subtotal, int count, double lower, double share,
                                  int max_quantity);

}  // namespace demo_draws
