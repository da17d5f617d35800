/*
 * Decides which settings tabs are shown. read_hide_flags loads three stored flags into Inputs, and
 * visible_tabs drops the titles that is_hidden rejects, keeping the order of tab_titles. The flags
 * count only when the program is both packaged and in demo mode.
 */
#include "services/settings/tab_visibility.h"

#include "storage/database.h"

namespace tab_visibility {
namespace {

void read_flag(DatabaseService& db, const char* key, bool& flag)
{
    // A value other than "true" in any letter case, such as "1", clears the flag; only an
    // exception leaves it as it was.
    try {
        flag = is_true_setting(db.get_app_setting(QLatin1String(key), QStringLiteral("false")));
    } catch (const std::exception&) {
        // The earlier value stands.
    }
}

}  // namespace

QStringList tab_titles() { return {company_tab, currencies_tab, email_tab, backup_tab}; }

bool is_true_setting(const QString& value) { return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

void read_hide_flags(DatabaseService& db, Inputs& inputs)
{
    read_flag(db, "settings_hide_company_settings_in_demo_exe", inputs.hide_company);
    read_flag(db, "settings_hide_email_settings_in_demo_exe", inputs.hide_email);
    read_flag(db, "settings_hide_backup_restore_in_demo_exe", inputs.hide_backup);
}

bool is_hidden(const QString& title, const Inputs& inputs)
{
    if (!inputs.packaged || !inputs.demo_mode)
        return false;
    if (title == company_tab)
        return inputs.hide_company;
    if (title == email_tab)
        return inputs.hide_email;
    if (title == backup_tab)
        return inputs.hide_backup;
    // The currencies tab has no flag, so it stays visible.
    return false;
}

QStringList visible_tabs(const Inputs& inputs)
{
    QStringList titles;
    for (const QString& title : tab_titles()) {
        if (!is_hidden(title, inputs))
            titles.append(title);
    }
    return titles;
}

}  // namespace tab_visibility
