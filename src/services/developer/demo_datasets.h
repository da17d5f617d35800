#pragma once

#include "services/developer/demo_settings.h"

#include <QString>

class DatabaseService;

// The demo data tab's dataset tools: the default demo and live datasets, the bank maintenance
// after generation, and the switch for permanent deletion in the Deleted Items tabs.
namespace demo_datasets {

inline const QString default_data_key = QStringLiteral("demo_default_data");
inline const QString demo_default_file = QStringLiteral("bookkeeping_demo_default.db");
inline const QString live_default_file = QStringLiteral("bookkeeping_live_default.db");

struct DefaultDemoSaved {
    demo_settings::Quantities quantities;
    QString start;  // "YYYY-MM-DD"
    QString end;
    // The copy of the demo database file: not tried (live mode), made, or failed.
    enum class Copy { NotDemo, Copied, Failed } copy = Copy::NotDemo;
    QString copy_path;
    QString copy_error;
};
// Stores the open database's snapshot with its date range and counts (18 settings in one
// transaction; a refused write throws DatabaseError naming its key), then copies the demo
// database file into the product folder when the open one is the demo database.
DefaultDemoSaved save_default_demo_config(DatabaseService& db, const QDate& panel_start, const QDate& panel_end);
QString default_demo_saved_text(const DefaultDemoSaved& saved);

struct DefaultLiveSaved {
    // A refusal's warning text ("Live Mode Required"); empty when the copy was made.
    QString refusal;
    QString path;
    qint64 size_kb = 0;
};
// Copies the open live database file into the product folder; refused in demo mode or without
// a file. A failed copy throws DatabaseError.
DefaultLiveSaved save_default_live_config(DatabaseService& db);
QString default_live_saved_text(const DefaultLiveSaved& saved);

// Every bank account's running balances recomputed, in one transaction.
void recalculate_all_bank_balances(DatabaseService& db);
// Journals written for bank lines ("BT-" references, "[System] Bank Transaction" descriptions,
// letter case ignored), which the ledger would count a second time.
int count_bank_journals(DatabaseService& db);
// Deletes them with their lines in one transaction; the number of journals deleted.
int delete_bank_journals(DatabaseService& db);

inline const QString delete_buttons_key = QStringLiteral("enable_deleted_items_delete_buttons");
bool delete_buttons_enabled(DatabaseService& db);
// Writes the opposite of the stored state ("true" or "false"); the new state. A write that
// does not take throws DatabaseError naming the key.
bool toggle_delete_buttons(DatabaseService& db);

}  // namespace demo_datasets
