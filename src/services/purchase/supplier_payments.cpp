/*
 * Records supplier payments, either against one bill or on account, and deletes them again. Both
 * ways of paying first go through shared refusals for bank account, date and chart code, then work
 * out home-currency figures, and then write the payment row, the ledger journal and the bank line
 * in one transaction. A bill payment also logs activity and refreshes the bill's status and
 * clearings, which must follow the payment row because they are worked out from what is stored.
 * Outcomes carry either a message for the user or the number, figures and success text.
 */
#include "services/purchase/supplier_payments.h"

#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "ledger/account_lookups.h"
#include "ledger/document_clearing.h"
#include "ledger/numbering.h"
#include "services/purchase/bill_activity.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "services/trade_ledgers/settlement.h"
#include "storage/database.h"
#include "storage/money.h"

#include <cmath>

namespace purchase {

namespace {

const QString kInvalidDateText = QStringLiteral("Please enter a valid date in dd/mm/yyyy format.");

// Leaves everything but the message at its default; only the two recording functions set ok, and
// only after their commit.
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

using trade::SettlementBankAccount;

// The refusals every payment shares once the amount is known: the bank account, the date and
// the bank's chart code. Sets the date as "YYYY-MM-DD" and the bank on success.
std::optional<UserMessage> bank_and_date_refusal(DatabaseService& db, const std::optional<qint64>& bank_account_id,
                                                 const QString& date_text, bool bank_first, QString& date,
                                                 std::optional<SettlementBankAccount>& bank)
{
    const UserMessage no_bank =
        UserMessage::warning(QStringLiteral("Error"), QStringLiteral("Please select a bank account."));
    // The order only decides which message comes first when several things are wrong. With no bank
    // chosen and an unreadable date, a bill payment asks for the bank account and a prepayment
    // complains about the date. The bank is assigned inside the condition, so an account that
    // cannot be loaded is refused like one never picked.
    if (bank_first) {
        if (!bank_account_id || !(bank = trade::load_settlement_bank(db, *bank_account_id)))
            return no_bank;
    }
    const std::optional<QString> parsed = parse_date_input(date_text);
    if (!parsed)
        return UserMessage::warning(QStringLiteral("Invalid Date"), kInvalidDateText);
    if (db.is_period_locked(*parsed))
        return UserMessage::warning(QStringLiteral("Period Locked"), payment_period_locked_text);
    // One of the two bank branches has run by the end of this block, so the bank is set when its
    // chart code is read below.
    if (!bank_first) {
        if (!bank_account_id || !(bank = trade::load_settlement_bank(db, *bank_account_id)))
            return no_bank;
    }
    // Without its chart code the payment would post to the ledger from one side only.
    if (bank->coa_code.isEmpty())
        return UserMessage::critical(QStringLiteral("Error"), QStringLiteral("Bank account ") + bank->name +
                                                                  QStringLiteral(" has no chart-of-accounts code, so "
                                                                                 "the payment cannot be posted."));
    // Written only when nothing was refused; callers must not use the date after a refusal. The
    // bank may already be filled in by then.
    date = *parsed;
    return std::nullopt;
}

void insert_payment_bank_line(DatabaseService& db, const SettlementBankAccount& bank, const QString& date,
                              const QString& description, double amount_out, const QString& creditors)
{
    trade::insert_settlement_bank_line(db, trade::purchase_settlement(), bank.id, date, description, amount_out,
                                       creditors);
}

// Thrown when the payment row itself cannot be stored: the page names that failure apart.
struct PaymentRowError : DatabaseError {
    using DatabaseError::DatabaseError;
};

// Turns whatever the insert throws into the one type that the bill payment catches separately,
// keeping the original text. Errors from the journal, bank line or status steps keep their own
// type and get the general message.
qint64 insert_payment_row(DatabaseService& db, const trade::SettlementRow& row)
{
    try {
        return trade::insert_settlement_row(db, trade::purchase_settlement(), row);
    } catch (const std::exception& error) {
        throw PaymentRowError(error_text(error));
    }
}

}  // namespace

// Throws when the bill does not exist, so callers need a handler. A bill without a supplier loads
// with supplier id 0, which the recording function refuses.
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
    // The bill's own currency wins, then the supplier's, then GBP; a value of blanks was trimmed
    // to empty by the query and counts as missing.
    QString currency = row.value(QStringLiteral("currency")).toString();
    if (currency.isEmpty())
        currency = row.value(QStringLiteral("supplier_currency")).toString();
    if (currency.isEmpty())
        currency = QStringLiteral("GBP");
    // Must come before the rate is chosen below, which depends on the foreign flag.
    trade::set_settlement_currency(db, bill, currency);
    const BillSettlement figures = load_bill_settlement(db, bill_id);
    bill.total = figures.total;
    bill.open_balance = figures.balance();
    // An overpaid bill with an open balance of -5.00 shows 0.00 outstanding, while the open
    // balance keeps its sign for the clearing calculation.
    bill.outstanding = std::max(0.0, bill.open_balance);
    // A foreign bill is cleared at the rate it was posted at, so that the creditors account is
    // relieved of the amount it was given; a home bill needs no conversion.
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

// A home-currency bill returns at once without consulting the rate service. For a foreign one the
// bill's own rate is handed over as the rate to fall back on.
double proposed_payment_rate(DatabaseService& db, ExchangeRateService* rate_service, const BillPaymentContext& bill,
                             const QDate& date)
{
    if (!bill.foreign)
        return 1.0;
    return trade::proposed_settlement_rate(db, rate_service, bill.currency, bill.bill_rate, date);
}

// Text that is no rate falls back to the bill's rate, which makes the payment convert as the bill
// did. For a home-currency bill the text is ignored altogether.
double payment_rate_from_text(const BillPaymentContext& bill, const QString& rate_text)
{
    if (!bill.foreign)
        return bill.bill_rate;
    return trade::read_typed_rate(rate_text).value_or(bill.bill_rate);
}

// Compares what leaves creditors at the bill's rate with what leaves the bank at the payment's
// rate. Paying 100.00 on a bill at 0.80 with a payment rate of 0.85 takes 85.00 from the bank;
// where the clearing amount is 80.00 the difference is -5.00, a loss. A positive difference means
// the debt cost less to settle than it was carried at.
PaymentFigures payment_figures(const BillPaymentContext& bill, double amount, double payment_rate)
{
    PaymentFigures figures;
    figures.bill_rate = bill.bill_rate;
    figures.payment_rate = bill.foreign ? payment_rate : bill.bill_rate;
    figures.creditors_amount = clearing_amount(bill.open_balance, amount, figures.bill_rate);
    figures.bank_home_amount = round_money(amount * figures.payment_rate);
    figures.difference = round_money(figures.creditors_amount - figures.bank_home_amount);
    // Set to exactly zero because the recording function tests for inequality with 0.0; a leftover
    // fraction would make it demand an exchange account for nothing.
    if (is_negligible_amount(figures.difference))
        figures.difference = 0.0;
    return figures;
}

PaymentOutcome record_bill_payment(DatabaseService& db, const BillPaymentInput& input)
{
    // Written as a negated comparison so that a value that is not a number is refused along with
    // zero and negative amounts.
    if (!(input.amount > 0.0))
        return refused(UserMessage::warning(QStringLiteral("Error"),
                                            QStringLiteral("Payment amount must be greater than 0.")));
    QString date;
    std::optional<SettlementBankAccount> bank;
    if (const std::optional<UserMessage> refusal =
            bank_and_date_refusal(db, input.bank_account_id, input.date_text, true, date, bank))
        return refused(*refusal);

    // The lookups and refusals up to the transaction only read, so returning from them leaves
    // nothing to undo.
    try {
        const BillPaymentContext bill = load_bill_payment_context(db, input.bill_id);
        if (bill.supplier_id == 0)
            return failed(QStringLiteral("Bill is missing supplier information. Cannot record payment."));
        const PaymentFigures figures =
            payment_figures(bill, input.amount, payment_rate_from_text(bill, input.rate_text));
        // May be empty when the chart has no such account; the payment and its bank line are then
        // still recorded, but without a journal.
        const QString creditors = find_creditors_account(db);
        QString exchange_account;
        // The exchange account is required only when there is a difference to post to it, so a
        // chart without it can still take payments at the bill's own rate.
        if (figures.difference != 0.0) {
            exchange_account = find_realised_exchange_account(db);
            if (exchange_account.isEmpty())
                return failed(QStringLiteral("Failed to record payment:\nAccount 2044 is missing from the chart of "
                                             "accounts."));
        }

        // From the number to the last activity entry all writes share this scope; an exception on
        // the way leaves it uncommitted and none of them stays.
        TransactionScope scope(db);
        PaymentOutcome outcome;
        outcome.payment_number = NumberingHelper::generate_next_number(db, QStringLiteral("payment"));
        outcome.payment_date = date;
        outcome.amount = input.amount;
        outcome.figures = figures;
        const QString& number = outcome.payment_number;
        // The values are given by position, so their order matters. The last one is the notes,
        // which a bill payment does not have.
        outcome.payment_id = insert_payment_row(
            db, {number, bill.bill_id, bill.supplier_id, date, input.amount, input.method, input.reference,
                 bill.currency, bank->id, figures.payment_rate, QVariant()});

        // Bank and creditors amounts differ by the exchange difference, which the exchange account
        // takes up: 85.00 from the bank against 80.00 of creditors leaves 5.00 for it. That
        // account is empty when the two agree.
        if (!creditors.isEmpty()) {
            trade::write_settlement_journal(db, trade::purchase_settlement(),
                                            {date, number, bill.bill_number, bank->coa_code, creditors,
                                             exchange_account, figures.bank_home_amount, figures.creditors_amount});
            // Tells the caller whether the ledger was posted, since a payment can succeed without
            // it.
            outcome.journal_written = true;
        }

        QString description = QStringLiteral("Payment ") + number + QStringLiteral(" - Bill ") + bill.bill_number;
        if (!input.reference.trimmed().isEmpty())
            description += QStringLiteral(" (Ref: ") + input.reference + QLatin1Char(')');
        description += trade::exchange_difference_tag(figures.difference);
        // The bank line is kept in the bank account's currency, which may be neither the bill's
        // nor the home currency, so both amounts are passed with the two currencies and the date.
        insert_payment_bank_line(
            db, *bank, date, description,
            trade::settlement_bank_amount(db, bank->currency, bill.currency, input.amount, figures.bank_home_amount, date),
            creditors);

        const QString amount_text = format_money(input.amount, bill.symbol);
        log_bill_activity(db, bill.bill_id, QStringLiteral("Payment Recorded"),
                          QStringLiteral("Payment ") + number + QStringLiteral(" recorded - Amount: ") + amount_text +
                              QStringLiteral(", Method: ") + input.method + QStringLiteral(", Reference: ") +
                              (input.reference.trimmed().isEmpty() ? QStringLiteral("N/A") : input.reference),
                          input.user_name);
        // Run after the payment row is stored so that the new payment counts towards the status. A
        // value comes back only when there is a status to report, and the second activity entry
        // depends on it. The clearings are aligned before the commit, so they cannot be left
        // behind the payment.
        outcome.status = update_bill_status(db, bill.bill_id, BillStatusRule::Full, date);
        align_bill_clearings(db, bill.bill_id);
        if (outcome.status)
            log_bill_activity(db, bill.bill_id, QStringLiteral("Status Changed"),
                              QStringLiteral("Bill status changed to '") + *outcome.status +
                                  QStringLiteral("' - Payment: ") + number + QStringLiteral(", Amount: ") + amount_text,
                              input.user_name);
        scope.commit();

        // Set only after the commit: if the commit throws, the handlers below build a fresh
        // outcome without the number and id of a payment that was not kept.
        outcome.ok = true;
        outcome.success_text =
            trade::settlement_success_text(db, trade::purchase_settlement(), number, figures.difference);
        // The handler for the payment row must stand before the general one, which would otherwise
        // take its errors too.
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

// Used where no bill gives a currency. A supplier that is gone and one with a blank currency both
// end up with GBP.
SupplierCurrency supplier_payment_currency(DatabaseService& db, qint64 supplier_id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT IFNULL(TRIM(currency), '') AS currency FROM suppliers WHERE id = ?"), {supplier_id});
    QString currency = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("currency")).toString();
    if (currency.isEmpty())
        currency = QStringLiteral("GBP");
    return {currency, currency_symbol(db, currency)};
}

// Money paid before or without a bill: there is no balance to clear, no status to refresh and no
// bill activity to log. Bank and creditors move by the same home amount, so no exchange difference
// arises here.
PaymentOutcome record_prepayment(DatabaseService& db, ExchangeRateService* rate_service, const PrepaymentInput& input)
{
    if (!(input.amount > 0.0))
        return refused(UserMessage::warning(QStringLiteral("Error"), QStringLiteral("Amount must be greater than 0")));
    QString date;
    std::optional<SettlementBankAccount> bank;
    if (const std::optional<UserMessage> refusal =
            bank_and_date_refusal(db, input.bank_account_id, input.date_text, false, date, bank))
        return refused(*refusal);

    try {
        const SupplierCurrency currency = supplier_payment_currency(db, input.supplier_id);
        // Stored, else fetched, else taken at par.
        const double rate = is_home_currency(db, currency.currency)
                                ? 1.0
                                : trade::proposed_settlement_rate(db, rate_service, currency.currency, 1.0,
                                                                  QDate::fromString(date, Qt::ISODate));
        // One rounded figure serves both sides of the journal, which keeps it balanced: 200.00 at
        // 0.85 gives 170.00 for the bank and 170.00 for creditors.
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
        // The null in second place is the bill id and marks the payment as on account. Notes of
        // blanks only are stored as null.
        outcome.payment_id = insert_payment_row(
            db, {number, QVariant(), input.supplier_id, date, input.amount, input.method, input.reference,
                 currency.currency, bank->id, rate,
                 input.notes.trimmed().isEmpty() ? QVariant() : QVariant(input.notes)});
        const QString description = QStringLiteral("Payment ") + number + QStringLiteral(" - On Account");
        // The empty texts stand for the bill number and the exchange account, neither of which
        // applies to a payment on account.
        if (!creditors.isEmpty()) {
            trade::write_settlement_journal(db, trade::purchase_settlement(),
                                            {date, number, QString(), bank->coa_code, creditors, QString(), home_amount,
                                             home_amount});
            outcome.journal_written = true;
        }
        QString bank_description = description;
        if (!input.reference.trimmed().isEmpty())
            bank_description += QStringLiteral(" (Ref: ") + input.reference + QLatin1Char(')');
        insert_payment_bank_line(
            db, *bank, date, bank_description,
            trade::settlement_bank_amount(db, bank->currency, currency.currency, input.amount, home_amount, date),
            creditors);
        // The outcome is marked as successful only once this has gone through. A failure at any
        // earlier step, the payment row included, gets the one general message.
        scope.commit();

        outcome.ok = true;
        outcome.success_text = QStringLiteral("Prepayment ") + number + QStringLiteral(" recorded!\n\nAmount: ") +
                               format_money(input.amount, currency.symbol);
        return outcome;
    } catch (const std::exception& error) {
        return failed(QStringLiteral("Failed to record payment:\n") + error_text(error));
    }
}

// The shared code removes the payment and calls back with the bill it belonged to. The callback
// repeats the closing steps of recording, status first and clearings second, so that the bill
// reflects the payments still stored.
void delete_payment(DatabaseService& db, qint64 payment_id)
{
    trade::delete_settlement(db, trade::purchase_settlement(), payment_id, [&db](qint64 bill_id) {
        update_bill_status(db, bill_id, BillStatusRule::Full);
        align_bill_clearings(db, bill_id);
    });
}

}  // namespace purchase
