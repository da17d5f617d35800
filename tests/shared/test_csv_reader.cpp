#include "shared/csv_reader.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvReader, ParsesQuotedFieldsCommasAndLineBreaks)
{
    const QVector<QStringList> rows =
        parse_csv(QStringLiteral("a,b,c\r\n\"x, y\",\"say \"\"hi\"\"\",\"two\nlines\"\r\n,,\n"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QStringList{"a", "b", "c"}));
    EXPECT_EQ(rows[1], (QStringList{"x, y", "say \"hi\"", "two\nlines"}));
    EXPECT_EQ(rows[2], (QStringList{"", "", ""}));
}

TEST(CsvReader, LastLineWithoutNewlineAndEmptyQuotedField)
{
    const QVector<QStringList> rows = parse_csv(QStringLiteral("1,\"\"\n2,last"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"1", ""}));
    EXPECT_EQ(rows[1], (QStringList{"2", "last"}));
}

TEST(CsvReader, TableMapsCellsByHeaderAndSkipsBlankLines)
{
    const QByteArray bytes("\xEF\xBB\xBF" "Account Code,Account Name,Type\n1000,Sales,Income\n\n1500,\"Cost, direct\"\n");
    const CsvTable table = csv_table_from_text(decode_csv_bytes(bytes));
    EXPECT_EQ(table.headers, (QStringList{"Account Code", "Account Name", "Type"}));
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows[0].value("Account Name"), QStringLiteral("Sales"));
    EXPECT_EQ(table.rows[1].value("Account Name"), QStringLiteral("Cost, direct"));
    EXPECT_EQ(table.rows[1].value("Type"), QString());
}

TEST(CsvReader, EmptyTextGivesNoHeaders)
{
    EXPECT_TRUE(csv_table_from_text(QString()).headers.isEmpty());
    EXPECT_TRUE(parse_csv(QString()).isEmpty());
}

}  // namespace
