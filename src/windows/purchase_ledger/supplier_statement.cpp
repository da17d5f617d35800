// The supplier statement: the modal dialog of a supplier row's "Statement", its exports and its
// e-mail.
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/app_clock.h"
#include "core/console.h"
#include "core/error_text.h"
#include "core/file_paths.h"
#include "documents/import_export.h"
#include "documents/statement_pdf.h"
#include "documents/user_interaction.h"
#include "net/email_service.h"
#include "services/banking/bank_files.h"
#include "services/purchase/supplier_statement.h"
#include "storage/database.h"
#include "widgets/statement_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// A field the record lacks comes back as an empty string, so callers can test the text without
// first asking whether the field exists.
QString supplier_text(const Record& supplier, const char* field)
{
    return supplier.value(QString::fromLatin1(field)).toString();
}

}  // namespace

std::optional<QString> PurchaseLedgerPage::_parse_supplier_statement_date_uk(const QString& text)
{
    return statement::parse_statement_date_uk(text);
}

statement::DateRange PurchaseLedgerPage::_parse_supplier_statement_date_range(const QString& from_text,
                                                                              const QString& to_text)
{
    return statement::parse_statement_date_range(from_text, to_text);
}

// Either bound may be empty and is passed on as it is; a supplier record without an id asks for
// supplier 0.
QVector<statement::StatementEntry> PurchaseLedgerPage::_fetch_supplier_statement_transactions(
    const Record& supplier, const std::optional<QString>& from, const std::optional<QString>& to)
{
    return purchase::_fetch_supplier_statement_transactions(
        *db, supplier.value(QStringLiteral("id")).toLongLong(), from, to);
}

// Keeps the rows in the page as well as in the table, because the search, the exports and the
// e-mail work from them. The filled flag records that a fill took place, even one with no entries.
// The currency sign must be set beforehand, as the table is filled with it.
void PurchaseLedgerPage::_fill_supplier_statement_table(const QVector<statement::StatementEntry>& entries)
{
    supplier_statement_rows = statement::statement_rows(entries);
    supplier_statement_filled = true;
    if (supplier_statement)
        fill_statement_table(supplier_statement->table, supplier_statement->total_label, supplier_statement_rows,
                             supplier_statement_sign);
}

// Matches the search text against the stored rows, so it has to run after the fill that set them.
// Without an open dialog it does nothing.
void PurchaseLedgerPage::filter_supplier_statement_table()
{
    if (supplier_statement)
        filter_statement_table(supplier_statement->table, supplier_statement_rows,
                               supplier_statement->search_input->text());
}

// Runs the statement as a modal dialog on the stack. While it is open, supplier_statement points
// to it and the fill, filter and export methods reach its widgets through that pointer.
void PurchaseLedgerPage::show_supplier_statement(const Record& supplier)
{
    const QString code = supplier_text(supplier, "code");
    const QString name = supplier_text(supplier, "name");
    // The third argument says whether the supplier has an e-mail address; one made of spaces only
    // counts as none.
    StatementDialog dialog(QStringLiteral("Supplier Statement - ") + name, code + QStringLiteral(" - ") + name,
                           !supplier_text(supplier, "email").trimmed().isEmpty(), this);
    supplier_statement = &dialog;
    // Clears what the previous supplier's statement left behind, so that its rows and sign can't
    // turn up in this one.
    supplier_statement_rows.clear();
    supplier_statement_filled = false;
    supplier_statement_sign.clear();

    // Holds its own copy of the supplier, as do the button handlers below, so none of them depends
    // on the caller's record while the dialog runs.
    const auto refill = [this, supplier](const statement::DateRange& range) {
        _fill_supplier_statement_table(_fetch_supplier_statement_transactions(supplier, range.from, range.to));
    };
    connect_statement_reload(dialog, refill, [this] { filter_supplier_statement_table(); });
    connect(dialog.export_csv_btn, &QPushButton::clicked, &dialog,
            [this, supplier] { export_supplier_statement_csv(supplier); });
    connect(dialog.export_pdf_btn, &QPushButton::clicked, &dialog,
            [this, supplier] { export_supplier_statement_pdf(supplier); });
    // The button can be null, so it is connected only when the dialog has one.
    if (dialog.email_btn)
        connect(dialog.email_btn, &QPushButton::clicked, &dialog,
                [this, supplier] { send_supplier_statement_email(supplier); });

    try {
        // Comes before the first fill, which already needs the sign for its amounts.
        supplier_statement_sign = purchase::supplier_statement_sign(*db, supplier.value(QStringLiteral("id")).toLongLong());
        const statement::DateRange range =
            _parse_supplier_statement_date_range(dialog.from_input->text(), dialog.to_input->text());
        refill(range);
        // The fill knows nothing of the search box, so the filter is applied again after it.
        filter_supplier_statement_table();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error in statement generation: ") + error_text(error));
        // An empty fill in place of the failed one: the dialog still opens, with no entries, and
        // the dates can be changed for another try.
        _fill_supplier_statement_table({});
    }
    dialog.exec();
    // Must be reset before `dialog` is destroyed at the end of this method, since the other
    // methods take a non-null pointer for an open dialog.
    supplier_statement = nullptr;
}

void PurchaseLedgerPage::export_supplier_statement_csv(const Record& supplier)
{
    export_statement_csv_file(this, supplier_statement, supplier_statement_filled, supplier_statement_rows,
                              supplier_statement_sign, supplier_text(supplier, "code"));
}

void PurchaseLedgerPage::_build_supplier_statement_pdf_to_path(const Record& supplier, const QString& path)
{
    // The cells are taken from the open dialog's table; with no dialog the PDF is written without
    // any rows.
    const QVector<QStringList> cells =
        supplier_statement ? visible_statement_cells(supplier_statement->table, supplier_statement_rows,
                                                     supplier_statement_sign)
                           : QVector<QStringList>();
    write_statement_pdf(path, banking::export_company_name(*db),
                        QStringLiteral("Supplier Statement - ") + supplier_text(supplier, "code") + QLatin1Char(' ') +
                            supplier_text(supplier, "name"),
                        cells);
}

void PurchaseLedgerPage::export_supplier_statement_pdf(const Record& supplier)
{
    // An export needs both an open dialog and a fill that has taken place. The file is written by
    // the same builder the e-mail uses, so both PDFs have the same layout.
    export_statement_pdf_file(this, supplier_statement && supplier_statement_filled, supplier_text(supplier, "code"),
                              [&](const QString& path) { _build_supplier_statement_pdf_to_path(supplier, path); });
}

void PurchaseLedgerPage::send_supplier_statement_email(const Record& supplier)
{
    const QString address = supplier_text(supplier, "email").trimmed();
    if (address.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Supplier email address not found."));
        return;
    }
    // Also guards the call to last() below, which needs at least one row.
    if (supplier_statement_rows.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("No statement data. Open a supplier statement first, then click Email."));
        return;
    }
    try {
        // A private folder, removed with the PDF whatever happens.
        QTemporaryDir folder;
        // Thrown so that a folder that could not be created takes the same way out as a failed PDF
        // or a failed send: the handler below.
        if (!folder.isValid())
            throw std::runtime_error("No temporary folder for the statement PDF: " +
                                     folder.errorString().toStdString());
        // The name is made unique by a UUID written without braces or hyphens: "statement_", 32
        // hex digits, ".pdf".
        const QString path = folder.filePath(QStringLiteral("statement_") +
                                             QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".pdf"));
        // The file must be written before the send, and the send must be finished with it when it
        // returns, because the folder is deleted at the end of this try block.
        _build_supplier_statement_pdf_to_path(supplier, path);
        // The balance of the whole range fetched, whatever the search hides.
        purchase::send_supplier_statement(
            *email_service,
            {address, supplier_text(supplier, "name"),
             statement::statement_money(supplier_statement_sign, supplier_statement_rows.last().balance), path},
            app_clock::now().date());
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error sending statement: ") + error_text(error));
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to send email:\n") + error_text(error));
        // Leaves before the success message, which is reached only when nothing was thrown.
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"),
                                   QStringLiteral("Statement sent to ") + address + QStringLiteral("!"));
}
