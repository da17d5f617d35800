/*
 * Reads this process's memory figures from Linux's proc files, giving 0 where the file or the
 * field is absent.
 */
#include "support/process_memory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace testing_support {

namespace {

// A figure of /proc/self/status ("VmHWM:", "VmRSS:"), in MiB.
double status_mib(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel writes kB: "VmRSS: 20480 kB" leaves "20480 kB" after the field, whose first
        // word gives 20 MiB.
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0.0;
}

}  // namespace

void reset_peak_memory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // If the file cannot be opened, the old peak stands.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double peak_memory_mib() { return status_mib("VmHWM:"); }

double resident_memory_mib() { return status_mib("VmRSS:"); }

}  // namespace testing_support
