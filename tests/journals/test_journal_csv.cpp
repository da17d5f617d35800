/*
 * Checks how journals leave and enter the books as CSV, with a PDF export beside it. Rows are
 * grouped into journals, each journal is checked as a whole, and the outcome carries the messages
 * meant for the user. There are two imports: the regular one refuses dates up to the last year-end
 * closing, while the one for an accountant's year-end journals stores such dates and redoes the
 * closing. Tests compare exact messages and often the whole database before and after, so wording,
 * order and row numbers are part of what is fixed here.
 */
#include "core/amount_text.h"
#include "documents/import_export.h"
#include "services/journals/journal_csv.h"
#include "services/journals/journal_entry.h"
#include "storage/database.h"
#include "support/database_dump.h"
#include "support/fixtures.h"
#include "support/ledger_book.h"
#include "support/pdf_tools.h"
#include "support/qt_printers.h"
#include "support/scripted_user_interaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::LedgerBook;
using testing_support::ScriptedUserInteraction;
using Kind = UserInteraction::MessageKind;

namespace {

// The regular layout, in the order in which record() fills its cells. The import is given the
// header apart from the rows but counts it as row 1, so the first record is row 2 in messages.
const QStringList kHeaders = {"Date", "Reference", "Description", "Account Code",
                              "Account Name", "Line Description", "Debit", "Credit"};

// Builds one line of a journal. The account name is left empty, as the import goes by the code,
// and the line description is the same throughout.
QStringList record(const QString& date, const QString& reference, const QString& description, const QString& code,
                   const QString& debit, const QString& credit)
{
    return {date, reference, description, code, QString(), QStringLiteral("Line"), debit, credit};
}

// Turns typed export cells into the strings a CSV reader would deliver, so exported rows can be
// compared or handed straight back to an import.
QVector<QStringList> as_text(const TableRows& rows)
{
    QVector<QStringList> text;
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells.append(cell.toString());
        text.append(cells);
    }
    return text;
}

class JournalCsv : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Locks the books up to 31/12/2023. The regular import has to refuse that day and earlier
        // ones.
        book.db().execute(QStringLiteral("INSERT INTO year_end_closings (year_end_date) VALUES ('2023-12-31')"));
    }

    // Every journal but the closing journals.
    Records journals()
    {
        // A NULL flag counts as an ordinary journal. Ordering by id gives the journals as they
        // were stored, which the tests rely on when they index the result.
        return book.db().query(QStringLiteral("SELECT * FROM journal_entries WHERE COALESCE(is_year_end, 0) = 0 "
                                              "ORDER BY id"));
    }

    // The one message of a regular import.
    UserMessage regular(const QVector<QStringList>& rows, const QStringList& headers = kHeaders)
    {
        // EXPECT is used since a GoogleTest ASSERT cannot stand in a function that returns a
        // value. The empty case is then handled below, before last() is called.
        const journals::ImportOutcome outcome = journals::import_regular_journal(book.db(), headers, rows);
        EXPECT_EQ(outcome.messages.size(), 1);
        return outcome.messages.isEmpty() ? UserMessage() : outcome.messages.last();
    }

    LedgerBook book;
};

}  // namespace

// Rows belong together when date, reference and description agree, wherever they stand in the
// file.
TEST_F(JournalCsv, RegularImportGroupsByDateReferenceAndDescriptionAndReadsRealDatesOnly)
{
    // J1 and J2 are interleaved on purpose. The dated bad rows have equal debit and credit, so the
    // date is what gets them refused. "2024/02/01" mixes two accepted forms, and 31 February and
    // month 13 do not exist.
    const UserMessage message = regular({
        record("1/2/2024", "J1", "Accrual", "2000", "£1,234.50", ""),
        record("05/02/2024", "J2", "Other", "2000", "10", "0"),
        record("1/2/2024", "J1", "Accrual", "1000", "", "1234.50"),
        record("05/02/2024", "J2", "Other", "1000", "0", "10"),
        record("2024-03-04", "J3", "Iso", "2000", "1", "0"),
        record("2024-03-04", "J3", "Iso", "1000", "0", "1"),
        record("2024/02/01", "B1", "Bad", "2000", "1", "1"),
        record("31/02/2024", "B2", "Bad", "2000", "1", "1"),
        record("2024-13-45", "B3", "Bad", "2000", "1", "1"),
        record("31/12/2023", "L1", "Locked", "2000", "1", "1"),
        record("", "X", "No date", "2000", "5", "0"),
    });
    EXPECT_EQ(message.kind, Kind::Warning);
    EXPECT_EQ(message.title, QStringLiteral("Import Complete"));
    // Four errors for the four bad or locked dates. The last record, without a date, is dropped
    // and not reported.
    EXPECT_EQ(message.text, QStringLiteral("Imported 3 journal entries.\n\n4 error(s) occurred:\n"
                                           "Invalid date format for 2024/02/01\n"
                                           "Invalid date format for 31/02/2024\n"
                                           "Invalid date format for 2024-13-45\n"
                                           "Journal date 31/12/2023 is locked (on or before year-end closing date)"));
    const Records stored = journals();
    ASSERT_EQ(stored.size(), 3);
    // "1/2/2024" is read day first, as 1 February, and stored in ISO form.
    EXPECT_EQ(stored[0].value("entry_date").toString(), QStringLiteral("2024-02-01"));
    EXPECT_EQ(stored[2].value("entry_date").toString(), QStringLiteral("2024-03-04"));
    const QVector<journals::StoredLine> lines = journals::load_journal_lines(book.db(), stored[0].value("id").toLongLong());
    ASSERT_EQ(lines.size(), 2);
    // "£1,234.50" and "1234.50" are read as the same amount, which is why J1 balances.
    EXPECT_DOUBLE_EQ(lines[0].line.debit, 1234.50);
    EXPECT_DOUBLE_EQ(lines[1].line.credit, 1234.50);
}

TEST_F(JournalCsv, RegularImportNamesAccountFaultsAndCapsTheErrorList)
{
    // This switches off 1100, the account journal A posts to.
    book.set_account_active(LedgerBook::other_income(), false);
    // Both journals balance, so the account is their only fault: inactive in A, a control account
    // in C.
    QVector<QStringList> rows = {
        record("10/01/2024", "A", "Inactive", "1100", "5", "0"), record("10/01/2024", "A", "Inactive", "2000", "0", "5"),
        record("10/01/2024", "C", "Control", "2000", "5", "0"),  record("10/01/2024", "C", "Control", "5500", "0", "5"),
    };
    // Eleven journals of one line each, none balanced. With A and C that makes 13 errors.
    for (int i = 0; i < 11; ++i)
        rows.append(record("11/01/2024", QStringLiteral("U%1").arg(i), "Unbalanced", "2000", "5", "0"));
    const UserMessage message = regular(rows);
    EXPECT_TRUE(message.text.startsWith(QStringLiteral(
        "Imported 0 journal entries.\n\n13 error(s) occurred:\n"
        "Account code '1100' not found or inactive in journal 10/01/2024 (Ref: A)\n"
        "Cannot post to control account '5500' in journal 10/01/2024 (Ref: C)\n"
        "Journal entry for 11/01/2024 (Ref: U0) is not balanced. Dr: 5.00, Cr: 0.00\n")))
        << message.text.toStdString();
    // Ten errors are listed: A, C and U0 to U7. U8, U9 and U10 make up the "3 more".
    EXPECT_TRUE(message.text.endsWith(QStringLiteral("(Ref: U7) is not balanced. Dr: 5.00, Cr: 0.00\n... and 3 more errors")))
        << message.text.toStdString();
    EXPECT_TRUE(journals().isEmpty());
}

// Bad amounts keep their journal out, named by row and cell; a journal of zeros is none.
TEST_F(JournalCsv, RegularImportRefusesJournalsWithBadAmountsAndWritesNothing)
{
    // A dump of the whole database, so a stray row in some other table would show up as well.
    const QString before = testing_support::dump_database(book.db());
    // The two sides of each pair agree, so no journal here can be turned down for being
    // unbalanced. The pairs take rows 2 to 13.
    const UserMessage message = regular({
        record("10/01/2024", "O", "Letter O", "2000", "1O0", ""),
        record("10/01/2024", "O", "Letter O", "1000", "", "1O0"),
        record("10/01/2024", "L", "Letter l", "2000", "l00", ""),
        record("10/01/2024", "L", "Letter l", "1000", "", "l00"),
        record("10/01/2024", "B", "Too big", "2000", "999999999999999.99", ""),
        record("10/01/2024", "B", "Too big", "1000", "", "999999999999999.99"),
        record("10/01/2024", "N", "Negative", "2000", "-5", ""),
        record("10/01/2024", "N", "Negative", "1000", "", "-5"),
        record("10/01/2024", "Z", "Zero", "2000", "0.00", ""),
        record("10/01/2024", "Z", "Zero", "1000", "", "0"),
        record("10/01/2024", "P", "Pence", "2000", "10.001", ""),
        record("10/01/2024", "P", "Pence", "1000", "", "10.001"),
    });
    // Bad amounts of one journal are joined into one error that names row and column. The zero
    // journal on rows 10 and 11 has readable amounts, so its message names no row.
    EXPECT_EQ(message.text,
              QStringLiteral(
                  "Imported 0 journal entries.\n\n6 error(s) occurred:\n"
                  "Journal entry for 10/01/2024 (Ref: O) is not imported: row 2: Debit '1O0' is not an amount (write "
                  "digits with a point for pence, such as 1250.00); row 3: Credit '1O0' is not an amount (write digits "
                  "with a point for pence, such as 1250.00)\n"
                  "Journal entry for 10/01/2024 (Ref: L) is not imported: row 4: Debit 'l00' is not an amount (write "
                  "digits with a point for pence, such as 1250.00); row 5: Credit 'l00' is not an amount (write digits "
                  "with a point for pence, such as 1250.00)\n"
                  "Journal entry for 10/01/2024 (Ref: B) is not imported: row 6: Debit '999999999999999.99' is larger "
                  "than 999,999,999.99; row 7: Credit '999999999999999.99' is larger than 999,999,999.99\n"
                  "Journal entry for 10/01/2024 (Ref: N) is not imported: row 8: Debit '-5' cannot be negative; "
                  "row 9: Credit '-5' cannot be negative\n"
                  "Journal entry for 10/01/2024 (Ref: Z) has no amounts\n"
                  "Journal entry for 10/01/2024 (Ref: P) is not imported: row 12: Debit '10.001' has more than two "
                  "decimals; row 13: Credit '10.001' has more than two decimals"));
    EXPECT_EQ(testing_support::dump_database(book.db()), before);

    // The largest amount goes in with its pence.
    regular({record("11/01/2024", "M", "Largest", "2000", "999,999,999.99", ""),
             record("11/01/2024", "M", "Largest", "1000", "", "999999999.99")});
    const Records stored = journals();
    ASSERT_EQ(stored.size(), 1);
    // Compared as text to show that the pence survive storage as a double: these 11 digits are
    // within its 15 reliable ones.
    EXPECT_EQ(number_text(journals::load_journal_lines(book.db(), stored[0].value("id").toLongLong())[0].line.debit),
              QStringLiteral("999999999.99"));
}

// A journal whose every row is bad names its first rows and counts the others: ten times the rows
// make no longer a message.
TEST_F(JournalCsv, AJournalOfManyBadRowsNamesTheFirstAndCountsTheRest)
{
    // The rows share date, reference and description, so they form a single journal however many
    // there are. Nothing is stored, so the second call starts from the same book as the first.
    const auto message_for = [this](int rows) {
        QVector<QStringList> records;
        for (int i = 0; i < rows; ++i)
            records.append(record("10/01/2024", "J1", "Rent", "2000", "1O0", ""));
        return regular(records).text;
    };
    const QString small = message_for(1000);
    const QString large = message_for(10000);
    const QString bad = QStringLiteral("Debit '1O0' is not an amount (write digits with a point for pence, such as 1250.00)");
    // The first five bad rows, 2 to 6, are named, which leaves 10000 - 5 = 9995 to be counted.
    EXPECT_EQ(large, QStringLiteral("Imported 0 journal entries.\n\n1 error(s) occurred:\n"
                                    "Journal entry for 10/01/2024 (Ref: J1) is not imported: row 2: ") +
                         bad + "; row 3: " + bad + "; row 4: " + bad + "; row 5: " + bad + "; row 6: " + bad +
                         "; ... and 9995 more");
    // The messages differ only in the last count, 995 against 9995, so the longer one has one
    // character more.
    EXPECT_LE(large.size(), small.size() + 1);
}

TEST_F(JournalCsv, RegularImportRefusesFilesWithoutTheColumnsItNeeds)
{
    // The header has a date and an account but no amount columns, so the file is refused before
    // its rows matter.
    const UserMessage message = regular({{"1/1/2024", "2000"}}, {"Date", "Account Code"});
    EXPECT_EQ(message.title, QStringLiteral("Import Error"));
    EXPECT_TRUE(message.text.startsWith(QStringLiteral("CSV must contain: Date, Account Code, and Debit/Credit columns.")));
    // Here the columns are complete but the only row has no date, so no journal is formed and the
    // message is a different one.
    EXPECT_EQ(regular({{"", "x", "y", "2000", "", "", "1", "0"}}).text,
              QStringLiteral("No valid journal entries found in CSV."));
}

// Runs exported rows through the import twice: into the book they came from, where each journal is
// a duplicate, and into an empty one, where each is stored.
TEST_F(JournalCsv, ReimportingAnExportReportsOnlyDuplicatesAndAFreshBookGetsTheJournalsBack)
{
    const QVector<LedgerBook::Line> lines = {{LedgerBook::rent(), 75.0, 0.0, "Rent"}, {LedgerBook::sales(), 0.0, 75.0, "Sales"}};
    QVector<qint64> ids;
    // Added in order of date, so the ids rise with the dates.
    ids.append(book.add_journal("2024-01-15", lines, "ADJ-1", "Accrual"));
    ids.append(book.add_journal("2024-02-15", lines, "ADJ-2", "Accrual"));
    ids.append(book.add_journal("2024-02-20", {{LedgerBook::bank_charges(), 1.5, 0.0, "Fee"},
                                               {LedgerBook::sales(), 0.0, 1.5, "Fee"}},
                                "ADJ-3", "Fees"));
    int count = 0;
    // The result has one row for each line, while count receives the number of journals: three
    // journals of two lines make six rows.
    const TableRows rows = journals::journal_export_rows(book.db(), ids, &count);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(rows.size(), 6);
    // The journal of 20 February, added last, comes out first. Amounts are written with two
    // decimals, also for the zero side.
    EXPECT_EQ(as_text(rows).first(), (QStringList{"2024-02-20", "ADJ-3", "Fees", "3000", "Bank Charges", "Fee", "1.50", "0.00"}));
    EXPECT_EQ(journals::export_summary(3, 6), QStringLiteral("Exported 3 journal entries with 6 lines."));
    // One journal and one line take the singular.
    EXPECT_EQ(journals::export_summary(1, 1), QStringLiteral("Exported 1 journal entry with 1 line."));

    const UserMessage again = regular(as_text(rows));
    EXPECT_EQ(again.title, QStringLiteral("Import Complete"));
    // Duplicates are listed in file order with the date as it stands in the file and the totals of
    // both sides.
    EXPECT_EQ(again.text, QStringLiteral(
        "Imported 0 journal entries.\n\n⚠️ DUPLICATE WARNING: 3 duplicate journal entries detected and skipped.\n\n"
        "Duplicate entries:\n2024-02-20 - ADJ-3 - Fees (Dr: 1.50, Cr: 1.50)\n"
        "2024-02-15 - ADJ-2 - Accrual (Dr: 75.00, Cr: 75.00)\n2024-01-15 - ADJ-1 - Accrual (Dr: 75.00, Cr: 75.00)\n\n"
        "Duplicates are skipped to prevent duplicate entries in your records."));
    EXPECT_EQ(journals().size(), 3);

    // A second book with its own database and no closing. Nothing in it can make these journals
    // duplicates.
    LedgerBook fresh;
    const journals::ImportOutcome outcome = journals::import_regular_journal(fresh.db(), kHeaders, as_text(rows));
    EXPECT_EQ(outcome.imported, 3);
    EXPECT_EQ(outcome.messages.last().title, QStringLiteral("Import Successful"));
    EXPECT_EQ(outcome.messages.last().text, QStringLiteral("Imported 3 journal entries."));
    // Sorted by date since the ids follow the file, which begins with the latest journal.
    const Records recreated = fresh.db().query("SELECT entry_date, reference FROM journal_entries ORDER BY entry_date");
    ASSERT_EQ(recreated.size(), 3);
    EXPECT_EQ(recreated[0].value("entry_date").toString(), QStringLiteral("2024-01-15"));
}

// A journal without lines still gets a row, so it is not lost from the export. Its account and
// line cells are empty and both amounts are 0.00.
TEST_F(JournalCsv, AJournalWithoutLinesExportsOneRowOfZeros)
{
    const qint64 id = book.add_journal("2024-01-15", {}, "EMPTY", "Nothing");
    EXPECT_EQ(as_text(journals::journal_export_rows(book.db(), {id})).first(),
              (QStringList{"2024-01-15", "EMPTY", "Nothing", "", "", "", "0.00", "0.00"}));
}

// Uses a bare TempDatabase and not the fixture, so no closing locks the sample's dates.
TEST(JournalCsvSample, TheSampleFilesControlAccountJournalIsRefused)
{
    testing_support::TempDatabase temp;
    QVector<QStringList> rows = as_text(journals::journal_sample_rows());
    const journals::ImportOutcome outcome = journals::import_regular_journal(temp.db(), kHeaders, rows);
    // One sample journal goes in. J002 posts to control account 5000 and is refused, without
    // holding back the other.
    EXPECT_EQ(outcome.imported, 1);
    EXPECT_TRUE(outcome.messages.last().text.contains(
        QStringLiteral("Cannot post to control account '5000' in journal 01/02/2024 (Ref: J002)")))
        << outcome.messages.last().text.toStdString();
    EXPECT_EQ(journals::journal_sample_file_name(), QStringLiteral("journals_sample.csv"));
}

TEST_F(JournalCsv, AccountantFilesAreKnownByTheirFirstJournalType)
{
    const QStringList headers = journals::accountant_csv_headers();
    // The first row decides: a blank type further down does no harm, but a blank first row is not
    // made up for by the second. The third case has the right text under headers without a journal
    // type column.
    EXPECT_TRUE(journals::is_accountant_file(headers, {{"Accountant journal for YE", "2023-12-30"}, {""}}));
    EXPECT_FALSE(journals::is_accountant_file(headers, {{"", "2023-12-30"}, {"Accountant journal for YE"}}));
    EXPECT_FALSE(journals::is_accountant_file(kHeaders, {{"Accountant journal for YE"}}));
}

// The headers leave out type, reference, description and line description, so the stored journal
// shows what the import fills in by itself.
TEST_F(JournalCsv, AccountantImportStoresClosedDatesWithItsDefaults)
{
    const QStringList headers = {"Date", "Account Code", "Debit", "Credit"};
    // Three groups by date, on rows 2-3, 4-5 and 6-7. The first lies on the closing date, which
    // the regular import would refuse as locked.
    const journals::ImportOutcome outcome = journals::import_accountant_ye_journal(
        book.db(), headers,
        {{"31/12/2023", "2000", "1,234.50", ""}, {"31/12/2023", "1000", "", "1234.5"},
         {"30/12/2023", "2000", "£5.00", "0"}, {"30/12/2023", "1000", "0", "0"},
         {"31/02/2023", "2000", "1", "0"}, {"31/02/2023", "1000", "0", "1"}});
    EXPECT_EQ(outcome.imported, 1);
    // One message for each of the two refused groups and a last one for the result. Asserted
    // because they are read by index.
    ASSERT_EQ(outcome.messages.size(), 3);
    // No currency sign in this layout: "£5.00" is refused, not stored as a journal of zeros.
    EXPECT_EQ(outcome.messages[0].text,
              QStringLiteral("Journal entry for 30/12/2023 is not imported: row 4: Debit '£5.00' is not an amount "
                             "(write digits with a point for pence, such as 1250.00)"));
    EXPECT_EQ(outcome.messages[1].text, QStringLiteral("Invalid date format for 31/02/2023"));
    EXPECT_EQ(outcome.messages[2].title, QStringLiteral("Import Successful"));
    // A journal of a closed year: its closing is redone to take it in.
    EXPECT_EQ(outcome.messages[2].text, QStringLiteral("Successfully imported 1 Accountant YE Journal entry.\n\n"
                                                       "All entries are marked as 'Accountant journal for YE'.\n\n"
                                                       "The year-end closing of 31/12/2023 has been redone to include "
                                                       "them."));
    // The journal puts 1234.50 on the debit of rent (2000) and the credit of sales (1000). The
    // redone closing brings rent back to 0. As the two cancel out, retained earnings end at 0 too.
    EXPECT_DOUBLE_EQ(book.db().get_account_balance(LedgerBook::rent(), "2023-12-31"), 0.0);
    EXPECT_DOUBLE_EQ(book.db().get_account_balance(LedgerBook::retained_earnings(), "2023-12-31"), 0.0);
    const Records stored = journals();
    // journals() leaves out closing journals, so the one written by the redone closing does not
    // count here.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value("entry_date").toString(), QStringLiteral("2023-12-31"));
    EXPECT_EQ(stored[0].value("reference").toString(), QStringLiteral("ACC-YE"));
    EXPECT_EQ(stored[0].value("description").toString(),
              QStringLiteral("Accountant YE Journal - Accountant journal for YE"));

    // The same rows as before. They must match the stored journal although its reference and
    // description came from the defaults.
    const journals::ImportOutcome again = journals::import_accountant_ye_journal(
        book.db(), headers, {{"31/12/2023", "2000", "1,234.50", ""}, {"31/12/2023", "1000", "", "1234.5"}});
    // With nothing imported and nothing but duplicates, the title is plain "Import" and the
    // closing line says why.
    EXPECT_EQ(again.messages.last().title, QStringLiteral("Import"));
    EXPECT_TRUE(again.messages.last().text.startsWith(QStringLiteral(
        "No journal entries were imported.\n\n⚠️ DUPLICATE WARNING: 1 duplicate journal entry detected and skipped.")));
    EXPECT_TRUE(again.messages.last().text.endsWith(
        QStringLiteral("All entries in the CSV file were duplicates of existing entries.")));
}

TEST_F(JournalCsv, AnAccountantGroupOnAnUnknownAccountLeavesNothingAndTheNextGoesOn)
{
    const QStringList headers = journals::accountant_csv_headers();
    // Three groups by date. The first has a good line before the one on 9999, so storing line by
    // line would leave half a journal. The second has no credit side. The third is sound and must
    // still go in.
    const journals::ImportOutcome outcome = journals::import_accountant_ye_journal(
        book.db(), headers,
        {{"Accountant journal for YE", "2023-12-30", "Accountant YE Adj Jnl", "Adj", "2000", "10", "0", ""},
         {"Accountant journal for YE", "2023-12-30", "Accountant YE Adj Jnl", "Adj", "9999", "0", "10", ""},
         {"Accountant journal for YE", "2023-12-29", "Accountant YE Adj Jnl", "Unbalanced", "2000", "10", "0", ""},
         {"Accountant journal for YE", "2023-12-28", "Accountant YE Adj Jnl", "Good", "2000", "3", "0", ""},
         {"Accountant journal for YE", "2023-12-28", "Accountant YE Adj Jnl", "Good", "1000", "0", "3", ""}});
    EXPECT_EQ(outcome.imported, 1);
    ASSERT_EQ(outcome.messages.size(), 3);
    EXPECT_EQ(outcome.messages[0].text,
              QStringLiteral("Journal entry for 2023-12-30: account code '9999' is not in the chart of accounts"));
    EXPECT_EQ(outcome.messages[1].text,
              QStringLiteral("Journal entry for 2023-12-29 is not balanced.\nTotal Debit: 10.00, Total Credit: 0.00"));
    // One journal with two lines: nothing remains of the group that failed on its second line.
    EXPECT_EQ(journals().size(), 1);
    EXPECT_EQ(journals::load_journal_lines(book.db(), journals().first().value("id").toLongLong()).size(), 2);
}

// An accountant's file of many refused journals shows the first refusals, each in its box as
// they come, and counts the others in one more: never a box for every row of the file.
TEST_F(JournalCsv, AnAccountantFileOfManyRefusedJournalsCountsThoseBeyondTheFirst)
{
    // Fifteen dates make fifteen journals, each with a debit alone. The day is padded to two
    // digits, so the first is 2023-12-01.
    QVector<QStringList> records;
    for (int day = 1; day <= 15; ++day)
        records.append({"Accountant journal for YE", QStringLiteral("2023-12-%1").arg(day, 2, 10, QLatin1Char('0')),
                        "Accountant YE Adj Jnl", "Unbalanced", "2000", "10", "0", ""});
    const journals::ImportOutcome outcome =
        journals::import_accountant_ye_journal(book.db(), journals::accountant_csv_headers(), records);
    // Ten refusals, one message counting the remaining five, and the final result make twelve.
    ASSERT_EQ(outcome.messages.size(), 12);
    // Index 9 is the tenth and last refusal shown on its own, for 10 December.
    EXPECT_EQ(outcome.messages[9].text,
              QStringLiteral("Journal entry for 2023-12-10 is not balanced.\nTotal Debit: 10.00, Total Credit: 0.00"));
    EXPECT_EQ(outcome.messages[10].title, QStringLiteral("Import Error"));
    EXPECT_EQ(outcome.messages[10].text, QStringLiteral("... and 5 more journal entries were not imported."));
    EXPECT_EQ(outcome.messages[11].text, QStringLiteral("No journal entries were imported."));
}

TEST_F(JournalCsv, AnAccountantImportWhoseClosingCannotBeRedoneKeepsNothing)
{
    // The trigger makes any new closing fail. The row from SetUp is already in the table and is
    // not affected.
    book.db().execute(QStringLiteral("CREATE TRIGGER refuse_closing BEFORE INSERT ON year_end_closings "
                                     "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    const QStringList headers = journals::accountant_csv_headers();
    // The journal itself is sound. The failure comes when the closing is written anew, and it is
    // thrown to the caller instead of being turned into a message.
    EXPECT_THROW(journals::import_accountant_ye_journal(
                     book.db(), headers,
                     {{"Accountant journal for YE", "2023-12-28", "Accountant YE Adj Jnl", "Good", "2000", "3", "0", ""},
                      {"Accountant journal for YE", "2023-12-28", "Accountant YE Adj Jnl", "Good", "1000", "0", "3", ""}}),
                 std::exception);
    // The stored journal must be undone together with the failed closing, and the earlier closing
    // must still be there. Otherwise the closed year would hold a journal its closing does not
    // include.
    EXPECT_EQ(book.count("journal_entries"), 0);
    EXPECT_EQ(book.count("year_end_closings"), 1);
}

TEST_F(JournalCsv, OneAccountantJournalIsWrittenInItsOwnLayoutWithoutAByteOrderMark)
{
    // The first line description holds a comma and the second is empty, to show quoting and an
    // empty last cell.
    const qint64 id = book.add_journal("2023-12-30",
                                       {{LedgerBook::rent(), 10.0, 0.0, "Rent, accrued"},
                                        {LedgerBook::sales(), 0.0, 7.5, QString()},
                                        {LedgerBook::bank_charges(), 0.0, 2.5, "Fee"}},
                                       "Accountant YE Adj Jnl", "Adjustments");
    const journals::AccountantExport exported = journals::accountant_ye_journal_records(book.db(), id);
    // A refusal is set when there is nothing to export, so it is checked before the records are
    // used.
    ASSERT_FALSE(exported.refusal.has_value());
    // The records include the header: one row for it and three for the lines.
    ASSERT_EQ(exported.records.size(), 4);
    QTemporaryDir dir;
    const QString path = dir.filePath("ye.csv");
    journals::write_plain_csv(path, exported.records);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing raw bytes shows that the file starts with the header text itself, with no
    // byte-order mark, and that each row ends in CR LF. Only the cell with a comma is quoted.
    EXPECT_EQ(file.readAll(), QByteArray("Journal Type,Date,Reference,Description,Account Code,Debit,Credit,Line Description\r\n"
                                         "Accountant journal for YE,2023-12-30,Accountant YE Adj Jnl,Adjustments,2000,10.00,0.00,\"Rent, accrued\"\r\n"
                                         "Accountant journal for YE,2023-12-30,Accountant YE Adj Jnl,Adjustments,1000,0.00,7.50,\r\n"
                                         "Accountant journal for YE,2023-12-30,Accountant YE Adj Jnl,Adjustments,3000,0.00,2.50,Fee\r\n"));
    // The reference goes into the name with its spaces, followed by date and time as digits: 2
    // January 2024, 03:04:05.
    EXPECT_EQ(journals::accountant_ye_file_name(exported.reference, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
              QStringLiteral("Accountant_YE_Journal_Accountant YE Adj Jnl_20240102_030405.csv"));

    const qint64 empty = book.add_journal("2023-12-30", {}, "Accountant YE Adj Jnl", "Empty");
    // A journal without lines and an id that does not exist are refused with different messages.
    EXPECT_EQ(journals::accountant_ye_journal_records(book.db(), empty).refusal->text, QStringLiteral("No journal lines found."));
    EXPECT_EQ(journals::accountant_ye_journal_records(book.db(), 999).refusal->text, QStringLiteral("Journal entry not found."));
}

TEST_F(JournalCsv, ThePdfCarriesTheCompanyTheTitleAndThePeriod)
{
    // The blanks around the name must be gone from the title, and the ampersand must come through
    // as it is.
    book.db().execute("UPDATE company_settings SET business_name = '  Quill & Co  '");
    const QVector<LedgerBook::Line> lines = {{LedgerBook::rent(), 1234.5, 0.0, "Rent"}, {LedgerBook::sales(), 0.0, 1234.5, "Sales"}};
    const qint64 first = book.add_journal("2024-01-15", lines, "ADJ-1", "Accrual");
    const qint64 last = book.add_journal("2024-03-02", lines, "ADJ-2", "Accrual");
    // The period runs from the earliest to the latest journal, with days first, and the number in
    // brackets counts journals.
    const journals::PdfTable table = journals::journal_pdf_table(book.db(), {first, last}, QStringLiteral("£"));
    EXPECT_EQ(table.title, QStringLiteral("Quill & Co\nJournal Entries\nPeriod: 15/01/2024 to 02/03/2024 (2 entries)"));
    // The rows begin with the latest journal, like the CSV export. Unlike there, dates are written
    // day first and amounts carry the given currency sign and thousands separators.
    EXPECT_EQ(as_text(table.rows).first(), (QStringList{"02/03/2024", "ADJ-2", "Accrual", "2000", "Rent", "Rent", "£1,234.50", "£0.00"}));

    QTemporaryDir dir;
    const QString path = dir.filePath("journals.pdf");
    ScriptedUserInteraction ui;
    ASSERT_TRUE(ImportExportHelper::export_to_pdf(table.rows, journals::journal_csv_headers(), table.title, path));
    // The table's title is one line there, wrapped as the page needs.
    const QString text = testing_support::pdf_text(path).simplified();
    // simplified() turns each run of white space, line breaks included, into one space, so a title
    // wrapped between words is still found.
    EXPECT_TRUE(text.contains("Quill & Co"));
    EXPECT_TRUE(text.contains("Journal Entries"));
    EXPECT_TRUE(text.contains("Period: 15/01/2024 to 02/03/2024 (2 entries)")) << text.toStdString();
}

// A file of every kind of group into a book holding journals of the same days: what the import
// stores, row by row, and its message.
TEST_F(JournalCsv, AnAwkwardFileIntoABookOfJournalsStoresExactlyTheseRows)
{
    // These three journals take ids 1 to 3 and their lines ids 1 to 6, so what the import stores
    // starts at 4 and 7. The third has no reference or description.
    book.add_journal("2024-02-01", {{LedgerBook::rent(), 100.0, 0.0}, {LedgerBook::sales(), 0.0, 100.0}}, "J1", "Accrual");
    book.add_journal("2024-02-01", {{LedgerBook::rent(), 55.5, 0.0}, {LedgerBook::sales(), 0.0, 55.5}}, "J1",
                     "Other accrual");
    book.add_journal("2024-03-04", {{LedgerBook::purchases(), 12.34, 0.0}, {LedgerBook::rent(), 0.0, 12.34}});
    book.set_account_active(LedgerBook::other_income(), false);
    // Taken after the journals are added and the account is switched off, so the comparison shows
    // the import's own changes.
    const QStringList before = testing_support::book_rows(book.db());
    // J4 balances only if all four of its scattered rows are joined: 1000.00 + 0.05 on one side,
    // 999.99 + 0.03 + 0.03 on the other, both 1000.05. The D1 journal is written with two date
    // forms, so its rows form two groups, yet they are the same day once read.
    const UserMessage message = regular({
        // A journal the book holds already, and one like it on another day.
        record("01/02/2024", "J1", "Accrual", "2000", "100.00", ""),
        record("01/02/2024", "J1", "Accrual", "1000", "", "100"),
        record("02/02/2024", "J1", "Accrual", "2000", "100.00", ""),
        record("02/02/2024", "J1", "Accrual", "1000", "", "100"),
        // The same day, reference and description as a stored journal, other amounts.
        record("2024-02-01", "J1", "Other accrual", "2000", "55.51", ""),
        record("2024-02-01", "J1", "Other accrual", "1000", "", "55.51"),
        // Lines of one journal apart in the file, amounts with signs and separators, a line
        // with both amounts; and one refused for amounts no journal holds.
        record("3/2/24", "J4", "Spread", "2000", "£1,000.00", "0"),
        record("10/02/2024", "J5", "Between", "1500", "7.77", ""),
        record("3/2/24", "J4", "Spread", "1000", "", "$999.99"),
        record("10/02/2024", "J5", "Between", "2000", "", "7.77"),
        record("3/2/24", "J4", "Spread", "3000", "0.05", "0.03"),
        record("3/2/24", "J4", "Spread", "1500", "", "0.03"),
        record("11/02/2024", "J6", "Odd amounts", "2000", "1.005", ""),
        record("11/02/2024", "J6", "Odd amounts", "1000", "-1.005", ""),
        // A day whose totals the book holds already.
        record("2024-03-04", "J7", "Same day", "1500", "1.11", ""),
        record("2024-03-04", "J7", "Same day", "2000", "", "1.11"),
        // No reference, no description.
        record("2024-03-04", "", "", "1500", "12.34", ""),
        record("2024-03-04", "", "", "2000", "", "12.34"),
        // Refused: unbalanced, locked, inactive account, control account, unknown code, far ahead.
        record("04/02/2024", "U1", "Unbalanced", "2000", "10", ""),
        record("04/02/2024", "U1", "Unbalanced", "1000", "", "9"),
        record("30/12/2023", "L1", "Locked", "2000", "1", ""),
        record("30/12/2023", "L1", "Locked", "1000", "", "1"),
        record("05/02/2024", "I1", "Inactive", "1100", "3", ""),
        record("05/02/2024", "I1", "Inactive", "1000", "", "3"),
        record("06/02/2024", "C1", "Control", "5500", "4", ""),
        record("06/02/2024", "C1", "Control", "1000", "", "4"),
        record("07/02/2024", "X1", "Unknown", "9999", "5", ""),
        record("07/02/2024", "X1", "Unknown", "1000", "", "5"),
        record("01/01/2099", "F1", "Far ahead", "2000", "6", ""),
        record("01/01/2099", "F1", "Far ahead", "1000", "", "6"),
        // A journal twice in the file: the second is a duplicate of the first.
        record("08/02/2024", "D1", "Twice", "2000", "8", ""),
        record("08/02/2024", "D1", "Twice", "1000", "", "8"),
        record("2024-02-08", "D1", "Twice", "2000", "8", ""),
        record("2024-02-08", "D1", "Twice", "1000", "", "8"),
        // Receipts and payments by their reference.
        record("09/02/2024", "RCP-RCP-00077", "Receipt", "5010", "20", ""),
        record("09/02/2024", "RCP-RCP-00077", "Receipt", "1000", "", "20"),
    });
    // Six are stored: J1 of 2 February, J4, J5, J7, the first D1 and the receipt. The errors keep
    // the file's order. A journal one penny off a stored one of the same day, reference and
    // description, 55.51 against 55.50, still counts as a duplicate. The text is a raw string, so
    // its lines start at the margin: any indent would become part of what is compared.
    EXPECT_EQ(message.text, QStringLiteral(R"(Imported 6 journal entries.

7 error(s) occurred:
Journal entry for 11/02/2024 (Ref: J6) is not imported: row 14: Debit '1.005' has more than two decimals; row 15: Debit '-1.005' has more than two decimals
Journal entry for 04/02/2024 (Ref: U1) is not balanced. Dr: 10.00, Cr: 9.00
Journal date 30/12/2023 is locked (on or before year-end closing date)
Account code '1100' not found or inactive in journal 05/02/2024 (Ref: I1)
Cannot post to control account '5500' in journal 06/02/2024 (Ref: C1)
Account code '9999' not found or inactive in journal 07/02/2024 (Ref: X1)
Journal date '01/01/2099' is more than a year after today

⚠️ DUPLICATE WARNING: 4 duplicate journal entries detected and skipped.

Duplicate entries:
01/02/2024 - J1 - Accrual (Dr: 100.00, Cr: 100.00)
2024-02-01 - J1 - Other accrual (Dr: 55.51, Cr: 55.51)
2024-03-04 -  -  (Dr: 12.34, Cr: 12.34)
2024-02-08 - D1 - Twice (Dr: 8.00, Cr: 8.00)

Duplicates are skipped to prevent duplicate entries in your records.)"));
    // A changed row shows twice, new with + and old with -. On 4 March account 1500 had 12.34 in
    // one line; J7 adds 1.11, giving 13.45 in two. Journal ids run from 4 to 9 and line ids from 7
    // to 20 without gaps, so refused and duplicate journals used none up. The receipt is the one
    // journal that also adds rows to receipt_payment_journal_days, one for each of its lines.
    EXPECT_EQ(testing_support::changed_rows(before, testing_support::book_rows(book.db())), QStringLiteral(R"(+ journal_day_totals: account_code=1500, credit=0, debit=13.45, entry_date=2024-03-04, lines=2
+ journal_day_totals: account_code=2000, credit=13.45, debit=0, entry_date=2024-03-04, lines=2
+ journal_day_totals: account_code=2000, credit=0, debit=100, entry_date=2024-02-02, lines=1
+ journal_day_totals: account_code=1000, credit=100, debit=0, entry_date=2024-02-02, lines=1
+ journal_day_totals: account_code=2000, credit=0, debit=1000, entry_date=2024-02-03, lines=1
+ journal_day_totals: account_code=1000, credit=999.99, debit=0, entry_date=2024-02-03, lines=1
+ journal_day_totals: account_code=3000, credit=0.03, debit=0.05, entry_date=2024-02-03, lines=1
+ journal_day_totals: account_code=1500, credit=0.03, debit=0, entry_date=2024-02-03, lines=1
+ journal_day_totals: account_code=1500, credit=0, debit=7.77, entry_date=2024-02-10, lines=1
+ journal_day_totals: account_code=2000, credit=7.77, debit=0, entry_date=2024-02-10, lines=1
+ journal_day_totals: account_code=2000, credit=0, debit=8, entry_date=2024-02-08, lines=1
+ journal_day_totals: account_code=1000, credit=8, debit=0, entry_date=2024-02-08, lines=1
+ journal_day_totals: account_code=5010, credit=0, debit=20, entry_date=2024-02-09, lines=1
+ journal_day_totals: account_code=1000, credit=20, debit=0, entry_date=2024-02-09, lines=1
+ journal_entries: description=Accrual, entry_date=2024-02-02, id=4, is_system=0, is_year_end=0, reference=J1
+ journal_entries: description=Spread, entry_date=2024-02-03, id=5, is_system=0, is_year_end=0, reference=J4
+ journal_entries: description=Between, entry_date=2024-02-10, id=6, is_system=0, is_year_end=0, reference=J5
+ journal_entries: description=Same day, entry_date=2024-03-04, id=7, is_system=0, is_year_end=0, reference=J7
+ journal_entries: description=Twice, entry_date=2024-02-08, id=8, is_system=0, is_year_end=0, reference=D1
+ journal_entries: description=Receipt, entry_date=2024-02-09, id=9, is_system=0, is_year_end=0, reference=RCP-RCP-00077
+ journal_entry_lines: account_code=2000, credit=0, debit=100, description=Line, id=7, journal_entry_id=4
+ journal_entry_lines: account_code=1000, credit=100, debit=0, description=Line, id=8, journal_entry_id=4
+ journal_entry_lines: account_code=2000, credit=0, debit=1000, description=Line, id=9, journal_entry_id=5
+ journal_entry_lines: account_code=1000, credit=999.99, debit=0, description=Line, id=10, journal_entry_id=5
+ journal_entry_lines: account_code=3000, credit=0.03, debit=0.05, description=Line, id=11, journal_entry_id=5
+ journal_entry_lines: account_code=1500, credit=0.03, debit=0, description=Line, id=12, journal_entry_id=5
+ journal_entry_lines: account_code=1500, credit=0, debit=7.77, description=Line, id=13, journal_entry_id=6
+ journal_entry_lines: account_code=2000, credit=7.77, debit=0, description=Line, id=14, journal_entry_id=6
+ journal_entry_lines: account_code=1500, credit=0, debit=1.11, description=Line, id=15, journal_entry_id=7
+ journal_entry_lines: account_code=2000, credit=1.11, debit=0, description=Line, id=16, journal_entry_id=7
+ journal_entry_lines: account_code=2000, credit=0, debit=8, description=Line, id=17, journal_entry_id=8
+ journal_entry_lines: account_code=1000, credit=8, debit=0, description=Line, id=18, journal_entry_id=8
+ journal_entry_lines: account_code=5010, credit=0, debit=20, description=Line, id=19, journal_entry_id=9
+ journal_entry_lines: account_code=1000, credit=20, debit=0, description=Line, id=20, journal_entry_id=9
+ receipt_payment_journal_days: account_code=5010, entry_date=2024-02-09, lines=1, reference=RCP-RCP-00077
+ receipt_payment_journal_days: account_code=1000, entry_date=2024-02-09, lines=1, reference=RCP-RCP-00077
+ sqlite_sequence: name=journal_entries, seq=9
+ sqlite_sequence: name=journal_entry_lines, seq=20
- journal_day_totals: account_code=1500, credit=0, debit=12.34, entry_date=2024-03-04, lines=1
- journal_day_totals: account_code=2000, credit=12.34, debit=0, entry_date=2024-03-04, lines=1
- sqlite_sequence: name=journal_entries, seq=3
- sqlite_sequence: name=journal_entry_lines, seq=6)"));
}
