#include "services/reports/system_verification.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "ledger/account_lookups.h"
#include "ledger/currency_converter.h"
#include "ledger/ledger.h"
#include "ledger/year_end_closing.h"
#include "services/reports/bank_agreement.h"
#include "services/reports/ledger_repairs.h"
#include "services/reports/report_rows.h"
#include "services/reports/settlement_journals.h"
#include "services/reports/transfer_legs.h"
#include "services/sales/debtors_report.h"
#include "storage/database.h"

#include <QHash>
#include <QLocale>
#include <QPair>

#include <cmath>
#include <exception>

namespace reports {

namespace {

const QString kRule = QString(35, QChar(0x2550));
const QString kIndent = QStringLiteral("   ");

QString count_text(qint64 count)
{
    return QLocale::c().toString(count);
}

// Trade Debtors against what the sales ledger's documents say it holds: each owed invoice's open
// balance at the rate its journal posts it and everything that clears it clears it at (the
// exchange differences of its receipts sit on the exchange account), less money on account.
void check_debtors(DatabaseService& db, const QHash<QString, double>& balances, VerificationRecord& record)
{
    try {
        const QString debtors = find_debtors_account(db);
        if (debtors.isEmpty())
            return;
        record.debtors_checked = true;
        record.debtors_gl = balances.value(debtors.trimmed());
        record.debtors_calculated = sales::debtors_control_figure(db, record.to_date);
    } catch (const std::exception& error) {
        record.debtors_error = error_text(error);
    }
}

// Each bank account's chart code against its lines up to To (bank_agreement).
void check_banking(DatabaseService& db, const QHash<QString, double>& balances, const TransferLegs& legs,
                   VerificationRecord& record)
{
    try {
        for (const BankAgreement& bank : bank_agreement(db, balances, record.to_date, &legs)) {
            if (!bank.checked())
                record.banking_unchecked << bank.code + QStringLiteral(": cannot be checked: ") + bank.unchecked;
            else if (!bank.agrees())
                record.banking_issues << bank.code + QStringLiteral(": GL=") + format_money(bank.ledger, record.symbol) +
                                             QStringLiteral(", Trans=") + format_money(bank.lines, record.symbol);
        }
    } catch (const std::exception& error) {
        record.banking_issues.clear();
        record.banking_unchecked.clear();
        record.banking_error = error_text(error);
    }
}

QString shown_date(const QString& stored) { return shown_stored_date(stored.left(10)); }

}  // namespace

bool VerificationRecord::gl_balanced() const
{
    return std::fabs(gl_debits - gl_credits) < 0.01;
}

bool VerificationRecord::tb_balanced() const
{
    return std::fabs(tb_debit - tb_credit) < 0.01;
}

bool VerificationRecord::bs_balanced() const
{
    return balance_sheet && balance_sheet->difference() <= 0.02 + 1e-9;
}

bool VerificationRecord::debtors_agree() const
{
    return debtors_error.isEmpty() && (!debtors_checked || std::fabs(debtors_gl - debtors_calculated) < 0.01);
}

bool VerificationRecord::issues_detected() const
{
    const bool balance_sheet_off = balance_sheet && !bs_balanced();
    const bool debtors_off = debtors_error.isEmpty() && !debtors_agree();
    return !gl_balanced() || !tb_balanced() || balance_sheet_off || debtors_off || orphaned_journal_lines != 0 ||
           missing_nominal_count != 0 || receipts_without_journal != 0 || payments_without_journal != 0 ||
           !banking_issues.isEmpty() || orphan_count() != 0 || !orphans_left_alone.isEmpty();
}

bool VerificationRecord::fully_checked() const
{
    return balance_sheet && debtors_error.isEmpty() && banking_error.isEmpty() && banking_unchecked.isEmpty();
}

bool VerificationRecord::integrity_good() const
{
    return fully_checked() && !issues_detected();
}

namespace {

// How many rows each source of transactions holds; an unreadable table is left out.
void count_sources(DatabaseService& db, VerificationRecord& record)
{
    const QVector<QPair<QString, QString>> sources = {
        {QStringLiteral("Journal Entry Lines"), QStringLiteral("journal_entry_lines")},
        {QStringLiteral("Bank Transactions"), QStringLiteral("bank_transactions")},
        {QStringLiteral("Sales Invoices"), QStringLiteral("sales_invoices")},
        {QStringLiteral("Purchase Bills"), QStringLiteral("purchase_bills")},
        {QStringLiteral("Sales Receipts"), QStringLiteral("sales_receipts")},
        {QStringLiteral("Purchase Payments"), QStringLiteral("purchase_payments")}};
    for (const auto& source : sources) {
        try {
            const Records rows = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + source.second);
            record.sources.append({source.first, rows.first().value(QStringLiteral("n")).toLongLong()});
        } catch (const std::exception&) {
            // An unreadable table is left out of the list.
        }
    }
}

// Journal lines without their journal, bank lines without a nominal code, and receipts and
// payments without their journal.
void check_integrity(DatabaseService& db, VerificationRecord& record)
{
    record.orphaned_journal_lines =
        // Counted per journal id, so each id is looked up once rather than once per line.
        db.query(QStringLiteral("SELECT IFNULL(SUM(n), 0) AS n FROM (SELECT journal_entry_id AS id, COUNT(*) AS n "
                                "FROM journal_entry_lines GROUP BY journal_entry_id) l WHERE NOT EXISTS "
                                "(SELECT 1 FROM journal_entries e WHERE e.id = l.id)"))
            .first()
            .value(QStringLiteral("n"))
            .toLongLong();
    // The repair leaves the lines of a closed period as they are: the report says so.
    const PeriodLock lock(db);
    record.closed_through = lock.closed_through();
    db.query_each(QStringLiteral("SELECT t.id, t.transaction_date, a.name, t.description, t.amount, a.id IS NOT NULL "
                                 "FROM bank_transactions t LEFT JOIN bank_accounts a ON a.id = t.bank_account_id "
                                 "WHERE t.nominal_code IS NULL OR TRIM(t.nominal_code) = '' "
                                 "ORDER BY t.transaction_date, t.id"),
                  {}, [&](const RowView& row) {
                      ++record.missing_nominal_count;
                      if (lock.is_locked(row.text(1)))
                          ++record.missing_nominal_closed;
                      // Listed only where its bank account exists.
                      if (row.integer(5) != 0)
                          record.missing_nominals.append(
                              {row.integer(0), row.text(1), row.text(2), row.text(3), row.value(4)});
                  });
    record.receipts_without_journal = settlements_without_journal(db, SettlementKind::Receipt).size();
    record.payments_without_journal = settlements_without_journal(db, SettlementKind::Payment).size();
}

}  // namespace

VerificationRecord verify_system(DatabaseService& db, const QString& from_date, const QString& to_date)
{
    VerificationRecord record;
    record.from_date = from_date;
    record.to_date = to_date;
    record.symbol = home_report_symbol(db);

    LedgerEngine engine(db);
    // The period's postings, the cumulative trial balance and the balance sheet's two profit
    // figures in one pass over the book.
    const std::vector<TrialBalance> trial_balances =
        engine.get_trial_balances({{from_date, to_date, true, false},
                                   {from_date, to_date, false, false},
                                   retained_earnings_window(from_date),
                                   period_profit_window(from_date, to_date)});
    for (const TrialBalanceEntry& entry : trial_balances[0]) {
        record.gl_debits += entry.debit;
        record.gl_credits += entry.credit;
    }
    for (const TrialBalanceEntry& entry : trial_balances[1]) {
        record.tb_debit += entry.debit;
        record.tb_credit += entry.credit;
    }
    count_sources(db, record);
    check_integrity(db, record);

    // Every balance check reads the cumulative trial balance, as the balance sheet report does.
    const QHash<QString, double> balances = trial_balance_balances(trial_balances[1]);
    try {
        record.balance_sheet = balance_sheet_figures(db, balances, trial_balances[2], trial_balances[3]);
    } catch (const std::exception& error) {
        record.balance_sheet_error = error_text(error);
    }
    check_debtors(db, balances, record);
    // The transfer lines are read once, for the banking check and the orphan search alike.
    CurrencyConverter converter(db);
    const TransferLegs legs = read_transfer_legs(db, converter);
    check_banking(db, balances, legs, record);
    const RepairSearch orphans = find_orphan_interbank_journals(db, legs);
    record.orphan_transfer_journals = orphans.ids;
    record.orphans_left_alone = orphans.refused;
    const RepairSearch double_counted = find_double_counted_bank_lines(db);
    record.double_counted_bank_lines = double_counted.ids.size() + double_counted.refused.size();
    return record;
}

namespace {

void add_general_ledger_lines(QStringList& lines, const VerificationRecord& record)
{
    const QString& symbol = record.symbol;
    lines << QStringLiteral("1. GENERAL LEDGER CHECK");
    lines << kIndent + QStringLiteral("Total Debits:  ") + format_money(record.gl_debits, symbol);
    lines << kIndent + QStringLiteral("Total Credits: ") + format_money(record.gl_credits, symbol);
    if (record.gl_balanced()) {
        lines << kIndent + QStringLiteral("Status: ✓ BALANCED (GL debits = credits)");
    } else {
        lines << kIndent + QStringLiteral("Status: ✗ OUT OF BALANCE by ") +
                     format_money(std::fabs(record.gl_debits - record.gl_credits), symbol);
        lines << kIndent + QStringLiteral("⚠ WARNING: Every transaction must have equal Dr and Cr!");
    }
}

void add_source_lines(QStringList& lines, const VerificationRecord& record)
{
    lines << QString() << QStringLiteral("2. TRANSACTION SOURCES");
    qint64 total = 0;
    for (const SourceCount& source : record.sources) {
        lines << kIndent + QStringLiteral("• ") + source.name + QStringLiteral(": ") + count_text(source.count);
        total += source.count;
    }
    lines << kIndent + QStringLiteral("Total: ") + count_text(total) + QStringLiteral(" transactions");
}

void add_missing_nominal_lines(QStringList& lines, const VerificationRecord& record)
{
    if (record.missing_nominal_count <= 0) {
        lines << kIndent + QStringLiteral("✓ All bank transactions have nominal codes");
        return;
    }
    lines << kIndent + QStringLiteral("⚠ ") + count_text(record.missing_nominal_count) +
                 QStringLiteral(" bank transactions missing nominal codes!");
    for (const MissingNominalLine& line : record.missing_nominals) {
        QString description = line.description;
        if (description.size() > 50)
            description = description.left(50) + QStringLiteral("...");
        QString text = QStringLiteral("      → ") + shown_date(line.date) + QStringLiteral(" | ") +
                       (line.bank_name.isEmpty() ? QStringLiteral("?") : line.bank_name) + QStringLiteral(" | ") +
                       description;
        if (!line.amount.isNull())
            text += QLatin1Char(' ') + format_amount(line.amount.toDouble());
        lines << text;
    }
    lines << kIndent +
                 QStringLiteral("(These are usually interbank transfers; Banking shows them as '5001 - Interbank "
                                "Transfers'.)");
    const qint64 to_set = record.missing_nominals_to_set();
    if (to_set > 0 && record.missing_nominal_closed == 0)
        lines << kIndent +
                     QStringLiteral("→ Click 'Fix Missing Nominals' to set them to 5001 (Transfer) or 2045 (Suspense).");
    else if (to_set > 0)
        lines << kIndent + QStringLiteral("→ Click 'Fix Missing Nominals' to set the ") + count_text(to_set) +
                     QStringLiteral(" outside the closed period to 5001 (Transfer) or 2045 (Suspense).");
    if (record.missing_nominal_closed > 0)
        lines << kIndent + QStringLiteral("→ ") + count_text(record.missing_nominal_closed) +
                     QStringLiteral(" dated in a closed period (on or before ") + shown_date(record.closed_through) +
                     QStringLiteral(") cannot be set: nothing in a closed period is changed.");
}

void add_integrity_lines(QStringList& lines, const VerificationRecord& record)
{
    lines << QString() << QStringLiteral("3. DATA INTEGRITY");
    if (record.orphaned_journal_lines > 0)
        lines << kIndent + QStringLiteral("⚠ ") + count_text(record.orphaned_journal_lines) +
                     QStringLiteral(" orphaned journal entry lines found!");
    else
        lines << kIndent + QStringLiteral("✓ No orphaned journal entries");
    add_missing_nominal_lines(lines, record);
    if (record.receipts_without_journal > 0 || record.payments_without_journal > 0) {
        lines << QString();
        lines << kIndent + QStringLiteral("⚠ ") + count_text(record.receipts_without_journal) +
                     QStringLiteral(" receipts missing journal entries");
        lines << kIndent + QStringLiteral("⚠ ") + count_text(record.payments_without_journal) +
                     QStringLiteral(" payments missing journal entries");
        lines << kIndent + QStringLiteral("→ Click 'Fix Missing Entries' button to repair");
    } else {
        lines << kIndent + QStringLiteral("✓ All receipts and payments have journal entries");
    }
}

void add_ledger_agreement_lines(QStringList& lines, const VerificationRecord& record)
{
    const QString& symbol = record.symbol;
    if (!record.debtors_error.isEmpty()) {
        lines << kIndent + QStringLiteral("⚠ Could not verify Sales Ledger: ") + record.debtors_error;
    } else if (record.debtors_checked) {
        if (record.debtors_agree())
            lines << kIndent + QStringLiteral("✓ Sales Ledger Debtors matches GL: ") +
                         format_money(record.debtors_gl, symbol);
        else
            lines << kIndent + QStringLiteral("✗ Sales Ledger Debtors mismatch: GL=") +
                         format_money(record.debtors_gl, symbol) + QStringLiteral(", Calc=") +
                         format_money(record.debtors_calculated, symbol) + QStringLiteral(", Diff=") +
                         format_money(std::fabs(record.debtors_gl - record.debtors_calculated), symbol);
    }
    if (!record.banking_error.isEmpty()) {
        lines << kIndent + QStringLiteral("⚠ Could not verify Banking: ") + record.banking_error;
    } else if (record.banking_issues.isEmpty() && record.banking_unchecked.isEmpty()) {
        lines << kIndent + QStringLiteral("✓ Banking balances match GL");
    } else {
        for (const QString& issue : record.banking_issues)
            lines << kIndent + QStringLiteral("✗ ") + issue;
        for (const QString& unchecked : record.banking_unchecked)
            lines << kIndent + QStringLiteral("⚠ ") + unchecked;
    }
    if (record.orphan_count() > 0)
        lines << kIndent + QStringLiteral("✗ Orphan interbank journals: ") + count_text(record.orphan_count()) +
                     QStringLiteral(" (use Fix Orphan Interbank Journals)");
    if (!record.orphans_left_alone.isEmpty()) {
        lines << kIndent + QStringLiteral("⚠ Orphan interbank journals the repair leaves alone: ") +
                     count_text(record.orphans_left_alone.size());
        for (const QString& reason : record.orphans_left_alone)
            lines << QStringLiteral("      → ") + reason;
    }
}

void add_cross_report_lines(QStringList& lines, const VerificationRecord& record)
{
    const QString& symbol = record.symbol;
    lines << QString() << QStringLiteral("4. CROSS-REPORT VERIFICATION");
    if (record.tb_balanced())
        lines << kIndent + QStringLiteral("✓ Trial Balance: Dr = Cr (") + format_money(record.tb_debit, symbol) +
                     QLatin1Char(')');
    else
        lines << kIndent + QStringLiteral("✗ Trial Balance: Dr ≠ Cr by ") +
                     format_money(std::fabs(record.tb_debit - record.tb_credit), symbol);
    if (!record.balance_sheet)
        lines << kIndent + QStringLiteral("⚠ Could not verify Balance Sheet: ") + record.balance_sheet_error;
    else if (record.bs_balanced())
        lines << kIndent + QStringLiteral("✓ Balance Sheet: Assets = Liabilities + Equity");
    else
        lines << kIndent + QStringLiteral("✗ Balance Sheet: Out of balance by ") +
                     format_money(record.balance_sheet->difference(), symbol);
    add_ledger_agreement_lines(lines, record);
}

}  // namespace

QString verification_report_text(const VerificationRecord& record)
{
    QStringList lines;
    lines << kRule << QStringLiteral("VERIFICATION REPORT") << kRule << QString();
    add_general_ledger_lines(lines, record);
    add_source_lines(lines, record);
    add_integrity_lines(lines, record);
    add_cross_report_lines(lines, record);
    lines << QString() << kRule;
    if (record.issues_detected())
        lines << QStringLiteral("OVERALL: ✗ ISSUES DETECTED - INVESTIGATE!");
    else if (!record.fully_checked())
        lines << QStringLiteral("OVERALL: ⚠ NO ISSUES FOUND, BUT NOT EVERY CHECK COULD BE MADE - SEE ⚠ ABOVE");
    else
        lines << QStringLiteral("OVERALL: ✓ SYSTEM INTEGRITY GOOD");
    lines << kRule;
    return lines.join(QLatin1Char('\n'));
}

QVector<VerificationRepairButton> verification_repairs(const VerificationRecord& record)
{
    QVector<VerificationRepairButton> buttons;
    if (record.receipts_without_journal > 0 || record.payments_without_journal > 0)
        buttons.append({VerificationRepair::FixMissingEntries, QStringLiteral("Fix Missing Entries"), QString()});
    // Only where the repair will set a line: it sets none dated in a closed period.
    if (record.missing_nominals_to_set() > 0)
        buttons.append({VerificationRepair::FixMissingNominals, QStringLiteral("Fix Missing Nominals"),
                        QStringLiteral("Set lines a transfer journal carries to 5001 (Interbank), others to 2045 "
                                       "(Suspense)")});
    if (record.double_counted_bank_lines > 0)
        buttons.append({VerificationRepair::RemoveDuplicates, QStringLiteral("Remove Duplicate Bank Transactions"),
                        QString()});
    // Offered only where the repair will delete something: the journals it leaves alone are
    // listed in the report instead.
    if (record.orphan_count() > 0)
        buttons.append({VerificationRepair::FixOrphanInterbank, QStringLiteral("Fix Orphan Interbank Journals"),
                        QStringLiteral("Delete TRF journals whose bank transaction(s) were deleted (often fixes "
                                       "Balance Sheet £304.50-type imbalance)")});
    return buttons;
}

}  // namespace reports
