#pragma once

#include <QString>

// How the program is running: packaged (installed or portable build with its own bundle) or
// started from its build tree. Read by the data-folder, assets and deployment functions;
// tests install a packaged layout in a temporary folder.
struct RuntimeEnvironment {
    bool packaged = false;
    QString executable_dir;
    // The folder the packaged program unpacks its files into; the executable's folder when
    // there is none.
    QString bundle_dir;

    static RuntimeEnvironment detect();
    static const RuntimeEnvironment& current();
    static void set_current(const RuntimeEnvironment& environment);
};
