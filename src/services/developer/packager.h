#pragma once

#include "core/installed_scope.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// What the packager is given to turn the program and its files into a package, in the order
// the command passes them.
struct PackagerInputs {
    bool one_folder = false;
    bool windowed = true;
    bool no_confirm = true;
    QString name = QStringLiteral("CorvellaApp");
    QString search_path;
    QString output_dir;
    QString work_dir;
    QString icon;
    // Source file and the folder it goes to inside the package ("." for the top).
    QVector<QPair<QString, QString>> data_files;
    QString entry_point;
};

// The outside tool that builds and stages the program. The project's own is
// scripts/package.sh; tests install a fake.
class Packager {
public:
    enum class InstallOutcome { Installed, Failed, TimedOut, Error };
    struct InstallResult {
        InstallOutcome outcome = InstallOutcome::Failed;
        // The installation's error output, or the error.
        QString output;
    };

    virtual ~Packager() = default;
    virtual bool available() = 0;
    virtual InstallResult install(int timeout_ms) = 0;
    // The program to run, then its arguments; run in the project folder.
    virtual QStringList command(const PackagerInputs& inputs) = 0;
};

// The arguments scripts/package.sh takes for `inputs`, in their order.
QStringList package_script_arguments(const PackagerInputs& inputs);

// scripts/package.sh of the project folder: available when CMake, Ninja and a C++ compiler are
// on the PATH; installed through scripts/install-deps.sh.
class ScriptPackager : public Packager {
public:
    explicit ScriptPackager(QString project_root) : project_root_(std::move(project_root)) {}
    bool available() override;
    InstallResult install(int timeout_ms) override;
    QStringList command(const PackagerInputs& inputs) override;

private:
    QString project_root_;
};

using PackagerScope = InstalledScope<Packager>;
// The installed packager, or null for the project's script.
inline Packager* installed_packager() { return PackagerScope::installed(); }
