/*
 * Runs a registered function in a second copy of the test binary and lets the parent follow it.
 * Static objects fill a name table before main; the parent starts its own executable with the
 * entry's name in an environment variable, and the child's main looks that name up. The parent
 * then polls the child's output or waits for its end.
 */
#include "support/child_process.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcessEnvironment>

namespace testing_support {
namespace {

const char* const kEntryVariable = "CORVELLA_TEST_CHILD_ENTRY";
constexpr int kQuietLimitMs = 60000;

QHash<QString, ChildMain>& entries()
{
    // A function-local static is built on first use, so entries registered by static objects in
    // other files find it ready whatever order those files initialise in.
    static QHash<QString, ChildMain> registered;
    return registered;
}

}  // namespace

ChildProcessEntry::ChildProcessEntry(const char* name, ChildMain main)
{
    entries().insert(QString::fromLatin1(name), std::move(main));
}

std::optional<int> run_child_process_entry(const QStringList& arguments)
{
    const QString name = qEnvironmentVariable(kEntryVariable);
    if (name.isEmpty())
        return std::nullopt;
    const auto entry = entries().constFind(name);
    // An unknown name ends the child with code 3 instead of falling through to run the whole test
    // suite.
    if (entry == entries().constEnd())
        return 3;
    return entry.value()(arguments);
}

void start_child_process(QProcess& process, const char* name, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kEntryVariable), QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), arguments);
}

bool wait_for_child_output(QProcess& process, const QString& text, QString* output)
{
    while (!output->contains(text)) {
        // Data already buffered is taken first, because waitForReadyRead waits for new data. The
        // limit restarts with each chunk, so it bounds silence, not the total time.
        if (process.bytesAvailable() == 0 && !process.waitForReadyRead(kQuietLimitMs)) {
            *output += QString::fromUtf8(process.readAll());
            return output->contains(text);
        }
        *output += QString::fromUtf8(process.readAll());
    }
    return true;
}

bool wait_for_child_end(QProcess& process)
{
    constexpr int kRunLimitMs = 120000;
    // The state is checked first because waitForFinished returns false for a process that has
    // already ended.
    return process.state() == QProcess::NotRunning || process.waitForFinished(kRunLimitMs);
}

}  // namespace testing_support
