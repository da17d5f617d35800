// What a customer or bookkeeper reads of a trade document adds up, whichever way the document came
// in: its printed lines add up to its printed total, the stored total is that figure, and the
// control account holds it at the document's posting rate.
#include "core/document_totals.h"
#include "services/purchase/bill_entry.h"
#include "services/purchase/debit_notes.h"
#include "services/purchase/purchase_csv.h"
#include "services/purchase/purchase_documents.h"
#include "services/purchase/purchase_orders.h"
#include "services/sales/credit_note_entry.h"
#include "services/sales/estimate_conversion.h"
#include "services/sales/estimate_entry.h"
#include "services/sales/invoice_document.h"
#include "services/sales/invoice_entry.h"
#include "services/sales/invoice_pdf.h"
#include "services/sales/mark_as_sent.h"
#include "services/sales/sales_csv.h"
#include "services/sales/sales_documents.h"
#include "support/line_inputs.h"
#include "support/pdf_tools.h"
#include "support/purchase_book.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using testing_support::PurchaseBook;

namespace {

const double kEuroRate = 0.853;

// One set of lines with the total they must reach. The total is in the document's own currency,
// also when in_euros is set; only the posting check converts it.
struct LineCase {
    const char* name;
    QVector<std::pair<double, double>> lines;  // quantity, unit price
    bool in_euros = false;
    double total = 0.0;  // what every figure comes to
};

// The amounts sit on or next to half a penny, where rounding each line and rounding the sum part
// ways. 3.5 x 260.75 is 912.625, kept as 912.62, so two lines make 1,825.24 and not 1,825.25.
// Three lines of 0.005 become 0.01 each, 0.03 in all, though the raw sum is 0.015. 1.005 is held
// in binary as slightly less than that, so it goes down to 1.00. The order matters: one test picks
// the euro case by its index.
const LineCase kLineCases[] = {
    {"two lines of 3.5 x 260.75", {{3.5, 260.75}, {3.5, 260.75}}, false, 1825.24},
    {"three lines of 0.5 x 0.01", {{0.5, 0.01}, {0.5, 0.01}, {0.5, 0.01}}, false, 0.03},
    {"one line of 1.005 x 1", {{1.005, 1.0}}, false, 1.0},
    {"two lines of 3.5 x 260.75 in euros at 0.853", {{3.5, 260.75}, {3.5, 260.75}}, true, 1825.24},
};

// The figures of a printed document: each line's total (the last amount on the row of a line
// described "Widget {n}", or "Imported from CSV") and the amount after "TOTAL:".
struct PrintedFigures {
    QVector<double> lines;
    // Stays empty when no total row is found, so that a missing total is not mistaken for zero.
    std::optional<double> total;
};

double amount_of(const QString& text) { return QString(text).remove(QLatin1Char(',')).toDouble(); }

// Takes the writer as a function, so invoices and the other sales and purchase documents share one
// way of being printed to a file and read back as text.
PrintedFigures printed_figures(const std::function<void(QIODevice&)>& write)
{
    // The directory and the document in it are removed when the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    {
        // The inner block ends the file's life before the text is read; closing it writes out what
        // is still buffered, without which the reader could meet a cut-off document.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        write(file);
    }
    PrintedFigures figures;
    // The lazy ".*?" with the amount tied to the end of the row captures the whole last amount. On
    // "Widget 1 3.5 260.75 912.62" it gives 912.62, where a greedy match would leave only "2.62".
    // Descriptions used by the tests must keep to one of these two forms.
    static const QRegularExpression line_row(QStringLiteral("\\b(?:Widget \\d|Imported from CSV).*?([\\d,]+\\.\\d\\d)\\s*$"));
    // The word boundary keeps a "SUBTOTAL:" row from matching, and "\D*?" steps over a currency
    // sign before the figure.
    static const QRegularExpression total_row(QStringLiteral("\\bTOTAL:\\s*\\D*?([\\d,]+\\.\\d\\d)"));
    for (const QString& row : testing_support::pdf_text(path).split(QLatin1Char('\n'))) {
        // A row is tried as a line first, and only the first total found is kept, so a later row
        // that matches cannot replace it.
        if (const QRegularExpressionMatch line = line_row.match(row); line.hasMatch())
            figures.lines.append(amount_of(line.captured(1)));
        else if (const QRegularExpressionMatch total = total_row.match(row); total.hasMatch() && !figures.total)
            figures.total = amount_of(total.captured(1));
    }
    return figures;
}

// Each test creates documents by one route and passes their ids to the check methods. Those print
// the document, compare print with database through expect_figures() and, for invoices and bills,
// go on to the journal through expect_posting(). The fixture holds one book with a sterling and a
// euro customer and supplier.
class DocumentFiguresTest : public ::testing::Test {
protected:
    DocumentFiguresTest()
    {
        book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-01-01"), kEuroRate);
        // The flag doubles as the array index: false is sterling at 0, true is euros at 1, so
        // in_euros picks the right party directly. The codes come out as C-GBP, C-EUR, S-GBP and
        // S-EUR, and the import test names the euro ones literally.
        for (const bool euros : {false, true}) {
            const QString currency = euros ? QStringLiteral("EUR") : QStringLiteral("GBP");
            customers[euros] = book.add_customer(QStringLiteral("C-") + currency, QStringLiteral("Buyer ") + currency,
                                                 currency);
            suppliers[euros] = book.add_supplier(QStringLiteral("S-") + currency,
                                                 QStringLiteral("Seller ") + currency, currency);
        }
    }

    DatabaseService& db() { return book.db(); }

    static QVector<trade::DocumentLineInput> sales_lines(const LineCase& c)
    {
        // Numbering by the current size gives Widget 1, Widget 2 and so on, the descriptions
        // printed_figures() searches for.
        QVector<trade::DocumentLineInput> lines;
        for (const auto& [quantity, price] : c.lines)
            lines.append(testing_support::line_input(PurchaseBook::sales(), quantity, price,
                                                     QStringLiteral("Widget %1").arg(lines.size() + 1)));
        return lines;
    }

    // The purchase counterpart of sales_lines(), with the same descriptions and figures but on the
    // purchases account, so one case can be run through both ledgers.
    static QVector<trade::DocumentLineInput> purchase_lines(const LineCase& c)
    {
        QVector<trade::DocumentLineInput> lines;
        for (const auto& [quantity, price] : c.lines)
            lines.append({std::nullopt, PurchaseBook::purchases(), QString(),
                          QStringLiteral("Widget %1").arg(lines.size() + 1), quantity, price});
        return lines;
    }

    // The input names no currency; the customer chosen by in_euros is what sets a euro case apart.
    qint64 save_invoice(const LineCase& c)
    {
        sales::InvoiceInput input;
        input.customer_id = customers[c.in_euros];
        input.invoice_date = QStringLiteral("01/03/2025");
        input.due_date = QStringLiteral("31/03/2025");
        input.lines = sales_lines(c);
        const sales::InvoiceSaveResult saved = sales::save_invoice(db(), input, nullptr, QString());
        // An ASSERT cannot be used in a function that returns a value, so after a failed save the
        // checks still run on the returned id and may report further failures.
        EXPECT_TRUE(saved.ok) << saved.message.toStdString();
        // Done before the id is handed out because check_invoice() looks for the invoice in the
        // journal. The import test makes the same call for its draft invoice.
        sales::apply_mark_as_sent(db(), saved.invoice_id);
        return saved.invoice_id;
    }

    // Unlike save_invoice() there is no further step after saving: the bill's posting is checked
    // straight from what save_bill leaves.
    qint64 save_bill(const LineCase& c)
    {
        purchase::BillInput input;
        input.supplier_id = suppliers[c.in_euros];
        input.bill_date = QStringLiteral("01/03/2025");
        input.due_date = QStringLiteral("31/03/2025");
        input.lines = purchase_lines(c);
        const purchase::BillSaveResult saved = purchase::save_bill(db(), input, QString());
        EXPECT_TRUE(saved.ok) << saved.message.toStdString();
        return saved.bill_id;
    }

    // The stored total, checked against what each line multiplies out to.
    double stored_total(const trade::DocumentTable& table, qint64 id)
    {
        // Table and column names cannot be bound as SQL values, so they are put into the text from
        // the DocumentTable, while the id is bound. The comparison is exact: a line stored as
        // 912.625 fails against a rounded 912.62.
        for (const Record& line : db().query(QStringLiteral("SELECT quantity, unit_price, total FROM %1 WHERE %2 = ?")
                                                 .arg(table.lines_table, table.lines_key),
                                             {id}))
            EXPECT_EQ(line.value(QStringLiteral("total")).toDouble(),
                      document_line_total(line.value(QStringLiteral("quantity")).toDouble(),
                                          line.value(QStringLiteral("unit_price")).toDouble()));
        const Record row =
            db().query(QStringLiteral("SELECT subtotal, total FROM %1 WHERE id = ?").arg(table.table), {id}).value(0);
        // These documents have nothing between subtotal and total, so the two must be the same
        // figure.
        EXPECT_EQ(row.value(QStringLiteral("subtotal")).toDouble(), row.value(QStringLiteral("total")).toDouble());
        return row.value(QStringLiteral("total")).toDouble();
    }

    // The journal is searched by document number while the services return ids, so the number is
    // read back from the document's own row.
    QString number_of(const trade::DocumentTable& table, qint64 id)
    {
        return db()
            .query(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(table.number_column, table.table), {id})
            .value(0)
            .value(table.number_column)
            .toString();
    }

    // The printed lines add up to the printed total, which is the stored one and the case's.
    double expect_figures(const PrintedFigures& printed, const trade::DocumentTable& table, qint64 id,
                          const LineCase& c)
    {
        // Reading the stored total also checks every stored line, so a wrong line is reported even
        // if the totals happen to agree.
        const double stored = stored_total(table, id);
        // Guards the sum below: a printed row that the pattern did not recognise would otherwise
        // show up only as a difference in the amounts.
        EXPECT_EQ(printed.lines.size(), c.lines.size());
        double sum = 0.0;
        for (const double line : printed.lines)
            sum += line;
        EXPECT_TRUE(printed.total.has_value());
        // No case has a negative total, so -1 makes the comparisons fail for a missing total
        // instead of reading an empty optional.
        const double total = printed.total.value_or(-1.0);
        // The tolerance only absorbs binary noise from adding pennies such as 0.01 three times; a
        // real difference of one penny is far larger and fails.
        EXPECT_NEAR(sum, total, 1e-9) << "the printed lines add up to the printed total";
        EXPECT_NEAR(stored, total, 1e-9) << "the stored total is the printed one";
        // Ties print and database to the literal figure of the case; without it both could agree
        // on the same wrong total.
        EXPECT_NEAR(stored, c.total, 1e-9);
        // Handed back so that callers can pass the same figure on to expect_posting().
        return stored;
    }

    // The control account's lines of the document's journal: the stored total at its posting rate,
    // on the side they stand on.
    void expect_posting(const QString& number, const QString& control, bool debit, double total, bool euros)
    {
        // Stays 0 when the journal has no line on the control account, which fails below because
        // every case has a total above zero.
        double posted = 0.0;
        for (const Record& line : book.journal_lines(number)) {
            if (line.value(QStringLiteral("account_code")).toString() != control)
                continue;
            const double debited = line.value(QStringLiteral("debit")).toDouble();
            const double credited = line.value(QStringLiteral("credit")).toDouble();
            // The smaller of the two sides must not be below zero, so a posting cannot reach the
            // right net by way of a negative debit or credit.
            EXPECT_GE(std::min(debited, credited), 0.0) << number.toStdString() << ": a negative amount";
            // Lines on the opposite side are taken off, so the result is the net amount on the
            // expected side, also when the account has several lines.
            posted += debit ? debited - credited : credited - debited;
        }
        // The whole total is converted once and then rounded: 1,825.24 euros x 0.853 =
        // 1,556.92972, expected as 1,556.93. Sterling uses a rate of 1.
        EXPECT_EQ(round_money(posted), round_money(total * (euros ? kEuroRate : 1.0))) << number.toStdString();
    }

    // An invoice must stand on the debit side of the debtors account. The id may come from a save,
    // a conversion or an import; the rules are the same.
    double check_invoice(qint64 id, const LineCase& c)
    {
        const trade::DocumentTable& table = trade::sales_ledger().document;
        const sales::InvoiceDocument document = *sales::load_invoice_document(db(), id);
        const double total = expect_figures(
            printed_figures([&](QIODevice& file) { sales::write_invoice_pdf(document, file); }), table, id, c);
        expect_posting(number_of(table, id), PurchaseBook::debtors(), true, total, c.in_euros);
        return total;
    }

    // Serves estimates, kept in the ledger's order table, and credit notes, kept in its note
    // table. It looks at print and database only; a caller that expects a credit note in the
    // journal checks that with the returned total.
    double check_sales_document(sales::SalesDocumentKind kind, qint64 id, const LineCase& c)
    {
        // This local shares its name with the namespace. The "sales::" below still means the
        // namespace, since a name before "::" is looked up only among namespaces and types.
        const trade::TradeLedger& sales = trade::sales_ledger();
        const sales::SalesDocument document = *sales::load_sales_document(db(), kind, id);
        return expect_figures(printed_figures([&](QIODevice& file) { sales::write_sales_document_pdf(document, file); }),
                              kind == sales::SalesDocumentKind::Estimate ? sales.order : sales.note, id, c);
    }

    double check_purchase_document(purchase::DocumentKind kind, qint64 id, const LineCase& c)
    {
        const trade::TradeLedger& purchases = trade::purchase_ledger();
        const purchase::PurchaseDocument document = *purchase::load_purchase_document(db(), kind, id);
        // The kind selects the table that goes with the loaded document. Anything that is neither
        // a bill nor an order is read as a note, so a new kind needs its own branch here.
        const trade::DocumentTable& table = kind == purchase::DocumentKind::Bill            ? purchases.document
                                            : kind == purchase::DocumentKind::PurchaseOrder ? purchases.order
                                                                                            : purchases.note;
        const double total = expect_figures(
            printed_figures([&](QIODevice& file) { purchase::write_purchase_document_pdf(document, file); }), table,
            id, c);
        // Only a bill is looked up in the journal here, on the credit side of the creditors
        // account. Orders get no posting check, and debit notes get theirs from the caller where
        // one is expected.
        if (kind == purchase::DocumentKind::Bill)
            expect_posting(number_of(table, id), PurchaseBook::creditors(), false, total, c.in_euros);
        return total;
    }

    void check_bill(qint64 id, const LineCase& c) { check_purchase_document(purchase::DocumentKind::Bill, id, c); }

    // One book serves all the cases of a test, so documents pile up in it as the loop runs and are
    // told apart by id and number.
    PurchaseBook book;
    qint64 customers[2] = {};
    qint64 suppliers[2] = {};
};

}  // namespace

TEST_F(DocumentFiguresTest, SavedInvoicesAndBillsPrintStoreAndPostTheSumOfTheirRoundedLines)
{
    for (const LineCase& c : kLineCases) {
        // Adds the case's name to each failure below, since all cases share the same checks and
        // lines.
        SCOPED_TRACE(c.name);
        check_invoice(save_invoice(c), c);
        check_bill(save_bill(c), c);
    }
}

TEST_F(DocumentFiguresTest, SavedCreditAndDebitNotesPrintStoreAndClearTheSumOfTheirRoundedLines)
{
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        // A note of the same lines clears its document whole: its control line is the document's.
        const qint64 invoice = save_invoice(c);
        // The note repeats the invoice's lines and customer and names the invoice. Rounded by the
        // same rule, it comes to the same total, which is what lets the two cancel out.
        sales::CreditNoteInput credit;
        credit.customer_id = customers[c.in_euros];
        credit.invoice_id = invoice;
        credit.credit_note_date = QStringLiteral("05/03/2025");
        credit.lines = sales_lines(c);
        const sales::CreditNoteSaveResult credited = sales::save_credit_note(db(), credit, QString());
        // Stops the test at once, because the checks after it need the id and number of a saved
        // note.
        ASSERT_TRUE(credited.ok) << credited.message.toStdString();
        // A credit note stands on the credit side of debtors, opposite its invoice. The inner
        // check runs first, as an argument, and supplies the stored total to be converted.
        expect_posting(credited.credit_note_number, PurchaseBook::debtors(), false,
                       check_sales_document(sales::SalesDocumentKind::CreditNote, credited.credit_note_id, c),
                       c.in_euros);

        const qint64 bill = save_bill(c);
        purchase::DebitNoteInput debit;
        debit.supplier_id = suppliers[c.in_euros];
        debit.bill_id = bill;
        debit.date_text = QStringLiteral("05/03/2025");
        debit.lines = purchase_lines(c);
        const purchase::DebitNoteSave debited = purchase::save_debit_note(db(), debit);
        // Being saved is not enough: the note must also have been applied, as the creditors
        // balance at the end has to come to nothing.
        ASSERT_TRUE(debited.ok && debited.applied) << debited.message.toStdString();
        // The mirror of the credit note: a debit on creditors against the bill's credit.
        expect_posting(debited.debit_note_number, PurchaseBook::creditors(), true,
                       check_purchase_document(purchase::DocumentKind::DebitNote, debited.debit_note_id, c),
                       c.in_euros);
    }
    // Every document cleared whole.
    const TrialBalance tb = db().get_trial_balance(QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), false);
    // Taken after the loop, so it covers all four cases together. A euro invoice debits 1,556.93
    // and its note must credit the same; a penny lost in either would remain here as a balance.
    EXPECT_EQ(round_money(tb.value(PurchaseBook::debtors()).balance()), 0.0);
    EXPECT_EQ(round_money(tb.value(PurchaseBook::creditors()).balance()), 0.0);
}

TEST_F(DocumentFiguresTest, EstimatesAndTheInvoicesTheyBecomeShowTheSumOfTheirRoundedLines)
{
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        sales::EstimateInput estimate;
        estimate.customer_id = customers[c.in_euros];
        estimate.estimate_date = QStringLiteral("01/03/2025");
        estimate.expiry_date = QStringLiteral("31/03/2025");
        estimate.lines = sales_lines(c);
        const sales::EstimateSaveResult estimated = sales::save_estimate(db(), estimate);
        ASSERT_TRUE(estimated.ok) << estimated.message.toStdString();
        // The estimate is checked before it is converted, so a wrong figure can be traced to the
        // estimate or to the conversion.
        check_sales_document(sales::SalesDocumentKind::Estimate, estimated.estimate_id, c);
        const sales::EstimateConversion invoice =
            sales::convert_estimate_to_invoice(db(), estimated.estimate_id, QStringLiteral("02/03/2025"));
        ASSERT_TRUE(invoice.ok) << invoice.message.text.toStdString();
        // The same case applies again: the invoice must carry over the estimate's lines and
        // descriptions, since the print is searched for the same "Widget" rows.
        check_invoice(invoice.invoice_id, c);
    }
}

TEST_F(DocumentFiguresTest, OrdersAndTheBillsTheyBecomeShowTheSumOfTheirRoundedLines)
{
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        purchase::PurchaseOrderInput order;
        order.supplier_id = suppliers[c.in_euros];
        order.po_date_text = QStringLiteral("01/03/2025");
        order.expected_date_text = QStringLiteral("31/03/2025");
        order.lines = purchase_lines(c);
        const purchase::PurchaseOrderSave ordered = purchase::save_purchase_order(db(), order);
        ASSERT_TRUE(ordered.ok) << ordered.message.toStdString();
        check_purchase_document(purchase::DocumentKind::PurchaseOrder, ordered.po_id, c);
        // The bill is dated a day after the order. The book's one euro rate starts on 2025-01-01,
        // so both dates fall under 0.853.
        const purchase::PurchaseOrderConversion bill =
            purchase::convert_po_to_bill(db(), ordered.po_id, QStringLiteral("02/03/2025"), QString());
        ASSERT_TRUE(bill.ok) << bill.message.text.toStdString();
        // Unlike the order, the bill must also be found in the journal, on the creditors account.
        check_bill(bill.bill_id, c);
    }
}

TEST_F(DocumentFiguresTest, AnOlderEstimatesUnroundedLinesBecomeAnInvoiceOfRoundedLines)
{
    // As estimates were stored before their lines were rounded: 912.625 a line, 1,825.25 in all.
    const qint64 estimate = db().execute_return_id(
        QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, expiry_date, "
                       "subtotal, total, currency, status) VALUES ('EST-00009', ?, '2025-03-01', '2025-03-31', "
                       "1825.25, 1825.25, 'EUR', 'Draft')"),
        {customers[true]});
    // Counts from 1 so that the descriptions match those sales_lines() makes for the case used
    // below.
    for (int i = 1; i <= 2; ++i)
        db().execute(QStringLiteral("INSERT INTO sales_estimate_lines (estimate_id, description, quantity, unit_price, "
                                    "total, account_code) VALUES (?, ?, 3.5, 260.75, 912.625, ?)"),
                     {estimate, QStringLiteral("Widget %1").arg(i), PurchaseBook::sales()});
    const sales::EstimateConversion invoice =
        sales::convert_estimate_to_invoice(db(), estimate, QStringLiteral("02/03/2025"));
    ASSERT_TRUE(invoice.ok) << invoice.message.text.toStdString();
    // Index 3 is the euro case of two lines of 3.5 x 260.75. The invoice must come to 2 x 912.62 =
    // 1,825.24 and not carry over the estimate's 1,825.25; the line check would also refuse a
    // copied 912.625.
    check_invoice(invoice.invoice_id, kLineCases[3]);
}

TEST_F(DocumentFiguresTest, ImportedDocumentsInEurosPrintStoreAndPostTheirOneLine)
{
    // A file names a total: the document's one line is 1 x that total.
    const QString total = QStringLiteral("1825.24");
    // Describes each imported document alike, as 1 x 1,825.24. The printed row is found by the
    // "Imported from CSV" description instead of a widget's.
    const LineCase one_line{"imported", {{1.0, 1825.24}}, true, 1825.24};
    const QString customer = QStringLiteral("C-EUR");
    const QString supplier = QStringLiteral("S-EUR");
    const QString date = QStringLiteral("01/03/2025");
    const QString due = QStringLiteral("31/03/2025");
    const QString draft = QStringLiteral("Draft");
    const QString euros = QStringLiteral("EUR");
    // The elements of a braced list are evaluated in order, and the order matters: the invoice
    // comes before the credit note that names INV-00100, and the bill before the debit note that
    // names BILL000100.
    const trade::CsvImportResult results[] = {
        sales::import_documents(db(), sales::CsvDocumentKind::Invoice, sales::invoice_csv_headers,
                                {{QStringLiteral("INV-00100"), customer, date, due, total, total, draft, euros, QString()}}),
        sales::import_documents(db(), sales::CsvDocumentKind::Estimate, sales::estimate_csv_headers,
                                {{QStringLiteral("EST-00100"), customer, date, due, total, draft, euros}}),
        sales::import_documents(db(), sales::CsvDocumentKind::CreditNote, sales::credit_note_csv_headers,
                                {{QStringLiteral("CN-00100"), QStringLiteral("INV-00100"), customer, date, total, draft,
                                  euros}}),
        purchase::import_documents(db(), purchase::PurchaseCsvKind::Bill, purchase::bill_csv_headers,
                                   {{QStringLiteral("BILL000100"), supplier, date, due, total, total,
                                     QStringLiteral("Outstanding"), euros, QString()}}),
        purchase::import_documents(db(), purchase::PurchaseCsvKind::PurchaseOrder, purchase::purchase_order_csv_headers,
                                   {{QStringLiteral("PO000100"), supplier, date, due, total, draft}}),
        purchase::import_documents(db(), purchase::PurchaseCsvKind::DebitNote, purchase::debit_note_csv_headers,
                                   {{QStringLiteral("DN-00100"), QStringLiteral("BILL000100"), supplier, date, total,
                                     draft}})};
    // Each file holds a single row, so a count other than 1 means that it was refused; the
    // importer's own errors are then shown.
    for (const trade::CsvImportResult& result : results)
        EXPECT_EQ(result.imported, 1) << result.errors.join(QLatin1Char('\n')).toStdString();
    // An import reports how many rows it took, so the documents are found again by the numbers
    // given in the files.
    const auto id_of = [&](const trade::DocumentTable& table, const QString& number) {
        return db()
            .query(QStringLiteral("SELECT id FROM %1 WHERE %2 = ?").arg(table.table, table.number_column), {number})
            .value(0)
            .value(QStringLiteral("id"))
            .toLongLong();
    };
    const trade::TradeLedger& sales = trade::sales_ledger();
    const trade::TradeLedger& purchases = trade::purchase_ledger();

    const qint64 invoice = id_of(sales.document, QStringLiteral("INV-00100"));
    // The file brings the invoice in as a draft, and check_invoice() expects it in the journal, so
    // it is marked as sent first.
    sales::apply_mark_as_sent(db(), invoice);
    check_invoice(invoice, one_line);
    check_bill(id_of(purchases.document, QStringLiteral("BILL000100")), one_line);
    // The two notes came in as drafts, so only their print and stored figures are checked, not a
    // posting.
    check_sales_document(sales::SalesDocumentKind::CreditNote, id_of(sales.note, QStringLiteral("CN-00100")), one_line);
    check_purchase_document(purchase::DocumentKind::DebitNote, id_of(purchases.note, QStringLiteral("DN-00100")),
                            one_line);

    // The due date serves as the conversion date. It falls under the same euro rate, so the
    // invoice must still post 1,556.93.
    const sales::EstimateConversion converted =
        sales::convert_estimate_to_invoice(db(), id_of(sales.order, QStringLiteral("EST-00100")), due);
    ASSERT_TRUE(converted.ok) << converted.message.text.toStdString();
    check_invoice(converted.invoice_id, one_line);
    // The order's row named no currency, only the supplier S-EUR, yet the bill made from it must
    // post at the euro rate.
    const purchase::PurchaseOrderConversion bill =
        purchase::convert_po_to_bill(db(), id_of(purchases.order, QStringLiteral("PO000100")), due, QString());
    ASSERT_TRUE(bill.ok) << bill.message.text.toStdString();
    check_bill(bill.bill_id, one_line);
}
