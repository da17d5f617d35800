// Every PDF writer of the program under the one print layout: long descriptions, twelve-digit
// amounts and sixty rows come out whole, under the header row of every page, on numbered pages.
#include "core/amount_text.h"
#include "documents/document_pdf.h"
#include "documents/import_export.h"
#include "documents/payment_receipt_pdf.h"
#include "documents/statement_pdf.h"
#include "documents/table_layout.h"
#include "services/banking/bank_files.h"
#include "services/chart_of_accounts/chart_csv.h"
#include "services/journals/journal_csv.h"
#include "services/purchase/purchase_csv.h"
#include "services/purchase/purchase_documents.h"
#include "services/reports/balance_sheet_report.h"
#include "services/reports/general_ledger_report.h"
#include "services/reports/profit_loss_report.h"
#include "services/reports/report_export.h"
#include "services/reports/trial_balance_report.h"
#include "services/sales/invoice_document.h"
#include "services/sales/invoice_pdf.h"
#include "services/sales/sales_csv.h"
#include "services/sales/sales_documents.h"
#include "storage/database.h"
#include "windows/developer/developer_page.h"
#include "windows/developer/visual_check_tab.h"

#include "support/developer_page_driver.h"
#include "support/ledger_book.h"
#include "support/pdf_printer_provider.h"
#include "support/pdf_tools.h"
#include "support/scripted_user_interaction.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QSet>

#include <functional>

#include <gtest/gtest.h>

namespace {

using testing_support::drive;
using testing_support::LedgerBook;
using Line = LedgerBook::Line;
using reports::ReportTab;

// Sixty rows are what the cases rely on when they ask for at least two pages. They also keep every
// date made by date() inside 2025, the year the reports are built for.
constexpr int kRows = 60;
// Fourteen significant digits fit a double exactly enough for two decimals, and so does the
// largest multiple used here: 60 times this value is 7407407340740.40, fifteen digits.
constexpr double kAmount = 123456789012.34;  // twelve digits before the point

// A description of 120 characters whose last word names its row.
QString description(int row)
{
    // The row number is padded to two digits, so every tag has the same length and none is part of
    // another: " row01" cannot be found inside "row10", as "row1" would be.
    const QString tag = QStringLiteral(" row%1").arg(row, 2, 10, QLatin1Char('0'));
    const QString words = QStringLiteral("Supply and fitting of replacement shelving units, filing cabinets "
                                         "and desks for the second floor offices of the client");
    // The tag takes 6 characters, so the words are cut to 114, which ends them in "the cl", and
    // the whole is 120 long. Padding with "x" restores the length if the cut falls on a space that
    // trimmed() then removes. Only the last word differs between rows, and expect_whole relies on
    // that to tell rows apart.
    return words.left(120 - tag.size()).trimmed().leftJustified(120 - tag.size(), QLatin1Char('x')) + tag;
}

// Row 1 is 2025-01-02 and row 60 is 2025-03-02. Each row has its own date, so the date is also a
// word that marks its row.
QString date(int row) { return QDate(2025, 1, 1).addDays(row).toString(QStringLiteral("yyyy-MM-dd")); }

// A value of the kind a column of that title holds.
QString value_for(const QString& header, int row)
{
    const QString h = header.toLower();
    const auto has = [&](const char* part) { return h.contains(QLatin1String(part)); };
    // The order of these tests matters because a title can match several of them, and the first
    // match wins. A title such as "Paid Date" must give a date although it also holds "paid".
    if (has("date") || has("expir"))
        return date(row);
    // Tested before the amounts and the descriptions, so that "Credit Note Number" or "Account
    // Number" gets a document number. Six padded digits, as in DOC-000007, keep one number from
    // being part of another.
    if (has("#") || has("number") || has("ref"))
        return QStringLiteral("DOC-%1").arg(row, 6, 10, QLatin1Char('0'));
    // Every row gets the same amount, so it tests the width of the column but cannot show which
    // row a page holds.
    if (has("total") || has("amount") || has("balance") || has("debit") || has("credit") || has("money") ||
        has("price") || has("paid") || has("outstanding"))
        return QStringLiteral("£") + format_amount(kAmount);
    // Comes before the descriptions so that "Account Code" gets a short code, 4001 to 4060, and
    // not a text of 120 characters.
    if (has("code"))
        return QString::number(4000 + row);
    if (has("description") || has("name") || has("notes") || has("address") || has("customer") ||
        has("supplier") || has("nominal") || has("account"))
        return description(row);
    // Titles that match nothing above share one short word. Being the same in all rows, it is
    // never taken as the sign of a particular row.
    return QStringLiteral("Active");
}

// Rows count from 1 to kRows and each has one cell per header, in header order. The values depend
// only on title and row, so two calls with the same headers give equal rows: one set can be
// printed and another used as the expectation.
QVector<QStringList> rows_for(const QStringList& headers)
{
    QVector<QStringList> rows;
    for (int r = 1; r <= kRows; ++r) {
        QStringList row;
        for (const QString& header : headers)
            row << value_for(header, r);
        rows << row;
    }
    return rows;
}

// The exporters take cells as variants, while the checks compare strings. This wraps the strings
// for the exporter, and text_rows goes the other way for rows that the program built itself.
TableRows table_rows(const QVector<QStringList>& rows)
{
    TableRows table;
    for (const QStringList& row : rows) {
        QVariantList cells;
        for (const QString& cell : row)
            cells << cell;
        table << cells;
    }
    return table;
}

QVector<QStringList> text_rows(const TableRows& rows)
{
    QVector<QStringList> texts;
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << cell.toString();
        texts << cells;
    }
    return texts;
}

// What a writer printed, and what must be found in it.
struct Printed {
    QString pdf;
    QStringList headers;       // on every page; none for a page without a table header
    QVector<QStringList> rows;  // every value whole: words of texts, and each single-word cell
    // The fewest pages the document may have. A case sets 2 where its rows must run over to a
    // second page, which is the only way to test that the header row is repeated.
    int least_pages = 1;
};

// Reads the PDF back as text and makes three checks: every page is numbered, every page that
// carries table rows also carries the header words, and every word of every expected cell is found
// unbroken. Failures are labelled with the case name through SCOPED_TRACE.
void expect_whole(const QString& name, const Printed& printed)
{
    SCOPED_TRACE(name.toStdString());
    // Ligatures ("ﬁ") read back as their letters.
    const QString text = testing_support::pdf_text(printed.pdf).normalized(QString::NormalizationForm_KC);
    // Form feeds separate the pages in the extracted text. Blank pieces at the end are dropped,
    // since they would raise the page count and make the expected "of N" wrong on every page.
    QStringList pages = text.split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    // A fatal assertion leaves only this function, so the cases after this one still run.
    ASSERT_GE(pages.size(), printed.least_pages) << text.toStdString();
    // Words of one row only: a page that holds one carries the table, and so its header row.
    QHash<QString, int> rows_of_word;
    // Counts in how many rows each word occurs. The set makes a word that stands twice in one row
    // count once. With sixty descriptions "row07" gets 1, while "Supply" and the common amount get
    // 60.
    for (const QStringList& row : printed.rows) {
        QSet<QString> words;
        for (const QString& cell : row)
            for (const QString& word : cell.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                words.insert(word);
        for (const QString& word : words)
            ++rows_of_word[word];
    }
    for (int p = 0; p < pages.size(); ++p) {
        const QString& page = pages.at(p);
        // Pages are numbered from 1 and the total is the number of pages found in the text, so a
        // three-page document must read "Page 1 of 3" to "Page 3 of 3".
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())))
            << "page " << p + 1 << " is not numbered\n" << page.toStdString();
        bool carries_rows = false;
        // One word with a count of 1 is enough, and the loop stops at the first one found. Words
        // shared by several rows are passed over, because they may also stand in a title or an
        // address block on a page without table rows.
        for (auto word = rows_of_word.cbegin(); word != rows_of_word.cend() && !carries_rows; ++word)
            carries_rows = word.value() == 1 && page.contains(word.key());
        // A page without row words, for example one that holds only closing totals, needs no
        // header row.
        if (!carries_rows)
            continue;
        // Titles are looked up word by word because a narrow column may wrap them, and without
        // regard to case because a writer may print them in capitals.
        for (const QString& header : printed.headers) {
            for (const QString& word : header.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                EXPECT_TRUE(page.contains(word, Qt::CaseInsensitive))
                    << "header " << header.toStdString() << " missing on page " << p + 1 << "\n" << page.toStdString();
        }
    }
    int missing = 0;
    for (const QStringList& row : printed.rows) {
        for (const QString& cell : row) {
            // A single word (date, amount, number, code) stands whole on one line; a text wraps
            // between its words only.
            for (const QString& word : cell.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                // The search covers the whole document, so the words that belong to one row are
                // what prove that row present. The count goes up only for a missing word, and the
                // first five are reported one by one.
                if (!text.contains(word) && ++missing <= 5)
                    ADD_FAILURE() << "\"" << word.toStdString() << "\" of \"" << cell.toStdString()
                                  << "\" is split or missing";
            }
        }
    }
    // With 7 missing words there are five single failures and then this one with the total and the
    // full text, which keeps a badly broken document from flooding the output.
    if (missing > 5)
        ADD_FAILURE() << missing << " values split or missing\n" << text.toStdString();
}

// One document line in the form the sales and purchase writers take. With a quantity of 1 the
// total equals the unit price, so the line adds up.
Record line_record(int row)
{
    return {{QStringLiteral("account_code"), QString::number(4000 + row)},
            {QStringLiteral("description"), description(row)},
            {QStringLiteral("quantity"), 1.0},
            {QStringLiteral("unit_price"), kAmount},
            {QStringLiteral("total"), kAmount}};
}

Records line_records()
{
    Records lines;
    for (int r = 1; r <= kRows; ++r)
        lines << line_record(r);
    return lines;
}

// Builds the expected cells from the same line_record values that line_records gives the writers.
// A change to line_record therefore changes the input and the expectation together.
QVector<QStringList> item_rows()
{
    QVector<QStringList> rows;
    for (int r = 1; r <= kRows; ++r)
        rows << document_pdf::item_cells(line_record(r), QStringLiteral("£"));
    return rows;
}

const QStringList kItemHeaders = {QStringLiteral("DESCRIPTION"), QStringLiteral("QTY"), QStringLiteral("TOTAL")};

// Lets save_pdf run a writer that prints to a QIODevice, and pairs the resulting file with what
// must be found in it. Writers that take a path themselves do not go through here.
Printed write_to(const QString& pdf, const std::function<void(QIODevice&)>& write, const QStringList& headers,
                 const QVector<QStringList>& rows, int least_pages)
{
    document_pdf::save_pdf(pdf, write);
    return {pdf, headers, rows, least_pages};
}

class EveryPdfWriter : public ::testing::Test {
protected:
    // The files live in the fixture's temporary directory, which is deleted with the fixture, so a
    // PDF must be read before the test ends.
    QString path(const QString& name) const { return dir.filePath(name + QStringLiteral(".pdf")); }

    // For writers that go through the table exporter. The headers given are both printed and
    // expected. EXPECT is used because the fatal ASSERT macros cannot stand in a function that
    // returns a value.
    Printed exported(const QString& name, const QStringList& headers, const QVector<QStringList>& rows,
                     const QString& title, int least_pages = 2)
    {
        EXPECT_TRUE(ImportExportHelper::export_to_pdf(table_rows(rows), headers, title, path(name), nullptr,
                                                      QStringLiteral("Quillon Trading")));
        return {path(name), headers, rows, least_pages};
    }

    // A book of sixty journals and bank lines with long descriptions and twelve-digit amounts.
    void fill_book()
    {
        // The bank account must be added before the loop, as each bank line is booked to its id.
        // The loop then fills sixty days, all within the financial year set here.
        book.set_standard_types();
        bank = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
        book.db().execute(QStringLiteral("UPDATE company_settings SET business_name = 'Quillon Trading', "
                                         "year_end = '31/12/2025'"));
        for (int r = 1; r <= kRows; ++r) {
            // The two lines carry the same amount in opposite columns, so each journal balances.
            // The returned ids are kept in order for the journals case, which prints exactly
            // these.
            journals << book.add_journal(date(r), {{LedgerBook::rent(), kAmount, 0, description(r)},
                                                   {LedgerBook::creditors(), 0, kAmount, description(r)}},
                                         QStringLiteral("JNL-%1").arg(r, 4, 10, QLatin1Char('0')), description(r));
            book.add_bank_line(bank, date(r), kAmount, LedgerBook::sales(), description(r));
        }
    }

    // Builds the chosen report over the whole of 2025, turns its tree into a table and exports
    // that. fill_book must have run first, or there is nothing to report.
    Printed report(ReportTab tab)
    {
        const QString from = QStringLiteral("2025-01-01");
        const QString to = QStringLiteral("2025-12-31");
        reports::ReportTree tree;
        switch (tab) {
        case ReportTab::GeneralLedger:
            tree = reports::build_general_ledger(book.db(), from, to, false).tree;
            break;
        case ReportTab::TrialBalance:
            tree = reports::build_trial_balance(book.db(), from, to, false, false).tree;
            break;
        case ReportTab::ProfitLoss:
            tree = reports::build_profit_loss(book.db(), from, to, false);
            break;
        case ReportTab::BalanceSheet:
            tree = reports::build_balance_sheet(book.db(), from, to, false, false).tree;
            break;
        }
        const std::optional<reports::ExportTable> table = reports::export_table(tree, tab, QStringLiteral("£"));
        // The table is optional. A missing one is recorded as a failure, and the early return
        // keeps the code below from reading an empty optional.
        EXPECT_TRUE(table);
        if (!table)
            return {};
        const QString name = reports::report_name(tab).remove(QLatin1Char(' ')).remove(QLatin1Char('&'));
        // The exporter gets the full header list, blank titles included, so that headers and cells
        // line up. Only the titles with text are kept as words to look for on the pages.
        QStringList headers;
        for (const QString& header : table->headers)
            if (!header.isEmpty())
                headers << header;
        // Only the general ledger has to reach a second page, as it lists the single postings. The
        // other three sum them up by account and may fit on one.
        Printed printed = exported(name, table->headers,
                                   table->rows,
                                   reports::report_document_title(tab, QStringLiteral("Quillon Trading"),
                                                                  QDate(2025, 1, 1), QDate(2025, 12, 31)),
                                   tab == ReportTab::GeneralLedger ? 2 : 1);
        printed.headers = headers;
        return printed;
    }

    QTemporaryDir dir;
    LedgerBook book;
    // Zero until fill_book sets it; the register case reads it afterwards.
    qint64 bank = 0;
    QVector<qint64> journals;
};

TEST_F(EveryPdfWriter, LongTextsBigAmountsAndManyRowsComeOutWholeUnderEveryPagesHeaderOnNumberedPages)
{
    // Must come before the cases run, since the register, journals and report cases read the book,
    // the bank id and the journal ids from the fixture.
    fill_book();
    testing_support::ScriptedUserInteraction ui;

    // Each case is a name and a function that prints when called, in the last loop of the test.
    // The functions refer to the fixture and to locals of the test, but take loop variables such
    // as kind, name, list and tab by value, because those are gone by the time the function runs.
    QVector<QPair<QString, std::function<Printed()>>> cases;

    // The documents of both ledgers.
    cases.append({"invoice", [&] {
                      sales::InvoiceDocument d;
                      d.company_name = QStringLiteral("Quillon Trading");
                      d.invoice = {{QStringLiteral("invoice_number"), QStringLiteral("INV-00001")},
                                   {QStringLiteral("status"), QStringLiteral("Invoiced")},
                                   {QStringLiteral("customer_name"), QStringLiteral("Albion Co")}};
                      d.lines = line_records();
                      d.header_colour = QStringLiteral("#3498db");
                      d.title_colour = QStringLiteral("#2c3e50");
                      d.symbol = QStringLiteral("£");
                      d.total = kAmount;
                      return write_to(path("invoice"), [&](QIODevice& file) { sales::write_invoice_pdf(d, file); },
                                      kItemHeaders, item_rows(), 2);
                  }});
    // One header record holds the number keys of both kinds, so the same code serves the estimate
    // and the credit note.
    for (const auto kind : {sales::SalesDocumentKind::Estimate, sales::SalesDocumentKind::CreditNote}) {
        const QString name = kind == sales::SalesDocumentKind::Estimate ? "estimate" : "credit_note";
        cases.append({name, [&, kind, name] {
                          sales::SalesDocument d;
                          d.kind = kind;
                          d.company_name = QStringLiteral("Quillon Trading");
                          d.header = {{QStringLiteral("estimate_number"), QStringLiteral("EST-00001")},
                                      {QStringLiteral("credit_note_number"), QStringLiteral("CN-00001")},
                                      {QStringLiteral("customer_name"), QStringLiteral("Albion Co")}};
                          d.lines = line_records();
                          d.header_colour = QStringLiteral("#3498db");
                          d.title_colour = QStringLiteral("#2c3e50");
                          d.symbol = QStringLiteral("£");
                          d.total = kAmount;
                          return write_to(path(name),
                                          [&](QIODevice& file) { sales::write_sales_document_pdf(d, file); },
                                          kItemHeaders, item_rows(), 2);
                      }});
    }
    // The three kinds differ only in kind and file name. The shared number does not matter to the
    // result, because only the item rows are checked.
    for (const auto kind :
         {purchase::DocumentKind::Bill, purchase::DocumentKind::PurchaseOrder, purchase::DocumentKind::DebitNote}) {
        const QString name = kind == purchase::DocumentKind::Bill            ? "bill"
                             : kind == purchase::DocumentKind::PurchaseOrder ? "purchase_order"
                                                                             : "debit_note";
        cases.append({name, [&, kind, name] {
                          purchase::PurchaseDocument d;
                          d.kind = kind;
                          d.number = QStringLiteral("BILL000001");
                          d.company_name = QStringLiteral("Quillon Trading");
                          d.header = {{QStringLiteral("supplier_name"), QStringLiteral("Mercia Supplies")}};
                          d.lines = line_records();
                          d.header_colour = QStringLiteral("#e67e22");
                          d.title_colour = QStringLiteral("#2c3e50");
                          d.symbol = QStringLiteral("£");
                          d.total = kAmount;
                          return write_to(path(name),
                                          [&](QIODevice& file) { purchase::write_purchase_document_pdf(d, file); },
                                          kItemHeaders, item_rows(), 2);
                      }});
    }
    // A receipt has no table, so no headers are expected and one page is enough. Its fields are
    // treated as a single row, and the long reference checks that a text outside a table wraps
    // between words too.
    cases.append({"payment_receipt", [&] {
                      PaymentReceiptPdf r;
                      r.party_label = QStringLiteral("Payment From");
                      r.party_name = QStringLiteral("Albion Co");
                      r.receipt_number = QStringLiteral("RCP-00001");
                      r.payment_date = QStringLiteral("01/02/2025");
                      r.document_label = QStringLiteral("Invoice Number");
                      r.document_number = QStringLiteral("INV-00001");
                      r.payment_method = QStringLiteral("Bank Transfer");
                      r.amount = QStringLiteral("£") + format_amount(kAmount);
                      r.reference = description(1);
                      r.company_name = QStringLiteral("Quillon Trading");
                      return write_to(path("payment_receipt"),
                                      [&](QIODevice& file) { write_payment_receipt_pdf(r, file); }, {},
                                      {{r.receipt_number, r.document_number, r.amount, r.reference}}, 1);
                  }});
    // The balance grows with the row: row 1 shows the plain amount and row 60 shows sixty times
    // it, thirteen digits before the point. The empty fifth cell yields no words, so nothing is
    // looked for in its place.
    cases.append({"statement", [&] {
                      QVector<QStringList> rows;
                      for (int r = 1; r <= kRows; ++r)
                          rows << QStringList{date(r), QStringLiteral("Invoice"),
                                              QStringLiteral("INV-%1").arg(r, 5, 10, QLatin1Char('0')),
                                              QStringLiteral("£") + format_amount(kAmount), QString(),
                                              QStringLiteral("£") + format_amount(kAmount * r)};
                      write_statement_pdf(path("statement"), QStringLiteral("Quillon Trading"),
                                          QStringLiteral("Customer Statement - C001 Albion Co"), rows);
                      return Printed{path("statement"), {QStringLiteral("Date"), QStringLiteral("Balance")}, rows, 2};
                  }});

    // The list exports of the pages, with their own column titles.
    const QVector<QPair<QString, QStringList>> lists = {
        {"customers", sales::customer_csv_headers},        {"invoices", sales::invoice_csv_headers},
        {"estimates", sales::estimate_csv_headers},        {"credit_notes", sales::credit_note_csv_headers},
        {"suppliers", purchase::supplier_csv_headers},     {"bills", purchase::bill_csv_headers},
        {"purchase_orders", purchase::purchase_order_csv_headers},
        {"debit_notes", purchase::debit_note_csv_headers}, {"chart", chart_of_accounts::chart_csv_headers()},
        {"bank_accounts", banking::account_csv_headers},
    };
    // Each list is printed with the same title lists that its CSV export uses, so a column added
    // there is tested here without further change. A new kind of title may need its own branch in
    // value_for.
    for (const auto& list : lists)
        cases.append({list.first, [&, list] {
                          return exported(list.first, list.second, rows_for(list.second), list.first);
                      }});
    // Goes through print_data instead of the PDF export. The provider has to exist before the
    // call, so that the print ends up in a file.
    cases.append({"print", [&] {
                      testing_support::PdfPrinterProvider printer;
                      const QStringList headers = sales::invoice_csv_headers;
                      EXPECT_TRUE(ImportExportHelper::print_data(table_rows(rows_for(headers)), headers,
                                                                 QStringLiteral("Invoices"), nullptr));
                      // The provider ends with this function, while the file is read only after it
                      // returns, so the print is copied into the fixture's directory. value(0)
                      // gives an empty name when nothing was printed, and the check then fails for
                      // want of a file.
                      const QString copy = path("print");
                      QFile::copy(printer.printed_files().value(0), copy);
                      return Printed{copy, headers, rows_for(headers), 2};
                  }});

    // The register, the journals, the reports and the visual check, from the book.
    cases.append({"register", [&] {
                      // The program builds these rows from the book, so the expectation is taken
                      // from the same data that is exported and does not depend on how the
                      // register words its cells.
                      const banking::BankPdfExport data = banking::build_pdf_export(book.db(), bank);
                      EXPECT_TRUE(ImportExportHelper::export_to_pdf(data.rows, data.headers, data.title,
                                                                    path("register"), nullptr));
                      return Printed{path("register"), data.headers, text_rows(data.rows), 2};
                  }});
    cases.append({"journals", [&] {
                      // Here "journals" is both the namespace and the fixture's list of ids.
                      // Before "::" the compiler looks only for namespaces and types, so the two
                      // do not clash.
                      const journals::PdfTable table = journals::journal_pdf_table(book.db(), journals, "£");
                      EXPECT_TRUE(ImportExportHelper::export_to_pdf(table.rows, journals::journal_csv_headers(),
                                                                    table.title, path("journals"), nullptr));
                      return Printed{path("journals"), journals::journal_csv_headers(), text_rows(table.rows), 2};
                  }});
    for (const auto tab : {ReportTab::GeneralLedger, ReportTab::TrialBalance, ReportTab::ProfitLoss,
                           ReportTab::BalanceSheet})
        cases.append({reports::report_name(tab), [&, tab] { return report(tab); }});
    cases.append({"visual_check", [&] {
                      DeveloperPage page(book.shared(), nullptr);
                      // Both timers are stopped so that neither fires while the page is being read
                      // and exported.
                      page.branding_load_timer->stop();
                      page.visual_period_timer->stop();
                      // The tab is found by its label, so the order of the tabs may change but the
                      // label may not.
                      for (int i = 0; i < drive(page).tabs()->count(); ++i)
                          if (drive(page).tabs()->tabText(i) == QStringLiteral("Visual Check"))
                              drive(page).tabs()->setCurrentIndex(i);
                      QStringList headers;
                      QVector<QStringList> rows;
                      // The expectation is read from the table on screen, so the PDF must show
                      // what the user sees there.
                      for (int c = 0; c < drive(page.visual_check_tab()).visual_table()->columnCount(); ++c)
                          headers << drive(page.visual_check_tab()).visual_table()->horizontalHeaderItem(c)->text();
                      for (int r = 0; r < drive(page.visual_check_tab()).visual_table()->rowCount(); ++r) {
                          QStringList row;
                          // item() returns null for a cell that was never filled, which counts as
                          // empty text here.
                          for (int c = 0; c < drive(page.visual_check_tab()).visual_table()->columnCount(); ++c)
                              row << (drive(page.visual_check_tab()).visual_table()->item(r, c) ? drive(page.visual_check_tab()).visual_table()->item(r, c)->text().trimmed()
                                                                    : QString());
                          rows << row;
                      }
                      // The path has to be set before the export starts, because the export takes
                      // no path itself and the check looks for the file under this name.
                      ui.choose_save_path(path("visual_check"));
                      page.visual_check_tab().export_visual_check_pdf();
                      return Printed{path("visual_check"), headers, rows, 1};
                  }});

    // Each case prints and is checked before the next one starts, so a failure in one document
    // does not hide the results of the others.
    for (const auto& c : cases)
        expect_whole(c.first, c.second());
}

// Covers the rule by which a column is told to hold amounts. In the last check, with three
// columns, the first holds "£1.00" and an empty cell and counts as amounts, the second holds dates
// and does not, and the third holds "N/A" and "£2.00" and does.
TEST(PrintLayout, AmountsAreToldFromDatesCodesAndNumbers)
{
    // A minus may stand before or after the currency sign, and a sign, a currency code or nothing
    // may come first. The texts are decoded from UTF-8 because "£" takes two bytes there.
    for (const char* amount : {"£1,234.50", "-£2,501.19", "£-40.50", "1234.56", "$0.00", "GBP 12.00", "-40.50"})
        EXPECT_TRUE(print_layout::is_amount_text(QString::fromUtf8(amount))) << amount;
    // A whole number such as "5000" may be an account code, so it is no amount without its
    // decimals. An empty text is no amount by itself, although a column of amounts may contain it.
    for (const char* other : {"2024-03-02", "15/01/2024", "INV-00001", "5000", "N/A", "Rent 12.00", "12.5%", ""})
        EXPECT_FALSE(print_layout::is_amount_text(QString::fromUtf8(other))) << other;
    // A column of amounts may have empty and "N/A" cells; one word among them makes it text.
    EXPECT_EQ(print_layout::amount_columns({{"£1.00", "2024-03-02", "N/A"}, {"", "2024-03-03", "£2.00"}}, 3),
              QVector<bool>({true, false, true}));
}

}  // namespace
