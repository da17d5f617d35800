#include "services/sales/sales_archives.h"

#include "core/dates.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"
#include "storage/money.h"

#include <stdexcept>

namespace sales {

namespace {

ItemTable table_of(const QString& type)
{
    const QString customers = QStringLiteral("customers");
    const QString customer_id = QStringLiteral("customer_id");
    if (type == invoice_item_type)
        return {QStringLiteral("sales_invoices"), QStringLiteral("invoice_number"), QStringLiteral("invoice_date"),
                QStringLiteral("sales_invoice_lines"), QStringLiteral("invoice_id"), customers, customer_id};
    if (type == estimate_item_type)
        return {QStringLiteral("sales_estimates"), QStringLiteral("estimate_number"), QStringLiteral("estimate_date"),
                QStringLiteral("sales_estimate_lines"), QStringLiteral("estimate_id"), customers, customer_id};
    if (type == credit_note_item_type)
        return {QStringLiteral("sales_credit_notes"), QStringLiteral("credit_note_number"),
                QStringLiteral("credit_note_date"), QStringLiteral("sales_credit_note_lines"),
                QStringLiteral("credit_note_id"), customers, customer_id};
    throw std::invalid_argument("Unknown item type: " + type.toStdString());
}

ItemTable deletable_table_of(const QString& type)
{
    if (!is_deletable_item_type(type))
        throw std::invalid_argument("Unknown item type: " + type.toStdString());
    return table_of(type);
}

const QString kLockedText = QStringLiteral(
    "%1 %2 is dated in a locked period (year-end closed) and cannot be changed.\n\n"
    "Transactions dated on or before the year-end closing date cannot be created or modified.");

}  // namespace

QVector<ArchivedItem> load_item_rows(DatabaseService& db, const QString& type, const ItemTable& table,
                                     const QString& condition, const QString& order)
{
    const QString home = home_currency(db);
    QVector<ArchivedItem> items;
    db.query_each(QStringLiteral("SELECT d.id, d.%1, IFNULL(p.name, ''), d.%2, d.total, d.currency, d.created_at "
                                 "FROM %3 d LEFT JOIN %4 p ON p.id = d.%5 WHERE %6 ORDER BY %7")
                      .arg(table.number_column, table.date_column, table.table, table.party_table, table.party_column,
                           condition, order),
                  {}, [&](const RowView& row) {
                      const QString currency = row.text(5).trimmed();
                      items.append({type, row.integer(0), row.text(1), row.text(2), row.text(3), row.real(4),
                                    currency.isEmpty() ? home : currency, row.text(6)});
                  });
    return items;
}

std::optional<ItemState> load_item_state(DatabaseService& db, const QString& type, const ItemTable& table, qint64 id)
{
    const Records rows = db.query(QStringLiteral("SELECT %1 AS number, %2 AS document_date, IFNULL(status, '') AS status "
                                                 "FROM %3 WHERE id = ?")
                                      .arg(table.number_column, table.date_column, table.table),
                                  {id});
    if (rows.isEmpty())
        return std::nullopt;
    ItemState state;
    state.number = rows.first().value(QStringLiteral("number")).toString();
    state.status = rows.first().value(QStringLiteral("status")).toString();
    const QString date = rows.first().value(QStringLiteral("document_date")).toString();
    if (!date.isEmpty() && db.is_period_locked(date))
        state.period_locked = UserMessage::warning(QStringLiteral("Period Locked"), kLockedText.arg(type, state.number));
    return state;
}

void set_item_deleted(DatabaseService& db, const ItemTable& table, qint64 id, bool deleted)
{
    db.execute(QStringLiteral("UPDATE %1 SET is_deleted = ? WHERE id = ?").arg(table.table), {deleted ? 1 : 0, id});
}

void delete_item_with_lines(DatabaseService& db, const ItemTable& table, qint64 id)
{
    TransactionScope scope(db);
    db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table.lines_table, table.lines_key), {id});
    db.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table.table), {id});
    scope.commit();
}

QVector<ArchivedItem> load_archived_invoices(DatabaseService& db)
{
    return load_item_rows(db, invoice_item_type, table_of(invoice_item_type), QStringLiteral("d.status = 'Archived'"),
                          QStringLiteral("d.invoice_date DESC, d.id DESC"));
}

QVector<ArchivedItem> load_soft_deleted_documents(DatabaseService& db)
{
    QVector<ArchivedItem> items;
    for (const QString& type : {estimate_item_type, credit_note_item_type})
        items += load_item_rows(db, type, table_of(type), QStringLiteral("IFNULL(d.is_deleted, 0) NOT IN (0, '')"),
                                QStringLiteral("d.id"));
    return items;
}

bool deleted_items_delete_buttons_enabled(DatabaseService& db)
{
    return db.get_app_setting(QStringLiteral("enable_deleted_items_delete_buttons")).compare(
               QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool is_deletable_item_type(const QString& type)
{
    return type == estimate_item_type || type == credit_note_item_type;
}

std::optional<UserMessage> item_change_refusal(DatabaseService& db, const QString& type, qint64 id, ItemChange change)
{
    const std::optional<ItemState> state = load_item_state(db, type, table_of(type), id);
    if (!state)
        return std::nullopt;
    const bool deleting = change == ItemChange::SoftDelete || change == ItemChange::PermanentDelete;
    if (deleting && type == credit_note_item_type &&
        (state->status == QLatin1String("Applied") || state->status == QLatin1String("Credited")))
        return UserMessage::warning(QStringLiteral("Cannot Delete"),
                                    QStringLiteral("Credit note ") + state->number +
                                        QStringLiteral(" is applied to its invoice. Reverse it before deleting it."));
    return state->period_locked;
}

QString unarchive_invoice(DatabaseService& db, qint64 invoice_id)
{
    TransactionScope scope(db);
    const Record invoice = load_invoice_row(db, invoice_id);
    const bool posted = is_invoice_posted(db, invoice.value(QStringLiteral("invoice_number")).toString());
    QString status = posted ? QStringLiteral("Invoiced") : QStringLiteral("Draft");
    db.execute(QStringLiteral("UPDATE sales_invoices SET status = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
               {status, invoice_id});
    if (posted) {
        if (const std::optional<QString> ruled = update_invoice_status(db, invoice_id, InvoiceStatusRule::Full))
            status = *ruled;
    }
    scope.commit();
    return status;
}

void set_document_deleted(DatabaseService& db, const QString& type, qint64 id, bool deleted)
{
    set_item_deleted(db, deletable_table_of(type), id, deleted);
}

void delete_document_permanently(DatabaseService& db, const QString& type, qint64 id)
{
    delete_item_with_lines(db, deletable_table_of(type), id);
}

}  // namespace sales
