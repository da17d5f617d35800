/*
 * Checks an entered sales invoice and stores it with its lines, ledger journal and status.
 * `save_invoice` runs `validate_invoice` first, settles the exchange rate, then writes the header
 * and lines in one transaction and posts the journal from the rows just written. For an existing
 * invoice it also refreshes the status and realigns the receipts and credit notes set against it.
 * The activity entry follows the commit, so a failure there leaves the saved invoice in place.
 * Refusals and errors travel back as a message in the result instead of as exceptions from the
 * write steps.
 */
#include "services/sales/invoice_entry.h"

#include "services/sales/entry_rates.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_status.h"
#include "services/trade_ledgers/trade_ledger.h"
#include "core/console.h"
#include "core/document_totals.h"
#include "storage/database.h"
#include "core/dates.h"
#include "ledger/document_activity_log.h"
#include "core/error_text.h"
#include "net/exchange_rate_service.h"
#include "storage/money.h"
#include "ledger/numbering.h"

namespace sales {

// Answers a locked date that was entered; a locked date already stored on a posted invoice gets
// the text built in `invoice_edit_refusal`, which names the invoice.
const QString invoice_period_locked_text = QStringLiteral(
    "Invoice date falls in a locked period.\n\n"
    "Transactions dated on or before the year-end closing date cannot be created or modified.\n"
    "Please use a date after the year-end closing.");

namespace {

// Joins row numbers for a message, so 2 and 4 become "2, 4". The numbers are printed as given, so
// the caller must already have made them one-based.
QString row_list(const QVector<int>& rows)
{
    QStringList numbers;
    for (const int row : rows)
        numbers << QString::number(row);
    return numbers.join(QStringLiteral(", "));
}

// The customer's currency, the home currency when it has none.
QString customer_currency(DatabaseService& db, qint64 customer_id)
{
    const Records customers = db.query(QStringLiteral("SELECT currency FROM customers WHERE id = ?"), {customer_id});
    const QString currency =
        customers.isEmpty() ? QString() : customers.first().value(QStringLiteral("currency")).toString().trimmed();
    // An unknown customer, a NULL currency and one of blanks all arrive here as an empty string
    // and so count as home currency.
    return currency.isEmpty() ? home_currency(db) : currency;
}

// The rate stored with a saved invoice.
double rate_for_saving(DatabaseService& db, ExchangeRateService* rate_service, const QString& currency,
                       const QDate& invoice_date)
{
    // A home-currency invoice is stored at 1.0 without a lookup or a fetch.
    if (is_home_currency(db, currency))
        return 1.0;
    double rate = exchange_rate_for_date(db, rate_service, currency, invoice_date);
    // For a foreign currency, exactly 1.0 is taken as a sign that no rate was found, so the
    // service is asked directly. If it also gives nothing or 1.0, the invoice is stored at 1.0;
    // without a service the first answer stands.
    if (rate == 1.0 && rate_service) {
        // A failed fetch has told the user already (rate_fetch_notice).
        const std::optional<double> fetched = rate_service->get_rate_for_transaction(currency, invoice_date, true);
        if (fetched && *fetched != 1.0)
            rate = *fetched;
    }
    return rate;
}

void insert_lines(DatabaseService& db, qint64 invoice_id, const InvoiceInput& input, InvoiceSaveResult& result)
{
    const QString insert = QStringLiteral(
        "INSERT INTO sales_invoice_lines (invoice_id, inventory_item_id, description, quantity, unit_price, total, "
        "account_code) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int row = 0; row < input.lines.size(); ++row) {
        const DocumentLineInput& line = input.lines.at(row);
        const QString account_code = line.saved_account();
        try {
            // A line without an inventory item or account stores NULL in that column, not 0 or
            // empty text.
            db.execute(insert, {invoice_id,
                                line.inventory_item_id ? QVariant(*line.inventory_item_id) : QVariant(),
                                line.description, line.quantity, line.unit_price,
                                line.total(),
                                account_code.isEmpty() ? QVariant() : QVariant(account_code)});
        } catch (const DatabaseError& error) {
            result.answer(UserMessage::critical(QStringLiteral("Error"), QStringLiteral("Error saving line ") +
                                                                             QString::number(row + 1) +
                                                                             QStringLiteral(":\n") + error_text(error)));
            // The message with the line number is already in the result; rethrowing leaves the
            // transaction uncommitted and lets `save_invoice` end the save without replacing that
            // message.
            throw;
        }
    }
}

// Reads the invoice back, so the entry shows the stored total and currency. Exceptions end at the
// console, since the save is already committed and must still be reported as successful. The LEFT
// JOIN keeps the entry even when the customer row is gone, with an empty name.
void log_saved_invoice(DatabaseService& db, qint64 invoice_id, bool created, const QString& user_name)
{
    try {
        const Records rows = db.query(
            QStringLiteral("SELECT i.total, i.currency, c.name AS customer_name FROM sales_invoices i "
                           "LEFT JOIN customers c ON c.id = i.customer_id WHERE i.id = ?"),
            {invoice_id});
        if (rows.isEmpty())
            return;
        const Record& invoice = rows.first();
        const QString amount = format_money(invoice.value(QStringLiteral("total")).toDouble(),
                                            currency_symbol(db, invoice.value(QStringLiteral("currency")).toString()));
        const QString customer = invoice.value(QStringLiteral("customer_name")).toString();
        const QString description = (created ? QStringLiteral("Invoice created") : QStringLiteral("Invoice updated")) +
                                    QStringLiteral(" - Amount: ") + amount + QStringLiteral(", Customer: ") + customer;
        log_document_activity(db, QStringLiteral("invoice"), invoice_id,
                              created ? QStringLiteral("Invoice Created") : QStringLiteral("Invoice Updated"),
                              description, user_name);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error logging invoice activity: ") + error_text(error));
    }
}

}  // namespace

QVector<CustomerChoice> load_invoice_customers(DatabaseService& db)
{
    return trade::load_active_parties(db, trade::sales_ledger().party_table);
}

// Inactive accounts and other categories are left out, so a code stored on an older line may have
// no match in this list.
QVector<AccountChoice> load_income_accounts(DatabaseService& db)
{
    QVector<AccountChoice> accounts;
    for (const Record& row : db.query(QStringLiteral("SELECT code, name FROM chart_of_accounts "
                                                     "WHERE is_active = 1 AND category = 'Income' ORDER BY code")))
        accounts.append({row.value(QStringLiteral("code")).toString(), row.value(QStringLiteral("name")).toString()});
    return accounts;
}

// Empty text means the edit may go on. A refusal needs all three: a stored date, a locked period
// for that date, and a posted journal. An unposted invoice in a locked period therefore passes
// here and can be moved to an open date. An id with no row also passes.
QString invoice_edit_refusal(DatabaseService& db, qint64 invoice_id)
{
    const Records rows =
        db.query(QStringLiteral("SELECT invoice_number, invoice_date FROM sales_invoices WHERE id = ?"), {invoice_id});
    if (rows.isEmpty())
        return QString();
    const QString number = rows.first().value(QStringLiteral("invoice_number")).toString();
    const QString date = rows.first().value(QStringLiteral("invoice_date")).toString();
    if (date.isEmpty() || !db.is_period_locked(date) || !is_invoice_posted(db, number))
        return QString();
    return QStringLiteral("Invoice ") + number +
           QStringLiteral(" is posted in a locked period and cannot be changed.\n\n"
                          "Transactions dated on or before the year-end closing date cannot be created or modified.");
}

// Returns the first refusal it meets, so the user sees one problem at a time. Checks on the input
// alone come before those that query the database, and later steps rely on earlier ones: the
// customer id and dates are dereferenced only after they are known to be set.
EntryCheck validate_invoice(DatabaseService& db, const InvoiceInput& input)
{
    if (!input.customer_id)
        return EntryCheck::refused(QStringLiteral("Error"), QStringLiteral("Please select a customer"));
    if (input.lines.isEmpty())
        return EntryCheck::refused(QStringLiteral("Error"), QStringLiteral("Invoice must have at least one line"));
    const std::optional<QString> invoice_date = parse_date_input(input.invoice_date);
    const std::optional<QString> due_date = parse_date_input(input.due_date);
    if (!invoice_date || !due_date)
        return EntryCheck::refused(QStringLiteral("Invalid Date"),
                                   QStringLiteral("Please enter valid dates in dd/mm/yyyy format."));
    // Both dates are strings here, so `<` compares characters; that matches calendar order only
    // for a year-first, zero-padded form, as in 2024-02-09 before 2024-10-01. Equal dates are
    // accepted.
    if (*due_date < *invoice_date)
        return EntryCheck::refused(QStringLiteral("Invalid Dates"),
                                   QStringLiteral("Due date cannot be before the invoice date.\n\n"
                                                  "Please enter a due date on or after the invoice date."));
    for (int row = 0; row < input.lines.size(); ++row) {
        if (input.lines.at(row).description.trimmed().isEmpty())
            return EntryCheck::refused(QStringLiteral("Missing Description"),
                                       QStringLiteral("Line ") + QString::number(row + 1) +
                                           QStringLiteral(" is missing a description. Please fill in all line items."));
    }
    QVector<int> without_code;
    for (int row = 0; row < input.lines.size(); ++row) {
        if (input.lines.at(row).account_code.trimmed().isEmpty())
            without_code << row + 1;
    }
    if (without_code.size() == 1)
        return EntryCheck::refused(QStringLiteral("Missing Nominal Code"),
                                   QStringLiteral("Line ") + row_list(without_code) +
                                       QStringLiteral(" is missing a nominal code. Please select a nominal code for "
                                                      "all line items."));
    if (without_code.size() > 1)
        return EntryCheck::refused(QStringLiteral("Missing Nominal Codes"),
                                   QStringLiteral("Lines ") + row_list(without_code) +
                                       QStringLiteral(" are missing nominal codes. Please select a nominal code for "
                                                      "all line items."));
    // Tests the newly entered date. The stored date of an existing invoice is tested separately
    // below, so a posted invoice can be moved neither into nor out of a locked period.
    if (db.is_period_locked(*invoice_date))
        return EntryCheck::refused(period_locked_title, invoice_period_locked_text);
    if (input.invoice_id) {
        const QString refusal = invoice_edit_refusal(db, *input.invoice_id);
        if (!refusal.isEmpty())
            return EntryCheck::refused(period_locked_title, refusal);
        // What cleared the invoice is in its currency: another customer's currency would leave it
        // behind.
        const Record stored = load_invoice_row(db, *input.invoice_id);
        // A blank stored currency is read as the home currency, the same rule `customer_currency`
        // applies, so the two sides compare alike.
        QString stored_currency = stored.value(QStringLiteral("currency")).toString().trimmed();
        if (stored_currency.isEmpty())
            stored_currency = home_currency(db);
        const QString currency = customer_currency(db, *input.customer_id);
        const InvoiceSettlement figures = load_invoice_settlement(db, *input.invoice_id);
        // Case is ignored, so "usd" and "USD" are the same currency. With a real difference,
        // either a receipt or a credit note above the negligible amount is enough to refuse; an
        // invoice with neither may change currency.
        if (currency.compare(stored_currency, Qt::CaseInsensitive) != 0 &&
            (!is_negligible_amount(figures.received) || !is_negligible_amount(figures.credited)))
            return EntryCheck::refused(QStringLiteral("Currency Change"),
                                       QStringLiteral("Invoice ") +
                                           stored.value(QStringLiteral("invoice_number")).toString() +
                                           QStringLiteral(" has receipts or credit notes in ") + stored_currency +
                                           QStringLiteral(", so it cannot move to a customer who uses ") + currency +
                                           QLatin1Char('.'));
    }
    return {};
}

// No value means the caller must find a rate for the invoice date: the invoice is missing, or it
// is neither cleared nor posted. Either receipts or credit notes count as clearing, and the
// journal is looked up only when there are none.
std::optional<double> kept_invoice_rate(DatabaseService& db, qint64 invoice_id)
{
    const Records rows = db.query(QStringLiteral("SELECT * FROM sales_invoices WHERE id = ?"), {invoice_id});
    if (rows.isEmpty())
        return std::nullopt;
    const Record& invoice = rows.first();
    const InvoiceSettlement figures = load_invoice_settlement(db, invoice_id);
    const bool cleared = !is_negligible_amount(figures.received) || !is_negligible_amount(figures.credited);
    if (!cleared && !is_invoice_posted(db, invoice.value(QStringLiteral("invoice_number")).toString()))
        return std::nullopt;
    return posted_invoice_rate(db, invoice);
}

// Returns with `ok` set only after the commit. On a refusal or failure the result carries a
// message and, for an existing invoice, at most its own id.
InvoiceSaveResult save_invoice(DatabaseService& db, const InvoiceInput& input, ExchangeRateService* rate_service,
                               const QString& user_name)
{
    InvoiceSaveResult result;
    const EntryCheck check = validate_invoice(db, input);
    if (!check.ok) {
        result.answer(UserMessage::warning(check.title, check.message));
        return result;
    }
    try {
        // The dereferences here and below rest on `validate_invoice` having found a customer and
        // two valid dates.
        const QString currency = customer_currency(db, *input.customer_id);
        const QString invoice_date = *parse_date_input(input.invoice_date);
        const QString due_date = *parse_date_input(input.due_date);
        const double total = document_total(input.lines);
        // A posted invoice, or one anything clears, keeps the rate it was posted at: what cleared
        // it cleared at that rate. Otherwise the rate of its date.
        std::optional<double> rate = input.invoice_id ? kept_invoice_rate(db, *input.invoice_id) : std::nullopt;
        // Done before the transaction opens, so a fetch at this point does not hold it open.
        if (!rate)
            rate = rate_for_saving(db, rate_service, currency, date_from_text(invoice_date));

        // Header, lines, journal and status stand or fall together.
        TransactionScope scope(db);
        bool posted = false;
        if (input.invoice_id) {
            const Record stored = load_invoice_row(db, *input.invoice_id);
            result.invoice_id = *input.invoice_id;
            result.invoice_number = stored.value(QStringLiteral("invoice_number")).toString();
            // Read before anything is rewritten, and looked up by invoice number. It is needed
            // later because an invoice whose status is not "Invoiced" must still be reposted if a
            // journal carries it.
            posted = is_invoice_posted(db, result.invoice_number);
            db.execute(QStringLiteral("UPDATE sales_invoices SET customer_id = ?, invoice_date = ?, due_date = ?, "
                                      "reference = ?, subtotal = ?, total = ?, currency = ?, exchange_rate = ?, "
                                      "updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                       {*input.customer_id, invoice_date, due_date, input.reference, total, total, currency, *rate,
                        result.invoice_id});
            // The old date comes from the row read before the UPDATE; it is passed along with the
            // number and description to find the journal to move. An unchanged date skips this.
            const QString old_date = stored.value(QStringLiteral("invoice_date")).toString();
            if (!old_date.isEmpty() && old_date != invoice_date)
                db.update_system_journal_date(result.invoice_number, old_date, invoice_date,
                                              QStringLiteral("[System] Sales Invoice ") + result.invoice_number);
            // Lines are replaced as a whole, not matched one by one, so line ids do not survive an
            // edit.
            db.execute(QStringLiteral("DELETE FROM sales_invoice_lines WHERE invoice_id = ?"), {result.invoice_id});
        } else {
            // A number supplied by the caller is used as it stands; an empty one draws the next in
            // the "invoice" sequence.
            result.invoice_number = input.invoice_number.isEmpty()
                                        ? NumberingHelper::generate_next_number(db, QStringLiteral("invoice"))
                                        : input.invoice_number;
            // No status is named, so a new row takes the column's default; the row is read back
            // below to learn it.
            result.invoice_id = db.execute_return_id(
                QStringLiteral(
                    "INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, "
                    "reference, subtotal, total, currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {result.invoice_number, *input.customer_id, invoice_date, due_date, input.reference, total, total,
                 currency, *rate});
        }
        insert_lines(db, result.invoice_id, input, result);

        // The ledger follows the document: an "Invoiced" invoice, or an edited one a journal carries,
        // is posted anew, and what clears it is set against the new figures.
        const Record saved = load_invoice_row(db, result.invoice_id);
        const bool invoiced = saved.value(QStringLiteral("status")).toString() == QLatin1String("Invoiced");
        if (invoiced || posted) {
            write_invoice_journal(db, result.invoice_id,
                                  invoice_posting_rate(db, currency, saved.value(QStringLiteral("exchange_rate")),
                                                       invoice_date, rate_service,
                                                       QStringLiteral("Warning: Could not fetch exchange rate from API: ")));
        }
        // A new invoice has nothing set against it yet, so these steps concern edits. They come
        // after the journal is rewritten, so the clearings are aligned with the new posting.
        if (input.invoice_id) {
            update_invoice_status(db, result.invoice_id, InvoiceStatusRule::Full);
            align_invoice_clearings(db, result.invoice_id);
        }
        scope.commit();
    } catch (const PostingError& refusal) {
        result.answer(UserMessage::critical(QStringLiteral("Error"),
                                            QStringLiteral("Failed to save invoice:\n") + refusal.message()));
        // Undoes the id given to a row that was not committed: a failed new invoice reports 0, a
        // failed edit its existing id.
        result.invoice_id = input.invoice_id.value_or(0);
        return result;
    } catch (const std::exception& error) {
        // A message already present comes from `insert_lines` and names the failing line, so the
        // general text must not replace it.
        if (result.message.isEmpty())
            result.answer(UserMessage::critical(QStringLiteral("Error"),
                                                QStringLiteral("Failed to save invoice:\n") + error_text(error)));
        result.invoice_id = input.invoice_id.value_or(0);
        return result;
    }
    result.ok = true;
    log_saved_invoice(db, result.invoice_id, !input.invoice_id, user_name);
    return result;
}

}  // namespace sales
