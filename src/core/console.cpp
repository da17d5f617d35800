/*
 * Sends a line to the installed sink or, without one, to standard output as UTF-8, flushed at
 * once. One mutex is held while the sink runs, so a sink must not call print or set_sink itself.
 */
#include "core/console.h"

#include <cstdio>
#include <mutex>

namespace console {
namespace {
std::mutex sink_mutex;
Sink& current_sink()
{
    static Sink sink;
    return sink;
}
}  // namespace

void print(const QString& line)
{
    std::lock_guard<std::mutex> lock(sink_mutex);
    if (current_sink()) {
        current_sink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void set_sink(Sink sink)
{
    std::lock_guard<std::mutex> lock(sink_mutex);
    current_sink() = std::move(sink);
}

}  // namespace console
