/*
 * Works out where the program runs from and keeps the answer in one process-wide object. The first
 * access detects it from the application's folder, the environment and a marker file; a caller can
 * then replace it. Replacement assigns into the same object, so references handed out earlier see
 * the new values.
 */
#include "installation/runtime_environment.h"

#include "installation/data_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
RuntimeEnvironment& storage()
{
    // Detection runs once, at the first access, so without an application object by then the
    // working folder stays recorded as the executable's.
    static RuntimeEnvironment environment = RuntimeEnvironment::detect();
    return environment;
}
}  // namespace

bool RuntimeEnvironment::is_installed_location(const QString& folder) const
{
    if (folder.isEmpty())
        return false;
    for (const QString& prefix : installed_prefixes) {
        if (lies_in_folder(folder, prefix))
            return true;
    }
#if !defined(Q_OS_WIN)
    // An existing folder the user cannot write to counts as installed; a missing one does not.
    const QFileInfo info(folder);
    if (info.isDir() && !info.isWritable())
        return true;
#endif
    return false;
}

QStringList RuntimeEnvironment::default_installed_prefixes()
{
#if defined(Q_OS_WIN)
    const QString program_files = qEnvironmentVariable("ProgramFiles", QStringLiteral("C:\\Program Files"));
    const QString program_files_x86 =
        qEnvironmentVariable("ProgramFiles(x86)", QStringLiteral("C:\\Program Files (x86)"));
    return {QDir::fromNativeSeparators(program_files), QDir::fromNativeSeparators(program_files_x86)};
#else
    return {QStringLiteral("/usr"), QStringLiteral("/opt")};
#endif
}

RuntimeEnvironment RuntimeEnvironment::detect()
{
    RuntimeEnvironment environment;
    environment.executable_dir = QCoreApplication::instance()
                                     ? QCoreApplication::applicationDirPath()
                                     : QDir::currentPath();
    // Set before the launcher's folder may replace executable_dir, so the marker below is looked
    // for beside the running program.
    environment.bundle_dir = environment.executable_dir;
    // The one-file package unpacks itself into a temporary folder and names the folder of the
    // file the user started: templates beside that file are the ones to deploy.
    const QString launcher_dir = qEnvironmentVariable(kExecutableDirVariable);
    if (!launcher_dir.isEmpty() && QFileInfo(launcher_dir).isDir())
        environment.executable_dir = QDir::cleanPath(QFileInfo(launcher_dir).absoluteFilePath());
    environment.packaged =
        QFileInfo(QDir(environment.bundle_dir).filePath(QString::fromLatin1(kPackagedMarkerName))).isFile();
    environment.installed_prefixes = default_installed_prefixes();
    return environment;
}

const RuntimeEnvironment& RuntimeEnvironment::current() { return storage(); }

void RuntimeEnvironment::set_current(const RuntimeEnvironment& environment)
{
    storage() = environment;
    // An environment given without a bundle folder is treated as unpacked where its executable
    // lies.
    if (storage().bundle_dir.isEmpty())
        storage().bundle_dir = storage().executable_dir;
}
