/*
 * Makes three things to hand out: a zip of the project's sources, a zip of the built program with
 * its two template databases, and a folder from which GitHub Actions builds the macOS application.
 * Source files pass the publication filter before they are taken, and databases are stripped
 * copies, never the files in use. In both outputs with databases the demo copy is written before
 * the live one, because the live one then takes its branding from it. Each writer returns a result
 * that holds either what was made or why it failed, for a message box to show.
 */
#include "services/developer/portable_packages.h"

#include "core/app_clock.h"
#include "core/console.h"
#include "core/file_paths.h"
#include "installation/assets.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/deployment.h"
#include "installation/zip_archive.h"
#include "services/developer/package_files.h"
#include "services/developer/program_build.h"
#include "services/developer/publication_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace portable_packages {

using namespace package_files;

namespace {

QString generated_line() { return app_clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The notice a portable package carries under its heading: the Debian package's, with the
// product's publisher as the holder when no developer is named.
QString portable_notice(const QString& heading, const QStringList& ca_bundles)
{
    // The empty argument is the contact, so no maintainer is named here. The first line break
    // leaves a blank line between the README text, which ends in a line break itself, and the
    // heading.
    return QStringLiteral("\n") + heading + QStringLiteral("\n\n")
           + copyright_notice(copyright_holder(QStringLiteral("Quillon Brevan")), app_clock::now().date().year(),
                              QString(), ca_bundles);
}

// Counts 1048576 bytes to the megabyte and keeps two decimals, so 1572864 bytes read "1.50".
QString megabytes(qint64 bytes) { return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 2); }

// QSaveFile writes to a temporary file that replaces the target only on commit, so a failed write
// leaves an earlier file as it was. The folder must already exist. `error` may be null and is
// touched only on failure.
bool write_text(const QString& path, const QString& text, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The order of the candidates is their preference. Empty paths are passed over, so a caller can
// put an empty string where a candidate does not apply. The result is empty when no file is large
// enough.
QString first_of(const QStringList& candidates, qint64 min_size)
{
    for (const QString& path : candidates) {
        if (!path.isEmpty() && is_file_of_size(path, min_size))
            return path;
    }
    return QString();
}

bool copy_plain_file(const QString& from, const QString& to)
{
    // QFile::copy refuses to overwrite, so an earlier target has to go first. For the same reason
    // `from` and `to` must be different files: the target is gone before the source is read.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    copy_file_times(from, to);
    return true;
}

// Copies one level and calls itself for each folder in it. Files are added to what the target
// already holds, so a caller that wants an exact copy empties the target first, as
// write_macos_folder does. A file that cannot be copied ends the whole copy with an exception,
// which that caller turns into its error text.
void copy_folder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir dir(from);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // The filter runs again at every level and before any descent, so a withheld folder is dropped
    // with all it holds. Hidden entries are listed as well, which leaves the decision about them
    // to the filter.
    const QStringList ignored = ignore_pattern(from, names);
    for (const QString& name : names) {
        if (ignored.contains(name))
            continue;
        const QFileInfo info(dir.filePath(name));
        // This test must come before isDir, which follows a link to its target. Skipping links
        // keeps the copy inside the source tree and stops a link to a parent folder from making
        // the recursion endless.
        if (info.isSymLink())
            continue;
        if (info.isDir())
            copy_folder(info.absoluteFilePath(), QDir(to).filePath(name));
        else if (!copy_plain_file(info.absoluteFilePath(), QDir(to).filePath(name)))
            throw std::runtime_error(QStringLiteral("Could not copy %1").arg(info.absoluteFilePath()).toStdString());
    }
}

}  // namespace

// One source for the name: the copy in the staging folder, the zip member, the README and the
// closing message all take it from here, so they cannot drift apart.
QString portable_program_name()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Quillon_Corvella_App(Portable).exe");
#else
    return QStringLiteral("Quillon_Corvella_App(Portable)");
#endif
}

QString source_archive_name(const QString& software_name)
{
    // Both values go in with one arg call, which fills the placeholders in a single pass. A
    // software name that itself contains "%2" is therefore left alone instead of receiving the
    // timestamp.
    return QStringLiteral("%1_Portable_%2.zip")
        .arg(publication::app_name_for_files(software_name, QLatin1Char('_')), publication::timestamp());
}

QString source_readme(const QString& app_name, const QStringList& ca_bundles)
{
    // The notice is appended after the placeholders are filled, so a percent sign in the holder's
    // name or in a path cannot be taken for one. `ca_bundles` holds paths as they stand in the
    // archive and may be empty.
    return QStringLiteral("# %1 - Portable Version\n\n"
                          "## Description\n"
                          "This is a portable version of %1 for Windows, macOS and Linux: the program's sources and "
                          "configuration, built where it runs.\n\n"
                          "## Requirements\n"
                          "- A C++17 compiler, CMake 3.18 or newer and Ninja\n"
                          "- Qt 5.15 (Widgets, PrintSupport), SQLite 3, libcurl, Hunspell, libzip and libsodium\n"
                          "- On Debian 12, scripts/install-deps.sh installs all of them\n\n"
                          "## Installation\n"
                          "1. Extract the ZIP archive to a folder\n"
                          "2. Install the dependencies: ./scripts/install-deps.sh (the one list of packages)\n"
                          "3. Build and start the program: ./scripts/run.sh on Linux and macOS; or use a start script "
                          "where present: START_APP.bat or CorvellaApp.bat on Windows, start_app.sh on macOS and Linux\n\n"
                          "## Features\n"
                          "- Nothing to install beyond the toolchain\n"
                          "- Runs wherever its toolchain runs\n"
                          "- All source code and configuration files included\n\n"
                          "## Support\n"
                          "See README.md in this archive.\n\n"
                          "Generated: %2\n")
               .arg(app_name, generated_line())
           + portable_notice(QStringLiteral("## Copyright and licences"), ca_bundles);
}

// Collects the publishable files, adds a generated README and writes the zip in one go at the end.
// Files that cannot be read are left out with a warning, and only a failed write of the zip makes
// the whole result a failure.
SourceArchive write_source_archive(const QString& project_root, const QString& archive_path, const QString& software_name)
{
    SourceArchive archive;
    archive.path = archive_path;
    const QDir root(project_root);
    ZipArchiveWriter zip;
    QStringList added;
    for (const QString& relative : publishable_files(project_root)) {
        const QString file = root.absoluteFilePath(relative);
        // The archive being written, when its folder lies inside the project.
        if (file == QFileInfo(archive.path).absoluteFilePath())
            continue;
        // Opened only to learn whether it can be read. An unreadable file is skipped here, before
        // the zip or `added` knows of it, so one such file does not cost the user the archive.
        QFile probe(file);
        if (!probe.open(QIODevice::ReadOnly)) {
            console::print(QStringLiteral("Warning: Could not add %1: %2").arg(file, probe.errorString()));
            continue;
        }
        // The path relative to the project becomes the member's name, so the archive unpacks to
        // the same tree without the folders above the project.
        zip.add_file(file, relative);
        added << relative;
    }
    // Comes after the loop because the notice must name the CA bundles that really went in, and
    // `added` is complete only now.
    zip.add_data(QStringLiteral("PORTABLE_README.txt"),
                 source_readme(publication::app_name_for_files(software_name, QLatin1Char('_')), ca_bundles_among(added))
                     .toUtf8());
    if (!zip.write(archive.path, &archive.error))
        return archive;
    archive.success = true;
    // Taken from the writer and not from `added`, which does not list the generated README.
    archive.files = zip.member_count();
    archive.size = QFileInfo(archive.path).size();
    return archive;
}

// Relies on write_source_archive having set either `error` or the path, size and count: `success`
// alone decides which of them are shown.
UserMessage source_archive_message(const SourceArchive& archive)
{
    if (!archive.success)
        return UserMessage::critical(QStringLiteral("Error"),
                                     QStringLiteral("Failed to create portable ZIP:\n%1").arg(archive.error));
    return UserMessage::information(
        QStringLiteral("Portable ZIP Created"),
        QStringLiteral("Portable ZIP file created successfully!\n\nLocation: %1\nSize: %2 MB\nFiles included: %3\n\nThe ZIP "
                       "file contains all necessary files to run the application on any OS.")
            .arg(archive.path, megabytes(archive.size))
            .arg(archive.files));
}

QString program_readme(bool carries_ca_bundle)
{
    // The flag changes only the notice: with it the heading says where cacert.pem is and the
    // bundle's licence is listed. The bundle gets its own wording because a reader will not find
    // it beside the program after unpacking the zip.
    return QStringLiteral("Quillon Bookkeeping Software - Portable Package\n\n"
                          "1. Extract this archive to a folder.\n"
                          "2. Run \"%1\" (Debian 12 with its Qt 5 runtime packages).\n"
                          "3. On the first run the demo and live databases are copied to your data folder and removed "
                          "from this folder.\n"
                          "4. Where databases already exist on this computer, the program finds and reuses them; live "
                          "data is never overwritten.\n"
                          "5. Afterwards the program uses the databases in your data folder; this portable folder may be "
                          "moved or backed up.\n\n"
                          "No installation required. Your bookkeeping data is stored under:\n"
                          "  $XDG_DATA_HOME/Corvella/EXE/Live Data (~/.local/share/Corvella/EXE/Live Data)\n"
                          "  $XDG_DATA_HOME/Corvella/EXE/Demo Data (~/.local/share/Corvella/EXE/Demo Data)\n")
               .arg(portable_program_name())
           + portable_notice(carries_ca_bundle ? QStringLiteral("Copyright and licences (cacert.pem is inside the program "
                                                                "file, which unpacks it when it runs):")
                                               : QStringLiteral("Copyright and licences:"),
                             carries_ca_bundle ? QStringList{QStringLiteral("cacert.pem")} : QStringList());
}

// Checks first, then stages, then zips: a refused live choice or a missing demo template returns
// before anything is written. After that the program, the demo template, the live template and the
// README are gathered in a temporary folder, and the zip is made from there. Every way out leaves
// a message in the result, so the caller can show it without looking at the cause.
ProgramArchive write_program_archive(const QString& program, const QString& project_root, const QString& output_dir,
                                     const LiveTemplatePlan& live)
{
    ProgramArchive archive;
    // The plan has already put the refusal into words, so its message is passed on as it is.
    if (live.refusal) {
        archive.message = *live.refusal;
        return archive;
    }
    const QString demo = get_demo_db_for_build(project_root);
    // Only the demo template can be listed here. Trouble with the live one has been met above as
    // the plan's refusal.
    QStringList missing;
    if (demo.isEmpty())
        missing << kDemoTemplate;
    if (!missing.isEmpty()) {
        archive.message = UserMessage::warning(
            QStringLiteral("Databases Not Found"),
            QStringLiteral("Could not find: %1\n\nEnsure publication/ or Assets/DB/ has both demo and live default DBs.")
                .arg(missing.join(QStringLiteral(", "))));
        return archive;
    }
    // Gathered in a private folder that goes whatever happens.
    QTemporaryDir temp(QDir(QDir::tempPath()).filePath(QStringLiteral("bk_portable_XXXXXX")));
    // Sets the message and returns the result, so each failing step can leave with a single
    // return. `success` is set only at the very end, so it is not touched on these paths.
    const auto fail = [&](const QString& error) {
        archive.message =
            UserMessage::critical(QStringLiteral("Error"), QStringLiteral("Failed to create portable ZIP:\n%1").arg(error));
        return archive;
    };
    if (!temp.isValid())
        return fail(temp.errorString());
    const QDir folder(temp.path());
    const QString program_copy = folder.filePath(portable_program_name());
    if (!copy_plain_file(program, program_copy))
        return fail(QStringLiteral("Could not copy %1").arg(program));
    QString error;
    // Works on a copy in the staging folder, so the demo template found in the project keeps its
    // contents.
    if (!copy_package_database(demo, folder.filePath(kDemoTemplate), &error))
        return fail(error);
    // Pictures are an extra: an exception while reading or storing them is swallowed and the
    // packaging goes on. It runs on the staged copy, so it has to follow the copy above.
    try {
        fill_branding_blobs(folder.filePath(kDemoTemplate), read_file_bytes(get_software_logo_path()),
                            read_file_bytes(get_developer_logo_path()));
    } catch (const std::exception&) {
        // The archive is made without the pictures.
    }
    // Writing the live template replaces the whole file, so the branding can only be copied into
    // it afterwards, and from a demo copy that is already in place.
    if (!write_live_template(live, folder.filePath(kLiveTemplate), &error))
        return fail(error);
    copy_branding_settings(folder.filePath(kDemoTemplate), folder.filePath(kLiveTemplate));
    // The build gathered the program's CA bundle in the publication folder.
    const bool ca_bundle =
        QFileInfo(QDir(program_build::publication_dir(project_root)).filePath(QStringLiteral("cacert.pem"))).isFile();
    // The flag only shapes the text. cacert.pem is not added to the zip as a member of its own.
    if (!write_text(folder.filePath(QStringLiteral("README.txt")), program_readme(ca_bundle), &error))
        return fail(error);

    // The zip goes to the output folder and not to the staging folder, which is deleted with
    // everything in it when this function returns.
    archive.path = QDir(output_dir).filePath(QStringLiteral("Corvella_Portable_%1.zip").arg(publication::timestamp()));
    ZipArchiveWriter zip;
    // These four names are the entire archive, all at its top level. Anything else put in the
    // staging folder stays out until it is named here.
    for (const QString& name : {portable_program_name(), kDemoTemplate, kLiveTemplate, QStringLiteral("README.txt")})
        zip.add_file(folder.filePath(name), name);
    if (!zip.write(archive.path, &error))
        return fail(error);
    archive.success = true;
    archive.size = QFileInfo(archive.path).size();
    archive.message = UserMessage::information(
        QStringLiteral("Portable Package Created"),
        QStringLiteral("Portable EXE + DBs ZIP created!\n\nLocation: %1\nSize: %2 MB\n\nUsers: unzip, run %3.\nOn first "
                       "run, databases copy to AppData and are removed from the folder.\nIf existing data is found, a "
                       "notice will appear and your data will be reused, not overwritten.")
            .arg(archive.path, megabytes(archive.size), portable_program_name()));
    return archive;
}

QString macos_folder_name(const QString& software_name)
{
    return QStringLiteral("%1_macOS_GitHub_%2")
        .arg(publication::app_name_for_files(software_name, QLatin1Char('-')), publication::timestamp());
}

// Returns those of `names` to leave out, in the order given. The filter gets the full path and not
// the bare name because it also looks inside: a folder counts as a build tree for the
// CMakeCache.txt it holds, and a file as a database for its first bytes.
QStringList ignore_pattern(const QString& folder, const QStringList& names)
{
    QStringList ignored;
    for (const QString& name : names) {
        if (withheld_from_publication(QFileInfo(QDir(folder).filePath(name))))
            ignored << name;
    }
    return ignored;
}

// The artifact paths must match what macos_build_script writes, so both have to be given the same
// `app_name`: with "Books" the script makes dist_macos/Books.app and dist_macos/Books.dmg, and the
// workflow uploads just those. The chmod step makes the script runnable even where the upload to
// GitHub dropped its execute bit.
QString macos_workflow(const QString& app_name)
{
    return QStringLiteral(
               "name: Build macOS App\n"
               "\n"
               "on:\n"
               "  workflow_dispatch:\n"
               "  push:\n"
               "    tags:\n"
               "      - 'v*.*.*'\n"
               "  pull_request:\n"
               "    branches:\n"
               "      - main\n"
               "\n"
               "jobs:\n"
               "  build-macos:\n"
               "    name: Build macOS Application\n"
               "    runs-on: macos-latest\n"
               "    steps:\n"
               "      - name: Checkout code\n"
               "        uses: actions/checkout@v3\n"
               "\n"
               "      - name: Set up CMake and Ninja\n"
               "        run: brew install cmake ninja\n"
               "\n"
               "      - name: Install dependencies\n"
               "        run: brew install qt@5 sqlite curl hunspell libzip libsodium pkg-config\n"
               "\n"
               "      - name: Build macOS App and Create DMG\n"
               "        run: |\n"
               "          chmod +x build_macos.sh\n"
               "          ./build_macos.sh\n"
               "\n"
               "      - name: Upload macOS App artifact\n"
               "        uses: actions/upload-artifact@v4\n"
               "        with:\n"
               "          name: %1-macOS\n"
               "          path: dist_macos/%1.app\n"
               "          retention-days: 30\n"
               "\n"
               "      - name: Upload DMG artifact\n"
               "        if: success()\n"
               "        uses: actions/upload-artifact@v4\n"
               "        with:\n"
               "          name: %1-macOS-DMG\n"
               "          path: dist_macos/%1.dmg\n"
               "          retention-days: 30\n")
        .arg(app_name);
}

// The name is placed between single quotes in the shell and, through APP_NAME, inside the XML of
// Info.plist, so it must hold no quote and no markup character. A percent sign followed by a digit
// in any line added to the script would be read as a placeholder.
QString macos_build_script(const QString& app_name)
{
    // Configuring, building, copying the program and macdeployqt each end the script with 1 when
    // they fail. A failed disk image only prints a line and the script still ends with 0, so the
    // workflow goes on to upload the application bundle. The PLIST block is unquoted on purpose of
    // its content: the shell must fill in $APP_NAME there.
    return QStringLiteral(
               "#!/bin/sh\n"
               "# Builds %1.app with CMake, Homebrew's Qt 5 and macdeployqt, then a disk image.\n"
               "cd \"$(dirname \"$0\")\" || exit 1\n"
               "APP_NAME='%1'\n"
               "QT_PREFIX=\"$(brew --prefix qt@5)\"\n"
               "if ! cmake -S . -B build_macos -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=\"$QT_PREFIX\" \\\n"
               "    -DCORVELLA_DEVELOPER_MODE=OFF -DCORVELLA_SOURCE_TREE=OFF -DCORVELLA_BUILD_TESTS=OFF \\\n"
               "    -DCORVELLA_BUILD_BENCHMARKS=OFF; then\n"
               "  echo \"CMake configuration failed\"\n"
               "  exit 1\n"
               "fi\n"
               "if ! cmake --build build_macos; then\n"
               "  echo \"Build failed\"\n"
               "  exit 1\n"
               "fi\n"
               "APP=\"dist_macos/$APP_NAME.app\"\n"
               "rm -rf \"$APP\"\n"
               "mkdir -p \"$APP/Contents/MacOS\" \"$APP/Contents/Resources\"\n"
               "cp build_macos/corvella \"$APP/Contents/MacOS/$APP_NAME\" || exit 1\n"
               "cat > \"$APP/Contents/Info.plist\" <<PLIST\n"
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\"><dict>\n"
               "<key>CFBundleExecutable</key><string>$APP_NAME</string>\n"
               "<key>CFBundleName</key><string>$APP_NAME</string>\n"
               "<key>CFBundleIdentifier</key><string>com.quillonbrevan.corvella</string>\n"
               "<key>CFBundlePackageType</key><string>APPL</string>\n"
               "<key>CFBundleShortVersionString</key><string>1.0</string>\n"
               "<key>NSHighResolutionCapable</key><true/>\n"
               "</dict></plist>\n"
               "PLIST\n"
               "BUNDLE=\"$APP/Contents/MacOS\"\n"
               ": > \"$BUNDLE/corvella.packaged\"\n"
               "cp -R Assets \"$BUNDLE/Assets\"\n"
               "for f in csv/Import_CoA_bookkeepig.csv csv/import-categories.csv bookkeeping_live_default.db "
               "USER_GUIDE_UPDATED.html; do\n"
               "  [ -f \"$f\" ] && cp \"$f\" \"$BUNDLE/\"\n"
               "done\n"
               "# The program deploys its demo template under this name.\n"
               "[ -f bookkeeping_demo_packaged.db ] && cp bookkeeping_demo_packaged.db \"$BUNDLE/bookkeeping_demo_default.db\"\n"
               "cp /etc/ssl/cert.pem \"$BUNDLE/cacert.pem\"\n"
               "if ! \"$QT_PREFIX/bin/macdeployqt\" \"$APP\" || [ ! -d \"$APP\" ]; then\n"
               "  echo \"Packaging failed\"\n"
               "  exit 1\n"
               "fi\n"
               "rm -f \"dist_macos/$APP_NAME.dmg\"\n"
               "if ! hdiutil create -volname \"$APP_NAME\" -srcfolder \"$APP\" -ov -format UDZO \"dist_macos/$APP_NAME.dmg\"; then\n"
               "  echo \"DMG creation failed\"\n"
               "fi\n"
               "exit 0\n")
        .arg(app_name);
}

namespace {

QString macos_readme(const QString& app_name)
{
    // The file, workflow and artifact names in this text repeat those used by write_macos_folder,
    // macos_workflow and macos_build_script, so a name changed there has to be changed here too.
    return QStringLiteral(
               "# %1 - macOS Build via GitHub Actions\n\n"
               "## Overview\n"
               "This folder builds %1 as a macOS application bundle and a disk image on GitHub's hosted macOS runners.\n\n"
               "## Setup Instructions\n\n"
               "### 1. Upload to GitHub\n"
               "Make a repository (or reuse one) and upload this whole folder. It must hold:\n"
               "- .github/workflows/build-macos.yml\n"
               "- build_macos.sh\n"
               "- CMakeLists.txt and cmake/\n"
               "- README.md\n"
               "- src/\n"
               "- Assets/\n"
               "- USER_GUIDE_UPDATED.html (if present)\n"
               "- optionally a csv/ folder; new databases take the default chart of accounts from "
               "Assets/Import_CoA_bookkeepig.csv, and start with an empty one without it\n\n"
               "### 2. Trigger the Build\n"
               "By hand: the Actions tab, the workflow \"Build macOS App\", \"Run workflow\". Or push a tag such as "
               "v1.0.0.\n\n"
               "### 3. Download the Build\n"
               "From the run's artifacts: \"%1-macOS\" holds the application bundle, \"%1-macOS-DMG\" the disk image.\n\n"
               "## Files Included\n"
               "- the workflow, the build script and this README\n"
               "- the program's sources (CMakeLists.txt, cmake/, src/), Assets/ and README.md\n"
               "- bookkeeping_demo_packaged.db and bookkeeping_live_default.db where they were found\n\n"
               "## Notes\n"
               "- The build runs on GitHub's macOS runners; no Mac is needed.\n"
               "- Artifacts are kept for 30 days.\n\n"
               "## Troubleshooting\n"
               "- A failed build: open the run's log under Actions; \"Build macOS App and Create DMG\" shows CMake's and "
               "the compiler's output.\n"
               "- A missing disk image: the bundle is still uploaded; hdiutil's message is in the same step's log.\n\n"
               "Generated: %2\n")
        .arg(app_name, generated_line());
}

}  // namespace

// Fills the folder in order: the generated files, the project's own files and folders, then the
// databases. A failed step throws, and the single catch at the end turns it into the result's
// error. What was written up to then stays in the folder.
MacFolder write_macos_folder(const QString& current_db_path, const QString& project_root, const QString& folder_path,
                             const QString& software_name, const LiveTemplatePlan& live)
{
    MacFolder result;
    const QString app_name = publication::app_name_for_files(software_name, QLatin1Char('-'));
    result.path = folder_path;
    try {
        const QDir folder(result.path);
        // mkpath makes the parents too, so this one call also creates the output folder that the
        // later steps write into.
        if (!QDir().mkpath(folder.filePath(QStringLiteral(".github/workflows"))))
            throw std::runtime_error(QStringLiteral("Could not create %1").arg(result.path).toStdString());
        QString error;
        // The chain stops at the first file that fails, so `error` holds that file's reason when
        // it is thrown.
        if (!write_text(folder.filePath(QStringLiteral(".github/workflows/build-macos.yml")), macos_workflow(app_name), &error)
            || !write_text(folder.filePath(QStringLiteral("build_macos.sh")), macos_build_script(app_name), &error)
            || !write_text(folder.filePath(QStringLiteral("README_MACOS_BUILD.md")), macos_readme(app_name), &error))
            throw std::runtime_error(error.toStdString());
        // A newly written text file has no execute bit. The three bits are added to the
        // permissions it already has, so the read and write bits are kept.
        QFile::setPermissions(folder.filePath(QStringLiteral("build_macos.sh")),
                              QFile::permissions(folder.filePath(QStringLiteral("build_macos.sh"))) | QFile::ExeOwner
                                  | QFile::ExeGroup | QFile::ExeOther);
        const QDir root(project_root);
        for (const char* name : {"CMakeLists.txt", "README.md", "USER_GUIDE_UPDATED.html"}) {
            const QString source = root.filePath(QString::fromLatin1(name));
            // A file the project lacks is passed over. One that is there but cannot be copied
            // stops the work.
            if (QFileInfo(source).isFile() && !copy_plain_file(source, folder.filePath(QString::fromLatin1(name))))
                throw std::runtime_error(QStringLiteral("Could not copy %1").arg(source).toStdString());
        }
        for (const char* name : {"cmake", "src", "Assets"}) {
            const QString source = root.filePath(QString::fromLatin1(name));
            if (!QFileInfo(source).isDir())
                continue;
            // Clears what an earlier run left, since copy_folder only adds and overwrites: a
            // source file since deleted from the project would otherwise live on in the folder and
            // be built.
            QDir(folder.filePath(QString::fromLatin1(name))).removeRecursively();
            copy_folder(source, folder.filePath(QString::fromLatin1(name)));
            result.copied_folders << QString::fromLatin1(name) + QLatin1Char('/');
        }
        const QDir product(get_product_root_dir());
        const QString publication = program_build::publication_dir(project_root);
        // The open database comes first, but only if it is a demo one; with live books open the
        // first candidate is empty and the publication folder's template is tried next. The demo
        // database in use under the product folder is the last resort. Files under 100 bytes are
        // passed over.
        const QString demo = first_of({is_demo_database_path(current_db_path) ? current_db_path : QString(),
                                       QDir(publication).filePath(kDemoTemplate), product.filePath(kDemoTemplate),
                                       product.filePath(QStringLiteral("EXE/Demo Data/bookkeeping_demo.db"))},
                                      100);
        // Finding no demo database is not an error: the folder is made without one, and the
        // closing message shows what it holds.
        if (!demo.isEmpty()) {
            if (!copy_package_database(demo, folder.filePath(QStringLiteral("bookkeeping_demo_packaged.db")), &error))
                throw std::runtime_error(error.toStdString());
            result.demo_copied = true;
        }
        // A refusal only leaves the live template out here, whereas write_program_archive stops on
        // it.
        if (!live.refusal) {
            if (!write_live_template(live, folder.filePath(kLiveTemplate), &error))
                throw std::runtime_error(error.toStdString());
            // Branding can come only from the demo copy written above. Without one, the live
            // template stays as write_live_template made it.
            if (result.demo_copied)
                copy_branding_settings(folder.filePath(QStringLiteral("bookkeeping_demo_packaged.db")),
                                       folder.filePath(kLiveTemplate));
            result.live_copied = true;
        }
        // Set last, so an exception from any step above leaves it unset.
        result.success = true;
    } catch (const std::exception& e) {
        // toStdString encoded the text as UTF-8 when it was thrown, so fromUtf8 brings back paths
        // with accented letters unharmed.
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

UserMessage macos_folder_message(const MacFolder& folder)
{
    if (!folder.success)
        return UserMessage::critical(QStringLiteral("Error"),
                                     QStringLiteral("Failed to create macOS GitHub folder:\n%1").arg(folder.error));
    // The list follows what was really copied. With cmake, src and only a demo database it begins
    // "Contents: workflow, build_macos.sh, cmake/, src/, bookkeeping_demo_packaged.db (demo)".
    QStringList contents = {QStringLiteral("workflow"), QStringLiteral("build_macos.sh")};
    contents << folder.copied_folders;
    if (folder.demo_copied)
        contents << QStringLiteral("bookkeeping_demo_packaged.db (demo)");
    if (folder.live_copied)
        contents << QStringLiteral("bookkeeping_live_default.db (live)");
    QString line = QStringLiteral("Contents: ") + contents.join(QStringLiteral(", "));
    // The hint appears only when both databases are absent. With just one of them, the list itself
    // shows which.
    if (!folder.demo_copied && !folder.live_copied)
        line += QStringLiteral("\n(No demo/live DBs found – use Package for Publication or Save Current Live as Default, "
                               "then generate again.)");
    line += QStringLiteral(", README + requirements.");
    return UserMessage::information(
        QStringLiteral("macOS GitHub Folder Created"),
        QStringLiteral("macOS GitHub Actions folder created successfully!\n\nLocation: %1\n\n%2\n\nNext steps:\n1. Upload "
                       "this folder to a GitHub repository.\n2. Under Actions, run the workflow \"Build macOS App\".\n3. "
                       "Download the .app or .dmg from the run's artifacts.\n\nSee README_MACOS_BUILD.md for details.")
            .arg(folder.path, line));
}

}  // namespace portable_packages
