/*
 * Records money received on a sales invoice and keeps the ledger, the bank and the invoice's
 * status in step with it. The form loader supplies the currency, balance and posting rate, both
 * for showing and for the recording itself. Recording first makes its checks, and each refusal is
 * returned as a message before the transaction opens. The writes then run in a fixed order: the
 * invoice's own journal if it has none, the receipt, its journal, the bank line, and last the
 * status and clearings. A missing invoice or bank account is an exception, not a refusal.
 */
#include "services/sales/invoice_receipt.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/rounding.h"
#include "ledger/account_lookups.h"
#include "ledger/document_clearing.h"
#include "ledger/numbering.h"
#include "services/sales/customer_receipts.h"
#include "services/trade_ledgers/settlement.h"
#include "services/sales/invoice_entry.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"
#include "storage/money.h"

#include <cmath>

namespace sales {

namespace {

InvoiceReceiptResult refused(const QString& title, const QString& text)
{
    InvoiceReceiptResult result;
    result.refusal = UserMessage::warning(title, text);
    return result;
}

// Four decimals always, so 1.25 reads "1.2500" in the bank line.
QString rate_text(double rate) { return QString::number(rate, 'f', 4); }

// What was typed, checked before anything is read from the invoice.
std::optional<InvoiceReceiptResult> typed_input_refusal(DatabaseService& db, const InvoiceReceiptInput& input,
                                                        const std::optional<QString>& receipt_date)
{
    // The first check that fails is the one told. The date must be tested before the period check,
    // which reads its value.
    if (!input.bank_account_id)
        return refused(QStringLiteral("Error"), QStringLiteral("Please select a bank account."));
    if (!receipt_date)
        return refused(QStringLiteral("Invalid Date"), QStringLiteral("Please enter a valid date in dd/mm/yyyy format."));
    // Written as "not greater than zero" so that NaN is refused too, since comparing it gives
    // false. The second test refuses infinity.
    if (!(input.amount > 0.0) || !std::isfinite(input.amount))
        return refused(QStringLiteral("Invalid Amount"), QStringLiteral("Please enter a valid amount greater than zero."));
    if (db.is_period_locked(*receipt_date))
        return refused(period_locked_title, receipt_period_locked_text);
    return std::nullopt;
}

Record load_receipt_bank(DatabaseService& db, qint64 bank_account_id)
{
    const Records banks = db.query(
        QStringLiteral("SELECT name, account_number, currency, IFNULL(coa_code, '') AS coa_code FROM bank_accounts "
                       "WHERE id = ?"),
        {bank_account_id});
    // The id comes from a choice already made, so a missing row is raised as an error and not
    // returned as a message to correct the input.
    if (banks.isEmpty())
        throw DatabaseError(QStringLiteral("Bank account ") + QString::number(bank_account_id) +
                            QStringLiteral(" not found."));
    return banks.first();
}

QString bank_line_description(const InvoiceReceiptForm& form, const InvoiceReceiptInput& input, const QString& number,
                              double difference, double receipt_rate)
{
    // For a foreign invoice without an exchange difference this reads like "Receipt 12 - Invoice
    // 34 (Ref: abc) [Rate: 1.2500]". The difference tag, when there is one, stands between the
    // reference and the rate.
    QString description = QStringLiteral("Receipt ") + number + QStringLiteral(" - Invoice ") + form.invoice_number;
    if (!input.reference.isEmpty())
        description += QStringLiteral(" (Ref: ") + input.reference + QLatin1Char(')');
    description += trade::exchange_difference_tag(difference);
    if (form.foreign)
        description += QStringLiteral(" [Rate: ") + rate_text(receipt_rate) + QLatin1Char(']');
    return description;
}

QString no_bank_code_text(const Record& bank)
{
    return QStringLiteral("Bank account ") + bank.value(QStringLiteral("name")).toString() +
           QStringLiteral(" has no chart-of-accounts code, so the receipt cannot be posted.");
}

// The invoice is in the ledger before the money that clears it.
void post_invoice_before_receipt(DatabaseService& db, qint64 invoice_id, double invoice_rate, bool to_post,
                                 bool mark_invoiced)
{
    // The two flags are separate: a draft whose journal already exists needs only the new status,
    // and an unposted invoice that is no longer a draft needs only the journal. The caller's
    // transaction covers both writes.
    if (to_post)
        write_invoice_journal(db, invoice_id, invoice_rate);
    if (mark_invoiced)
        db.execute(QStringLiteral("UPDATE sales_invoices SET status = 'Invoiced', updated_at = CURRENT_TIMESTAMP "
                                  "WHERE id = ?"),
                   {invoice_id});
}

// The bank as the activity log names it: name, account number and currency where stored.
QString bank_shown_text(const Record& bank)
{
    // Gives for example "Current (123) - EUR", or just the name when the other two are empty.
    QString shown = bank.value(QStringLiteral("name")).toString();
    if (!bank.value(QStringLiteral("account_number")).toString().isEmpty())
        shown += QStringLiteral(" (") + bank.value(QStringLiteral("account_number")).toString() + QLatin1Char(')');
    if (!bank.value(QStringLiteral("currency")).toString().isEmpty())
        shown += QStringLiteral(" - ") + bank.value(QStringLiteral("currency")).toString();
    return shown;
}

QString activity_text(const InvoiceReceiptForm& form, const InvoiceReceiptInput& input, const Record& bank,
                      const QString& number)
{
    return QStringLiteral("Payment of ") + format_money(input.amount, form.symbol) + QStringLiteral(" (") +
           form.currency + QStringLiteral(") received via ") + input.method + QStringLiteral(" - Bank: ") +
           bank_shown_text(bank) + QStringLiteral(", Receipt: ") + number;
}

}  // namespace

InvoiceReceiptForm load_invoice_receipt_form(DatabaseService& db, qint64 invoice_id)
{
    // NULLIF turns an empty currency into NULL so that COALESCE moves on: an invoice with '' and a
    // customer with 'EUR' gives EUR, and 'GBP' is the last resort. The LEFT JOIN keeps an invoice
    // whose customer row is missing.
    const Records rows = db.query(
        QStringLiteral("SELECT i.invoice_number, i.invoice_date, i.exchange_rate, c.name AS customer_name, "
                       "COALESCE(NULLIF(i.currency, ''), NULLIF(c.currency, ''), 'GBP') AS currency "
                       "FROM sales_invoices i LEFT JOIN customers c ON c.id = i.customer_id WHERE i.id = ?"),
        {invoice_id});
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Invoice ") + QString::number(invoice_id) + QStringLiteral(" not found."));
    const Record& row = rows.first();
    InvoiceReceiptForm form;
    form.invoice_id = invoice_id;
    form.invoice_number = row.value(QStringLiteral("invoice_number")).toString();
    form.customer_name = row.value(QStringLiteral("customer_name")).toString();
    // Must come before the rate is chosen below, which depends on the form's currency and on
    // whether it is foreign.
    trade::set_settlement_currency(db, form, row.value(QStringLiteral("currency")).toString());
    form.invoice_date = row.value(QStringLiteral("invoice_date")).toString();
    // An invoice without a date takes today's, so the rate lookup and the later check for a closed
    // period have a date to work with.
    if (form.invoice_date.isEmpty())
        form.invoice_date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const InvoiceSettlement figures = load_invoice_settlement(db, invoice_id);
    form.total = figures.total;
    // An overpaid invoice shows nothing outstanding: a balance of -20 becomes 0.
    form.outstanding = std::max(0.0, figures.balance());
    // A home currency invoice is fixed at 1.0, whatever rate is stored on it.
    form.invoice_rate = form.foreign ? invoice_posting_rate(db, form.currency, row.value(QStringLiteral("exchange_rate")),
                                                            form.invoice_date)
                                     : 1.0;
    return form;
}

double proposed_receipt_rate(DatabaseService& db, ExchangeRateService* rate_service, const InvoiceReceiptForm& form,
                             const QDate& receipt_date)
{
    return trade::proposed_settlement_rate(db, rate_service, form.currency, form.invoice_rate, receipt_date);
}

InvoiceReceiptResult record_invoice_receipt(DatabaseService& db, const InvoiceReceiptInput& input)
{
    const std::optional<QString> receipt_date = parse_date_input(input.date_text);
    // Once this passes, the date and the bank account are known to have values, and the code below
    // reads both without testing again.
    if (std::optional<InvoiceReceiptResult> refusal = typed_input_refusal(db, input, receipt_date))
        return *refusal;

    if (const std::optional<UserMessage> refusal = receipt_before_invoice_refusal(db, input.invoice_id, *receipt_date))
        return refused(refusal->title, refusal->text);
    const Record invoice = load_invoice_row(db, input.invoice_id);
    const InvoiceReceiptForm form = load_invoice_receipt_form(db, input.invoice_id);
    const QString status = invoice.value(QStringLiteral("status")).toString();
    // An empty status counts as a draft.
    const bool draft = status.isEmpty() || status == QLatin1String("Draft");
    const bool posted = is_invoice_posted(db, form.invoice_number);
    // Without a debtors account neither journal is written and a draft is not marked "Invoiced",
    // but the receipt row and the bank line still are.
    const QString debtors = find_debtors_account(db);
    const bool to_post = !posted && !debtors.isEmpty();
    // The invoice's own date matters only when its journal has to be written now. An invoice
    // already posted in a period since closed can still take a receipt dated in an open one.
    if (to_post && db.is_period_locked(form.invoice_date))
        return refused(period_locked_title, invoice_period_locked_text);

    const Record bank = load_receipt_bank(db, *input.bank_account_id);
    const QString bank_code = bank.value(QStringLiteral("coa_code")).toString().trimmed();
    // A receipt journal needs both sides; without the bank's code the ledger would hold only one.
    if (bank_code.isEmpty())
        return refused(QStringLiteral("Error"), no_bank_code_text(bank));
    // A bank account without a currency is taken to be in the home currency.
    QString bank_currency = bank.value(QStringLiteral("currency")).toString().trimmed();
    if (bank_currency.isEmpty())
        bank_currency = form.home_currency;

    const double amount = input.amount;
    // A typed rate that cannot be read falls back to the invoice's rate, which is not reported as
    // an error. For a home currency invoice the typed rate is ignored.
    const double receipt_rate = form.foreign ? trade::read_typed_rate(input.rate_text).value_or(form.invoice_rate) : 1.0;
    // The bank takes the money at the receipt's rate; debtors give up what it takes off the
    // invoice's balance at the posting rate; the exchange account the difference.
    const double home_amount = round_money(form.foreign ? amount * receipt_rate : amount);
    // The balance is read before the receipt is inserted, so it is what the invoice owed before
    // this money.
    const double debtors_amount =
        clearing_amount(load_invoice_settlement(db, input.invoice_id).balance(), amount, form.invoice_rate);
    // If 100 comes in at 0.85 and debtors give up 80.00, the bank takes 85.00 and the difference
    // is 5.00. It is positive when the bank takes in more than debtors give up.
    const double difference = round_money(home_amount - debtors_amount);
    const bool has_difference = difference != 0.0;
    QString exchange_account;
    // The exchange account is needed only when there is a difference and a journal to carry it. It
    // is looked up here so that a missing account can still be refused before anything is written.
    if (has_difference && !debtors.isEmpty()) {
        exchange_account = find_realised_exchange_account(db);
        if (exchange_account.isEmpty())
            return refused(QStringLiteral("Error"),
                           QStringLiteral("Failed to record receipt:\nAccount 2044 is missing from the chart of accounts."));
    }

    InvoiceReceiptResult result;
    result.difference = has_difference ? difference : 0.0;
    // The writes from here to commit() belong together. An exception from one of them leaves the
    // function before the commit is reached.
    TransactionScope scope(db);

    post_invoice_before_receipt(db, input.invoice_id, form.invoice_rate, to_post, draft && !debtors.isEmpty());

    // The number is drawn inside the transaction, and the receipt row, journal, bank line and
    // messages then share it.
    result.receipt_number = NumberingHelper::generate_next_number(db, QStringLiteral("receipt"));
    const QString& number = result.receipt_number;
    result.receipt_id = trade::insert_settlement_row(
        db, trade::sales_settlement(),
        {number, input.invoice_id, invoice.value(QStringLiteral("customer_id")), *receipt_date, amount, input.method,
         input.reference, form.currency, *input.bank_account_id, receipt_rate, QVariant()});

    // The bank side carries the home amount and the debtors side the cleared amount; the exchange
    // account, empty when there is no difference, is there for the gap between them.
    if (!debtors.isEmpty())
        trade::write_settlement_journal(db, trade::sales_settlement(),
                                        {*receipt_date, number, form.invoice_number, bank_code, debtors,
                                         exchange_account, home_amount, debtors_amount});

    // The bank line, in the bank account's own currency.
    const double bank_amount =
        trade::settlement_bank_amount(db, bank_currency, form.currency, amount, home_amount, *receipt_date);
    trade::insert_settlement_bank_line(db, trade::sales_settlement(), *input.bank_account_id, *receipt_date,
                                       bank_line_description(form, input, number, result.difference, receipt_rate),
                                       bank_amount, debtors);

    // The status and the clearings come after the receipt and its journal are stored, and before
    // the commit so that they stand or fall with them.
    update_invoice_status(db, input.invoice_id, InvoiceStatusRule::Full, *receipt_date);
    align_invoice_clearings(db, input.invoice_id);
    scope.commit();

    // Success is marked only after the commit. The texts below describe what was stored and write
    // nothing to the activity log here; the description goes back in the result.
    result.ok = true;
    result.bank_account_id = *input.bank_account_id;
    result.success_text = trade::settlement_success_text(db, trade::sales_settlement(), number, result.difference);
    result.activity_description = activity_text(form, input, bank, number);
    return result;
}

}  // namespace sales
