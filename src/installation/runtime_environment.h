#pragma once

#include <QString>
#include <QStringList>

// How the program is running: packaged (installed or portable copy with its own bundle) or
// started from its build tree. Read by the data-folder, assets and deployment functions;
// tests install a packaged layout in a temporary folder.
struct RuntimeEnvironment {
    // The file beside the executable that marks a packaged copy.
    static constexpr const char* kPackagedMarkerName = "corvella.packaged";
    // Set by the one-file package's launcher: the folder of the file the user started.
    static constexpr const char* kExecutableDirVariable = "CORVELLA_EXECUTABLE_DIR";

    bool packaged = false;
    QString executable_dir;
    // The folder the packaged program unpacks its files into; the executable's folder when
    // there is none.
    QString bundle_dir;
    // The per-user application-data folder; empty for the system's own (XDG_DATA_HOME or
    // ~/.local/share on Linux, APPDATA on Windows).
    QString app_data_dir;
    // Folders under which a copy of the program counts as installed rather than portable:
    // Program Files on Windows, /usr and /opt elsewhere.
    QStringList installed_prefixes;

    // An installed copy keeps its template databases; a portable one hands them over to the
    // data folder. Outside Windows a folder the user cannot write also counts as installed.
    bool is_installed_location(const QString& folder) const;

    static QStringList default_installed_prefixes();
    static RuntimeEnvironment detect();
    static const RuntimeEnvironment& current();
    static void set_current(const RuntimeEnvironment& environment);
};
