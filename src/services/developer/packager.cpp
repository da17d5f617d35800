/*
 * Builds the command line for the project's packaging script and runs the script that installs its
 * tools. The arguments come from a free function, and the packager class puts the shell and the
 * script's path in front of them, so a caller gets one list: program first, then arguments. That
 * command is only returned, for the caller to run, while the installation is run here and blocks
 * until it ends or its time is up.
 */
#include "services/developer/packager.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

QStringList package_script_arguments(const PackagerInputs& inputs)
{
    QStringList args;
    args << (inputs.one_folder ? QStringLiteral("--onedir") : QStringLiteral("--onefile"));
    if (inputs.windowed)
        args << QStringLiteral("--windowed");
    if (inputs.no_confirm)
        args << QStringLiteral("--noconfirm");
    args << QStringLiteral("--name") << inputs.name;
    args << QStringLiteral("--paths") << inputs.search_path;
    args << QStringLiteral("--distpath") << inputs.output_dir;
    args << QStringLiteral("--workpath") << inputs.work_dir;
    args << QStringLiteral("--specpath") << inputs.work_dir;
    if (!inputs.icon.isEmpty())
        args << QStringLiteral("--icon") << inputs.icon;
    // Each file gets its own option, source and folder joined by a colon: "/p/logo.png" and
    // "Assets" give "--add-data /p/logo.png:Assets".
    for (const auto& file : inputs.data_files)
        args << QStringLiteral("--add-data") << file.first + QLatin1Char(':') + file.second;
    args << inputs.entry_point;
    return args;
}

bool ScriptPackager::available()
{
    // Either compiler name will do, but CMake and Ninja must both be found.
    const bool compiler = !QStandardPaths::findExecutable(QStringLiteral("c++")).isEmpty()
                          || !QStandardPaths::findExecutable(QStringLiteral("g++")).isEmpty();
    return compiler && !QStandardPaths::findExecutable(QStringLiteral("cmake")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("ninja")).isEmpty();
}

Packager::InstallResult ScriptPackager::install(int timeout_ms)
{
    QProcess process;
    process.setWorkingDirectory(project_root_);
    const QString script = QDir(project_root_).filePath(QStringLiteral("scripts/install-deps.sh"));
    // Without a terminal of its own, sudo refuses at once instead of waiting for a password
    // typed into the console the program was started from.
    const QString setsid = QStandardPaths::findExecutable(QStringLiteral("setsid"));
    if (setsid.isEmpty())
        process.start(QStringLiteral("/bin/bash"), {script});
    else
        process.start(setsid, {QStringLiteral("/bin/bash"), script});
    if (!process.waitForStarted())
        return {InstallOutcome::Error, process.errorString()};
    // After the kill, the second wait lets the process end before its QProcess is destroyed.
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished();
        return {InstallOutcome::TimedOut, QString()};
    }
    const QString output = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // The exit code means something only after a normal exit, so a crash is tested first. Standard
    // output is reported only when the error output is blank.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {InstallOutcome::Failed,
                output.isEmpty() ? QString::fromUtf8(process.readAllStandardOutput()).trimmed() : output};
    return {InstallOutcome::Installed, QString()};
}

QStringList ScriptPackager::command(const PackagerInputs& inputs)
{
    return QStringList{QStringLiteral("/bin/sh"), QDir(project_root_).filePath(QStringLiteral("scripts/package.sh"))}
           + package_script_arguments(inputs);
}
