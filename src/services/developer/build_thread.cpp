/*
 * Runs one external command to its end or its time-out and turns each way it can finish into a
 * return code with two texts. The blocking work sits in a static function that needs no thread
 * object, and the thread's body just calls it and emits the result. Codes from 0 upwards come from
 * the command itself, -1 means the time ran out and -2 means it did not start or ended abnormally.
 */
#include "services/developer/build_thread.h"

#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/types.h>

BuildThread::BuildThread(QStringList command, QString project_root, QObject* parent)
    : QThread(parent), command_(std::move(command)), project_root_(std::move(project_root))
{
}

BuildThread::Outcome BuildThread::run_command(const QStringList& command, const QString& project_root, int timeout_ms)
{
    if (command.isEmpty())
        return {-2, QString(), QStringLiteral("No packager command\n\n")};
    // setsid makes the packager the leader of a new process group, whose id is its pid.
    const QString setsid = QStandardPaths::findExecutable(QStringLiteral("setsid"));
    // Created inside the call, so under run() it belongs to the worker thread; the blocking waits
    // below need no event loop there.
    QProcess process;
    process.setWorkingDirectory(project_root);
    if (setsid.isEmpty())
        process.start(command.first(), command.mid(1));
    else
        process.start(setsid, command);
    if (!process.waitForStarted(30000))
        return {-2, QString(), process.errorString() + QStringLiteral("\n\nQProcess could not start ") + command.first()};
    if (!process.waitForFinished(timeout_ms)) {
        // Read before the kill, because a finished QProcess reports 0. The negative id signals the
        // whole group, which exists just when setsid was found; otherwise kill() below ends the
        // packager alone.
        const qint64 pid = process.processId();
        if (pid > 0 && !setsid.isEmpty())
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        process.kill();
        process.waitForFinished(10000);
        return {-1, QString(), QStringLiteral("Build timed out after 30 minutes")};
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit)
        return {-2, out, err.isEmpty() ? QStringLiteral("The packager stopped abnormally") : err};
    return {process.exitCode(), out, err};
}

void BuildThread::run()
{
    const Outcome outcome = run_command(command_, project_root_, timeout_ms_);
    emit finished_signal(outcome.returncode, outcome.stdout_text, outcome.stderr_text);
}
