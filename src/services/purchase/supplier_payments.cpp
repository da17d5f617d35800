#include "services/purchase/supplier_payments.h"

#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "ledger/account_lookups.h"
#include "ledger/document_clearing.h"
#include "ledger/journal_lines.h"
#include "ledger/numbering.h"
#include "ledger/receipt_payment_links.h"
#include "net/exchange_rate_service.h"
#include "services/banking/bank_balances.h"
#include "services/purchase/bill_activity.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "services/sales/customer_receipts.h"
#include "storage/database.h"
#include "storage/money.h"

#include <cmath>

namespace purchase {

namespace {

const QString kInvalidDateText = QStringLiteral("Please enter a valid date in dd/mm/yyyy format.");

PaymentOutcome refused(const UserMessage& message)
{
    PaymentOutcome outcome;
    outcome.message = message;
    return outcome;
}

PaymentOutcome failed(const QString& text)
{
    return refused(UserMessage::critical(QStringLiteral("Error"), text));
}

struct PaymentBank {
    qint64 id = 0;
    QString name;
    QString coa_code;
    QString currency;
};

std::optional<PaymentBank> load_payment_bank(DatabaseService& db, qint64 bank_account_id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT id, name, IFNULL(TRIM(coa_code), '') AS coa_code, IFNULL(TRIM(currency), '') AS currency "
                       "FROM bank_accounts WHERE id = ?"),
        {bank_account_id});
    if (rows.isEmpty())
        return std::nullopt;
    const Record& row = rows.first();
    QString currency = row.value(QStringLiteral("currency")).toString();
    if (currency.isEmpty())
        currency = home_currency(db);
    return PaymentBank{bank_account_id, row.value(QStringLiteral("name")).toString(),
                       row.value(QStringLiteral("coa_code")).toString(), currency};
}

// The refusals every payment shares once the amount is known: the bank account, the date and
// the bank's chart code. Sets the date as "YYYY-MM-DD" and the bank on success.
std::optional<UserMessage> bank_and_date_refusal(DatabaseService& db, const std::optional<qint64>& bank_account_id,
                                                 const QString& date_text, bool bank_first, QString& date,
                                                 std::optional<PaymentBank>& bank)
{
    const UserMessage no_bank =
        UserMessage::warning(QStringLiteral("Error"), QStringLiteral("Please select a bank account."));
    if (bank_first) {
        if (!bank_account_id || !(bank = load_payment_bank(db, *bank_account_id)))
            return no_bank;
    }
    const std::optional<QString> parsed = parse_date_input(date_text);
    if (!parsed)
        return UserMessage::warning(QStringLiteral("Invalid Date"), kInvalidDateText);
    if (db.is_period_locked(*parsed))
        return UserMessage::warning(QStringLiteral("Period Locked"), payment_period_locked_text);
    if (!bank_first) {
        if (!bank_account_id || !(bank = load_payment_bank(db, *bank_account_id)))
            return no_bank;
    }
    // Without its chart code the payment would post to the ledger from one side only.
    if (bank->coa_code.isEmpty())
        return UserMessage::critical(QStringLiteral("Error"), QStringLiteral("Bank account ") + bank->name +
                                                                  QStringLiteral(" has no chart-of-accounts code, so "
                                                                                 "the payment cannot be posted."));
    date = *parsed;
    return std::nullopt;
}

// The amount leaving the bank, in the bank account's own currency (step rules of the payment's
// bank line): face value when the bank holds the document's currency, else the home-currency
// amount, over the bank currency's rate on the date when that is foreign.
double bank_amount(DatabaseService& db, const PaymentBank& bank, const QString& document_currency, double amount,
                   double home_amount, const QString& date)
{
    if (bank.currency.compare(document_currency, Qt::CaseInsensitive) == 0)
        return round_money(amount);
    if (!is_home_currency(db, bank.currency)) {
        double bank_rate = db.get_exchange_rate_to_default(bank.currency, date).value_or(1.0);
        if (!(bank_rate > 0.0))
            bank_rate = 1.0;
        return round_money(home_amount / bank_rate);
    }
    return round_money(home_amount);
}

struct PaymentRow {
    QString number;
    QVariant bill_id;
    qint64 supplier_id = 0;
    QString date;
    double amount = 0.0;
    QString method;
    QString reference;
    QString currency;
    qint64 bank_account_id = 0;
    double exchange_rate = 1.0;
    QVariant notes;
};

// Thrown when the payment row itself cannot be stored: the page names that failure apart.
struct PaymentRowError : DatabaseError {
    using DatabaseError::DatabaseError;
};

qint64 insert_payment_row(DatabaseService& db, const PaymentRow& row)
{
    try {
        return db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_payments (payment_number, bill_id, supplier_id, payment_date, amount, "
                           "payment_method, reference, currency, bank_account_id, exchange_rate, notes) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {row.number, row.bill_id, row.supplier_id, row.date, row.amount, row.method, row.reference, row.currency,
             row.bank_account_id, row.exchange_rate, row.notes});
    } catch (const std::exception& error) {
        throw PaymentRowError(error_text(error));
    }
}

// The payment journal "PAY-{number}": its lines balanced by the ledger's one rule, the creditors
// and bank lines keeping their figures.
void insert_payment_journal(DatabaseService& db, const QString& date, const QString& payment_number,
                            const QString& description, const QVector<JournalLine>& lines)
{
    write_journal(db, {date, QStringLiteral("PAY-") + payment_number, description, true}, lines);
}

void insert_payment_bank_line(DatabaseService& db, const PaymentBank& bank, const QString& date,
                              const QString& description, double amount_out, const QString& creditors)
{
    const double balance = round_money(sales::bank_line_starting_balance(db, bank.id) - amount_out);
    db.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                              "balance, nominal_code) VALUES (?, ?, ?, ?, ?, ?)"),
               {bank.id, date, description, -amount_out, balance,
                creditors.isEmpty() ? QVariant() : QVariant(creditors)});
    // A payment dated before the account's latest line moves the balances after it.
    banking::_recalculate_balances_for_account(db, bank.id);
}

QString difference_tag(double difference)
{
    if (difference == 0.0)
        return QString();
    return (difference > 0.0 ? QStringLiteral(" [FX Gain: ") : QStringLiteral(" [FX Loss: ")) +
           format_amount(std::fabs(difference)) + QLatin1Char(']');
}

}  // namespace

BillPaymentContext load_bill_payment_context(DatabaseService& db, qint64 bill_id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT b.bill_number, IFNULL(b.supplier_id, 0) AS supplier_id, b.bill_date, "
                       "IFNULL(TRIM(b.currency), '') AS currency, s.name AS supplier_name, "
                       "IFNULL(TRIM(s.currency), '') AS supplier_currency FROM purchase_bills b "
                       "LEFT JOIN suppliers s ON s.id = b.supplier_id WHERE b.id = ?"),
        {bill_id});
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Bill ") + QString::number(bill_id) + QStringLiteral(" not found."));
    const Record& row = rows.first();
    BillPaymentContext bill;
    bill.bill_id = bill_id;
    bill.bill_number = row.value(QStringLiteral("bill_number")).toString();
    bill.supplier_id = row.value(QStringLiteral("supplier_id")).toLongLong();
    bill.supplier_name = row.value(QStringLiteral("supplier_name")).toString();
    bill.bill_date = row.value(QStringLiteral("bill_date")).toString();
    const QString stored_currency = row.value(QStringLiteral("currency")).toString();
    bill.currency = stored_currency;
    if (bill.currency.isEmpty())
        bill.currency = row.value(QStringLiteral("supplier_currency")).toString();
    if (bill.currency.isEmpty())
        bill.currency = QStringLiteral("GBP");
    bill.symbol = currency_symbol(db, bill.currency);
    bill.home_currency = home_currency(db);
    bill.foreign = !is_home_currency(bill.currency, bill.home_currency);
    const BillSettlement figures = load_bill_settlement(db, bill_id);
    bill.total = figures.total;
    bill.open_balance = figures.balance();
    bill.outstanding = std::max(0.0, bill.open_balance);
    bill.bill_rate = bill.foreign ? posted_bill_rate(db, bill_id) : 1.0;
    return bill;
}

std::optional<UserMessage> bill_payment_refusal(const BillPaymentContext& bill)
{
    if (!is_settled_balance(bill.outstanding))
        return std::nullopt;
    return UserMessage::information(QStringLiteral("No Outstanding Balance"),
                                    QStringLiteral("Bill ") + bill.bill_number +
                                        QStringLiteral(" has no outstanding balance."));
}

double proposed_payment_rate(DatabaseService& db, ExchangeRateService* rate_service, const BillPaymentContext& bill,
                             const QDate& date)
{
    if (!bill.foreign)
        return 1.0;
    if (const std::optional<double> stored = db.get_exchange_rate_to_default(bill.currency, date_to_text(date)))
        return *stored;
    if (rate_service) {
        if (const std::optional<double> fetched = rate_service->get_rate_for_transaction(bill.currency, date, true))
            return *fetched;
    }
    return bill.bill_rate;
}

double payment_rate_from_text(const BillPaymentContext& bill, const QString& rate_text)
{
    if (!bill.foreign)
        return bill.bill_rate;
    QString plain = rate_text.trimmed();
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double rate = plain.toDouble(&ok);
    return ok && std::isfinite(rate) && rate > 0.0 ? rate : bill.bill_rate;
}

PaymentFigures payment_figures(const BillPaymentContext& bill, double amount, double payment_rate)
{
    PaymentFigures figures;
    figures.bill_rate = bill.bill_rate;
    figures.payment_rate = bill.foreign ? payment_rate : bill.bill_rate;
    figures.creditors_amount = clearing_amount(bill.open_balance, amount, figures.bill_rate);
    figures.bank_home_amount = round_money(amount * figures.payment_rate);
    figures.difference = round_money(figures.creditors_amount - figures.bank_home_amount);
    if (is_negligible_amount(figures.difference))
        figures.difference = 0.0;
    return figures;
}

PaymentOutcome record_bill_payment(DatabaseService& db, const BillPaymentInput& input)
{
    if (!(input.amount > 0.0))
        return refused(UserMessage::warning(QStringLiteral("Error"),
                                            QStringLiteral("Payment amount must be greater than 0.")));
    QString date;
    std::optional<PaymentBank> bank;
    if (const std::optional<UserMessage> refusal =
            bank_and_date_refusal(db, input.bank_account_id, input.date_text, true, date, bank))
        return refused(*refusal);

    try {
        const BillPaymentContext bill = load_bill_payment_context(db, input.bill_id);
        if (bill.supplier_id == 0)
            return failed(QStringLiteral("Bill is missing supplier information. Cannot record payment."));
        const PaymentFigures figures =
            payment_figures(bill, input.amount, payment_rate_from_text(bill, input.rate_text));
        const QString creditors = find_creditors_account(db);
        QString exchange_account;
        if (figures.difference != 0.0) {
            exchange_account = find_realised_exchange_account(db);
            if (exchange_account.isEmpty())
                return failed(QStringLiteral("Failed to record payment:\nAccount 2044 is missing from the chart of "
                                             "accounts."));
        }

        TransactionScope scope(db);
        PaymentOutcome outcome;
        outcome.payment_number = NumberingHelper::generate_next_number(db, QStringLiteral("payment"));
        outcome.payment_date = date;
        outcome.amount = input.amount;
        outcome.figures = figures;
        const QString& number = outcome.payment_number;
        outcome.payment_id = insert_payment_row(
            db, {number, bill.bill_id, bill.supplier_id, date, input.amount, input.method, input.reference,
                 bill.currency, bank->id, figures.payment_rate, QVariant()});

        if (!creditors.isEmpty()) {
            QVector<JournalLine> lines = {
                {creditors, figures.creditors_amount, 0.0, QStringLiteral("Payment against Bill ") + bill.bill_number,
                 true},
                {bank->coa_code, 0.0, figures.bank_home_amount, QStringLiteral("Payment ") + number, true}};
            if (figures.difference > 0.0)
                lines.append({exchange_account, 0.0, figures.difference, QStringLiteral("FX Gain on Payment ") + number});
            else if (figures.difference < 0.0)
                lines.append(
                    {exchange_account, -figures.difference, 0.0, QStringLiteral("FX Loss on Payment ") + number});
            insert_payment_journal(db, date, number,
                                   QStringLiteral("Payment ") + number + QStringLiteral(" - Bill ") + bill.bill_number,
                                   lines);
            outcome.journal_written = true;
        }

        QString description = QStringLiteral("Payment ") + number + QStringLiteral(" - Bill ") + bill.bill_number;
        if (!input.reference.trimmed().isEmpty())
            description += QStringLiteral(" (Ref: ") + input.reference + QLatin1Char(')');
        description += difference_tag(figures.difference);
        insert_payment_bank_line(db, *bank, date, description,
                                 bank_amount(db, *bank, bill.currency, input.amount, figures.bank_home_amount, date),
                                 creditors);

        const QString amount_text = format_money(input.amount, bill.symbol);
        log_bill_activity(db, bill.bill_id, QStringLiteral("Payment Recorded"),
                          QStringLiteral("Payment ") + number + QStringLiteral(" recorded - Amount: ") + amount_text +
                              QStringLiteral(", Method: ") + input.method + QStringLiteral(", Reference: ") +
                              (input.reference.trimmed().isEmpty() ? QStringLiteral("N/A") : input.reference),
                          input.user_name);
        outcome.status = update_bill_status(db, bill.bill_id, BillStatusRule::Full, date);
        align_bill_clearings(db, bill.bill_id);
        if (outcome.status)
            log_bill_activity(db, bill.bill_id, QStringLiteral("Status Changed"),
                              QStringLiteral("Bill status changed to '") + *outcome.status +
                                  QStringLiteral("' - Payment: ") + number + QStringLiteral(", Amount: ") + amount_text,
                              input.user_name);
        scope.commit();

        outcome.ok = true;
        outcome.success_text =
            QStringLiteral("Payment ") + number + QStringLiteral(" recorded!\nBank transaction created.");
        if (figures.difference != 0.0)
            outcome.success_text += (figures.difference > 0.0 ? QStringLiteral("\n\nFX Gain: ")
                                                               : QStringLiteral("\n\nFX Loss: ")) +
                                    format_money(std::fabs(figures.difference), home_currency_symbol(db));
        return outcome;
    } catch (const PaymentRowError& error) {
        return refused(UserMessage::critical(QStringLiteral("Database Error"),
                                             QStringLiteral("Failed to save payment to database:\n") +
                                                 error_text(error)));
    } catch (const std::exception& error) {
        return failed(QStringLiteral("Failed to record payment:\n") + error_text(error) +
                      QStringLiteral("\n\nPlease check all fields are correct."));
    }
}

SupplierCurrency supplier_payment_currency(DatabaseService& db, qint64 supplier_id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT IFNULL(TRIM(currency), '') AS currency FROM suppliers WHERE id = ?"), {supplier_id});
    QString currency = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("currency")).toString();
    if (currency.isEmpty())
        currency = QStringLiteral("GBP");
    return {currency, currency_symbol(db, currency)};
}

PaymentOutcome record_prepayment(DatabaseService& db, ExchangeRateService* rate_service, const PrepaymentInput& input)
{
    if (!(input.amount > 0.0))
        return refused(UserMessage::warning(QStringLiteral("Error"), QStringLiteral("Amount must be greater than 0")));
    QString date;
    std::optional<PaymentBank> bank;
    if (const std::optional<UserMessage> refusal =
            bank_and_date_refusal(db, input.bank_account_id, input.date_text, false, date, bank))
        return refused(*refusal);

    try {
        const SupplierCurrency currency = supplier_payment_currency(db, input.supplier_id);
        double rate = 1.0;
        if (!is_home_currency(db, currency.currency)) {
            const QDate day = QDate::fromString(date, Qt::ISODate);
            if (const std::optional<double> stored = db.get_exchange_rate_to_default(currency.currency, date))
                rate = *stored;
            else if (const std::optional<double> fetched =
                         rate_service ? rate_service->get_rate_for_transaction(currency.currency, day, true)
                                      : std::nullopt)
                rate = *fetched;
        }
        const double home_amount = round_money(input.amount * rate);
        const QString creditors = find_creditors_account(db);

        TransactionScope scope(db);
        PaymentOutcome outcome;
        outcome.payment_number = NumberingHelper::generate_next_number(db, QStringLiteral("payment"));
        outcome.payment_date = date;
        outcome.amount = input.amount;
        outcome.figures.bill_rate = rate;
        outcome.figures.payment_rate = rate;
        outcome.figures.creditors_amount = home_amount;
        outcome.figures.bank_home_amount = home_amount;
        const QString& number = outcome.payment_number;
        outcome.payment_id = insert_payment_row(
            db, {number, QVariant(), input.supplier_id, date, input.amount, input.method, input.reference,
                 currency.currency, bank->id, rate,
                 input.notes.trimmed().isEmpty() ? QVariant() : QVariant(input.notes)});
        const QString description = QStringLiteral("Payment ") + number + QStringLiteral(" - On Account");
        if (!creditors.isEmpty()) {
            insert_payment_journal(db, date, number, description,
                                   {{creditors, home_amount, 0.0, description, true},
                                    {bank->coa_code, 0.0, home_amount, QStringLiteral("Payment ") + number, true}});
            outcome.journal_written = true;
        }
        QString bank_description = description;
        if (!input.reference.trimmed().isEmpty())
            bank_description += QStringLiteral(" (Ref: ") + input.reference + QLatin1Char(')');
        insert_payment_bank_line(db, *bank, date, bank_description,
                                 bank_amount(db, *bank, currency.currency, input.amount, home_amount, date), creditors);
        scope.commit();

        outcome.ok = true;
        outcome.success_text = QStringLiteral("Prepayment ") + number + QStringLiteral(" recorded!\n\nAmount: ") +
                               format_money(input.amount, currency.symbol);
        return outcome;
    } catch (const std::exception& error) {
        return failed(QStringLiteral("Failed to record payment:\n") + error_text(error));
    }
}

void delete_payment(DatabaseService& db, qint64 payment_id)
{
    const Records rows =
        db.query(QStringLiteral("SELECT payment_number, bill_id FROM purchase_payments WHERE id = ?"), {payment_id});
    if (rows.isEmpty())
        return;
    const QString number = rows.first().value(QStringLiteral("payment_number")).toString();
    const QVariant bill = rows.first().value(QStringLiteral("bill_id"));
    TransactionScope scope(db);
    delete_receipt_payment_journals(db, DocumentNumberKind::Payment, number);
    const QSet<qint64> bank_accounts = delete_bank_lines_naming(db, number);
    db.execute(QStringLiteral("DELETE FROM purchase_payments WHERE id = ?"), {payment_id});
    for (const qint64 account : bank_accounts)
        banking::_recalculate_balances_for_account(db, account);
    if (!bill.isNull() && !db.query(QStringLiteral("SELECT 1 FROM purchase_bills WHERE id = ?"), {bill}).isEmpty()) {
        update_bill_status(db, bill.toLongLong(), BillStatusRule::Full);
        align_bill_clearings(db, bill.toLongLong());
    }
    scope.commit();
}

}  // namespace purchase
