// The General Ledger tab: brought-forward balances, period lines as the engine posts them, the
// closing journals, the check and the drill-down rule, on small books and a generated one.
#include "services/reports/general_ledger_report.h"

#include "support/generated_book.h"
#include "support/ledger_book.h"

#include "core/amount_text.h"
#include "ledger/ledger.h"
#include "storage/database.h"

#include <QDate>

#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using testing_support::LedgerBook;

namespace {

using namespace reports::gl_column;

// Looks through the top level only, where the accounts stand, and compares the stored code instead
// of the shown text. It gives nullptr for an account the report leaves out, which several tests
// use as their check. The pointer is valid as long as the report is.
const reports::ReportRow* account_row(const reports::GeneralLedgerReport& report, const QString& code)
{
    for (const reports::ReportRow& row : report.tree.rows)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Each child row as "Date | Reference | Description | Debit | Credit | Balance".
QStringList children(const reports::ReportRow& row)
{
    // Reads the rows that are already there and makes none. On a deferred ledger the rows have to
    // be made first, or the list comes out empty.
    QStringList texts;
    for (const reports::ReportRow& child : row.children) {
        QStringList cells;
        // Relies on the columns being numbered from 0 to kCount - 1 in the order they are shown.
        for (int column = 0; column < kCount; ++column)
            cells << child.text(column);
        texts << cells.join(" | ");
    }
    return texts;
}

// Has no SetUp: each test starts from a book without postings and adds just what it is about.
class GeneralLedgerTest : public ::testing::Test {
protected:
    reports::GeneralLedgerReport build(const QString& from, const QString& to, bool period_only = false)
    {
        return reports::build_general_ledger(book.db(), from, to, period_only);
    }
    LedgerBook book;
};

// The grand total is present even with no account above it, and its amounts are written as £0.00,
// not left blank.
TEST_F(GeneralLedgerTest, AnEmptyBookHasOnlyABalancedGrandTotal)
{
    const reports::GeneralLedgerReport report = build("2025-01-01", "2025-12-31");
    ASSERT_EQ(report.tree.rows.size(), 1u);
    EXPECT_EQ(report.tree.rows[0].text(kDescription), "GRAND TOTAL");
    for (const int column : {kDebit, kCredit, kBalance})
        EXPECT_EQ(report.tree.rows[0].text(column), "£0.00");
    EXPECT_EQ(report.indicator_text, "✓ Dr = Cr (Balanced)");
}

// One receipt is stored twice, as a journal and as a bank line, and has to reach the bank account
// once: 200 is brought into February, not 400. The charge of 30 then leaves 170.
TEST_F(GeneralLedgerTest, AReceiptBeforeFromIsBroughtForwardOnceAndCarriedIntoTheNextPeriod)
{
    const qint64 bank = book.add_bank_account("Current", LedgerBook::current_account());
    book.add_journal("2025-01-05", {{LedgerBook::debtors(), 500, 0, "Invoice"}, {LedgerBook::sales(), 0, 500}}, "INV-00001");
    book.add_journal("2025-01-10", {{LedgerBook::current_account(), 200, 0, "Receipt RCP-00001"},
                                    {LedgerBook::debtors(), 0, 200, "Receipt against Invoice INV-00001"}},
                     "RCP-RCP-00001");
    // Tells of the same receipt as the journal above: same day, same amount, same number in its
    // text.
    book.add_bank_line(bank, "2025-01-10", 200, LedgerBook::debtors(), "Receipt RCP-00001 - Invoice INV-00001");
    book.add_bank_line(bank, "2025-02-03", -30, LedgerBook::bank_charges(), "Charges");

    const reports::GeneralLedgerReport january = build("2025-01-01", "2025-01-31");
    const reports::GeneralLedgerReport february = build("2025-02-01", "2025-02-28");

    // The opening 200 is not part of the period total, which shows £0.00 debit and £30.00 credit.
    // The charge has no reference because it comes from a bank line.
    EXPECT_EQ(children(*account_row(february, LedgerBook::current_account())),
              QStringList({"01/02/2025 | B/F | Brought Forward | £200.00 | £0.00 | £200.00",
                           "03/02/2025 |  | Charges |  | £30.00 | £170.00",
                           " |  | Period Total | £0.00 | £30.00 | ",
                           "28/02/2025 | C/F | Carried Forward | £170.00 | £0.00 | £170.00"}));
    // The invoice of 500 less the receipt of 200.
    EXPECT_EQ(account_row(february, LedgerBook::debtors())->children.front().text(kBalance), "£300.00");
    // What January ends with must be what February opens with, account by account; the first child
    // row is the brought-forward one.
    for (const QString& code : {LedgerBook::current_account(), LedgerBook::debtors(), LedgerBook::sales()})
        EXPECT_EQ(account_row(january, code)->text(kBalance),
                  account_row(february, code)->children.front().text(kBalance)) << code.toStdString();
    EXPECT_TRUE(february.balanced);
}

// The transfer is stored three times over: a bank line on each side and a journal. Each bank must
// still move by 100 only, and the transfers account, which both bank lines name, must end up with
// no row at all.
TEST_F(GeneralLedgerTest, ATransferMovesEachBankOnceAndLeavesTransfersWithoutLines)
{
    const qint64 current = book.add_bank_account("Current", LedgerBook::current_account());
    const qint64 savings = book.add_bank_account("Savings", LedgerBook::savings_account());
    book.add_bank_line(current, "2025-03-01", -100, LedgerBook::transfers(), "To savings");
    book.add_bank_line(savings, "2025-03-01", 100, LedgerBook::transfers(), "To savings");
    book.add_journal("2025-03-01", {{LedgerBook::savings_account(), 100, 0}, {LedgerBook::current_account(), 0, 100}},
                     "TRF-20250301120000", "To savings");

    const reports::GeneralLedgerReport report = build("2025-01-01", "2025-12-31");

    EXPECT_EQ(account_row(report, LedgerBook::transfers()), nullptr);
    EXPECT_EQ(account_row(report, LedgerBook::current_account())->text(kCredit), "£100.00");
    EXPECT_EQ(account_row(report, LedgerBook::savings_account())->text(kDebit), "£100.00");
    EXPECT_TRUE(report.balanced);
}

// Rent has no line in 2025 and its earlier balance is not brought in, yet it is listed because it
// stands at 90 up to To. With no brought-forward amount and no movement, the carried-forward row
// is the only one below it.
TEST_F(GeneralLedgerTest, PeriodBalancesOnlyListsAnIdleAccountWithItsBalanceAtNothing)
{
    book.add_journal("2024-06-01", {{LedgerBook::rent(), 90, 0}, {LedgerBook::creditors(), 0, 90}});

    const reports::GeneralLedgerReport report = build("2025-01-01", "2025-12-31", true);

    const reports::ReportRow* rent = account_row(report, LedgerBook::rent());
    ASSERT_NE(rent, nullptr);
    EXPECT_EQ(rent->text(kDebit) + " " + rent->text(kCredit) + " " + rent->text(kBalance), "£0.00 £0.00 £0.00");
    EXPECT_EQ(children(*rent), QStringList({"31/12/2025 | C/F | Carried Forward | £0.00 | £0.00 | £0.00"}));
}

// The limit under which a balance counts as nothing must lie below one penny. Here 0.01 has to
// open the account and be part of the total: 0.01 + 10 = 10.01.
TEST_F(GeneralLedgerTest, APennyIsBroughtForward)
{
    book.add_journal("2024-06-01", {{LedgerBook::rent(), 0.01, 0}, {LedgerBook::creditors(), 0, 0.01}});
    book.add_journal("2025-06-01", {{LedgerBook::rent(), 10, 0}, {LedgerBook::creditors(), 0, 10}});

    const reports::GeneralLedgerReport report = build("2025-01-01", "2025-12-31");
    const reports::ReportRow* rent = account_row(report, LedgerBook::rent());

    ASSERT_NE(rent, nullptr);
    EXPECT_EQ(rent->children.front().text(kReference), "B/F");
    EXPECT_EQ(rent->text(kBalance), "£10.01");
}

// The closing journal is dated on the last day of 2024, so the same journal has to be counted for
// the period after it and kept out of the year it closes.
TEST_F(GeneralLedgerTest, TheClosingJournalIsBroughtForwardOnlyAfterTheClosing)
{
    book.add_journal("2024-05-01", {{LedgerBook::debtors(), 400, 0}, {LedgerBook::sales(), 0, 400}});
    ASSERT_TRUE(book.db().perform_year_end_closing("2024-12-31").ok);

    const reports::GeneralLedgerReport after = build("2025-01-01", "2025-12-31");
    const reports::GeneralLedgerReport before = build("2024-01-01", "2024-12-31");

    // After the closing sales start from nothing and retained earnings carry the result.
    EXPECT_EQ(account_row(after, LedgerBook::sales()), nullptr);
    const reports::ReportRow* retained = account_row(after, LedgerBook::retained_earnings());
    ASSERT_NE(retained, nullptr);
    // Balances are debit less credit, so the profit moved to retained earnings is negative.
    EXPECT_EQ(retained->children.front().text(kBalance), "-£400.00");
    // The year closed shows its sales and no closing line.
    EXPECT_EQ(account_row(before, LedgerBook::sales())->text(kBalance), "-£400.00");
    EXPECT_EQ(account_row(before, LedgerBook::retained_earnings()), nullptr);
    EXPECT_TRUE(before.balanced);
}

// The rent side of the payment is posted, but the bank has no account to take the other side. That
// leaves a debit of 25 against no credit, and the indicator gives the amount without a sign.
TEST_F(GeneralLedgerTest, ABankWithoutChartCodeFailsTheCheckByItsAmount)
{
    const qint64 bank = book.add_bank_account("Cash box", QString());
    book.add_bank_line(bank, "2025-02-01", -25, LedgerBook::rent(), "Rent");

    const reports::GeneralLedgerReport report = build("2025-01-01", "2025-12-31");

    EXPECT_FALSE(report.balanced);
    EXPECT_EQ(report.indicator_text, "✗ Dr ≠ Cr by £25.00");
}

// The ledger read the plainest way, from the engine's stream of every posting of the period and
// its cumulative trial balances: each listed account as its row's texts, then its rows' texts.
QStringList reference_ledger(DatabaseService& db, const QString& from, const QString& to, bool period_only)
{
    const auto money = [](double amount) { return format_money(amount, QStringLiteral("£")); };
    // The limit takes the residue of floating-point sums as zero but leaves a penny standing.
    const auto nothing = [](double amount) { return std::fabs(amount) < 1e-9; };
    QString closing;
    // Stays empty in a book that has not been closed, which turns off both flags below.
    if (const std::optional<Record> latest = db.get_latest_year_end_closing())
        closing = latest->value("year_end_date").toString();
    // Dates are ISO texts, so comparing them as strings orders them by day. A period that starts
    // on the closing day itself still belongs to the closed year.
    const bool from_after = !closing.isEmpty() && from > closing;
    const bool to_after = !closing.isEmpty() && to > closing;
    LedgerEngine engine(db);
    // Ends the opening balances one day before From, so that postings of From itself count as
    // lines of the period and not twice.
    const QString day_before = QDate::fromString(from, "yyyy-MM-dd").addDays(-1).toString("yyyy-MM-dd");
    QHash<QString, double> brought_forward;
    QHash<QString, double> at_to;
    // The empty start date leaves the range open at the beginning, which makes these cumulative
    // balances.
    const TrialBalance before = engine.get_trial_balance(QString(), day_before, false);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        brought_forward[it.key()] += it->balance();
    const TrialBalance until = engine.get_trial_balance(QString(), to, false);
    for (auto it = until.cbegin(); it != until.cend(); ++it)
        at_to[it.key()] += it->balance();
    // The closing lines are fetched and added by hand, and only where the period lies after the
    // closing. Both the reference and the flag must match, so a journal that merely carries the
    // reference is treated as an ordinary one.
    for (const Record& r : db.query("SELECT e.entry_date, l.account_code, l.debit, l.credit FROM journal_entries e "
                                    "JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
                                    "WHERE e.reference = 'YEAR-END-CLOSING' AND e.is_year_end = 1")) {
        const QString code = r.value("account_code").toString().trimmed();
        const double amount = r.value("debit").toDouble() - r.value("credit").toDouble();
        // For 2024-07-01 to 2025-06-30 with a closing on 2024-12-31, this first condition fails
        // and the next one holds: nothing of the closing is brought forward, but it does count in
        // the balance at To.
        if (from_after && r.value("entry_date").toString() < from)
            brought_forward[code] += amount;
        if (to_after && r.value("entry_date").toString() <= to)
            at_to[code] += amount;
    }
    // A posting with the rank its source has among postings of the same day.
    struct Posting {
        LedgerPosting posting;
        int order = 0;
    };
    QHash<QString, std::vector<Posting>> lines;
    PostingStreamOptions options;
    // A period that starts on or before the latest closing must show its income and costs as they
    // were, so the closing journal is kept out of its lines.
    options.exclude_year_end_closing = !closing.isEmpty() && from <= closing;
    engine.for_each_posting(from, to, options, [&](const LedgerPosting& posting) {
        // Within a day the nominal side of bank lines comes first, then their bank side, then
        // everything else, which is where journals fall.
        const int order = posting.source == "bank_nominal" ? 0 : posting.source == "bank" ? 1 : 2;
        // Trimming files a line stored under " 1000" with account 1000, the same form the chart
        // codes are brought to below.
        lines[posting.account_code.trimmed()].push_back({posting, order});
    });
    QStringList texts;
    double total_debit = 0.0, total_credit = 0.0, total_balance = 0.0;
    // The order is that of the code as text, and inactive accounts are left out.
    for (const Record& account : db.query("SELECT code, name FROM chart_of_accounts WHERE is_active = 1 ORDER BY code")) {
        const QString code = account.value("code").toString().trimmed();
        std::vector<Posting>& own = lines[code];
        const double bf = period_only ? 0.0 : brought_forward.value(code);
        // Left out only if all three are missing: lines, an opening balance and a balance at To.
        // The last is what keeps an idle account in the list when only period balances are asked
        // for.
        if (own.empty() && nothing(bf) && nothing(at_to.value(code)))
            continue;
        // Sorts by date, source rank, source id and line id. The sort is stable, so postings equal
        // in all four keep the order in which the engine gave them.
        std::stable_sort(own.begin(), own.end(), [](const Posting& a, const Posting& b) {
            if (a.posting.date != b.posting.date)
                return a.posting.date < b.posting.date;
            if (a.order != b.order)
                return a.order < b.order;
            if (a.posting.source_id != b.posting.source_id)
                return a.posting.source_id < b.posting.source_id;
            return a.posting.line_id < b.posting.line_id;
        });
        QStringList rows;
        // Puts an opening or closing balance on its side: -50 gives £0.00, £50.00 and -£50.00.
        // Zero is written as £0.00 in all three cells, unlike in the posting rows, where an empty
        // side is blank.
        const auto forward = [&](const QString& day, const QString& label, const QString& text, double amount) {
            rows << QStringList{QDate::fromString(day, "yyyy-MM-dd").toString("dd/MM/yyyy"), label, text,
                                money(amount > 0 ? amount : 0.0), money(amount < 0 ? -amount : 0.0), money(amount)}
                        .join(" | ");
        };
        if (!nothing(bf))
            forward(from, "B/F", "Brought Forward", bf);
        // The running balance starts from the opening amount, but the two totals start from zero.
        // With 200 brought forward and a credit of 30, the totals are 0 and 30 and the balance is
        // 170.
        double running = nothing(bf) ? 0.0 : bf, debit = 0.0, credit = 0.0;
        for (const Posting& line : own) {
            const LedgerPosting& p = line.posting;
            running += p.debit - p.credit;
            debit += p.debit;
            credit += p.credit;
            // Only rank 2 shows a reference; lines that come from the bank leave that cell empty.
            rows << QStringList{reports::ledger_date_text(p.date), line.order == 2 ? p.reference : QString(), p.description,
                                p.debit > 0 ? money(p.debit) : QString(), p.credit > 0 ? money(p.credit) : QString(),
                                money(running)}
                        .join(" | ");
        }
        // An account without movement gets no total row, while the carried-forward row below is
        // written in either case.
        if (debit > 0 || credit > 0)
            rows << QStringList{QString(), QString(), "Period Total", money(debit), money(credit), QString()}.join(" | ");
        forward(to, "C/F", "Carried Forward", running);
        // The account's own row stands above its lines but needs their sums, so the lines are
        // gathered first and appended after it.
        texts << QStringList{code + " - " + account.value("name").toString(), money(debit), money(credit), money(running)}
                     .join(" | ");
        texts << rows;
        total_debit += debit;
        total_credit += credit;
        // Adds up the closing balances, so opening amounts are part of the total balance but not
        // of the total debit and credit.
        total_balance += running;
    }
    texts << QStringList{"GRAND TOTAL", money(total_debit), money(total_credit), money(total_balance)}.join(" | ");
    return texts;
}

// The report in the same form.
QStringList report_texts(reports::GeneralLedgerReport& report)
{
    // Makes the rows of a deferred ledger in place, which is why the report is taken by non-const
    // reference. Without it the accounts would have no lines to compare.
    reports::ensure_all_children(report.tree);
    QStringList texts;
    for (const reports::ReportRow& row : report.tree.rows) {
        texts << QStringList{row.text(kDescription), row.text(kDebit), row.text(kCredit), row.text(kBalance)}.join(" | ");
        texts << children(row);
    }
    return texts;
}

// A book of two years with the year-end closing between them, a dollar bank account, receipts
// with their bank lines (one covered by its journal, one of a day without one), a bank charge
// of a receipt's day, a code stored padded, an account idle after its brought-forward, a
// journal entered after later ones and a journal referenced as a closing without the flag.
class GeneralLedgerFiguresTest : public ::testing::Test {
protected:
    // Amounts, dates and references are chosen so that each rule of the ledger has an entry it
    // applies to and a similar one it does not. Adding entries here is harmless to the expected
    // texts, which are worked out from the same book.
    void SetUp() override
    {
        const QString current = LedgerBook::current_account();
        const QString dollars = LedgerBook::dollar_account();
        const qint64 pounds_bank = book.add_bank_account("Current", current);
        const qint64 dollar_bank = book.add_bank_account("Dollars", dollars, "USD");
        // Three rates at three dates, and each of the dollar bank lines below falls after a
        // different one of them.
        book.add_rate("USD", "2024-01-01", 0.8);
        book.add_rate("USD", "2024-07-01", 0.79);
        book.add_rate("USD", "2025-03-01", 0.77);
        book.add_journal("2024-02-10", {{LedgerBook::debtors(), 1200, 0}, {LedgerBook::sales(), 0, 1200, "Goods"}},
                         "INV-00001", "[System] Sales Invoice INV-00001");
        book.add_journal("2024-03-05", {{current, 500, 0, "Receipt RCP-00001"}, {LedgerBook::debtors(), 0, 500}},
                         "RCP-RCP-00001");
        book.add_bank_line(pounds_bank, "2024-03-05", 500, LedgerBook::debtors(), "Receipt RCP-00001 - Invoice INV-00001");
        // Same day and same bank as the receipt, but a posting of its own that must not disappear
        // along with it.
        book.add_bank_line(pounds_bank, "2024-03-05", -12.5, LedgerBook::bank_charges(), "Charges");
        book.add_bank_line(pounds_bank, "2024-04-01", 75, LedgerBook::debtors(), "Receipt from customer");
        book.add_journal("2024-06-01", {{LedgerBook::rent(), 90, 0}, {LedgerBook::creditors(), 0, 90}}, "JNL-1");
        book.add_bank_line(dollar_bank, "2024-05-05", 250, LedgerBook::other_income(), "Takings");
        book.add_bank_line(dollar_bank, "2024-08-08", -40.33, LedgerBook::bank_charges(), "Dollar charges");
        // Closes 2024 before anything of 2025 is entered, so the closing journal holds the result
        // of 2024 alone.
        EXPECT_TRUE(book.db().perform_year_end_closing("2024-12-31").ok);
        book.add_journal("2025-02-01", {{LedgerBook::debtors(), 300.25, 0}, {LedgerBook::sales(), 0, 300.25}}, "INV-00002");
        book.add_bank_line(dollar_bank, "2025-03-15", 100, LedgerBook::sales(), "Dollar sale");
        book.add_journal("2025-05-05", {{current, 120, 0}, {LedgerBook::debtors(), 0, 120}}, "RCP-RCP-00002");
        book.add_bank_line(pounds_bank, "2025-05-05", 120, LedgerBook::debtors(), "Receipt RCP-00002");
        // RCP-00002 and RCP-00003 share day, bank and account, but only RCP-00002 has a journal.
        book.add_bank_line(pounds_bank, "2025-05-05", 60, LedgerBook::debtors(), "Receipt RCP-00003");
        // A line stored with a padded code, as an older file without foreign keys may hold.
        book.db().execute("PRAGMA foreign_keys = OFF");
        book.add_journal("2025-06-10", {{current, 40, 0}, {" 1000", 0, 40, "Padded"}}, "JNL-2");
        book.db().execute("PRAGMA foreign_keys = ON");
        book.add_journal("2025-06-30", {{LedgerBook::rent(), 10, 0}, {LedgerBook::retained_earnings(), 0, 10}},
                         "YEAR-END-CLOSING", "Not flagged");
        // Entered last but dated in January, so the order of entry and the order of dates disagree
        // and sorting by id alone would show.
        book.add_journal("2025-01-20", {{LedgerBook::purchases(), 55.55, 0}, {current, 0, 55.55}}, "JNL-LATE");
    }
    LedgerBook book;
};

// Compares both ways of building the ledger with the reference, with and without opening balances.
TEST_F(GeneralLedgerFiguresTest, EveryLineBroughtForwardRunningBalanceAndTotalIsTheEnginesPostings)
{
    const struct {
        const char* from;
        // The periods are the closed year, the year after it, a stretch starting in mid-year, one
        // that runs across the closing, one after the last entry and one before the first.
        const char* to;
    } periods[] = {{"2024-01-01", "2024-12-31"}, {"2025-01-01", "2025-12-31"}, {"2025-04-15", "2025-09-30"},
                   {"2024-07-01", "2025-06-30"}, {"2026-01-01", "2026-12-31"}, {"2023-01-01", "2023-12-31"}};
    for (const auto& period : periods) {
        for (const bool period_only : {false, true}) {
            SCOPED_TRACE(std::string(period.from) + " " + period.to + (period_only ? " period only" : ""));
            reports::GeneralLedgerReport made = reports::build_general_ledger(book.db(), period.from, period.to, period_only);
            reports::GeneralLedgerReport deferred = reports::build_general_ledger(
                book.db(), period.from, period.to, period_only, reports::LedgerRows::Deferred);
            const QStringList expected = reference_ledger(book.db(), period.from, period.to, period_only);
            EXPECT_EQ(report_texts(made), expected);
            EXPECT_EQ(report_texts(deferred), expected);
            // Each account opened on its own, its lines read for it alone.
            const size_t accounts = made.tree.rows.size() - 1;
            // The last top-level row is the grand total, which has no account to open; hence one
            // less than the number of rows.
            for (size_t i = 0; i < accounts; ++i) {
                // Built again for each account, so that its rows are the first to be made and
                // nothing is left over from opening another.
                reports::GeneralLedgerReport one = reports::build_general_ledger(
                    book.db(), period.from, period.to, period_only, reports::LedgerRows::Deferred);
                reports::ReportRow& row = one.tree.rows[i];
                // Read before the rows are made, when the number can only be the announced one.
                const int announced = reports::child_count(row);
                reports::ensure_children(row);
                EXPECT_EQ(static_cast<int>(row.children.size()), announced);
                EXPECT_EQ(children(row), children(made.tree.rows[i])) << row.code.toStdString();
            }
        }
    }
}

// An account opened after the book changed makes as many rows as its row announced: the view
// was told that many. The next load shows the book as it is.
TEST_F(GeneralLedgerFiguresTest, AnAccountOpenedAfterTheBookChangedMakesTheRowsItAnnounced)
{
    // The book changes in both directions between load and opening: sales gain a line and
    // purchases lose theirs. Each must still make the number of rows announced at load.
    reports::GeneralLedgerReport report =
        reports::build_general_ledger(book.db(), "2025-01-01", "2025-12-31", false, reports::LedgerRows::Deferred);
    // The return type is spelled out so that the lambda gives a reference. By default it would
    // return a copy, and rows made in a copy would not reach the tree. A missing account throws,
    // as there is no row to refer to.
    const auto row_of = [&report](const QString& code) -> reports::ReportRow& {
        for (reports::ReportRow& row : report.tree.rows)
            if (row.code == code)
                return row;
        throw std::logic_error("no row");
    };
    reports::ReportRow& sales = row_of(LedgerBook::sales());
    reports::ReportRow& purchases = row_of(LedgerBook::purchases());
    // Both numbers have to be taken before the book is changed.
    const int sales_rows = reports::child_count(sales);
    const int purchase_rows = reports::child_count(purchases);
    book.add_journal("2025-08-01", {{LedgerBook::debtors(), 5, 0}, {LedgerBook::sales(), 0, 5}}, "INV-00003");
    book.db().execute("DELETE FROM journal_entry_lines WHERE account_code = ?", {LedgerBook::purchases()});
    reports::ensure_children(sales);
    reports::ensure_children(purchases);
    EXPECT_EQ(static_cast<int>(sales.children.size()), sales_rows);
    EXPECT_EQ(static_cast<int>(purchases.children.size()), purchase_rows);

    // A new load has no earlier announcement to keep to, so it must agree with the reference on
    // the changed book.
    reports::GeneralLedgerReport again = reports::build_general_ledger(book.db(), "2025-01-01", "2025-12-31", false);
    EXPECT_EQ(report_texts(again), reference_ledger(book.db(), "2025-01-01", "2025-12-31", false));
}

// The row's stored code is left unset, so code and name can come only from its text. The dash
// between them is optional, and a text of digits alone serves as both code and name. The same text
// below the top level opens nothing.
TEST(GeneralLedgerDrillDown, OnlyAccountRowsNamingADigitCodeOpen)
{
    struct Case {
        QString description;
        bool top_level;
        QString code;
        QString name;
    };
    const Case cases[] = {
        {"5010 - Current Account", true, "5010", "Current Account"},
        {"5010 Current Account", true, "5010", "Current Account"},
        {"5010", true, "5010", "5010"},
        {"5010 - Current Account", false, "", ""},
        {"GRAND TOTAL", true, "", ""},
        {"X10 - Odd", true, "", ""},
    };
    for (const Case& c : cases) {
        reports::ReportRow row = reports::make_row(reports::ReportRow::Kind::Account, kCount);
        row.cells[kDescription].text = c.description;
        const auto target = reports::general_ledger_drill_down(row, c.top_level);
        // An empty string stands for no target, in the code as well as in the name.
        EXPECT_EQ(target ? target->code : QString(), c.code) << c.description.toStdString();
        EXPECT_EQ(target ? target->name : QString(), c.name) << c.description.toStdString();
    }
}

TEST(GeneralLedgerDates, StoredDatesShowAsDayMonthYear)
{
    // Four forms are turned into day/month/year: ISO, the same with slashes, and day first with
    // slashes or hyphens. Whatever is not a valid date in one of them comes back unchanged: 30
    // February, single digits, a date with a time, an empty text.
    const QStringList cases[] = {{"2025-02-03", "03/02/2025"}, {"03/02/2025", "03/02/2025"},
                                 {"03-02-2025", "03/02/2025"}, {"2025/02/03", "03/02/2025"},
                                 {"2025-02-30", "2025-02-30"}, {"3/2/2025", "3/2/2025"},
                                 {"2025-02-03 10:00", "2025-02-03 10:00"}, {"", ""}};
    for (const QStringList& c : cases)
        EXPECT_EQ(reports::ledger_date_text(c[0]), c[1]) << c[0].toStdString();
}

// Checks the ledger against the engine's own trial balance of the same period on a larger
// generated book, where no expected figure is written by hand.
TEST(GeneralLedgerAgreement, EachAccountsPeriodTotalsAreTheTrialBalances)
{
    testing_support::TempDatabase temp;
    testing_support::GeneratedBookShape shape;
    shape.journals = 800;
    shape.bank_lines = 400;
    testing_support::generate_book(temp.db(), shape);

    const reports::GeneralLedgerReport report = reports::build_general_ledger(temp.db(), "2025-01-01", "2025-12-31", false);
    const TrialBalance trial_balance = LedgerEngine(temp.db()).get_trial_balance("2025-01-01", "2025-12-31");

    int compared = 0;
    for (const reports::ReportRow& row : report.tree.rows) {
        // The grand total has no code and no counterpart in the trial balance.
        if (row.code.isEmpty())
            continue;
        // Compares the amounts behind the cells, not their texts, to within half a penny.
        EXPECT_NEAR(*row.figure(kDebit), trial_balance.value(row.code).debit, 0.005) << row.code.toStdString();
        EXPECT_NEAR(*row.figure(kCredit), trial_balance.value(row.code).credit, 0.005) << row.code.toStdString();
        ++compared;
    }
    // Guards against a pass with nothing compared, should the generated book or the report come
    // out nearly empty.
    EXPECT_GT(compared, 5);
    EXPECT_TRUE(report.balanced);
}

// The page's ledger makes each account's rows at their first use: before, an account row carries
// only the number of its rows; made, they are the rows and figures a full build gives.
TEST(GeneralLedgerDeferredRows, AreMadeAtFirstUseAsAFullBuildMakesThem)
{
    testing_support::TempDatabase temp;
    testing_support::GeneratedBookShape shape;
    shape.journals = 300;
    shape.bank_lines = 150;
    testing_support::generate_book(temp.db(), shape);
    for (const bool period_only : {false, true}) {
        SCOPED_TRACE(period_only);
        // Both ledgers are built from the same unchanged book, so any disagreement comes from the
        // way the rows are made.
        const reports::GeneralLedgerReport full =
            reports::build_general_ledger(temp.db(), "2025-03-01", "2025-09-30", period_only);
        reports::GeneralLedgerReport deferred = reports::build_general_ledger(
            temp.db(), "2025-03-01", "2025-09-30", period_only, reports::LedgerRows::Deferred);
        // Asserted because the loop below uses one index for both.
        ASSERT_EQ(deferred.tree.rows.size(), full.tree.rows.size());
        EXPECT_EQ(deferred.indicator_text, full.indicator_text);
        int lines = 0;
        for (size_t i = 0; i < full.tree.rows.size(); ++i) {
            reports::ReportRow& row = deferred.tree.rows[i];
            const reports::ReportRow& expected = full.tree.rows[i];
            // A full build leaves no row waiting to be made.
            EXPECT_TRUE(expected.make_children == nullptr);
            if (row.code.isEmpty())
                continue;
            EXPECT_TRUE(row.children.empty());
            // The number is checked while the children are still empty, so it must have been
            // worked out without making them.
            EXPECT_EQ(reports::child_count(row), static_cast<int>(expected.children.size()));
            reports::ensure_children(row);
            // Checked after the rows are made, so making them must leave the account's own cells
            // as a full build has them.
            for (int column = 0; column < kCount; ++column)
                EXPECT_EQ(row.text(column), expected.text(column));
            EXPECT_EQ(children(row), children(expected)) << row.code.toStdString();
            lines += static_cast<int>(row.children.size());
        }
        // Makes sure that many rows were really compared in each of the two modes, as the checks
        // above would also pass on accounts without lines.
        EXPECT_GT(lines, 300);
    }
}

}  // namespace
