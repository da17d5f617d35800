#pragma once

#include "storage/database.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The settings that decide what a published build carries and how it behaves, and the names
// the packages are given.
namespace publication {

inline const QString kDemoChoiceKey = QStringLiteral("exe_publication_demo_choice");
inline const QString kLiveChoiceKey = QStringLiteral("exe_publication_live_choice");
inline const QString kHideCompanyKey = QStringLiteral("settings_hide_company_settings_in_demo_exe");
inline const QString kHideEmailKey = QStringLiteral("settings_hide_email_settings_in_demo_exe");
inline const QString kHideBackupKey = QStringLiteral("settings_hide_backup_restore_in_demo_exe");
inline const QString kAllowQbEditKey = QStringLiteral("allow_qb_supplier_edit");
// "Name <address>" of the Debian package's Maintainer field.
inline const QString kMaintainerKey = QStringLiteral("package_maintainer");

// A switch is on only when its value is "true" in any letter case.
bool is_switch_on(const QString& value);

// The demo profiles of the open database (`demo_profiles`), names in ascending order; none when
// the setting is missing, empty or not a JSON object.
QStringList demo_profile_names(DatabaseService& db);
std::optional<QJsonObject> demo_profile(DatabaseService& db, const QString& name);

// A publication setting kept in both databases: the demo database's value, else the open
// database's, else the default.
QString saved_setting(DatabaseService& db, const QString& key, const QString& default_value = QString());
// Stores it in the open database, then in the demo database (when that file exists).
void store_setting(DatabaseService& db, const QString& key, const QString& value);
// The live choice a build follows: the demo database's, else the open database's, "default".
QString saved_live_choice(DatabaseService& db);

// `software_name` made fit for a file name: blanks become `blank`, other characters outside
// letters, digits, ".", "_" and "-" become "_", no leading dot; "CorvellaApp" when nothing is left.
QString app_name_for_files(const QString& software_name, QChar blank);

// "YYYYMMDD_HHMMSS" of now, as every output of the developer tools carries it.
QString timestamp();

}  // namespace publication
