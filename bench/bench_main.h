#pragma once

#include "installation/database_opener.h"
#include "storage/database.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>

// The main of a benchmark program: private data folders, the database `db_name` (with the
// default chart) filled once by `build`, then every benchmark of the program. A program that
// needs widgets makes its QApplication before calling this.
inline int run_benchmarks(int argc, char** argv, const QString& db_name,
                          const std::function<void(DatabaseService&)>& build)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    // Keep the program's data folders away from the user's own.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);

    const auto db = open_mode_database(db_name, home.path());
    build(*db);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
