/*
 * Recomputes from the stored documents what the control accounts and bank accounts should hold and
 * compares that with the ledger. `check_control_accounts` collects both sides of each comparison
 * with lists of what disagrees, `failures` turns them into lines of text, and
 * `control_accounts_agree` wraps those lines as a test assertion. Amounts are rounded to pennies
 * per document before they are added, since one rounding of the grand total could differ by
 * pennies from the separately posted journals. The per-invoice breakdown costs a query for each
 * invoice and is run only after the debtors total has failed.
 */
#include "support/control_accounts.h"

#include "core/rounding.h"
#include "ledger/account_lookups.h"
#include "ledger/counted_notes.h"
#include "ledger/document_clearing.h"
#include "ledger/ledger.h"
#include "services/sales/invoice_journal.h"
#include "storage/database.h"
#include "storage/money.h"

#include <cmath>

namespace testing_support {

namespace {

// Passed as the date for the ledger balances here, so late that no ordinary posting falls after
// it.
const QString kEnd = QStringLiteral("9999-12-31");

double sum_of(DatabaseService& db, const QString& sql)
{
    // The SQL must name its result `s` and return at least one row, as an aggregate without GROUP
    // BY does even over an empty table. Callers add IFNULL so that a sum of no rows is 0.
    return db.query(sql).first().value(QStringLiteral("s")).toDouble();
}

// Each posted invoice's open balance (total less receipts and counted notes, in its currency) at
// its posting rate, rounded, added up.
double open_invoices(DatabaseService& db, QStringList* out = nullptr)
{
    const QString debtors = find_debtors_account(db);
    double sum = 0.0;
    // An invoice counts as posted when some journal entry carries its number as reference; one
    // without such an entry is left out, as the ledger holds nothing for it. The inner sums use
    // IFNULL because a null from an invoice with no receipts or notes would make the whole open
    // balance null.
    for (const Record& invoice : db.query(
             QStringLiteral("SELECT i.id, i.invoice_number, i.currency, i.exchange_rate, i.invoice_date, "
                            "i.total - (SELECT IFNULL(SUM(r.amount), 0) "
                            "FROM sales_receipts r WHERE r.invoice_id = i.id) - (SELECT IFNULL(SUM(cn.total), 0) FROM "
                            "sales_credit_notes cn WHERE cn.invoice_id = i.id AND ") +
             counted_note_condition(QStringLiteral("cn")) +
             QStringLiteral(") AS open FROM sales_invoices i WHERE EXISTS (SELECT 1 FROM journal_entries e "
                            "WHERE e.reference = i.invoice_number)"))) {
        const double rate = sales::invoice_posting_rate(db, invoice.value(QStringLiteral("currency")).toString(),
                                                        invoice.value(QStringLiteral("exchange_rate")),
                                                        invoice.value(QStringLiteral("invoice_date")).toString());
        const double open = control_amount(invoice.value(QStringLiteral("open")).toDouble(), rate);
        sum += open;
        if (!out)
            continue;
        // What the invoice's own journals, its receipts' and its notes' hold on debtors.
        const double held = db.query(
            QStringLiteral("SELECT IFNULL(SUM(l.debit - l.credit), 0) AS s FROM journal_entry_lines l JOIN journal_entries e "
                           "ON e.id = l.journal_entry_id WHERE l.account_code = ?1 AND (e.reference = ?2 OR e.reference IN "
                           "(SELECT 'RCP-' || receipt_number FROM sales_receipts WHERE invoice_id = ?3) OR e.reference IN "
                           "(SELECT credit_note_number FROM sales_credit_notes WHERE invoice_id = ?3))"),
            {debtors, invoice.value(QStringLiteral("invoice_number")), invoice.value(QStringLiteral("id"))})
                                .first()
                                .value(QStringLiteral("s"))
                                .toDouble();
        // With 95.00 held against 100.00 open at rate 1, invoice A1 is listed as "A1: journals
        // 95.00, open 100.00 at 1".
        if (!same_money(held, open))
            *out << QStringLiteral("%1: journals %2, open %3 at %4")
                        .arg(invoice.value(QStringLiteral("invoice_number")).toString())
                        .arg(held, 0, 'f', 2)
                        .arg(open, 0, 'f', 2)
                        .arg(rate);
    }
    // The parts are already in pennies; this clears the binary residue left by adding doubles.
    return round_money(sum);
}

// The same for the posted bills, at the rate each was posted at: its stored rate, or, in a book
// whose bills keep none, what its journal credited to creditors over its total.
double open_bills(DatabaseService& db)
{
    const QString home = home_currency(db);
    double sum = 0.0;
    // `b.*` brings in the stored rate without naming its column, so the query still runs on a
    // bills table that lacks it.
    for (const Record& bill : db.query(
             QStringLiteral("SELECT b.*, b.total - (SELECT IFNULL(SUM(p.amount), 0) FROM purchase_payments p "
                            "WHERE p.bill_id = b.id) - (SELECT IFNULL(SUM(dn.total), 0) FROM purchase_debit_notes dn "
                            "WHERE dn.bill_id = b.id AND ") +
             counted_note_condition(QStringLiteral("dn")) +
             QStringLiteral(") AS open, (SELECT SUM(l.credit) FROM journal_entries e JOIN journal_entry_lines l ON "
                            "l.journal_entry_id = e.id WHERE e.reference = b.bill_number) AS posted FROM purchase_bills b "
                            "WHERE EXISTS (SELECT 1 FROM journal_entries e WHERE e.reference = b.bill_number)"))) {
        const QString currency = bill.value(QStringLiteral("currency")).toString();
        const double total = bill.value(QStringLiteral("total")).toDouble();
        double rate = 1.0;
        // A blank currency is treated as home, and a home bill keeps rate 1 whatever rate is
        // stored on it.
        if (!currency.isEmpty() && !is_home_currency(currency, home)) {
            rate = bill.value(QStringLiteral("exchange_rate")).toDouble();
            // Written as a negation so that zero, negative and NaN rates all take the fallback. A
            // bill of 200.00 whose journal credited 160.00 gets 160 / 200 = 0.8; a bill with a
            // zero total gets 1, which avoids dividing by zero.
            if (!(rate > 0.0))
                rate = total != 0.0 ? bill.value(QStringLiteral("posted")).toDouble() / total : 1.0;
        }
        sum += control_amount(bill.value(QStringLiteral("open")).toDouble(), rate);
    }
    return round_money(sum);
}

}  // namespace

QStringList ControlCheck::failures() const
{
    QStringList out;
    // A ledger figure of 1200 against 1150 gives "Trade Debtors 1200.00, documents 1150.00",
    // followed directly by the invoices that explain it.
    if (!same_money(debtors_ledger, debtors_documents))
        out << QStringLiteral("Trade Debtors %1, documents %2").arg(debtors_ledger, 0, 'f', 2).arg(debtors_documents, 0, 'f', 2)
            << invoices_out;
    if (!same_money(creditors_ledger, creditors_documents))
        out << QStringLiteral("Trade Creditors %1, documents %2")
                   .arg(creditors_ledger, 0, 'f', 2)
                   .arg(creditors_documents, 0, 'f', 2);
    return out + banks_out + journals_out;
}

ControlCheck check_control_accounts(DatabaseService& db)
{
    ControlCheck check;
    LedgerEngine ledger(db);
    const QString home = home_currency(db);

    // Money on account sits on the debtors (creditors) as it came, in the home currency.
    check.debtors_ledger = ledger.get_account_balance(find_debtors_account(db), kEnd);
    // Receipts tied to no invoice reduce what debtors owe: 500.00 of open invoices with 60.00 on
    // account should leave 440.00 in the ledger.
    check.debtors_documents = round_money(
        open_invoices(db) -
        sum_of(db, QStringLiteral("SELECT IFNULL(SUM(amount), 0) AS s FROM sales_receipts WHERE invoice_id IS NULL")));
    // The second pass discards the sum and is made only for the list it fills.
    if (!same_money(check.debtors_ledger, check.debtors_documents))
        open_invoices(db, &check.invoices_out);
    check.creditors_ledger = ledger.get_account_balance(find_creditors_account(db), kEnd);
    double on_account = 0.0;
    // A payment without a rate counts at 1. Each is converted and rounded by itself, so 10.00 at
    // 0.8333 adds 8.33.
    for (const Record& payment : db.query(QStringLiteral("SELECT amount, IFNULL(exchange_rate, 1) AS rate FROM "
                                                         "purchase_payments WHERE bill_id IS NULL")))
        on_account += round_money(payment.value(QStringLiteral("amount")).toDouble() *
                                  payment.value(QStringLiteral("rate")).toDouble());
    // Balances are debit positive, so money owed to suppliers is negative: 300.00 of open bills
    // with 50.00 paid on account gives -250.00. Swapping the operands would make a correct book
    // fail.
    check.creditors_documents = round_money(on_account - open_bills(db));

    // A null, empty or all-space currency is replaced by the home currency, so such a bank is
    // compared and not skipped.
    for (const Record& bank : db.query(QStringLiteral("SELECT b.coa_code, IFNULL(NULLIF(TRIM(b.currency), ''), ?) AS "
                                                      "currency, (SELECT IFNULL(SUM(t.amount), 0) FROM bank_transactions t "
                                                      "WHERE t.bank_account_id = b.id) AS register FROM bank_accounts b "
                                                      "ORDER BY b.id"),
                                       {home})) {
        // The register sum applies no exchange rate, so only a home-currency bank can be set
        // directly against its ledger balance.
        if (!is_home_currency(bank.value(QStringLiteral("currency")).toString(), home))
            continue;
        const QString code = bank.value(QStringLiteral("coa_code")).toString();
        // The comparison is made per bank against the whole balance of its nominal code, so it
        // expects that code to belong to one bank alone.
        const double in_ledger = ledger.get_account_balance(code, kEnd);
        const double in_register = round_money(bank.value(QStringLiteral("register")).toDouble());
        if (!same_money(in_ledger, in_register))
            check.banks_out << QStringLiteral("Bank %1: ledger %2, register %3")
                                   .arg(code)
                                   .arg(in_ledger, 0, 'f', 2)
                                   .arg(in_register, 0, 'f', 2);
    }

    // A line in parts of a penny, or debits other than the credits.
    for (const Record& journal : db.query(QStringLiteral(
             "SELECT e.reference, SUM(IFNULL(l.debit, 0)) AS debits, SUM(IFNULL(l.credit, 0)) AS credits, "
             "MAX(ABS(IFNULL(l.debit, 0) * 100 - ROUND(IFNULL(l.debit, 0) * 100)) + "
             "ABS(IFNULL(l.credit, 0) * 100 - ROUND(IFNULL(l.credit, 0) * 100))) AS fraction "
             "FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id GROUP BY e.id ORDER BY e.id"))) {
        const double debits = journal.value(QStringLiteral("debits")).toDouble();
        const double credits = journal.value(QStringLiteral("credits")).toDouble();
        const QString reference = journal.value(QStringLiteral("reference")).toString();
        // `fraction` is the worst line's distance from whole pennies, counted in pennies: a debit
        // of 10.005 becomes 1000.5 and leaves about 0.5. The small tolerance absorbs binary noise,
        // as 0.29 * 100 is not exactly 29 in doubles. This test comes first, so a journal failing
        // both is reported once, for its fraction.
        if (journal.value(QStringLiteral("fraction")).toDouble() > 1e-6)
            check.journals_out << QStringLiteral("Journal %1: a line in parts of a penny").arg(reference);
        else if (std::fabs(debits - credits) > 1e-6)
            check.journals_out << QStringLiteral("Journal %1: debits %2, credits %3")
                                      .arg(reference)
                                      .arg(debits, 0, 'f', 6)
                                      .arg(credits, 0, 'f', 6);
    }
    return check;
}

::testing::AssertionResult control_accounts_agree(DatabaseService& db)
{
    const QStringList failures = check_control_accounts(db).failures();
    if (failures.isEmpty())
        return ::testing::AssertionSuccess();
    // The lines are joined into one message, so a single failed assertion shows all the
    // disagreements at once.
    return ::testing::AssertionFailure() << failures.join(QStringLiteral("; ")).toStdString();
}

}  // namespace testing_support
