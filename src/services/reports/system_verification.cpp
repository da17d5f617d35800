#include "services/reports/system_verification.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "core/reference_match.h"
#include "core/rounding.h"
#include "ledger/account_lookups.h"
#include "ledger/currency_converter.h"
#include "ledger/ledger.h"
#include "ledger/receipt_payment_exclusion.h"
#include "ledger/year_end_closing.h"
#include "services/banking/transfer_links.h"
#include "services/reports/ledger_repairs.h"
#include "services/reports/report_rows.h"
#include "services/reports/settlement_journals.h"
#include "services/sales/debtors_report.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QHash>
#include <QLocale>
#include <QPair>
#include <QSet>

#include <algorithm>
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

// A foreign bank account with a chart code.
struct ForeignBank {
    QString code;  // trimmed
    QString stored_code;
    const CurrencyConverter::DayRates* rates = nullptr;
};

// A journal on a foreign bank's chart code, which may carry one of that bank's lines.
struct CarryingJournal {
    qint64 id = 0;
    QString code;  // trimmed
    QString reference;
    QString description;
    double amount = 0.0;      // debit less credit on the code, in the home currency
    bool settlement = false;  // a receipt's or payment's journal by its reference
    bool linked = false;      // a bank line's transfer link names it: it carries that line alone
    bool used = false;
};

// A foreign bank's line that a journal of its own may carry: a receipt's or payment's line, or a
// leg of a transfer.
struct CarriedLine {
    qint64 account = 0;
    QString code;  // trimmed
    QString key;  // chart code and date
    QString description;
    bool settlement = false;
    QString number;  // the receipt or payment it names; empty for none
    qint64 journal = 0;  // the transfer journal its link names; 0 for none
    double at_day_rate = 0.0;
};

QString carrying_key(const QString& code, const QString& date)
{
    return code + QLatin1Char('\x1f') + date;
}

// The journal that carries the line, as the ledger leaves the line to it: a receipt or payment
// journal of the day naming its number (any, for a line naming none), or the transfer journal of
// the day described as the line (one whose reference begins "TRF-" first, else the newest). Each
// journal carries one line of a bank. A line's transfer link names its journal; a journal a link
// names carries no other line.
CarryingJournal* carrying_journal(QHash<QString, QVector<CarryingJournal>>& journals,
                                  const QHash<QPair<qint64, QString>, CarryingJournal*>& linked,
                                  const CarriedLine& line)
{
    if (line.journal != 0) {
        CarryingJournal* journal = linked.value({line.journal, line.code});
        return journal && !journal->used ? journal : nullptr;
    }
    auto found = journals.find(line.key);
    if (found == journals.end())
        return nullptr;
    for (CarryingJournal& journal : *found) {
        if (journal.used || journal.linked)
            continue;
        const bool matches =
            line.settlement ? journal.settlement &&
                                  (line.number.isEmpty() || contains_reference(journal.reference, line.number))
                            : journal.description == line.description;
        if (matches)
            return &journal;
    }
    return nullptr;
}

// What the books hold for each foreign bank's lines up to To, in the home currency. The ledger
// posts a plain line at its day's rate; a receipt's, payment's or transfer's line it leaves to its
// own journal, which stays at the rate it was posted at (a rate typed on the receipt, or the day's
// rate when the transfer was made, whatever rates are stored for that day later). So such a line
// counts at its journal's figure on the bank, and at its day's rate when that journal is missing
// (which the ledger then lacks); a journal counts for one line only, so a line entered twice
// shows. A transfer's linked line counts at its own journal's figure, which no other line takes.
// Keyed by bank account.
QHash<qint64, double> foreign_bank_values(DatabaseService& db, CurrencyConverter& converter,
                                          const QHash<qint64, ForeignBank>& banks, const QString& to_date)
{
    QHash<qint64, double> values;
    if (banks.isEmpty())
        return values;
    QVector<CarriedLine> carried;
    QVariantList line_params = sql_params(banks.keys());
    line_params.append(to_date);
    // Through the index on account and date: the foreign accounts' lines are a part of the book.
    db.query_each(QStringLiteral("SELECT bank_account_id, amount, transaction_date, description, nominal_code, "
                                 "IFNULL(transfer_journal_id, 0) FROM bank_transactions WHERE bank_account_id IN (") +
                      sql_marks(banks.size()) + QStringLiteral(") AND transaction_date <= ?"),
                  line_params, [&](const RowView& row) {
                      const qint64 account = row.integer(0);
                      const ForeignBank bank = banks.value(account);
                      const double at_day_rate = converter.convert(row.real(1), *bank.rates, row.utf8(2));
                      const QString description = row.text(3);
                      const bool transfer = banking::is_interbank_nominal(row.value(4));
                      const bool settlement = !transfer && is_receipt_or_payment_description(description);
                      if (!transfer && !settlement) {
                          values[account] += at_day_rate;
                          return;
                      }
                      carried.append({account, bank.code, carrying_key(bank.code, row.text(2)), description,
                                      settlement,
                                      settlement ? receipt_payment_document_number(description) : QString(),
                                      transfer ? row.integer(5) : 0, at_day_rate});
                  });
    if (carried.isEmpty())
        return values;

    // The journals on those codes up to To, by code and day.
    QSet<QString> codes;
    for (const ForeignBank& bank : banks)
        codes << bank.code << bank.stored_code;
    QVariantList params = sql_params(codes);
    params.append(to_date);
    QHash<QString, QVector<CarryingJournal>> journals;
    // A journal's lines on one code add up to its figure there.
    QHash<QPair<qint64, QString>, int> placed;
    db.query_each(QStringLiteral("SELECT e.id, e.entry_date, e.reference, e.description, TRIM(l.account_code), "
                                 "IFNULL(l.debit, 0) - IFNULL(l.credit, 0), e.id IN (SELECT transfer_journal_id "
                                 "FROM bank_transactions WHERE transfer_journal_id IS NOT NULL) "
                                 "FROM journal_entry_lines l "
                                 "JOIN journal_entries e ON e.id = l.journal_entry_id WHERE l.account_code IN (") +
                      sql_marks(codes.size()) + QStringLiteral(") AND e.entry_date <= ?"),
                  params, [&](const RowView& row) {
                      const QString key = carrying_key(row.text(4), row.text(1));
                      QVector<CarryingJournal>& day = journals[key];
                      const QPair<qint64, QString> journal_on_code(row.integer(0), key);
                      const auto at = placed.constFind(journal_on_code);
                      if (at != placed.constEnd()) {
                          day[*at].amount += row.real(5);
                          return;
                      }
                      placed.insert(journal_on_code, day.size());
                      day.append({row.integer(0), row.text(4), row.text(2), row.text(3), row.real(5),
                                  receipt_payment_utf8::is_journal_reference(row.utf8(2)), row.integer(6) != 0});
                  });
    for (QVector<CarryingJournal>& day : journals)
        std::sort(day.begin(), day.end(), [](const CarryingJournal& a, const CarryingJournal& b) {
            const bool a_transfer = a.reference.startsWith(QLatin1String("TRF-"), Qt::CaseInsensitive);
            const bool b_transfer = b.reference.startsWith(QLatin1String("TRF-"), Qt::CaseInsensitive);
            return a_transfer != b_transfer ? a_transfer : a.id > b.id;
        });
    // Lines naming their journal first, so that one naming none cannot take another's.
    std::stable_sort(carried.begin(), carried.end(), [](const CarriedLine& a, const CarriedLine& b) {
        return (a.settlement && a.number.isEmpty()) < (b.settlement && b.number.isEmpty());
    });
    // The linked journals by id and chart code, once the days are in their order.
    QHash<QPair<qint64, QString>, CarryingJournal*> linked;
    for (QVector<CarryingJournal>& day : journals)
        for (CarryingJournal& journal : day)
            if (journal.linked)
                linked.insert({journal.id, journal.code}, &journal);
    for (const CarriedLine& line : carried) {
        if (CarryingJournal* journal = carrying_journal(journals, linked, line)) {
            journal->used = true;
            values[line.account] += journal->amount;
        } else {
            values[line.account] += line.at_day_rate;
        }
    }
    return values;
}

// Each bank account's chart code against its lines up to To: a home-currency account's lines as
// they are; a foreign one's as the books hold them (foreign_bank_values), with its year-end
// revaluations.
void check_banking(DatabaseService& db, const QHash<QString, double>& balances, VerificationRecord& record)
{
    try {
        CurrencyConverter converter(db);
        struct Account {
            QString code;
            bool foreign = false;
            double sum = 0.0;
        };
        QHash<qint64, Account> accounts;
        QHash<qint64, ForeignBank> foreign;
        QVector<qint64> order;
        db.query_each(QStringLiteral("SELECT id, coa_code, currency FROM bank_accounts "
                                     "WHERE coa_code IS NOT NULL AND TRIM(coa_code) <> '' ORDER BY id"),
                      {}, [&](const RowView& row) {
                          const CurrencyConverter::DayRates& rates = converter.day_rates(row.text(2).trimmed());
                          accounts.insert(row.integer(0), {row.text(1), !rates.is_home});
                          if (!rates.is_home)
                              foreign.insert(row.integer(0), {row.text(1).trimmed(), row.text(1), &rates});
                          order.append(row.integer(0));
                      });
        db.query_each(
            QStringLiteral("SELECT bank_account_id, amount FROM bank_transactions WHERE transaction_date <= ?"),
            {record.to_date}, [&](const RowView& row) {
                auto account = accounts.find(row.integer(0));
                if (account != accounts.end() && !account->foreign)
                    account->sum += round_money(row.real(1));
            });
        const QHash<qint64, double> foreign_values = foreign_bank_values(db, converter, foreign, record.to_date);
        // A foreign bank's ledger holds its year-end revaluations besides its lines.
        const QHash<QString, double> revaluations = posted_revaluations(db, record.to_date);
        for (const qint64 id : order) {
            Account& account = accounts[id];
            if (account.foreign)
                account.sum = foreign_values.value(id) + revaluations.value(account.code.trimmed());
            const double gl = balances.value(account.code.trimmed());
            if (std::fabs(gl - account.sum) > 0.02 + 1e-9)
                record.banking_issues << account.code + QStringLiteral(": GL=") +
                                             format_money(gl, record.symbol) + QStringLiteral(", Trans=") +
                                             format_money(account.sum, record.symbol);
        }
    } catch (const std::exception& error) {
        record.banking_issues.clear();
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
    record.missing_nominal_count =
        db.query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions "
                                "WHERE nominal_code IS NULL OR TRIM(nominal_code) = ''"))
            .first()
            .value(QStringLiteral("n"))
            .toLongLong();
    if (record.missing_nominal_count > 0) {
        db.query_each(QStringLiteral("SELECT t.id, t.transaction_date, a.name, t.description, t.amount "
                                     "FROM bank_transactions t JOIN bank_accounts a ON a.id = t.bank_account_id "
                                     "WHERE t.nominal_code IS NULL OR TRIM(t.nominal_code) = '' "
                                     "ORDER BY t.transaction_date, t.id"),
                      {}, [&](const RowView& row) {
                          record.missing_nominals.append(
                              {row.integer(0), row.text(1), row.text(2), row.text(3), row.value(4)});
                      });
    }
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
    check_banking(db, balances, record);
    const RepairSearch orphans = find_orphan_interbank_journals(db);
    record.orphan_transfer_journals = orphans.ids;
    record.orphans_left_alone = orphans.refused.size();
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
    lines << kIndent +
                 QStringLiteral("→ Click 'Fix Missing Nominals' to set them to 5001 (Transfer) or 2045 (Suspense).");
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
        const double difference = std::fabs(record.debtors_gl - record.debtors_calculated);
        if (difference < 0.01)
            lines << kIndent + QStringLiteral("✓ Sales Ledger Debtors matches GL: ") +
                         format_money(record.debtors_gl, symbol);
        else
            lines << kIndent + QStringLiteral("✗ Sales Ledger Debtors mismatch: GL=") +
                         format_money(record.debtors_gl, symbol) + QStringLiteral(", Calc=") +
                         format_money(record.debtors_calculated, symbol) + QStringLiteral(", Diff=") +
                         format_money(difference, symbol);
    }
    if (!record.banking_error.isEmpty())
        lines << kIndent + QStringLiteral("⚠ Could not verify Banking: ") + record.banking_error;
    else if (record.banking_issues.isEmpty())
        lines << kIndent + QStringLiteral("✓ Banking balances match GL");
    else
        for (const QString& issue : record.banking_issues)
            lines << kIndent + QStringLiteral("✗ ") + issue;
    if (record.orphan_count() > 0)
        lines << kIndent + QStringLiteral("✗ Orphan interbank journals: ") + count_text(record.orphan_count()) +
                     QStringLiteral(" (use Fix Orphan Interbank Journals)");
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
    lines << (record.integrity_good() ? QStringLiteral("OVERALL: ✓ SYSTEM INTEGRITY GOOD")
                                      : QStringLiteral("OVERALL: ✗ ISSUES DETECTED - INVESTIGATE!"));
    lines << kRule;
    return lines.join(QLatin1Char('\n'));
}

QVector<VerificationRepairButton> verification_repairs(const VerificationRecord& record)
{
    QVector<VerificationRepairButton> buttons;
    if (record.receipts_without_journal > 0 || record.payments_without_journal > 0)
        buttons.append({VerificationRepair::FixMissingEntries, QStringLiteral("Fix Missing Entries"), QString()});
    if (record.missing_nominal_count > 0)
        buttons.append({VerificationRepair::FixMissingNominals, QStringLiteral("Fix Missing Nominals"),
                        QStringLiteral("Set lines a transfer journal carries to 5001 (Interbank), others to 2045 "
                                       "(Suspense)")});
    if (record.double_counted_bank_lines > 0)
        buttons.append({VerificationRepair::RemoveDuplicates, QStringLiteral("Remove Duplicate Bank Transactions"),
                        QString()});
    // Offered only where there is something to mend: on a balance sheet out of balance for
    // another reason the repair could not help.
    if (record.orphan_count() > 0)
        buttons.append({VerificationRepair::FixOrphanInterbank, QStringLiteral("Fix Orphan Interbank Journals"),
                        QStringLiteral("Delete TRF journals whose bank transaction(s) were deleted (often fixes "
                                       "Balance Sheet £304.50-type imbalance)")});
    return buttons;
}

}  // namespace reports
