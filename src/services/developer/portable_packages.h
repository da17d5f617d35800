#pragma once

#include "documents/user_interaction.h"
#include "services/developer/package_files.h"

#include <QString>
#include <QStringList>

// The portable forms of the program: an archive of the source tree, an archive of the built
// program with its two template databases, and a folder that builds a macOS bundle on GitHub.
namespace portable_packages {

// The built program inside the program archive.
QString portable_program_name();

// The source archive: every file of the project folder that may be published
// (package_files::publishable_files), then PORTABLE_README.txt.
struct SourceArchive {
    bool success = false;
    QString path;
    qint64 size = 0;
    int files = 0;
    QString error;
};
QString source_archive_name(const QString& software_name);
// The archive's README, ending with the copyright notice of the sources and of the CA bundles
// among them (their paths in the archive).
QString source_readme(const QString& app_name, const QStringList& ca_bundles = QStringList());
// `archive_path` is the folder chosen and source_archive_name.
SourceArchive write_source_archive(const QString& project_root, const QString& archive_path, const QString& software_name);
UserMessage source_archive_message(const SourceArchive& archive);

// The program archive: the program and both template databases, with a README.
struct ProgramArchive {
    bool success = false;
    QString path;
    qint64 size = 0;
    // Set when nothing was made: the box to show.
    UserMessage message;
};
// The archive's README, ending with the copyright notice of what the program file carries (the
// CA bundle when `carries_ca_bundle`).
QString program_readme(bool carries_ca_bundle);
// The live template is written by `live` (package_files::write_live_template).
ProgramArchive write_program_archive(const QString& program, const QString& project_root, const QString& output_dir,
                                     const package_files::LiveTemplatePlan& live);

// The macOS build folder.
struct MacFolder {
    bool success = false;
    QString path;
    bool demo_copied = false;
    bool live_copied = false;
    QStringList copied_folders;
    QString error;
};
QString macos_folder_name(const QString& software_name);
// Names of one folder's entries that the copy leaves out: those withheld from publication.
QStringList ignore_pattern(const QString& folder, const QStringList& names);
// `folder_path` is the folder chosen and macos_folder_name; the live database is written by
// `live`, unless the plan was refused.
MacFolder write_macos_folder(const QString& current_db_path, const QString& project_root, const QString& folder_path,
                             const QString& software_name, const package_files::LiveTemplatePlan& live);
UserMessage macos_folder_message(const MacFolder& folder);
QString macos_workflow(const QString& app_name);
QString macos_build_script(const QString& app_name);

}  // namespace portable_packages
