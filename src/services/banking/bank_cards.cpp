/*
 * Builds the banking page's cards and their total in three passes: ledger balances of the bank and
 * cash codes, then the cards as stored, then a balance for each card. The set of ledger codes
 * links them. Its balances open the total, and a card whose code is in the set adds nothing
 * further, so no money is counted twice. The text functions at the end work from a filled card
 * alone.
 */
#include "services/banking/bank_cards.h"

#include "ledger/chart_accounts.h"
#include "ledger/cumulative_balances.h"
#include "ledger/currency_converter.h"
#include "services/banking/bank_codes.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QSet>

BankCardsSummary load_bank_account_cards(DatabaseService& db, const QString& today)
{
    BankCardsSummary summary;
    CurrencyConverter converter(db);
    summary.home_currency = converter.home();

    // Every bank and cash account, active or not, but the transfers' clearing account.
    QSet<QString> ledger_codes;
    for (const ChartAccount& account : chart_accounts(db)) {
        if (account.category == bank_codes::bank_and_cash_category &&
            account.code != bank_codes::interbank_transfers_code)
            ledger_codes.insert(account.code);
    }
    // The cumulative trial balance of these accounts alone, from what the indexes hold.
    QSet<QString> trimmed_codes;
    // Balances are asked for and looked up by trimmed code, while ledger_codes keeps the stored
    // spelling that a card's coa_code is compared with below.
    for (const QString& code : qAsConst(ledger_codes))
        trimmed_codes.insert(code.trimmed());
    const TrialBalance trial_balance = read_cumulative_balances(db, trimmed_codes, today);

    // Summed by chart code, not by card: two bank accounts sharing 5010 add its balance once, and
    // a code that no card uses still counts.
    for (const QString& code : ledger_codes)
        summary.total += trial_balance.value(code.trimmed()).balance();

    db.query_each(QStringLiteral("SELECT b.id, b.name, b.account_number, b.bank_name, b.coa_code, c.name, "
                                 "b.currency, COALESCE(b.opening_balance, 0) FROM bank_accounts b "
                                 "LEFT JOIN chart_of_accounts c ON c.code = b.coa_code ORDER BY b.name, b.id"),
                  {}, [&](const RowView& row) {
                      BankAccountCard card;
                      card.id = row.integer(0);
                      card.name = row.text(1);
                      card.account_number = row.text(2);
                      card.bank_name = row.text(3);
                      card.coa_code = row.text(4);
                      card.coa_name = row.text(5);
                      card.currency = row.text(6);
                      card.opening_balance = row.real(7);
                      summary.cards.append(card);
                  });

    // The register's balance: the opening balance and every line, whatever its date, from the
    // account's day totals (storage/bank_line_totals.h).
    const auto register_balance = [&db](const BankAccountCard& card) {
        // SQLite's total() gives 0.0 over no rows, so an account without lines shows its opening
        // balance.
        double sum = 0.0;
        db.query_each(QStringLiteral("SELECT total(amount) FROM bank_line_day_totals WHERE bank_account_id = ?"),
                      {card.id}, [&sum](const RowView& row) { sum = row.real(0); });
        return card.opening_balance + sum;
    };
    for (BankAccountCard& card : summary.cards) {
        // A dollar account on a listed code with 1,000 in its register and 800 in the ledger shows
        // 1,000, yet the total keeps only the 800 already added above. Converting the register
        // balance here as well would count the account twice.
        if (!card.coa_code.isEmpty() && ledger_codes.contains(card.coa_code)) {
            // A foreign account's ledger balance is in pounds at each line's own rate: the card
            // says what the bank holds, in its own currency, as the register counts it.
            card.balance = converter.is_home(card.currency) ? trial_balance.value(card.coa_code.trimmed()).balance()
                                                            : register_balance(card);
        } else {
            card.balance = register_balance(card);
            summary.total += converter.convert(card.balance, card.currency, today);
        }
    }
    return summary;
}

QString card_title_text(const BankAccountCard& card)
{
    QString text = card.name;
    if (!card.account_number.isEmpty())
        text += QStringLiteral(" (") + card.account_number + QLatin1Char(')');
    if (!card.bank_name.isEmpty())
        text += QLatin1Char('\n') + card.bank_name;
    return text;
}

QString card_balance_text(const BankAccountCard& card)
{
    const QString symbol = get_currency_symbol(card.currency);
    return symbol + QLatin1Char(' ') + card.currency + QStringLiteral(" | Balance: ") +
           format_money(card.balance, symbol);
}

QString card_coa_text(const BankAccountCard& card)
{
    // The code is tested before the name, because a card without a code has no chart name either.
    if (card.coa_code.isEmpty())
        return QStringLiteral("CoA: Not assigned");
    if (card.coa_name.isEmpty())
        return QStringLiteral("CoA: ") + card.coa_code;
    return QStringLiteral("CoA: ") + card.coa_code + QStringLiteral(" - ") + card.coa_name;
}
