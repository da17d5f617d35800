#include "services/chart_of_accounts/chart_csv.h"

#include "core/csv_columns.h"
#include "core/error_text.h"
#include "core/import_checks.h"
#include "core/message_lists.h"
#include "services/chart_of_accounts/accounts.h"
#include "storage/csv_update.h"
#include "storage/database.h"

namespace chart_of_accounts {

namespace {

// The summary lists this many errors; the box becomes a report beyond kMaxErrorsInBox.
constexpr int kMaxListedErrors = 20;
constexpr int kMaxErrorsInBox = 10;

QString _yes_no(const QVariant& flag) { return flag.toInt() != 0 ? QStringLiteral("Yes") : QStringLiteral("No"); }

QVariant _text_or_null(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

bool _is_one_of(const QString& cell, const QString& extra_word)
{
    const QString word = cell.trimmed().toLower();
    return word == QLatin1String("yes") || word == QLatin1String("true") || word == QLatin1String("1")
           || word == QLatin1String("y") || word == extra_word;
}

// What an import reads once rather than on every row: the categories with their ranges, and
// every account's code with its developer lock and category. The import adds what it inserts.
struct ChartBook {
    struct Category {
        QString name;
        qint64 from = 0;
        qint64 to = 0;
        bool active = true;
    };
    struct Account {
        bool locked_by_dev = false;
        QString category;
    };

    explicit ChartBook(DatabaseService& db)
    {
        db.query_each(QStringLiteral("SELECT name, range_from, range_to, IFNULL(is_active, 1) FROM coa_categories "
                                     "ORDER BY display_order, rowid"),
                      {}, [this](const RowView& row) {
                          categories.append({row.text(0), row.integer(1), row.integer(2), row.integer(3) != 0});
                      });
        db.query_each(QStringLiteral("SELECT code, COALESCE(locked_by_dev, 0), category FROM chart_of_accounts"), {},
                      [this](const RowView& row) { accounts.insert(row.text(0), {row.integer(1) != 0, row.text(2)}); });
    }
    // The active category whose range holds the code, first in display order; empty for none
    // (as DatabaseService::get_category_from_code reads it).
    QString category_of_code(const QString& code) const
    {
        bool ok = false;
        const qint64 number = code.trimmed().toLongLong(&ok);
        if (!ok)
            return QString();
        for (const Category& category : categories) {
            if (category.active && category.from <= number && category.to >= number)
                return category.name;
        }
        return QString();
    }
    const Category* category_named(const QString& name) const
    {
        for (const Category& category : categories) {
            if (category.name == name)
                return &category;
        }
        return nullptr;
    }

    QVector<Category> categories;
    QHash<QString, Account> accounts;
};

// Why the code does not belong to the category: the code of an account is a number inside its
// category's range (the category from coa_categories, where the developer tools may add some).
std::optional<QString> _code_refusal(const ChartBook& book, const QString& code, const QString& category)
{
    if (!is_numeric_code(code))
        return QStringLiteral("Account code '%1' must be a number").arg(echoed_cell(code));
    if (category.isEmpty())
        return QStringLiteral("Account code %1 is in no category's range").arg(echoed_cell(code));
    const ChartBook::Category* range = book.category_named(category);
    if (!range)
        return QStringLiteral("Category '%1' does not exist (Code: %2)").arg(echoed_cell(category), echoed_cell(code));
    // More digits than any range has is outside every one of them.
    const qint64 number = code.size() > 9 ? range->to + 1 : code.toLongLong();
    if (number < range->from || number > range->to)
        return QStringLiteral("Account code %1 is outside the %2 range %3-%4")
            .arg(echoed_cell(code), category)
            .arg(range->from)
            .arg(range->to);
    return std::nullopt;
}

// The file's columns: Code and Name are needed. A new account reads a column the file lacks as an
// empty cell, as a short row's cells did; an account the books hold keeps its stored value.
CsvHeaderReading _read_header(const QStringList& headers)
{
    return read_csv_header(headers, layout_columns(chart_csv_headers(), 2), chart_csv_headers());
}

// The stored columns an import writes, in the order of a row's values, each with its column of
// the file.
QVector<CsvField> _fields()
{
    const QStringList& names = chart_csv_headers();
    return {{QStringLiteral("name"), names.at(1)},      {QStringLiteral("type"), names.at(2)},
            {QStringLiteral("parent_code"), names.at(3)}, {QStringLiteral("category"), names.at(4)},
            {QStringLiteral("is_active"), names.at(5)},   {QStringLiteral("is_locked"), names.at(6)}};
}

// One row; nothing on success, else the error line, empty for a row whose code stands on other
// rows too and was named with them already.
std::optional<QString> _import_row(DatabaseService& db, ChartBook& book, const CategoryLock& category_lock,
                                   const CsvColumns& file, const CsvUpdate& update, const QStringList& cells, int n,
                                   RepeatedKeys& repeated)
{
    const QStringList& names = chart_csv_headers();
    const QString code = file.cell(cells, names.at(0));
    const QString name = file.cell(cells, names.at(1));
    QString type = file.cell(cells, names.at(2));
    const QString parent = file.cell(cells, names.at(3));
    QString category = file.cell(cells, names.at(4));
    const bool active = read_active_cell(file.cell(cells, names.at(5)));
    const bool locked = read_locked_cell(file.cell(cells, names.at(6)));
    const QString row = QStringLiteral("Row %1: ").arg(n);

    if (code.isEmpty())
        return row + QStringLiteral("Missing account code");
    if (name.isEmpty())
        return row + QStringLiteral("Missing account name (Code: %1)").arg(echoed_cell(code));
    if (repeated.contains(n))
        return repeated.take_problem(n);
    QString too_long = cell_length_error(QStringLiteral("Code"), code, cell_limits::kCode);
    if (too_long.isEmpty())
        too_long = cell_length_error(QStringLiteral("Name"), name, cell_limits::kName);
    if (too_long.isEmpty())
        too_long = cell_length_error(QStringLiteral("Type"), type, cell_limits::kCode);
    if (!too_long.isEmpty())
        return row + too_long;
    try {
        const auto existing = book.accounts.find(code);
        // An account the file names without a Category column keeps its own: the code's range
        // could give another where the developer tools added categories.
        const bool keeps_category = existing != book.accounts.end() && !file.has(names.at(4));
        if (keeps_category)
            category = existing->category;
        if (category.isEmpty() && is_numeric_code(code))
            category = book.category_of_code(code);
        // A kept category and the code stay as they are: nothing of theirs to check.
        if (const std::optional<QString> refusal =
                keeps_category ? std::nullopt : _code_refusal(book, code, category))
            return row + *refusal;
        if (type.isEmpty())
            type = DatabaseService::get_type_from_category(category);
        if (!parent.isEmpty() && !book.accounts.contains(parent))
            return row + QStringLiteral("Parent code '%1' does not exist (Code: %2)").arg(echoed_cell(parent), code);

        const QVariantList values = {
            name, _text_or_null(type), _text_or_null(parent), _text_or_null(category), active ? 1 : 0, locked ? 1 : 0};
        if (existing != book.accounts.end()) {
            // The developer lock is the makers' promise that the account stays as shipped.
            if (existing->locked_by_dev)
                return row + QStringLiteral("Account %1 is locked by developer and cannot be changed").arg(code);
            if (const std::optional<QString> locked =
                    keeps_category ? std::nullopt : category_lock.refusal(code, existing->category, category))
                return row + *locked;
            update.execute(db, values, {code});
            if (!keeps_category)
                existing->category = category;
            return std::nullopt;
        }
        try {
            db.execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, parent_code, category, "
                                      "is_active, is_locked, is_system) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                       QVariantList{code} + values);
            book.accounts.insert(code, {false, category});
        } catch (const DatabaseError& error) {
            const QString reason = error.message();
            if (reason.contains(QLatin1String("UNIQUE constraint")))
                return row + QStringLiteral("Account code '%1' already exists").arg(code);
            if (reason.contains(QLatin1String("FOREIGN KEY constraint")))
                return row + QStringLiteral("Invalid parent code or category (Code: %1)").arg(code);
            return row + QStringLiteral("Database error - %1 (Code: %2)").arg(reason, code);
        }
    } catch (const std::exception& error) {
        return row + error_text(error);
    }
    return std::nullopt;
}

}  // namespace

const QStringList& chart_csv_headers()
{
    static const QStringList headers = {
        QStringLiteral("Code"),     QStringLiteral("Name"),   QStringLiteral("Type"),   QStringLiteral("Parent Code"),
        QStringLiteral("Category"), QStringLiteral("Active"), QStringLiteral("Locked"),
    };
    return headers;
}

TableRows chart_export_rows(DatabaseService& db)
{
    const Records accounts = db.query(QStringLiteral(
        "SELECT code, name, type, parent_code, category, is_active, is_locked FROM chart_of_accounts ORDER BY code"));
    TableRows rows;
    rows.reserve(accounts.size());
    for (const Record& account : accounts) {
        auto text = [&account](const char* column) { return account.value(QString::fromLatin1(column)).toString(); };
        rows.append({text("code"), text("name"), text("type"), text("parent_code"), text("category"),
                     _yes_no(account.value(QStringLiteral("is_active"))),
                     _yes_no(account.value(QStringLiteral("is_locked")))});
    }
    return rows;
}

TableRows chart_sample_rows()
{
    const QString no_parent;
    return {
        {QStringLiteral("1000"), QStringLiteral("Sales Revenue"), QStringLiteral("Income"), no_parent,
         QStringLiteral("Income"), QStringLiteral("Yes"), QStringLiteral("No")},
        {QStringLiteral("1500"), QStringLiteral("Cost of Sales"), QStringLiteral("Expense"), no_parent,
         QStringLiteral("Cost of Sale"), QStringLiteral("Yes"), QStringLiteral("No")},
        {QStringLiteral("2000"), QStringLiteral("Office Expenses"), QStringLiteral("Expense"), no_parent,
         QStringLiteral("Admin Expenses"), QStringLiteral("Yes"), QStringLiteral("No")},
    };
}

QString chart_sample_file_name() { return QStringLiteral("chart_of_accounts_sample.csv"); }

bool read_active_cell(const QString& cell)
{
    return cell.trimmed().isEmpty() || _is_one_of(cell, QStringLiteral("active"));
}

bool read_locked_cell(const QString& cell) { return _is_one_of(cell, QStringLiteral("locked")); }

ChartImportResult import_chart_rows(DatabaseService& db, const QStringList& headers, const QVector<QStringList>& rows,
                                    const ImportProgress& progress)
{
    ChartImportResult result;
    const CsvHeaderReading header = _read_header(headers);
    if (!header.ok()) {
        result.refusal = header.message;
        return result;
    }
    const CsvColumns& file = header.columns;
    const CsvUpdate update(file, QStringLiteral("chart_of_accounts"), _fields(), QString(), QStringLiteral("code = ?"));
    // One transaction for the file: a Cancel leaves the chart as it was.
    TransactionScope whole(db);
    ChartBook book(db);
    const CategoryLock category_lock(db);
    RepeatedKeys repeated =
        RepeatedKeys::of_cells(rows, file.index(chart_csv_headers().at(0)), QStringLiteral("Account code"));
    ImportSteps steps(progress, rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        if (!steps.reached(i))
            return {0, 0, {}, true};
        const QStringList& cells = rows.at(i);
        if (is_blank_row(cells)) {
            ++result.skipped;
            continue;
        }
        if (const std::optional<QString> error =
                _import_row(db, book, category_lock, file, update, cells, i + 2, repeated)) {
            if (!error->isEmpty())
                result.errors.append(*error);
        } else {
            ++result.imported;
        }
    }
    if (!steps.reached(rows.size()))
        return {0, 0, {}, true};
    whole.commit();
    return result;
}

UserMessage chart_import_message(const ChartImportResult& result)
{
    if (!result.refusal.isEmpty())
        return UserMessage::warning(QStringLiteral("Import Error"), result.refusal);
    QString text = QStringLiteral("Import Complete\n\n");
    text += QStringLiteral("Imported: %1 account(s)\n").arg(result.imported);
    if (result.skipped > 0)
        text += QStringLiteral("Skipped: %1 empty row(s)\n").arg(result.skipped);
    const int count = result.errors.size();
    if (count > 0) {
        text += QStringLiteral("Errors: %1 error(s)\n\n").arg(count);
        text += (count <= kMaxListedErrors ? QStringLiteral("Error details:\n") : QStringLiteral("First 20 errors:\n")) +
                listed_items(result.errors, kMaxListedErrors, QStringLiteral("\n"), QStringLiteral(" errors"));
    }
    if (count > kMaxErrorsInBox)
        return {UserInteraction::MessageKind::Report, QStringLiteral("Import Errors"), text};
    if (count > 0)
        return UserMessage::warning(QStringLiteral("Import Complete"), text);
    return UserMessage::information(QStringLiteral("Import Complete"), text);
}

}  // namespace chart_of_accounts
