/*
 * Audits the books for a period by comparing figures that should agree: journal debits with
 * credits, documents with what was allocated to them, bank lines with the ledger, and two ways of
 * totalling expenses. Each check appends what it finds to one shared list, and run_data_audit
 * calls them in a fixed order, turning an exception from one into an issue so that the rest still
 * run. A separate function writes out the lines behind a bank difference as text. The SQL here
 * only reads.
 */
#include "services/developer/data_audit.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/error_text.h"
#include "core/rounding.h"
#include "ledger/ledger.h"
#include "services/purchase/bill_status.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace data_audit {

namespace {

// Thresholds compare after rounding to pennies, with room for the binary noise of a rounded
// double, so a difference of exactly 0.01 is never "more than 0.01".
constexpr double kNoise = 1e-9;

// Two decimals with no currency sign, for texts that name the document's own currency or go to the
// console; pounds() is for home-currency amounts.
QString two(double value) { return QString::number(value, 'f', 2); }
QString pounds(double value) { return format_money(value, QStringLiteral("£")); }

// A NULL or absent column reads as an empty string here and as 0.0 in number_of, so callers need
// no null test.
QString text_of(const Record& row, const char* key) { return row.value(QLatin1String(key)).toString(); }
double number_of(const Record& row, const char* key) { return row.value(QLatin1String(key)).toDouble(); }

// Leaves the bank fields of the issue at their defaults; check_bank_against_ledger fills those in
// itself.
void add_issue(QVector<AuditIssue>& issues, const QString& area, const QString& severity,
               const QString& description, const QString& details)
{
    AuditIssue issue;
    issue.area = area;
    issue.severity = severity;
    issue.description = description;
    issue.details = details;
    issues.append(issue);
}

// Passes the same date and flags as the batch call in check_bank_against_ledger. Change both
// together, or the details text will show another balance than the warning it explains.
double ledger_balance_of_bank(DatabaseService& db, const QString& coa_code, const QString& to_date)
{
    return db.get_account_balance(coa_code, to_date, false, true, true);
}

// One bank transaction in both currencies: amount as stored in the account's currency, converted
// in the default one. Totals use converted, so that they can stand against the ledger.
struct BankLine {
    QString date;
    double amount = 0.0;
    double converted = 0.0;
    QString description;
};

// Takes lines up to and including to_date with no start date, as a balance needs the whole
// history. Each line is converted at its own date rather than at one closing rate.
QVector<BankLine> bank_lines_until(DatabaseService& db, qint64 bank_id, const QString& currency,
                                   const QString& to_date)
{
    QVector<BankLine> lines;
    const Records rows = db.query(QStringLiteral("SELECT transaction_date, amount, description FROM bank_transactions"
                                                 " WHERE bank_account_id = ? AND transaction_date <= ?"
                                                 " ORDER BY transaction_date, id"),
                                  {bank_id, to_date});
    for (const Record& row : rows) {
        BankLine line;
        line.date = text_of(row, "transaction_date");
        line.amount = number_of(row, "amount");
        line.converted = db.convert_to_default_currency(line.amount, currency, line.date);
        line.description = text_of(row, "description");
        lines.append(line);
    }
    return lines;
}

// Sums without rounding; the caller rounds when it formats.
double total_converted(const QVector<BankLine>& lines)
{
    double total = 0.0;
    for (const BankLine& line : lines)
        total += line.converted;
    return total;
}

}  // namespace

// Tries the company settings first, then the caller's fallback, then GBP, so the result is never
// empty. A failed read of the settings counts as a missing currency and does not stop the audit.
QString home_currency(DatabaseService& db, const QString& fallback)
{
    try {
        if (const auto settings = db.get_company_settings()) {
            const QString code = settings->value(QStringLiteral("default_currency")).toString().trimmed();
            if (!code.isEmpty())
                return code;
        }
    } catch (const std::exception&) {
        // The page's own fallback stands.
    }
    return fallback.trimmed().isEmpty() ? QStringLiteral("GBP") : fallback.trimmed();
}

// Both dates are inclusive. The CROSS JOIN makes SQLite read journals before their lines, which
// the grouping order relies on. A journal without lines yields no row and is not reported.
void check_journal_balance(DatabaseService& db, const QString& from_date, const QString& to_date,
                           QVector<AuditIssue>& issues)
{
    // The period's journals through the date index and each one's lines through theirs, grouped
    // in that order (the id follows the date in the index), so no sort is needed; only journals
    // that are out by at least half a penny come back to be judged below.
    db.query_each(
        QStringLiteral("SELECT je.id, je.reference, je.entry_date,"
                       " ROUND(SUM(COALESCE(jel.debit, 0)), 2) AS debit_total,"
                       " ROUND(SUM(COALESCE(jel.credit, 0)), 2) AS credit_total"
                       " FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id"
                       " WHERE je.entry_date >= ? AND je.entry_date <= ?"
                       " GROUP BY je.entry_date, je.id HAVING ABS(debit_total - credit_total) > 0.005"
                       " ORDER BY je.entry_date, je.id"),
        {from_date, to_date}, [&](const RowView& row) {
            // Columns are read by position, so these indexes must follow the SELECT list: 0 id, 1
            // reference, 2 date, 3 debit, 4 credit.
            const double debit = row.real(3);
            const double credit = row.real(4);
            // The query's 0.005 limit is a coarse filter and this is the real test. Debit 100.00
            // against credit 99.99 passes the filter but rounds to 0.01 and is dropped, while
            // 100.00 against 99.98 gives 0.02 and is reported.
            const double diff = round_money(debit - credit);
            if (std::abs(diff) <= 0.01 + kNoise)
                return;
            QString reference = row.text(1);
            if (reference.isEmpty())
                reference = QStringLiteral("N/A");
            add_issue(issues, QStringLiteral("Journals"), QStringLiteral("Error"),
                      QStringLiteral("Journal %1 (%2) on %3 is out of balance")
                          .arg(QString::number(row.integer(0)), reference, row.text(2)),
                      QStringLiteral("Debit %1 vs Credit %2 (Diff %3)").arg(pounds(debit), pounds(credit), pounds(diff)));
        });
}

namespace {

// The names that make one allocation check of the sales or purchase ledger.
struct AllocationCheck {
    // These names go into the SQL text or the messages as they stand, so they must be fixed
    // literals and not user input. The struct is filled by position, so a change in field order
    // has to be carried into both callers.
    const char* area;
    const char* documents;
    const char* number;
    const char* date;
    const char* payments;
    const char* notes;
    // The payments' and notes' column naming the document.
    const char* document_key;
    // SQL that decides which notes count. It must refer to the notes table as n, the alias used in
    // check_allocation's subquery.
    QString counted_note_condition;
    const char* document;
    const char* paid_name;
    const char* notes_name;
};

// Reports documents that have received more than their total. An underpaid document has a positive
// balance and is normal, so it raises nothing.
void check_allocation(DatabaseService& db, const QString& from_date, const QString& to_date,
                      const AllocationCheck& c, QVector<AuditIssue>& issues)
{
    // Payments and notes are summed in separate subqueries because joining both tables would
    // multiply the rows: two payments and two notes would each count twice. All seven names go
    // through one arg() call, which fills both uses of %6 and does not search the inserted text
    // for further markers.
    const QString sql =
        QStringLiteral("SELECT d.%2 AS number, COALESCE(d.total, 0) AS total, d.currency,"
                       " (SELECT COALESCE(SUM(p.amount), 0) FROM %4 p WHERE p.%6 = d.id) AS paid,"
                       " (SELECT COALESCE(SUM(n.total), 0) FROM %5 n WHERE n.%6 = d.id AND %7) AS note_total"
                       " FROM %1 d WHERE d.%3 >= ? AND d.%3 <= ? ORDER BY d.%3, d.id")
            .arg(QString::fromLatin1(c.documents), QString::fromLatin1(c.number), QString::fromLatin1(c.date),
                 QString::fromLatin1(c.payments), QString::fromLatin1(c.notes),
                 QString::fromLatin1(c.document_key), c.counted_note_condition);
    for (const Record& row : db.query(sql, {from_date, to_date})) {
        const double total = number_of(row, "total");
        const double paid = number_of(row, "paid");
        const double noted = number_of(row, "note_total");
        // Total 100.00 with 80.00 paid and 20.02 in notes leaves -0.02, which is tolerated; 20.03
        // in notes leaves -0.03 and is reported as over-allocated by 0.03.
        const double balance = round_money(total - paid - noted);
        if (balance >= -0.02 - kNoise)
            continue;
        add_issue(issues, QString::fromLatin1(c.area), QStringLiteral("Error"),
                  QStringLiteral("%1 %2 over-allocated by %3 %4")
                      .arg(QString::fromLatin1(c.document), text_of(row, "number"), two(std::abs(balance)),
                           text_of(row, "currency")),
                  QStringLiteral("Total %1, %2 %3, %4 %5")
                      .arg(two(total), QString::fromLatin1(c.paid_name), two(paid), QString::fromLatin1(c.notes_name),
                           two(noted)));
    }
}

}  // namespace

// Selects invoices by invoice date, but counts their receipts and credit notes whatever those are
// dated, so one dated after the period still counts.
void check_invoice_allocation(DatabaseService& db, const QString& from_date, const QString& to_date,
                              QVector<AuditIssue>& issues)
{
    check_allocation(db, from_date, to_date,
                     {"Sales Ledger", "sales_invoices", "invoice_number", "invoice_date", "sales_receipts",
                      "sales_credit_notes", "invoice_id", sales::counted_credit_note_condition(QStringLiteral("n")), "Invoice",
                      "Receipts", "Credit Notes"},
                     issues);
}

// The purchase counterpart of check_invoice_allocation, with payments and debit notes set against
// bills under the same tolerance.
void check_bill_allocation(DatabaseService& db, const QString& from_date, const QString& to_date,
                           QVector<AuditIssue>& issues)
{
    check_allocation(db, from_date, to_date,
                     {"Purchase Ledger", "purchase_bills", "bill_number", "bill_date", "purchase_payments",
                      "purchase_debit_notes", "bill_id", purchase::counted_debit_note_condition(QStringLiteral("n")), "Bill",
                      "Payments", "Debit Notes"},
                     issues);
}

// Compares closing balances at to_date, so there is no start date. Accounts without a ledger code
// are left out by the query, as they have nothing to be compared with.
void check_bank_against_ledger(DatabaseService& db, const QString& to_date, const QString& home,
                               QVector<AuditIssue>& issues)
{
    const Records banks = db.query(QStringLiteral(
        "SELECT id, name, coa_code, currency FROM bank_accounts"
        " WHERE coa_code IS NOT NULL AND TRIM(coa_code) <> '' ORDER BY id"));
    if (banks.isEmpty())
        return;
    // The bank codes' balances in one pass over their own journal lines and the bank lines, and
    // every bank's line total in one query, instead of a pass per bank.
    QStringList codes;
    // Trimmed in the same way as the lookup key further down; the two must match, or a balance
    // would be missed and read as 0.
    for (const Record& bank : banks)
        codes.append(text_of(bank, "coa_code").trimmed());
    const QHash<QString, double> balances = LedgerEngine(db).get_account_balances(to_date, false, true, true, codes);
    QHash<qint64, double> totals;
    // The unary plus keeps SQLite from using an index on transaction_date for this condition,
    // which leaves it free to read in bank_account_id order for the grouping. A bank with no lines
    // up to the date has no row, and its total later reads as 0.
    for (const Record& row : db.query(QStringLiteral("SELECT bank_account_id, COALESCE(SUM(amount), 0) AS total"
                                                     " FROM bank_transactions WHERE +transaction_date <= ?"
                                                     " GROUP BY bank_account_id"),
                                      {to_date}))
        totals.insert(row.value(QStringLiteral("bank_account_id")).toLongLong(), number_of(row, "total"));
    for (const Record& bank : banks) {
        // An account with no currency of its own is taken to be in the home currency and is
        // therefore compared.
        QString currency = text_of(bank, "currency").trimmed();
        if (currency.isEmpty())
            currency = home;
        if (currency != home)
            continue;
        const qint64 bank_id = bank.value(QStringLiteral("id")).toLongLong();
        const QString coa = text_of(bank, "coa_code").trimmed();
        // Keyed by the code as stored, as the single-account balance matches it.
        const double gl_balance = balances.value(coa);
        // Only home-currency accounts are compared, so their lines need no conversion.
        const double total = totals.value(bank_id);
        // A bank whose lines net to less than a penny is passed over, so an account with no
        // transactions raises no warning whatever its ledger balance.
        if (std::abs(total) < 0.01)
            continue;
        // The sign is kept: positive means the ledger holds more than the bank lines. A ledger of
        // 1000.50 against lines of 1000.00 differs by 0.50 and is tolerated, while 1000.51 is
        // reported.
        const double diff = round_money(gl_balance - total);
        if (std::abs(diff) <= 0.5 + kNoise)
            continue;
        AuditIssue issue;
        issue.area = QStringLiteral("Banking / GL");
        issue.severity = QStringLiteral("Warning");
        issue.description =
            QStringLiteral("Bank '%1' (CoA %2) differs from GL by %3").arg(text_of(bank, "name"), coa, pounds(diff));
        issue.details = QStringLiteral("GL %1, bank transactions %2").arg(pounds(gl_balance), pounds(total));
        // The id and the raw figures travel with the issue beside the formatted text, so a caller
        // can pass the id to bank_issue_details_text without parsing the description.
        issue.bank_id = bank_id;
        issue.coa_code = coa;
        issue.gl_balance = gl_balance;
        issue.bank_total_default = total;
        issue.diff = diff;
        issues.append(issue);
    }
}

// Both totals come from one trial balance, so a difference arises from which accounts each side
// counts and not from the period or the postings. An expense account filed outside the listed
// categories is a typical cause.
void check_expenses_against_ledger(DatabaseService& db, const QString& from_date, const QString& to_date,
                                   QVector<AuditIssue>& issues)
{
    // The engine's net income is made from this same period trial balance.
    LedgerEngine engine(db);
    const TrialBalance trial_balance = engine.get_trial_balance(from_date, to_date, true, true, true);
    const double gl_expenses = engine.net_income_of(trial_balance).total_expenses;
    // The profit and loss's expense categories, each account (active or not) at its net, and
    // 2044 wherever it is filed.
    double pl_expenses = 0.0;
    // DISTINCT works on the trimmed code, so two rows whose codes differ only in surrounding
    // spaces give one entry and its balance is not added twice.
    const Records accounts = db.query(QStringLiteral(
        "SELECT DISTINCT TRIM(code) AS code FROM chart_of_accounts WHERE TRIM(code) = '2044' OR "
        "category IN ('Cost of Sale', 'Admin Expenses', 'Depreciation(P&L)', 'Finance Cost', 'Forex Gain/Loss')"));
    for (const Record& account : accounts)
        pl_expenses += trial_balance.value(text_of(account, "code")).balance();
    // Printed before the tolerance test, so both totals reach the console even when they agree.
    console::print(QStringLiteral("Data audit: P&L vs GL expenses from %1 to %2: GL/TB %3, P&L %4")
                       .arg(from_date, to_date, two(gl_expenses), two(pl_expenses)));
    // Expenses of 500.00 against 499.98 differ by 0.02 and pass; against 499.97 they are reported.
    // The sign is dropped in the description, but the details show both totals.
    const double diff = round_money(gl_expenses - pl_expenses);
    if (std::abs(diff) <= 0.02 + kNoise)
        return;
    add_issue(issues, QStringLiteral("Reports / GL"), QStringLiteral("Warning"),
              QStringLiteral("P&L expenses differ from GL/TB by %1").arg(pounds(std::abs(diff))),
              QStringLiteral("GL/TB expenses: %1, P&L expenses: %2").arg(pounds(gl_expenses), pounds(pl_expenses)));
}

// Issues come back in the order of the checks and not by severity. An empty list means that each
// check ran and found nothing, since a check that throws leaves an issue of its own.
QVector<AuditIssue> run_data_audit(DatabaseService& db, const QString& from_date, const QString& to_date,
                                   const QString& fallback_currency)
{
    QVector<AuditIssue> issues;
    // Checks append straight to the shared list, so whatever one found before it threw stays,
    // followed by the failure entry with the exception's text. Exceptions not derived from
    // std::exception pass through.
    const auto guarded = [&issues](const QString& area, const QString& failure, const std::function<void()>& check) {
        try {
            check();
        } catch (const std::exception& error) {
            add_issue(issues, area, QStringLiteral("Error"), failure, error_text(error));
        }
    };
    guarded(QStringLiteral("Journals"), QStringLiteral("Failed to run journal balance check"),
            [&] { check_journal_balance(db, from_date, to_date, issues); });
    guarded(QStringLiteral("Sales Ledger"), QStringLiteral("Failed to run sales invoice check"),
            [&] { check_invoice_allocation(db, from_date, to_date, issues); });
    guarded(QStringLiteral("Purchase Ledger"), QStringLiteral("Failed to run bill check"),
            [&] { check_bill_allocation(db, from_date, to_date, issues); });
    // The home currency is worked out inside the guard and is used by this check alone.
    guarded(QStringLiteral("Banking / GL"), QStringLiteral("Failed to run bank vs GL check"),
            [&] { check_bank_against_ledger(db, to_date, home_currency(db, fallback_currency), issues); });
    guarded(QStringLiteral("Reports / GL"), QStringLiteral("Failed to run P&L vs GL expense check"),
            [&] { check_expenses_against_ledger(db, from_date, to_date, issues); });
    return issues;
}

// Recomputes the figures from the database instead of taking them from the issue, so postings made
// since the audit show up here. Pass the audit's own to_date and home currency to get comparable
// numbers.
std::optional<QString> bank_issue_details_text(DatabaseService& db, qint64 bank_id, const QString& to_date,
                                               const QString& home)
{
    const Records banks =
        db.query(QStringLiteral("SELECT name, currency, coa_code FROM bank_accounts WHERE id = ?"), {bank_id});
    // No value tells the caller that the account does not exist; an account without transactions
    // still gets a full text.
    if (banks.isEmpty())
        return std::nullopt;
    const Record& bank = banks.first();
    QString currency = text_of(bank, "currency").trimmed();
    if (currency.isEmpty())
        currency = home;
    const QString coa = text_of(bank, "coa_code").trimmed();
    const double gl_balance = ledger_balance_of_bank(db, coa, to_date);
    // Unlike the audit's check, this also accepts foreign-currency accounts, so the lines are
    // converted and the total is taken from the converted amounts.
    const QVector<BankLine> lines = bank_lines_until(db, bank_id, currency, to_date);
    const double total = total_converted(lines);

    QStringList text;
    text << QStringLiteral("Bank: %1 (CoA %2)").arg(text_of(bank, "name"), coa)
         << QStringLiteral("Currency: ") + currency << QStringLiteral("Audit To Date: ") + to_date << QString()
         << QStringLiteral("GL balance (default currency): ") + pounds(gl_balance)
         << QStringLiteral("Bank transactions total (converted to default): ") + pounds(total)
         << QStringLiteral("Difference (GL - transactions): ") + pounds(gl_balance - total) << QString()
         << QStringLiteral("Transactions (Date | Amount | Converted | Description):");
    if (lines.isEmpty())
        text << QStringLiteral("(no transactions)");
    // The amount is shown in the account's currency and the converted figure in pounds, so the
    // third column adds up to the total above, apart from rounding for display.
    for (const BankLine& line : lines)
        text << QStringLiteral("%1 | %2 | %3 | %4")
                    .arg(line.date, format_money(line.amount, currency), pounds(line.converted), line.description);
    return text.join(QLatin1Char('\n'));
}

}  // namespace data_audit
