/*
 * Replaces the business records of a demo book with newly generated ones inside one transaction.
 */
#include "services/admin/demo_reset.h"

#include "core/app_clock.h"
#include "core/dates.h"
#include "services/demo_data/demo_data.h"
#include "storage/database.h"

namespace admin_demo_reset {

void reset_with_new_data(DatabaseService& db, QRandomGenerator random, const std::function<void()>& after_each_table)
{
    // Opened before the first delete, so the emptied tables, the zeroed balances and the generated
    // records are committed together or not at all.
    TransactionScope scope(db);
    // The closings go with the journals they point to; without journals there is nothing to lock.
    try {
        db.execute(QStringLiteral("DELETE FROM year_end_closings"));
    } catch (const DatabaseError&) {
    }
    for (const QString& table : tables_emptied) {
        db.execute(QStringLiteral("DELETE FROM ") + table);
        if (after_each_table)
            after_each_table();
    }
    db.execute(QStringLiteral("UPDATE bank_accounts SET opening_balance = 0"));
    // The clock is read once, so both ends of the generated period come from the same day.
    const QDate today = app_clock::now().date();
    DemoDataGenerator(db, random)
        .generate_all_demo_data(date_to_text(today.addDays(-365)), date_to_text(today), 10, 10, 3, 50, 5, 5, 20);
    scope.commit();
}

}  // namespace admin_demo_reset
