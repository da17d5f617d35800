/*
 * Turns a built program folder into something a user can install: on Windows an Inno Setup program
 * zipped with the database templates, elsewhere a Debian package. Each make checks its
 * preconditions first, then works in a timestamped folder under the output folder, runs the
 * packing tool through run_tool and reports through an Outcome. The helpers throw on failure, and
 * make turns that into a warning that names the program folder, which is still there. Only after
 * the artifact lies outside the working folder does remove_build_results delete what it was made
 * from, so another make needs a new build.
 */
#include "services/developer/installer.h"

#include "core/app_clock.h"
#include "core/dates.h"
#include "installation/zip_archive.h"
#include "services/developer/package_files.h"
#include "services/developer/program_build.h"
#include "services/developer/publication_settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>

namespace installer {

namespace {

const QString kInnoDownload = QStringLiteral("https://jrsoftware.org/isdl.php");

// Doubles every backslash, so C:\out becomes C:\\out. Forward slashes pass unchanged, which is why
// make converts its folders to native separators before they reach the script.
QString doubled(QString path) { return path.replace(QLatin1Char('\\'), QStringLiteral("\\\\")); }

// QSaveFile writes to a temporary file and puts it in place only at commit, so a failed write
// leaves no half-written script or control file under the real name. The chain stops at the first
// step that fails, and errorString then tells about that step.
void write_utf8(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()).toStdString());
}

// What a tool left behind when it ended. The code is the tool's own exit code, or -1 when it
// crashed, so 0 means a normal end that the tool itself calls a success.
struct ProcessResult {
    int code = 0;
    QString out;
    QString err;

    // What a failed tool said: its error output, else its output.
    QString error_text() const
    {
        // White space alone does not count as a message, but the text chosen is returned
        // untrimmed. A tool that prints its errors to standard output is covered by the second
        // choice.
        return !err.trimmed().isEmpty() ? err : !out.trimmed().isEmpty() ? out : QStringLiteral("Unknown error");
    }
};

UserMessage program_folder_missing(const QString& program_dir)
{
    return UserMessage::warning(
        QStringLiteral("Build Completed"),
        QStringLiteral("The packaging completed, but the application folder was not found:\n%1").arg(program_dir));
}

// For a tool that ran but gave no usable result; tool_error is for an exception on the way there.
// The tip follows the error text directly, so it brings its own blank line or is empty.
UserMessage tool_failed(const QString& tool, const QString& error_text, const QString& tip, const QString& program_dir)
{
    // Only the last 800 characters of the error text are shown: of a log of 5000 characters, the
    // first 4200 are dropped. All values go in through one arg call, so a "%4" in a tool's output
    // stays as it is, and the tool's name fills both places marked %1.
    return UserMessage::warning(
        QStringLiteral("Installer Script Failed"),
        QStringLiteral("The packaging succeeded, but %1 failed:\n\n%2%3\n\nApplication folder is ready at:\n%4\n\n"
                       "You can run %1 manually or distribute the folder as a portable ZIP.")
            .arg(tool, error_text.right(800), tip, program_dir));
}

UserMessage tool_error(const QString& tool, const std::exception& error, const QString& program_dir)
{
    return UserMessage::warning(QStringLiteral("Installer Error"),
                                QStringLiteral("The packaging succeeded, but %1 failed:\n%2\n\nApplication folder: %3\n\n"
                                               "You can distribute the folder as a portable ZIP.")
                                    .arg(tool, QString::fromUtf8(error.what()), program_dir));
}

// Runs a tool and waits; a time-out throws.
ProcessResult run_tool(const QString& program, const QStringList& args, const QString& folder, int timeout_ms)
{
    // The arguments go to the program as a list, without a shell, so folders with spaces need no
    // quotes. The working folder must be set before the start and must exist by then.
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, args);
    if (!process.waitForStarted())
        throw std::runtime_error(QStringLiteral("Could not start %1: %2").arg(program, process.errorString()).toStdString());
    if (!process.waitForFinished(timeout_ms)) {
        // The killed process is waited for, so that it is gone before its QProcess object is
        // destroyed and the exception leaves the function. The message gives whole seconds: 90500
        // ms reads as 90.
        process.kill();
        process.waitForFinished();
        throw std::runtime_error(
            QStringLiteral("%1 timed out after %2 seconds").arg(QFileInfo(program).fileName()).arg(timeout_ms / 1000).toStdString());
    }
    // After a crash the exit code has no meaning, so -1 stands in for it and the callers' test for
    // 0 fails. Both outputs are read here in full because they are lost with the process object.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Call this only when the artifact lies outside all three folders. The results of the removals are
// not looked at: a folder that cannot be deleted does not turn a finished installer into a
// failure, and a missing one is no error.
void remove_build_results(const QString& installer_dir, const QString& program_dir, const QString& output_dir)
{
    QDir(installer_dir).removeRecursively();
    QDir(program_dir).removeRecursively();
    QDir(QDir(output_dir).filePath(QStringLiteral("build"))).removeRecursively();
}

// The templates the build put beside the program: the live one is what the live choice made it
// (a new, empty database for "None" is small), so no size rule applies here.
QString first_template(const QString& name, const QStringList& folders)
{
    // The order of the folders is the order of preference: the first one that holds the file wins.
    // An empty result means that none has it, and a folder of that name does not count as a file.
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

}  // namespace

// Picks the tip from the error text alone. One of three marks is enough: "EndUpdateResource" and
// "110" as written, "antivirus" in any letter case. Without a mark the result is empty, and
// tool_failed then shows no tip.
QString locked_folder_tip(const QString& error_text)
{
    if (!error_text.contains(QLatin1String("EndUpdateResource")) && !error_text.contains(QLatin1String("110"))
        && !error_text.contains(QLatin1String("antivirus"), Qt::CaseInsensitive))
        return QString();
    return QStringLiteral("\n\nTip: This often happens when the output folder is locked by antivirus or another app. "
                          "Try:\n• Exclude the output folder from real-time antivirus scanning\n• Close any Explorer "
                          "window open to that folder\n• Run the build again (each build now uses a new timestamped "
                          "subfolder)");
}

// Looks in the two program folders first and on the search path after that. Outside Windows the
// whole search is compiled out and the result is empty, which callers read as "not installed".
QString _find_inno_setup()
{
#if defined(Q_OS_WIN)
    // The environment names the folders where Windows has them on another drive; the fixed paths
    // are used only when a variable is not set.
    const QString x86 = qEnvironmentVariable("ProgramFiles(x86)", QStringLiteral("C:\\Program Files (x86)"));
    const QString plain = qEnvironmentVariable("ProgramFiles", QStringLiteral("C:\\Program Files"));
    // The version is the outer loop, so version 6 in either folder is preferred to version 5 in
    // the first one.
    for (const QString& version : {QStringLiteral("Inno Setup 6"), QStringLiteral("Inno Setup 5")}) {
        for (const QString& base : {x86, plain}) {
            const QString path = QDir(base).filePath(version + QStringLiteral("/ISCC.exe"));
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    for (const QString& name : {QStringLiteral("ISCC.exe"), QStringLiteral("ISCC")}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
#endif
    return QString();
}

namespace {

// The installer's [Code]: it refuses to run without both templates beside it, copies them into
// the user's data folder when none is there, and removes the setup files after installing.
const char* const inno_setup_code[] = {
    "[Code]",
    "const",
    "  CRLF = #13#10;",
    "",
    "function InitializeSetup(): Boolean;",
    "var",
    "  SrcDir: String;",
    "begin",
    "  Result := True;",
    "  SrcDir := ExpandConstant('{src}');",
    "  if (SrcDir <> '') and ((not FileExists(AddBackslash(SrcDir) + 'bookkeeping_live_default.db')) or",
    "     (not FileExists(AddBackslash(SrcDir) + 'bookkeeping_demo_default.db'))) then",
    "  begin",
    "    MsgBox('Required database files are missing from this folder.' + CRLF + CRLF +",
    "      'This installer must be run from the folder that contains:' + CRLF +",
    "      '  - bookkeeping_live_default.db' + CRLF +",
    "      '  - bookkeeping_demo_default.db' + CRLF + CRLF +",
    "      'Installation aborted.' + CRLF + CRLF +",
    "      'Please delete this setup file, then either download a fresh ZIP or unzip your original ZIP and run "
    "the setup from that folder.', mbError, MB_OK);",
    "    Result := False;",
    "  end;",
    "end;",
    "",
    "function ResolveDbPath(BaseName: String): String;",
    "var",
    "  SrcDir: String;",
    "begin",
    "  Result := '';",
    "  if FileExists(ExpandConstant('{app}\\') + BaseName) then",
    "    Result := ExpandConstant('{app}\\') + BaseName",
    "  else if FileExists(ExpandConstant('{app}\\_internal\\') + BaseName) then",
    "    Result := ExpandConstant('{app}\\_internal\\') + BaseName",
    "  else",
    "  begin",
    "    SrcDir := ExpandConstant('{src}');",
    "    if (SrcDir <> '') and FileExists(AddBackslash(SrcDir) + BaseName) then",
    "      Result := AddBackslash(SrcDir) + BaseName;",
    "  end;",
    "end;",
    "",
    "procedure CurStepChanged(CurStep: TSetupStep);",
    "var",
    "  DataDir, LiveTarget, DemoTarget, LiveSource, DemoSource, SrcDir, CleanupBat, DeleteLines: String;",
    "  ResultCode: Integer;",
    "begin",
    "  if CurStep <> ssPostInstall then",
    "    Exit;",
    "  DataDir := ExpandConstant('{userappdata}') + '\\Corvella\\EXE';",
    "  LiveTarget := DataDir + '\\Live Data\\bookkeeping.db';",
    "  DemoTarget := DataDir + '\\Demo Data\\bookkeeping_demo.db';",
    "  LiveSource := ResolveDbPath('bookkeeping_live_default.db');",
    "  DemoSource := ResolveDbPath('bookkeeping_demo_default.db');",
    "  if FileExists(LiveTarget) or FileExists(DemoTarget) then",
    "    MsgBox('Existing bookkeeping data was found.' + CRLF + CRLF +",
    "      'Data location: ' + ExpandConstant('{userappdata}') + '\\Corvella\\EXE\\' + CRLF +",
    "      '  (Live Data\\bookkeeping.db, Demo Data\\bookkeeping_demo.db)' + CRLF + CRLF +",
    "      'To backup: copy the folder \"Corvella\" from %APPDATA% to a safe place.' + CRLF + CRLF +",
    "      'For a fresh start: empty or delete the \"EXE\" folder inside %APPDATA%\\Corvella\\, then run this "
    "installer again.' + CRLF + CRLF +",
    "      'Otherwise, existing databases will be kept and used. Click OK to continue.', mbInformation, MB_OK);",
    "  ForceDirectories(DataDir + '\\Live Data');",
    "  ForceDirectories(DataDir + '\\Demo Data');",
    "  if (LiveSource <> '') and (not FileExists(LiveTarget)) then",
    "    if FileCopy(LiveSource, LiveTarget, True) then",
    "      DeleteFile(LiveSource);",
    "  if (DemoSource <> '') and (not FileExists(DemoTarget)) then",
    "    if FileCopy(DemoSource, DemoTarget, True) then",
    "      DeleteFile(DemoSource);",
    "  SrcDir := ExpandConstant('{src}');",
    "  if SrcDir <> '' then",
    "  begin",
    "    DeleteLines := 'del /q /f \"' + ExpandConstant('{srcexe}') + '\"' + CRLF +",
    "      'del /q /f \"' + AddBackslash(SrcDir) + 'bookkeeping_live_default.db\"' + CRLF +",
    "      'del /q /f \"' + AddBackslash(SrcDir) + 'bookkeeping_demo_default.db\"' + CRLF;",
    "    CleanupBat := ExpandConstant('{tmp}\\cleanup_exe_folder.bat');",
    "    SaveStringToFile(CleanupBat, '@echo off' + CRLF + 'timeout /t 15 /nobreak >nul' + CRLF + DeleteLines +",
    "      'timeout /t 2 /nobreak >nul' + CRLF + DeleteLines, False);",
    "    Exec(ExpandConstant('{cmd}'), '/c \"' + CleanupBat + '\"', '', SW_HIDE, ewNoWait, ResultCode);",
    "  end;",
    "end;"};

}  // namespace

// Writes the whole script: the [Setup] values, the files, shortcuts and final launch, then the
// fixed [Code] lines. Names in the form {#MyAppName} are filled in by the Inno Setup preprocessor
// from the #define lines at the top, while {app} and {group} are resolved on the user's machine.
QString inno_setup_script(const QString& installer_dir, const QString& program_dir, const QString& icon)
{
    // OutputDir and OutputBaseFilename decide where the compiler puts its result.
    // InnoSetupInstaller::make looks for CorvellaApp_Setup.exe in that same folder, so a change of
    // the name here must be made there too, or a good build is reported as failed.
    QStringList lines;
    lines << "; Inno Setup script - generated for CorvellaApp"
          << "#define MyAppName \"Quillon Bookkeeping Software\""
          << "#define MyAppVersion \"1.0\""
          << "#define MyAppPublisher \"Quillon Brevan\""
          << "#define MyAppURL \"\""
          << ""
          << "[Setup]"
          << "AppId={{6D2B7E41-93C5-4F0A-B8D2-5C1E7A9F3B60}}"
          << "AppName={#MyAppName}"
          << "AppVersion={#MyAppVersion}"
          << "AppPublisher={#MyAppPublisher}"
          << "DefaultDirName={autopf}\\Quillon Bookkeeping Software"
          << "DefaultGroupName={#MyAppName}"
          << "OutputDir=" + doubled(installer_dir)
          << "OutputBaseFilename=CorvellaApp_Setup";
    // The line is left out when there is no such icon file, because the compiler stops at an icon
    // it cannot open. Setup then has Inno Setup's standard icon.
    if (!icon.isEmpty() && QFileInfo(icon).isFile())
        lines << "SetupIconFile=" + doubled(icon);
    // The Source line ends in a doubled backslash and a star, in keeping with the doubled folder:
    // C:\out\CorvellaApp becomes "C:\\out\\CorvellaApp\\*". With recursesubdirs and
    // createallsubdirs the subfolders come along, empty ones included. Installing under {autopf}
    // for all users is what needs the admin rights.
    lines << "UninstallDisplayIcon={app}\\CorvellaApp.exe"
          << "Compression=lzma2"
          << "SolidCompression=yes"
          << "WizardStyle=modern"
          << "PrivilegesRequired=admin"
          << ""
          << "[Languages]"
          << "Name: \"english\"; MessagesFile: \"compiler:Default.isl\""
          << ""
          << "[Files]"
          << "Source: \"" + doubled(program_dir) + "\\\\*\"; DestDir: \"{app}\"; Flags: ignoreversion recursesubdirs createallsubdirs"
          << ""
          << "[Icons]"
          << "Name: \"{group}\\{#MyAppName}\"; Filename: \"{app}\\CorvellaApp.exe\""
          << "Name: \"{autodesktop}\\{#MyAppName}\"; Filename: \"{app}\\CorvellaApp.exe\""
          << ""
          << "[Run]"
          << "Filename: \"{app}\\CorvellaApp.exe\"; Description: \"Launch {#MyAppName}\"; Flags: nowait postinstall skipifsilent"
          << "";
    // These lines must come last in this order: the array opens with its own "[Code]" heading, and
    // whatever followed it would be read as Pascal code.
    for (const char* line : inno_setup_code)
        lines << QString::fromUtf8(line);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// An empty compiler path means that find_tool searches for Inno Setup; a given path is used as it
// is. The time limit applies to the compiler run in make.
InnoSetupInstaller::InnoSetupInstaller(QString compiler, int timeout_ms)
    : compiler_(std::move(compiler)), timeout_ms_(timeout_ms)
{
}

QString InnoSetupInstaller::find_tool()
{
    if (compiler_.isEmpty())
        return _find_inno_setup();
    // A given path that is no file yields an empty result and no search, so a wrong setting is
    // reported as a missing tool and not hidden by another copy found elsewhere.
    return QFileInfo(compiler_).isFile() ? compiler_ : QString();
}

UserMessage InnoSetupInstaller::tool_missing_message()
{
    return UserMessage::critical(QStringLiteral("Inno Setup Not Found"),
                                 QStringLiteral("Inno Setup 6 is required to build the Windows installer.\n\nDownload it "
                                                "from %1\n\nThen try again.")
                                     .arg(kInnoDownload));
}

// Adds one message to the outcome on each way out. The artifact is set only when a setup program
// or zip exists, so an empty artifact together with a warning means that nothing was made.
Outcome InnoSetupInstaller::make(const Context& context)
{
    Outcome outcome;
    const QString program_dir = QDir(context.output_dir).filePath(QStringLiteral("CorvellaApp"));
    // Both the folder and the program in it are needed: the script packs whatever the folder
    // holds, so without this test a folder lacking the program could still become an installer.
    if (!QFileInfo(program_dir).isDir() || !QFileInfo(QDir(program_dir).filePath(QStringLiteral("CorvellaApp.exe"))).isFile()) {
        outcome.messages << program_folder_missing(program_dir);
        return outcome;
    }
    // The tool is looked up here again, although tool_missing_message has a text for the same
    // case: at this point the program is already built, so the message is a warning that says
    // where the folder is.
    const QString compiler = find_tool();
    if (compiler.isEmpty()) {
        outcome.messages << UserMessage::warning(
            QStringLiteral("Inno Setup Not Found"),
            QStringLiteral("The packaging succeeded.\n\nApplication folder: %1\n\nInno Setup not found.\nInstall Inno "
                           "Setup 6 from %2 to create the installer.")
                .arg(program_dir, kInnoDownload));
        return outcome;
    }
    try {
        // The time in the name keeps this build apart from earlier ones, whose files may still be
        // open or locked. The folder has to exist before the script is written into it and before
        // it serves as the compiler's working folder.
        const QString installer_dir =
            QDir(context.output_dir).filePath(QStringLiteral("Installer_") + publication::timestamp());
        if (!QDir().mkpath(installer_dir))
            throw std::runtime_error(QStringLiteral("Could not create %1").arg(installer_dir).toStdString());
        const QString script = QDir(installer_dir).filePath(QStringLiteral("installer_script.iss"));
        const QString setup = QDir(installer_dir).filePath(QStringLiteral("CorvellaApp_Setup.exe"));
        write_utf8(script, inno_setup_script(QDir::toNativeSeparators(installer_dir), QDir::toNativeSeparators(program_dir),
                                             context.icon));
        const ProcessResult result = run_tool(compiler, {script}, installer_dir, timeout_ms_);
        // Exit code 0 alone is not enough, since the zip needs the setup file itself. When the
        // code is 0 but the file is missing, control falls through to the failure message below.
        if (result.code == 0 && QFileInfo(setup).isFile()) {
            // The timestamp is taken anew after the compiler has run, so the zip's name can be
            // some seconds or minutes later than the working folder's. The zip goes into the
            // output folder itself, out of reach of the cleaning up.
            const QString archive_name = QStringLiteral("Corvella_Setup_%1.zip").arg(publication::timestamp());
            const QString archive = QDir(context.output_dir).filePath(archive_name);
            ZipArchiveWriter zip;
            zip.add_file(setup, QFileInfo(setup).fileName());
            // The program's own folder comes before the publication folder, so the templates of
            // this build win over those kept in the project. The _internal folder is the last
            // resort.
            const QStringList folders = {program_dir, program_build::publication_dir(context.project_root),
                                         QDir(program_dir).filePath(QStringLiteral("_internal"))};
            for (const QString& name : {package_files::kLiveTemplate, package_files::kDemoTemplate}) {
                // A template goes into the zip under its plain name, whichever folder it came
                // from, and so lies beside the setup program after unzipping. That is where the
                // [Code] part looks for it.
                const QString found = first_template(name, folders);
                if (!found.isEmpty())
                    zip.add_file(found, name);
            }
            QString error;
            if (!zip.write(archive, &error)) {
                outcome.messages << UserMessage::information(
                    QStringLiteral("Installer Built"),
                    QStringLiteral("Installer: %1\n\n(ZIP creation failed: %2)").arg(setup, error));
                // The setup program itself becomes the artifact when the zip fails. It lies in the
                // working folder, so this way out must come before remove_build_results, which
                // would delete it.
                outcome.artifact = setup;
                return outcome;
            }
            outcome.artifact = archive;
            outcome.messages << UserMessage::information(
                QStringLiteral("Installer Built Successfully"),
                QStringLiteral("ZIP created: %1\n\nLocation: %2\n\nUser: unzip, run setup exe. DBs copy to AppData, then "
                               "get cleaned from folder.\nReinstall: standard warning + backup before overwrite.")
                    .arg(archive_name, archive));
            // The last step of a success: the setup program and the templates have been read into
            // the zip by now, and their sources can go.
            remove_build_results(installer_dir, program_dir, context.output_dir);
            return outcome;
        }
        const QString error_text = result.error_text();
        outcome.messages << tool_failed(QStringLiteral("Inno Setup"), error_text, locked_folder_tip(error_text), program_dir);
    } catch (const std::exception& e) {
        // Catches what write_utf8, run_tool and the folder creation throw, so no std::exception
        // from the steps above reaches the caller of make.
        outcome.messages << tool_error(QStringLiteral("Inno Setup"), e, program_dir);
    }
    return outcome;
}

// Finds the packages to depend on in two steps: ldd lists the libraries the program loads, and
// dpkg -S tells which package owns each. When ldd fails or runs out of time, no path is collected,
// dpkg is not asked, and only the fixed run-time packages remain.
QStringList debian_depends(const QString& program)
{
    QSet<QString> packages;
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {program});
    QStringList paths;
    if (ldd.waitForFinished(60000) && ldd.exitStatus() == QProcess::NormalExit && ldd.exitCode() == 0) {
        // Takes the path from a line such as "libc.so.6 => /lib/x86_64-linux-gnu/libc.so.6
        // (0x...)". Lines without an arrow and those that end in "=> not found" have no slash
        // after it and are skipped.
        static const QRegularExpression library(QStringLiteral("=>\\s+(/\\S+)"));
        const QStringList lines = QString::fromUtf8(ldd.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QRegularExpressionMatch match = library.match(line);
            if (!match.hasMatch())
                continue;
            const QString path = match.captured(1);
            paths << path;
            // Merged /usr: dpkg knows a library by the path its package ships it under.
            if (path.startsWith(QLatin1String("/lib")))
                paths << QStringLiteral("/usr") + path;
            else if (path.startsWith(QLatin1String("/usr/lib")))
                paths << path.mid(4);
        }
    }
    if (!paths.isEmpty()) {
        // One query for all of them: dpkg reads its whole file list at every call.
        QProcess dpkg;
        dpkg.start(QStringLiteral("dpkg"), QStringList{QStringLiteral("-S")} + paths);
        // The exit code is not tested: dpkg -S reports failure as soon as one path has no owner,
        // which is normal here, as one of the two spellings is often unknown. The owners it did
        // find are still on standard output.
        if (dpkg.waitForFinished(120000)) {
            const QStringList lines = QString::fromUtf8(dpkg.readAllStandardOutput()).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                // A line reads "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6". What stands before
                // the first colon and space is the owner list, here "libc6:amd64". Lines about
                // diversions name no owner in that place and are passed over.
                const QString owners = line.section(QStringLiteral(": "), 0, 0);
                if (owners.isEmpty() || owners.startsWith(QLatin1String("diversion")))
                    continue;
                // A path can belong to several packages, parted by commas. The architecture is cut
                // off at the colon, so "libc6:amd64" is stored as "libc6", and the set drops the
                // repeats from the other libraries.
                for (const QString& owner : owners.split(QStringLiteral(", ")))
                    packages.insert(owner.section(QLatin1Char(':'), 0, 0).trimmed());
            }
        }
    }
    // The set has no fixed order, so the names are sorted; the same libraries then give the same
    // Depends line at every build.
    QStringList depends(packages.begin(), packages.end());
    std::sort(depends.begin(), depends.end());
    // Loaded at run time, so ldd does not see them: the SVG image plugin, the spelling dictionary
    // and the font the PDFs and prints are set in.
    for (const QString& runtime :
         {QStringLiteral("libqt5svg5"), QStringLiteral("hunspell-en-gb"), QStringLiteral("fonts-liberation2")}) {
        // A package that ldd did lead to is already in the list and must not be named twice.
        if (!depends.contains(runtime))
            depends << runtime;
    }
    return depends;
}

// Fills in the fields of the control file. The size is in KiB, as Installed-Size wants it. In the
// long description each line must begin with a space, or dpkg would read it as a new field.
QString debian_control(const QString& architecture, const QStringList& depends, const QString& maintainer,
                       qint64 installed_size)
{
    // The numbers follow the order of the arg values, not that of the text: Depends is %2 although
    // it comes after %3 and %4. The version must stay the same as in debian_changelog.
    return QStringLiteral("Package: corvella\n"
                          "Version: 1.0-1\n"
                          "Architecture: %1\n"
                          "Maintainer: %3\n"
                          "Installed-Size: %4\n"
                          "Section: misc\n"
                          "Priority: optional\n"
                          "Depends: %2\n"
                          "Recommends: fonts-noto-color-emoji\n"
                          "Description: Quillon Bookkeeping Software\n"
                          " Double-entry bookkeeping for a small business that keeps its books in\n"
                          " pounds sterling without VAT: sales and purchase ledgers, banking,\n"
                          " journals and reports, with a demo company to try it on.\n")
        .arg(architecture, depends.join(QStringLiteral(", ")), maintainer.trimmed(), QString::number(installed_size));
}

// Adds up the tree in KiB by Debian's rule: each file is rounded up and each folder or link counts
// as 1. A root with one folder that holds a file of 1500 bytes gives 1 + 1 + 2 = 4.
qint64 debian_installed_size(const QString& root)
{
    qint64 kib = 1;  // the root folder
    // QDir::System is needed for links whose target does not exist here, such as usr/bin/corvella,
    // which points into /opt of the user's machine; without it the iterator leaves them out.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        // Control files are not unpacked into the user's system, so they do not count. This also
        // lets the size be worked out before or after the control file is written.
        if (relative == QLatin1String("DEBIAN") || relative.startsWith(QLatin1String("DEBIAN/")))
            continue;
        const QFileInfo info(path);
        // A link holds its target's path: far below a KiB.
        if (info.isSymLink() || !info.isFile())
            ++kib;
        else
            kib += (info.size() + 1023) / 1024;
    }
    return kib;
}

// Exec names the command without a path, so the menu entry depends on the link in usr/bin that
// lay_out_package_tree makes. Without an icon the Icon line is left out and not written empty.
QString desktop_entry(const QString& icon_in_package)
{
    QString entry = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=Quillon Bookkeeping Software\n"
                                   "Comment=Double-entry bookkeeping\n"
                                   "Exec=corvella\n"
                                   "Terminal=false\n"
                                   "Categories=Office;Finance;\n"
                                   "Keywords=bookkeeping;accounts;ledger;invoice;\n");
    if (!icon_in_package.isEmpty())
        entry += QStringLiteral("Icon=") + icon_in_package + QLatin1Char('\n');
    return entry;
}

bool is_valid_maintainer(const QString& maintainer)
{
    static const QRegularExpression form(QStringLiteral("^[^<>@,\\s][^<>@,]* <[^<>@\\s]+@[^<>@\\s]+\\.[^<>@\\s]+>$"));
    return form.match(maintainer.trimmed()).hasMatch();
}

// The layout is fixed by Debian's changelog format: two spaces before the star, one space before
// the two dashes, and two spaces between the maintainer and the date.
QString debian_changelog(const QString& maintainer, const QDateTime& when)
{
    return QStringLiteral("corvella (1.0-1) unstable; urgency=medium\n"
                          "\n"
                          "  * Corvella 1.0, packaged by the developer tools.\n"
                          "\n"
                          " -- %1  %2\n")
        .arg(maintainer.trimmed(), rfc2822_date(when));
}

QString lintian_overrides()
{
    // Each line that is not a comment names the package and then the lintian tag to be silenced,
    // so "corvella" here must match the Package field of the control file.
    return QStringLiteral("# Handed out by its makers, not uploaded to Debian: there is no bug asking for the package\n"
                          "# for its first changelog entry to close.\n"
                          "corvella: initial-upload-closes-no-bugs\n"
                          "# A program from outside the distribution keeps its own folder under /opt, as the\n"
                          "# Filesystem Hierarchy Standard has it for add-on software; nothing of it is spread\n"
                          "# over /usr but the command, the menu entry and the documentation.\n"
                          "corvella: dir-or-file-in-opt\n");
}

// Lists the checksum of every regular file outside DEBIAN, with paths relative to the root and no
// leading slash. Call it once all those files have their final content; a later change of
// permissions does no harm, as only the content is hashed.
QString debian_md5sums(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString relative = base.relativeFilePath(it.next());
        if (!relative.startsWith(QLatin1String("DEBIAN/")))
            files << relative;
    }
    // The iterator's order depends on the file system; sorting gives the same list for the same
    // tree.
    std::sort(files.begin(), files.end());
    QString text;
    for (const QString& relative : files) {
        QFile file(base.filePath(relative));
        QCryptographicHash hash(QCryptographicHash::Md5);
        // addData reads from the open file piece by piece, so a large program is not loaded whole,
        // and it returns false when the end is not reached.
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            throw std::runtime_error(QStringLiteral("Could not read %1").arg(file.fileName()).toStdString());
        text += QString::fromLatin1(hash.result().toHex()) + QStringLiteral("  ") + relative + QLatin1Char('\n');
    }
    return text;
}

// The date is the only value filled in. Lines that begin with a dot are man macros, so no line of
// running text may start with one.
QString manual_page(const QDate& date)
{
    return QStringLiteral(".TH CORVELLA 1 \"%1\" \"Corvella 1.0\" \"User Commands\"\n"
                          ".SH NAME\n"
                          "corvella \\- double-entry bookkeeping for a small business\n"
                          ".SH SYNOPSIS\n"
                          ".B corvella\n"
                          ".SH DESCRIPTION\n"
                          ".B corvella\n"
                          "keeps the books of a small business in pounds sterling without VAT: the chart of\n"
                          "accounts and journals, sales and purchase ledgers, bank accounts and the financial\n"
                          "reports. It keeps a demo company to try things on beside the live books, and\n"
                          "switches between the two while it runs. Its user guide is under Help in the\n"
                          "program.\n"
                          ".SH FILES\n"
                          ".TP\n"
                          ".I ~/.local/share/Corvella/EXE/Live Data/bookkeeping.db\n"
                          "The live books (under\n"
                          ".B $XDG_DATA_HOME\n"
                          "when it is set).\n"
                          ".TP\n"
                          ".I ~/.local/share/Corvella/EXE/Demo Data/bookkeeping_demo.db\n"
                          "The demo books.\n"
                          ".TP\n"
                          ".I ~/.config/Corvella/corvella.conf\n"
                          "The installation's settings, such as the first password of the\n"
                          ".B admin\n"
                          "account.\n")
        .arg(date.toString(QStringLiteral("yyyy-MM-dd")));
}

// Searches the PATH; an empty result means that dpkg-deb is not installed.
QString DebianInstaller::find_tool() { return QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")); }

// No value means that the build may go ahead. The check costs nothing and can run before a long
// build, and make calls it again, so a package is not built with a malformed maintainer even when
// the earlier call was left out.
std::optional<UserMessage> DebianInstaller::refusal_before_build(const QString& maintainer)
{
    if (is_valid_maintainer(maintainer))
        return std::nullopt;
    return UserMessage::warning(QStringLiteral("Package Maintainer Needed"),
                                QStringLiteral("A Debian package names its maintainer with an e-mail address.\n\n"
                                               "Enter it under \"Package maintainer\" on the Publication tab, as:\n"
                                               "Name <address@example.com>\n\nThen try again."));
}

UserMessage DebianInstaller::tool_missing_message()
{
    return UserMessage::critical(QStringLiteral("dpkg-deb Not Found"),
                                 QStringLiteral("dpkg-deb is required to build the Debian installer package.\n\nInstall "
                                                "the Debian package \"dpkg\".\n\nThen try again."));
}

namespace {

// Copies a folder with its files' permission bits, then leaves every folder 0755 and every
// file 0644 (0755 when executable), as a package's files must be for every user.
void copy_tree(const QString& from, const QString& to)
{
    // Made here as well as in the loop, so that an empty source folder still gives a target
    // folder.
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString target = QDir(to).filePath(base.relativeFilePath(path));
        if (info.isDir()) {
            QDir().mkpath(target);
        } else {
            // The parent is made first, so the copy does not depend on the iterator giving a
            // folder before the files in it.
            QDir().mkpath(QFileInfo(target).absolutePath());
            // QFile::copy does not overwrite, so a file already in the target has to go first.
            // When there is none, the failed removal is of no account.
            QFile::remove(target);
            if (!QFile::copy(path, target))
                throw std::runtime_error(QStringLiteral("Could not copy %1").arg(path).toStdString());
        }
    }
}

// Brings every mode in the tree to 0755 or 0644, whatever the umask or the build left. It must run
// after the last file is written, because a file added later would keep the mode this machine gave
// it.
void set_package_permissions(const QString& root)
{
    const QFile::Permissions folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // Read and write for the owner, read for all others. An executable file gets the folder's mode
    // instead, since both need 0755.
    const QFile::Permissions file =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(root, folder);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // A link's mode is its target's, which may be a file of this machine.
        if (info.isSymLink())
            continue;
        if (info.isDir())
            QFile::setPermissions(path, folder);
        else
            QFile::setPermissions(path, info.isExecutable() ? folder : file);
    }
}

// Writes a text and compresses it with gzip, without a name or time in its header.
void write_gzipped(const QString& path, const QString& text, const QString& folder, int timeout_ms)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    write_utf8(path, text);
    // gzip puts "path.gz" in the place of the plain file, so callers pass the name without ".gz".
    // With -n the same text gives the same bytes at every build, and -f replaces an older
    // compressed file without asking.
    const ProcessResult gzip = run_tool(QStringLiteral("gzip"), {QStringLiteral("-9n"), QStringLiteral("-f"), path},
                                        folder, timeout_ms);
    if (gzip.code != 0)
        throw std::runtime_error(QStringLiteral("gzip failed: %1").arg(gzip.error_text()).toStdString());
}

// The package's tree under `root`: the program under /opt/corvella with its menu entry, command,
// documents, manual page, lintian overrides and control files, every mode set as a package's.
void lay_out_package_tree(const Context& context, const QString& program_dir, const QString& root,
                          const QString& installer_dir, int timeout_ms)
{
    const QString program = QDir(program_dir).filePath(QStringLiteral("CorvellaApp"));
    const QString opt = QDir(root).filePath(QStringLiteral("opt/corvella"));
    // This must be the first step: its mkpath also creates the working folder above the root,
    // which the tools started further down need as their working folder.
    copy_tree(program_dir, opt);
    QString icon;
    // The first candidate that is a file in the copied program wins. The empty name must be
    // skipped, as an empty context.icon would give one. The stored path is the one on the user's
    // machine, not the one in this tree.
    for (const QString& candidate : {QStringLiteral("Assets/software_logo.png"), QFileInfo(context.icon).fileName()}) {
        if (!candidate.isEmpty() && QFileInfo(QDir(opt).filePath(candidate)).isFile()) {
            icon = QStringLiteral("/opt/corvella/") + candidate;
            break;
        }
    }
    const QString applications = QDir(root).filePath(QStringLiteral("usr/share/applications"));
    QDir().mkpath(applications);
    write_utf8(QDir(applications).filePath(QStringLiteral("corvella.desktop")), desktop_entry(icon));
    const QString bin = QDir(root).filePath(QStringLiteral("usr/bin"));
    QDir().mkpath(bin);
    // The link holds the path the program has after installation, so its target need not exist on
    // this machine. Making it fails if the name is taken, which does not happen in a new tree.
    if (!QFile::link(QStringLiteral("/opt/corvella/CorvellaApp"), QDir(bin).filePath(QStringLiteral("corvella"))))
        throw std::runtime_error("Could not make the link usr/bin/corvella");
    const QDir doc(QDir(root).filePath(QStringLiteral("usr/share/doc/corvella")));
    const QDateTime now = app_clock::now();
    QDir().mkpath(doc.path());
    // The CA bundle goes to /opt with the program; the notice names it only when it is there.
    const bool ca_bundle = QFileInfo(QDir(opt).filePath(QStringLiteral("cacert.pem"))).isFile();
    write_utf8(doc.filePath(QStringLiteral("copyright")),
               package_files::copyright_notice(
                   package_files::copyright_holder(context.maintainer.section(QLatin1Char('<'), 0, 0)), now.date().year(),
                   context.maintainer, ca_bundle ? QStringList{QStringLiteral("opt/corvella/cacert.pem")} : QStringList()));
    write_gzipped(doc.filePath(QStringLiteral("changelog.Debian")), debian_changelog(context.maintainer, now),
                  installer_dir, timeout_ms);
    write_gzipped(QDir(root).filePath(QStringLiteral("usr/share/man/man1/corvella.1")), manual_page(now.date()),
                  installer_dir, timeout_ms);
    const QString overrides = QDir(root).filePath(QStringLiteral("usr/share/lintian/overrides"));
    QDir().mkpath(overrides);
    write_utf8(QDir(overrides).filePath(QStringLiteral("corvella")), lintian_overrides());
    const QString control_dir = QDir(root).filePath(QStringLiteral("DEBIAN"));
    QDir().mkpath(control_dir);
    // dpkg prints the architecture with a line end, such as "amd64" and a newline; trimming keeps
    // that newline from breaking up the control file.
    const ProcessResult architecture =
        run_tool(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}, installer_dir, timeout_ms);
    // The size is taken here, when the program, documents and menu entry are all in place. The
    // dependencies are read from the program in the build folder, which has the same content as
    // the copy.
    write_utf8(QDir(control_dir).filePath(QStringLiteral("control")),
               debian_control(architecture.out.trimmed(), debian_depends(program), context.maintainer,
                              debian_installed_size(root)));
    // Only control files may be written after this point, because a file added elsewhere in the
    // tree would be missing from the sums.
    write_utf8(QDir(control_dir).filePath(QStringLiteral("md5sums")), debian_md5sums(root));
    // Comes last so that the DEBIAN folder and its files are covered too; dpkg-deb refuses a
    // control folder with unsuitable permissions.
    set_package_permissions(root);
}

}  // namespace

// Runs from the cheapest check to the dearest: maintainer, program folder, tool, and only then the
// tree and the package. Each early return leaves the program folder as it was, so the user can
// mend the cause and try again.
Outcome DebianInstaller::make(const Context& context)
{
    Outcome outcome;
    if (const std::optional<UserMessage> refusal = refusal_before_build(context.maintainer)) {
        outcome.messages << *refusal;
        return outcome;
    }
    const QString program_dir = QDir(context.output_dir).filePath(QStringLiteral("CorvellaApp"));
    const QString program = QDir(program_dir).filePath(QStringLiteral("CorvellaApp"));
    if (!QFileInfo(program_dir).isDir() || !QFileInfo(program).isFile()) {
        outcome.messages << program_folder_missing(program_dir);
        return outcome;
    }
    const QString tool = find_tool();
    if (tool.isEmpty()) {
        outcome.messages << UserMessage::warning(
            QStringLiteral("dpkg-deb Not Found"),
            QStringLiteral("The packaging succeeded.\n\nApplication folder: %1\n\ndpkg-deb not found.\nInstall the Debian "
                           "package \"dpkg\" to create the installer.")
                .arg(program_dir));
        return outcome;
    }
    try {
        const QString installer_dir =
            QDir(context.output_dir).filePath(QStringLiteral("Installer_") + publication::timestamp());
        const QString root = QDir(installer_dir).filePath(QStringLiteral("corvella"));
        // Throws when a copy, a link, a write or gzip fails. The catch below then reports it under
        // the name dpkg-deb, although that tool has not run yet.
        lay_out_package_tree(context, program_dir, root, installer_dir, timeout_ms_);

        const QString package_name = QStringLiteral("Corvella_Setup_%1.deb").arg(publication::timestamp());
        const QString package = QDir(context.output_dir).filePath(package_name);
        // With --root-owner-group the packed files belong to root, although the user who runs the
        // build owns them here; no root rights or fakeroot are needed. The package is written to
        // the output folder, outside the tree being packed.
        const ProcessResult result =
            run_tool(tool, {QStringLiteral("--root-owner-group"), QStringLiteral("--build"), root, package}, installer_dir,
                     timeout_ms_);
        // The file is checked as well as the exit code, since it becomes the artifact and the
        // cleaning up below removes all it was built from.
        if (result.code == 0 && QFileInfo(package).isFile()) {
            outcome.artifact = package;
            outcome.messages << UserMessage::information(
                QStringLiteral("Installer Built Successfully"),
                QStringLiteral("Package created: %1\n\nLocation: %2\n\nUser: sudo apt install ./%1 (Debian 12). Each "
                               "user's first run copies the DBs to their data folder.\nReinstall: existing data is kept.")
                    .arg(package_name, package));
            remove_build_results(installer_dir, program_dir, context.output_dir);
            return outcome;
        }
        // No tip is given here, as locked_folder_tip is about Windows; the empty text leaves the
        // message without one.
        outcome.messages << tool_failed(QStringLiteral("dpkg-deb"), result.error_text(), QString(), program_dir);
    } catch (const std::exception& e) {
        outcome.messages << tool_error(QStringLiteral("dpkg-deb"), e, program_dir);
    }
    return outcome;
}

// The choice is made when the program is compiled, and the caller owns the object. Every system
// other than Windows gets the Debian backend; where dpkg-deb is not installed, its find_tool
// returns an empty path and no package is made.
std::unique_ptr<InstallerBackend> platform_installer()
{
#if defined(Q_OS_WIN)
    return std::make_unique<InnoSetupInstaller>();
#else
    return std::make_unique<DebianInstaller>();
#endif
}

}  // namespace installer
