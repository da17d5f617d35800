/*
 * Saves the open database as the default demo or live dataset, and holds a few bank and settings
 * tools for the same tab. The demo default is kept twice: as settings inside the database and, for
 * a demo database, as a file copy made after those settings are written. The live default is a
 * file copy alone. Expected refusals and a failed demo copy come back in the result struct, from
 * which the text functions build the user's message; other failures throw DatabaseError.
 */
#include "services/developer/demo_datasets.h"

#include "core/file_paths.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "services/banking/bank_balances.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "services/sales/sales_archives.h"
#include "storage/database.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace demo_datasets {

namespace {

// set_app_settings reports a refusal in its result. Throwing here keeps callers from carrying on
// as if the values had been stored.
void write_or_throw(DatabaseService& db, const SettingsList& settings)
{
    const SettingsWriteResult written = db.set_app_settings(settings);
    if (!written.success)
        throw DatabaseError(written.error);
}

// Bank journals by their reference or description, as a condition on journal_entries.
const QString bank_journal_condition = QStringLiteral(
    "(reference LIKE 'BT-%' ESCAPE '\\' OR description LIKE '[System] Bank Transaction%' ESCAPE '\\')");

}  // namespace

DefaultDemoSaved save_default_demo_config(DatabaseService& db, const QDate& panel_start, const QDate& panel_end)
{
    DefaultDemoSaved saved;
    // Taken once and used for the dates, the counts and the stored data, so the three describe the
    // same state.
    const QJsonObject snapshot = demo_snapshot::export_demo_data(db);
    const auto range = demo_settings::dataset_date_range(snapshot, demo_settings::default_dataset_date_sources());
    // The panel's dates stand in only when the snapshot yields no range, and then for both ends.
    saved.start = range ? range->first : demo_settings::iso_text(panel_start);
    saved.end = range ? range->second : demo_settings::iso_text(panel_end);
    saved.quantities = demo_settings::count_dataset(snapshot);

    // The dates come from the snapshot, so the first two entries of generation_settings, which is
    // given the panel's dates, are dropped by mid(2) below.
    SettingsList settings{{demo_settings::start_date_key, saved.start}, {demo_settings::end_date_key, saved.end}};
    const SettingsList quantities =
        demo_settings::generation_settings(panel_start, panel_end, saved.quantities).mid(2);
    settings += quantities;
    settings.append({default_data_key, QString::fromUtf8(QJsonDocument(snapshot).toJson(QJsonDocument::Compact))});
    // Must come before the file copy: the settings live in this database, and a copy made earlier
    // would lack the new default.
    write_or_throw(db, settings);

    const QString path = db.db_path();
    // Leaves copy at NotDemo, for which default_demo_saved_text adds no paragraph about a file.
    if (!is_demo_database_path(path) || !QFileInfo::exists(path))
        return saved;
    const QString folder = get_product_root_dir();
    saved.copy_path = QDir(folder).filePath(demo_default_file);
    QString error;
    // The folder is created first, and the copy is not tried if that fails. Neither failure
    // throws, since the settings are already stored by now.
    if (QDir().mkpath(folder) && copy_database_file(path, saved.copy_path, &error)) {
        saved.copy = DefaultDemoSaved::Copy::Copied;
    } else {
        saved.copy = DefaultDemoSaved::Copy::Failed;
        // mkpath gives no reason, so an empty error text is reported as a folder that could not be
        // created.
        saved.copy_error = error.isEmpty() ? QStringLiteral("cannot create ") + folder : error;
    }
    return saved;
}

QString default_demo_saved_text(const DefaultDemoSaved& saved)
{
    // Looks a count up by its field's stem, so the text does not depend on the order of the
    // quantities.
    const auto n = [&saved](const char* stem) {
        return QString::number(demo_settings::value_of(saved.quantities, QLatin1String(stem)));
    };
    QString text = QStringLiteral("Current demo data AND configuration have been saved as default.\n\nSaved:\n") +
                   QStringLiteral("• %1 Products, %2 Services\n").arg(n("products"), n("services")) +
                   QStringLiteral("• %1 Customers, %2 Suppliers\n").arg(n("customers"), n("suppliers")) +
                   QStringLiteral("• %1 Bank Accounts, %2 Transactions\n").arg(n("bank_accounts"), n("bank_transactions")) +
                   QStringLiteral("• %1 Invoices, %2 Bills\n").arg(n("invoices"), n("bills")) +
                   QStringLiteral("• %1 Journal Entries\n").arg(n("journals")) +
                   QStringLiteral("• Date Range: %1 to %2\n\n").arg(saved.start, saved.end) +
                   QStringLiteral("This data will be restored when using 'Reset Demo Options (Default)'\nor 'Admin > Demo Reset'.");
    if (saved.copy == DefaultDemoSaved::Copy::Copied) {
        text += QStringLiteral("\n\n✓ A copy was saved to:\n%1\n\nThis is the file used when you build/publish the EXE. "
                               "Your production demo will now be included.")
                    .arg(saved.copy_path);
    } else if (saved.copy == DefaultDemoSaved::Copy::Failed) {
        text += QStringLiteral("\n\n⚠ Could not copy DB for EXE build: %1\nTo publish this data, manually copy your demo "
                               "DB to:\n%2")
                    .arg(saved.copy_error, saved.copy_path);
    }
    return text;
}

DefaultLiveSaved save_default_live_config(DatabaseService& db)
{
    DefaultLiveSaved saved;
    const QString path = db.db_path();
    // The two refusals are returned as text for the user to act on, before anything on disk is
    // touched. Failures after them throw.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        saved.refusal = QStringLiteral("No database connected. Switch to Live mode and open your live data, then try again.");
        return saved;
    }
    if (is_demo_database_path(path)) {
        saved.refusal = QStringLiteral("You are in Demo mode. Switch to Live mode first, then click 'Save Current Live "
                                       "Dataset as Default'.");
        return saved;
    }
    const QString folder = get_product_root_dir();
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Cannot create the folder ") + folder);
    saved.path = QDir(folder).filePath(live_default_file);
    QString error;
    if (!copy_database_file(path, saved.path, &error))
        throw DatabaseError(error);
    // Whole kilobytes, rounded down: 1500000 bytes gives 1464, and a file under 1024 bytes gives
    // 0.
    saved.size_kb = QFileInfo(saved.path).size() / 1024;
    return saved;
}

QString default_live_saved_text(const DefaultLiveSaved& saved)
{
    return QStringLiteral("Current live data has been saved as default for EXE and Windows installer builds.\n\nSaved "
                          "to:\n%1\nSize: %2 KB\n\nWhen you build EXE or Windows installer, this file will be bundled.\n"
                          "Run 'Package for Publication' or 'Build EXE/Installer' to include it.")
        .arg(saved.path)
        .arg(saved.size_kb);
}

void recalculate_all_bank_balances(DatabaseService& db)
{
    TransactionScope scope(db);
    // The ids are fetched before the first recalculation, so the updates do not disturb the
    // reading. An exception on one account undoes the accounts done before it.
    for (const Record& account : db.query(QStringLiteral("SELECT id FROM bank_accounts ORDER BY id")))
        banking::_recalculate_balances_for_account(db, account.value(QStringLiteral("id")).toLongLong());
    scope.commit();
}

// Uses the same condition as delete_bank_journals, so the number shown beforehand and the rows
// deleted follow one rule. Change the condition in its one place only.
int count_bank_journals(DatabaseService& db)
{
    return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM journal_entries WHERE ") + bank_journal_condition)
        .value(0)
        .value(QStringLiteral("n"))
        .toInt();
}

int delete_bank_journals(DatabaseService& db)
{
    TransactionScope scope(db);
    // The lines go first because they are found through their journals. Once the journals were
    // deleted, the subquery would match nothing.
    db.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id IN (SELECT id FROM "
                              "journal_entries WHERE ") +
               bank_journal_condition + QLatin1Char(')'));
    // Counts journals alone; the lines deleted above are not part of the returned number.
    const int deleted =
        static_cast<int>(db.execute(QStringLiteral("DELETE FROM journal_entries WHERE ") + bank_journal_condition));
    scope.commit();
    return deleted;
}

bool delete_buttons_enabled(DatabaseService& db) { return sales::deleted_items_delete_buttons_enabled(db); }

bool toggle_delete_buttons(DatabaseService& db)
{
    const bool enabled = !delete_buttons_enabled(db);
    // Throws when the write is refused, so the new state is returned only once it has been stored.
    write_or_throw(db, {{delete_buttons_key, enabled ? QStringLiteral("true") : QStringLiteral("false")}});
    return enabled;
}

}  // namespace demo_datasets
