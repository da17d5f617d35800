#pragma once

#include <QString>

// The installation's own settings: the text file "corvella.conf" in the user's configuration
// folder (get_user_config_dir), written when the program is set up. One "key = value" per
// line; blank lines and lines beginning with "#" are ignored; key and value lose their
// surrounding blanks. A missing or unreadable file holds no settings.
namespace installation_settings {

QString settings_file_path();

// The value of the key, or an empty text when the file or the key is missing.
QString read_setting(const QString& key);

// The password of the built-in administrator "admin" when it is created.
inline const QString initial_admin_password_key = QStringLiteral("initial_admin_password");

}  // namespace installation_settings
