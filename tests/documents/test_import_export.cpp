#include "documents/import_export.h"

#include "support/fixtures.h"
#include "support/pdf_printer_provider.h"
#include "support/pdf_tools.h"
#include "support/scripted_user_interaction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

// GoogleTest builds a new fixture for each test, so no file, queued answer or recorded message
// carries over from one test to the next. Within a test the record keeps growing, which is why the
// loops below call ui_.clear() before they count messages.
class ImportExport : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Opens without text mode, so the byte-order mark and the CR LF line ends arrive unchanged. A
    // file that cannot be opened gives an empty array, which shows up as a plain mismatch in the
    // comparison that follows.
    QByteArray read_bytes(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Replaces any earlier content under the same name, which lets a loop reuse one file name. The
    // assertion leaves only this helper and not the calling test, though the test is still marked
    // as failed.
    void write_bytes(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Folders and hidden files are not listed, so an empty result means that no ordinary file was
    // left behind.
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files); }

    QTemporaryDir dir_;
    QObject page_;  // stands for the calling page
    // Holds the answers for coming dialogs and the record of past ones. It lives as long as the
    // fixture, so it is in place before the first line of a test runs.
    ScriptedUserInteraction ui_;
};

// CSV export

TEST_F(ImportExport, CsvHasByteOrderMarkQuotesOnlyWhereNeededAndEndsLinesWithCrLf)
{
    // With three headers, the fourth cell "cut" must be dropped and the two-cell row padded. The
    // last row holds an invalid variant and a null double: both have to come out empty, and the
    // null double must not turn into 0.
    const TableRows rows = {
        {QStringLiteral("INV-00001"), QStringLiteral("Smith, Jones & Co"), 1250.5, QStringLiteral("cut")},
        {QStringLiteral("INV-00002"), QStringLiteral("Say \"hi\"\nsecond line")},
        {QStringLiteral("INV-00003"), QVariant(), QVariant(QVariant::Double)},
    };
    ASSERT_TRUE(ImportExportHelper::export_to_csv(rows, QStringList{"Invoice #", "Customer", "Total"},
                                                  path("invoices.csv"), &page_));

    // The comma, the inner quotes and the line break are what call for quoting here. Inner quotes
    // are doubled, and the break inside the cell stays a bare LF while each record ends with CR
    // LF. The comma closing the INV-00002 line is the padded third cell.
    EXPECT_EQ(read_bytes("invoices.csv"),
              QByteArray("\xEF\xBB\xBF"
                         "Invoice #,Customer,Total\r\n"
                         "INV-00001,\"Smith, Jones & Co\",1250.5\r\n"
                         "INV-00002,\"Say \"\"hi\"\"\nsecond line\",\r\n"
                         "INV-00003,,\r\n"));
    EXPECT_TRUE(ui_.saw(Kind::Information, "Success",
                        "CSV exported successfully:\n" + path("invoices.csv")))
        << ui_.transcript().toStdString();
}

TEST_F(ImportExport, ExportedCsvImportsBackAsTheSameHeadersAndRows)
{
    const QStringList headers = {"Code", "Name", "Notes"};
    // Cells chosen to break a careless round trip: letters outside ASCII, a CR LF inside a cell, a
    // comma beside quotes, and markup that must stay as typed. The null string comes back as an
    // empty one, which QString compares as equal.
    const TableRows rows = {
        {QStringLiteral("C001"), QStringLiteral("Café “Ölmühle”"), QStringLiteral("line one\r\nline two")},
        {QStringLiteral("C002"), QStringLiteral("A, B and \"C\""), QString()},
        {QStringLiteral("C003"), QStringLiteral("£ and €"), QStringLiteral("<b>&amp;</b>")},
    };
    ASSERT_TRUE(ImportExportHelper::export_to_csv(rows, headers, path("round.csv"), &page_));

    const std::optional<CsvImport> imported = ImportExportHelper::import_from_csv(path("round.csv"), &page_);
    ASSERT_TRUE(imported.has_value()) << ui_.transcript().toStdString();
    EXPECT_EQ(imported->headers, headers);  // no byte-order mark left on "Code"
    // Stops the test on a different row count, since the loop below indexes the imported rows by
    // the exported ones.
    ASSERT_EQ(imported->rows.size(), rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        QStringList expected;
        for (const QVariant& cell : rows[r])
            expected.append(cell.toString());
        EXPECT_EQ(imported->rows[r], expected) << "row " << r;
    }
}

TEST_F(ImportExport, ExportWithoutHeadersWritesRowsAsTheyAre)
{
    // Without headers there is no width to fit rows to, so the one-cell row stays one cell and
    // gets no trailing commas. In the expected bytes the literal is split after \xBF, because a
    // hex escape would otherwise take the digit 1 as part of itself.
    const TableRows rows = {{1, 2, 3}, {QStringLiteral("only")}};
    ASSERT_TRUE(ImportExportHelper::export_to_csv(rows, std::nullopt, path("raw.csv"), &page_));
    EXPECT_EQ(read_bytes("raw.csv"), QByteArray("\xEF\xBB\xBF" "1,2,3\r\nonly\r\n"));
}

TEST_F(ImportExport, ChosenNameGetsCsvSuffixUnlessItHasOneInAnyCase)
{
    // The suffix is added to the whole name and does not replace another one: "accounts.txt"
    // becomes "accounts.txt.csv". The comparison ignores case, so "ACCOUNTS.CSV" is kept as
    // chosen.
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"accounts", "accounts.csv"},
        {"accounts.txt", "accounts.txt.csv"},
        {"ACCOUNTS.CSV", "ACCOUNTS.CSV"},
        {"accounts.csv", "accounts.csv"},
    };
    for (const auto& c : cases) {
        // The empty path passed to export_to_csv is what makes it ask for a file name. Each turn
        // queues one answer for the one dialog it opens.
        ui_.choose_save_path(path(c.chosen));
        EXPECT_TRUE(ImportExportHelper::export_to_csv({{1}}, QStringList{"Code"}, QString(), &page_));
        EXPECT_TRUE(QFile::exists(path(c.written))) << c.chosen;
    }
    const auto dialogs = ui_.calls_of(Kind::SavePath);
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.first().title, QStringLiteral("Export to CSV"));
    EXPECT_EQ(dialogs.first().filter, QStringLiteral("CSV Files (*.csv);;All Files (*)"));
}

TEST_F(ImportExport, CancelledDialogsWriteNothingAndSayNothing)
{
    // One cancellation for each of the three calls below, since each of them opens a save dialog.
    ui_.cancel_save_dialog().cancel_save_dialog().cancel_save_dialog();
    EXPECT_FALSE(ImportExportHelper::export_to_csv({{1}}, QStringList{"Code"}, QString(), &page_));
    EXPECT_FALSE(ImportExportHelper::export_to_pdf({{1}}, {"Code"}, "Codes", QString(), &page_));
    EXPECT_FALSE(ImportExportHelper::create_sample_csv({"Code"}, {{1}}, "codes_sample.csv", &page_));
    EXPECT_TRUE(files().isEmpty()) << files().join(", ").toStdString();
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.transcript().toStdString();
}

TEST_F(ImportExport, UnwritablePathShowsFileAccessErrorAndLeavesNoFile)
{
    // A plain file where the path needs a folder makes opening fail whatever rights the user
    // running the tests has, which read-only permissions would not ensure.
    write_bytes("not_a_folder", "x");
    const QString target = path("not_a_folder/out.csv");
    EXPECT_FALSE(ImportExportHelper::export_to_csv({{1}}, QStringList{"Code"}, target, &page_));
    EXPECT_FALSE(ImportExportHelper::export_to_pdf({{1}}, {"Code"}, "Codes", path("not_a_folder/out.pdf"), &page_));

    const auto errors = ui_.calls_of(Kind::Critical);
    ASSERT_EQ(errors.size(), 2) << ui_.transcript().toStdString();
    for (const auto& error : errors) {
        EXPECT_EQ(error.title, QStringLiteral("Export Error"));
        // The prefix stops at "out." so that the same check fits both the CSV and the PDF target.
        EXPECT_TRUE(error.text.startsWith("File access error:\n\n" + path("not_a_folder/out.")))
            << error.text.toStdString();
        EXPECT_TRUE(error.text.endsWith("Please check:\n1. File is not open in another program\n"
                                        "2. You have write permissions\n3. Disk space is available"));
    }
    EXPECT_FALSE(ui_.saw(Kind::Information, "Success"));
    // Only the file made at the start may remain, so neither export left a partial or temporary
    // file in the folder.
    EXPECT_EQ(files(), QStringList{"not_a_folder"});
}

TEST_F(ImportExport, EmptyInputIsRefusedWithTheOperationsOwnWarning)
{
    // Put in place before print_data can run, so that a print dialog would be counted here. The
    // zero at the end of the test shows that empty input is refused before the user is asked for a
    // printer.
    testing_support::PdfPrinterProvider printer;
    const struct {
        const char* title;
        std::function<bool(const TableRows&, const QStringList&)> run;
    } operations[] = {
        {"Export", [&](const TableRows& d, const QStringList& h) {
             return ImportExportHelper::export_to_csv(d, h, path("x.csv"), &page_);
         }},
        {"PDF Export", [&](const TableRows& d, const QStringList& h) {
             return ImportExportHelper::export_to_pdf(d, h, "T", path("x.pdf"), &page_);
         }},
        {"Print", [&](const TableRows& d, const QStringList& h) {
             return ImportExportHelper::print_data(d, h, "T", &page_);
         }},
    };
    for (const auto& op : operations) {
        // Cleared on each turn so that the count of two below belongs to this operation alone.
        ui_.clear();
        // The first call has headers but no rows, the second has a row but no headers. Each must
        // produce exactly one warning, and the warning carries the operation's own title.
        EXPECT_FALSE(op.run({}, {"Code"}));
        EXPECT_FALSE(op.run({{1}}, {}));
        ASSERT_EQ(ui_.calls().size(), 2) << op.title;
        EXPECT_TRUE(ui_.saw(Kind::Warning, op.title, "No data provided")) << ui_.transcript().toStdString();
        EXPECT_TRUE(ui_.saw(Kind::Warning, op.title, "No headers provided")) << ui_.transcript().toStdString();
    }
    ui_.clear();
    // Leaving the headers out altogether is allowed, unlike passing an empty list, so only the
    // missing rows are reported here, and with a different wording from the call that has headers.
    EXPECT_FALSE(ImportExportHelper::export_to_csv({}, std::nullopt, path("x.csv"), &page_));
    EXPECT_TRUE(ui_.saw(Kind::Warning, "Export", "No data to export"));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(printer.dialogs_shown(), 0);
}

TEST_F(ImportExport, CleaningPadsShortRowsCutsLongOnesAndEmptiesNulls)
{
    // The three headers set the width: four cells are cut to three, and both the single null and
    // the empty row become three empty strings. Dates are written in ISO form, and 0.1 + 0.2 keeps
    // all the digits needed to read the same double back.
    const CleanedTable cleaned = ImportExportHelper::_validate_and_clean_data(
        {{1, 2, 3, 4}, {QVariant()}, {}, {QDate(2026, 12, 14), 0.1 + 0.2, true}}, {"A", "B", "C"});
    ASSERT_TRUE(cleaned.rows.has_value()) << cleaned.message.toStdString();
    EXPECT_EQ(*cleaned.rows, (QVector<QStringList>{{"1", "2", "3"},
                                                   {"", "", ""},
                                                   {"", "", ""},
                                                   {"2026-12-14", "0.30000000000000004", "true"}}));
}

TEST_F(ImportExport, SampleCsvSuggestsItsNameAndIsWrittenAsAnExport)
{
    // The name is chosen without a suffix but the file is read back with one, so samples follow
    // the same naming rule as exports.
    ui_.choose_save_path(path("customers_sample"));
    ASSERT_TRUE(ImportExportHelper::create_sample_csv({"Code", "Name"}, {{"C001", "Sample Ltd"}},
                                                      "customers_sample.csv", &page_));
    const auto dialog = ui_.calls_of(Kind::SavePath).value(0);
    EXPECT_EQ(dialog.title, QStringLiteral("Save Sample CSV"));
    // The name passed in is only the suggestion shown in the dialog; the path chosen there decides
    // where the file goes.
    EXPECT_EQ(dialog.start_path, QStringLiteral("customers_sample.csv"));
    EXPECT_EQ(read_bytes("customers_sample.csv"), QByteArray("\xEF\xBB\xBF" "Code,Name\r\nC001,Sample Ltd\r\n"));
    EXPECT_TRUE(ui_.saw(Kind::Information, "Success", "CSV exported successfully:"));
}

// CSV import

TEST_F(ImportExport, SpreadsheetFileInWindows1252ImportsPoundAndEuro)
{
    // Single bytes such as A3 and 80 are not valid UTF-8 on their own, so the importer has to read
    // the file as Windows-1252 to get the pound and euro signs. The curly quotes in the last row
    // are ordinary characters and do not quote the cell. The literals are split so that the digits
    // 3 and 4 do not join the hex escapes.
    write_bytes("legacy.csv", "Item,Price\r\nTea,\xA3" "3.50\r\nCoffee,\x80" "4\r\n\x93Quoted\x94 \x96 dash,x\r\n");
    const auto imported = ImportExportHelper::import_from_csv(path("legacy.csv"), &page_);
    ASSERT_TRUE(imported.has_value()) << ui_.transcript().toStdString();
    EXPECT_EQ(imported->rows, (QVector<QStringList>{{"Tea", "£3.50"},
                                                    {"Coffee", "€4"},
                                                    {"“Quoted” – dash", "x"}}));
}

TEST_F(ImportExport, ImportTrimsCellsKeepsQuotedCommasAndLineBreaksAndBlankLines)
{
    // Lines end with a bare LF here, and a blank follows the byte-order mark, so the mark must go
    // before the first header is trimmed. The blank line gives an empty row rather than vanishing.
    // The last row keeps its third cell although there are only two headers: import neither pads
    // nor cuts, unlike export.
    write_bytes("quoted.csv", "\xEF\xBB\xBF Code , Address \n"
                              "C1,\"1 High St, Leeds\nLS1 1AA\"\n"
                              "\n"
                              "C2, plain ,extra\n");
    const auto imported = ImportExportHelper::import_from_csv(path("quoted.csv"), &page_);
    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(imported->headers, (QStringList{"Code", "Address"}));
    EXPECT_EQ(imported->rows, (QVector<QStringList>{{"C1", "1 High St, Leeds\nLS1 1AA"},
                                                    {},
                                                    {"C2", "plain", "extra"}}));
}

TEST_F(ImportExport, FileWithoutHeaderRowWarnsThatItIsEmptyOrInvalid)
{
    // No bytes at all, a byte-order mark alone, and a blank first line. In the third case "A,B"
    // must not be taken as the headers, because only the first line can supply them.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("\r\nA,B\r\n")}) {
        ui_.clear();
        write_bytes("empty.csv", bytes);
        EXPECT_FALSE(ImportExportHelper::import_from_csv(path("empty.csv"), &page_).has_value());
        ASSERT_EQ(ui_.calls().size(), 1);
        EXPECT_TRUE(ui_.saw(Kind::Warning, "Import Error", "CSV file appears to be empty or invalid."))
            << ui_.transcript().toStdString();
    }
}

TEST_F(ImportExport, UnreadableFileShowsImportErrorWithTheReason)
{
    // The reason after the last colon comes from the system and differs between platforms, so the
    // check ends just before it.
    EXPECT_FALSE(ImportExportHelper::import_from_csv(path("missing.csv"), &page_).has_value());
    EXPECT_TRUE(ui_.saw(Kind::Critical, "Import Error", "Failed to import CSV:\n" + path("missing.csv") + ": "))
        << ui_.transcript().toStdString();
}

TEST_F(ImportExport, ImportAsksForTheFileAndCancelGivesNothing)
{
    write_bytes("picked.csv", "A\n1\n");
    // Answers are used in the order they are queued: the first import is cancelled, the second
    // gets the file.
    ui_.cancel_open_dialog().choose_open_path(path("picked.csv"));
    EXPECT_FALSE(ImportExportHelper::import_from_csv(QString(), &page_).has_value());
    const auto imported = ImportExportHelper::import_from_csv(QString(), &page_);
    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(imported->rows, (QVector<QStringList>{{"1"}}));
    const auto dialog = ui_.calls_of(Kind::OpenPath).value(0);
    EXPECT_EQ(dialog.title, QStringLiteral("Import from CSV"));
    EXPECT_EQ(dialog.filter, QStringLiteral("CSV Files (*.csv);;All Files (*)"));
    // Neither a cancelled nor a successful import shows a message; the caller learns the outcome
    // from the returned optional.
    EXPECT_TRUE(ui_.messages().isEmpty());
}

// PDF export

TEST_F(ImportExport, PdfIsA4WithCompanyTitleStampHeadersAndLiteralMarkup)
{
    // The angle brackets and ampersands would vanish or change the styling if cell text were laid
    // out as HTML without escaping.
    const QStringList headers = {"Invoice #", "Customer", "Date", "Total"};
    const TableRows rows = {
        {"INV-00001", "Smith & Sons <Leeds>", QDate(2026, 12, 1), 120.0},
        {"INV-00002", "<b>Not bold</b>", QDate(2026, 12, 2), 99.5},
    };
    // Three tidying rules are covered by one call: the line break in the title prints as a blank,
    // the company name loses its outer blanks, and a path without a suffix gets ".pdf".
    ASSERT_TRUE(ImportExportHelper::export_to_pdf(rows, headers, "Sales & <Invoices>\nDecember",
                                                  path("invoices"), &page_, "  Acme & Co Ltd  "));
    EXPECT_TRUE(ui_.saw(Kind::Information, "Success", "PDF exported successfully:\n" + path("invoices.pdf")));

    const auto info = testing_support::pdf_info(path("invoices.pdf"));
    EXPECT_EQ(info.pages, 1);
    // A4 is 210 by 297 mm, and at 72 points to 25.4 mm that makes 595.28 by 841.89 points. Half a
    // point is allowed for rounding.
    EXPECT_NEAR(info.page_size.width(), 595.28, 0.5);
    EXPECT_NEAR(info.page_size.height(), 841.89, 0.5);

    const QString text = testing_support::pdf_text(path("invoices.pdf"));
    EXPECT_TRUE(text.contains("Acme & Co Ltd")) << text.toStdString();
    EXPECT_TRUE(text.contains("Sales & <Invoices> December")) << text.toStdString();
    // The time depends on when the test runs, so only its pattern is checked.
    EXPECT_TRUE(text.contains(QRegularExpression(R"(Generated: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    for (const char* expected : {"Invoice #", "Customer", "Date", "Total", "Smith & Sons <Leeds>",
                                    "<b>Not bold</b>", "2026-12-02", "99.5"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
}

TEST_F(ImportExport, BlankCompanyNameIsLeftOut)
{
    // A name of blanks alone must count as no name, which leaves the title as the first line with
    // text on the page.
    ASSERT_TRUE(ImportExportHelper::export_to_pdf({{"1"}}, {"Code"}, "Codes", path("codes.pdf"), &page_, "   "));
    const QStringList lines = testing_support::pdf_text(path("codes.pdf")).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().trimmed(), QStringLiteral("Codes"));
}

TEST_F(ImportExport, LongTableRunsOnOverPagesWithoutCuttingRowsUnderTheHeaderRowOfEveryPage)
{
    TableRows rows;
    // Numbers are padded to three digits so that no code is part of another. Unpadded, a search
    // for R1 would also count R10 and R100.
    for (int i = 1; i <= 200; ++i) {
        // Descriptions wrap over three lines, the last of which names the row again.
        rows.append({QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("Item with a description long enough to wrap in its column "
                                    "over lines, ending end%1").arg(i, 3, 10, QLatin1Char('0')),
                     i * 1.5});
    }
    ASSERT_TRUE(ImportExportHelper::export_to_pdf(rows, {"Code", "Description", "Amount"}, "Long list",
                                                  path("long.pdf"), &page_));
    EXPECT_GE(testing_support::pdf_info(path("long.pdf")).pages, 3);

    const QString text = testing_support::pdf_text(path("long.pdf"));
    QStringList pages = text.split(QLatin1Char('\f'));
    // Each page's text ends with a form feed, so splitting leaves an empty piece after the last
    // page, which would spoil the page count below.
    pages.removeAll(QString());
    // The count respects case, so the word "description" inside the cells is not counted with the
    // headers.
    EXPECT_EQ(text.count("Description"), pages.size());  // the header row opens every page
    for (int i = 1; i <= 200; ++i) {
        const QString code = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString end = QStringLiteral("end%1").arg(i, 3, 10, QLatin1Char('0'));
        ASSERT_EQ(text.count(code), 1) << code.toStdString();
        ASSERT_EQ(text.count(end), 1) << end.toStdString();
        // The code stands on a row's first line and the end marker on its last, so a page holding
        // one without the other means the row was split.
        for (const QString& page : pages)
            EXPECT_EQ(page.contains(code), page.contains(end)) << "row " << i << " is cut across pages";
    }
}

TEST_F(ImportExport, RowTallerThanAPageGoesOnOverPagesWithEveryLineWhole)
{
    // Padded to four digits so that each word can be counted without matching inside another.
    // Joined in one cell, 3000 of them make a row that cannot fit on a single page.
    QStringList words;
    for (int i = 1; i <= 3000; ++i)
        words.append(QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0')));
    ASSERT_TRUE(ImportExportHelper::export_to_pdf({{"N1", words.join(' ')}, {"N2", "after"}},
                                                  {"Code", "Notes"}, "Notes", path("tall.pdf"), &page_));
    EXPECT_GE(testing_support::pdf_info(path("tall.pdf")).pages, 2);
    // What shows inside the margins (one inch at the top and bottom of A4). The text of the line at
    // a cut stays in the PDF, clipped away, on the other page too.
    const QString text = testing_support::pdf_text(path("tall.pdf"), QRectF(0, 72, 596, 842 - 144));
    // At least once means that no word was lost at a page break. Twice is the most allowed, for a
    // line that lies at a cut and appears in the text of both pages.
    for (const QString& word : words) {
        ASSERT_GE(text.count(word), 1) << word.toStdString() << "\n" << text.toStdString();
        ASSERT_LE(text.count(word), 2) << word.toStdString() << "\n" << text.toStdString();
    }
    // The row begins on the first page, under the title.
    EXPECT_TRUE(text.split(QLatin1Char('\f')).value(0).contains("w0001"));
    // The short second row shows that the table carries on after the tall one.
    EXPECT_TRUE(text.contains("after"));
}

// Printing

TEST_F(ImportExport, PrintingGivesAReadableA4Document)
{
    // Has to exist before print_data is called, since it takes the printer's place and keeps each
    // job as a PDF file that can be inspected.
    testing_support::PdfPrinterProvider printer;
    ASSERT_TRUE(ImportExportHelper::print_data({{"C001", "Smith & Sons <Leeds>", 12.5}, {"C002", "O'Brien \"Ltd\""}},
                                               {"Code", "Name", "Balance"}, "Customers & <Suppliers>", &page_));
    ASSERT_EQ(printer.printed_files().size(), 1);
    const QString printed = printer.printed_files().first();
    const auto info = testing_support::pdf_info(printed);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.page_size.width(), 595.28, 0.5);
    const QString text = testing_support::pdf_text(printed);
    for (const char* expected : {"Customers & <Suppliers>", "Generated: ", "Code", "Name", "Balance",
                                 "Smith & Sons <Leeds>", "O'Brien \"Ltd\"", "12.5"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    // Printing finishes without a message, unlike the exports, which report the path they wrote.
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.transcript().toStdString();
}

TEST_F(ImportExport, PrintWithoutTitleIsHeadedPrint)
{
    testing_support::PdfPrinterProvider printer;
    // A null title falls back to the word "Print" at the head of the page.
    ASSERT_TRUE(ImportExportHelper::print_data({{"1"}}, {"Code"}, QString(), &page_));
    const QStringList lines =
        testing_support::pdf_text(printer.printed_files().value(0)).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().trimmed(), QStringLiteral("Print"));
}

TEST_F(ImportExport, CancelledPrintDialogPrintsNothingAndSaysNothing)
{
    testing_support::PdfPrinterProvider printer;
    printer.cancel_next();
    EXPECT_FALSE(ImportExportHelper::print_data({{"1"}}, {"Code"}, "Codes", &page_));
    // The dialog did appear, so the false result comes from the cancellation and not from an
    // earlier refusal of the data.
    EXPECT_EQ(printer.dialogs_shown(), 1);
    EXPECT_TRUE(printer.printed_files().isEmpty());
    EXPECT_TRUE(ui_.calls().isEmpty()) << ui_.transcript().toStdString();
}

TEST_F(ImportExport, MachineWithoutPrinterIsToldSo)
{
    testing_support::PdfPrinterProvider printer;
    printer.have_no_printer_next();
    EXPECT_FALSE(ImportExportHelper::print_data({{"1"}}, {"Code"}, "Codes", &page_));
    // Reported as a warning under the title "Print", not through the critical "Export Error" box
    // that failed exports use.
    EXPECT_TRUE(ui_.saw(Kind::Warning, "Print", "No printer is installed on this computer."))
        << ui_.transcript().toStdString();
}

// Failures

TEST_F(ImportExport, SafeExportNamesTheKindOfFailureAndReturnsFalse)
{
    // File access errors and std::system_error share one heading, std::invalid_argument has its
    // own, and other exceptions count as unexpected. The thrown 42 does not derive from
    // std::exception, so only a catch-all can turn it into a message. The lambdas state their bool
    // result because a body that only throws would otherwise be deduced as void.
    const struct {
        std::function<bool()> operation;
        const char* first_line;
        const char* advice;
    } cases[] = {
        {[]() -> bool { throw FileAccessError("out.csv: Permission denied"); }, "File access error:",
         "Please check:\n1. File is not open in another program\n2. You have write permissions\n"
         "3. Disk space is available"},
        {[]() -> bool { throw std::system_error(std::make_error_code(std::errc::no_space_on_device)); },
         "File access error:", "Please check:"},
        {[]() -> bool { throw std::invalid_argument("bad amount"); }, "Data format error:",
         "Please check that the data is valid and complete."},
        {[]() -> bool { throw std::runtime_error("boom"); }, "Unexpected error during export:",
         "Please try again or contact support if the problem persists."},
        {[]() -> bool { throw 42; }, "Unexpected error during export:", "Please try again"},
    };
    for (const auto& c : cases) {
        ui_.clear();
        EXPECT_FALSE(ImportExportHelper::safe_export(&page_, c.operation));
        const auto errors = ui_.calls_of(Kind::Critical);
        ASSERT_EQ(errors.size(), 1) << c.first_line;
        EXPECT_EQ(errors.first().title, QStringLiteral("Export Error"));
        // The text is made of heading, detail and advice, separated by blank lines. The advice
        // itself uses single line breaks, so the split gives exactly three parts. The detail may
        // not be empty, not even for the thrown int.
        const QStringList parts = errors.first().text.split(QStringLiteral("\n\n"));
        ASSERT_EQ(parts.size(), 3) << errors.first().text.toStdString();
        EXPECT_EQ(parts[0], QString(c.first_line));
        EXPECT_FALSE(parts[1].isEmpty());
        EXPECT_TRUE(parts[2].startsWith(c.advice)) << parts[2].toStdString();
    }
    // When nothing is thrown, the operation's own true comes back.
    EXPECT_TRUE(ImportExportHelper::safe_export(&page_, [] { return true; }));
}

TEST_F(ImportExport, SafeExportWithoutParentShowsNothingAndLogsOnlyUnexpectedFailures)
{
    // Starts before the calls so that it catches what they write to the console.
    testing_support::ConsoleCapture console;
    EXPECT_FALSE(ImportExportHelper::safe_export(nullptr, []() -> bool { throw FileAccessError("x"); }));
    // A file access error without a parent is told to the caller by the false result alone. Only
    // the unexpected error below leaves a trace in the log, with the box title and text joined in
    // one entry.
    EXPECT_TRUE(console.lines().isEmpty());
    EXPECT_FALSE(ImportExportHelper::safe_export(nullptr, []() -> bool { throw std::runtime_error("boom"); }));
    EXPECT_TRUE(console.contains("Export Error: Unexpected error during export:\n\nboom")) << console.text().toStdString();
    EXPECT_TRUE(ui_.calls().isEmpty());
}

}  // namespace
