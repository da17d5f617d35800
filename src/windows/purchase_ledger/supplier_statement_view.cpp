/*
 * Runs the supplier statement as an object of its own, taking the page, database and e-mail
 * service from the context and keeping the dialog pointer, rows, filled flag and sign itself. Its
 * methods build a short-lived PartyStatement over that state, so what one call leaves there is
 * what the next one works on. Showing comes first: it wires in the fetch, sign and e-mail
 * callbacks, and the e-mail refuses to run while there are no rows.
 */
#include "windows/purchase_ledger/supplier_statement_view.h"

#include "core/app_clock.h"
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "net/email_service.h"
#include "services/purchase/supplier_statement.h"
#include "windows/base_page.h"
#include "windows/purchase_ledger/purchase_ledger_context.h"
#include "windows/trade_ledgers/party_statement.h"

#include <QTemporaryDir>
#include <QUuid>

namespace {

QString supplier_text(const Record& supplier, const char* field)
{
    return supplier.value(QString::fromLatin1(field)).toString();
}

}  // namespace

PartyStatement SupplierStatementView::party_statement()
{
    // Built for one call and then dropped; the four members in the inner braces carry the
    // statement's state between calls.
    return {purchase_party_statement(), context.page(), {dialog, rows, filled, sign}};
}

QVector<statement::StatementEntry> SupplierStatementView::fetch_transactions(
    const Record& supplier, const std::optional<QString>& from, const std::optional<QString>& to)
{
    // The date bounds go through as given, unset ones included; an id that cannot be read becomes
    // 0.
    return purchase::_fetch_supplier_statement_transactions(
        context.database(), supplier.value(QStringLiteral("id")).toLongLong(), from, to);
}

void SupplierStatementView::fill_table(const QVector<statement::StatementEntry>& entries)
{
    party_statement().fill(entries);
}

void SupplierStatementView::filter_table() { party_statement().filter(); }

void SupplierStatementView::show(const Record& supplier)
{
    // A statement whose sign cannot be read writes its figures without one, not with the last
    // supplier's.
    sign.clear();
    // The lambdas copy the supplier but capture this view by pointer, so the view must live as
    // long as they can be called.
    party_statement().show(
        supplier, QString(), QString(),
        {[this, supplier](const std::optional<QString>& from, const std::optional<QString>& to) {
             return fetch_transactions(supplier, from, to);
         },
         [this, supplier] {
             return purchase::supplier_statement_sign(context.database(), supplier.value(QStringLiteral("id")).toLongLong());
         },
         [this, supplier] { send_email(supplier); }});
}

void SupplierStatementView::export_csv(const Record& supplier)
{
    party_statement().export_csv(supplier);
}

void SupplierStatementView::build_pdf_to_path(const Record& supplier, const QString& path)
{
    party_statement().build_pdf(supplier, path);
}

void SupplierStatementView::export_pdf(const Record& supplier)
{
    party_statement().export_pdf(supplier);
}

void SupplierStatementView::send_email(const Record& supplier)
{
    BasePage* page = &context.page();
    // Blanks alone count as no address, and the trimmed text is what is sent to and shown in the
    // success message.
    const QString address = supplier_text(supplier, "email").trimmed();
    if (address.isEmpty()) {
        user_interaction().warning(page, QStringLiteral("Error"), QStringLiteral("Supplier email address not found."));
        return;
    }
    // Without this return, rows.last() below would be called on an empty vector.
    if (rows.isEmpty()) {
        user_interaction().warning(page, QStringLiteral("Error"),
                                   QStringLiteral("No statement data. Open a supplier statement first, then click Email."));
        return;
    }
    try {
        // A private folder, removed with the PDF whatever happens.
        QTemporaryDir folder;
        // An unusable folder raises no exception by itself, so one is thrown to reach the handler
        // below with the folder's own error text.
        if (!folder.isValid())
            throw std::runtime_error("No temporary folder for the statement PDF: " +
                                     folder.errorString().toStdString());
        // A new UUID gives each PDF its own name: "statement_", 32 hex digits, ".pdf".
        const QString path = folder.filePath(QStringLiteral("statement_") +
                                             QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".pdf"));
        // Runs before the send, which is given the path of the finished file; a failure here skips
        // the send and lands in the handler.
        build_pdf_to_path(supplier, path);
        // The balance of the whole range fetched, whatever the search hides.
        purchase::send_supplier_statement(
            context.email(),
            {address, supplier_text(supplier, "name"),
             statement::statement_money(sign, rows.last().balance), path},
            app_clock::now().date());
    } catch (const std::exception& error) {
        // Failures of the folder, the PDF and the send all arrive here, so the same message covers
        // the three and the caller sees no exception.
        console::print(QStringLiteral("Error sending statement: ") + error_text(error));
        user_interaction().warning(page, QStringLiteral("Error"),
                                   QStringLiteral("Failed to send email:\n") + error_text(error));
        return;
    }
    user_interaction().information(page, QStringLiteral("Success"),
                                   QStringLiteral("Statement sent to ") + address + QStringLiteral("!"));
}
