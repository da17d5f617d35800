/*
 * Moves money between two bank accounts: it works out what each side posts, then writes two bank
 * lines and one journal. make_transfer first has plan_transfer fill a TransferPlan from the input,
 * stopping at the first refusal, and then has write_transfer store that plan in one transaction.
 * The bank lines hold each account's own currency, the journal holds the home currency, and the
 * plan carries both sets of figures. The rate lookups only quote a rate: the transfer itself uses
 * the typed rate for what is received and the day's conversion for the journal.
 */
#include "services/banking/bank_transfer.h"

#include "core/amount_text.h"
#include "core/app_clock.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "core/rounding.h"
#include "ledger/account_lookups.h"
#include "ledger/journal_lines.h"
#include "ledger/transfer_linking.h"
#include "net/exchange_rate_service.h"
#include "services/banking/bank_balances.h"
#include "services/banking/bank_codes.h"
#include "services/banking/transfer_links.h"
#include "storage/database.h"
#include "storage/money.h"

#include <cmath>

namespace banking {

namespace {

TransferOutcome refused(const QString& title, const QString& text)
{
    TransferOutcome outcome;
    outcome.answer(UserMessage::warning(title, text));
    return outcome;
}

// The newest stored rate of a currency, whatever its date; none when missing or zero.
std::optional<double> newest_rate(DatabaseService& db, const QString& currency, const QString& home)
{
    if (is_home_currency(currency, home))
        return 1.0;
    // Rates of the same effective date are settled by the later created_at and then the higher id,
    // so the answer does not depend on how the rows happen to be read.
    const Records rows = db.query(QStringLiteral("SELECT rate_to_default FROM exchange_rates WHERE currency_code = ? "
                                                 "ORDER BY effective_date DESC, created_at DESC, id DESC LIMIT 1"),
                                  {currency});
    if (rows.isEmpty() || rows.first().value(QStringLiteral("rate_to_default")).isNull())
        return std::nullopt;
    const double rate = rows.first().value(QStringLiteral("rate_to_default")).toDouble();
    // Zero counts as missing because get_exchange_rate divides by this value.
    if (rate == 0.0)
        return std::nullopt;
    return rate;
}

// The bank-charges account: 2036 when the chart has it, else the first active expense account
// named like bank charges or fees, else 2000.
QString bank_charges_account(DatabaseService& db)
{
    if (!db.query(QStringLiteral("SELECT 1 FROM chart_of_accounts WHERE code = '2036'")).isEmpty())
        return QStringLiteral("2036");
    // A pattern wants its words in that order with anything between them: "Bank Service Charges"
    // matches the first, "Charges by Bank" none. With several matches the lowest rowid wins.
    const Records rows = db.query(
        QStringLiteral("SELECT code FROM chart_of_accounts WHERE is_active = 1 AND category IN ('Admin Expenses', "
                       "'Finance Cost') AND (name LIKE '%bank%charge%' OR name LIKE '%bank%fee%' OR "
                       "name LIKE '%transfer%charge%') ORDER BY rowid LIMIT 1"));
    return rows.isEmpty() ? QStringLiteral("2000") : rows.first().value(QStringLiteral("code")).toString();
}

bool reference_taken(DatabaseService& db, const QString& reference)
{
    return !db.query(QStringLiteral("SELECT 1 FROM journal_entries WHERE reference = ?"), {reference}).isEmpty();
}

QString symbol_of(DatabaseService& db, const QString& currency)
{
    if (currency == QLatin1String("GBP"))
        return QStringLiteral("£");
    const Records rows = db.query(QStringLiteral("SELECT symbol FROM currencies WHERE code = ?"), {currency});
    const QString symbol = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("symbol")).toString();
    // A currency without a row or a symbol shows its code instead, so the amounts in the message
    // still name their currency.
    return symbol.isEmpty() ? currency : symbol;
}

}  // namespace

QVector<TransferAccount> load_transfer_accounts(DatabaseService& db)
{
    QVector<TransferAccount> accounts;
    for (const Record& row : db.query(QStringLiteral(
             "SELECT id, name, account_number, currency FROM bank_accounts ORDER BY name, id"))) {
        TransferAccount account;
        account.id = row.value(QStringLiteral("id")).toLongLong();
        account.name = row.value(QStringLiteral("name")).toString();
        account.account_number = row.value(QStringLiteral("account_number")).toString();
        account.currency = row.value(QStringLiteral("currency")).toString().trimmed();
        if (account.currency.isEmpty())
            account.currency = QStringLiteral("GBP");
        accounts.append(account);
    }
    return accounts;
}

std::optional<UserMessage> transfer_refusal(const QVector<TransferAccount>& accounts)
{
    if (accounts.size() >= 2)
        return std::nullopt;
    return UserMessage::warning(QStringLiteral("Insufficient Accounts"),
                                QStringLiteral("You need at least 2 bank accounts to perform an interbank transfer."));
}

std::optional<double> get_exchange_rate(DatabaseService& db, const QString& from_currency, const QString& to_currency)
{
    // Equal currencies need no stored rate, so the answer is 1 even for a currency that has none.
    if (from_currency == to_currency)
        return 1.0;
    const QString home = home_currency(db);
    const std::optional<double> from = newest_rate(db, from_currency, home);
    const std::optional<double> to = newest_rate(db, to_currency, home);
    if (!from || !to)
        return std::nullopt;
    // Both rates are home currency per unit, so the home currency cancels out: with EUR at 0.85
    // and USD at 0.80 the result is 1.0625 USD for 1 EUR.
    return *from / *to;
}

std::optional<double> suggested_transfer_rate(DatabaseService& db, ExchangeRateService* rate_service,
                                              const QString& from_currency, const QString& to_currency,
                                              const QDate& date)
{
    const QString home = home_currency(db);
    auto value_of = [&](const QString& currency) -> std::optional<double> {
        if (is_home_currency(currency, home))
            return 1.0;
        if (!rate_service)
            return db.get_exchange_rate_to_default(currency, date_to_text(date));
        return rate_service->get_rate_for_transaction(currency, date, true);
    };
    const std::optional<double> from = value_of(from_currency);
    const std::optional<double> to = value_of(to_currency);
    if (from && to && *from != 0.0 && *to != 0.0)
        return *from / *to;
    // When either side has no rate for the date, or a zero one, both are read again as the newest
    // stored rates, so a rate of the date is not divided by one of another day.
    return get_exchange_rate(db, from_currency, to_currency);
}

QString transfer_reference(DatabaseService& db, const QString& typed)
{
    // Typed "RENT" and "TRF-RENT" both give the base "TRF-RENT"; the prefix test minds letter
    // case.
    QString base = typed.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("TRF-") + app_clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
    else if (!base.startsWith(QLatin1String("TRF-")))
        base = QStringLiteral("TRF-") + base;
    QString reference = base;
    // The suffix goes on the unchanged base, so the tries run TRF-RENT, TRF-RENT-2, TRF-RENT-3.
    // They are checked against the journals already stored, which is why write_transfer calls this
    // inside its transaction, just before it writes the journal.
    for (int n = 2; reference_taken(db, reference); ++n)
        reference = base + QLatin1Char('-') + QString::number(n);
    return reference;
}

namespace {

// What a transfer moves, in both registers and in the home currency, once the input is read.
struct TransferPlan {
    TransferAccount from;
    TransferAccount to;
    QString from_code;
    QString to_code;
    QString date;
    QString description;
    // In the sending account's currency and whole pennies. The charges come on top of the amount:
    // 100 with charges of 5 takes 105 out of the account.
    double amount = 0.0;
    double charges = 0.0;
    // What arrives, in the receiving account's currency: whole pennies.
    double received = 0.0;
    // Home-currency figures: what leaves, the charges' part of it, what arrives, and what is left
    // between them (positive a loss) for the exchange account.
    double sent = 0.0;
    double charged = 0.0;
    double arrived = 0.0;
    // Equals sent less charged less arrived, which is what makes the journal balance.
    double difference = 0.0;
    QString exchange_account;
};

// The two accounts with their chart codes, or why the transfer cannot use them.
std::optional<TransferOutcome> read_transfer_accounts(DatabaseService& db, const TransferInput& input,
                                                      TransferPlan& plan)
{
    // plan_transfer must have found both ids present before this runs, as the loop dereferences
    // them.
    std::optional<TransferAccount> from, to;
    for (const TransferAccount& account : load_transfer_accounts(db)) {
        if (account.id == *input.from_account)
            from = account;
        if (account.id == *input.to_account)
            to = account;
    }
    if (!from || !to)
        return refused(QStringLiteral("Error"), QStringLiteral("Could not find account details."));
    plan.from = *from;
    plan.to = *to;
    plan.from_code = bank_account_chart_code(db, from->id);
    plan.to_code = bank_account_chart_code(db, to->id);
    if (!plan.from_code.isEmpty() && !plan.to_code.isEmpty())
        return std::nullopt;
    auto shown = [](const QString& code) { return code.isEmpty() ? QStringLiteral("Not assigned") : code; };
    return refused(QStringLiteral("Missing CoA Codes"),
                   QStringLiteral("Both bank accounts must have Chart of Accounts codes assigned.\n\n"
                                  "From Account: ") +
                       from->name + QStringLiteral(" - CoA: ") + shown(plan.from_code) +
                       QStringLiteral("\nTo Account: ") + to->name + QStringLiteral(" - CoA: ") +
                       shown(plan.to_code) +
                       QStringLiteral("\n\nPlease assign CoA codes to both accounts before making "
                                      "interbank transfers."));
}

// The typed rate, To units per From unit; none when it is not a positive number.
std::optional<double> typed_rate(QString text)
{
    // Commas are read as thousands marks: "1,250.5" gives 1250.5, and "1,16" gives 116.
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double rate = text.trimmed().toDouble(&ok);
    if (!ok || !(rate > 0.0) || !std::isfinite(rate))
        return std::nullopt;
    return rate;
}

// The amounts each side posts; refuses when a difference finds no exchange account.
std::optional<TransferOutcome> work_out_amounts(DatabaseService& db, double rate, TransferPlan& plan)
{
    const bool across = plan.from.currency != plan.to.currency;
    // For example, 100 EUR with charges of 5 goes to a GBP account at a typed 0.86, in a GBP book
    // whose rate for the day is 0.85. 86.00 is received; 89.25 is sent, 4.25 charged and 86.00
    // arrives, so the difference is 89.25 - 4.25 - 86.00 = -1.00, a gain.
    plan.received = across ? round_money(plan.amount * rate) : plan.amount;
    // Each side posts what its own register shows, in the home currency; across currencies the
    // typed rate and the day's rates differ, and the exchange account takes the difference.
    plan.sent = db.convert_to_default_currency(plan.amount + plan.charges, plan.from.currency, plan.date);
    plan.charged =
        plan.charges > 0.0 ? db.convert_to_default_currency(plan.charges, plan.from.currency, plan.date) : 0.0;
    // Within one currency the arrival is taken as the remainder, not converted on its own:
    // separate roundings could leave a penny over and call for an exchange account.
    plan.arrived = across ? db.convert_to_default_currency(plan.received, plan.to.currency, plan.date)
                          : round_money(plan.sent - plan.charged);
    // Rounding clears the tiny residue of binary fractions, so the comparison with zero below can
    // be exact.
    plan.difference = round_money(plan.sent - plan.charged - plan.arrived);
    if (plan.difference == 0.0)
        return std::nullopt;
    // Looked up only when there is something to post to it: a chart without the account can still
    // make transfers that leave no difference.
    plan.exchange_account = find_realised_exchange_account(db);
    if (!plan.exchange_account.isEmpty())
        return std::nullopt;
    return refused(QStringLiteral("Error"),
                   QStringLiteral("Account 2044 is missing from the chart of accounts, so the exchange "
                                  "difference of this transfer cannot be posted."));
}

// Reads and checks the input in the dialog's order into `plan`; the refusal when one applies.
std::optional<TransferOutcome> plan_transfer(DatabaseService& db, const TransferInput& input, TransferPlan& plan)
{
    const QString validation = QStringLiteral("Validation Error");
    if (!input.from_account || !input.to_account)
        return refused(validation, QStringLiteral("Please select both From and To accounts."));
    if (*input.from_account == *input.to_account)
        return refused(validation, QStringLiteral("From and To accounts must be different."));
    // Rounded before the test, so 0.004 becomes 0.00 and is refused; negative charges count as
    // none.
    plan.amount = round_money(input.amount);
    plan.charges = round_money(std::max(0.0, input.charges));
    if (!(plan.amount > 0.0))
        return refused(validation, QStringLiteral("Transfer amount must be greater than 0."));
    if (std::optional<TransferOutcome> refusal = read_transfer_accounts(db, input, plan))
        return refusal;
    const std::optional<QString> date = parse_date_input(input.date_text);
    if (!date)
        return refused(QStringLiteral("Invalid Date"), QStringLiteral("Please enter a valid date in dd/mm/yyyy format."));
    plan.date = *date;
    double rate = 1.0;
    // Between accounts of one currency the typed rate is not read at all.
    if (plan.from.currency != plan.to.currency) {
        // An empty rate would take 100 GBP for 100 of another currency.
        const std::optional<double> typed = typed_rate(input.rate_text);
        if (!typed)
            return refused(validation, QStringLiteral("Please enter an exchange rate."));
        rate = *typed;
    }
    if (db.is_period_locked(plan.date))
        return refused(QStringLiteral("Period Locked"),
                       QStringLiteral("Transfer date falls in a locked period.\n\nTransactions dated on or before "
                                      "the year-end closing date cannot be created or modified.\nUse Accountant "
                                      "YE Journal for adjustments in closed periods."));
    plan.description = input.description.trimmed();
    if (plan.description.isEmpty())
        plan.description = QStringLiteral("Transfer from ") + plan.from.name + QStringLiteral(" to ") + plan.to.name;
    // Comes last since it needs the accounts, the date and the charges that the steps above put
    // into the plan.
    return work_out_amounts(db, rate, plan);
}

// Debits come to arrived plus charged plus a loss, credits to sent plus a gain. With the figures
// of the example in work_out_amounts that is 86.00 + 4.25 on one side and 1.00 + 89.25 on the
// other, 90.25 each.
QVector<JournalLine> transfer_journal_lines(DatabaseService& db, const TransferPlan& plan)
{
    QVector<JournalLine> lines;
    // The texts on the two banks' lines mark the journal as a transfer's (transfer_linking).
    lines.append({plan.to_code, plan.arrived, 0.0, transfer_linking::receiving_line_text(plan.from.name), true});
    if (plan.charges > 0.0)
        lines.append({bank_charges_account(db), plan.charged, 0.0,
                      QStringLiteral("Bank charges for transfer from ") + plan.from.name, true});
    if (plan.difference > 0.0)
        lines.append({plan.exchange_account, plan.difference, 0.0, QStringLiteral("FX Loss on transfer to ") + plan.to.name});
    else if (plan.difference < 0.0)
        lines.append(
            {plan.exchange_account, 0.0, -plan.difference, QStringLiteral("FX Gain on transfer to ") + plan.to.name});
    lines.append({plan.from_code, 0.0, plan.sent, transfer_linking::sending_line_text(plan.to.name), true});
    return lines;
}

// Both bank lines, the journal with its id on both lines, and both accounts' running balances, in one
// transaction.
void write_transfer(DatabaseService& db, const TransferInput& input, const TransferPlan& plan, TransferOutcome& outcome)
{
    TransactionScope scope(db);
    // Inside the scope, so that an account created here is rolled back with the rest if a later
    // step throws.
    const QString nominal = get_or_create_interbank_transfers_account(db);
    // Both lines go in with a balance of 0, which is why the recalculations must follow the
    // inserts.
    const QString insert = QStringLiteral(
        "INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, balance, "
        "nominal_code) VALUES (?, ?, ?, ?, 0, ?)");
    // One line takes out the amount and the charges together, -105 for 100 and 5; the receiving
    // line carries only what was received.
    const qint64 sending =
        db.execute_return_id(insert, {plan.from.id, plan.date, plan.description, -(plan.amount + plan.charges), nominal});
    const qint64 receiving = db.execute_return_id(insert, {plan.to.id, plan.date, plan.description, plan.received, nominal});
    outcome.reference = transfer_reference(db, input.reference);
    outcome.journal_id =
        write_journal(db, {plan.date, outcome.reference, plan.description}, transfer_journal_lines(db, plan));
    // Needs all three ids, so the bank lines and the journal must be written before it.
    link_transfer(db, outcome.journal_id, {sending, receiving});
    _recalculate_balances_for_account(db, plan.from.id, plan.date);
    _recalculate_balances_for_account(db, plan.to.id, plan.date);
    // An exception before this point leaves neither bank line, journal nor new balances behind.
    scope.commit();
}

}  // namespace

TransferOutcome make_transfer(DatabaseService& db, const TransferInput& input)
{
    TransferOutcome outcome;
    try {
        TransferPlan plan;
        if (std::optional<TransferOutcome> refusal = plan_transfer(db, input, plan))
            return *refusal;
        write_transfer(db, input, plan, outcome);
        // The amount and the charges are both in the sending account's currency, so its symbol
        // serves for both.
        const QString symbol = symbol_of(db, plan.from.currency);
        outcome.ok = true;
        outcome.answer(UserMessage::information(
            QStringLiteral("Success"),
            QStringLiteral("Interbank transfer completed successfully!\n\nFrom: ") + plan.from.name +
                QStringLiteral("\nTo: ") + plan.to.name + QStringLiteral("\nAmount: ") +
                format_money(plan.amount, symbol) + QStringLiteral("\nBank Charges: ") +
                format_money(plan.charges, symbol) + QStringLiteral("\nJournal Reference: ") + outcome.reference));
    } catch (const std::exception& error) {
        // A fresh outcome rather than the one above, which may already hold the reference and
        // journal id of a write that did not complete.
        TransferOutcome failed;
        failed.answer(UserMessage::critical(QStringLiteral("Error"),
                                            QStringLiteral("Failed to process transfer:\n") + error_text(error)));
        return failed;
    }
    return outcome;
}

}  // namespace banking
