#pragma once

#include <QString>
#include <QStringList>

class DatabaseService;

// Which tabs of the settings page show. A packaged program in demo mode may hide three of
// them, each by its own app setting; "Currencies" always shows.
namespace tab_visibility {

inline const QString company_tab = QStringLiteral("Company Settings");
inline const QString currencies_tab = QStringLiteral("Currencies");
inline const QString email_tab = QStringLiteral("Email Settings");
inline const QString backup_tab = QStringLiteral("Backup/Restore");

// The four tabs in their order on the page.
QStringList tab_titles();

struct Inputs {
    bool demo_mode = false;
    bool packaged = false;
    bool hide_company = false;
    bool hide_email = false;
    bool hide_backup = false;
};

// "true" in any letter case; anything else (also "yes", "1" or nothing) is false.
bool is_true_setting(const QString& value);

// Reads the three hide flags of the database into `inputs`; a flag whose read fails keeps the
// value it had.
void read_hide_flags(DatabaseService& db, Inputs& inputs);

// A tab hides only when the program is packaged, runs in demo mode and the tab's flag is set.
bool is_hidden(const QString& title, const Inputs& inputs);

// The tabs that show, in page order.
QStringList visible_tabs(const Inputs& inputs);

}  // namespace tab_visibility
