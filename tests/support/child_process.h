#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace testing_support {

// A part of a test run in a process of its own, so that the test can kill it at a chosen moment
// (what a killed start leaves is what a kill leaves: no destructor runs) or run two at once: the
// test binary started again, running the function registered under a name instead of its tests.
using ChildMain = std::function<int(const QStringList& arguments)>;

// Registers `main` under `name`; a static object in the test's file.
class ChildProcessEntry {
public:
    ChildProcessEntry(const char* name, ChildMain main);
};

// For the test binary's main: the exit code of the entry this process was started to run, or none
// when it runs tests.
std::optional<int> run_child_process_entry(const QStringList& arguments);

// Starts the entry `name` with `arguments`; its standard output and error come on one channel.
void start_child_process(QProcess& process, const char* name, const QStringList& arguments);

// Reads the child's output into `output` until it holds `text`; false when the child ended, or
// said nothing for a minute, first.
bool wait_for_child_output(QProcess& process, const QString& text, QString* output);

// Waits for the child to end, if it has not yet; false when it runs on for two minutes.
bool wait_for_child_end(QProcess& process);

}  // namespace testing_support
