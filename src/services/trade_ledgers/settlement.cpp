/*
 * Holds the steps for recording and undoing a settlement in either ledger: finding the bank
 * account and the rate, writing the settlement row, the bank line and the journal, and wording the
 * result. Recording is left to a caller that combines these steps, while `delete_settlement`
 * undoes them in a transaction of its own. `Settlement` carries what differs between the ledgers;
 * its `money_in` decides the sign of the bank line and the sides of the journal. The bank's own
 * amount and the home amounts are kept apart, and a difference in home currency goes to the
 * exchange account.
 */
#include "services/trade_ledgers/settlement.h"

#include "core/amount_text.h"
#include "ledger/journal_lines.h"
#include "ledger/receipt_payment_links.h"
#include "net/exchange_rate_service.h"
#include "services/banking/bank_balances.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/sql_marks.h"

#include <cmath>

namespace trade {

namespace {

Settlement make_sales()
{
    Settlement s(sales_ledger());
    s.money_in = true;
    s.journal_prefix = QStringLiteral("RCP-");
    s.system_journal = false;
    s.number_kind = DocumentNumberKind::Receipt;
    return s;
}

Settlement make_purchase()
{
    Settlement s(purchase_ledger());
    s.money_in = false;
    s.journal_prefix = QStringLiteral("PAY-");
    s.system_journal = true;
    s.number_kind = DocumentNumberKind::Payment;
    return s;
}

}  // namespace

const Settlement& sales_settlement()
{
    static const Settlement settlement = make_sales();
    return settlement;
}

const Settlement& purchase_settlement()
{
    static const Settlement settlement = make_purchase();
    return settlement;
}

void set_settlement_currency(DatabaseService& db, SettlementDocument& document, const QString& currency)
{
    document.currency = currency;
    document.symbol = currency_symbol(db, currency);
    document.home_currency = home_currency(db);
    document.foreign = !is_home_currency(currency, document.home_currency);
}

namespace {

const QString kBankAccountColumns = QStringLiteral("SELECT id, name, account_number, bank_name, currency, coa_code "
                                                   "FROM bank_accounts ");

QVector<SettlementBankAccount> bank_accounts_of(DatabaseService& db, const QString& where_and_order,
                                               const QVariantList& params)
{
    QVector<SettlementBankAccount> accounts;
    const QString home = home_currency(db);
    for (const Record& row : db.query(kBankAccountColumns + where_and_order, params)) {
        // An account without a currency is taken to be in the home currency.
        const QString currency = row.value(QStringLiteral("currency")).toString().trimmed();
        accounts.append({row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("name")).toString(),
                         row.value(QStringLiteral("account_number")).toString(),
                         row.value(QStringLiteral("bank_name")).toString(), currency.isEmpty() ? home : currency,
                         row.value(QStringLiteral("coa_code")).toString().trimmed()});
    }
    return accounts;
}

}  // namespace

QVector<SettlementBankAccount> load_settlement_bank_accounts(DatabaseService& db)
{
    return bank_accounts_of(db, QStringLiteral("ORDER BY name, id"), {});
}

std::optional<SettlementBankAccount> load_settlement_bank(DatabaseService& db, qint64 bank_account_id)
{
    const QVector<SettlementBankAccount> accounts = bank_accounts_of(db, QStringLiteral("WHERE id = ?"), {bank_account_id});
    if (accounts.isEmpty())
        return std::nullopt;
    return accounts.first();
}

// The newest line by date gives the balance, the higher id winning on the same day. A newest line
// without a balance, or no line at all, falls back to the account's opening balance, and an
// unknown account gives 0.
double bank_line_starting_balance(DatabaseService& db, qint64 bank_account_id)
{
    const Records latest = db.query(QStringLiteral("SELECT balance FROM bank_transactions WHERE bank_account_id = ? "
                                                   "ORDER BY transaction_date DESC, id DESC LIMIT 1"),
                                    {bank_account_id});
    if (!latest.isEmpty() && !latest.first().value(QStringLiteral("balance")).isNull())
        return latest.first().value(QStringLiteral("balance")).toDouble();
    const Records account =
        db.query(QStringLiteral("SELECT IFNULL(opening_balance, 0) AS opening FROM bank_accounts WHERE id = ?"),
                 {bank_account_id});
    return account.isEmpty() ? 0.0 : account.first().value(QStringLiteral("opening")).toDouble();
}

// Gives the amount in the bank's own currency. The order of cases matters: an equal currency takes
// the document amount as it is, so no rate can alter it.
double settlement_bank_amount(DatabaseService& db, const QString& bank_currency, const QString& document_currency,
                              double amount, double home_amount, const QString& date)
{
    if (bank_currency.compare(document_currency, Qt::CaseInsensitive) == 0)
        return round_money(amount);
    if (is_home_currency(db, bank_currency))
        return round_money(home_amount);
    // The rate is home currency per unit of the bank's, so a home amount of 100 at 1.25 gives 80.
    // With no stored rate it is 1.
    double rate = db.get_exchange_rate_to_default(bank_currency, date).value_or(1.0);
    // Written as a negation so that NaN is caught along with zero and negative rates; the division
    // below needs a positive one.
    if (!(rate > 0.0))
        rate = 1.0;
    return round_money(home_amount / rate);
}

void insert_settlement_bank_line(DatabaseService& db, const Settlement& settlement, qint64 bank_account_id,
                                 const QString& date, const QString& description, double amount,
                                 const QString& control_account)
{
    const double signed_amount = settlement.money_in ? amount : -amount;
    // A payment of 120 on a latest balance of 500 is stored as -120 with a balance of 380. The
    // starting balance is read before the insert, so the new line does not count itself.
    db.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                              "balance, nominal_code) VALUES (?, ?, ?, ?, ?, ?)"),
               {bank_account_id, date, description, signed_amount,
                round_money(bank_line_starting_balance(db, bank_account_id) + signed_amount),
                control_account.isEmpty() ? QVariant() : QVariant(control_account)});
    // A line dated before the account's latest one moves the balances after it.
    banking::_recalculate_balances_for_account(db, bank_account_id, date);
}

// Builds a bank line and a control line, and a third when their home values differ, so that debits
// equal credits. An empty `document_number` marks a settlement on account and changes only the
// texts.
qint64 write_settlement_journal(DatabaseService& db, const Settlement& settlement, const SettlementJournal& journal)
{
    const QString noun = settlement.ledger.settlement.noun;
    const QString document_noun = settlement.ledger.document.noun;
    const QString& number = journal.number;
    const bool on_account = journal.document_number.isEmpty();
    const QString description =
        noun + QLatin1Char(' ') + number +
        (on_account ? QStringLiteral(" - On Account")
                    : QStringLiteral(" - ") + document_noun + QLatin1Char(' ') + journal.document_number);
    JournalLine bank{journal.bank_code, 0.0, 0.0, noun + QLatin1Char(' ') + number, true};
    JournalLine control{journal.control_account, 0.0, 0.0,
                        on_account ? description
                                   : noun + QStringLiteral(" against ") + document_noun + QLatin1Char(' ') +
                                         journal.document_number,
                        true};
    // The debit side first: the bank for money in, the control account for money out.
    QVector<JournalLine> lines;
    double difference = 0.0;
    if (settlement.money_in) {
        bank.debit = journal.bank_home_amount;
        control.credit = journal.control_amount;
        lines = {bank, control};
        // Receiving 105 against a control amount of 100 gives 5, a gain credited so that both
        // sides come to 105.
        difference = round_money(journal.bank_home_amount - journal.control_amount);
    } else {
        control.debit = journal.control_amount;
        bank.credit = journal.bank_home_amount;
        lines = {control, bank};
        // The subtraction is turned round for money out so that a positive result is a gain here
        // too: paying 105 against 100 gives -5, a loss debited to bring both sides to 105.
        difference = round_money(journal.control_amount - journal.bank_home_amount);
    }
    // The differences are rounded above, so floating-point residue does not add an exchange line.
    if (difference > 0.0)
        lines.append({journal.exchange_account, 0.0, difference,
                      QStringLiteral("FX Gain on ") + noun + QLatin1Char(' ') + number});
    else if (difference < 0.0)
        lines.append({journal.exchange_account, -difference, 0.0,
                      QStringLiteral("FX Loss on ") + noun + QLatin1Char(' ') + number});
    return write_journal(db, {journal.date, settlement.journal_prefix + number, description, settlement.system_journal},
                         lines);
}

// The leading blank lets the tag follow other text. The word carries the sign, so -3.5 is shown as
// a loss of 3.5.
QString exchange_difference_tag(double difference)
{
    if (difference == 0.0)
        return QString();
    return (difference > 0.0 ? QStringLiteral(" [FX Gain: ") : QStringLiteral(" [FX Loss: ")) +
           format_amount(std::fabs(difference)) + QLatin1Char(']');
}

QString settlement_success_text(DatabaseService& db, const Settlement& settlement, const QString& number,
                                double difference)
{
    QString text = settlement.ledger.settlement.noun + QLatin1Char(' ') + number +
                   QStringLiteral(" recorded!\nBank transaction created.");
    if (difference != 0.0)
        text += (difference > 0.0 ? QStringLiteral("\n\nFX Gain: ") : QStringLiteral("\n\nFX Loss: ")) +
                format_money(std::fabs(difference), home_currency_symbol(db));
    return text;
}

std::optional<double> read_typed_rate(const QString& text)
{
    QString plain = text.trimmed();
    // Commas are dropped as separators, not read as decimal points: "1,234.5" gives 1234.5 and
    // "1,25" gives 125.
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double rate = plain.toDouble(&ok);
    if (!ok || !(rate > 0.0) || !std::isfinite(rate))
        return std::nullopt;
    return rate;
}

// Tries the stored rate for the date, then the service, then the document's own rate; the first
// one found wins. A null `rate_service` skips the middle step.
double proposed_settlement_rate(DatabaseService& db, ExchangeRateService* rate_service, const QString& currency,
                                double document_rate, const QDate& date)
{
    if (const std::optional<double> stored = db.get_exchange_rate_to_default(currency, date.toString(Qt::ISODate)))
        return *stored;
    if (rate_service) {
        if (const std::optional<double> fetched = rate_service->get_rate_for_transaction(currency, date))
            return *fetched;
    }
    return document_rate;
}

qint64 insert_settlement_row(DatabaseService& db, const Settlement& settlement, const SettlementRow& row)
{
    const TradeLedger& ledger = settlement.ledger;
    // `lines_key`, the column by which a document's lines name it, is also the settlement's link
    // to the document. The order here must match `values`.
    QString columns = ledger.settlement.number_column + QStringLiteral(", ") + ledger.document.lines_key +
                      QStringLiteral(", ") + ledger.party_key + QStringLiteral(", ") + ledger.settlement.date_column +
                      QStringLiteral(", amount, payment_method, reference, currency, bank_account_id, notes");
    QVariantList values = {row.number, row.document_id, row.party_id,       row.date,           row.amount,
                           row.method, row.reference,   row.currency,       row.bank_account_id, row.notes};
    // Without a rate the column is left out of the INSERT, so the table's default applies: 10
    // values, or 11 with a rate.
    if (row.exchange_rate) {
        columns += QStringLiteral(", exchange_rate");
        values.append(*row.exchange_rate);
    }
    return db.execute_return_id(QStringLiteral("INSERT INTO ") + ledger.settlement.table + QStringLiteral(" (") +
                                    columns + QStringLiteral(") VALUES (") + sql_marks(values.size()) + QLatin1Char(')'),
                                values);
}

// Clears what the settlement wrote, then has `restate` bring its document up to date. `restate`
// runs before the commit, so an exception from it keeps the commit from being reached.
SettlementDeletion delete_settlement(DatabaseService& db, const Settlement& settlement, qint64 id,
                                     const std::function<void(qint64 document_id)>& restate)
{
    const TradeLedger& ledger = settlement.ledger;
    SettlementDeletion deletion;
    const Records rows = db.query(QStringLiteral("SELECT ") + ledger.settlement.number_column +
                                      QStringLiteral(" AS number, ") + ledger.document.lines_key +
                                      QStringLiteral(" AS document_id FROM ") + ledger.settlement.table +
                                      QStringLiteral(" WHERE id = ?"),
                                  {id});
    if (rows.isEmpty())
        return deletion;
    // Both values must be read now, since their row is deleted below. Journals and bank lines are
    // then found by the number, not by the id.
    const QString number = rows.first().value(QStringLiteral("number")).toString();
    const QVariant document = rows.first().value(QStringLiteral("document_id"));
    TransactionScope scope(db);
    delete_receipt_payment_journals(db, settlement.number_kind, number);
    // Accounts and dates are gathered as the lines go and recalculated afterwards, so the new
    // balances no longer include them.
    TouchedBankDays touched;
    for (const NamedBankLine& line : delete_bank_lines_naming(db, number))
        touched.add(line.bank_account_id, line.date);
    db.execute(QStringLiteral("DELETE FROM ") + ledger.settlement.table + QStringLiteral(" WHERE id = ?"), {id});
    touched.recalculate_balances(db);
    // A settlement on account has no document, and a linked document may be gone; either way
    // `restate` is skipped. It runs after the row's deletion, so the settlement no longer counts
    // towards the document.
    if (!document.isNull() && !db.query(QStringLiteral("SELECT 1 FROM ") + ledger.document.table +
                                            QStringLiteral(" WHERE id = ?"),
                                        {document})
                                   .isEmpty()) {
        restate(document.toLongLong());
        deletion.document_id = document.toLongLong();
    }
    scope.commit();
    deletion.found = true;
    return deletion;
}

}  // namespace trade
