/*
 * Adds or edits one bank line in two stages: a plan that checks the input and works out every
 * consequence, then a save that carries the plan out in one transaction. For an edit, the plan
 * compares the stored line with the new values, then looks for the other side of an inter-bank
 * transfer and for the receipt or payment the old description names. The change flags set early on
 * decide what is refused, what is asked and which rows are written. The save does not look at the
 * plan's refusal or confirmation, so the caller must stop at a refusal and get an answer to the
 * question first. Running balances are recalculated last, from the bank days collected while the
 * lines were being written.
 */
#include "services/bank_transactions/bank_transaction_save.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "core/reference_match.h"
#include "core/rounding.h"
#include "ledger/account_lookups.h"
#include "ledger/document_number_trials.h"
#include "ledger/journal_lines.h"
#include "ledger/receipt_payment_links.h"
#include "services/banking/bank_balances.h"
#include "services/banking/banking_texts.h"
#include "services/banking/transfer_links.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "services/sales/customer_receipts.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"
#include "storage/money.h"

#include <algorithm>
#include <cmath>

namespace banking {

namespace {

// Ends the messages of the steps that run after the line itself has been written. It holds because
// the commit comes after all of them.
const QString kNotSaved = QStringLiteral("\n\nNothing was saved.");

UserMessage error_box(const QString& text) { return UserMessage::warning(QStringLiteral("Error"), text); }

// Null and empty text come out the same, so a stored null nominal code or description does not
// count as changed when the new value is empty.
QString text_or_empty(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// A stored rate that is set and not zero; none otherwise.
std::optional<double> stored_rate(const QVariant& value)
{
    // No rate is kept apart from a rate of 1.0, so that the caller can go on to the rate table
    // instead of converting one to one.
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double rate = value.toDouble(&ok);
    // A zero rate would turn 100.00 into 0.00 in the journal, and text, NaN or infinity would
    // spoil every figure multiplied by it, so each counts as not set.
    if (!ok || rate == 0.0 || !std::isfinite(rate))
        return std::nullopt;
    return rate;
}

// A null, empty or blank currency means the home currency, so rows saved without one are compared
// and converted like home rows.
QString currency_or_home(const QVariant& value, const QString& home)
{
    const QString currency = text_or_empty(value).trimmed();
    return currency.isEmpty() ? home : currency;
}

// Only the stored code is trimmed in the comparison, so the code passed in must carry no spaces of
// its own.
bool chart_has(DatabaseService& db, const QString& code)
{
    return !db.query(QStringLiteral("SELECT 1 FROM chart_of_accounts WHERE trim(code) = ?"), {code}).isEmpty();
}

// The debtors account: the ledgers' lookup by name, else the first account coded 55.. or 1100.
QString debtors_account(DatabaseService& db)
{
    const QString named = find_debtors_account(db);
    if (!named.isEmpty())
        return named;
    // Order is by rowid, not by code: if 5510 was inserted before 5500, 5510 is taken, and 1100
    // has no precedence over the 55.. codes. The trim lets codes stored with stray spaces match.
    const Records rows = db.query(QStringLiteral("SELECT code FROM chart_of_accounts WHERE trim(code) LIKE '55%' "
                                                 "OR trim(code) = '1100' ORDER BY rowid LIMIT 1"));
    // Empty when nothing matches; settlement_lines turns that into a refusal rather than posting
    // to a blank account.
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("code")).toString().trimmed();
}

// The creditors account: the ledgers' lookup by name, else 2002 when the chart has it.
QString creditors_account(DatabaseService& db)
{
    const QString named = find_creditors_account(db);
    if (!named.isEmpty())
        return named;
    // The code is returned only when the chart holds it, so a journal is never planned on the
    // fallback without its account.
    return chart_has(db, QStringLiteral("2002")) ? QStringLiteral("2002") : QString();
}

// Read once per edit and passed to the planning steps, so they all judge by the same currencies
// and bank account code. The bank code may be empty; the journals of a receipt or payment are then
// not rebuilt.
struct Context {
    QString home;
    QString bank_currency;
    QString bank_code;
};

// One locked journal is enough to answer yes; an empty list answers no, so a document without
// journals is judged by its own date alone.
bool any_journal_locked(DatabaseService& db, const QVector<qint64>& journal_ids)
{
    return std::any_of(journal_ids.cbegin(), journal_ids.cend(),
                       [&db](qint64 id) { return journal_in_locked_period(db, id); });
}

// The rate a receipt or payment was made at: its stored rate, else the stored rate of its
// currency on its date (1.0 when none); 1.0 in the home currency.
double document_rate(DatabaseService& db, const Record& document, const QString& currency, const QString& date,
                     const QString& home)
{
    // The stored rate is tried before the home currency test, so a home document with a rate of
    // 1.2 gets 1.2 here. settlement_figures does not apply it, because it takes home amounts as
    // they are.
    if (const std::optional<double> stored = stored_rate(document.value(QStringLiteral("exchange_rate"))))
        return *stored;
    if (is_home_currency(currency, home))
        return 1.0;
    // Rates are multipliers from the document's currency into the home currency: at 0.86, 100.00
    // becomes 86.00.
    return db.get_exchange_rate_to_default(currency, date).value_or(1.0);
}

// What a receipt or payment of the new amount comes to in the home currency: at the bank at the
// document's own rate, and on the debtors (creditors) at the invoice's (bill's) posting rate.
// Each rounded to pennies so that the journal balances.
struct SettlementFigures {
    // Both figures are unsigned amounts in the home currency, since the amount comes in as an
    // absolute value. Which side is debited is settled in settlement_lines.
    double bank = 0.0;
    double ledger = 0.0;
};

// For example, a receipt of 100.00 made at 0.86 against an invoice posted at 0.85 gives 86.00 at
// the bank and 85.00 on the debtors. The 1.00 between them is the exchange difference that
// settlement_lines posts.
SettlementFigures settlement_figures(DatabaseService& db, const Context& context, const Record& document,
                                     double amount, const LinkedDocumentChange& change, DocumentNumberKind kind)
{
    const QString currency = currency_or_home(document.value(QStringLiteral("currency")), context.home);
    const double rate = document_rate(db, document, currency, change.document_date, context.home);
    SettlementFigures figures;
    // A home amount is not multiplied at all, so a stray stored rate on a home document cannot
    // change it.
    figures.bank = round_money(is_home_currency(currency, context.home) ? amount : amount * rate);
    // Money on account clears the ledger at what went through the bank.
    figures.ledger = figures.bank;
    // With no invoice or bill there is no posting rate to compare with; the two figures stay equal
    // and no exchange line arises.
    if (!change.invoice_or_bill_id)
        return figures;
    const bool receipt = kind == DocumentNumberKind::Receipt;
    // The invoice's or bill's own currency comes first, then the customer's or supplier's. NULLIF
    // turns an empty text into null so that COALESCE passes over it; when both are empty the home
    // currency is used.
    const Records rows = db.query(
        receipt ? QStringLiteral("SELECT COALESCE(NULLIF(d.currency, ''), NULLIF(c.currency, '')) AS currency, "
                                 "d.invoice_date AS document_date FROM sales_invoices d "
                                 "LEFT JOIN customers c ON c.id = d.customer_id WHERE d.id = ?")
                : QStringLiteral("SELECT COALESCE(NULLIF(d.currency, ''), NULLIF(s.currency, '')) AS currency, "
                                 "d.bill_date AS document_date FROM purchase_bills d "
                                 "LEFT JOIN suppliers s ON s.id = d.supplier_id WHERE d.id = ?"),
        {*change.invoice_or_bill_id});
    // Taking the first row without a test relies on plan_linked_document, which sets the id only
    // after finding the invoice or bill in its table.
    const Record& row = rows.first();
    const QString document_currency = currency_or_home(row.value(QStringLiteral("currency")), context.home);
    if (is_home_currency(document_currency, context.home)) {
        // A home-currency invoice or bill needs no posting rate, so the amount is cleared as it
        // stands.
        figures.ledger = round_money(amount);
        return figures;
    }
    // The ledger has to be cleared at the rate the invoice or bill was posted at, not today's or
    // the receipt's; otherwise a fully paid foreign document would leave a remainder on the
    // debtors or creditors.
    const double posting_rate = receipt ? sales::posted_invoice_rate(db, sales::load_invoice_row(db, *change.invoice_or_bill_id))
                                        : purchase::posted_bill_rate(db, *change.invoice_or_bill_id);
    figures.ledger = round_money(amount * posting_rate);
    return figures;
}

// The lines that replace the journals of a receipt (Dr bank, Cr debtors) or payment (Dr
// creditors, Cr bank), the difference to the exchange account; a refusal when an account is
// missing.
std::optional<UserMessage> settlement_lines(DatabaseService& db, const Context& context, const Record& document,
                                            double amount, LinkedDocumentChange& change, DocumentNumberKind kind)
{
    // Only the sides and texts differ between the two kinds; amounts, rounding and the exchange
    // line follow the same path.
    const bool receipt = kind == DocumentNumberKind::Receipt;
    const QString& number = change.number;
    const QString word = receipt ? QStringLiteral("Receipt ") : QStringLiteral("Payment ");
    const QString cannot = (receipt ? QStringLiteral("Cannot update journal entry for receipt ")
                                    : QStringLiteral("Cannot update journal entry for payment ")) +
                           number + QLatin1Char('.');
    // These figures come from the new amount, so the lines built below replace the old ones whole
    // rather than adjusting them.
    const SettlementFigures figures = settlement_figures(db, context, document, amount, change, kind);
    // Above 0 a gain: more came in, or less went out, than the ledger holds.
    const double difference = round_money(receipt ? figures.bank - figures.ledger : figures.ledger - figures.bank);

    // The account is looked up afresh, not read from the old journal, so a journal once posted
    // elsewhere moves to the present debtors or creditors account.
    const QString ledger_account = receipt ? debtors_account(db) : creditors_account(db);
    if (ledger_account.isEmpty())
        return error_box((receipt ? QStringLiteral("Trade Debtors account not found in chart of accounts.\n")
                                  : QStringLiteral("Trade Creditors account not found in chart of accounts.\n")) +
                         cannot);
    QString exchange;
    // The exchange account is looked for only when there is a difference to post, so a chart
    // without it does not block home-currency edits. The comparison with exactly zero works
    // because the difference has been rounded.
    if (difference != 0.0) {
        exchange = find_realised_exchange_account(db);
        if (exchange.isEmpty())
            return error_box(QStringLiteral("Account 2044 is missing from the chart of accounts.\n") + cannot);
    }
    // Money received is a debit on the bank and money paid out a credit; the unused side is zero.
    const JournalLine bank{context.bank_code, receipt ? figures.bank : 0.0, receipt ? 0.0 : figures.bank,
                           word + number + QStringLiteral(" - Bank"), true};
    // The opposite side to the bank line: a receipt credits the debtors, a payment debits the
    // creditors.
    const JournalLine ledger{ledger_account, receipt ? 0.0 : figures.ledger, receipt ? figures.ledger : 0.0,
                             word + number + (receipt ? QStringLiteral(" - Debtors") : QStringLiteral(" - Creditors")),
                             true};
    // The debit line goes first for both kinds; the exchange line, if any, is added after the
    // pair.
    change.journal_lines = receipt ? QVector<JournalLine>{bank, ledger} : QVector<JournalLine>{ledger, bank};
    // The exchange line closes the gap. Receipt: debit bank 86.00, credit debtors 85.00, credit
    // gain 1.00. Payment with the same figures: the difference is -1.00, so debit creditors 85.00,
    // debit loss 1.00, credit bank 86.00.
    if (difference > 0.0)
        change.journal_lines.append({exchange, 0.0, difference, QStringLiteral("FX Gain on ") + word + number});
    else if (difference < 0.0)
        change.journal_lines.append({exchange, -difference, 0.0, QStringLiteral("FX Loss on ") + word + number});
    // No message means success, and change.journal_lines then holds a balanced set ready to be
    // written.
    return std::nullopt;
}

// The receipt or payment the old description names (exact number trials only), with what the
// save will write to it; a refusal when it may not be changed as asked.
std::optional<UserMessage> plan_linked_document(DatabaseService& db, const Context& context,
                                                const BankTransactionPlan& plan, DocumentNumberKind kind,
                                                std::optional<LinkedDocumentChange>& out)
{
    // The search uses the old description, because the user may have reworded the new one. Finding
    // nothing is no refusal: the line is then an ordinary one for this kind.
    const std::optional<Record> row = find_document_by_number_trials(db, plan.old_description, kind);
    if (!row)
        return std::nullopt;
    const bool receipt = kind == DocumentNumberKind::Receipt;
    const QString word = receipt ? QStringLiteral("Receipt") : QStringLiteral("Payment");
    // Filled in a local copy and handed to `out` only at the end, so a refused edit leaves no
    // half-planned document in the plan.
    LinkedDocumentChange change;
    change.id = row->value(QStringLiteral("id")).toLongLong();
    change.number = row->value(receipt ? QStringLiteral("receipt_number") : QStringLiteral("payment_number")).toString();
    change.document_date =
        row->value(receipt ? QStringLiteral("receipt_date") : QStringLiteral("payment_date")).toString();
    const QVariant document = row->value(receipt ? QStringLiteral("invoice_id") : QStringLiteral("bill_id"));
    // An id pointing to an invoice or bill that no longer exists is dropped, and the document is
    // treated as money on account. Later steps load that row and update its status, and they count
    // on it being there.
    if (!document.isNull() && !document.toString().isEmpty()) {
        const QString sql = receipt ? QStringLiteral("SELECT 1 FROM sales_invoices WHERE id = ?")
                                    : QStringLiteral("SELECT 1 FROM purchase_bills WHERE id = ?");
        if (!db.query(sql, {document}).isEmpty())
            change.invoice_or_bill_id = document.toLongLong();
    }
    // Collected now because the closed-period check needs them, and the save rewrites or moves
    // these same journals.
    change.journal_ids = receipt_payment_journal_ids(db, kind, change.number);

    // The ledger's exclusion of the line and every lookup of the document read this beginning.
    const QString named = word + QLatin1Char(' ') + change.number;
    // Refused only when the old text began with the reference and the new one does not: "Receipt
    // 12 - Acme" may become "Receipt 12 - Acme Ltd" but not "Acme Ltd". A line that merely
    // mentioned the number elsewhere may be reworded freely.
    if (starts_with_reference(plan.old_description, named) && !starts_with_reference(plan.description, named))
        return error_box(QStringLiteral("This transaction is the bank line of ") + named +
                         QStringLiteral(": its description must begin \"") + named + QStringLiteral("\"."));
    // The line is what moves the money off debtors (creditors): on another account the receipt
    // (payment) would go on settling its document while the ledger no longer says so.
    if (plan.nominal_changed)
        return error_box(QStringLiteral("This transaction is the bank line of ") + named +
                         QStringLiteral(": it posts to ") +
                         (receipt ? QStringLiteral("Trade Debtors") : QStringLiteral("Trade Creditors")) +
                         QStringLiteral(", the account the ") + word.toLower() +
                         QStringLiteral(" clears, and its nominal code cannot change.\n\nTo post the money elsewhere, "
                                        "delete the ") +
                         word.toLower() + QStringLiteral(" and enter the transaction again."));
    // The line's own old and new dates were checked earlier; the document and its journals may
    // carry other dates, and changing the amount or date would rewrite them. A change of
    // description or attachment alone passes, since it writes nothing to them.
    if ((plan.amount_changed || plan.date_changed) &&
        (db.is_period_locked(change.document_date) || any_journal_locked(db, change.journal_ids)))
        return UserMessage::warning(banking_texts::period_locked_title,
                                    named + QStringLiteral(" is dated in a closed period (on or before the year-end "
                                                           "closing date), so this transaction cannot be changed."));
    if (plan.amount_changed) {
        // The line's amount is copied into the document as a bare number, so both must be in the
        // same currency: 100 on a GBP line must not become 100 EUR on the receipt. The comparison
        // ignores letter case.
        const QString currency = currency_or_home(row->value(QStringLiteral("currency")), context.home);
        // The document's amount is taken from the line as it stands, unconverted.
        if (currency.compare(context.bank_currency, Qt::CaseInsensitive) != 0)
            return error_box(QStringLiteral("This transaction is in ") + context.bank_currency + QStringLiteral(" but ") +
                             named + QStringLiteral(" is in ") + currency +
                             QStringLiteral(", so its amount cannot be changed here."));
        // Without journals, or without a chart code for the bank, no replacement lines are built;
        // journal_lines stays empty and the save leaves the journals' lines alone. A payment's
        // line is negative, hence the absolute value.
        if (!change.journal_ids.isEmpty() && !context.bank_code.isEmpty()) {
            if (const std::optional<UserMessage> refusal =
                    settlement_lines(db, context, *row, std::abs(plan.amount), change, kind))
                return refusal;
        }
    }
    // Reached only when every check has passed; the save takes a filled value as leave to write to
    // this document.
    out = change;
    return std::nullopt;
}

// Takes the edited line's stored values into `plan` and works out what the edit changes; a
// refusal when the line has no id or lies in a closed period.
std::optional<UserMessage> read_original_line(DatabaseService& db, const Record& original, const QString& chosen_code,
                                              BankTransactionPlan& plan)
{
    // Without an id the save's UPDATE would have no row to aim at, so this is settled before
    // anything else is read.
    const QVariant id = original.value(QStringLiteral("id"));
    if (id.isNull() || id.toString().isEmpty())
        return error_box(QStringLiteral("Transaction ID is missing. Cannot edit this transaction."));
    plan.id = id.toLongLong();
    // The old values are kept in the plan because later steps still need them: the old description
    // finds the document, and the old date decides whether the document moves with the line.
    plan.old_date = text_or_empty(original.value(QStringLiteral("transaction_date")));
    plan.old_description = text_or_empty(original.value(QStringLiteral("description")));
    bool number_ok = false;
    plan.old_amount = original.value(QStringLiteral("amount")).toDouble(&number_ok);
    // An unreadable stored amount counts as zero, so any new amount above 0.01 is treated as a
    // change.
    if (!number_ok)
        plan.old_amount = 0.0;
    const QString old_nominal = text_or_empty(original.value(QStringLiteral("nominal_code")));
    // What lies in a closed period stays as it is, wherever it would move to.
    if (db.is_period_locked(plan.old_date))
        return UserMessage::warning(banking_texts::period_locked_title, banking_texts::period_locked_text);

    // With nothing chosen the line keeps its own code: a receipt's line stays on the debtors.
    plan.nominal_code = chosen_code.isEmpty() ? old_nominal : chosen_code;
    // Dates are compared as text, so both must be in the same stored form; the same day written
    // differently would count as moved.
    plan.date_changed = plan.old_date != plan.date;
    // The new description has been trimmed but the stored one has not, so stray spaces at its ends
    // count as a change.
    plan.description_changed = plan.old_description != plan.description;
    // The tolerance keeps floating-point noise from counting as an edit. Amounts are signed, so
    // turning 50.00 in into 50.00 out is a change of 100.00.
    plan.amount_changed = std::abs(plan.old_amount - plan.amount) > 0.01;
    plan.nominal_changed = old_nominal != plan.nominal_code;
    // Judged by the stored code, not the chosen one; otherwise picking another nominal code would
    // make a transfer line look ordinary and slip past the checks for its two sides.
    plan.interbank = is_interbank_nominal(original.value(QStringLiteral("nominal_code")));
    return std::nullopt;
}

// Bank account details needed by the document checks. An account that is not found, or has no
// currency, is taken to be in the home currency.
Context bank_context(DatabaseService& db, qint64 bank_account_id)
{
    Context context;
    context.home = home_currency(db);
    context.bank_code = bank_account_chart_code(db, bank_account_id);
    const Records banks = db.query(QStringLiteral("SELECT currency FROM bank_accounts WHERE id = ?"), {bank_account_id});
    context.bank_currency =
        currency_or_home(banks.isEmpty() ? QVariant() : banks.first().value(QStringLiteral("currency")), context.home);
    return context;
}

// One side of an interbank transfer: its other side and, when the date or description moves,
// the transfer's journal, both by the line's link (a line without one moves alone); a refusal
// when the edit would part the two sides.
std::optional<UserMessage> plan_interbank_edit(DatabaseService& db, BankTransactionPlan& plan)
{
    // The link alone decides what belongs to this line; unlinked_transfer and unfollowed are kept
    // so that the closing message can say the line moved alone.
    const TransferSides sides = find_transfer(db, plan.id);
    plan.unlinked_transfer = !sides.linked;
    plan.unfollowed = sides.unfollowed;
    plan.other_side = sides.other_side;
    // The two sides mirror one another, so a new amount or code on one would leave the transfer
    // lopsided. Without a known other side there is nothing to part, and the edit goes on.
    if (plan.other_side && (plan.amount_changed || plan.nominal_changed))
        return error_box(QStringLiteral("This transaction is one side of an interbank transfer: its amount and nominal "
                                        "code cannot be changed. Delete the transfer and enter it again."));
    // Nothing on the other side or in the journal would change, so the journal is not planned and
    // the other side's period is not checked.
    if (!plan.date_changed && !plan.description_changed)
        return std::nullopt;
    plan.transfer_journal = sides.journal;
    // The other side has a date of its own, which may lie in a closed period even when this line's
    // does not.
    if (plan.other_side && db.is_period_locked(plan.other_side->value(QStringLiteral("transaction_date")).toString()))
        return UserMessage::warning(banking_texts::period_locked_title, banking_texts::period_locked_text);
    return std::nullopt;
}

// Takes the plan by copy and returns it with the refusal set. Whatever was filled in before stays
// in it, so the refusal must be looked at first.
BankTransactionPlan refused(BankTransactionPlan plan, const UserMessage& message)
{
    plan.refusal = message;
    return plan;
}

}  // namespace

// The kind must be exactly "Receipt" to get the receipt wording; any other text gets the
// payment's. Amounts are shown without sign, so a payment line going from -80.00 to -90.00 reads
// as 80.00 and 90.00.
QString linked_transaction_question(const QString& kind, const QString& number, double old_amount, double new_amount)
{
    const bool receipt = kind == QLatin1String("Receipt");
    return QStringLiteral("This transaction is linked to ") + kind + QLatin1Char(' ') + number +
           QStringLiteral(".\n\nChanging the amount will update:\n") +
           (receipt ? QStringLiteral("• The receipt amount\n• The invoice paid amount and status\n")
                    : QStringLiteral("• The payment amount\n• The bill paid amount and status\n")) +
           QStringLiteral("• The journal entries\n\nOld amount: ") + format_amount(std::abs(old_amount)) +
           QStringLiteral("\nNew amount: ") + format_amount(std::abs(new_amount)) +
           QStringLiteral("\n\nDo you want to continue?");
}

// The order of the steps matters: the input is checked first, then the change flags are set from
// the stored line, and only then are the transfer and the linked documents looked at, since their
// checks read those flags. The first refusal ends the planning.
BankTransactionPlan plan_bank_transaction(DatabaseService& db, const BankTransactionInput& input)
{
    BankTransactionPlan plan;
    plan.is_edit = input.original.has_value();
    plan.bank_account_id = input.bank_account_id;
    // Written as "not above zero" so that NaN, which fails every comparison, is refused too. A
    // negative entry is also refused, because the direction comes from money_in and not from a
    // sign.
    if (!(input.amount > 0.0) || !std::isfinite(input.amount))
        return refused(plan, error_box(QStringLiteral("Please enter a transaction amount.")));
    // Money out is stored as a negative: 40.00 with money_in false becomes -40.00.
    plan.amount = round_money(input.money_in ? input.amount : -input.amount);
    const std::optional<QString> date = parse_date_input(input.date_text);
    if (!date)
        return refused(plan, UserMessage::warning(QStringLiteral("Invalid Date"),
                                                  QStringLiteral("Please enter a valid date in dd/mm/yyyy format.")));
    plan.date = *date;
    // Checks the day the line would move to; read_original_line checks the day it comes from, so a
    // line can be moved neither into nor out of a closed period.
    if (db.is_period_locked(plan.date))
        return refused(plan, UserMessage::warning(banking_texts::period_locked_title, banking_texts::period_locked_text));
    plan.description = input.description.trimmed();
    plan.attachment_path = input.attachment_path.trimmed();

    // A new line has no stored values to compare and no documents to carry along, so planning ends
    // here. With nothing chosen it gets 2045, whereas an edit keeps its own code.
    if (!plan.is_edit) {
        plan.nominal_code = input.chosen_code.isEmpty() ? QStringLiteral("2045") : input.chosen_code;
        plan.date_changed = plan.description_changed = plan.amount_changed = true;
        return plan;
    }

    const Record& original = *input.original;
    // Must come before the transfer and document steps: it sets the old values, the change flags
    // and the inter-bank mark they depend on.
    if (const std::optional<UserMessage> refusal = read_original_line(db, original, input.chosen_code, plan))
        return refused(plan, *refusal);
    const Context context = bank_context(db, plan.bank_account_id);
    if (plan.interbank) {
        if (const std::optional<UserMessage> refusal = plan_interbank_edit(db, plan))
            return refused(plan, *refusal);
    }

    // Receipts and payments are both tried, whatever the line's sign; each search fills its own
    // field, and a refusal from either stops the edit.
    if (const std::optional<UserMessage> refusal =
            plan_linked_document(db, context, plan, DocumentNumberKind::Receipt, plan.receipt))
        return refused(plan, *refusal);
    if (const std::optional<UserMessage> refusal =
            plan_linked_document(db, context, plan, DocumentNumberKind::Payment, plan.payment))
        return refused(plan, *refusal);
    // Only a new amount needs the user's consent, as it changes the document as well as the line.
    // If both kinds were found, the question names the receipt.
    if (plan.amount_changed && (plan.receipt || plan.payment)) {
        plan.confirmation = plan.receipt
                                ? linked_transaction_question(QStringLiteral("Receipt"), plan.receipt->number,
                                                              plan.old_amount, plan.amount)
                                : linked_transaction_question(QStringLiteral("Payment"), plan.payment->number,
                                                              plan.old_amount, plan.amount);
    }
    return plan;
}

namespace {

// Marks the work in progress, so that the single catch in save_bank_transaction can say what
// failed.
enum class SaveStep { Line, Receipt, Payment, Balances };

// The receipt's or payment's amount and its invoice's or bill's status when the amount changed;
// its journals rebuilt for the new amount, and moved with the line's date (the document's own
// date too, when it was the line's).
void write_linked_document(DatabaseService& db, const BankTransactionPlan& plan, const LinkedDocumentChange& change,
                           DocumentNumberKind kind)
{
    // Runs after the line's own UPDATE and inside the same transaction, so an exception here takes
    // the line's change back with it.
    const bool receipt = kind == DocumentNumberKind::Receipt;
    // The document's amount is unsigned while a payment's line is negative, hence the absolute
    // value.
    if (plan.amount_changed) {
        db.execute(receipt ? QStringLiteral("UPDATE sales_receipts SET amount = ? WHERE id = ?")
                           : QStringLiteral("UPDATE purchase_payments SET amount = ? WHERE id = ?"),
                   {std::abs(plan.amount), change.id});
        // The status call is given only the id, the rule and the date, so the new amount has to be
        // in the table before it runs. Money on account has no status to update.
        if (change.invoice_or_bill_id) {
            if (receipt)
                sales::update_invoice_status(db, *change.invoice_or_bill_id, sales::InvoiceStatusRule::Full, plan.date);
            else
                purchase::update_bill_status(db, *change.invoice_or_bill_id, purchase::BillStatusRule::Full, plan.date);
        }
    }
    // The lines are filled only when the amount changed; an edit of the date alone keeps the
    // stored lines and just moves the journals below.
    if (!change.journal_lines.isEmpty()) {
        for (const qint64 journal : change.journal_ids)
            replace_journal_lines(db, journal, change.journal_lines);
    }
    if (plan.date_changed) {
        for (const qint64 journal : change.journal_ids)
            db.execute(QStringLiteral("UPDATE journal_entries SET entry_date = ? WHERE id = ?"), {plan.date, journal});
        // A receipt dated 3 May whose line is also dated 3 May moves with it; one dated 1 May and
        // banked on 3 May keeps its own date, while its journals still follow the line.
        if (change.document_date == plan.old_date)
            db.execute(receipt ? QStringLiteral("UPDATE sales_receipts SET receipt_date = ? WHERE id = ?")
                               : QStringLiteral("UPDATE purchase_payments SET payment_date = ? WHERE id = ?"),
                       {plan.date, change.id});
    }
    // What the document's other receipts or notes clear follows from the new amount and order.
    if (change.invoice_or_bill_id) {
        if (receipt)
            sales::align_invoice_clearings(db, *change.invoice_or_bill_id);
        else
            purchase::align_bill_clearings(db, *change.invoice_or_bill_id);
    }
}

// Chooses the heading and text by the step that was running; the database's own error text is put
// in so that the cause can be seen.
UserMessage failure_message(SaveStep step, const QString& error)
{
    switch (step) {
    case SaveStep::Receipt:
        return UserMessage::critical(QStringLiteral("Error Updating Receipt"),
                                     QStringLiteral("Failed to update linked receipt:\n") + error + kNotSaved);
    case SaveStep::Payment:
        return UserMessage::critical(QStringLiteral("Error Updating Payment"),
                                     QStringLiteral("Failed to update linked payment:\n") + error + kNotSaved);
    case SaveStep::Balances:
        return UserMessage::critical(QStringLiteral("Error"),
                                     QStringLiteral("Failed to update transaction:\n") + error + kNotSaved);
    // Leaves the switch for the general message below, which also gives the function a return
    // value on every path.
    case SaveStep::Line:
        break;
    }
    return UserMessage::critical(QStringLiteral("Error"),
                                 QStringLiteral("An error occurred while processing transaction:\n") + error);
}

// "Transaction updated!", and for a transfer's line without its link (or with one not followed)
// whose date or amount moved, that it moved alone: the register and the ledger may now differ, as
// after its deletion.
QString updated_text(const BankTransactionPlan& plan)
{
    // A linked transfer, an ordinary line, or an edit that changed only the description or
    // attachment gets this short text alone.
    QString text = QStringLiteral("Transaction updated!");
    if (!plan.unlinked_transfer || !(plan.date_changed || plan.amount_changed))
        return text;
    // The wording follows the flags: date and amount together, the date alone, or else the amount,
    // which is the only case left after the test above.
    const QString moved = plan.date_changed && plan.amount_changed ? QStringLiteral("its new date and amount were")
                          : plan.date_changed                      ? QStringLiteral("its new date was")
                                                                   : QStringLiteral("its new amount was");
    // A link that exists but was not followed is named by its journal; a line with no link at all
    // gets the plainer text below.
    if (plan.unfollowed)
        return text + QStringLiteral("\n\n") + banking_texts::unfollowed_link(shown_journal(*plan.unfollowed), false) +
               moved + QStringLiteral(" saved on this line alone, and ") +
               banking_texts::unfollowed_left(plan.unfollowed->journal_exists, true) +
               QStringLiteral(" Verify System shows what stays.");
    return text + QStringLiteral("\n\n") + banking_texts::without_transfer_link(QStringLiteral("This line has")) +
           moved + QStringLiteral(" saved on this line alone, and ") + banking_texts::transfer_left_as_it_was;
}

}  // namespace

// Carries out a plan that was not refused and whose question, if any, was answered yes. It returns
// a message for success as well as for failure, and standard exceptions do not leave it.
BankTransactionOutcome save_bank_transaction(DatabaseService& db, const BankTransactionPlan& plan)
{
    BankTransactionOutcome outcome;
    // Set ahead of each part of the work, since the catch sees only its last value.
    SaveStep step = SaveStep::Line;
    // An empty path is stored as NULL, so "no attachment" has one form in the table.
    const QVariant attachment = plan.attachment_path.isEmpty() ? QVariant() : QVariant(plan.attachment_path);
    try {
        // Declared inside the try block, so on an exception the scope is destroyed before the
        // handler runs and builds its message.
        TransactionScope scope(db);
        // Collects the accounts and days whose balances the save disturbs. The day a line leaves
        // matters as much as the day it arrives on.
        TouchedBankDays touched;
        touched.add(plan.bank_account_id, plan.date);
        if (plan.is_edit) {
            outcome.id = plan.id;
            // Must run before the UPDATE: it is given only the id and the database, and afterwards
            // the row no longer holds its old date.
            touched.add_lines(db, {plan.id});
            // The bank account and the balance are not among the columns: an edit keeps the line
            // in its account, and the balance is left to the recalculation. An empty nominal code
            // is stored as NULL.
            db.execute(QStringLiteral("UPDATE bank_transactions SET transaction_date = ?, description = ?, amount = ?, "
                                      "nominal_code = ?, attachment_path = ? WHERE id = ?"),
                       {plan.date, plan.description, plan.amount,
                        plan.nominal_code.isEmpty() ? QVariant() : QVariant(plan.nominal_code), attachment, plan.id});
        } else {
            // The balance stored here is provisional, the account's starting figure plus this
            // amount; the recalculation at the end works the balances out once the line has its
            // place among the others.
            outcome.id = db.execute_return_id(
                QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                               "balance, nominal_code, attachment_path) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {plan.bank_account_id, plan.date, plan.description, plan.amount,
                 round_money(sales::bank_line_starting_balance(db, plan.bank_account_id) + plan.amount),
                 plan.nominal_code, attachment});
        }

        if (plan.is_edit) {
            if (plan.receipt) {
                step = SaveStep::Receipt;
                write_linked_document(db, plan, *plan.receipt, DocumentNumberKind::Receipt);
            }
            if (plan.payment) {
                step = SaveStep::Payment;
                write_linked_document(db, plan, *plan.payment, DocumentNumberKind::Payment);
            }
            // Set back so that a failure in the transfer or older journal work below is not
            // reported as a receipt or payment error.
            step = SaveStep::Line;
            // The date and description are all that the two sides of a transfer share in an edit;
            // amount and code changes were refused when the other side is known.
            const bool moved_or_renamed = plan.date_changed || plan.description_changed;
            if (plan.interbank) {
                if (plan.other_side && moved_or_renamed) {
                    const qint64 other_id = plan.other_side->value(QStringLiteral("id")).toLongLong();
                    // As with the edited line, the other side's old day is taken before its row is
                    // overwritten; its new day is added after the UPDATE, on its own bank account.
                    touched.add_lines(db, {other_id});
                    db.execute(QStringLiteral("UPDATE bank_transactions SET transaction_date = ?, description = ? "
                                              "WHERE id = ?"),
                               {plan.date, plan.description, other_id});
                    touched.add(plan.other_side->value(QStringLiteral("bank_account_id")).toLongLong(), plan.date);
                }
                // Set by the plan only when the line's link gave a journal; an unlinked line
                // leaves the ledger as it was.
                if (plan.transfer_journal && moved_or_renamed)
                    db.execute(QStringLiteral("UPDATE journal_entries SET entry_date = ?, description = ? WHERE id = ?"),
                               {plan.date, plan.description, *plan.transfer_journal});
            } else {
                // Older data kept a journal per line; it must not post the line's old figures.
                const QString reference = QStringLiteral("BT-") + QString::number(plan.id);
                if (plan.amount_changed || plan.nominal_changed)
                    db.delete_journals_for_reference(reference);
                else if (plan.date_changed)
                    db.update_system_journal_date(reference, plan.old_date, plan.date,
                                                  QStringLiteral("[System] Bank Transaction ") +
                                                      QString::number(plan.id));
            }
        }

        step = SaveStep::Balances;
        // Comes after all the line writes, so that the balances are worked out from the final
        // dates and amounts, on the other side's account too.
        touched.recalculate_balances(db);
        outcome.accounts = touched.accounts();
        scope.commit();
    } catch (const std::exception& error) {
        // The accounts may already be filled when the commit itself fails; they are emptied so
        // that the caller does not take them for accounts that changed.
        outcome.accounts.clear();
        outcome.answer(failure_message(step, error_text(error)));
        return outcome;
    }
    // Set only once the commit has gone through, so a true value means the changes are stored.
    outcome.ok = true;
    outcome.answer(UserMessage::information(QStringLiteral("Success"), plan.is_edit ? updated_text(plan)
                                                                                    : QStringLiteral("Transaction added!")));
    return outcome;
}

}  // namespace banking
