#include "services/inventory/items_csv.h"

#include "core/amount_cells.h"
#include "core/amount_text.h"
#include "core/csv_columns.h"
#include "core/csv_reader.h"
#include "core/import_checks.h"
#include "core/message_lists.h"
#include "storage/csv_update.h"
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

// Code and Name are needed. A new item reads Description, Unit Price and Account Code as empty (a
// price of 0) when the file lacks them; an item the books hold keeps its own.
CsvHeaderReading _read_header(const QStringList& headers)
{
    return read_csv_header(headers, layout_columns(item_csv_headers(), 2), item_csv_headers());
}

// The stored columns an update writes, in the order of a row's values, each with its column of
// the file.
QVector<CsvField> _fields()
{
    const QStringList& ours = item_csv_headers();
    return {{QStringLiteral("name"), ours.at(1)},
            {QStringLiteral("description"), ours.at(2)},
            {QStringLiteral("unit_price"), ours.at(3)},
            {QStringLiteral("account_code"), ours.at(4)}};
}

Columns _columns(const CsvColumns& file)
{
    const QStringList& ours = item_csv_headers();
    return {file.index(ours.at(0)), file.index(ours.at(1)), file.index(ours.at(2)), file.index(ours.at(3)),
            file.index(ours.at(4))};
}

QString _cell(const QStringList& cells, int column)
{
    return column >= 0 && column < cells.size() ? cells.at(column) : QString();
}

QString _code_of(const QStringList& cells, const Columns& columns)
{
    return _cell(cells, columns.code).trimmed().toUpper();
}

// What an import reads once rather than on every row: every item's code with its id and kind
// (codes are unique over both kinds), and the chart's codes. The import adds what it inserts.
struct ItemBook {
    struct Stored {
        qint64 id = 0;
        QString type;
    };
    explicit ItemBook(DatabaseService& db)
    {
        db.query_each(QStringLiteral("SELECT code, id, type FROM inventory_items ORDER BY id"), {},
                      [this](const RowView& row) {
                          if (!items.contains(row.text(0)))
                              items.insert(row.text(0), {row.integer(1), row.text(2)});
                      });
        db.query_each(QStringLiteral("SELECT code FROM chart_of_accounts"), {},
                      [this](const RowView& row) { accounts.insert(row.text(0)); });
    }
    QHash<QString, Stored> items;
    QSet<QString> accounts;
};

// Row `n`; nothing on success (counted), else its error line, empty for a row whose code stands
// on other rows too and was named with them already.
std::optional<QString> _import_row(DatabaseService& db, ItemBook& book, ItemKind kind, const Columns& columns,
                                   const CsvUpdate& update, const QStringList& cells, int n, RepeatedKeys& repeated,
                                   ItemImportResult& result)
{
    const auto fail = [n](const QString& error) -> QString {
        return QStringLiteral("Row ") + QString::number(n) + QStringLiteral(": ") + error;
    };
    if (columns.last() >= cells.size())
        return fail(QStringLiteral("the row has fewer cells than the header"));
    const QString code = _code_of(cells, columns);
    const QString name = _cell(cells, columns.name).trimmed();
    const QString description = _cell(cells, columns.description).trimmed();
    const QString account_code = _cell(cells, columns.account_code).trimmed();
    if (code.isEmpty() || name.isEmpty())
        return fail(QStringLiteral("Code and Name are required"));
    if (repeated.contains(n))
        return repeated.take_problem(n);
    QString too_long = cell_length_error(QStringLiteral("Code"), code, cell_limits::kCode);
    if (too_long.isEmpty())
        too_long = cell_length_error(QStringLiteral("Name"), name, cell_limits::kName);
    if (too_long.isEmpty())
        too_long = cell_length_error(QStringLiteral("Description"), description, cell_limits::kDescription);
    if (!too_long.isEmpty())
        return fail(too_long);
    // As the item dialog takes a price: never below zero, and never left empty; a file without
    // the column gives 0.
    const QString price_cell = _cell(cells, columns.unit_price);
    if (columns.unit_price >= 0 && price_cell.trimmed().isEmpty())
        return fail(QStringLiteral("Unit Price is empty"));
    const AmountReading price = read_amount_cell(QStringLiteral("Unit Price"), price_cell, AmountRule::NotNegative);
    if (!price.value)
        return fail(price.error);

    const QString type = kind_type(kind);
    try {
        // Codes are unique over both kinds, and an item's account is one of the chart's.
        const auto existing = book.items.constFind(code);
        if (existing != book.items.constEnd() && existing->type != type)
            return fail(QStringLiteral("Code %1 is already used by a %2").arg(code, existing->type.toLower()));
        if (!account_code.isEmpty() && !book.accounts.contains(account_code))
            return fail(
                QStringLiteral("Account Code '%1' is not in the chart of accounts").arg(echoed_cell(account_code)));
        if (existing != book.items.constEnd()) {
            update.execute(db, {name, description, *price.value, _text_or_null(account_code)}, {existing->id});
            ++result.updated;
        } else {
            const qint64 id = db.execute_return_id(
                QStringLiteral("INSERT INTO inventory_items (code, name, type, description, unit_price, "
                               "account_code, is_active) VALUES (?, ?, ?, ?, ?, ?, 1)"),
                {code, name, type, description, *price.value, _text_or_null(account_code)});
            book.items.insert(code, {id, type});
            ++result.imported;
        }
    } catch (const std::exception& error) {
        return fail(error_text(error));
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

ItemImportResult import_items_csv(DatabaseService& db, ItemKind kind, const QString& path,
                                  const ImportProgress& progress)
{
    const ImportFileReading reading = read_import_file(path, ImportText::Utf8Only);
    if (reading.state != ImportFileReading::State::Read)
        throw ItemFileError(reading.message);

    ItemImportResult result;
    const QVector<QStringList>& records = reading.records;
    if (is_empty_csv(records)) {
        result.refusal = empty_csv_file_text();
        return result;
    }
    const CsvHeaderReading header = _read_header(records.first());
    if (!header.ok()) {
        result.refusal = header.message;
        return result;
    }
    const Columns columns = _columns(header.columns);
    // An update brings a deleted item back.
    const CsvUpdate update(header.columns, QStringLiteral("inventory_items"), _fields(),
                           QStringLiteral("is_active = 1, updated_at = CURRENT_TIMESTAMP"), QStringLiteral("id = ?"));
    // Blank lines are no rows and take no number.
    QVector<KeyedRow> rows;
    for (int r = 1; r < records.size(); ++r) {
        if (!records.at(r).isEmpty())
            rows.append({_code_of(records.at(r), columns), static_cast<int>(rows.size()) + 2});
    }
    RepeatedKeys repeated(rows, QStringLiteral("Code"));
    // One transaction for the file: a Cancel leaves the catalogue as it was.
    TransactionScope whole(db);
    ItemBook book(db);
    ImportSteps steps(progress, records.size() - 1);
    int n = 1;
    for (int r = 1; r < records.size(); ++r) {
        if (!steps.reached(r - 1))
            return {0, 0, {}, true};
        const QStringList& cells = records.at(r);
        if (cells.isEmpty())
            continue;
        ++n;
        const std::optional<QString> error = _import_row(db, book, kind, columns, update, cells, n, repeated, result);
        if (error && !error->isEmpty())
            result.errors.append(*error);
    }
    if (!steps.reached(records.size() - 1))
        return {0, 0, {}, true};
    whole.commit();
    return result;
}

UserMessage item_import_message(const ItemImportResult& result)
{
    if (!result.refusal.isEmpty())
        return UserMessage::warning(QStringLiteral("Import Error"), result.refusal);
    QString text =
        QStringLiteral("Import completed!\n\nImported: %1\nUpdated: %2").arg(result.imported).arg(result.updated);
    const int count = result.errors.size();
    if (count > 0) {
        text += QStringLiteral("\n\nErrors: %1\n").arg(count) +
                listed_items(result.errors, kMaxListedErrors, QStringLiteral("\n"), QStringLiteral(" errors"));
    }
    return UserMessage::information(QStringLiteral("Import Results"), text);
}

}  // namespace inventory
