#pragma once

#include "storage/ledger_types.h"
#include "storage/sqlite_connection.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class DatabaseService;
class OpeningProgress;
class TransactionScope;

// Settings that belong together, written in this order.
using SettingsList = QVector<QPair<QString, QVariant>>;

// The outcome of writing a SettingsList: on failure the key whose write did not take, and an
// error text that names it.
struct SettingsWriteResult {
    bool success = false;
    QString failed_key;
    QString error;
};

// What the installation adds to a plain database file. The one opener of a mode's database
// (open_mode_database) fills it in; a file opened without it is taken as it is, and a new one
// gets no chart of accounts.
struct DatabaseFileHooks {
    // The chart file loaded into an empty chart of accounts.
    QString default_chart_csv;
    // Tried first for an empty chart; true when it filled the chart.
    std::function<bool(DatabaseService&)> fill_first_chart;
    // Held while a connection to the file opens (a protected file is writable only inside it);
    // null when the file needs nothing.
    std::function<std::shared_ptr<void>(const QString& db_path)> open_window;
    // Called each time the connection to the file has closed.
    std::function<void(const QString& db_path)> closed;
    // Called when a statement on any of the file's connections (readers included) finds the file
    // damaged (SQLite's "database disk image is malformed" or "file is not a database"), with
    // SQLite's words, before the error reaches the caller; on the statement's thread.
    std::function<void(const QString& db_path, const QString& reason)> damaged;
    // Told of the opening's slow steps while the constructor runs (storage/opening_progress.h);
    // null tells nobody.
    OpeningProgress* progress = nullptr;
};

// The one data-access object: one SQLite file and one connection to it. Outside a
// TransactionScope every write commits at once; inside one, nothing commits until the
// outermost scope does.
class DatabaseService {
public:
    // Opens (creating it when missing) the file `db_name` in the folder `db_path`, creates the
    // schema and default data and migrates an older file.
    DatabaseService(const QString& db_name, const QString& db_path, DatabaseFileHooks hooks = {});
    ~DatabaseService();
    DatabaseService(const DatabaseService&) = delete;
    DatabaseService& operator=(const DatabaseService&) = delete;

    // A second connection to the same file, read-only, without the opening's schema work and
    // with the damage hook alone, for reads on another thread: the thread that makes it uses it
    // and ends it, and nothing else touches it. Throws DatabaseError when it cannot be made.
    std::unique_ptr<DatabaseService> open_reader() const;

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
    // The same, with why a setting did not take.
    SettingsWriteResult store_app_setting(const QString& key, const QVariant& value);
    // Writes every setting of the list in one transaction: all of them, or none when one does
    // not take (the first such key is named). Asks for full synchronous writes after the commit.
    SettingsWriteResult set_app_settings(const SettingsList& settings);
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
    // Reads the default chart file; an empty path means the one the opener named.
    void _load_default_chart_of_accounts_from_csv(const QString& csv_path = QString());
    // Fills the category and type of accounts that have no category.
    void _update_account_categories();

    // The active category whose code range holds the code, lowest display order first; null
    // when the code is not a whole number or lies outside every range.
    QString get_category_from_code(const QString& code);
    // "Revenue", "Expense", "Asset", "Liability" or "Equity"; null for an unknown category.
    static QString get_type_from_category(const QString& category_name);

    // The ledger engine (LedgerEngine, YearEndClosingService and the account lookups), offered
    // here for the pages. Dates are "YYYY-MM-DD" text; amounts are in the home currency.
    std::optional<double> get_exchange_rate_to_default(const QString& currency_code,
                                                       const QString& transaction_date = QString());
    double convert_to_default_currency(double amount, const QString& currency_code,
                                       const QString& transaction_date = QString());
    double get_account_balance(const QString& account_code, const QString& as_of_date,
                               bool exclude_year_end_closing = false, bool convert_to_default = true,
                               bool include_bank_account_side = true);
    FxRevaluations calculate_unrealized_fx_adjustments(const QString& report_date, bool permanent_only = false);
    QVector<GlPosting> get_gl_postings(const QString& from_date, const QString& to_date,
                                       bool exclude_year_end_closing = false, bool convert_to_default = true);
    TrialBalance get_trial_balance(const QString& from_date, const QString& to_date,
                                   bool period_balances_only = true, bool exclude_year_end_closing = false,
                                   bool convert_to_default = true);
    AccountPeriodBalance get_account_period_balance(const QString& account_code, const QString& from_date,
                                                    const QString& to_date, bool exclude_year_end_closing = false,
                                                    bool convert_to_default = true);
    int delete_journals_for_reference(const QString& reference);
    int update_system_journal_date(const QString& reference, const QString& old_date, const QString& new_date,
                                   const QString& description);
    NetIncome calculate_net_income(const QString& from_date, const QString& to_date);
    double calculate_retained_earnings(const QString& as_of_date);
    QString get_retained_earnings_account();
    bool is_control_account(const QString& account_code);
    std::optional<Record> get_latest_year_end_closing();
    bool is_period_locked(const QString& date);
    YearEndClosingResult perform_year_end_closing(const QString& year_end_date);
    YearEndClosingResult reverse_year_end_closing(const QString& year_end_date);

    // Whom the schema work of the opening tells of its slow steps: the hooks' listener while the
    // constructor runs, null after.
    OpeningProgress* opening_progress() const { return hooks_.progress; }

    bool in_transaction() const { return transaction_depth_ > 0; }
    // The open connection, for work the operations above do not cover (SQL functions,
    // backups); throws when closed.
    SqliteConnection& connection();

private:
    friend class TransactionScope;

    struct ReaderTag {};
    DatabaseService(ReaderTag, const QString& db_file, DatabaseFileHooks hooks);

    void _ensure_connection();
    // Every statement on `connection` that finds the file damaged tells the damaged hook, however
    // the statement was reached.
    void _report_damage(SqliteConnection& connection) const;
    // Whether the key's stored value is `stored` (null for a null value).
    bool _setting_reads_back(const QString& key, const QVariant& stored);
    SqliteConnection& _open_connection_or_throw();
    // The opener's first chart (a packaged live database takes the demo one); true when it did.
    bool _copy_chart_from_demo_database();
    // The old exchange-rate layout (one row per currency pair) to rates into the home currency.
    void _migrate_old_exchange_rates();
    void _fill_bill_posting_rates();

    QString db_path_;
    DatabaseFileHooks hooks_;
    std::unique_ptr<SqliteConnection> connection_;
    bool ever_connected_ = false;
    bool reader_ = false;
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

// The statements behind the settings and branding methods, on a bare connection (another
// mode's file). Database errors throw.
QString read_app_setting(SqliteConnection& connection, const QString& key, const QString& default_value);
void write_app_setting(SqliteConnection& connection, const QString& key, const QVariant& stored_value);
QByteArray read_branding_blob(SqliteConnection& connection, const QString& asset_key);
void write_branding_blob(SqliteConnection& connection, const QString& asset_key, const QByteArray& blob_data);
// The company_settings row with the highest id, every column (an older file may lack some).
std::optional<Record> read_company_settings(SqliteConnection& connection);

// The text a setting value is stored as: a truth value as 1 or 0, a number as its text.
QVariant setting_storage_value(const QVariant& value);
