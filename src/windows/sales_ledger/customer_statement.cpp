// The customer statement: the modal dialog of a customer row's "Statement" and its exports.
#include "windows/sales_ledger/sales_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/statement_pdf.h"
#include "services/banking/bank_files.h"
#include "services/sales/customer_statement.h"
#include "storage/money.h"
#include "widgets/statement_dialog.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Shows a customer's statement in a modal dialog and exports it as CSV or PDF. A date range is
// parsed, the transactions are fetched and turned into statement_transactions, and the table is
// drawn from those rows, on opening and again on each reload. Search and exports work from the
// same stored rows and sign, and the filled flag tells the exports whether a fill has happened.
// customer_statement points at the dialog only while it is open, so code that draws or reads the
// table tests it first.
QString customer_text(const Record& customer, const char* field)
{
    return customer.value(QString::fromLatin1(field)).toString();
}

}  // namespace

std::optional<QString> SalesLedgerPage::_parse_statement_date_uk(const QString& text)
{
    return statement::parse_statement_date_uk(text);
}

statement::DateRange SalesLedgerPage::_parse_statement_date_range(const QString& from_text, const QString& to_text)
{
    return statement::parse_statement_date_range(from_text, to_text);
}

QVector<statement::StatementEntry> SalesLedgerPage::_fetch_customer_statement_transactions(
    const Record& customer, const std::optional<QString>& from_date, const std::optional<QString>& to_date)
{
    return sales::_fetch_customer_statement_transactions(*db, customer.value(QStringLiteral("id")).toLongLong(),
                                                         from_date, to_date);
}

void SalesLedgerPage::_fill_statement_table(const QVector<statement::StatementEntry>& transactions)
{
    // The rows and the flag are set even when no dialog is open; only the drawing depends on it.
    // An empty list also counts as filled.
    statement_transactions = statement::statement_rows(transactions);
    statement_filled = true;
    if (customer_statement)
        fill_statement_table(customer_statement->table, customer_statement->total_label, statement_transactions,
                             statement_sign, StatementCells::EachAboveZero);
}

void SalesLedgerPage::filter_statement_table()
{
    // The leading :: picks the free function. Without it the name would find this method, which
    // takes no arguments, and the call would not compile.
    if (customer_statement)
        ::filter_statement_table(customer_statement->table, statement_transactions,
                               customer_statement->search_input->text());
}

void SalesLedgerPage::show_customer_statement(const Record& customer, const QString& from_date_prefill,
                                              const QString& to_date_prefill)
{
    const QString code = customer_text(customer, "code");
    const QString name = customer_text(customer, "name");
    // An address made only of spaces is trimmed to nothing and counts as no e-mail address.
    StatementDialog dialog(QStringLiteral("Customer Statement - ") + name, code + QStringLiteral(" - ") + name,
                           !customer_text(customer, "email").trimmed().isEmpty(), this);
    // The dialog is a local object, so this pointer holds only until the method returns. Rows and
    // flag are reset with it, so the previous customer's statement cannot show or be exported
    // here.
    customer_statement = &dialog;
    statement_transactions.clear();
    statement_filled = false;
    // Typed in before the reload is connected, so setting them triggers none; the first fill below
    // reads them back from the inputs.
    dialog.from_input->setText(from_date_prefill);
    dialog.to_input->setText(to_date_prefill);

    // Holds its own copy of the customer, and so does not depend on the caller's record during
    // later reloads.
    const auto refill = [this, customer](const statement::DateRange& range) {
        _fill_statement_table(_fetch_customer_statement_transactions(customer, range.from, range.to));
    };
    connect_statement_reload(dialog, refill, [this] { filter_statement_table(); });
    connect(dialog.export_csv_btn, &QPushButton::clicked, &dialog, [this, customer] { export_statement_csv(customer); });
    connect(dialog.export_pdf_btn, &QPushButton::clicked, &dialog, [this, customer] { export_statement_pdf(customer); });
    // The button can be null, so it is tested before connecting.
    if (dialog.email_btn)
        connect(dialog.email_btn, &QPushButton::clicked, &dialog, [this, customer] { send_statement_email(customer); });

    try {
        // The sign is read before the first fill because the table's figures are written with it.
        statement_sign = home_currency_symbol(*db);
        refill(_parse_statement_date_range(dialog.from_input->text(), dialog.to_input->text()));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error in statement generation: ") + error_text(error));
        // A failed first fetch still opens the dialog, with an empty table, so the user can try
        // another date range.
        _fill_statement_table({});
    }
    dialog.exec();
    // Must be cleared before the dialog is destroyed on return, or later fills and exports would
    // use a dangling pointer. The rows and the sign are left in place.
    customer_statement = nullptr;
}

void SalesLedgerPage::export_statement_csv(const Record& customer)
{
    export_statement_csv_file(this, customer_statement, statement_filled, statement_transactions, statement_sign,
                              customer_text(customer, "code"));
}

void SalesLedgerPage::_build_statement_pdf_to_path(const Record& customer, const QString& path)
{
    // The cells come from the open table, so rows hidden by the search stay out of the PDF. With
    // no dialog open the list of cells is empty.
    const QVector<QStringList> cells =
        customer_statement ? visible_statement_cells(customer_statement->table, statement_transactions, statement_sign)
                           : QVector<QStringList>();
    write_statement_pdf(path, banking::export_company_name(*db),
                        QStringLiteral("Customer Statement - ") + customer_text(customer, "code") + QLatin1Char(' ') +
                            customer_text(customer, "name"),
                        cells);
}

void SalesLedgerPage::export_statement_pdf(const Record& customer)
{
    // An open dialog and a completed fill are both needed, joined here into one condition. The
    // callback captures by reference, so it may be used only during this call.
    export_statement_pdf_file(this, customer_statement && statement_filled, customer_text(customer, "code"),
                              [&](const QString& path) { _build_statement_pdf_to_path(customer, path); });
}
