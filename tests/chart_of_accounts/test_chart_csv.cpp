/*
 * Runs the chart of accounts import and export against a temporary database. Rows go in as lists
 * of cells through import_chart_rows, and the tests compare the imported and skipped counts, the
 * exact error texts and the accounts stored afterwards. Two tests also compare dumps of the whole
 * database, to show that refused rows, or an export read back in, leave it unchanged. The last
 * test needs no stored data: it checks how a result becomes the message shown to the user.
 */
#include "services/chart_of_accounts/accounts.h"
#include "services/chart_of_accounts/chart_csv.h"
#include "storage/database.h"
#include "support/database_dump.h"
#include "support/fixtures.h"
#include "support/qt_printers.h"
#include "support/scripted_user_interaction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace chart_of_accounts;
using testing_support::ScriptedUserInteraction;
using testing_support::TempDatabase;
using Kind = UserInteraction::MessageKind;

namespace {

// Each test gets a new fixture object, and so its own TempDatabase. Several tests rely on the
// chart that database starts with, for example codes 1000 and 1010.
class ChartCsv : public ::testing::Test {
protected:
    DatabaseService& db() { return temp.db(); }

    // Looks the code up again at each call, so a test sees what the import left behind. An empty
    // optional means the code is not stored.
    std::optional<Account> account(const QString& code) { return find_account(db(), code); }

    // The rows of a file, as the import reads them after its header.
    static QVector<QStringList> rows(std::initializer_list<QStringList> list) { return QVector<QStringList>(list); }

    TempDatabase temp;
};

}  // namespace

TEST_F(ChartCsv, CellsAreReadWithDefaultsFromCodeAndCategory)
{
    // The cells are code, name, type, parent, category, active and locked, in that order. The
    // header counts as row 1, so the first list here is row 2 and the one without a code is row 8.
    const ChartImportResult result =
        import_chart_rows(db(), chart_csv_headers(), rows({
                                    {"2300", "Travel"},
                                    {"2301", "Hotels", "", "", "", "ACTIVE", "Locked"},
                                    {"2302", "Meals", "Expense", "", "Admin Expenses", "no", "yes"},
                                    {"2303", "Taxis", "", "", "", "0", "", "ignored", "cells"},
                                    {"  ", "", " "},
                                    {},
                                    {"", "No Code"},
                                    {"2304", ""},
                                }));
    EXPECT_EQ(result.imported, 4);
    // The blank-only list (row 6) and the list without cells (row 7) count as skipped and give no
    // error. One filled cell is enough to make a row count, which is why rows 8 and 9 are errors
    // instead.
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(result.errors, QStringList({"Row 8: Missing account code", "Row 9: Missing account name (Code: 2304)"}));

    // This row has two cells, so the rest come from defaults: 2300 lies in the Admin Expenses
    // range 2000-2499, that category gives the type Expense, and the flags become active and
    // unlocked.
    const Account travel = *account(QStringLiteral("2300"));
    EXPECT_EQ(travel.category, QStringLiteral("Admin Expenses"));
    EXPECT_EQ(travel.type, QStringLiteral("Expense"));
    EXPECT_TRUE(travel.is_active);
    EXPECT_FALSE(travel.is_locked);
    EXPECT_TRUE(account(QStringLiteral("2301"))->is_active);
    EXPECT_TRUE(account(QStringLiteral("2301"))->is_locked);
    EXPECT_FALSE(account(QStringLiteral("2302"))->is_active);
    EXPECT_TRUE(account(QStringLiteral("2302"))->is_locked);
    // The "0" in the sixth cell switches the account off; the two cells past the seventh do not
    // stop the row from being imported.
    EXPECT_FALSE(account(QStringLiteral("2303"))->is_active);
}

TEST_F(ChartCsv, FlagWords)
{
    // An empty cell means active, so a file that leaves the column out does not switch accounts
    // off. Case does not matter.
    for (const char* word : {"", "yes", "TRUE", "1", "Y", "Active"})
        EXPECT_TRUE(read_active_cell(QString::fromLatin1(word))) << word;
    for (const char* word : {"no", "0", "false", "inactive", "n"})
        EXPECT_FALSE(read_active_cell(QString::fromLatin1(word))) << word;
    for (const char* word : {"yes", "True", "1", "y", "LOCKED"})
        EXPECT_TRUE(read_locked_cell(QString::fromLatin1(word))) << word;
    // An empty cell means unlocked, the opposite default to the active column. The word "active"
    // does not count as yes here, so the two columns have separate word lists.
    for (const char* word : {"", "no", "active", "0"})
        EXPECT_FALSE(read_locked_cell(QString::fromLatin1(word))) << word;
}

TEST_F(ChartCsv, AParentDefinedLaterInTheFileFailsUntilTheFileIsImportedAgain)
{
    // The child is on row 2 and names a parent that first appears on row 3.
    const QVector<QStringList> file = rows({
        {"2401", "Child", "", "2400"},
        {"2400", "Parent"},
    });
    ChartImportResult first = import_chart_rows(db(), chart_csv_headers(), file);
    // The failed child does not undo or stop the rest: 2400 is stored although the row before it
    // was refused.
    EXPECT_EQ(first.imported, 1);
    EXPECT_EQ(first.errors, QStringList({"Row 2: Parent code '2400' does not exist (Code: 2401)"}));
    EXPECT_FALSE(account(QStringLiteral("2401")));

    ChartImportResult second = import_chart_rows(db(), chart_csv_headers(), file);
    // The parent is now found for row 2. Row 3 meets the 2400 stored by the first pass, and
    // updating it counts as imported too, hence 2.
    EXPECT_EQ(second.imported, 2);
    EXPECT_TRUE(second.errors.isEmpty());
    EXPECT_EQ(account(QStringLiteral("2401"))->parent_name, QStringLiteral("Parent"));
}

TEST_F(ChartCsv, ExistingCodesAreUpdatedButNeverDeveloperLockedOnes)
{
    // The two locks act differently on an import: is_locked gives way to what the file says, while
    // locked_by_dev refuses the whole row.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET is_locked = 1 WHERE code = '1000'"));
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET locked_by_dev = 1 WHERE code = '1010'"));
    const Account before_1010 = *account(QStringLiteral("1010"));
    const ChartImportResult result =
        import_chart_rows(db(), chart_csv_headers(), rows({
                                    {"1000", "Takings", "Income", "", "Income", "Yes", "No"},
                                    {"1010", "Renamed", "Income", "", "Income", "No", "No"},
                                    {"1100", "Commission", "Income", "", "No Such Category"},
                                    {"9100", "Stray", "Income", "", "No Such Category"},
                                }));
    EXPECT_EQ(result.imported, 1);
    // The category a row names is checked before its code's range. 9100 lies in no category's
    // range, yet the message is about the unknown category.
    EXPECT_EQ(result.errors, QStringList({
                                 "Row 3: Account 1010 is locked by developer and cannot be changed",
                                 "Row 4: Category 'No Such Category' does not exist (Code: 1100)",
                                 "Row 5: Category 'No Such Category' does not exist (Code: 9100)",
                             }));
    // The file may unlock what the page would not edit.
    EXPECT_EQ(account(QStringLiteral("1000"))->name, QStringLiteral("Takings"));
    EXPECT_FALSE(account(QStringLiteral("1000"))->is_locked);
    const Account after_1010 = *account(QStringLiteral("1010"));
    // The refused row asked for a new name and for inactive; neither may get through in part.
    EXPECT_EQ(after_1010.name, before_1010.name);
    EXPECT_EQ(after_1010.is_active, before_1010.is_active);
}

// Codes are numbers inside their category's range, a file names each code once, and no row
// meets the database's own refusals.
TEST_F(ChartCsv, BadCodesAndCodesTwiceInAFileAreNamedAndWriteNothing)
{
    // Taken before the import so that a write to any dumped table would show, not just a changed
    // account.
    const QString before = testing_support::dump_database(db());
    // The rows break different rules: not a number, outside the named category's range, in no
    // range, repeated, unknown category and unknown parent.
    const ChartImportResult result = import_chart_rows(
        db(), chart_csv_headers(), rows({
                  {"ABC1", "Letters"},
                  {"5600", "Misfiled", "", "", "Income"},
                  {"9500", "Nowhere"},
                  {"2310", "Travel"},
                  {"2310", "Travel again"},
                  {"1000", "Sales", "", "", "Not A Category"},
                  {"2320", "Child", "", "9999"},
                  {"1O00", "Letter O"},
                  {"12345678901234567890", "Long", "", "", "Income"},
              }));
    EXPECT_EQ(result.imported, 0);
    // A repeated code gives one message for both of its rows, placed where the first of them
    // stands, and neither row wins. The twenty-digit code is too big for a signed 64-bit integer,
    // yet it must be reported as out of range and not as "must be a number".
    EXPECT_EQ(result.errors, QStringList({
                                 "Row 2: Account code 'ABC1' must be a number",
                                 "Row 3: Account code 5600 is outside the Income range 1000-1499",
                                 "Row 4: Account code 9500 is in no category's range",
                                 "Account code 2310 is on rows 5 and 6; none of them is imported",
                                 "Row 7: Category 'Not A Category' does not exist (Code: 1000)",
                                 "Row 8: Parent code '9999' does not exist (Code: 2320)",
                                 "Row 9: Account code '1O00' must be a number",
                                 "Row 10: Account code 12345678901234567890 is outside the Income range 1000-1499",
                             }));
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(ChartCsv, AnExportReadBackByTheImportChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.csv"));
    // Parent, lock and inactive state all differ from what empty cells would give, so a column
    // lost on the way out or in would change the dump. The row can still be written back because
    // is_locked does not stop an import.
    db().execute(
        QStringLiteral("UPDATE chart_of_accounts SET parent_code = '1000', is_locked = 1, is_active = 0 "
                       "WHERE code = '1010'"));
    // A comma and double quotes inside a name must be quoted by the writer and undone by the
    // reader, or the cells after it would shift.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Sales, \"Goods\"' WHERE code = '1000'"));
    const QString before = testing_support::dump_database(db());
    const TableRows exported = chart_export_rows(db());
    // Stops the test here if the export is nearly empty, since the comparison below would then
    // prove little.
    ASSERT_GT(exported.size(), 50);

    ScriptedUserInteraction ui;
    ASSERT_TRUE(ImportExportHelper::export_to_csv(exported, chart_csv_headers(), path));
    const std::optional<CsvImport> file = ImportExportHelper::import_from_csv(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->headers, chart_csv_headers());
    const ChartImportResult result = import_chart_rows(db(), file->headers, file->rows);
    // Unchanged accounts count as imported as well, so the count must equal the exported rows,
    // with none skipped.
    EXPECT_EQ(result.imported, exported.size());
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join('\n').toStdString();
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(ChartCsv, TheSampleImportsIntoTheStandardCategories)
{
    // Empties the accounts but not the categories, so the sample has to import without leaning on
    // any account already there.
    db().execute(QStringLiteral("DELETE FROM chart_of_accounts"));
    QVector<QStringList> sample;
    // The sample comes as variants while the import takes text, so each cell is converted as a
    // file would hold it.
    for (const QVariantList& row : chart_sample_rows()) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells.append(cell.toString());
        sample.append(cells);
    }
    const ChartImportResult result = import_chart_rows(db(), chart_csv_headers(), sample);
    EXPECT_EQ(result.imported, 3);
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join('\n').toStdString();
    EXPECT_EQ(account(QStringLiteral("1500"))->category, QStringLiteral("Cost of Sale"));
    EXPECT_EQ(chart_sample_file_name(), QStringLiteral("chart_of_accounts_sample.csv"));
}

TEST_F(ChartCsv, TheSummaryGrowsIntoAReportPastTenErrors)
{
    // Builds messages for rows 2 to count + 1, numbered as the import does with the header as row
    // 1.
    auto errors = [](int count) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(QStringLiteral("Row %1: Missing account code").arg(i + 2));
        return list;
    };
    // The values are imported, skipped and errors. Counts of zero leave their lines out, so a
    // clean import shows just the imported line.
    const UserMessage clean = chart_import_message({5, 0, {}});
    EXPECT_EQ(clean.kind, Kind::Information);
    EXPECT_EQ(clean.title, QStringLiteral("Import Complete"));
    EXPECT_EQ(clean.text, QStringLiteral("Import Complete\n\nImported: 5 account(s)\n"));

    const UserMessage some = chart_import_message({2, 1, errors(3)});
    EXPECT_EQ(some.kind, Kind::Warning);
    EXPECT_EQ(some.title, QStringLiteral("Import Complete"));
    EXPECT_EQ(some.text, QStringLiteral("Import Complete\n\nImported: 2 account(s)\nSkipped: 1 empty row(s)\n"
                                        "Errors: 3 error(s)\n\nError details:\nRow 2: Missing account code\n"
                                        "Row 3: Missing account code\nRow 4: Missing account code"));

    // With twelve errors the message turns from a warning into a report with another title, but
    // still lists them under "Error details".
    const UserMessage twelve = chart_import_message({0, 0, errors(12)});
    EXPECT_EQ(twelve.kind, Kind::Report);
    EXPECT_EQ(twelve.title, QStringLiteral("Import Errors"));
    EXPECT_TRUE(twelve.text.contains(QStringLiteral("Error details:\n")));

    // Of 25 errors the first 20 are listed, rows 2 to 21, and the remaining 25 - 20 = 5 are only
    // counted.
    const UserMessage many = chart_import_message({0, 0, errors(25)});
    EXPECT_TRUE(
        many.text.contains(QStringLiteral("Errors: 25 error(s)\n\nFirst 20 errors:\nRow 2: Missing account code\n")));
    EXPECT_TRUE(many.text.endsWith(QStringLiteral("Row 21: Missing account code\n... and 5 more errors")));
}
