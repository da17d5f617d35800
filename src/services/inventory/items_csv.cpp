#include "services/inventory/items_csv.h"

#include "core/amount_cells.h"
#include "core/amount_text.h"
#include "core/csv_reader.h"
#include "core/import_checks.h"
#include "storage/database.h"
#include "core/error_text.h"
#include "storage/money.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace inventory {

namespace {

constexpr int kMaxListedErrors = 10;

QString _file_error(const QString& path, const QString& reason) { return path + QLatin1String(": ") + reason; }

QVariant _text_or_null(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Where each column of ours is in the file; -1 when it has none.
struct Columns {
    int code = -1;
    int name = -1;
    int description = -1;
    int unit_price = -1;
    int account_code = -1;

    int last() const { return std::max({code, name, description, unit_price, account_code}); }
};

Columns _columns(const QStringList& headers)
{
    const QStringList& ours = item_csv_headers();
    return {static_cast<int>(headers.indexOf(ours.at(0))), static_cast<int>(headers.indexOf(ours.at(1))),
            static_cast<int>(headers.indexOf(ours.at(2))), static_cast<int>(headers.indexOf(ours.at(3))),
            static_cast<int>(headers.indexOf(ours.at(4)))};
}

QString _cell(const QStringList& cells, int column)
{
    return column >= 0 && column < cells.size() ? cells.at(column) : QString();
}

QString _code_of(const QStringList& cells, const Columns& columns)
{
    return _cell(cells, columns.code).trimmed().toUpper();
}

// One row; nothing on success (counted), else the error text. `repeated` is the error of a code
// that stands on another row of the file too.
std::optional<QString> _import_row(DatabaseService& db, ItemKind kind, const Columns& columns, const QStringList& cells,
                                   const QString& repeated, ItemImportResult& result)
{
    if (columns.last() >= cells.size())
        return QStringLiteral("the row has fewer cells than the header");
    const QString code = _code_of(cells, columns);
    const QString name = _cell(cells, columns.name).trimmed();
    const QString description = _cell(cells, columns.description).trimmed();
    const QString account_code = _cell(cells, columns.account_code).trimmed();
    if (code.isEmpty() || name.isEmpty())
        return QStringLiteral("Code and Name are required");
    if (!repeated.isEmpty())
        return repeated;
    // As the item dialog takes a price: never below zero, and never left empty; a file without
    // the column gives 0.
    const QString price_cell = _cell(cells, columns.unit_price);
    if (columns.unit_price >= 0 && price_cell.trimmed().isEmpty())
        return QStringLiteral("Unit Price is empty");
    const AmountReading price = read_amount_cell(QStringLiteral("Unit Price"), price_cell, AmountRule::NotNegative);
    if (!price.value)
        return price.error;

    const QString type = kind_type(kind);
    try {
        // Codes are unique over both kinds, and an item's account is one of the chart's.
        const Records other = db.query(
            QStringLiteral("SELECT type FROM inventory_items WHERE code = ? AND type <> ?"), {code, type});
        if (!other.isEmpty())
            return QStringLiteral("Code %1 is already used by a %2")
                .arg(code, other.first().value(QStringLiteral("type")).toString().toLower());
        if (!account_code.isEmpty() &&
            db.query(QStringLiteral("SELECT 1 FROM chart_of_accounts WHERE code = ?"), {account_code}).isEmpty())
            return QStringLiteral("Account Code '%1' is not in the chart of accounts").arg(account_code);
        const Records existing =
            db.query(QStringLiteral("SELECT id FROM inventory_items WHERE code = ? AND type = ?"), {code, type});
        if (!existing.isEmpty()) {
            db.execute(
                QStringLiteral("UPDATE inventory_items SET name = ?, description = ?, unit_price = ?, "
                               "account_code = ?, is_active = 1, updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                {name, description, *price.value, _text_or_null(account_code),
                 existing.first().value(QStringLiteral("id"))});
            ++result.updated;
        } else {
            db.execute(QStringLiteral("INSERT INTO inventory_items (code, name, type, description, unit_price, "
                                      "account_code, is_active) VALUES (?, ?, ?, ?, ?, ?, 1)"),
                       {code, name, type, description, *price.value, _text_or_null(account_code)});
            ++result.imported;
        }
    } catch (const std::exception& error) {
        return error_text(error);
    }
    return std::nullopt;
}

}  // namespace

const QStringList& item_csv_headers()
{
    static const QStringList headers = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Description"),
                                        QStringLiteral("Unit Price"), QStringLiteral("Account Code")};
    return headers;
}

int export_items_csv(DatabaseService& db, ItemKind kind, const QString& path)
{
    const QVector<Item> items = load_items(db, kind);
    QVector<QStringList> records;
    records.reserve(items.size() + 1);
    records.append(item_csv_headers());
    for (const Item& item : items)
        records.append({item.code, item.name, item.description, number_text(item.unit_price), item.account_code});

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ItemFileError(_file_error(path, file.errorString()));
    file.write(format_csv(records).toUtf8());
    if (!file.commit())
        throw ItemFileError(_file_error(path, file.errorString()));
    return items.size();
}

ItemImportResult import_items_csv(DatabaseService& db, ItemKind kind, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ItemFileError(_file_error(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ItemFileError(_file_error(path, file.errorString()));
    const std::optional<QString> text = decode_utf8_csv_bytes(bytes);
    if (!text)
        throw ItemFileError(_file_error(path, QStringLiteral("the file is not UTF-8 text")));

    ItemImportResult result;
    const QVector<QStringList> records = parse_csv(*text);
    if (records.isEmpty())
        return result;
    const Columns columns = _columns(records.first());
    // Blank lines are no rows and take no number.
    QVector<KeyedRow> rows;
    for (int r = 1; r < records.size(); ++r) {
        if (!records.at(r).isEmpty())
            rows.append({_code_of(records.at(r), columns), static_cast<int>(rows.size()) + 2});
    }
    const QHash<int, QString> repeated = repeated_key_errors(rows, QStringLiteral("Code"));
    int n = 1;
    for (int r = 1; r < records.size(); ++r) {
        const QStringList& cells = records.at(r);
        if (cells.isEmpty())
            continue;
        ++n;
        if (const std::optional<QString> error = _import_row(db, kind, columns, cells, repeated.value(n), result))
            result.errors.append(QStringLiteral("Row %1: %2").arg(n).arg(*error));
    }
    return result;
}

UserMessage item_import_message(const ItemImportResult& result)
{
    QString text =
        QStringLiteral("Import completed!\n\nImported: %1\nUpdated: %2").arg(result.imported).arg(result.updated);
    const int count = result.errors.size();
    if (count > 0) {
        text += QStringLiteral("\n\nErrors: %1\n").arg(count)
                + result.errors.mid(0, kMaxListedErrors).join(QLatin1Char('\n'));
        if (count > kMaxListedErrors)
            text += QStringLiteral("\n... and %1 more errors").arg(count - kMaxListedErrors);
    }
    return UserMessage::information(QStringLiteral("Import Results"), text);
}

}  // namespace inventory
