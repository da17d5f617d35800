/*
 * Builds a new database file holding a sample company and sums its trial balance. The checks on
 * the file, the end date and the folder return early with an error text; after them one try block
 * opens the database, runs the generator, adds the transfers and reads the totals. The transfers
 * need the bank accounts and rates the generator leaves, and the trial balance comes last so that
 * it counts both. An exception from that block becomes the error text, and the unfinished files
 * are deleted.
 */
#include "services/demo_data/demo_book.h"

#include "core/dates.h"
#include "core/error_text.h"
#include "core/private_files.h"
#include "core/rounding.h"
#include "installation/assets.h"
#include "services/banking/bank_transfer.h"
#include "services/demo_data/demo_data.h"
#include "storage/database.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <memory>

namespace demo_book {

namespace {

void remove_database_files(const QString& path)
{
    // Besides the database itself, SQLite may leave a write-ahead log, its shared-memory index or
    // a rollback journal. A name that does not exist just makes the removal return false, which is
    // ignored.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

// From the first bank account to each of the next two, a month apart, at the stored cross rate.
void add_transfers(DatabaseService& db, const QDate& end)
{
    const Records accounts = db.query(QStringLiteral(
        "SELECT id, IFNULL(NULLIF(currency, ''), 'GBP') AS currency FROM bank_accounts ORDER BY id LIMIT 3"));
    if (accounts.size() < 2)
        throw std::runtime_error("The demo book needs two bank accounts for its transfers.");
    const double amounts[] = {1500.00, 750.00};
    // The second limit keeps i - 1 inside the two amounts even if the query's LIMIT grows.
    for (int i = 1; i < accounts.size() && i <= 2; ++i) {
        banking::TransferInput input;
        input.from_account = accounts.first().value(QStringLiteral("id")).toLongLong();
        input.to_account = accounts.at(i).value(QStringLiteral("id")).toLongLong();
        // The first transfer falls 60 days before the end and the second 30: -30 * (3 - 1) and -30
        // * (3 - 2).
        input.date_text = date_to_display_text(end.addDays(-30 * (3 - i)));
        input.amount = amounts[i - 1];
        const QString from = accounts.first().value(QStringLiteral("currency")).toString();
        const QString to = accounts.at(i).value(QStringLiteral("currency")).toString();
        if (from != to) {
            const std::optional<double> rate = banking::get_exchange_rate(db, from, to);
            if (!rate)
                throw std::runtime_error(QStringLiteral("No exchange rate from %1 to %2.").arg(from, to).toStdString());
            input.rate_text = QString::number(*rate, 'f', 6);
        }
        input.description = QStringLiteral("Transfer to reserve account %1").arg(i);
        // A fixed reference: the time of saving would make every book differ.
        input.reference = QStringLiteral("TRF-DEMO-%1").arg(i);
        const banking::TransferOutcome outcome = banking::make_transfer(db, input);
        if (!outcome.ok)
            throw std::runtime_error(outcome.message.toStdString());
    }
}

}  // namespace

DemoBookResult make_demo_book(const QString& output_path, quint32 seed, const QDate& end)
{
    DemoBookResult result;
    const QFileInfo file(output_path);
    if (file.exists()) {
        result.error = QStringLiteral("%1 exists already; the demo book is only written to a new file.").arg(output_path);
        return result;
    }
    if (!end.isValid()) {
        result.error = QStringLiteral("The end date is not a valid date.");
        return result;
    }
    // The data folder is the user's alone, as every folder the program makes.
    if (!private_files::make_folder(file.absolutePath())) {
        result.error = QStringLiteral("Cannot make the folder %1.").arg(file.absolutePath());
        return result;
    }
    try {
        DatabaseFileHooks hooks;
        hooks.default_chart_csv = get_coa_csv_path();
        // Owned inside the try block, so an exception destroys the database object before the
        // handler deletes its files.
        auto db = std::make_unique<DatabaseService>(file.fileName(), file.absolutePath(), hooks);
        DemoDataGenerator(*db, QRandomGenerator(seed))
            .generate_all_demo_data(date_to_text(end.addDays(-365)), date_to_text(end), 10, 10, 3, 50, 5, 5, 20);
        add_transfers(*db, end);
        const TrialBalance tb =
            db->get_trial_balance(QStringLiteral("1900-01-01"), QStringLiteral("2999-12-31"), false);
        for (const TrialBalanceEntry& entry : tb) {
            result.debits += entry.debit;
            result.credits += entry.credit;
        }
        // Closing comes before ok is set, so an exception while closing still counts as a failure.
        db->close();
        result.ok = true;
    } catch (const std::exception& error) {
        result.error = error_text(error);
        remove_database_files(file.absoluteFilePath());
    }
    return result;
}

}  // namespace demo_book
