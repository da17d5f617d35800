#pragma once

#include "shared/sqlite_connection.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class DemoWritableGuard;
class TransactionScope;

// The one data-access object: one SQLite file and one connection to it. Outside a
// TransactionScope every write commits at once; inside one, nothing commits until the
// outermost scope does.
class DatabaseService {
public:
    // Without a folder the file goes to the per-user data folder, "Demo Data" or "Live Data".
    explicit DatabaseService(const QString& db_name = QStringLiteral("bookkeeping.db"),
                             const QString& db_path = QString());
    ~DatabaseService();
    DatabaseService(const DatabaseService&) = delete;
    DatabaseService& operator=(const DatabaseService&) = delete;

    const QString& db_path() const { return db_path_; }
    bool is_demo() const;

    bool connect();
    void close();
    bool is_open() const { return connection_ != nullptr; }

    // Statements with positional "?" parameters. Database errors throw DatabaseError.
    Records query(const QString& sql, const QVariantList& params = {});
    // Streams rows without building records (large aggregations).
    void query_each(const QString& sql, const QVariantList& params,
                    const std::function<void(const RowView&)>& row_fn);
    // Returns the number of rows changed.
    qint64 execute(const QString& sql, const QVariantList& params = {});
    // Returns the new row id; does not reopen a closed connection.
    qint64 execute_return_id(const QString& sql, const QVariantList& params = {});

    // Settings: the stored text, or `default_value` when missing, null or empty.
    QString get_app_setting(const QString& key, const QString& default_value = QString());
    bool set_app_setting(const QString& key, const QVariant& value);
    QVariantMap get_all_app_settings();

    QByteArray get_branding_blob(const QString& asset_key);
    bool set_branding_blob(const QString& asset_key, const QByteArray& blob_data);

    // The company_settings row with the highest id.
    std::optional<Record> get_company_settings();
    QVariantMap update_company_settings(const QVariantMap& settings);

    // Schema creation with default data, and migrations of older files. Both run at every
    // opening and add only what is missing.
    void init_database();
    void migrate_database();

    // Default data: currencies, the company row, the thirteen categories and the default
    // chart, each only while its table is empty. The loaders below write in the caller's
    // transaction and do not commit.
    void _init_default_data();
    void _load_default_coa_categories();
    // Reads the default chart file; an empty path means the one in the Assets folder.
    void _load_default_chart_of_accounts_from_csv(const QString& csv_path = QString());
    // Fills the category and type of accounts that have no category.
    void _update_account_categories();

    // The active category whose code range holds the code, lowest display order first; null
    // when the code is not a whole number or lies outside every range.
    QString get_category_from_code(const QString& code);
    // "Revenue", "Expense", "Asset", "Liability" or "Equity"; null for an unknown category.
    static QString get_type_from_category(const QString& category_name);

    bool in_transaction() const { return transaction_depth_ > 0; }
    // The open connection, for work the operations above do not cover (SQL functions,
    // backups); throws when closed.
    SqliteConnection& connection();

private:
    friend class TransactionScope;

    void _ensure_connection();
    SqliteConnection& _open_connection_or_throw();
    // Packaged build: checks the existing file and deploys a template before it is opened.
    void _prepare_database_file(const QString& db_name);
    // Demo database: the safeguard before the file is opened, and after construction.
    void _apply_demo_safeguard_before_open();
    void _apply_demo_safeguard_after_open();
    // Packaged live database: takes the first chart from a demo database; true when it did.
    bool _copy_chart_from_demo_database();
    // The old exchange-rate layout (one row per currency pair) to rates into the home currency.
    void _migrate_old_exchange_rates();

    QString db_path_;
    std::unique_ptr<SqliteConnection> connection_;
    // Keeps the protected demo database writable while it is being built and upgraded.
    std::unique_ptr<DemoWritableGuard> construction_window_;
    bool ever_connected_ = false;
    int transaction_depth_ = 0;
    // Bumped at every close, so a scope that outlives its connection does nothing.
    int connection_generation_ = 0;
};

// Begins a transaction (a savepoint inside an open one); commits on commit(), rolls back when
// destroyed uncommitted, so an early return or an exception leaves nothing behind.
class TransactionScope {
public:
    explicit TransactionScope(DatabaseService& db);
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    void commit();

private:
    void _end(bool commit);

    DatabaseService& db_;
    int depth_;
    int generation_;
    bool done_ = false;
};

// Settings and branding images of the demo database, whatever the current mode, each through
// a short-lived connection of its own.
QByteArray get_branding_from_demo_db(const QString& asset_key);
QString get_app_setting_from_demo_db(const QString& key, const QString& default_value = QString());
bool set_app_setting_to_demo_db(const QString& key, const QVariant& value);
bool set_branding_to_demo_db(const QString& asset_key, const QByteArray& blob_data);

// The text a setting value is stored as: a truth value as 1 or 0, a number as its text.
QVariant setting_storage_value(const QVariant& value);
