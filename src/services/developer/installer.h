#pragma once

#include "documents/user_interaction.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

// The installer made from the one-folder program after a successful packaging. Two back-ends:
// an Inno Setup script and setup archive for Windows, a Debian package here.
namespace installer {

struct Context {
    QString output_dir;
    QString project_root;
    // The application icon the build used; may be empty.
    QString icon;
    // The package's maintainer, "Name <address>" (the publication setting package_maintainer).
    QString maintainer;
};

struct Outcome {
    QVector<UserMessage> messages;
    // The archive or package handed out; empty when none was made.
    QString artifact;
};

class InstallerBackend {
public:
    virtual ~InstallerBackend() = default;
    // The tool's path, or empty when it is missing.
    virtual QString find_tool() = 0;
    // The box shown when the tool is missing before a build starts.
    virtual UserMessage tool_missing_message() = 0;
    // The box that stops a build before it starts, for settings the installer cannot do without.
    virtual std::optional<UserMessage> refusal_before_build(const QString& maintainer)
    {
        Q_UNUSED(maintainer);
        return std::nullopt;
    }
    virtual Outcome make(const Context& context) = 0;
};

// Inno Setup's compiler: none outside Windows.
QString _find_inno_setup();

// The installation script for the folder the setup goes to, the program folder and the icon;
// paths with every backslash doubled, "SetupIconFile" only for an existing icon.
QString inno_setup_script(const QString& installer_dir, const QString& program_dir, const QString& icon);

class InnoSetupInstaller : public InstallerBackend {
public:
    // An empty compiler is looked for with _find_inno_setup; tests name a fake one.
    explicit InnoSetupInstaller(QString compiler = QString(), int timeout_ms = 300 * 1000);
    QString find_tool() override;
    UserMessage tool_missing_message() override;
    Outcome make(const Context& context) override;

private:
    QString compiler_;
    int timeout_ms_;
};

// The Debian control fields of the package for `program`: the packages of the libraries it
// links, and those the program loads at run time.
QStringList debian_depends(const QString& program);
// `installed_size` is debian_installed_size of the package tree.
QString debian_control(const QString& architecture, const QStringList& depends, const QString& maintainer,
                       qint64 installed_size);
// What the package tree at `root` takes once installed, in KiB as dpkg counts it: each file
// rounded up to a whole KiB, each link and folder one; DEBIAN left out.
qint64 debian_installed_size(const QString& root);
QString desktop_entry(const QString& icon_in_package);
// "Name <address>", as a Debian package's Maintainer field must be.
bool is_valid_maintainer(const QString& maintainer);
// The documentation a Debian package carries: its changelog and the manual page of the command
// on the PATH (its copyright file is package_files::copyright_notice).
QString debian_changelog(const QString& maintainer, const QDateTime& when);
QString manual_page(const QDate& date);
// A package that is not uploaded to Debian closes no bug with its first changelog entry, and
// lives under /opt as add-on software.
QString lintian_overrides();
// DEBIAN/md5sums of the package tree at `root`: one line per file outside DEBIAN, links left out.
QString debian_md5sums(const QString& root);

class DebianInstaller : public InstallerBackend {
public:
    explicit DebianInstaller(int timeout_ms = 300 * 1000) : timeout_ms_(timeout_ms) {}
    QString find_tool() override;
    UserMessage tool_missing_message() override;
    std::optional<UserMessage> refusal_before_build(const QString& maintainer) override;
    Outcome make(const Context& context) override;

private:
    int timeout_ms_;
};

// The back-end of this platform.
std::unique_ptr<InstallerBackend> platform_installer();

// The tip added to a compiler failure that looks like a locked output folder; empty otherwise.
QString locked_folder_tip(const QString& error_text);

}  // namespace installer
