/*
 * Builds a supplier's statement out of three tables and mails the finished PDF. Rows of each kind
 * are read into one list of entries, which is sorted once at the end; the sign for the figures is
 * looked up separately. No state is kept between calls. The email takes its balance and PDF path
 * ready-made, so both must exist before it is sent.
 */
#include "services/purchase/supplier_statement.h"

#include "core/console.h"
#include "core/error_text.h"
#include "net/email_service.h"
#include "storage/database.h"
#include "storage/money.h"

namespace purchase {

QVector<statement::StatementEntry> _fetch_supplier_statement_transactions(DatabaseService& db, qint64 supplier_id,
                                                                          const std::optional<QString>& from,
                                                                          const std::optional<QString>& to)
{
    struct Kind {
        QString type;
        QString sql;  // number, date, amount, payment; `%1` takes the date bounds
        QString date_column;
    };
    // Each query yields four columns in the same order, with a fixed 0 in the one its kind does
    // not use. A debit note goes into the amount column with its sign turned: a note of 50 arrives
    // as -50 and 0, so it counts against the bills and not among the payments.
    const QVector<Kind> kinds = {
        {QStringLiteral("Bill"),
         QStringLiteral("SELECT bill_number, bill_date, total, 0 FROM purchase_bills WHERE supplier_id = ?%1 "
                        "ORDER BY bill_date"),
         QStringLiteral("bill_date")},
        {QStringLiteral("Payment"),
         QStringLiteral("SELECT payment_number, payment_date, 0, amount FROM purchase_payments WHERE supplier_id = ?%1 "
                        "ORDER BY payment_date"),
         QStringLiteral("payment_date")},
        // A reversed note no longer stands against its bill.
        {QStringLiteral("Debit Note"),
         QStringLiteral("SELECT debit_note_number, debit_note_date, -total, 0 FROM purchase_debit_notes "
                        "WHERE supplier_id = ? AND IFNULL(is_deleted, 0) IN (0, '') "
                        "AND IFNULL(status, '') <> 'Reversed'%1 ORDER BY debit_note_date"),
         QStringLiteral("debit_note_date")},
    };
    QVector<statement::StatementEntry> entries;
    for (const Kind& kind : kinds) {
        // Placeholders and parameters must grow in step: supplier id, then From, then To. With
        // both dates the bill query reads "supplier_id = ? AND bill_date >= ? AND bill_date <= ?";
        // a date not given adds neither text nor parameter.
        QString bounds;
        QVariantList params{supplier_id};
        if (from) {
            bounds += QStringLiteral(" AND ") + kind.date_column + QStringLiteral(" >= ?");
            params.append(*from);
        }
        if (to) {
            bounds += QStringLiteral(" AND ") + kind.date_column + QStringLiteral(" <= ?");
            params.append(*to);
        }
        // The try sits inside the loop so that one failing table does not stop the kinds after it.
        // Rows appended before the failure stay in the list.
        try {
            db.query_each(kind.sql.arg(bounds), params, [&](const RowView& row) {
                entries.append({kind.type, row.text(0), row.text(1), row.real(2), row.real(3)});
            });
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error loading supplier statement: ") + error_text(error));
        }
    }
    statement::sort_statement_entries(entries);
    return entries;
}

QString supplier_statement_sign(DatabaseService& db, qint64 supplier_id)
{
    const Records rows =
        db.query(QStringLiteral("SELECT IFNULL(currency, '') AS currency FROM suppliers WHERE id = ?"), {supplier_id});
    // An unknown supplier id, a null currency and a currency of blanks all end as empty text here,
    // and so get the home currency.
    QString currency = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("currency")).toString().trimmed();
    if (currency.isEmpty())
        currency = home_currency(db);
    return CurrencySymbols(db).of(currency);
}

void send_supplier_statement(EmailService& email, const SupplierStatementEmail& message, const QDate& today)
{
    const auto settings = email.db().get_company_settings();
    QString company = settings ? settings->value(QStringLiteral("business_name")).toString() : QString();
    if (company.isEmpty())
        company = QStringLiteral("Company Name");
    const QString statement_date = today.toString(QStringLiteral("dd/MM/yyyy"));
    // With a stored template the plain letter below must not go out as well, hence the return. The
    // supplier's name is passed as customer_name, the key a template has to use to show it.
    if (email.get_email_template(QStringLiteral("statement"))) {
        email.send_template_email(message.to_email, QStringLiteral("statement"),
                                  {{QStringLiteral("customer_name"), message.supplier_name},
                                   {QStringLiteral("company_name"), company},
                                   {QStringLiteral("statement_date"), statement_date},
                                   {QStringLiteral("outstanding_balance"), message.outstanding_balance}},
                                  {message.pdf_path});
        return;
    }
    const QString body = QStringLiteral("Dear ") + message.supplier_name +
                         QStringLiteral(",\n\nPlease find attached your account statement as of ") + statement_date +
                         QStringLiteral(".\n\nOutstanding Balance: ") + message.outstanding_balance +
                         QStringLiteral("\n\nBest regards,\n") + company;
    email.send_email(message.to_email, QStringLiteral("Account Statement from ") + company, body, {message.pdf_path});
}

}  // namespace purchase
