/*
 * Defines the table of demo quantities and the functions that read, save, count and print values
 * against it. `quantity_fields()` fixes the order, and a `Quantities` list has no names of its
 * own, so its positions mean something only through that table. Dates are saved as ISO text but
 * read in two forms by `parse_date`. The snapshot functions work on a dataset's JSON alone and do
 * not touch the database.
 */
#include "services/developer/demo_settings.h"

#include <QJsonArray>

#include <stdexcept>

namespace demo_settings {

// Built once on first use and kept for the life of the program, so references into it stay valid.
// Adding or moving a row shifts the positions in every `Quantities` list, and `count_dataset` must
// be changed to match. Bank accounts alone override the struct's limits, with maximum 100 and
// default 3.
const QVector<QuantityField>& quantity_fields()
{
    static const QVector<QuantityField> fields = {
        {QStringLiteral("products"), QStringLiteral("Products")},
        {QStringLiteral("services"), QStringLiteral("Services")},
        {QStringLiteral("customers"), QStringLiteral("Customers")},
        {QStringLiteral("suppliers"), QStringLiteral("Suppliers")},
        {QStringLiteral("estimates"), QStringLiteral("Estimates")},
        {QStringLiteral("invoices"), QStringLiteral("Invoices")},
        {QStringLiteral("receipts"), QStringLiteral("Receipts")},
        {QStringLiteral("credit_notes"), QStringLiteral("Credit Notes")},
        {QStringLiteral("po"), QStringLiteral("Purchase Orders")},
        {QStringLiteral("bills"), QStringLiteral("Bills")},
        {QStringLiteral("payments"), QStringLiteral("Payments")},
        {QStringLiteral("debit_notes"), QStringLiteral("Debit Notes")},
        {QStringLiteral("bank_accounts"), QStringLiteral("Bank Accounts"), 100, 3},
        {QStringLiteral("bank_transactions"), QStringLiteral("Bank Transactions")},
        {QStringLiteral("journals"), QStringLiteral("Journals")},
    };
    return fields;
}

const QuantityField& field(const QString& stem)
{
    for (const QuantityField& f : quantity_fields()) {
        if (f.stem == stem)
            return f;
    }
    throw std::out_of_range("unknown demo quantity");
}

QStringList all_keys()
{
    QStringList keys{start_date_key, end_date_key};
    for (const QuantityField& f : quantity_fields())
        keys << f.key();
    return keys;
}

Quantities default_quantities()
{
    Quantities values;
    for (const QuantityField& f : quantity_fields())
        values << f.default_value;
    return values;
}

// Searches only as far as both lists reach. A list of twelve values asked for "bank_accounts", the
// thirteenth field, falls through to the default of 3, and an unknown stem ends in the exception
// thrown by `field`.
int value_of(const Quantities& quantities, const QString& stem)
{
    const QVector<QuantityField>& fields = quantity_fields();
    for (int i = 0; i < fields.size() && i < quantities.size(); ++i) {
        if (fields.at(i).stem == stem)
            return quantities.at(i);
    }
    return field(stem).default_value;
}

// The two forms use different separators, so no text can match both and the order of the attempts
// does not change the result. "05/04/2024" is 5 April, and an impossible day such as "31/02/2024"
// gives none.
std::optional<QDate> parse_date(const QString& text)
{
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(trimmed, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString iso_text(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
QString display_text(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// A fixed count of days, not a calendar year: 2025-06-15 gives 2024-06-15, but 2024-12-31 gives
// 2024-01-01 because 2024 has a leap day.
QDate default_start(const QDate& today) { return today.addDays(-365); }

SavedRange load_date_range(DatabaseService& db)
{
    SavedRange range;
    const QString start = db.get_app_setting(start_date_key);
    const QString end = db.get_app_setting(end_date_key);
    if (start.isEmpty() || end.isEmpty())
        return range;
    // `present` says only that both texts exist. Callers still have to test `start` and `end`, as
    // either can be none. If neither reads, `unreadable` holds the start text.
    range.present = true;
    range.start = parse_date(start);
    range.end = parse_date(end);
    if (!range.start)
        range.unreadable = start;
    else if (!range.end)
        range.unreadable = end;
    return range;
}

SettingsWriteResult save_date_range(DatabaseService& db, const QDate& start, const QDate& end)
{
    return db.set_app_settings({{start_date_key, iso_text(start)}, {end_date_key, iso_text(end)}});
}

// Stored "12", "", "abc", "7" in the first four fields give 12, none, none, none: the empty one is
// passed over, while "abc" ends the reading before "7". Values are returned unclamped, so a caller
// that shows them must apply the field's limits.
QVector<std::optional<int>> load_saved_quantities(DatabaseService& db)
{
    const QVector<QuantityField>& fields = quantity_fields();
    QVector<std::optional<int>> values(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const QString stored = db.get_app_setting(fields.at(i).key()).trimmed();
        if (stored.isEmpty())
            continue;
        bool whole = false;
        const int value = stored.toInt(&whole);
        if (!whole)
            break;
        values[i] = value;
    }
    return values;
}

SettingsList generation_settings(const QDate& start, const QDate& end, const Quantities& quantities)
{
    SettingsList settings{{start_date_key, iso_text(start)}, {end_date_key, iso_text(end)}};
    const QVector<QuantityField>& fields = quantity_fields();
    // A short list is completed with each field's own default. Values are written as given,
    // without clamping.
    for (int i = 0; i < fields.size(); ++i)
        settings.append({fields.at(i).key(), QString::number(quantities.value(i, fields.at(i).default_value))});
    return settings;
}

void remove_generation_settings(DatabaseService& db)
{
    // One scope covers all the deletes, and the commit comes after the last, so the settings go
    // together. A key that is not stored matches no row and does no harm.
    TransactionScope scope(db);
    for (const QString& key : all_keys())
        db.execute(QStringLiteral("DELETE FROM app_settings WHERE setting_key = ?"), {key});
    scope.commit();
}

Quantities count_dataset(const QJsonObject& snapshot)
{
    int products = 0;
    int services = 0;
    // The type must match exactly. An item with any other type, or none, is counted as neither a
    // product nor a service.
    for (const QJsonValue& row : snapshot.value(QStringLiteral("inventory_items")).toArray()) {
        const QString type = row.toObject().value(QStringLiteral("type")).toString();
        if (type == QLatin1String("Product"))
            ++products;
        else if (type == QLatin1String("Service"))
            ++services;
    }
    // A table missing from the snapshot reads as an empty array and counts as 0.
    const auto rows = [&snapshot](const char* table) {
        return snapshot.value(QLatin1String(table)).toArray().size();
    };
    // Written out by hand in the order of `quantity_fields()`, and nothing checks that the two
    // agree. The counts are raw, so they can be 0 or exceed a field's maximum.
    return {products,
            services,
            rows("customers"),
            rows("suppliers"),
            rows("sales_estimates"),
            rows("sales_invoices"),
            rows("sales_receipts"),
            rows("sales_credit_notes"),
            rows("purchase_orders"),
            rows("purchase_bills"),
            rows("purchase_payments"),
            rows("purchase_debit_notes"),
            rows("bank_accounts"),
            rows("bank_transactions"),
            rows("journal_entries")};
}

const QVector<DateSource>& default_dataset_date_sources()
{
    static const QVector<DateSource> sources = {
        {QStringLiteral("bank_transactions"), QStringLiteral("transaction_date")},
        {QStringLiteral("journal_entries"), QStringLiteral("entry_date")},
        {QStringLiteral("sales_invoices"), QStringLiteral("invoice_date")},
        {QStringLiteral("purchase_bills"), QStringLiteral("bill_date")},
    };
    return sources;
}

const QVector<DateSource>& profile_date_sources()
{
    // Extends a copy, so the shared default list keeps its four sources, while a source added
    // there also appears here.
    static const QVector<DateSource> sources = [] {
        QVector<DateSource> all = default_dataset_date_sources();
        all.append({QStringLiteral("sales_receipts"), QStringLiteral("receipt_date")});
        all.append({QStringLiteral("purchase_payments"), QStringLiteral("payment_date")});
        return all;
    }();
    return sources;
}

std::optional<QPair<QString, QString>> dataset_date_range(const QJsonObject& snapshot,
                                                           const QVector<DateSource>& sources)
{
    QString first;
    QString last;
    for (const DateSource& source : sources) {
        for (const QJsonValue& row : snapshot.value(source.table).toArray()) {
            const QString date = row.toObject().value(source.column).toString();
            if (date.isEmpty())
                continue;
            // Text comparison gives date order because ISO dates run from year to day at fixed
            // width. From 2024-03-05, 2024-01-20 and 2024-02-11 it keeps 2024-01-20 as first and
            // 2024-03-05 as last. Day-first texts would sort wrongly, with "02/01/2025" before
            // "31/01/2024".
            if (first.isEmpty() || date < first)
                first = date;
            if (last.isEmpty() || date > last)
                last = date;
        }
    }
    // Both ends are set by the first date found, so testing one is enough. A single date comes
    // back as both first and last.
    if (first.isEmpty())
        return std::nullopt;
    return qMakePair(first, last);
}

QString quantity_lines(const Quantities& quantities)
{
    QString lines;
    const QVector<QuantityField>& fields = quantity_fields();
    // A value missing from a short list prints as 0 here, whereas `generation_settings` would
    // write the field's default.
    for (int i = 0; i < fields.size(); ++i)
        lines += QStringLiteral("  %1: %2\n").arg(fields.at(i).label).arg(quantities.value(i));
    return lines;
}

}  // namespace demo_settings
