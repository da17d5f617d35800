/*
 * Checks the rules for entering, saving and listing ledger journals against a small test book.
 * Text typed into a form goes to a check, which gives back either a refusal with the exact title
 * and message to show, or a date and lines ready to store. Saving and reloading are then tested
 * through the database, including what is left after a failure. The last tests cover which
 * journals count as the system's own, how the list is ordered and searched, and how a copy is
 * named. Expected texts are compared in full almost throughout, so a changed wording in the
 * service breaks these tests.
 */
#include "services/journals/journal_entry.h"
#include "services/journals/journal_list.h"
#include "storage/database.h"
#include "support/ledger_book.h"
#include "support/qt_printers.h"

#include <QDateTime>

#include <gtest/gtest.h>

using journals::JournalForm;
using journals::LineEntry;
using testing_support::LedgerBook;

namespace {

// Googletest builds a new fixture object for each test, so journals written by one test are not
// seen by the next. The fixed row counts further down (0, 1, 3) depend on the book starting
// without journals.
class JournalEntryChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Turns account 1100 into one that exists but may not be used. The refusal for an inactive
        // account and its absence from the account choices both rest on this.
        book.set_account_active(LedgerBook::other_income(), false);
        // Puts the lock boundary at 31 December 2023: a manual journal on 31/12/2023 is refused
        // and one on 1/1/2024 is accepted. Moving this date changes the outcome of the date cases
        // below.
        book.db().execute(QStringLiteral("INSERT INTO year_end_closings (year_end_date) VALUES ('2023-12-31')"));
    }

    // The arguments run account, debit, credit, description, while LineEntry is filled as account,
    // description, debit, credit. All four are strings, so the compiler would not notice a mix-up.
    static LineEntry line(const QString& account, const QString& debit, const QString& credit,
                          const QString& description = QStringLiteral("Line"))
    {
        return {account, description, debit, credit};
    }

    // A balanced journal of rent against sales on the date.
    static JournalForm form(const QString& date = QStringLiteral("15/01/2024"))
    {
        return {date, QStringLiteral("ADJ-1"), QStringLiteral("Accrual"),
                {line(QStringLiteral("2000 - Rent"), QStringLiteral("100.00"), QStringLiteral("0.00")),
                 line(QStringLiteral("1000 - Sales"), QStringLiteral("0.00"), QStringLiteral("100.00"))}};
    }

    qint64 count(const QString& table) { return book.count(table); }

    LedgerBook book;
};

// One row of a refusal table, shared by the manual and the accountant tests. The texts are decoded
// as UTF-8 before comparison because some hold a pound sign.
struct RefusalCase {
    const char* name;
    JournalForm form;
    const char* title;
    const char* text;  // the whole text, or its beginning when `text_is_start`
    // Rows that leave this out are compared in full.
    bool text_is_start = false;
};

}  // namespace

// The rows start from a form that would pass and spoil it. Where a row breaks two rules, the
// expected title also fixes which check comes first: the one-line journal is out of balance too,
// 100.00 against 0.00, yet the refusal is about the number of lines.
TEST_F(JournalEntryChecks, ManualJournalIsRefusedAtTheFirstFailingCheck)
{
    // Applies a change to a newly built form, so no row carries over the edits of another.
    const auto with = [](std::function<void(JournalForm&)> change) {
        JournalForm changed = form();
        change(changed);
        return changed;
    };
    // The impossible date is compared by its beginning because the detail after "Error: " is left
    // open. The unbalanced row shows that a typed "1,090.5" is read as 1090.5 and written back
    // with two decimals and no thousands separator.
    const RefusalCase cases[] = {
        {"empty date", form(QStringLiteral("__/__/____")), "Invalid Date",
         "Please enter a valid date in dd/mm/yyyy format."},
        {"bare separators", form(QStringLiteral("//")), "Invalid Date",
         "Please enter a valid date in dd/mm/yyyy format."},
        {"impossible date", form(QStringLiteral("31/02/2024")), "Invalid Date",
         "Please enter a valid date in dd/mm/yyyy format.\n\nError: ", true},
        {"closing date", form(QStringLiteral("31/12/2023")), "Date Locked",
         "Journal date 31/12/2023 is locked.\n\nYou cannot post journals on or before the last year-end closing "
         "date.\nPlease use a date after the year-end closing."},
        {"missing reference", with([](JournalForm& f) { f.reference = QStringLiteral("  "); }), "Missing Reference",
         "Reference is mandatory. Please enter a reference for the journal entry."},
        {"missing description", with([](JournalForm& f) { f.description.clear(); }), "Missing Description",
         "Journal description is mandatory. Please enter a description for the journal entry."},
        {"one line", with([](JournalForm& f) { f.lines.removeLast(); }), "Invalid Entry",
         "Journal entry must have at least 2 lines with amounts."},
        {"unbalanced", with([](JournalForm& f) { f.lines[1].credit_text = QStringLiteral("1,090.5"); }),
         "Unbalanced Entry", "Journal entry must be balanced (Total Debit = Total Credit).\nDebit: £100.00, Credit: £1090.50"},
        // Grid position 3 is named, the empty first row counted.
        {"missing line description",
         with([](JournalForm& f) {
             // Prepending moves the others down, so index 2 is now the sales line, account 1000.
             // Its description is a single space, which counts as missing.
             f.lines.prepend(line(QString(), QStringLiteral("5.00"), QString()));
             f.lines[2].description = QStringLiteral(" ");
         }),
         "Missing Line Description",
         "Line 3 (Account: 1000) is missing a description. Please enter a description for each journal line."},
        // Kept-line position 2 is named, the empty first row not counted.
        {"inactive account",
         with([](JournalForm& f) {
             f.lines.prepend(line(QString(), QString(), QString()));
             f.lines[2].account_text = QStringLiteral("1100 - Other Income");
         }),
         "Invalid Account", "Account code '1100' not found or inactive for line 2."},
        {"control account", with([](JournalForm& f) { f.lines[0].account_text = QStringLiteral("5500"); }),
         "Control Account Restriction",
         "Line 1: Cannot post directly to control account 'Trade Debtors' (5500).\nControl accounts are managed "
         "automatically by the system."},
        {"both sides",
         with([](JournalForm& f) {
             // Both lines get 40.00 on their other side, so the totals are 140.00 each. The
             // journal still balances, and the refusal can come only from a line having both
             // amounts.
             f.lines[0].credit_text = QStringLiteral("40.00");
             f.lines[1].debit_text = QStringLiteral("40.00");
         }),
         "Invalid Entry", "Line 1: Cannot have both debit and credit amounts."},
    };
    for (const RefusalCase& c : cases) {
        const journals::EntryCheck check = journals::check_manual_journal(book.db(), c.form);
        // Has to be an ASSERT: the lines after it read through the optional, which must not happen
        // when there is no refusal.
        ASSERT_TRUE(check.refusal.has_value()) << c.name;
        EXPECT_EQ(check.refusal->title, QString::fromUtf8(c.title)) << c.name;
        // The branches can go without braces because googletest's macros are written so that a
        // following else still belongs to this if.
        if (c.text_is_start)
            EXPECT_TRUE(check.refusal->text.startsWith(QString::fromUtf8(c.text))) << c.name << ": "
                                                                                    << check.refusal->text.toStdString();
        else
            EXPECT_EQ(check.refusal->text, QString::fromUtf8(c.text)) << c.name;
    }
}

// Two kinds of row are dropped without a refusal: one with an account but zero amounts, and one
// with an amount but no account. Neither needs a description.
TEST_F(JournalEntryChecks, TheDayAfterTheClosingIsAcceptedAndEmptyRowsAreSkipped)
{
    // Day and month may be typed with one digit; the check gives the date back in the stored form,
    // 2024-01-01.
    JournalForm accepted = form(QStringLiteral("1/1/2024"));
    accepted.lines.prepend(line(QStringLiteral("3000"), QStringLiteral("0.00"), QStringLiteral("0.00"), QString()));
    // Were this 9.00 counted, the totals would be 109.00 against 100.00 and the journal would be
    // refused as unbalanced.
    accepted.lines.append(line(QString(), QStringLiteral("9.00"), QString(), QString()));
    const journals::EntryCheck check = journals::check_manual_journal(book.db(), accepted);
    // The message after << is evaluated only when the assertion fails, so the refusal is read only
    // when there is one.
    ASSERT_FALSE(check.refusal.has_value()) << check.refusal->text.toStdString();
    EXPECT_EQ(check.entry_date, QStringLiteral("2024-01-01"));
    ASSERT_EQ(check.lines.size(), 2);
    EXPECT_EQ(check.lines[0].account_code, QStringLiteral("2000"));
    EXPECT_DOUBLE_EQ(check.lines[0].debit, 100.0);
    EXPECT_EQ(check.lines[1].account_code, QStringLiteral("1000"));
}

// Two lines may use the same account on opposite sides, here 2000 with 100.00 each way. What is
// refused is both amounts on a single line.
TEST_F(JournalEntryChecks, OneAccountOnBothSidesIsAccepted)
{
    JournalForm same = form();
    same.lines[1].account_text = QStringLiteral("2000 - Rent");
    EXPECT_FALSE(journals::check_manual_journal(book.db(), same).refusal.has_value());
}

// The date on the form, 15/01/2024, is open. The refusal comes from the date already stored,
// 2023-06-30, which the check looks up by the id it is given; without that, a journal could be
// moved out of a closed year.
TEST_F(JournalEntryChecks, EditingAJournalClosedSinceItOpenedIsRefused)
{
    // The book's helper takes its lines as account, debit, credit, description, unlike the lines
    // given to save_journal, where the description comes second.
    const qint64 id = book.add_journal(QStringLiteral("2023-06-30"), {{LedgerBook::rent(), 5.0, 0.0, "x"},
                                                                      {LedgerBook::sales(), 0.0, 5.0, "x"}},
                                       QStringLiteral("OLD"), QStringLiteral("Old"));
    const journals::EntryCheck check = journals::check_manual_journal(book.db(), form(), id);
    ASSERT_TRUE(check.refusal.has_value());
    EXPECT_EQ(check.refusal->title, QStringLiteral("Date Locked"));
}

// A number is found before or after the name, and surrounding spaces are dropped. Text with no
// number is not refused here: "Rent" comes back as it is, and "A B - C - D" gives "B", the last
// word before the first separator.
TEST(JournalAccountCode, IsReadFromTheAccountField)
{
    const std::pair<const char*, const char*> cases[] = {
        {"5001 - Interbank Transfers", "5001"}, {"5001 Bank", "5001"},   {"Bank 5001", "5001"},
        {"  2000  ", "2000"},                   {"Rent", "Rent"},        {"A B - C - D", "B"},
        {"", ""},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(journals::account_code_from_text(QString::fromUtf8(text)), QString::fromUtf8(code)) << text;
}

// The displayed totals group thousands, unlike the refusal messages. The side in brackets is the
// larger one: 50.00 debit against 100.00 credit gives a difference of 50.00 (Cr).
TEST(JournalTotals, ShowTheDifferenceAndItsSideUntilBalanced)
{
    EXPECT_EQ(journals::totals_text(1234.5, 1234.5, QStringLiteral("£")).text,
              QStringLiteral("Total Debit: £1,234.50 | Total Credit: £1,234.50 | Balanced ✓"));
    const journals::TotalsText open = journals::totals_text(50.0, 100.0, QStringLiteral("£"));
    EXPECT_FALSE(open.balanced);
    EXPECT_EQ(open.text, QStringLiteral("Total Debit: £50.00 | Total Credit: £100.00 | Difference: £50.00 (Cr)"));
    // A difference of one penny still counts as balanced, while the two pence on the next line do
    // not.
    EXPECT_TRUE(journals::totals_text(10.0, 10.01, QStringLiteral("£")).balanced);
    EXPECT_TRUE(journals::totals_text(10.02, 10.0, QStringLiteral("£")).text.endsWith(QStringLiteral("(Dr)")));
}

// Unlike the manual check, this one refuses an empty row instead of skipping it, needs no
// descriptions, sets no minimum of two lines and takes dates in a closed year.
TEST_F(JournalEntryChecks, AccountantJournalChecksEveryLineAndAcceptsClosedDates)
{
    // The header description is left empty on purpose; a manual journal would be refused for that.
    const auto accountant = [](const QString& date, QVector<LineEntry> lines) {
        return JournalForm{date, journals::accountant_ye_reference, QString(), lines};
    };
    const LineEntry rent = line(QStringLiteral("2000 - Rent"), QStringLiteral("250"), QStringLiteral("0.00"), QString());
    const LineEntry sales = line(QStringLiteral("1000"), QStringLiteral("0.00"), QStringLiteral("250"), QString());
    // The control and inactive account rows hold a single debit of 1 and so are unbalanced as
    // well. Their titles show that accounts are checked before the totals.
    const RefusalCase cases[] = {
        {"bad date", accountant(QStringLiteral("31/02/2023"), {rent, sales}), "Invalid Date",
         "Please enter a valid date in dd/mm/yyyy format."},
        {"no lines", accountant(QStringLiteral("30/12/2023"), {}), "Validation Error",
         "Please add at least one journal line."},
        {"empty second line", accountant(QStringLiteral("30/12/2023"), {rent, line(QString(), QString(), QString())}),
         "Validation Error", "Please enter an account for line 2."},
        {"no amount",
         accountant(QStringLiteral("30/12/2023"), {line(QStringLiteral("2000"), QStringLiteral("0.00"),
                                                        QStringLiteral("0.00")),
                                                   sales}),
         "Validation Error", "Line 1 must have either a debit or credit amount."},
        {"control account",
         accountant(QStringLiteral("30/12/2023"), {line(QStringLiteral("5500"), QStringLiteral("1"), QString())}),
         "Control Account Restriction",
         "Line 1: Cannot post directly to control account 'Trade Debtors' (5500).\nControl accounts are managed "
         "automatically by the system."},
        {"inactive account",
         accountant(QStringLiteral("30/12/2023"), {line(QStringLiteral("1100"), QStringLiteral("1"), QString())}),
         "Invalid Account", "Account code '1100' not found or inactive for line 1."},
        {"single line", accountant(QStringLiteral("30/12/2023"), {rent}), "Validation Error",
         "Journal is not balanced.\nTotal Debit: £250.00\nTotal Credit: £0.00"},
    };
    // No row here sets text_is_start, so the texts are compared whole.
    for (const RefusalCase& c : cases) {
        const journals::EntryCheck check = journals::check_accountant_journal(book.db(), c.form);
        ASSERT_TRUE(check.refusal.has_value()) << c.name;
        EXPECT_EQ(check.refusal->title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(check.refusal->text, QString::fromUtf8(c.text)) << c.name;
    }
    for (const QString& date : {QStringLiteral("30/12/2023"), QStringLiteral("01/01/2019"), QStringLiteral("2/2/2025")})
        EXPECT_FALSE(journals::check_accountant_journal(book.db(), accountant(date, {rent, sales})).refusal) << date.toStdString();
    // One line alone passes when it is only a penny: 0.01 against 0.00 lies within the same
    // tolerance as the totals text.
    const LineEntry penny = line(QStringLiteral("2000"), QStringLiteral("0.01"), QString());
    EXPECT_FALSE(journals::check_accountant_journal(book.db(), accountant(QStringLiteral("30/12/2023"), {penny})).refusal);
}

// A save without an id adds a journal and returns its new id; a save with an id rewrites that
// journal and returns the same one.
TEST_F(JournalEntryChecks, SavingKeepsTheIdOfAnEditedJournalAndReplacesItsLines)
{
    const qint64 id = journals::save_journal(book.db(), std::nullopt, QStringLiteral("2024-01-15"),
                                             QStringLiteral("ADJ-1"), QStringLiteral("Accrual"),
                                             {{LedgerBook::rent(), "Rent", 100.0, 0.0}, {LedgerBook::sales(), "Sales", 0.0, 100.0}});
    // Three lines replace two, so lines left over from the first save would show up in the counts.
    // The new lines balance as well: 7.50 against 2.50 and 5.00.
    const qint64 same = journals::save_journal(book.db(), id, QStringLiteral("2024-02-01"), QStringLiteral("ADJ-2"),
                                               QStringLiteral("Changed"),
                                               {{LedgerBook::bank_charges(), "Fee", 7.5, 0.0},
                                                {LedgerBook::sales(), "Sales", 0.0, 2.5},
                                                {LedgerBook::rent(), "Rent", 0.0, 5.0}});
    EXPECT_EQ(same, id);
    // One header row means the edit changed the existing row and did not add a second.
    EXPECT_EQ(count(QStringLiteral("journal_entries")), 1);
    const Records header = book.db().query(QStringLiteral("SELECT * FROM journal_entries WHERE id = ?"), {id});
    EXPECT_EQ(header.first().value("entry_date").toString(), QStringLiteral("2024-02-01"));
    EXPECT_EQ(header.first().value("reference").toString(), QStringLiteral("ADJ-2"));
    EXPECT_EQ(header.first().value("is_system").toInt(), 0);
    const QVector<journals::StoredLine> lines = journals::load_journal_lines(book.db(), id);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].line.account_code, QStringLiteral("3000"));
    EXPECT_EQ(lines[0].line.description, QStringLiteral("Fee"));
    EXPECT_EQ(journals::account_field_text(lines[0]), QStringLiteral("3000 - Bank Charges"));
    // Counts the whole table, not just this journal's lines: 5 here would mean the first two had
    // been left behind.
    EXPECT_EQ(count(QStringLiteral("journal_entry_lines")), 3);
}

TEST_F(JournalEntryChecks, AFailedSaveLeavesNothingWritten)
{
    // The first line names a real account and the second does not. A save that kept what it had
    // written before the error would leave a header and one line.
    const QVector<journals::JournalLine> bad = {{LedgerBook::rent(), "Rent", 1.0, 0.0}, {"9999", "No such", 0.0, 1.0}};
    EXPECT_ANY_THROW(journals::save_journal(book.db(), std::nullopt, QStringLiteral("2024-01-15"), "N", "New", bad));
    EXPECT_EQ(count(QStringLiteral("journal_entries")), 0);
    EXPECT_EQ(count(QStringLiteral("journal_entry_lines")), 0);

    // The second half tries the same failure on an edit, where the old reference and both old
    // lines must survive, although the edit would have replaced them.
    const qint64 id = book.add_journal(QStringLiteral("2024-01-15"), {{LedgerBook::rent(), 5.0, 0.0, "x"},
                                                                      {LedgerBook::sales(), 0.0, 5.0, "x"}},
                                       QStringLiteral("KEEP"), QStringLiteral("Kept"));
    EXPECT_ANY_THROW(journals::save_journal(book.db(), id, QStringLiteral("2024-03-01"), "CHANGED", "Changed", bad));
    const Records header = book.db().query(QStringLiteral("SELECT reference FROM journal_entries WHERE id = ?"), {id});
    EXPECT_EQ(header.first().value("reference").toString(), QStringLiteral("KEEP"));
    EXPECT_EQ(journals::load_journal_lines(book.db(), id).size(), 2);
}

// The choices have the "code - name" form that account_code_from_text reads back. 1100 is missing
// because SetUp made it inactive, 5500 and 6000 because they are control accounts.
TEST_F(JournalEntryChecks, AccountChoicesLeaveOutInactiveAndControlAccounts)
{
    const QStringList choices = journals::account_choices(book.db());
    EXPECT_TRUE(choices.contains(QStringLiteral("2000 - Rent")));
    EXPECT_FALSE(choices.contains(QStringLiteral("1100 - Other Income")));
    EXPECT_FALSE(choices.contains(QStringLiteral("5500 - Trade Debtors")));
    EXPECT_FALSE(choices.contains(QStringLiteral("6000 - Trade Creditors")));
    EXPECT_EQ(choices.first(), QStringLiteral("1000 - Sales"));
}

// Three separate tests with different reach. In this table the hidden test catches whatever the
// other two catch and more, and the dialog test catches the least.
TEST(JournalListRules, SystemJournalsAreKnownByTheirDescriptionOrReference)
{
    struct Case {
        const char* description;
        const char* reference;
        bool row_test;
        bool hidden;
        bool dialog;
    };
    // Letter case matters in places: "CT" is a system reference and "ct" is not, while "receipt of
    // deposit" and "bill 7" are found by the hidden test alone.
    const Case cases[] = {
        {"[System] Sales Invoice INV-00001", "INV-00001", true, true, true},
        {"Payroll", "Payroll", false, true, false},
        {"receipt of deposit", "DEP-1", false, true, false},
        {"Receipt RCP-00001", "", true, true, true},
        {"Credit Note CN-1", "", true, true, false},
        {"Accrual", "CT", true, true, false},
        {"Accrual", "ct", false, false, false},
        {"Accrual", "bill 7", false, true, false},
        {"Accrual", "ADJ-7", false, false, false},
        {"Accrual", "YEAR-END-CLOSING", true, true, false},
    };
    for (const Case& c : cases) {
        const QString description = QString::fromUtf8(c.description);
        const QString reference = QString::fromUtf8(c.reference);
        EXPECT_EQ(journals::is_system_journal(description, reference), c.row_test) << c.description << c.reference;
        EXPECT_EQ(journals::is_hidden_system_journal(description, reference), c.hidden) << c.description << c.reference;
        EXPECT_EQ(journals::is_dialog_system_journal(description, reference), c.dialog) << c.description << c.reference;
    }
    // Spaces around the reference are ignored, and a null reference counts as not matching.
    EXPECT_TRUE(journals::is_accountant_ye_journal(QStringLiteral("  Accountant YE Adj Jnl ")));
    EXPECT_FALSE(journals::is_accountant_ye_journal(QString()));
}

// The hide rule exists both in the query and in is_hidden_system_journal. Several pairs appear
// here and in the table above, so a change to the rule has to be made on both sides.
TEST(JournalListRules, TheHideSwitchQueryAgreesWithTheHiddenTest)
{
    LedgerBook book;
    const QVector<LedgerBook::Line> lines = {{LedgerBook::rent(), 5.0, 0.0, "x"}, {LedgerBook::sales(), 0.0, 5.0, "x"}};
    // Five of these nine are hidden: Payroll, the deposit receipt, the [System] one, bt-9 and CT.
    // A bare "Receipt" stays, as does the row with letters outside ASCII.
    const std::pair<const char*, const char*> journals_written[] = {
        {"Payroll", "Payroll"}, {"receipt of deposit", "DEP-1"}, {"Accrual", "ADJ-7"},
        {"Accrual", "ct"},     {"[System] Sales Invoice", "INV-1"}, {"Receipt", "Receipt"},
        {"ÉTÉ", "İNV-1"},      {"Accrual", "bt-9"},                 {"Accrual", "CT"},
    };
    for (const auto& [description, reference] : journals_written)
        book.add_journal(QStringLiteral("2024-01-15"), lines, QString::fromUtf8(reference), QString::fromUtf8(description));
    // A journal without lines must still be listed, with totals of zero. Its later date puts it
    // first.
    book.add_journal(QStringLiteral("2024-01-16"), {}, QStringLiteral("EMPTY"), QStringLiteral("No lines"));
    // Null texts must not make the hide condition drop the row. It has the earliest date, so it
    // comes last, with its reference read as empty.
    book.db().execute(QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description) "
                                     "VALUES ('2024-01-14', NULL, NULL)"));

    const QVector<journals::JournalRecord> all = journals::load_journal_records(book.db(), false);
    // Nine from the table, the one without lines and the one with null texts.
    ASSERT_EQ(all.size(), 11);
    EXPECT_EQ(all.first().reference, QStringLiteral("EMPTY"));  // newest date first
    EXPECT_DOUBLE_EQ(all.first().total_debit, 0.0);
    EXPECT_EQ(all[1].reference, QStringLiteral("CT"));  // then newest id
    QStringList shown;
    for (const journals::JournalRecord& record : journals::load_journal_records(book.db(), true))
        shown.append(record.reference);
    // Eleven less the five hidden. Journals of the same day run from newest id to oldest, the
    // reverse of the order they were added in.
    EXPECT_EQ(shown, (QStringList{"EMPTY", "İNV-1", "Receipt", "ct", "ADJ-7", ""}));
}

TEST(JournalListRules, SearchFindsDatesInBothFormsAndCopiesGetTheirReference)
{
    journals::JournalRecord journal;
    journal.entry_date = QStringLiteral("2024-01-15");
    journal.reference = QStringLiteral("ADJ-7");
    journal.description = QStringLiteral("Accrual for Rent");
    // Spaces around the search and letter case are ignored, part of a date is enough, and an empty
    // search matches. Month before day, as in "01/15" below, does not.
    for (const char* search : {"15/01", "2024-01-15", "15/01/2024", "  adj ", "RENT", ""})
        EXPECT_TRUE(journals::journal_matches_search(journal, QString::fromUtf8(search))) << search;
    for (const char* search : {"16/01", "01/15", "payroll"})
        EXPECT_FALSE(journals::journal_matches_search(journal, QString::fromUtf8(search))) << search;
    EXPECT_EQ(journals::journal_display_date(QStringLiteral("2024-01-15")), QStringLiteral("15/01/2024"));
    // Text that is not a stored date is shown unchanged.
    EXPECT_EQ(journals::journal_display_date(QStringLiteral("15 Jan")), QStringLiteral("15 Jan"));

    // A fixed time makes the made-up reference predictable: 5 March 2024 at 09:08:07 becomes
    // 20240305090807. It is used only when the original has no reference; otherwise " (Copy)" is
    // added.
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 8, 7));
    EXPECT_EQ(journals::copy_reference(QStringLiteral("ADJ-7"), now), QStringLiteral("ADJ-7 (Copy)"));
    EXPECT_EQ(journals::copy_reference(QString(), now), QStringLiteral("JNL-20240305090807"));
}
