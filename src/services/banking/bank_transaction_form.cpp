/*
 * Reads an account's heading, the nominal accounts a bank line can take and the exchange-rate note
 * for a line. A note starts from the description: a rate written into it decides first, and only
 * without one is a receipt, or else a payment, looked up for its stored rate. Both ways end in the
 * same wording, and an empty string stands for no note.
 */
#include "services/banking/bank_transaction_form.h"

#include "ledger/account_lookups.h"
#include "ledger/document_number_trials.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QRegularExpression>

namespace banking {

namespace {

// Takes the rate as text, so that a written rate keeps its own digits while a stored one arrives
// with four decimals.
QString rate_note(const QString& currency, const QString& rate, const QString& home)
{
    return QStringLiteral("Exchange Rate Used: 1 ") + currency + QStringLiteral(" = ") + rate + QLatin1Char(' ') + home;
}

// The note of the receipt or payment the description names (a containment match is enough to
// show a rate): its stored rate, when it is in another currency than the home one.
QString document_rate_note(DatabaseService& db, const QString& description, DocumentNumberKind kind,
                           const QString& home)
{
    const std::optional<Record> document =
        find_document_by_number(db, description, kind, NumberLookup::WithContainment);
    if (!document)
        return QString();
    QString currency = document->value(QStringLiteral("currency")).toString().trimmed();
    if (currency.isEmpty())
        currency = home;
    const QVariant stored = document->value(QStringLiteral("exchange_rate"));
    const double rate = stored.isNull() ? 0.0 : stored.toDouble();
    // A null rate has become 0 by now, and 0 and 1 give no note; a blank currency has become the
    // home one and gives none either. A stored 1.165 on EUR shows as "1 EUR = 1.1650 GBP" in a GBP
    // book.
    if (rate == 0.0 || rate == 1.0 || is_home_currency(currency, home))
        return QString();
    return rate_note(currency, QString::number(rate, 'f', 4), home);
}

}  // namespace

std::optional<BankAccountHeader> load_bank_account_header(DatabaseService& db, qint64 bank_account_id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT name, account_number, bank_name, currency FROM bank_accounts WHERE id = ?"),
        {bank_account_id});
    if (rows.isEmpty())
        return std::nullopt;
    const Record& row = rows.first();
    BankAccountHeader header;
    header.name = row.value(QStringLiteral("name")).toString();
    header.account_number = row.value(QStringLiteral("account_number")).toString();
    header.bank_name = row.value(QStringLiteral("bank_name")).toString();
    header.currency = row.value(QStringLiteral("currency")).toString().trimmed();
    if (header.currency.isEmpty())
        header.currency = home_currency(db);
    return header;
}

QVector<NominalAccount> offered_nominal_accounts(DatabaseService& db)
{
    QVector<NominalAccount> accounts;
    // IFNULL keeps accounts without a category: in SQL a null NOT IN a list is null, not true, and
    // the row would drop out.
    db.query_each(QStringLiteral("SELECT code, name FROM chart_of_accounts WHERE is_active = 1 "
                                 "AND IFNULL(category, '') NOT IN ('Depreciation(P&L)', "
                                 "'Accumulated Depreciation(BS)') ORDER BY code"),
                  {}, [&](const RowView& row) { accounts.append({row.text(0), row.text(1)}); });
    QVector<NominalAccount> offered;
    for (const NominalAccount& account : accounts) {
        if (!is_control_account(db, account.code))
            offered.append(account);
    }
    return offered;
}

QString exchange_rate_note(DatabaseService& db, const QString& bank_currency, const QString& description)
{
    const QString home = home_currency(db);
    static const QRegularExpression written_rate(QStringLiteral("\\[Rate:\\s*([0-9.]+)\\]"));
    const QRegularExpressionMatch match = written_rate.match(description);
    if (match.hasMatch()) {
        // A written rate ends the search even on a home-currency account, where the note is empty
        // and no document is looked up.
        const QString currency = bank_currency.isEmpty() ? home : bank_currency;
        return is_home_currency(currency, home) ? QString() : rate_note(currency, match.captured(1), home);
    }
    // Letter case counts, and the receipt test comes first: a description with both words is
    // looked up as a receipt only.
    if (description.contains(QLatin1String("Receipt")) || description.contains(QLatin1String("RCP")))
        return document_rate_note(db, description, DocumentNumberKind::Receipt, home);
    if (description.contains(QLatin1String("Payment")) || description.contains(QLatin1String("PAY")))
        return document_rate_note(db, description, DocumentNumberKind::Payment, home);
    return QString();
}

}  // namespace banking
