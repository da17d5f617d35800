// The supplier statement: the purchase page's names over the shared party statement
// (windows/trade_ledgers/party_statement.h), with the supplier's documents in their own figures,
// and its e-mail.
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/app_clock.h"
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "net/email_service.h"
#include "services/purchase/supplier_statement.h"
#include "windows/trade_ledgers/party_statement.h"

#include <QTemporaryDir>
#include <QUuid>

namespace {

// Gives the purchase page its supplier statement by passing the work to a PartyStatement that is
// built afresh for a call over the page's own dialog, rows, filled flag and sign. Showing a
// statement hands over three callbacks, which fetch the entries, read the sign and send the
// e-mail. Filtering, exporting and e-mailing then work from the same page members, so a statement
// has to be shown before it can be e-mailed. The e-mail writes a PDF to a temporary folder, sends
// it and reports the outcome.
QString supplier_text(const Record& supplier, const char* field)
{
    return supplier.value(QString::fromLatin1(field)).toString();
}

}  // namespace

PartyStatement PurchaseLedgerPage::_supplier_statement()
{
    // The PartyStatement is a temporary, so whatever must last from one call to the next lives in
    // these page members; the e-mail reads the rows and the sign from them later.
    return {purchase_party_statement(), *this,
            {supplier_statement, supplier_statement_rows, supplier_statement_filled, supplier_statement_sign}};
}

std::optional<QString> PurchaseLedgerPage::_parse_supplier_statement_date_uk(const QString& text)
{
    return statement::parse_statement_date_uk(text);
}

statement::DateRange PurchaseLedgerPage::_parse_supplier_statement_date_range(const QString& from_text,
                                                                              const QString& to_text)
{
    return statement::parse_statement_date_range(from_text, to_text);
}

QVector<statement::StatementEntry> PurchaseLedgerPage::_fetch_supplier_statement_transactions(
    const Record& supplier, const std::optional<QString>& from, const std::optional<QString>& to)
{
    // A record with no readable id gives 0 here, since toLongLong reports failure that way and
    // does not throw.
    return purchase::_fetch_supplier_statement_transactions(
        *db, supplier.value(QStringLiteral("id")).toLongLong(), from, to);
}

void PurchaseLedgerPage::_fill_supplier_statement_table(const QVector<statement::StatementEntry>& entries)
{
    _supplier_statement().fill(entries);
}

void PurchaseLedgerPage::filter_supplier_statement_table() { _supplier_statement().filter(); }

void PurchaseLedgerPage::show_supplier_statement(const Record& supplier)
{
    // A statement whose sign cannot be read writes its figures without one, not with the last
    // supplier's.
    supplier_statement_sign.clear();
    // The callbacks hold their own copy of the supplier, so the caller's record may go away, but
    // they hold the page by pointer and must not outlive it.
    _supplier_statement().show(
        supplier, QString(), QString(),
        {[this, supplier](const std::optional<QString>& from, const std::optional<QString>& to) {
             return _fetch_supplier_statement_transactions(supplier, from, to);
         },
         [this, supplier] {
             return purchase::supplier_statement_sign(*db, supplier.value(QStringLiteral("id")).toLongLong());
         },
         [this, supplier] { send_supplier_statement_email(supplier); }});
}

void PurchaseLedgerPage::export_supplier_statement_csv(const Record& supplier)
{
    _supplier_statement().export_csv(supplier);
}

void PurchaseLedgerPage::_build_supplier_statement_pdf_to_path(const Record& supplier, const QString& path)
{
    _supplier_statement().build_pdf(supplier, path);
}

void PurchaseLedgerPage::export_supplier_statement_pdf(const Record& supplier)
{
    _supplier_statement().export_pdf(supplier);
}

void PurchaseLedgerPage::send_supplier_statement_email(const Record& supplier)
{
    // Trimmed before the test, so an address made of blanks counts as missing.
    const QString address = supplier_text(supplier, "email").trimmed();
    if (address.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Supplier email address not found."));
        return;
    }
    // This also guards the last() call below, which must not be made on an empty vector.
    if (supplier_statement_rows.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("No statement data. Open a supplier statement first, then click Email."));
        return;
    }
    try {
        // A private folder, removed with the PDF whatever happens.
        QTemporaryDir folder;
        // QTemporaryDir reports failure through isValid() and does not throw; throwing here sends
        // the failure down the same path as a failed PDF or send.
        if (!folder.isValid())
            throw std::runtime_error("No temporary folder for the statement PDF: " +
                                     folder.errorString().toStdString());
        // Id128 writes the UUID as 32 hex digits without braces or hyphens, which suits a file
        // name.
        const QString path = folder.filePath(QStringLiteral("statement_") +
                                             QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".pdf"));
        // The PDF has to be written before the send, and its path is good only until this try
        // block ends and the folder goes.
        _build_supplier_statement_pdf_to_path(supplier, path);
        // The balance of the whole range fetched, whatever the search hides.
        purchase::send_supplier_statement(
            *email_service,
            {address, supplier_text(supplier, "name"),
             statement::statement_money(supplier_statement_sign, supplier_statement_rows.last().balance), path},
            app_clock::now().date());
    } catch (const std::exception& error) {
        // The error ends here: it is printed and shown but not rethrown, and the return keeps the
        // success message from following it.
        console::print(QStringLiteral("Error sending statement: ") + error_text(error));
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to send email:\n") + error_text(error));
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"),
                                   QStringLiteral("Statement sent to ") + address + QStringLiteral("!"));
}
