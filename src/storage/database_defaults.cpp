/*
 * Fills the empty tables of a book with starter currencies, a company row, account categories and
 * a chart of accounts, and works out an account's category and type from its code. The categories
 * go in before the chart, because chart rows whose file type is unknown look up their category by
 * code range in that table. The chart comes from the opener's hook if it supplies one, else from a
 * CSV file. The same code lookup later fills in accounts that have no category.
 */
#include "storage/database.h"

#include "core/coa_categories.h"
#include "core/console.h"
#include "core/csv_reader.h"
#include "storage/database_schema.h"

#include <QFileInfo>
#include <QHash>

namespace {


struct FileType {
    const char* category;
    const char* type;
};

// The "Type" column of the default chart file; keys are matched exactly.
const QHash<QString, FileType>& file_types()
{
    static const QHash<QString, FileType> types = {
        {QStringLiteral("Fixed_Asset"), {"Fixed Assets", "Asset"}},
        {QStringLiteral("Acc_Dep(FA)"), {"Accumulated Depreciation(BS)", "Asset"}},
        {QStringLiteral("Banking"), {"Bank & Cash", "Asset"}},
        {QStringLiteral("Current_Asset"), {"Current Assets", "Asset"}},
        {QStringLiteral("Current_Liability"), {"Current Liabilities", "Liability"}},
        {QStringLiteral("Long_Term_Liability"), {"Long Term Liabilities", "Liability"}},
        {QStringLiteral("Equity_Reserve"), {"Equity and Reserves", "Equity"}},
        {QStringLiteral("Income"), {"Income", "Income"}},
        {QStringLiteral("COS"), {"Cost of Sale", "COS"}},
        {QStringLiteral("Expense"), {"Admin Expenses", "Expense"}},
        {QStringLiteral("Dep_Exp_P&L"), {"Depreciation(P&L)", "Expense"}},
        {QStringLiteral("Finance_Cost"), {"Finance Cost", "Expense"}},
        {QStringLiteral("Taxation(P&L)"), {"Taxation(P&L)", "Expense"}},
    };
    return types;
}

// Stops at the first row, so the cost does not grow with the table. The table name is pasted into
// the SQL because names cannot be bound as parameters; pass fixed names only.
bool is_empty_table(DatabaseService& db, const QString& table)
{
    return db.query(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" LIMIT 1")).isEmpty();
}

QVariant text_or_null(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

}  // namespace

// One scope covers all the tables, so an error that escapes leaves none of them half filled. Each
// table is tested by itself: deleting one of the three currencies is respected at the next run,
// but a table emptied completely is filled again.
void DatabaseService::_init_default_data()
{
    TransactionScope scope(*this);
    if (is_empty_table(*this, QStringLiteral("currencies"))) {
        const QString sql = QStringLiteral(
            "INSERT INTO currencies (code, name, country, symbol, is_default) VALUES (?, ?, ?, ?, ?)");
        // GBP is the one row marked as default and must agree with the default_currency of the
        // company row below.
        execute(sql, {QStringLiteral("GBP"), QStringLiteral("British Pound"), QStringLiteral("United Kingdom"),
                      QStringLiteral("£"), 1});
        execute(sql, {QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("United States"),
                      QStringLiteral("$"), 0});
        execute(sql, {QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("European Union"),
                      QStringLiteral("€"), 0});
    }
    if (is_empty_table(*this, QStringLiteral("company_settings"))) {
        // The year end is stored as day/month/year text, not in the "YYYY-MM-DD" form the ledger
        // methods take.
        execute(QStringLiteral("INSERT INTO company_settings (business_name, year_end, default_currency) "
                               "VALUES (?, ?, ?)"),
                {QStringLiteral("My Company"), QStringLiteral("31/12/2024"), QStringLiteral("GBP")});
    }
    if (is_empty_table(*this, QStringLiteral("coa_categories")))
        _load_default_coa_categories();
    if (is_empty_table(*this, QStringLiteral("chart_of_accounts"))) {
        const bool copied = _copy_chart_from_demo_database();
        if (!copied)
            _load_default_chart_of_accounts_from_csv();
    }
    scope.commit();
}

// An unset hook counts as false, which sends the caller to the CSV file; calling it unset would
// throw. The hook receives this service, so what it writes through it joins the caller's
// transaction.
bool DatabaseService::_copy_chart_from_demo_database()
{
    return hooks_.fill_first_chart && hooks_.fill_first_chart(*this);
}

// Plain inserts with no check for existing rows, so the caller makes sure the table is empty. The
// display order stored here also decides between overlapping ranges in get_category_from_code().
void DatabaseService::_load_default_coa_categories()
{
    for (const CoaCategory& category : standard_coa_categories()) {
        execute(QStringLiteral("INSERT INTO coa_categories (name, range_from, range_to, display_order) "
                               "VALUES (?, ?, ?, ?)"),
                {category.name, category.range_from, category.range_to, category.display_order});
    }
}

// A missing or unreadable file, or a failing statement, is printed and goes no further, so the
// caller carries on to its commit and the book can open with an empty or partial chart.
void DatabaseService::_load_default_chart_of_accounts_from_csv(const QString& csv_path)
{
    const QString path = csv_path.isEmpty() ? hooks_.default_chart_csv : csv_path;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        console::print(QStringLiteral("Assets/Import_CoA_bookkeepig.csv not found. "
                                      "Add CoA to Assets folder for new DBs."));
        return;
    }
    try {
        const std::optional<CsvTable> table = read_csv_file(path);
        if (!table)
            throw DatabaseError(QStringLiteral("cannot read ") + path);
        for (const auto& row : table->rows) {
            const QString code = row.value(QStringLiteral("Account Code")).trimmed();
            const QString name = row.value(QStringLiteral("Account Name")).trimmed();
            if (code.isEmpty() || name.isEmpty())
                continue;
            const QString file_type = row.value(QStringLiteral("Type")).trimmed();
            QString category;
            QString type;
            // The file's own type wins over the code: "Banking" gives "Bank & Cash" and "Asset"
            // whatever the number. For an unknown type the code range picks the category, and the
            // category picks the type.
            const auto mapped = file_types().constFind(file_type);
            if (mapped != file_types().constEnd()) {
                category = QString::fromUtf8(mapped->category);
                type = QString::fromUtf8(mapped->type);
            } else {
                category = get_category_from_code(code);
                type = get_type_from_category(category);
            }
            // A constraint error undoes just the failing INSERT and keeps the transaction, so that
            // row is skipped and the loop goes on. Other database errors end the load through the
            // outer handler.
            try {
                execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, category, is_system, "
                                       "is_active) VALUES (?, ?, ?, ?, 1, 1)"),
                        {code, name, text_or_null(type), text_or_null(category)});
            } catch (const DatabaseError& error) {
                // A code already present, or a category the file names that is not in the table.
                if (!error.is_constraint_violation())
                    throw;
            }
        }
        console::print(QStringLiteral("Loaded default chart of accounts from ") + path);
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Error loading chart of accounts from CSV: ") + error.message());
    }
}

// Both ends of a range count: code 1000 matches a range from 1000 to 1999. Spaces around the code
// are ignored, but "1000A" or "10.5" is not a whole number and gives null without a query.
QString DatabaseService::get_category_from_code(const QString& code)
{
    bool ok = false;
    const qlonglong number = code.trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    const Records rows = query(QStringLiteral("SELECT name FROM coa_categories WHERE is_active = 1 "
                                              "AND range_from <= ? AND range_to >= ? "
                                              "ORDER BY display_order LIMIT 1"),
                               {number, number});
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("name")).toString();
}

// Looks in the program's standard categories, not in the coa_categories table, so a category that
// exists only in the book has no type here.
QString DatabaseService::get_type_from_category(const QString& category_name)
{
    const CoaCategory* category = find_standard_coa_category(category_name);
    return category ? category->derived_type : QString();
}

// Opens no scope of its own: outside a transaction each UPDATE commits by itself, and an error
// part way keeps the earlier ones. The error is printed, not passed on.
void DatabaseService::_update_account_categories()
{
    try {
        // A chart table without the category column is left alone, since the query below would
        // fail on it.
        if (!schema::table_columns(*this, QStringLiteral("chart_of_accounts")).contains(QStringLiteral("category")))
            return;
        const Records accounts = query(
            QStringLiteral("SELECT code FROM chart_of_accounts WHERE category IS NULL OR category = ''"));
        for (const Record& account : accounts) {
            const QString code = account.value(QStringLiteral("code")).toString();
            const QString category = get_category_from_code(code);
            // An account outside every active range keeps its row as it is and is looked at again
            // on the next call.
            if (category.isEmpty())
                continue;
            // Replaces the type as well as the category, even where a type was already set; a
            // category without a standard type writes null.
            execute(QStringLiteral("UPDATE chart_of_accounts SET category = ?, type = ? WHERE code = ?"),
                    {category, text_or_null(get_type_from_category(category)), code});
        }
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Error updating categories: ") + error.message());
    }
}
