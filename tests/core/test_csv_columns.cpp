/*
 * Checks how the first row of a CSV file is matched to the columns an import wants.
 * read_csv_header takes the file's header cells, the wanted columns and, when given, the layout
 * that a refusal prints, and returns a reading that is either ok, with columns to look cells up
 * by, or carries a message. The tests ask an accepted reading for positions and cells, and compare
 * a refusal with its message word for word.
 */
#include "core/csv_columns.h"

#include <gtest/gtest.h>

namespace {

// "Balance" is in this layout but not in invoice_columns(): a refusal prints it among the columns
// of the export, yet the import neither needs nor reads it.
const QStringList kLayout = {"Invoice #", "Customer", "Date", "Due Date", "Total", "Balance", "Reference"};

QVector<CsvColumn> invoice_columns()
{
    // The false lets a file lack "Reference"; the five columns before it are needed, and a file
    // without them is refused.
    return {{"Invoice #"}, {"Customer"}, {"Date"}, {"Due Date"}, {"Total"}, {"Reference", false}};
}

// A column is found by its whole name, whatever the letter case and blanks, wherever it stands;
// never by a part of its name, and never by where the layout puts it.
TEST(CsvColumns, ColumnsAreFoundByTheirWholeNamesWhereverTheyStand)
{
    // "Due" stands beside "DUE DATE" so that matching by part of a name would show up, and "Notes"
    // is a column nobody asked for, which must not spoil the reading.
    const CsvHeaderReading reading = read_csv_header(
        {" total ", "DUE DATE", "date", "Customer", "invoice#", "Due", "Notes"}, invoice_columns(), kLayout);
    ASSERT_TRUE(reading.ok()) << reading.message.toStdString();
    const CsvColumns& file = reading.columns;
    EXPECT_EQ(file.index("Total"), 0);
    EXPECT_EQ(file.index("Due Date"), 1);
    EXPECT_EQ(file.index("Date"), 2);
    EXPECT_EQ(file.index("Invoice #"), 4);
    // An optional column the file lacks has position -1, and the reading is still ok.
    EXPECT_EQ(file.index("Reference"), -1);
    EXPECT_EQ(file.header("Due Date"), "DUE DATE");
    // With no header in the file to quote, the column's own name is given back.
    EXPECT_EQ(file.header("Reference"), "Reference");

    // The row has five cells under seven headers. The needed column standing furthest right is
    // "Invoice #" at position 4, so five cells are just enough.
    const QStringList row = {"10.00", "2026-02-01", " 2026-01-01 ", "UK1", "INV-1"};
    EXPECT_EQ(file.cell(row, "Date"), "2026-01-01");
    EXPECT_EQ(file.cell(row, "Reference"), QString());
    EXPECT_TRUE(file.reaches_required(row));
    // Cells 0 to 3 stop short of position 4, so the row has no "Invoice #" cell.
    EXPECT_FALSE(file.reaches_required(row.mid(0, 4)));

    // The key drops every blank here, the no-break space and the tab included, and lowers the
    // case.
    EXPECT_EQ(csv_header_key(QString::fromUtf16(u" Due\u00A0\tDate ")), "duedate");
    // The "#" stays in the key, which is why a header "Invoice" does not serve as "Invoice #".
    EXPECT_NE(csv_header_key("Invoice"), csv_header_key("Invoice #"));
}

TEST(CsvColumns, AMissingOrDoubledColumnIsRefusedByName)
{
    const struct {
        QStringList headers;
        QString message;
    } cases[] = {
        {{"Column A", "Column B", "Column C", "Column D", "Column E"},
         "The file has no columns \"Invoice #\", \"Customer\", \"Date\", \"Due Date\" and \"Total\", which this import "
         "needs. Its first row must name the columns as the export and the sample file do, in any order (letter case "
         "and spaces do not matter):\nInvoice #, Customer, Date, Due Date, Total, Balance, Reference\n\n"
         "Its first row reads: Column A, Column B, Column C, Column D, Column E\n\nNothing was imported."},
        {{"Invoice", "Customer", "Date", "Due Date", "Total"},
         "The file has no column \"Invoice #\", which this import needs. Its first row must name the columns as the "
         "export and the sample file do, in any order (letter case and spaces do not matter):\nInvoice #, Customer, "
         "Date, Due Date, Total, Balance, Reference\n\nIts first row reads: Invoice, Customer, Date, Due Date, Total"
         "\n\nNothing was imported."},
        {{"Invoice #", "Date", "Customer", "date", "Due Date", "Total"},
         "The file names the column \"Date\" twice, in columns 2 and 4: which one to read is not guessed. Keep one of "
         "them and import the file again.\n\nNothing was imported."},
        // An optional column named twice is no more guessed at than a needed one.
        {{"Invoice #", "Customer", "Date", "Due Date", "Total", "Reference", "REFERENCE"},
         "The file names the column \"Reference\" twice, in columns 6 and 7: which one to read is not guessed. Keep "
         "one of them and import the file again.\n\nNothing was imported."},
    };
    for (const auto& c : cases) {
        const CsvHeaderReading reading = read_csv_header(c.headers, invoice_columns(), kLayout);
        EXPECT_FALSE(reading.ok()) << c.headers.join(',').toStdString();
        EXPECT_EQ(reading.message, c.message) << c.headers.join(',').toStdString();
    }
    // Columns the import does not read may stand twice.
    EXPECT_TRUE(read_csv_header({"Invoice #", "Customer", "Date", "Due Date", "Total", "Balance", "Balance"},
                                invoice_columns(), kLayout)
                    .ok());
}

// Other programs' names for a column are tried in order; the first the file has is read.
TEST(CsvColumns, OtherNamesAreTriedInTheirOrder)
{
    const QVector<CsvColumn> columns = {{"Date", false, {"Transaction Date", "Trans Date"}}};
    // "Trans Date" comes first in the file, but "Transaction Date" comes first in the list of
    // names, so position 1 is read.
    EXPECT_EQ(read_csv_header({"Trans Date", "Transaction Date"}, columns).columns.index("Date"), 1);
    EXPECT_EQ(read_csv_header({"Trans Date", "Value"}, columns).columns.index("Date"), 0);
    // The column's own name is tried before its other names.
    EXPECT_EQ(read_csv_header({"Date", "Transaction Date"}, columns).columns.index("Date"), 0);
    // The two headers have the same key, so the same other name stands twice; that is refused even
    // for an optional column.
    EXPECT_FALSE(read_csv_header({"Trans Date", "trans date"}, columns).ok());
}

}  // namespace
