/*
 * Lists sales invoices or purchase bills in a date range and marks chosen ones as archived, with
 * the wording shown around both steps. One set of functions serves both kinds of document: the
 * side picks the table and column names for the SQL and the words for the messages. The ids that
 * the preview returns are what the archive step takes, and nothing is kept between the two calls.
 */
#include "services/admin/archiving.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QStringList>
#include <QVariantList>

namespace admin_archiving {

namespace {

// Table and column names cannot be bound as SQL parameters, so these fixed literals are pasted
// into the statement text, while dates and ids are bound.
struct SideSql {
    const char* table;
    const char* number;
    const char* date;
    const char* party_table;
    const char* party_id;
};

SideSql sql_of(Side side)
{
    if (side == Side::SalesInvoices)
        return {"sales_invoices", "invoice_number", "invoice_date", "customers", "customer_id"};
    return {"purchase_bills", "bill_number", "bill_date", "suppliers", "supplier_id"};
}

// The sign the ledgers' lists put before an amount: "£" for GBP or no code, else the
// currency's symbol, else its code (the rule of currency_symbol, from a joined column).
QString sign_of(const QString& currency_code, const QString& symbol)
{
    // The code is normalised first, so " gbp " gives "£", and "EUR" without a symbol gives "EUR".
    const QString code = currency_code.trimmed().toUpper();
    if (code.isEmpty() || code == QLatin1String("GBP"))
        return QStringLiteral("£");
    const QString trimmed = symbol.trimmed();
    return trimmed.isEmpty() ? code : trimmed;
}

}  // namespace

const SideTexts& texts(Side side)
{
    // Both sets are built once, on first use, and live until the program ends, so the returned
    // reference stays valid.
    static const SideTexts invoices{
        QStringLiteral("Sales Invoices"),
        QStringLiteral("⚠️ Archive sales invoices to move them to archived status. Archived invoices will appear in "
                       "the Archives tab."),
        QStringLiteral("Invoices to be Archived"),
        QStringLiteral("Invoice #"),
        QStringLiteral("Customer"),
        QStringLiteral("🔍 Preview Invoices"),
        QStringLiteral("📦 Archive Selected Invoices"),
        QStringLiteral("invoice"),
        QStringLiteral("Invoices")};
    static const SideTexts bills{
        QStringLiteral("Purchase Bills"),
        QStringLiteral("⚠️ Archive purchase bills to move them to archived status. Archived bills will appear in the "
                       "Archives tab."),
        QStringLiteral("Bills to be Archived"),
        QStringLiteral("Bill #"),
        QStringLiteral("Supplier"),
        QStringLiteral("🔍 Preview Bills"),
        QStringLiteral("📦 Archive Selected Bills"),
        QStringLiteral("bill"),
        QStringLiteral("Bills")};
    return side == Side::SalesInvoices ? invoices : bills;
}

QVector<PreviewRow> preview(DatabaseService& db, Side side, const QDate& from, const QDate& to)
{
    const SideSql s = sql_of(side);
    // The left joins keep a document whose party or currency row is missing. COALESCE is needed
    // because a null status compared with 'Archived' yields null, which would drop the row from
    // the list. Both dates are bound as text, so the stored dates must use the format of
    // date_to_text for the range to hold.
    const QString sql =
        QStringLiteral("SELECT d.id, d.%1 AS number, d.%2 AS doc_date, d.total, d.status, d.currency, "
                       "p.name AS party_name, p.code AS party_code, cur.symbol AS currency_symbol "
                       "FROM %3 d LEFT JOIN %4 p ON p.id = d.%5 "
                       "LEFT JOIN currencies cur ON cur.code = UPPER(TRIM(d.currency)) "
                       "WHERE d.%2 >= ? AND d.%2 <= ? AND COALESCE(d.status, '') != 'Archived' "
                       "ORDER BY d.%2 DESC, d.%1 DESC")
            .arg(QLatin1String(s.number), QLatin1String(s.date), QLatin1String(s.table), QLatin1String(s.party_table),
                 QLatin1String(s.party_id));
    QVector<PreviewRow> rows;
    // Columns are read by position, so a change to the SELECT list must be matched by the indexes
    // below.
    db.query_each(sql, {date_to_text(from), date_to_text(to)}, [&rows](const RowView& row) {
        PreviewRow preview_row;
        preview_row.id = row.integer(0);
        preview_row.number = row.text(1);
        preview_row.date = row.text(2);
        // A null total is shown as zero, with the sign of the document's currency.
        preview_row.total = format_money(row.is_null(3) ? 0.0 : row.real(3), sign_of(row.text(5), row.text(8)));
        preview_row.status = row.text(4);
        const QString name = row.text(6);
        const QString code = row.text(7);
        preview_row.party = code.isEmpty() ? name : code + QStringLiteral(" - ") + name;
        rows.append(preview_row);
    });
    return rows;
}

int archive(DatabaseService& db, Side side, const QVector<qint64>& ids)
{
    // Without ids there would be no marks to put inside IN (), so the database is not touched.
    if (ids.isEmpty())
        return 0;
    const QString sql = QStringLiteral("UPDATE %1 SET status = 'Archived', updated_at = CURRENT_TIMESTAMP WHERE id IN (%2)")
                            .arg(QLatin1String(sql_of(side).table), sql_marks(ids.size()));
    // An id listed twice still changes its row once, so the result can be smaller than the number
    // of ids. The status is not tested here: a document archived since the preview is matched and
    // counted again.
    return static_cast<int>(db.execute(sql, sql_params(ids)));
}

QString no_selection_text(Side side)
{
    return QStringLiteral("Please select at least one %1 to archive.").arg(texts(side).singular);
}

QString question_title(Side side) { return QStringLiteral("Archive ") + texts(side).plural_title; }

QString question_text(Side side, int count)
{
    // The first arg() fills the count and the second the noun, so 3 invoices read "archive 3
    // invoice(s)".
    return QStringLiteral("Are you sure you want to archive %1 %2(s)?\n\nThis will change their status to 'Archived' "
                          "and they will appear in the Archives tab.")
        .arg(count)
        .arg(texts(side).singular);
}

QString success_text(Side side, int count)
{
    return QStringLiteral("%1 %2(s) archived successfully!").arg(count).arg(texts(side).singular);
}

QString preview_failure_text(Side side, const QString& error)
{
    // The error is appended after arg() has run, so a "%1" inside it stays as it is.
    return QStringLiteral("Failed to preview %1s:\n").arg(texts(side).singular) + error;
}

QString archive_failure_text(Side side, const QString& error)
{
    return QStringLiteral("Failed to archive %1s:\n").arg(texts(side).singular) + error;
}

}  // namespace admin_archiving
