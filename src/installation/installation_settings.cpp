/*
 * Looks up single values in the user's text settings file, reading it afresh on each call, so an
 * edit counts from the next lookup.
 */
#include "installation/installation_settings.h"

#include "installation/data_folders.h"

#include <QDir>
#include <QFile>

namespace installation_settings {

QString settings_file_path() { return QDir(get_user_config_dir()).filePath(QStringLiteral("corvella.conf")); }

QString read_setting(const QString& key)
{
    QFile file(settings_file_path());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first equals sign separates: "a = b=c" gives key "a" and value "b=c".
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // The first matching line wins when a key is repeated.
        if (line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return QString();
}

}  // namespace installation_settings
