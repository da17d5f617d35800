/*
 * Records, prepares and deletes customer receipts. A bulk receipt passes through
 * `check_bulk_receipt`, takes its balances from `outstanding_invoices`, is shared out by
 * `distribute_receipt`, and ends in `record_bulk_receipt`, which reads each share back from text
 * and writes it in its own transaction. The on-account and general receipts make their checks
 * before opening a transaction, so a refusal leaves nothing written. Refusals travel as
 * `UserMessage` values, while the bulk run also turns exceptions into one failure text per
 * invoice. `delete_receipt` does not call `receipt_deletion_refusal`, so a caller asks that first.
 */
#include "services/sales/customer_receipts.h"

#include "services/sales/invoice_entry.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_status.h"
#include "ledger/account_lookups.h"
#include "ledger/document_clearing.h"
#include "storage/database.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "storage/money.h"
#include "ledger/numbering.h"

#include <cmath>
#include <QRegularExpression>

namespace sales {

namespace {

const QString kInvalidDateText = QStringLiteral("Please enter a valid date in dd/mm/yyyy format.");
const QString kInvalidAmountText = QStringLiteral("Please enter a valid amount greater than zero.");

// `ok` keeps its default of false, which is how callers tell a refusal from a written receipt; id,
// number and amount stay at their defaults too.
ReceiptWriteResult refused(const QString& title, const QString& text)
{
    ReceiptWriteResult result;
    result.refusal = UserMessage::warning(title, text);
    return result;
}

// The date as "YYYY-MM-DD", or the refusal of an unreadable or closed date.
std::optional<UserMessage> receipt_date_refusal(DatabaseService& db, const QString& date_text, QString& date)
{
    const std::optional<QString> parsed = parse_date_input(date_text);
    if (!parsed)
        return UserMessage::warning(QStringLiteral("Invalid Date"), kInvalidDateText);
    // The lock is tested on the parsed date, not the typed text. `date` is assigned only after
    // both checks pass, so a refusal leaves the caller's string as it was.
    if (db.is_period_locked(*parsed))
        return UserMessage::warning(period_locked_title, receipt_period_locked_text);
    date = *parsed;
    return std::nullopt;
}

// Shared by the on-account and the general receipt. A null `invoice_id` stores a receipt tied to
// no invoice. The `std::nullopt` sits where `record_one_receipt` passes its receipt rate, so rows
// written here are given no rate.
qint64 insert_receipt(DatabaseService& db, const QString& number, const QVariant& invoice_id, qint64 customer_id,
                      const QString& date, double amount, const QString& method, const QString& reference,
                      const QString& currency, qint64 bank_account_id, const QVariant& notes)
{
    return trade::insert_settlement_row(db, trade::sales_settlement(),
                                        {number, invoice_id, customer_id, date, amount, method, reference, currency,
                                         bank_account_id, std::nullopt, notes});
}

// One invoice of a bulk receipt, in the caller's transaction; throws with the reason. Each share
// gets the single receipt's journal, so that it clears debtors at the invoice's posting rate by
// what it takes off the invoice's balance and books the difference, whatever rate is typed later
// for its day; its bank line is then the receipt's own, which the ledger does not count twice.
void record_one_receipt(DatabaseService& db, const QString& receipt_date, const ReceiptBankAccount& bank,
                        const QString& debtors, qint64 invoice_id, double amount)
{
    const QString& bank_code = bank.coa_code;
    const Record invoice = load_invoice_row(db, invoice_id);
    const QString number = invoice.value(QStringLiteral("invoice_number")).toString();
    // A blank currency on the invoice counts as the home currency, both for the comparison with
    // the bank account and for the rates below.
    QString currency = invoice.value(QStringLiteral("currency")).toString().trimmed();
    if (currency.isEmpty())
        currency = home_currency(db);
    // The same `amount` goes unconverted onto the receipt row and the bank line, so the invoice
    // and the bank account must share a currency. Case is ignored: "eur" matches "EUR".
    if (currency.compare(bank.currency, Qt::CaseInsensitive) != 0)
        throw PostingError(QStringLiteral("The invoice is in ") + currency + QStringLiteral(" and the bank account ") +
                           bank.name + QStringLiteral(" in ") + bank.currency +
                           QStringLiteral("; no receipt was recorded for it."));
    // Asked again for each allocation, because the list given to `check_bulk_receipt` is separate
    // from the allocations. The refusal becomes an exception so that the caller's transaction is
    // left without a commit.
    if (const std::optional<UserMessage> refusal = receipt_before_invoice_refusal(db, invoice_id, receipt_date))
        throw PostingError(refusal->text);

    // The invoice has to stand in debtors before a receipt can clear it there, so this comes ahead
    // of the settlement journal.
    post_invoice_before_clearing(db, invoice_id);
    const double posting_rate = posted_invoice_rate(db, invoice);
    const bool foreign = !is_home_currency(db, currency);
    // Without a rate for the receipt's day the invoice's posting rate is used, so the bank and
    // debtors sides are then worked at the same rate. The home currency needs no lookup.
    const double receipt_rate =
        foreign ? db.get_exchange_rate_to_default(currency, receipt_date).value_or(posting_rate) : 1.0;
    const QString receipt_number = NumberingHelper::generate_next_number(db, QStringLiteral("receipt"));
    // The row goes in before the settlement is loaded below; the clearing calculation relies on
    // that order.
    trade::insert_settlement_row(db, trade::sales_settlement(),
                                 {receipt_number, invoice_id, invoice.value(QStringLiteral("customer_id")),
                                  receipt_date, amount, QStringLiteral("Bank Transfer"), QVariant(), currency, bank.id,
                                  receipt_rate, QVariant()});
    // The journal needs both accounts. When either is blank it is left out, while the receipt row,
    // bank line and status update still go ahead.
    if (!debtors.isEmpty() && !bank_code.isEmpty()) {
        // What the bank gained in home currency: 100.00 received at a rate of 0.85 gives 85.00.
        const double bank_home = round_money(amount * receipt_rate);
        // The balance read here already has this receipt taken off, so `amount` is added back to
        // get the balance it was paid against. With 100.00 owed and 40.00 received, `balance()`
        // gives 60.00 and the sum is 100.00 again. Moving the insert below this line would make
        // that sum too high by the receipt.
        const double cleared = clearing_amount(load_invoice_settlement(db, invoice_id).balance() + amount, amount,
                                               posting_rate);
        QString exchange;
        // The exchange account is looked up only when the two sides differ, for example 85.00 at
        // the bank against 80.00 cleared. Receipts without a difference go through even if that
        // account does not exist; with one, the exception stops this invoice's receipt.
        if (!same_money(bank_home, cleared)) {
            exchange = find_realised_exchange_account(db);
            if (exchange.isEmpty())
                throw PostingError(QStringLiteral("Account 2044 is missing from the chart of accounts."));
        }
        trade::write_settlement_journal(db, trade::sales_settlement(),
                                        {receipt_date, receipt_number, number, bank_code, debtors, exchange, bank_home,
                                         cleared});
    }
    trade::insert_settlement_bank_line(db, trade::sales_settlement(), bank.id, receipt_date,
                                       QStringLiteral("Receipt ") + receipt_number + QStringLiteral(" - Invoice ") + number,
                                       amount, debtors);
    // Status and clearings come last, once the receipt row, journal and bank line are in place, so
    // both are worked out with this receipt included.
    update_invoice_status(db, invoice_id, InvoiceStatusRule::Full, receipt_date);
    align_invoice_clearings(db, invoice_id);
}

}  // namespace

std::optional<UserMessage> receipt_before_invoice_refusal(DatabaseService& db, qint64 invoice_id,
                                                          const QString& receipt_date)
{
    const Records rows = db.query(QStringLiteral("SELECT invoice_number, IFNULL(invoice_date, '') AS invoice_date "
                                                 "FROM sales_invoices WHERE id = ?"),
                                  {invoice_id});
    // An unknown invoice gives no refusal here; this function judges only dates.
    if (rows.isEmpty())
        return std::nullopt;
    const QString invoice_date = rows.first().value(QStringLiteral("invoice_date")).toString();
    // The dates are compared as text, which gives the right order only because both are in
    // "YYYY-MM-DD" form. A receipt on the invoice's own day is allowed, and an invoice without a
    // date sets no limit.
    if (invoice_date.isEmpty() || receipt_date >= invoice_date)
        return std::nullopt;
    return UserMessage::warning(QStringLiteral("Invalid Date"),
                                QStringLiteral("The receipt date cannot be before the date of invoice ") +
                                    rows.first().value(QStringLiteral("invoice_number")).toString() +
                                    QStringLiteral(" (") + format_date_for_display(invoice_date) + QStringLiteral(")."));
}

// Looks up each id separately, which keeps the caller's order; an id given twice is listed twice.
QVector<OutstandingInvoice> outstanding_invoices(DatabaseService& db, const QVector<qint64>& invoice_ids)
{
    QVector<OutstandingInvoice> invoices;
    const QString home = home_currency(db);
    for (const qint64 id : invoice_ids) {
        // The left join keeps an invoice whose customer row is missing; its name and code are then
        // empty.
        const Records rows = db.query(
            QStringLiteral("SELECT i.invoice_number, i.currency, c.name, c.code, c.currency AS customer_currency "
                           "FROM sales_invoices i LEFT JOIN customers c ON c.id = i.customer_id WHERE i.id = ?"),
            {id});
        if (rows.isEmpty())
            continue;
        const Record& row = rows.first();
        const InvoiceSettlement figures = load_invoice_settlement(db, id);
        if (is_settled_balance(figures.balance()))
            continue;
        // The currency is taken from the invoice, then from the customer, then from the home
        // currency, so the entry has one even when both records leave it blank.
        QString currency = row.value(QStringLiteral("currency")).toString().trimmed();
        if (currency.isEmpty())
            currency = row.value(QStringLiteral("customer_currency")).toString().trimmed();
        invoices.append({id, row.value(QStringLiteral("invoice_number")).toString(),
                         row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("code")).toString(),
                         currency.isEmpty() ? home : currency, figures.total, figures.received, figures.credited,
                         figures.balance()});
    }
    return invoices;
}

// The result has one amount per balance in the same order, so a caller can match them by index,
// even when everything is zero.
QVector<double> distribute_receipt(double total, const QVector<double>& balances)
{
    QVector<double> amounts(balances.size(), 0.0);
    double sum = 0.0;
    for (const double balance : balances)
        sum += balance;
    // A sum of zero would be divided by below, so it returns the zero amounts early.
    if (total <= 0.0 || sum <= 0.0)
        return amounts;
    // With balances 50 and 150, a total of 100 gives 25 and 75. A total of 300 would give 75 and
    // 225, so the cap brings them down to 50 and 150. Rounding is done per share: 10 over three
    // balances of 10 gives 3.33 each, 9.99 in all.
    for (int i = 0; i < balances.size(); ++i)
        amounts[i] = round_money(std::min(balances.at(i), total * (balances.at(i) / sum)));
    return amounts;
}

double receipt_excess(double total, const QVector<double>& balances)
{
    double sum = 0.0;
    for (const double balance : balances)
        sum += balance;
    // With balances adding up to 200, a total of 300 leaves 100, while a total of 150 gives -50
    // and is returned as 0. Rounding before the test keeps a tiny floating-point surplus from
    // showing as an excess.
    const double excess = round_money(total - sum);
    return excess > 0.0 ? excess : 0.0;
}

std::optional<double> read_receipt_amount(const QString& text)
{
    // The signs are removed wherever they stand, not only at the front, and a comma is never read
    // as a decimal point: "1,234.50" becomes 1234.5 and "1,5" becomes 15. The pattern is static so
    // that it is built once.
    static const QRegularExpression noise(QStringLiteral("[£$€¥,\\s]"));
    QString plain = text;
    plain.remove(noise);
    // Blank is 0 and not "no number", so `record_bulk_receipt` passes over an empty cell instead
    // of reporting it as a failure.
    if (plain.isEmpty())
        return 0.0;
    bool ok = false;
    const double amount = plain.toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return std::nullopt;
    return amount;
}

std::optional<UserMessage> check_bulk_receipt(DatabaseService& db, const BulkReceiptInput& input)
{
    // The parsed date is used for the checks and not handed back. `record_bulk_receipt` takes the
    // "YYYY-MM-DD" form, so the caller has to convert the typed text itself.
    const std::optional<QString> date = parse_date_input(input.receipt_date);
    if (!date)
        return UserMessage::warning(QStringLiteral("Invalid Date"), kInvalidDateText);
    if (!input.bank_account_id)
        return UserMessage::warning(QStringLiteral("Bank Account Required"),
                                    QStringLiteral("Please select a bank account."));
    // Written as a negated comparison so that a NaN total, which compares false with everything,
    // is refused as well.
    if (!(input.total > 0.0))
        return UserMessage::warning(QStringLiteral("Invalid Amount"),
                                    QStringLiteral("Total amount must be greater than 0."));
    if (db.is_period_locked(*date))
        return UserMessage::warning(period_locked_title, receipt_period_locked_text);
    // Stops at the first invoice dated after the receipt, so the user sees one message even if
    // several are affected.
    for (const qint64 invoice_id : input.invoice_ids) {
        if (std::optional<UserMessage> refusal = receipt_before_invoice_refusal(db, invoice_id, *date))
            return refusal;
    }
    return std::nullopt;
}

BulkReceiptResult record_bulk_receipt(DatabaseService& db, const QString& receipt_date, qint64 bank_account_id,
                                      const QVector<ReceiptAllocation>& allocations)
{
    BulkReceiptResult result;
    // The bank and debtors accounts are loaded once for the whole run. A missing bank account
    // throws before any receipt is written, unlike the errors inside the loop, which cost only
    // their own invoice.
    const std::optional<ReceiptBankAccount> bank = trade::load_settlement_bank(db, bank_account_id);
    if (!bank)
        throw DatabaseError(QStringLiteral("Bank account ") + QString::number(bank_account_id) +
                            QStringLiteral(" not found."));
    const QString debtors = find_debtors_account(db);

    for (const ReceiptAllocation& allocation : allocations) {
        const std::optional<double> amount = read_receipt_amount(allocation.amount_text);
        // Blank, zero and negative amounts are skipped without being counted or reported. Text
        // that is no number has no value to compare and goes on into the `try`.
        if (amount && *amount <= 0.0)
            continue;
        try {
            // Thrown inside the `try` so that an unreadable cell ends up in `failures` like any
            // posting error, and the next allocation is still handled.
            if (!amount)
                throw PostingError(QStringLiteral("The amount \"") + allocation.amount_text +
                                   QStringLiteral("\" is not a number."));
            // One scope per allocation keeps the receipts independent. An exception leaves this
            // block before `commit`, and `recorded` goes up only after the commit has succeeded.
            TransactionScope scope(db);
            record_one_receipt(db, receipt_date, *bank, debtors, allocation.invoice_id, *amount);
            scope.commit();
            ++result.recorded;
        } catch (const std::exception& error) {
            // The id stands in for the invoice number until the lookup succeeds. A database error
            // in that lookup is swallowed, so the original reason is still reported and the loop
            // carries on.
            QString number = QString::number(allocation.invoice_id);
            try {
                const Records rows = db.query(QStringLiteral("SELECT invoice_number FROM sales_invoices WHERE id = ?"),
                                              {allocation.invoice_id});
                if (!rows.isEmpty())
                    number = rows.first().value(QStringLiteral("invoice_number")).toString();
            } catch (const DatabaseError&) {
            }
            result.failures << QStringLiteral("Failed to record receipt for invoice ") + number +
                                   QStringLiteral(":\n") + error_text(error);
        }
    }
    return result;
}

ReceiptWriteResult record_payment_on_account(DatabaseService& db, const PaymentOnAccountInput& input)
{
    QString amount_text = input.amount_text;
    // Only commas are removed here, unlike in `read_receipt_amount`, so "1,250.00" is accepted but
    // "£50" is refused. Empty text fails the conversion and is refused too.
    amount_text.remove(QLatin1Char(','));
    bool ok = false;
    const double amount = amount_text.trimmed().toDouble(&ok);
    if (!ok || !(amount > 0.0) || !std::isfinite(amount))
        return refused(QStringLiteral("Invalid Amount"), kInvalidAmountText);
    QString date;
    if (const std::optional<UserMessage> refusal = receipt_date_refusal(db, input.date_text, date))
        return refused(refusal->title, refusal->text);

    // An id that matches no account is answered in the same way as no selection.
    const std::optional<trade::SettlementBankAccount> bank = trade::load_settlement_bank(db, input.bank_account_id);
    if (!bank)
        return refused(QStringLiteral("Error"), QStringLiteral("Please select a bank account."));
    const QString& bank_code = bank->coa_code;
    // Without its chart code the money would reach the ledger from one side only.
    if (bank_code.isEmpty())
        return refused(QStringLiteral("Error"), QStringLiteral("Bank account ") + bank->name +
                                                    QStringLiteral(" has no chart-of-accounts code, so the payment "
                                                                   "cannot be posted."));
    const QString home = home_currency(db);
    const QString& bank_currency = bank->currency;
    const QString debtors = find_debtors_account(db);

    // Money on account, in the home currency: the bank line and its journal (Dr bank, Cr debtors).
    ReceiptWriteResult result;
    // Every refusal lies above this line. From here on failures are exceptions, and the number,
    // receipt row, journal and bank line are written within one transaction.
    TransactionScope scope(db);
    result.receipt_number = NumberingHelper::generate_next_number(db, QStringLiteral("receipt"));
    const QString& number = result.receipt_number;
    result.receipt_id = insert_receipt(db, number, QVariant(), input.customer_id, date, amount, input.method,
                                       input.reference, home, input.bank_account_id, input.notes);
    // The receipt is in home currency, so the bank and debtors sides get the same figure. No
    // exchange difference can arise, which is why the journal's exchange account is passed empty,
    // as is its invoice number.
    const double home_amount = round_money(amount);
    if (!debtors.isEmpty())
        trade::write_settlement_journal(db, trade::sales_settlement(),
                                        {date, number, QString(), bank_code, debtors, QString(), home_amount, home_amount});
    QString description = QStringLiteral("Receipt ") + number + QStringLiteral(" - On Account");
    // A reference of blanks only adds nothing; otherwise the line reads like "Receipt 12 - On
    // Account (Ref: ABC)".
    if (!input.reference.trimmed().isEmpty())
        description += QStringLiteral(" (Ref: ") + input.reference + QLatin1Char(')');
    // The bank account may be held in another currency than home, so its line takes an amount
    // worked out from both currencies, while the receipt row and the journal stay in home
    // currency.
    trade::insert_settlement_bank_line(db, trade::sales_settlement(), input.bank_account_id, date, description,
                                       trade::settlement_bank_amount(db, bank_currency, home, amount, home_amount, date),
                                       debtors);
    scope.commit();
    // Set only after the commit, so `ok` means that the rows are stored.
    result.ok = true;
    result.amount = amount;
    return result;
}

ReceiptWriteResult add_receipt(DatabaseService& db, const GeneralReceiptInput& input)
{
    // This check and the next one make it valid to dereference both optionals when the row is
    // inserted.
    if (!input.customer_id)
        return refused(QStringLiteral("Error"), QStringLiteral("Please select a customer"));
    if (!input.bank_account_id)
        return refused(QStringLiteral("Error"), QStringLiteral("Please select a bank account."));
    QString date;
    if (const std::optional<UserMessage> refusal = receipt_date_refusal(db, input.date_text, date))
        return refused(refusal->title, refusal->text);
    if (!(input.amount > 0.0))
        return refused(QStringLiteral("Invalid Amount"), kInvalidAmountText);

    ReceiptWriteResult result;
    TransactionScope scope(db);
    result.receipt_number = NumberingHelper::generate_next_number(db, QStringLiteral("receipt"));
    // Unlike `record_payment_on_account`, this function makes no call to write a settlement
    // journal or a bank line; the receipt row is its only insert.
    result.receipt_id = insert_receipt(db, result.receipt_number,
                                       input.invoice_id ? QVariant(*input.invoice_id) : QVariant(), *input.customer_id,
                                       date, input.amount, input.method, input.reference, home_currency(db),
                                       *input.bank_account_id, QVariant());
    // Follows the insert so that the status is set with the new receipt in place. Without an
    // invoice there is no status to change.
    if (input.invoice_id)
        update_invoice_status(db, *input.invoice_id, InvoiceStatusRule::Full, date);
    scope.commit();
    result.ok = true;
    result.amount = input.amount;
    return result;
}

Records receivable_invoices_of(DatabaseService& db, qint64 customer_id)
{
    // `IFNULL` keeps invoices without a status in the list, since in SQL a comparison of NULL with
    // 'Paid' is not true and would drop them. The id settles the order of invoices that share a
    // date.
    return db.query(QStringLiteral("SELECT id, invoice_number, invoice_date, total FROM sales_invoices "
                                   "WHERE customer_id = ? AND IFNULL(status, '') <> 'Paid' "
                                   "ORDER BY invoice_date DESC, id DESC"),
                    {customer_id});
}

std::optional<UserMessage> receipt_deletion_refusal(DatabaseService& db, qint64 receipt_id)
{
    const Records rows =
        db.query(QStringLiteral("SELECT receipt_date FROM sales_receipts WHERE id = ?"), {receipt_id});
    // A receipt that does not exist is not refused here; `delete_receipt` then returns with
    // `deleted` still false.
    if (rows.isEmpty())
        return std::nullopt;
    const QString date = rows.first().value(QStringLiteral("receipt_date")).toString();
    if (!date.isEmpty() && db.is_period_locked(date))
        return UserMessage::warning(period_locked_title, receipt_period_locked_text);
    return std::nullopt;
}

ReceiptDeletion delete_receipt(DatabaseService& db, qint64 receipt_id)
{
    ReceiptDeletion deletion;
    // Read before the deletion, because the activity text below needs these values once the row is
    // gone. The left joins still find the receipt when its customer or currency row is missing.
    const Records rows = db.query(
        QStringLiteral("SELECT r.receipt_number, r.invoice_id, r.amount, r.currency, c.code, c.name, cur.symbol "
                       "FROM sales_receipts r LEFT JOIN customers c ON c.id = r.customer_id "
                       "LEFT JOIN currencies cur ON cur.code = r.currency WHERE r.id = ?"),
        {receipt_id});
    if (rows.isEmpty())
        return deletion;
    const Record& receipt = rows.first();
    // The callback repeats the last two steps of `record_one_receipt` for the invoice the receipt
    // had paid: first its status, then its clearings. Leaving it out would keep the invoice as it
    // stood with the receipt counted.
    const trade::SettlementDeletion deleted =
        trade::delete_settlement(db, trade::sales_settlement(), receipt_id, [&db](qint64 invoice_id) {
            update_invoice_status(db, invoice_id, InvoiceStatusRule::Full);
            align_invoice_clearings(db, invoice_id);
        });
    deletion.invoice_id = deleted.document_id;
    deletion.deleted = true;

    QString currency = receipt.value(QStringLiteral("currency")).toString().trimmed();
    if (currency.isEmpty())
        currency = home_currency(db);
    const QString code = receipt.value(QStringLiteral("code")).toString();
    const QString name = receipt.value(QStringLiteral("name")).toString();
    // The name decides: without one the text is "Unknown" even if there is a code. With both it
    // reads "code - name".
    const QString customer = name.isEmpty() ? QStringLiteral("Unknown")
                             : code.isEmpty() ? name
                                              : code + QStringLiteral(" - ") + name;
    deletion.activity_description = QStringLiteral("Receipt deleted - Amount: ") +
                                    format_money(receipt.value(QStringLiteral("amount")).toDouble(),
                                                 receipt.value(QStringLiteral("symbol")).toString()) +
                                    QStringLiteral(" (") + currency + QStringLiteral("), Customer: ") + customer;
    return deletion;
}

}  // namespace sales
