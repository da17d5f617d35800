#include "services/demo_snapshot/demo_snapshot.h"

#include "core/console.h"
#include "core/error_text.h"
#include "ledger/transfer_linking.h"
#include "services/banking/bank_codes.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>

#include <cmath>

namespace demo_snapshot {

namespace {

const QString kCompanySettings = QStringLiteral("company_settings");
const QString kLogoColumn = QStringLiteral("logo_data");

QJsonValue to_json(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QJsonValue(QJsonValue::Null);
    switch (value.type()) {
    case QVariant::Int:
    case QVariant::LongLong:
    case QVariant::UInt:
    case QVariant::ULongLong:
        return QJsonValue(value.toLongLong());
    case QVariant::Double:
        return QJsonValue(value.toDouble());
    case QVariant::ByteArray:
        return QJsonValue(QString::fromLatin1(value.toByteArray().toBase64()));
    default:
        return QJsonValue(value.toString());
    }
}

// A JSON value as the store binds it: whole numbers as integers, so that a text column keeps
// "5010" and not "5010.0".
QVariant from_json(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QVariant();
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::floor(number) == number && std::fabs(number) < 9.0e15)
            return static_cast<qint64>(number);
        return number;
    }
    case QJsonValue::String:
        return value.toString();
    default:
        // Arrays and objects have no column form: stored as their JSON text.
        return QString::fromUtf8(QJsonDocument(value.isArray() ? QJsonDocument(value.toArray())
                                                                : QJsonDocument(value.toObject()))
                                     .toJson(QJsonDocument::Compact));
    }
}

// The logo travels as Base64 text; only bytes that load as an image are written back.
QVariant logo_from_json(const QJsonValue& value)
{
    if (!value.isString())
        return QVariant();
    const QByteArray bytes = QByteArray::fromBase64(value.toString().toLatin1());
    return !bytes.isEmpty() && !QImage::fromData(bytes).isNull() ? QVariant(bytes) : QVariant();
}

// Streamed: a snapshot of a large book holds hundreds of thousands of rows, and building a
// record map for each first doubled the export's time.
QJsonArray rows_of(DatabaseService& db, const QString& sql)
{
    QJsonArray rows;
    QStringList names;
    db.query_each(sql, {}, [&rows, &names](const RowView& view) {
        if (names.isEmpty()) {
            for (int column = 0; column < view.column_count(); ++column)
                names.append(view.column_name(column));
        }
        QJsonObject row;
        for (int column = 0; column < names.size(); ++column)
            row.insert(names.at(column), to_json(view.value(column)));
        rows.append(row);
    });
    return rows;
}

// The open database's own columns of a table named in the fixed lists.
QSet<QString> columns_of(DatabaseService& db, const QString& table)
{
    QSet<QString> columns;
    for (const Record& row : db.query(QStringLiteral("PRAGMA table_info(") + sql_identifier(table) + QLatin1Char(')')))
        columns.insert(row.value(QStringLiteral("name")).toString());
    return columns;
}

// The first key of `keys` that is no column of `table`; thrown before any row is written.
void check_columns(DatabaseService& db, const QString& table, const QStringList& keys)
{
    const QSet<QString> columns = columns_of(db, table);
    for (const QString& key : keys) {
        if (!columns.contains(key))
            throw DatabaseError(QStringLiteral("table ") + table + QStringLiteral(" has no column named ") + key);
    }
}

void import_table(DatabaseService& db, const QString& table, const QJsonArray& rows)
{
    const QStringList columns = rows.first().toObject().keys();
    check_columns(db, table, columns);
    QStringList names;
    for (const QString& column : columns)
        names.append(sql_identifier(column));
    const QString sql = QStringLiteral("INSERT INTO ") + sql_identifier(table) + QStringLiteral(" (") +
                        names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                        sql_marks(columns.size()) + QLatin1Char(')');
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        QVariantList params;
        params.reserve(columns.size());
        for (const QString& column : columns)
            params.append(from_json(row.value(column)));
        db.execute(sql, params);
    }
}

void import_company(DatabaseService& db, const QJsonObject& row)
{
    QStringList columns = row.keys();
    columns.removeAll(QStringLiteral("id"));
    check_columns(db, kCompanySettings, columns);
    QVariantList params;
    QStringList names;
    for (const QString& column : columns) {
        names.append(sql_identifier(column));
        params.append(column == kLogoColumn ? logo_from_json(row.value(column)) : from_json(row.value(column)));
    }
    const Records newest = db.query(QStringLiteral("SELECT id FROM company_settings ORDER BY id DESC LIMIT 1"));
    if (!newest.isEmpty()) {
        if (columns.isEmpty())
            return;
        QStringList sets;
        for (const QString& name : names)
            sets.append(name + QStringLiteral(" = ?"));
        params.append(newest.first().value(QStringLiteral("id")));
        db.execute(QStringLiteral("UPDATE company_settings SET ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE id = ?"),
                   params);
    } else if (columns.isEmpty()) {
        db.execute(QStringLiteral("INSERT INTO company_settings DEFAULT VALUES"));
    } else {
        db.execute(QStringLiteral("INSERT INTO company_settings (") + names.join(QStringLiteral(", ")) +
                       QStringLiteral(") VALUES (") + sql_marks(names.size()) + QLatin1Char(')'),
                   params);
    }
}

void repair_bank_account_codes(DatabaseService& db)
{
    QSet<QString> chart;
    for (const Record& row : db.query(QStringLiteral("SELECT code FROM chart_of_accounts")))
        chart.insert(row.value(QStringLiteral("code")).toString());
    for (const Record& account : db.query(QStringLiteral("SELECT id, name, coa_code FROM bank_accounts ORDER BY id"))) {
        const QString code = account.value(QStringLiteral("coa_code")).toString();
        const QString name = account.value(QStringLiteral("name")).toString();
        if (!code.isEmpty()) {
            if (chart.contains(code))
                continue;
            create_or_get_bank_coa(db, name, code);
            chart.insert(code);
            console::print(QStringLiteral("Created missing CoA entry for bank account: ") + code);
            continue;
        }
        // The banking page's one allocation: never the interbank transfers account.
        const QString allocated = get_next_available_bank_code(db);
        if (allocated.isEmpty())
            continue;
        create_or_get_bank_coa(db, name, allocated);
        chart.insert(allocated);
        db.execute(QStringLiteral("UPDATE bank_accounts SET coa_code = ? WHERE id = ?"),
                   {allocated, account.value(QStringLiteral("id"))});
        console::print(QStringLiteral("Auto-assigned CoA code ") + allocated + QStringLiteral(" to bank account: ") + name);
    }
}

}  // namespace

const QStringList& table_names()
{
    static const QStringList names = {
        "customers",          "suppliers",           "bank_accounts",           "bank_transactions",
        "sales_estimates",    "sales_estimate_lines", "sales_invoices",         "sales_invoice_lines",
        "sales_receipts",     "sales_credit_notes",  "sales_credit_note_lines", "purchase_orders",
        "purchase_order_lines", "purchase_bills",    "purchase_bill_lines",     "purchase_payments",
        "purchase_debit_notes", "purchase_debit_note_lines", "journal_entries", "journal_entry_lines",
        "year_end_closings",  "inventory_items"};
    return names;
}

const QStringList& emptying_order()
{
    static const QStringList order = {
        "year_end_closings",  "sales_receipts",       "sales_credit_note_lines", "sales_credit_notes",
        "sales_estimate_lines", "sales_estimates",    "sales_invoice_lines",     "sales_invoices",
        "purchase_payments",  "purchase_debit_note_lines", "purchase_debit_notes", "purchase_order_lines",
        "purchase_orders",    "purchase_bill_lines",  "purchase_bills",          "journal_entry_lines",
        "journal_entries",    "bank_transactions",    "customers",               "suppliers",
        "inventory_items",    "bank_accounts"};
    return order;
}

const QStringList& insertion_order()
{
    static const QStringList order = {
        "inventory_items",    "customers",           "suppliers",               "bank_accounts",
        "bank_transactions",  "sales_invoices",      "sales_invoice_lines",     "sales_estimates",
        "sales_estimate_lines", "sales_receipts",    "sales_credit_notes",      "sales_credit_note_lines",
        "purchase_bills",     "purchase_bill_lines", "purchase_orders",         "purchase_order_lines",
        "purchase_payments",  "purchase_debit_notes", "purchase_debit_note_lines", "journal_entries",
        "journal_entry_lines", "year_end_closings"};
    return order;
}

QJsonObject export_demo_data(DatabaseService& db)
{
    QJsonObject snapshot;
    for (const QString& table : table_names()) {
        try {
            snapshot.insert(table, rows_of(db, QStringLiteral("SELECT * FROM ") + sql_identifier(table)));
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Warning: Could not export ") + table + QStringLiteral(": ") + error_text(error));
            snapshot.insert(table, QJsonArray());
        }
    }
    try {
        snapshot.insert(kCompanySettings,
                        rows_of(db, QStringLiteral("SELECT * FROM company_settings ORDER BY id DESC LIMIT 1")));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Could not export company_settings: ") + error_text(error));
        snapshot.insert(kCompanySettings, QJsonArray());
    }
    return snapshot;
}

std::optional<QJsonObject> parse_snapshot(const QString& text, QString* error)
{
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parse_error);
    if (parse_error.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = parse_error.error != QJsonParseError::NoError ? parse_error.errorString()
                                                                   : QStringLiteral("the dataset is not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

ImportResult import_demo_data(DatabaseService& db, const QJsonObject& snapshot, const std::function<void()>& after_table)
{
    ImportResult result;
    QSet<QString> failed;
    const auto note_failure = [&](const QString& name) {
        if (!failed.contains(name)) {
            failed.insert(name);
            result.failed.append(name);
        }
    };
    TransactionScope transaction(db);
    for (const QString& table : emptying_order()) {
        try {
            TransactionScope savepoint(db);
            db.execute(QStringLiteral("DELETE FROM ") + sql_identifier(table));
            savepoint.commit();
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Warning: Could not delete from ") + table + QStringLiteral(": ") +
                           error_text(error));
            note_failure(table);
        }
        if (after_table)
            after_table();
    }
    for (const QString& table : insertion_order()) {
        const QJsonArray rows = snapshot.value(table).toArray();
        if (rows.isEmpty())
            continue;
        try {
            TransactionScope savepoint(db);
            import_table(db, table, rows);
            savepoint.commit();
        } catch (const std::exception& error) {
            // The savepoint takes back the rows already written: the table stays empty.
            console::print(QStringLiteral("Warning: Could not import ") + table + QStringLiteral(": ") + error_text(error));
            note_failure(table);
        }
        if (after_table)
            after_table();
    }
    const QJsonArray company = snapshot.value(kCompanySettings).toArray();
    if (!company.isEmpty()) {
        try {
            TransactionScope savepoint(db);
            import_company(db, company.first().toObject());
            savepoint.commit();
            result.company_restored = true;
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Warning: Could not import company_settings: ") + error_text(error));
            note_failure(kCompanySettings);
        }
    }
    try {
        TransactionScope savepoint(db);
        repair_bank_account_codes(db);
        savepoint.commit();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Could not ensure bank account CoA entries: ") + error_text(error));
        note_failure(QStringLiteral("bank account chart codes"));
    }
    // The dataset's links are trusted as far as its journals prove them. One an older version saved
    // holds transfers without links: they are linked now, as an older book's first opening links
    // them, and the book is marked either way, so that no line typed later is taken for theirs.
    bool saved_before_links = false;
    for (const QJsonValue& line : snapshot.value(QStringLiteral("bank_transactions")).toArray()) {
        if (!line.toObject().contains(QStringLiteral("transfer_journal_id"))) {
            saved_before_links = true;
            break;
        }
    }
    try {
        TransactionScope savepoint(db);
        transfer_linking::drop_untrusted_links(db.connection());
        if (saved_before_links)
            transfer_linking::link_transfers_now(db);
        else
            transfer_linking::mark_transfers_linked(db);
        savepoint.commit();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Could not link the transfers: ") + error_text(error));
        note_failure(QStringLiteral("transfer links"));
    }
    transaction.commit();
    return result;
}

RestoreCheck check_restore(DatabaseService& db, const ImportResult& imported)
{
    RestoreCheck check;
    const std::optional<Record> company = db.get_company_settings();
    check.settings_restored = imported.company_restored && company &&
                              !company->value(QStringLiteral("year_end")).toString().trimmed().isEmpty();
    if (!imported.failed.isEmpty())
        check.not_restored = QStringLiteral("\n\nTables not restored: ") + imported.failed.join(QStringLiteral(", "));
    return check;
}

}  // namespace demo_snapshot
