#pragma once

#include <QDate>
#include <QString>
#include <QVector>

class DatabaseService;

// Bulk archiving of sales invoices and purchase bills by date range, for the admin page's
// "Archives" tab. Archiving sets the status to "Archived" and nothing else; bringing a document
// back is the ledgers' own unarchive.
namespace admin_archiving {

enum class Side { SalesInvoices, PurchaseBills };

// The user-facing words of one side.
struct SideTexts {
    QString tab_title;       // "Sales Invoices"
    QString note;
    QString group_title;     // "Invoices to be Archived"
    QString number_header;   // "Invoice #"
    QString party_header;    // "Customer"
    QString preview_button;
    QString archive_button;
    QString singular;        // "invoice"
    QString plural_title;    // "Invoices", as in "Archive Invoices"
};
const SideTexts& texts(Side side);

struct PreviewRow {
    qint64 id = 0;
    QString number;
    QString party;  // "{code} - {name}", the name alone without a code
    QString date;   // as stored
    QString total;  // the document currency's sign and "1,234.50"
    QString status;
};

// Documents dated from `from` to `to`, both included, that are not archived yet, newest first
// (then by number, descending); one query with the customer or supplier joined.
QVector<PreviewRow> preview(DatabaseService& db, Side side, const QDate& from, const QDate& to);

// Sets the documents to "Archived" in one statement; the number of rows changed.
int archive(DatabaseService& db, Side side, const QVector<qint64>& ids);

QString no_selection_text(Side side);
QString question_title(Side side);
QString question_text(Side side, int count);
QString success_text(Side side, int count);
QString preview_failure_text(Side side, const QString& error);
QString archive_failure_text(Side side, const QString& error);

}  // namespace admin_archiving
