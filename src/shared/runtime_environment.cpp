/*
 * Keeps one description of the running program for the whole process: the first call of storage()
 * detects it, current() hands out a reference to it, and set_current() overwrites it in place, so
 * references taken earlier show the new values.
 */
#include "shared/runtime_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
RuntimeEnvironment& storage()
{
    static RuntimeEnvironment environment = RuntimeEnvironment::detect();
    return environment;
}
}  // namespace

RuntimeEnvironment RuntimeEnvironment::detect()
{
    RuntimeEnvironment environment;
    // applicationDirPath() needs an application object; without one the working folder is used.
    environment.executable_dir = QCoreApplication::instance()
                                     ? QCoreApplication::applicationDirPath()
                                     : QDir::currentPath();
    environment.bundle_dir = environment.executable_dir;
    return environment;
}

const RuntimeEnvironment& RuntimeEnvironment::current() { return storage(); }

void RuntimeEnvironment::set_current(const RuntimeEnvironment& environment)
{
    storage() = environment;
    if (storage().bundle_dir.isEmpty())
        storage().bundle_dir = storage().executable_dir;
}
