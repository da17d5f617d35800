#pragma once

#include <QString>

#include <functional>

// The program's console diagnostics ("Warning: ...", "ERROR: ...", migration messages).
// They go straight to standard output, never through Qt's message handler, which the
// shell replaces with one that discards everything.
namespace console {

void print(const QString& line);

// Tests capture the console through a sink; an empty function restores standard output.
using Sink = std::function<void(const QString&)>;
void set_sink(Sink sink);

}  // namespace console
