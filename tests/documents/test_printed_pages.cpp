// Printed pages as the paper shows them: every word of each document, receipt, statement and
// report lies inside the printable rectangle with its ink up to the right end of its box (nothing
// painted is clipped), a report's period stands on a line of its own, and no general ledger account
// heading ends a page without its first lines.
#include "core/amount_text.h"
#include "documents/document_pdf.h"
#include "documents/payment_receipt_pdf.h"
#include "documents/statement_pdf.h"
#include "documents/table_layout.h"
#include "services/purchase/purchase_documents.h"
#include "services/purchase/purchase_email.h"
#include "services/sales/invoice_document.h"
#include "services/sales/invoice_pdf.h"
#include "services/sales/sales_documents.h"
#include "storage/database.h"
#include "windows/reports/reports_page.h"
#include "support/reports_page_driver.h"

#include "support/ledger_book.h"
#include "support/pdf_tools.h"
#include "support/scripted_user_interaction.h"

#include <QDateEdit>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using testing_support::LedgerBook;
using testing_support::PdfWord;

// Enough to tell a clipped glyph from a whole one, and quick to render.
constexpr int kDpi = 150;
// How far a word's ink may stop short of its box beyond its last glyph's own bearing, in points:
// about a pixel, for the anti-aliased edge.
constexpr double kInkSlack = 0.6;
// Points to a millimetre, about 2.835, so the 15 mm margin used below comes to about 42.5 points.
constexpr double kMm = 72.0 / 25.4;

const QString kCompany = QStringLiteral("Quillon Trading Ltd");
const QString kAddress = QStringLiteral("Unit 4, Riverside Business Park\nHigh Street\nLondon SW1A 1AA");
const QString kEmail = QStringLiteral("accounts@quillon-trading.co.uk");

// The room the print font leaves right of a glyph's ink, as a share of the font size: the larger
// of its regular and bold faces, since a word's box does not say which it is.
double right_bearing(QChar glyph)
{
    // Measured at 1000 pixels so that dividing by 1000 gives a share of the font size with little
    // rounding. The metrics are local statics, built on the first call, because fonts need a
    // running Qt GUI application and cannot be measured during static initialisation.
    static const auto metrics = [](bool bold) {
        QFont font = print_layout::font(10, bold);
        font.setPixelSize(1000);
        return QFontMetricsF(font);
    };
    static const QFontMetricsF regular = metrics(false);
    static const QFontMetricsF bold = metrics(true);
    // Taking the larger bearing makes the allowance generous: a word in the other face may seem to
    // have ink beyond its expected end, which the caller accepts.
    return std::max(regular.rightBearing(glyph), bold.rightBearing(glyph)) / 1000.0;
}

// A word box's height as a share of its font size (ascent and descent of the print font).
double box_height_per_size()
{
    // Dividing a word's box height by this share gives its font size. If the share were 1.2, a box
    // 12 points high would mean a 10 point font.
    QFont font = print_layout::font(10);
    font.setPixelSize(1000);
    const QFontMetricsF metrics(font);
    return (metrics.ascent() + metrics.descent()) / 1000.0;
}

// Every word of the first `pages` pages inside the page less its side margins, its ink reaching
// the right end of its box.
void expect_painted_whole(const QString& name, const QString& pdf, double side_margin, int pages = 1)
{
    SCOPED_TRACE(name.toStdString());
    const testing_support::PdfWords found = testing_support::pdf_words(pdf);
    // The argument is a minimum: a longer document passes here, but its pages beyond that number
    // are not examined.
    ASSERT_GE(found.page_sizes.size(), pages);
    ASSERT_FALSE(found.words.isEmpty());
    const double per_size = box_height_per_size();
    for (int p = 1; p <= pages; ++p) {
        // Pages count from 1 both for the rendered image and in word.page, while the list of page
        // sizes starts at 0, hence the p - 1 below.
        const QImage image = testing_support::pdf_page_image(pdf, p, kDpi);
        ASSERT_FALSE(image.isNull());
        const double right_margin = found.page_sizes.at(p - 1).width() - side_margin;
        for (const PdfWord& word : found.words) {
            if (word.page != p)
                continue;
            const std::string what = word.text.toStdString() + " on page " + std::to_string(p);
            // Half a point is allowed on either side for rounding in the reported boxes.
            EXPECT_GE(word.box.left(), side_margin - 0.5) << what << " begins in the margin";
            EXPECT_LE(word.box.right(), right_margin + 0.5) << what << " ends in the margin";
            // Turns the last glyph's bearing from a share of the font size into points. With a
            // share of 0.05, a box 12 points high and 1.2 height per size, the font is 10 points
            // and the bearing 0.5.
            const double bearing = right_bearing(word.text.back()) * word.box.height() / per_size;
            // The gap between where the ink should end and where it does. For a box ending at 200
            // with a bearing of 0.5, ink up to 199.2 gives 0.3 and passes, while a glyph cut at
            // 197 gives 2.5 and fails. Negative gaps pass as well.
            const double short_by = word.box.right() - bearing - testing_support::ink_right_end(image, kDpi, word.box);
            EXPECT_LE(short_by, kInkSlack) << what << ": its ink stops " << short_by << " pt short of its end";
        }
    }
}

// The total is worked out from quantity and price, so a line cannot disagree with itself: 3 at
// 1250.5 gives 3751.5.
Record line(const QString& code, const QString& description, double quantity, double price)
{
    return {{QStringLiteral("account_code"), code},
            {QStringLiteral("description"), description},
            {QStringLiteral("quantity"), quantity},
            {QStringLiteral("unit_price"), price},
            {QStringLiteral("total"), quantity * price}};
}

const Records kLines = {line(QStringLiteral("4000"), QStringLiteral("Kitchen units, fitted"), 3, 1250.5),
                        line(QStringLiteral("4010"), QStringLiteral("Worktop installation"), 1, 480)};
// Repeats the sums of the two lines above, 3751.5 + 480 = 4231.5, and has to be changed together
// with them.
constexpr double kTotal = 3 * 1250.5 + 480;

// Only the key of the name differs between ledgers, customer_name for sales and supplier_name for
// purchases, so the caller passes it in.
Record party(const QString& name_key, const QString& name)
{
    return {{name_key, name},
            {QStringLiteral("contact_name"), QStringLiteral("Margaret Albion")},
            {QStringLiteral("address"), QStringLiteral("12 Church Lane\nYork YO1 7HH")},
            {QStringLiteral("email"), QStringLiteral("margaret@albion-joinery.co.uk")},
            {QStringLiteral("phone"), QStringLiteral("01904 555 123")}};
}

// A template because the document structs are separate types that merely share these three field
// names.
template <typename Document>
void set_company(Document& d)
{
    d.company_name = kCompany;
    d.company_address = kAddress;
    d.company_email = kEmail;
}

// Keeps the PDFs of one test in a temporary folder, which goes away with the fixture. The files
// therefore have to be checked before the test ends.
class PrintedPages : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name + QStringLiteral(".pdf")); }

    // Runs a writer against the file that save_pdf opens, and returns the path so that the call
    // can stand inside an expression. Names must differ within a test, because the files are
    // checked only after all of them are written.
    QString saved(const QString& name, const std::function<void(QIODevice&)>& write)
    {
        document_pdf::save_pdf(path(name), write);
        return path(name);
    }

    QTemporaryDir dir;
};

TEST_F(PrintedPages, EveryDocumentAndReceiptKindIsPaintedWholeInsideItsMargins)
{
    // Collected first and checked in one loop further down, so that documents and receipts of both
    // ledgers meet the same margin rule.
    QVector<QPair<QString, QString>> printed;  // name and file

    sales::InvoiceDocument invoice;
    set_company(invoice);
    invoice.company_website = QStringLiteral("www.quillon-trading.co.uk");
    invoice.invoice = party(QStringLiteral("customer_name"), QStringLiteral("Albion Joinery"));
    invoice.invoice.insert(QStringLiteral("invoice_number"), QStringLiteral("INV-00012"));
    invoice.invoice.insert(QStringLiteral("invoice_date"), QStringLiteral("2025-03-14"));
    invoice.invoice.insert(QStringLiteral("due_date"), QStringLiteral("2025-04-13"));
    invoice.invoice.insert(QStringLiteral("reference"), QStringLiteral("PO 7781"));
    invoice.invoice.insert(QStringLiteral("status"), QStringLiteral("Partially Paid"));
    invoice.lines = kLines;
    invoice.header_colour = QStringLiteral("#3498db");
    invoice.title_colour = QStringLiteral("#2c3e50");
    invoice.symbol = QStringLiteral("£");
    invoice.total = kTotal;
    // Part of the 4231.5 total, in keeping with the "Partially Paid" status, so the invoice has
    // both a paid amount and a remaining 3231.5.
    invoice.paid = 1000;
    printed.append({"invoice", saved("invoice", [&](QIODevice& file) { sales::write_invoice_pdf(invoice, file); })});

    for (const auto kind : {sales::SalesDocumentKind::Estimate, sales::SalesDocumentKind::CreditNote}) {
        const bool note = kind == sales::SalesDocumentKind::CreditNote;
        sales::SalesDocument d;
        set_company(d);
        d.kind = kind;
        // The header is filled with the numbers and dates of both kinds, so one block can build
        // either an estimate or a credit note. The kind field set above tells the writer which one
        // it is.
        d.header = party(QStringLiteral("customer_name"), QStringLiteral("Albion Joinery"));
        d.header.insert(QStringLiteral("estimate_number"), QStringLiteral("EST-00003"));
        d.header.insert(QStringLiteral("estimate_date"), QStringLiteral("2025-03-14"));
        d.header.insert(QStringLiteral("expiry_date"), QStringLiteral("2025-04-13"));
        d.header.insert(QStringLiteral("credit_note_number"), QStringLiteral("CN-00004"));
        d.header.insert(QStringLiteral("credit_note_date"), QStringLiteral("2025-03-14"));
        d.header.insert(QStringLiteral("invoice_number"), QStringLiteral("INV-00012"));
        d.header.insert(QStringLiteral("reference"), QStringLiteral("Damaged door"));
        d.header.insert(QStringLiteral("status"), QStringLiteral("Draft"));
        d.draft = true;
        d.lines = kLines;
        d.header_colour = QStringLiteral("#3498db");
        d.title_colour = QStringLiteral("#2c3e50");
        d.symbol = QStringLiteral("£");
        d.total = kTotal;
        const QString name = note ? QStringLiteral("credit_note") : QStringLiteral("estimate");
        printed.append({name, saved(name, [&](QIODevice& file) { sales::write_sales_document_pdf(d, file); })});
    }

    const struct {
        purchase::DocumentKind kind;
        const char* name;
        const char* number;
    } purchases[] = {{purchase::DocumentKind::Bill, "bill", "BILL000007"},
                     {purchase::DocumentKind::PurchaseOrder, "purchase_order", "PO000007"},
                     {purchase::DocumentKind::DebitNote, "debit_note", "DN-00002"}};
    for (const auto& kind : purchases) {
        purchase::PurchaseDocument d;
        set_company(d);
        d.kind = kind.kind;
        d.number = QString::fromLatin1(kind.number);
        d.header = party(QStringLiteral("supplier_name"), QStringLiteral("Mercia Timber Supplies"));
        // The three kinds keep their date under different keys. Setting all of them spares the
        // loop a branch for each kind.
        for (const char* date : {"bill_date", "po_date", "debit_note_date"})
            d.header.insert(QString::fromLatin1(date), QStringLiteral("2025-03-14"));
        d.header.insert(QStringLiteral("due_date"), QStringLiteral("2025-04-13"));
        d.header.insert(QStringLiteral("expected_date"), QStringLiteral("2025-03-28"));
        d.header.insert(QStringLiteral("reference"), QStringLiteral("Spring order"));
        d.header.insert(QStringLiteral("status"), QStringLiteral("Draft"));
        d.lines = kLines;
        d.header_colour = QStringLiteral("#e67e22");
        d.title_colour = QStringLiteral("#2c3e50");
        d.symbol = QStringLiteral("£");
        d.total = kTotal;
        d.exchange_rate_text = QStringLiteral("1 USD = 0.7900 GBP");
        printed.append({kind.name, saved(kind.name, [&](QIODevice& file) { purchase::write_purchase_document_pdf(d, file); })});
    }

    // Receipts of both ledgers, in the signs a currency may print with: a symbol or a code. An
    // e-mail address too long for its column widens the page's tables past the margin.
    const QString long_email = QStringLiteral("accounts-receivable-and-payments@quillon-trading-international.co.uk");
    // Each ledger appears once with the short e-mail address and once with the long one: pounds
    // and dollars short, euros and francs long. The blank in "CHF " separates the code from the
    // amount.
    const struct {
        const char* sign;
        bool sales;
        bool long_email;
    } receipts[] = {{"£", true, false}, {"€", true, true}, {"$", false, false}, {"CHF ", false, true}};
    for (const auto& receipt : receipts) {
        // Read as UTF-8 because the pound and euro signs take more than one byte.
        const QString sign = QString::fromUtf8(receipt.sign);
        // Ledger and sign together make each name different, so no receipt overwrites another. The
        // sign is trimmed to keep the blank of "CHF " out of the file name.
        const QString name = (receipt.sales ? QStringLiteral("sales_receipt ") : QStringLiteral("supplier_receipt ")) +
                             sign.trimmed();
        if (receipt.sales) {
            PaymentReceiptPdf r;
            r.party_label = QStringLiteral("Payment From");
            r.party_name = QStringLiteral("Albion Joinery");
            r.receipt_number = QStringLiteral("RCP-00021");
            r.payment_date = QStringLiteral("14/03/2025");
            r.document_label = QStringLiteral("Invoice Number");
            r.document_number = QStringLiteral("INV-00012");
            r.payment_method = QStringLiteral("Bank Transfer");
            // The sales receipt takes its amount as finished text, whereas the purchase receipt
            // below takes the number and the symbol separately.
            r.amount = format_money(12345.67, sign);
            r.bank_account = QStringLiteral("Business Current (12345678)");
            r.reference = QStringLiteral("Albion March");
            r.company_name = kCompany;
            r.company_address = kAddress;
            r.company_email = receipt.long_email ? long_email : kEmail;
            printed.append({name, saved(name, [&](QIODevice& file) { write_payment_receipt_pdf(r, file); })});
            continue;
        }
        purchase::PaymentReceipt p;
        p.payment_number = QStringLiteral("PAY-00009");
        p.bill_number = QStringLiteral("BILL000007");
        p.supplier_name = QStringLiteral("Mercia Timber Supplies");
        p.amount = 12345.67;
        p.payment_date = QStringLiteral("14/03/2025");
        p.payment_method = QStringLiteral("Cheque");
        p.reference = QStringLiteral("Cheque 100233");
        p.bank_account = QStringLiteral("Business Current (12345678)");
        p.symbol = sign;
        p.company_name = kCompany;
        p.company_address = kAddress;
        p.company_email = receipt.long_email ? long_email : kEmail;
        printed.append({name, saved(name, [&](QIODevice& file) { purchase::write_payment_receipt_pdf(p, file); })});
    }

    // No page count is passed, so the default applies and the first page of each file is examined.
    for (const auto& pdf : printed)
        expect_painted_whole(pdf.first, pdf.second, 15 * kMm);

    // Three rows in which the fifth cell stays empty and the last grows by one total each time:
    // 4231.5, 8463 and 12694.5.
    QVector<QStringList> rows;
    for (int r = 1; r <= 3; ++r)
        rows << QStringList{QStringLiteral("14/0%1/2025").arg(r), QStringLiteral("Invoice"),
                            QStringLiteral("INV-0001%1").arg(r), format_money(kTotal, QStringLiteral("£")), QString(),
                            format_money(kTotal * r, QStringLiteral("£"))};
    // This writer takes a path rather than an open device, so it does not go through saved(). Its
    // side margin is 0.6 inch, or 43.2 points, and is checked on its own for that reason.
    write_statement_pdf(path("statement"), kCompany, QStringLiteral("Customer Statement - C001 Albion Joinery"), rows);
    expect_painted_whole(QStringLiteral("statement"), path("statement"), 0.6 * 72);
}

// Four reports of a book whose general ledger runs over several pages, exported from the page.
class PrintedReports : public ::testing::Test {
protected:
    // Fills the book before the page is built on it, then sets a period that covers the whole of
    // 2025, so every journal dated here falls inside the reports.
    void SetUp() override
    {
        book.set_standard_types();
        // The report titles checked below contain this name, so the two have to change together.
        book.db().execute("UPDATE company_settings SET business_name = 'Quillon Trading'");
        // Accounts of six rows each (heading, three lines, period total, carried forward) after
        // rent, the first, whose lines the heading test adds to.
        journal(LedgerBook::rent(), QStringLiteral("2025-01-05"));
        // Makes accounts 2100 to 2107 with three journals each, dated the 10th of February, March
        // and April: j runs from 1 to 3 and the month is j + 1, padded to two digits.
        for (int a = 0; a < 8; ++a) {
            const QString code = QString::number(2100 + a);
            book.add_account(code, QStringLiteral("Overheads %1").arg(a + 1), QStringLiteral("Admin Expenses"));
            for (int j = 1; j <= 3; ++j)
                journal(code, QStringLiteral("2025-%1-10").arg(j + 1, 2, 10, QLatin1Char('0')));
        }
        page = std::make_unique<ReportsPage>(book.shared(), nullptr);
        page_ui().from_date()->setDate(QDate(2025, 1, 1));
        page_ui().to_date()->setDate(QDate(2025, 12, 31));
    }

    // Posts a balanced entry, 125.5 debited to the given account and credited to creditors. Each
    // call therefore adds a ledger line to the creditors account too. The counter rises before
    // use, so references run JNL-1, JNL-2 and so on without repeats.
    void journal(const QString& code, const QString& date)
    {
        book.add_journal(date, {{code, 125.5, 0, QStringLiteral("Office costs")}, {LedgerBook::creditors(), 0, 125.5,
                                                                                   QStringLiteral("Office costs")}},
                         QStringLiteral("JNL-%1").arg(++journals));
    }

    // Shows the report on the given tab, reloads it so that journals added since the last export
    // are included, and saves it under the given name. The Success check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value, so the path comes back even after
    // a failure.
    QString export_pdf(int tab, const QString& name)
    {
        page_ui().tabs()->setCurrentIndex(tab);
        page->refresh_all();
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        // Made anew for each export, so its transcript holds only this one. The path must be
        // queued before export_pdf opens the dialog.
        testing_support::ScriptedUserInteraction ui;
        ui.choose_save_path(file);
        page->export_pdf();
        EXPECT_TRUE(ui.saw(testing_support::ScriptedUserInteraction::Kind::Information, "Success"))
            << ui.transcript().toStdString();
        return file;
    }

    LedgerBook book;
    // Declared after the book, so it is destroyed first and never outlives the data it was built
    // on.
    std::unique_ptr<ReportsPage> page;
    testing_support::ReportsPageDriver page_ui() const { return testing_support::ReportsPageDriver(*page); }
    QTemporaryDir dir;
    int journals = 0;
};

TEST_F(PrintedReports, EachReportIsWholeWithItsPeriodOnALineOfItsOwn)
{
    // The balance sheet describes a single day, so its line names only the end date; the other
    // three name both ends of the period.
    const struct {
        int tab;
        const char* title;
        const char* period;
    } cases[] = {
        {0, "General Ledger - Quillon Trading", "Period: 01/01/2025 to 31/12/2025"},
        {1, "Trial Balance - Quillon Trading", "Period: 01/01/2025 to 31/12/2025"},
        {2, "Profit & Loss - Quillon Trading", "Period: 01/01/2025 to 31/12/2025"},
        {3, "Balance Sheet - Quillon Trading", "As at 31/12/2025"},
    };
    for (const auto& c : cases) {
        const QString pdf = export_pdf(c.tab, QStringLiteral("report%1").arg(c.tab));
        const QStringList lines = testing_support::pdf_text(pdf).split(QLatin1Char('\n'));
        // The pattern is anchored at both ends, so the title must have the line to itself apart
        // from blanks. If the period ran on behind it, nothing would match and the index would be
        // -1.
        const int title = lines.indexOf(QRegularExpression(QStringLiteral("^\\s*") +
                                                           QRegularExpression::escape(QString::fromUtf8(c.title)) +
                                                           QStringLiteral("\\s*$")));
        ASSERT_GE(title, 0) << c.title << "\n" << lines.join('\n').toStdString();
        // A title on the very last line would leave nothing to read at title + 1.
        ASSERT_LT(title + 1, lines.size());
        EXPECT_EQ(lines.at(title + 1).trimmed(), QString::fromUtf8(c.period)) << lines.join('\n').toStdString();
        // Three quarters of an inch is 54 points. Only the first page of each report is examined.
        expect_painted_whole(QString::fromUtf8(c.title), pdf, 0.75 * 72);
    }
}

// The table rows of each page of a general ledger PDF, in order, as pdftotext lays them out.
QVector<QStringList> page_rows(const QString& pdf)
{
    // Within each page, lines before the table header are skipped, the header itself is not kept,
    // and the lines after it are collected. Pages without a table header are left out of the
    // result.
    QVector<QStringList> pages;
    for (const QString& page : testing_support::pdf_text(pdf).split(QLatin1Char('\f'))) {
        QStringList rows;
        // Starts again at false on each page, so titles or other text above the repeated header
        // never count as rows.
        bool in_table = false;
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            // Blank lines and page number lines are not rows. Kept, they would hide the real last
            // row of a page from the check that uses this list.
            if (line.trimmed().isEmpty() || line.trimmed().startsWith(QStringLiteral("Page ")))
                continue;
            if (in_table)
                rows << line;
            else
                in_table = line.contains(QStringLiteral("Reference")) && line.contains(QStringLiteral("Balance"));
        }
        if (in_table)
            pages << rows;
    }
    return pages;
}

TEST_F(PrintedReports, AGeneralLedgerAccountHeadingNeverEndsAPageWithoutItsFirstTwoLines)
{
    // One more line in the first account at each turn moves every later row down one place, so
    // that each row of an account comes to the foot of the first page once.
    const QRegularExpression heading(QStringLiteral("^\\s*\\d{4} - \\S"));
    // Counts the page breaks examined, so the test cannot pass without having looked at one. The
    // pattern above takes a line as a heading when it starts with four digits, a dash and a name.
    int page_ends = 0;
    // Six turns because the accounts set up in the loop take six rows each: after shifts of 0 to 5
    // rows, every position within an account has had its turn at the break.
    for (int extra = 0; extra < 6; ++extra) {
        SCOPED_TRACE(extra);
        // Added lines stay in the book, so turn 5 has five more than turn 0. The first turn uses
        // the book as it was set up.
        if (extra > 0)
            journal(LedgerBook::rent(), QStringLiteral("2025-01-05"));
        const QVector<QStringList> pages = page_rows(export_pdf(0, QStringLiteral("gl%1").arg(extra)));
        ASSERT_GE(pages.size(), 2);
        // The last page is left out because it ends where the table ends, not at a page break.
        for (int p = 0; p + 1 < pages.size(); ++p) {
            const QStringList& rows = pages.at(p);
            ++page_ends;
            // Looks at the last two rows: a heading in the last has none of its lines below it,
            // one in the row before has a single line. Both count as failures, so a heading needs
            // at least two rows after it. The lower bound of 0 covers a page with fewer than two
            // rows.
            for (int r = std::max(0, rows.size() - 2); r < rows.size(); ++r)
                EXPECT_FALSE(heading.match(rows.at(r)).hasMatch())
                    << "page " << p + 1 << " ends with " << rows.at(r).simplified().toStdString() << " and "
                    << rows.size() - 1 - r << " of its lines";
        }
    }
    // Fails if no page break was ever examined, in which case the loops above would have proved
    // nothing.
    EXPECT_GT(page_ends, 0);
}

}  // namespace
