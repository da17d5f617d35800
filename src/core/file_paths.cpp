#include "core/file_paths.h"

#include <QDir>
#include <QFileInfo>

QString normalised_path(const QString& path)
{
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#if defined(Q_OS_WIN)
    clean = clean.toLower();
#endif
    return clean;
}

QString last_path_component(const QString& path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.section(QLatin1Char('/'), -1);
}

bool is_demo_database_path(const QString& path)
{
    return last_path_component(path).contains(QLatin1String("demo"), Qt::CaseInsensitive);
}
