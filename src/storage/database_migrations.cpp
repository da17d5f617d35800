#include "storage/database.h"

#include "core/console.h"
#include "storage/bank_line_totals.h"
#include "storage/database_schema.h"
#include "storage/journal_totals.h"
#include "storage/money.h"

#include <QPair>
#include <QSet>

#include <cmath>
#include <functional>

namespace {

// Appends a column of the layout when missing and announces it when `message` is given.
bool add_column(DatabaseService& db, const char* table, const char* column, const char* message = nullptr)
{
    const bool added = schema::add_column_if_missing(db, QLatin1String(table), QLatin1String(column));
    if (added && message)
        console::print(QString::fromUtf8(message));
    return added;
}

bool add_announced_column(DatabaseService& db, const char* table, const char* column)
{
    const QByteArray message = QByteArray("Added ") + column + " column to " + table;
    return add_column(db, table, column, message.constData());
}

void create_index(DatabaseService& db, const char* name)
{
    db.execute(schema::create_index_sql(schema::index(QLatin1String(name))));
}

}  // namespace

namespace {

// Runs one step of the migration in a transaction of its own; a failure is printed after
// `error_prefix` and the step's writes are undone.
using MigrationStep = std::function<void(const char* error_prefix, const std::function<void()>& body)>;

// A step that adds one column, announced as "Added <column> column to <table>", and the index
// on it when there is one.
void announced_step(DatabaseService& db, const MigrationStep& step, const char* error_prefix, const char* table,
                    const char* column, const char* index = nullptr)
{
    step(error_prefix, [&db, table, column, index] {
        add_announced_column(db, table, column);
        if (index)
            create_index(db, index);
    });
}

// The chart's and the journals' columns, the bank accounts' chart codes and the company's contact
// lines, in the order the versions added them.
void migrate_chart_and_journal_columns(DatabaseService& db, const MigrationStep& step)
{
    step("is_system migration error: ", [&db] {
        // The accounts made with the file share its earliest timestamp.
        if (add_column(db, "chart_of_accounts", "is_system")) {
            db.execute(QStringLiteral("UPDATE chart_of_accounts SET is_system = 1 "
                                      "WHERE created_at = (SELECT MIN(created_at) FROM chart_of_accounts)"));
        }
    });
    step("locked_by_dev migration error: ", [&db] { add_column(db, "chart_of_accounts", "locked_by_dev"); });
    step("is_system_default migration error: ", [&db] { add_column(db, "chart_of_accounts", "is_system_default"); });
    step("coa_categories is_system_default migration error: ",
         [&db] { add_column(db, "coa_categories", "is_system_default"); });
    step("coa_code migration error: ", [&db] {
        if (!add_column(db, "bank_accounts", "coa_code"))
            return;
        int next = 5001;
        for (const Record& account : db.query(QStringLiteral("SELECT id FROM bank_accounts ORDER BY id")))
            db.execute(QStringLiteral("UPDATE bank_accounts SET coa_code = ? WHERE id = ?"),
                       {QString::number(next++), account.value(QStringLiteral("id"))});
    });
    step("journal_entries is_system migration error: ", [&db] { add_column(db, "journal_entries", "is_system"); });
    step("is_year_end migration error: ", [&db] {
        add_column(db, "journal_entries", "is_year_end", "✔ Added is_year_end column to journal_entries table");
        create_index(db, "idx_journal_entries_year_end");
    });
    step("Company settings migration error: ", [&db] {
        add_column(db, "company_settings", "company_address");
        add_column(db, "company_settings", "company_email");
        add_column(db, "company_settings", "company_website");
    });
}

// The documents' bank accounts, conversions, attachments, rates and notes, and the company's
// logo settings, in the order the versions added them.
void migrate_document_columns(DatabaseService& db, const MigrationStep& step)
{
    announced_step(db, step, "Sales receipts migration error: ", "sales_receipts", "bank_account_id",
                   "idx_sales_receipts_bank_account");
    announced_step(db, step, "Purchase payments migration error: ", "purchase_payments", "bank_account_id",
                   "idx_purchase_payments_bank_account");
    announced_step(db, step, "Show logo in header migration error: ", "company_settings", "show_logo_in_header");
    step("Logo size settings migration error: ", [&db] {
        for (const char* column : {"header_logo_size", "invoice_logo_height", "invoice_logo_width"})
            add_announced_column(db, "company_settings", column);
    });
    step("Logo data BLOB migration error: ", [&db] {
        add_column(db, "company_settings", "logo_data", "Added logo_data BLOB column to company_settings");
    });
    step("branding_assets migration error: ",
         [&db] { db.execute(schema::create_table_sql(schema::table(QStringLiteral("branding_assets")))); });
    announced_step(db, step, "Sales invoices conversion migration error: ", "sales_invoices",
                   "converted_from_estimate_id", "idx_sales_invoices_converted_from_estimate");
    announced_step(db, step, "Purchase bills conversion migration error: ", "purchase_bills", "converted_from_po_id",
                   "idx_purchase_bills_converted_from_po");
    announced_step(db, step, "Bank transactions attachment migration error: ", "bank_transactions", "attachment_path",
                   "idx_bank_transactions_attachments");
    announced_step(db, step, "Sales estimates attachment migration error: ", "sales_estimates", "attachment_path");
    step("Exchange rates migration error: ", [&db] {
        add_announced_column(db, "exchange_rates", "source");
        add_announced_column(db, "exchange_rates", "is_manual_override");
    });
    announced_step(db, step, "Sales invoices exchange_rate migration error: ", "sales_invoices", "exchange_rate");
    announced_step(db, step, "Sales receipts exchange_rate migration error: ", "sales_receipts", "exchange_rate");
    announced_step(db, step, "Purchase payments exchange_rate migration error: ", "purchase_payments",
                   "exchange_rate");
    announced_step(db, step, "Purchase bills attachment migration error: ", "purchase_bills", "attachment_path");
    announced_step(db, step, "Purchase orders attachment migration error: ", "purchase_orders", "attachment_path");
    step("Notes migration error: ", [&db] {
        add_column(db, "sales_receipts", "notes");
        add_column(db, "purchase_payments", "notes");
    });
    // Transfers written before it carry none: the opening links them once (ledger/transfer_linking.h),
    // finding them by the second index, whatever an earlier pass of a file that lost the column says.
    step("Bank transactions transfer link migration error: ", [&db] {
        if (add_announced_column(db, "bank_transactions", "transfer_journal_id"))
            db.execute(QStringLiteral("DELETE FROM app_settings WHERE setting_key = ?"), {schema::transfers_linked_key()});
        create_index(db, "idx_bank_transactions_transfer_journal");
        create_index(db, "idx_bank_transactions_unlinked_transfers");
    });
}

}  // namespace

void DatabaseService::migrate_database()
{
    // Each step stands alone: a failed step is printed, undone, and tried again at the next
    // opening, while the others go on. On a current file only the column listings run.
    TransactionScope migration(*this);
    const MigrationStep step = [this](const char* error_prefix, const std::function<void()>& body) {
        try {
            TransactionScope scope(*this);
            body();
            scope.commit();
        } catch (const DatabaseError& error) {
            console::print(QString::fromUtf8(error_prefix) + error.message());
        }
    };

    step("Migration error: ", [this] { add_column(*this, "chart_of_accounts", "category"); });
    _update_account_categories();
    migrate_chart_and_journal_columns(*this, step);
    _migrate_old_exchange_rates();
    migrate_document_columns(*this, step);
    step("Purchase bills exchange_rate migration error: ", [this] {
        if (add_announced_column(*this, "purchase_bills", "exchange_rate"))
            _fill_bill_posting_rates();
    });
    // After every column of the journals is there: the triggers read is_year_end.
    step("Journal totals migration error: ", [this] { journal_totals::ensure(*this); });
    // After the journal totals: some of its triggers are on their receipt and payment days.
    step("Bank line totals migration error: ", [this] { bank_line_totals::ensure(*this); });
    step("Layout version error: ", [this] {
        const Records version = query(QStringLiteral("PRAGMA user_version"));
        if (version.isEmpty() || version.first().value(QStringLiteral("user_version")).toInt() < schema::kLayoutVersion)
            execute(QStringLiteral("PRAGMA user_version = %1").arg(schema::kLayoutVersion));
    });
    migration.commit();
}

void DatabaseService::_fill_bill_posting_rates()
{
    // Bills used to keep no rate: their journal says what each was posted at. A home-currency bill
    // posts at 1.0; a foreign one at the stored rate of its date when that gives the journal's
    // credit to creditors (what payments and notes must clear), else at that credit over its
    // total. A bill without a journal takes its rate when it is posted.
    const QString home = home_currency(*this);
    const Records bills = query(QStringLiteral(
        "SELECT b.id, IFNULL(TRIM(b.currency), '') AS currency, b.bill_date, b.total, "
        "(SELECT SUM(l.credit) FROM journal_entries e JOIN journal_entry_lines l ON l.journal_entry_id = e.id "
        "WHERE e.reference = b.bill_number) AS credit FROM purchase_bills b"));
    for (const Record& bill : bills) {
        const QString currency = bill.value(QStringLiteral("currency")).toString();
        const double total = bill.value(QStringLiteral("total")).toDouble();
        const QVariant credit = bill.value(QStringLiteral("credit"));
        QVariant rate;
        if (currency.isEmpty() || is_home_currency(currency, home)) {
            rate = 1.0;
        } else if (!credit.isNull() && total != 0.0) {
            const Records dated = query(QStringLiteral("SELECT rate_to_default FROM exchange_rates WHERE currency_code = ? "
                                                       "AND effective_date <= ? ORDER BY effective_date DESC, "
                                                       "created_at DESC, id DESC LIMIT 1"),
                                        {currency, bill.value(QStringLiteral("bill_date"))});
            const double day_rate = dated.isEmpty() ? 0.0 : dated.first().value(QStringLiteral("rate_to_default")).toDouble();
            if (day_rate > 0.0 && same_money(round_money(total * day_rate), credit.toDouble()))
                rate = day_rate;
            else
                rate = credit.toDouble() / total;
        }
        if (!rate.isNull())
            execute(QStringLiteral("UPDATE purchase_bills SET exchange_rate = ? WHERE id = ?"),
                    {rate, bill.value(QStringLiteral("id"))});
    }
}

void DatabaseService::_migrate_old_exchange_rates()
{
    const QStringList old_columns = schema::table_columns(*this, QStringLiteral("exchange_rates"));
    if (!schema::is_old_exchange_rates_layout(old_columns))
        return;
    console::print(QStringLiteral("Migrating exchange_rates table to new schema..."));

    QString home = QStringLiteral("GBP");
    try {
        home = home_currency(*this);
    } catch (const DatabaseError&) {
    }

    // The whole history moves in one transaction; on any failure the old table stays as it was.
    try {
        TransactionScope scope(*this);
        execute(QStringLiteral("DROP TABLE IF EXISTS exchange_rates_new"));
        execute(schema::create_table_sql(schema::table(QStringLiteral("exchange_rates")), false,
                                         QStringLiteral("exchange_rates_new"),
                                         {QStringLiteral("source"), QStringLiteral("is_manual_override")}));

        QSet<QString> currencies;
        for (const Record& row : query(QStringLiteral("SELECT code FROM currencies")))
            currencies.insert(row.value(QStringLiteral("code")).toString());

        const QString newest = old_columns.contains(QLatin1String("created_at")) ? QStringLiteral("MAX(created_at)")
                                                                                 : QStringLiteral("NULL");
        const Records rows = query(QStringLiteral("SELECT from_currency, to_currency, rate, effective_date, ") + newest +
                                   QStringLiteral(" AS newest FROM exchange_rates "
                                                  "GROUP BY from_currency, to_currency, rate, effective_date "
                                                  "ORDER BY effective_date DESC, newest DESC"));
        QSet<QPair<QString, QString>> converted;
        for (const Record& row : rows) {
            const QString from = row.value(QStringLiteral("from_currency")).toString();
            const QString to = row.value(QStringLiteral("to_currency")).toString();
            const QString date = row.value(QStringLiteral("effective_date")).toString();
            const QVariant raw = row.value(QStringLiteral("rate"));
            QString currency;
            bool inverse = false;
            if (to == home && from != home) {
                currency = from;
            } else if (from == home && to != home) {
                currency = to;
                inverse = true;
            } else {
                continue;
            }
            const QString label = from + QStringLiteral("->") + to + QStringLiteral(" on ") + date;
            bool ok = false;
            double rate = raw.isNull() ? 0.0 : raw.toDouble(&ok);
            if (ok && inverse && rate > 0)
                rate = 1.0 / rate;
            if (!ok || !std::isfinite(rate) || rate <= 0) {
                console::print(QStringLiteral("Warning: Skipped exchange rate ") + label + QStringLiteral(": rate ") +
                               (raw.isNull() ? QStringLiteral("NULL") : raw.toString()) +
                               QStringLiteral(" is not a positive number"));
                continue;
            }
            if (date.trimmed().isEmpty() || !currencies.contains(currency)) {
                console::print(QStringLiteral("Warning: Skipped exchange rate ") + label +
                               QStringLiteral(": no date or unknown currency"));
                continue;
            }
            // Rows come newest first: the first of a (currency, date) is the one kept.
            if (converted.contains({currency, date}))
                continue;
            converted.insert({currency, date});
            execute(QStringLiteral("INSERT INTO exchange_rates_new (currency_code, rate_to_default, effective_date) "
                                   "VALUES (?, ?, ?)"),
                    {currency, rate, date});
        }
        execute(QStringLiteral("DROP TABLE exchange_rates"));
        execute(QStringLiteral("ALTER TABLE exchange_rates_new RENAME TO exchange_rates"));
        scope.commit();
        console::print(QStringLiteral("Exchange rates migration completed successfully"));
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Exchange rates migration error: ") + error.message());
    }
}
