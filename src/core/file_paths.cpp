/*
 * Compares paths as normalised text and builds or checks file names, without opening a file.
 */
#include "core/file_paths.h"

#include <QDir>
#include <QFileInfo>

QString normalised_path(const QString& path)
{
    // A relative path is taken from the current directory; cleanPath works on the text alone, so
    // symbolic links are not resolved.
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#if defined(Q_OS_WIN)
    clean = clean.toLower();
#endif
    return clean;
}

bool lies_in_folder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString inner = normalised_path(path);
    const QString base = normalised_path(folder);
    // The added slash keeps "/data/books2" out of "/data/books"; a root such as "/" already ends
    // in one.
    return inner == base || inner.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
}

QString last_path_component(const QString& path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A path ending in a separator gives an empty name.
    return name.section(QLatin1Char('/'), -1);
}

bool is_demo_database_path(const QString& path)
{
    return last_path_component(path).contains(QLatin1String("demo"), Qt::CaseInsensitive);
}

QString with_pdf_extension(const QString& path)
{
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf");
}

QString safe_file_name_part(const QString& text)
{
    QString kept;
    for (const QChar c : text) {
        // Other characters are dropped, not replaced: "INV/7 é" becomes "INV7", and the result can
        // be empty.
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_') ||
            c == QLatin1Char('-'))
            kept.append(c);
    }
    return kept;
}
