// The packages themselves: the packaging script with a prebuilt stand-in, the installer
// back-ends, the portable archives and the macOS build folder.
#include "core/app_clock.h"
#include "developer/publishing_fixtures.h"
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "installation/zip_archive.h"
#include "services/developer/installer.h"
#include "services/developer/package_files.h"
#include "services/developer/packager.h"
#include "services/developer/portable_packages.h"
#include "services/developer/publication_settings.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/developer/developer_page.h"
#include "windows/developer/publication_tab.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace publishing_testing;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// Built while the statics are initialised, so get_source_root() cannot count on anything that main
// or a fixture sets up. The path leads to the script in the source tree, so a change to the script
// shows in these tests without an installation step.
const QString kScript = QDir(get_source_root()).filePath(QStringLiteral("scripts/package.sh"));

// Holds the application clock at one moment for as long as the object lives. The clock function is
// shared by the whole process, so two of these must not overlap: the first to be destroyed would
// end the fixed time for the other as well.
class FixedClock {
public:
    FixedClock()
    {
        app_clock::set_now_function([] { return QDateTime(QDate(2026, 12, 14), QTime(21, 30, 5)); });
    }
    ~FixedClock() { app_clock::set_now_function({}); }
};

// Skipping empty parts drops the empty string after a final newline: "a\nb\n" gives two entries,
// not three. That lets the tests compare sizes as line counts. Blank lines in the middle vanish as
// well, so this cannot be used to check spacing.
QStringList lines_of(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

}  // namespace

// Runs the real script with the real argument builder but a small shell script as the program, so
// the layout of the result can be checked without compiling anything. The arguments from
// package_script_arguments and the script's reading of them are tested together.
TEST(PackageScriptTest, OneFolderHoldsTheProgramMarkerAndDataFiles)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    write_script(root.filePath("standin"), "#!/bin/sh\necho standing in\n");
    write_file(root.filePath("data/template.db"), "template");
    write_file(root.filePath("src/main.cpp"), "int main() {}\n");
    PackagerInputs inputs;
    // With one_folder set, out/CorvellaApp is a folder that holds a program of the same name. The
    // next test leaves the flag alone, and there out/CorvellaApp is itself the file to run.
    inputs.one_folder = true;
    inputs.search_path = dir.path();
    inputs.output_dir = root.filePath("out");
    inputs.work_dir = root.filePath("out/build");
    // Each pair is a source path and the place the copy takes relative to the program folder. One
    // source goes to two places, and the second lies two folders deep, so the script has to create
    // missing folders on the way.
    inputs.data_files = {{root.filePath("data/template.db"), "bookkeeping_demo_default.db"},
                         {root.filePath("data/template.db"), "Assets/icons/x.db"}};
    inputs.entry_point = root.filePath("src/main.cpp");
    QProcess process;
    // The script is passed to /bin/sh as an argument, so it runs even if the checkout lost its
    // execute bit. The --prebuilt option is added here, after the arguments that
    // package_script_arguments makes.
    process.start("/bin/sh", QStringList{kScript} + package_script_arguments(inputs) +
                                 QStringList{"--prebuilt", root.filePath("standin")});
    // Both checks are assertions because the paths below mean nothing after a hang or a failed
    // run. The script's error output goes into the failure message, as the temporary folder is
    // gone once the test ends.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QDir folder(root.filePath("out/CorvellaApp"));
    EXPECT_TRUE(QFileInfo(folder.filePath("CorvellaApp")).isExecutable());
    EXPECT_TRUE(QFileInfo(folder.filePath("corvella.packaged")).isFile());
    EXPECT_TRUE(QFileInfo(folder.filePath("bookkeeping_demo_default.db")).isFile());
    EXPECT_TRUE(QFileInfo(folder.filePath("Assets/icons/x.db")).isFile());
}

TEST(PackageScriptTest, OneFileRunsTheProgramBesideItselfAndLeavesNoTemporaryFolder)
{
    QTemporaryDir dir;
    // Kept apart from the build folder so that the last check sees just what the running program
    // left behind, with none of the files the build made.
    QTemporaryDir temp_root;
    const QDir root(dir.path());
    // Prints the folder it was told it runs from, what lies beside it once unpacked, and the
    // modes of the folder it was unpacked into and of the files there.
    write_script(root.filePath("standin"),
                 "#!/bin/sh\necho \"executable_dir=$CORVELLA_EXECUTABLE_DIR\"\n"
                 "[ -f \"$(dirname \"$0\")/corvella.packaged\" ] && echo marker\necho \"args=$*\"\n"
                 "stat -c 'folder=%a' \"$(dirname \"$0\")\"\n"
                 "stat -c 'template=%a' \"$(dirname \"$0\")/bookkeeping_demo_default.db\"\n");
    write_file(root.filePath("data/template.db"), "template");
    write_file(root.filePath("src/main.cpp"), "int main() {}\n");
    PackagerInputs inputs;
    inputs.search_path = dir.path();
    inputs.output_dir = root.filePath("out");
    inputs.work_dir = root.filePath("out/build");
    inputs.data_files = {{root.filePath("data/template.db"), "bookkeeping_demo_default.db"}};
    inputs.entry_point = root.filePath("src/main.cpp");
    QProcess build;
    build.start("/bin/sh", QStringList{kScript} + package_script_arguments(inputs) +
                               QStringList{"--prebuilt", root.filePath("standin")});
    ASSERT_TRUE(build.waitForFinished(60000));
    ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();

    QProcess run;
    // Starts from the system environment and changes one variable, since the packed file still
    // needs PATH to find tools such as dirname and stat. The change reaches the child process
    // alone; the test's own TMPDIR stays as it was.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", temp_root.path());
    run.setProcessEnvironment(environment);
    run.start(root.filePath("out/CorvellaApp"), {"one", "two"});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0);
    // The whole list is compared, so a missing, extra or reordered line fails. The executable
    // folder must be out, where the single file lies, while the marker is found beside $0 in the
    // unpacking folder. Modes 700 and 600 mean that other users of the machine can neither enter
    // that folder nor read the database in it.
    EXPECT_EQ(lines_of(QString::fromUtf8(run.readAllStandardOutput())),
              QStringList({"executable_dir=" + root.filePath("out"), "marker", "args=one two", "folder=700",
                           "template=600"}));
    EXPECT_TRUE(QDir(temp_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The program a package carries, stripped as the packaging script strips it, names no folder of
// the machine it was built on: neither as 8-bit text nor as the UTF-16 of a Qt string literal.
TEST(PackageScriptTest, TheStagedProgramNamesNoFolderOfTheBuildMachine)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    write_file(root.filePath("src/main.cpp"), "int main() {}\n");
    PackagerInputs inputs;
    inputs.one_folder = true;
    inputs.search_path = dir.path();
    inputs.output_dir = root.filePath("out");
    inputs.work_dir = root.filePath("out/build");
    inputs.entry_point = root.filePath("src/main.cpp");
    QProcess process;
    process.start("/bin/sh", QStringList{kScript} + package_script_arguments(inputs) +
                                 QStringList{"--prebuilt", QStringLiteral(CORVELLA_PROGRAM)});
    // Twice the time the other script tests allow, as a full-size program is handled here.
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile program(root.filePath("out/CorvellaApp/CorvellaApp"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QByteArray bytes = program.readAll();
    // A floor on the size keeps the searches below from passing for the wrong reason: an empty or
    // tiny file would contain no folder name either.
    ASSERT_GT(bytes.size(), 100000);
    // cleanPath brings both paths to one plain form, without a trailing slash or ".." parts. A
    // needle with a trailing slash would miss a place where the bare folder name is stored.
    for (const QString& folder : {QDir::cleanPath(QStringLiteral(CORVELLA_SOURCE_ROOT)),
                                  QDir::cleanPath(QStringLiteral(CORVELLA_BUILD_ROOT))}) {
        // The length is given in bytes, two for each UTF-16 unit, so "/src" makes a needle of 8
        // bytes. It has to be explicit because ASCII characters in UTF-16 carry zero bytes, at
        // which a plain C string would end. The byte order is the machine's own, as it is in a
        // string literal compiled for it.
        const QByteArray utf16(reinterpret_cast<const char*>(folder.utf16()), folder.size() * 2);
        EXPECT_FALSE(bytes.contains(folder.toUtf8())) << folder.toStdString();
        EXPECT_FALSE(bytes.contains(utf16)) << folder.toStdString() << " (UTF-16)";
    }
}

namespace {

// The output folder of an installer-mode packaging: the program folder, the work folder and
// a project with its publication templates.
class InstallerTest : public ::testing::Test {
protected:
    // Lays out what a finished packaging leaves behind, apart from the program file. The tests
    // that call make add that themselves, since the Inno Setup one needs CorvellaApp.exe and the
    // Debian one CorvellaApp.
    void SetUp() override
    {
        program_dir = QDir(output.path()).filePath("CorvellaApp");
        // Stands for leftovers of the build. The tests of a successful make expect the finished
        // package to be all that remains in the output folder, so this file also shows that the
        // work folder was removed.
        write_file(QDir(output.path()).filePath("build/work.txt"), "work");
        write_file(QDir(program_dir).filePath("corvella.packaged"), "");
        make_sized_database(QDir(program_dir).filePath(package_files::kDemoTemplate), 40000, "Demo");
        // 450,000 bytes lies clear of the 409,600 that the macOS folder test takes as the boundary
        // for a live database, so size should not be what decides a test here.
        make_sized_database(QDir(program_dir).filePath(package_files::kLiveTemplate), 450000, "Live");
        write_file(QDir(program_dir).filePath("Assets/software_logo.png"), testing_support::png_bytes(4, 4));
    }

    FixedClock clock;
    QTemporaryDir output;
    QTemporaryDir project;
    QTemporaryDir tools;
    QString program_dir;
};

}  // namespace

// Generates the script twice, with an icon file that exists and with one that does not, and
// compares the two texts line by line. Nothing is compiled; the Windows paths are plain strings,
// so the test runs on any platform.
TEST_F(InstallerTest, TheInnoScriptDoublesBackslashesAndNamesAnIconOnlyWhenItExists)
{
    const QString icon = QDir(tools.path()).filePath("app_icon.ico");
    write_file(icon, "icon");
    const QStringList with_icon =
        installer::inno_setup_script("C:\\out\\Installer_1", "C:\\out\\CorvellaApp", icon).split('\n');
    const QStringList without_icon =
        installer::inno_setup_script("C:\\out\\Installer_1", "C:\\out\\CorvellaApp", QDir(tools.path()).filePath("none.ico"))
            .split('\n');
    // The eighth line holds the application's identifier and is compared with itself here, which
    // leaves its value out of this check. The next expectation looks at its form instead.
    EXPECT_EQ(with_icon.mid(0, 8),
              QStringList({"; Inno Setup script - generated for CorvellaApp",
                           "#define MyAppName \"Quillon Bookkeeping Software\"", "#define MyAppVersion \"1.0\"",
                           "#define MyAppPublisher \"Quillon Brevan\"", "#define MyAppURL \"\"", "", "[Setup]",
                           with_icon.value(7)}));
    // Inno Setup reads a single opening brace as the start of a constant such as {app}, so an
    // identifier that begins with a literal brace has to be written with two.
    EXPECT_TRUE(with_icon.value(7).startsWith("AppId={{") && with_icon.value(7).endsWith("}}"));
    EXPECT_TRUE(with_icon.contains("OutputDir=C:\\\\out\\\\Installer_1"));
    EXPECT_TRUE(with_icon.contains("SetupIconFile=" + icon));
    // The icon line must follow directly after the output name, which keeps it inside [Setup],
    // where Inno Setup looks for that directive.
    EXPECT_EQ(with_icon.indexOf("SetupIconFile=" + icon), with_icon.indexOf("OutputBaseFilename=CorvellaApp_Setup") + 1);
    EXPECT_EQ(without_icon.filter("SetupIconFile").size(), 0);
    // One line more and no other difference in length: leaving the icon out must not leave an
    // empty line or a bare directive behind.
    EXPECT_EQ(with_icon.size(), without_icon.size() + 1);
    EXPECT_TRUE(with_icon.contains("Source: \"C:\\\\out\\\\CorvellaApp\\\\*\"; DestDir: \"{app}\"; Flags: ignoreversion "
                                   "recursesubdirs createallsubdirs"));
    // The pattern is anchored at both ends, so it picks out lines that consist of a section header
    // and nothing else. Comparing the list fixes the order of the sections as well as their
    // presence.
    const QStringList sections = with_icon.filter(QRegularExpression("^\\[\\w+\\]$"));
    EXPECT_EQ(sections, QStringList({"[Setup]", "[Languages]", "[Files]", "[Icons]", "[Run]", "[Code]"}));
    const QString code = with_icon.join('\n');
    // Pascal needs a routine to be declared before the code that calls it, so the order of the
    // three routines in [Code] matters and not just their presence.
    EXPECT_LT(code.indexOf("function InitializeSetup"), code.indexOf("function ResolveDbPath"));
    EXPECT_LT(code.indexOf("function ResolveDbPath"), code.indexOf("procedure CurStepChanged"));
}

namespace {

// A compiler that writes the setup program into its folder, or fails, or hangs.
QString fake_compiler(const QString& folder, const QByteArray& body)
{
    // The name is that of the Inno Setup compiler, but the file is a shell script which the system
    // starts by its first line. A second call with the same folder overwrites the first script, so
    // an installer made earlier would then run the new body.
    const QString path = QDir(folder).filePath("ISCC.exe");
    write_script(path, "#!/bin/sh\n" + body);
    return path;
}

}  // namespace

// Follows a successful make from the compiler's output to the finished zip. The program folder is
// an input here, yet it is gone afterwards: once the zip exists, it is all the output folder
// should hold.
TEST_F(InstallerTest, ASuccessfulCompileZipsSetupLiveAndDemoAndRemovesTheFolders)
{
    write_file(QDir(program_dir).filePath("CorvellaApp.exe"), "program");
    // The script writes to a relative name, so the setup program lands in whatever folder the
    // compiler is started in. Its name matches the OutputBaseFilename=CorvellaApp_Setup of the
    // generated script, with .exe added.
    installer::InnoSetupInstaller inno(fake_compiler(tools.path(), "echo setup > CorvellaApp_Setup.exe\n"));
    const installer::Outcome outcome = inno.make({output.path(), project.path(), QString()});
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_EQ(outcome.messages.first().title, QStringLiteral("Installer Built Successfully"));
    EXPECT_EQ(QFileInfo(outcome.artifact).fileName(), QStringLiteral("Corvella_Setup_20261214_213005.zip"));
    // Order counts in this comparison: the setup program first, then the live and the demo
    // database.
    EXPECT_EQ(zip_member_names(outcome.artifact),
              QStringList({"CorvellaApp_Setup.exe", "bookkeeping_live_default.db", "bookkeeping_demo_default.db"}));
    EXPECT_EQ(QDir(output.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Corvella_Setup_20261214_213005.zip"}));
}

// Covers two ways to fail, a compiler that reports an error and one that does not finish. In both
// the program folder must survive, so that the packaging need not be repeated before another
// attempt.
TEST_F(InstallerTest, CompilerFailuresKeepTheProgramFolderAndExplainALockedFolder)
{
    write_file(QDir(program_dir).filePath("CorvellaApp.exe"), "program");
    installer::InnoSetupInstaller failing(
        fake_compiler(tools.path(), "echo 'Error: EndUpdateResource failed (110)' >&2\nexit 2\n"));
    installer::Outcome outcome = failing.make({output.path(), project.path(), QString()});
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_EQ(outcome.messages.first().title, QStringLiteral("Installer Script Failed"));
    EXPECT_TRUE(outcome.messages.first().text.contains("Tip: This often happens when the output folder is locked"));
    EXPECT_TRUE(QFileInfo(program_dir).isDir());

    // The second argument is a time limit well short of the 600 second sleep. With exec the sleep
    // takes over the shell's process, so ending that process ends the sleep too; without it, the
    // sleep could live on as an orphan. A timeout carries a different title from a compiler that
    // exits with an error.
    installer::InnoSetupInstaller hanging(fake_compiler(tools.path(), "exec sleep 600\n"), 300);
    outcome = hanging.make({output.path(), project.path(), QString()});
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_EQ(outcome.messages.first().title, QStringLiteral("Installer Error"));
    EXPECT_TRUE(QFileInfo(program_dir).isDir());
    EXPECT_TRUE(installer::locked_folder_tip("plain failure").isEmpty());
}

// Builds a real package with the system's Debian tools and reads it back three ways: its listing,
// its control data and its unpacked files. The refusals come first because a successful make
// clears the program folder away, so nothing could be built after it.
TEST_F(InstallerTest, TheDebianPackageInstallsTheProgramFolderUnderOptWithAMenuEntry)
{
    write_script(QDir(program_dir).filePath("CorvellaApp"), "#!/bin/sh\necho program\n");
    write_file(QDir(program_dir).filePath("cacert.pem"), "-----BEGIN CERTIFICATE-----\n");
    installer::DebianInstaller debian;
    // The package tool must be installed on the test machine. Without it the test stops here,
    // before the later steps fail with less telling messages.
    ASSERT_FALSE(debian.find_tool().isEmpty());
    // No maintainer with an address: refused before anything is made.
    for (const char* maintainer : {"", "Quillon Brevan", "Quillon Brevan <nobody>"}) {
        // The same rule is asked twice, through the early question and through make itself, so a
        // caller can refuse before a long build and make still holds if nobody asked. The three
        // values have no text at all, a name without an address, and an address without a domain.
        EXPECT_TRUE(debian.refusal_before_build(QString::fromLatin1(maintainer))) << maintainer;
        const installer::Outcome refused = debian.make({output.path(), project.path(), QString(), QString::fromLatin1(maintainer)});
        ASSERT_EQ(refused.messages.size(), 1);
        EXPECT_EQ(refused.messages.first().title, QStringLiteral("Package Maintainer Needed"));
        EXPECT_TRUE(refused.artifact.isEmpty());
    }
    const QString maintainer = QStringLiteral("Quillon Brevan <packages@quillon.example>");
    EXPECT_FALSE(debian.refusal_before_build(maintainer));
    const installer::Outcome outcome = debian.make({output.path(), project.path(), QString(), maintainer});
    ASSERT_EQ(outcome.messages.size(), 1);
    ASSERT_EQ(outcome.messages.first().title, QStringLiteral("Installer Built Successfully"))
        << outcome.messages.first().text.toStdString();
    EXPECT_EQ(QFileInfo(outcome.artifact).fileName(), QStringLiteral("Corvella_Setup_20261214_213005.deb"));
    const QString contents = run_tool("dpkg-deb", {"--contents", outcome.artifact});
    // The last entry is a symbolic link, which the listing prints as "name -> target". It puts the
    // command on the PATH, and the menu entry checked below relies on it by starting plain
    // "corvella".
    for (const char* path : {"./opt/corvella/CorvellaApp", "./opt/corvella/corvella.packaged",
                             "./opt/corvella/bookkeeping_demo_default.db", "./opt/corvella/bookkeeping_live_default.db",
                             "./usr/share/applications/corvella.desktop", "./usr/share/doc/corvella/copyright",
                             "./usr/share/doc/corvella/changelog.Debian.gz", "./usr/share/man/man1/corvella.1.gz",
                             "./usr/share/lintian/overrides/corvella",
                             "./usr/bin/corvella -> /opt/corvella/CorvellaApp"})
        EXPECT_TRUE(contents.contains(QString::fromLatin1(path))) << path << "\n" << contents.toStdString();
    EXPECT_TRUE(contents.contains("-rwxr-xr-x root/root") && contents.contains("./opt/corvella/CorvellaApp"));
    // With no field names given, dpkg-deb prints the whole control data, so one call serves all
    // the checks below.
    const QString control = run_tool("dpkg-deb", {"--field", outcome.artifact});
    EXPECT_TRUE(control.contains("Package: corvella"));
    EXPECT_TRUE(control.contains("Version: 1.0"));
    // The expected architecture is asked of dpkg, so the test holds on any machine that builds for
    // itself.
    EXPECT_TRUE(control.contains("Architecture: " + run_tool("dpkg", {"--print-architecture"}).trimmed()));
    EXPECT_TRUE(control.contains("Recommends: fonts-noto-color-emoji"));
    EXPECT_TRUE(control.contains("Maintainer: " + maintainer));
    // What the package takes once installed, in KiB as dpkg counts it: each file and link rounded
    // up to a whole KiB, each folder one.
    qint64 kib = 0;
    for (const QString& line : lines_of(contents)) {
        // A listing line begins with mode, owner and size; simplified() collapses the padding
        // between them, which makes the size field number 2 counted from zero. A file of 40,000
        // bytes gives (40,000 + 1023) / 1024 = 40 KiB, while the empty marker gives 1023 / 1024 =
        // 0.
        const qint64 size = line.simplified().section(QLatin1Char(' '), 2, 2).toLongLong();
        kib += line.startsWith(QLatin1Char('-')) ? (size + 1023) / 1024 : 1;
    }
    // The newlines on both sides make this match a whole line. Without them a wrong figure that
    // merely begins with the right digits, such as 4950 for 495, would pass.
    EXPECT_TRUE(control.contains(QStringLiteral("\nInstalled-Size: %1\n").arg(kib))) << control.toStdString();
    // Long fields have to be folded over continuation lines to stay within this width, the list of
    // dependencies above all.
    for (const QString& line : control.split('\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
    // The program in this package is a shell script and links to no library, yet these three names
    // must appear. They do not depend on what can be read from the program.
    EXPECT_TRUE(control.contains("libqt5svg5") && control.contains("hunspell-en-gb") &&
                control.contains("fonts-liberation2"));
    QTemporaryDir unpacked;
    run_tool("dpkg-deb", {"-x", outcome.artifact, unpacked.path()});
    QFile entry(QDir(unpacked.path()).filePath("usr/share/applications/corvella.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString desktop = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(desktop.contains("Exec=corvella\n"));
    EXPECT_TRUE(desktop.contains("Keywords=bookkeeping;accounts;ledger;invoice;\n"));
    // The checksums dpkg keeps name every file of the package, the link aside, and match them.
    QTemporaryDir control_dir;
    // The -x above unpacks the installed files, while -e unpacks the control files, among them
    // md5sums. They go into a folder of their own so that they do not mix with the files to be
    // checked.
    run_tool("dpkg-deb", {"-e", outcome.artifact, control_dir.path()});
    QFile md5sums(QDir(control_dir.path()).filePath("md5sums"));
    ASSERT_TRUE(md5sums.open(QIODevice::ReadOnly));
    const QStringList sums = lines_of(QString::fromUtf8(md5sums.readAll()));
    int files = 0;
    // Regular files begin with "-" in the listing, folders with "d" and links with "l", so this
    // count leaves out both folders and the link.
    for (const QString& line : lines_of(contents))
        files += line.startsWith(QLatin1Char('-')) ? 1 : 0;
    EXPECT_EQ(sums.size(), files);
    // A line holds the digest, two spaces and a path relative to the root, without a leading slash
    // or "./". The digest is worked out from the same bytes the test wrote as the program, so it
    // also shows that the program was packed unchanged.
    EXPECT_TRUE(sums.contains(QStringLiteral("%1  opt/corvella/CorvellaApp")
                                  .arg(QString::fromLatin1(QCryptographicHash::hash("#!/bin/sh\necho program\n",
                                                                                    QCryptographicHash::Md5)
                                                               .toHex()))))
        << sums.join('\n').toStdString();
    // The paths in md5sums are relative, so the check has to run inside the unpacked folder.
    // md5sum prints one line for each file it checks, which is why the number of lines must equal
    // the number of files.
    const QString checked = run_tool("md5sum", {"-c", md5sums.fileName()}, unpacked.path());
    EXPECT_EQ(lines_of(checked).size(), files);
    EXPECT_FALSE(checked.contains("FAILED")) << checked.toStdString();
    // Each part the package carries under its own licence: the makers' files and the CA bundle,
    // the Mozilla CA list, under the Mozilla Public License.
    QFile copyright(QDir(unpacked.path()).filePath("usr/share/doc/corvella/copyright"));
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
    // A blank line separates paragraphs in this format. The three are the header, the makers'
    // files and the CA bundle. Their order matters: where several Files patterns match a path, the
    // last one applies, so the general "*" has to come before the bundle's own paragraph.
    const QStringList paragraphs = QString::fromUtf8(copyright.readAll()).split("\n\n");
    ASSERT_EQ(paragraphs.size(), 3) << paragraphs.join("\n\n").toStdString();
    EXPECT_TRUE(paragraphs[0].startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    EXPECT_TRUE(paragraphs[0].contains("\nUpstream-Contact: " + maintainer));
    EXPECT_TRUE(paragraphs[1].startsWith("Files: *\nCopyright: 2026 ")) << paragraphs[1].toStdString();
    EXPECT_TRUE(paragraphs[1].contains("\nLicense: proprietary\n All rights reserved."));
    EXPECT_FALSE(paragraphs[1].contains("cacert"));
    EXPECT_TRUE(paragraphs[2].startsWith("Files: opt/corvella/cacert.pem\nCopyright: Mozilla Contributors\n"))
        << paragraphs[2].toStdString();
    EXPECT_TRUE(paragraphs[2].contains("\nLicense: MPL-2.0\n"));
    EXPECT_TRUE(paragraphs[2].contains("/usr/share/common-licenses/MPL-2.0"));
    EXPECT_TRUE(paragraphs[2].contains("https://mozilla.org/MPL/2.0/"));
    const QString changelog =
        run_tool("zcat", {QDir(unpacked.path()).filePath("usr/share/doc/corvella/changelog.Debian.gz")});
    EXPECT_TRUE(changelog.startsWith("corvella (1.0-1) unstable; urgency=medium\n")) << changelog.toStdString();
    // The two spaces between the address and the date are part of the changelog format. The
    // expected text stops before the UTC offset, because that depends on the time zone of the
    // machine.
    EXPECT_TRUE(changelog.contains(" -- " + maintainer + "  Mon, 14 Dec 2026 21:30:05 ")) << changelog.toStdString();
    EXPECT_TRUE(desktop.contains("Icon=/opt/corvella/Assets/software_logo.png"));
    EXPECT_EQ(QDir(output.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Corvella_Setup_20261214_213005.deb"}));
}

// Runs on the real program, because the packages are found from the libraries it uses, which the
// shell scripts of the other tests do not have.
TEST(DebianDependsTest, TheProgramsLibrariesNameTheirPackages)
{
    const QStringList depends = installer::debian_depends(QStringLiteral(CORVELLA_PROGRAM));
    EXPECT_TRUE(depends.contains("libqt5widgets5")) << depends.join(", ").toStdString();
    EXPECT_TRUE(depends.contains("libsqlite3-0")) << depends.join(", ").toStdString();
    // These three close the list in a fixed order. The dictionary and the fonts are data, so no
    // look at the program's libraries could turn them up.
    EXPECT_EQ(depends.mid(depends.size() - 3), QStringList({"libqt5svg5", "hunspell-en-gb", "fonts-liberation2"}));
}

namespace {

// Members are built from top to bottom and destroyed in reverse, so the data home is in place
// before the clock and the folders and goes last. Keep it first: tests below put databases into
// the product root folder.
class PortableTest : public ::testing::Test {
protected:
    ScopedDataHome home;
    FixedClock clock;
    QTemporaryDir project;
    QTemporaryDir output;
};

}  // namespace

TEST_F(PortableTest, TheSourceArchiveLeavesOutBuildsDatabasesLogsAndHiddenFiles)
{
    const QDir root(project.path());
    // Each file holds the same single letter, so here nothing but its name and place can decide
    // whether it is taken. The build folders lie at several depths, and the dated zip stands for
    // an archive from an earlier run.
    for (const char* name : {"CMakeLists.txt", "src/main.cpp", "src/deep/build/object.cpp", "build/corvella",
                             "src/x/build/y/z.txt", "data.db", "data.db-wal", "data.db-shm", "run.log", ".hidden",
                             ".git/config", "dist/CorvellaApp", "Old_Portable_20250101_000000.zip", "Assets/logo.png",
                             "Assets/DB/bookkeeping_demo_default.db"})
        write_file(root.filePath(QString::fromLatin1(name)), "x");
    // The archive is written inside the project folder: it must not take itself in.
    const QString archive_path = root.filePath(portable_packages::source_archive_name("My App"));
    EXPECT_EQ(QFileInfo(archive_path).fileName(), QStringLiteral("My_App_Portable_20261214_213005.zip"));
    const portable_packages::SourceArchive archive =
        portable_packages::write_source_archive(project.path(), archive_path, "My App");
    ASSERT_TRUE(archive.success) << archive.error.toStdString();
    // The sources come sorted with capitals before small letters, and the generated readme closes
    // the archive.
    EXPECT_EQ(zip_member_names(archive_path),
              QStringList({"Assets/logo.png", "CMakeLists.txt", "src/main.cpp", "PORTABLE_README.txt"}));
    // The count includes the readme: three source files and PORTABLE_README.txt make 4, the number
    // the user is shown.
    EXPECT_EQ(archive.files, 4);
    // The sources are the makers' own: their notice, and no CA bundle to name.
    QTemporaryDir unzipped;
    run_tool("unzip", {"-q", archive_path, "-d", unzipped.path()});
    QFile readme(QDir(unzipped.path()).filePath("PORTABLE_README.txt"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    EXPECT_TRUE(text.contains("\nFiles: *\nCopyright: 2026 ")) << text.toStdString();
    EXPECT_FALSE(text.contains("MPL"));
    const UserMessage message = portable_packages::source_archive_message(archive);
    EXPECT_EQ(message.title, QStringLiteral("Portable ZIP Created"));
    EXPECT_TRUE(message.text.contains("Files included: 4"));
}

// What the makers' machine leaves in a source tree: copies of the books under names no list of
// endings knows, build trees of any name, backup folders in any letter case. The source archive
// and the macOS folder take files by what they are, so none of them ship.
TEST_F(PortableTest, NoCopyOfTheBooksBuildTreeOrBackupFolderIsPublished)
{
    const QDir root(project.path());
    // The header is 15 characters and a zero byte. The length of 16 is given because the
    // constructor would otherwise stop at that zero, leaving a header that is not the one SQLite
    // files start with. With the 100 bytes of filler the file has 116.
    const QByteArray sqlite = QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\1');
    const QStringList withheld = {
        "publication/bookkeeping_demo_default.db.aB3dE9.part",  // a copy cut short: unstripped books
        "Assets/DB/bookkeeping_live_default.db-wal",
        "Assets/DB/bookkeeping_live_default.db-shm",
        "Assets/DB/bookkeeping_live_default.db.Zx81Qw.part",
        "Assets/DB/bookkeeping.db.old_20261201_080000",  // a restore's safety copy
        "Assets/picture_cache.bin",                      // a database under another name
        "cmake-build-release/CMakeCache.txt",
        "cmake-build-release/corvella",
        "src/out/CMakeCache.txt",
        "src/out/corvella_autogen/moc_main.cpp",
        "Backups/notes.txt",
        "Assets/BACKUPS/readme.txt",
    };
    for (const QString& name : withheld) {
        // Names tied to a build tree, text files and C++ files get a plain letter; the rest get
        // the database header. So Assets/picture_cache.bin becomes a database under a harmless
        // name, while src/out/corvella stays an ordinary file that must be left out because of
        // where it lies.
        const bool database = !name.contains(QLatin1String("CMake")) && !name.endsWith(QLatin1String(".txt"))
                              && !name.endsWith(QLatin1String(".cpp")) && !name.endsWith(QLatin1String("/corvella"));
        write_file(root.filePath(name), database ? sqlite : QByteArray("x"));
    }
    // The archive's members are compared with this list directly, so it must stay in archive
    // order, capitals first. cmake/Modules.cmake is the counterpart to cmake-build-release: a
    // folder whose name begins with cmake is not a build tree for that reason alone.
    const QStringList sources = {"Assets/logo.png", "CMakeLists.txt", "cmake/Modules.cmake", "publication/cacert.pem",
                                 "src/main.cpp"};
    for (const QString& name : sources)
        write_file(root.filePath(name), name == QLatin1String("publication/cacert.pem")
                                            ? QByteArray("-----BEGIN CERTIFICATE-----\n")
                                            : QByteArray("x"));

    const QString archive_path = QDir(output.path()).filePath(portable_packages::source_archive_name("My App"));
    const portable_packages::SourceArchive archive =
        portable_packages::write_source_archive(project.path(), archive_path, "My App");
    ASSERT_TRUE(archive.success) << archive.error.toStdString();
    EXPECT_EQ(zip_member_names(archive_path), sources + QStringList{"PORTABLE_README.txt"});
    // The one file of another's making it carries is named under its own licence.
    QTemporaryDir unzipped;
    run_tool("unzip", {"-q", archive_path, "-d", unzipped.path()});
    QFile readme(QDir(unzipped.path()).filePath("PORTABLE_README.txt"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString notice = QString::fromUtf8(readme.readAll());
    EXPECT_TRUE(notice.contains("\nFiles: *\nCopyright: 2026 ")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("\nFiles: publication/cacert.pem\nCopyright: Mozilla Contributors\n")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("\nLicense: MPL-2.0\n"));

    // A plan that carries a refusal stands for having no live database to offer. The macOS folder
    // must still succeed with it, unlike the program archive, which passes such a refusal on to
    // the user.
    package_files::LiveTemplatePlan no_live;
    no_live.refusal = UserMessage::warning(QStringLiteral("None"), QString());
    const QString target = QDir(output.path()).filePath(QStringLiteral("macOS"));
    const portable_packages::MacFolder folder =
        portable_packages::write_macos_folder(QString(), project.path(), target, "My App", no_live);
    ASSERT_TRUE(folder.success) << folder.error.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(target).filePath("src/main.cpp")).isFile());
    EXPECT_TRUE(QFileInfo(QDir(target).filePath("Assets/logo.png")).isFile());
    for (const QString& name : withheld)
        EXPECT_FALSE(QFileInfo::exists(QDir(target).filePath(name))) << name.toStdString();
    // Looks for the folders themselves, since leaving out their files could still leave empty
    // folders behind.
    for (const char* folder_name : {"src/out", "Assets/BACKUPS"})
        EXPECT_FALSE(QFileInfo::exists(QDir(target).filePath(QString::fromLatin1(folder_name)))) << folder_name;
}

// The software name is free text that ends up in a path, so the names made from it must not
// contain a separator or be a parent folder.
TEST_F(PortableTest, NamesFromTheSoftwareNameStayInTheChosenFolder)
{
    struct Case {
        const char* software_name;
        const char* archive;
        const char* folder;
    };
    // A space turns into "_" in the archive's name and "-" in the folder's. In "../../etc/x" the
    // slashes become underscores and the leading dots go, which leaves "_.._etc_x". From ".."
    // nothing is left, so it falls back to CorvellaApp just as the empty name does.
    for (const Case& c : {Case{"My App", "My_App_Portable_20261214_213005.zip", "My-App_macOS_GitHub_20261214_213005"},
                          Case{"", "CorvellaApp_Portable_20261214_213005.zip", "CorvellaApp_macOS_GitHub_20261214_213005"},
                          Case{"../../etc/x", "_.._etc_x_Portable_20261214_213005.zip", "_.._etc_x_macOS_GitHub_20261214_213005"},
                          Case{"..", "CorvellaApp_Portable_20261214_213005.zip", "CorvellaApp_macOS_GitHub_20261214_213005"}}) {
        // Names the case in a failure message, as the four share the same two expectations.
        SCOPED_TRACE(c.software_name);
        EXPECT_EQ(portable_packages::source_archive_name(QString::fromLatin1(c.software_name)), QString::fromLatin1(c.archive));
        EXPECT_EQ(portable_packages::macos_folder_name(QString::fromLatin1(c.software_name)), QString::fromLatin1(c.folder));
    }
}

TEST_F(PortableTest, TheProgramArchiveHoldsExactlyFourMembersAndUnzipsRunnable)
{
    write_script(QDir(output.path()).filePath("CorvellaApp"), "#!/bin/sh\necho portable runs\n");
    make_sized_database(QDir(project.path()).filePath("publication/bookkeeping_demo_default.db"), 40000, "Demo");
    // The CA bundle the build gathered for the program.
    write_file(QDir(project.path()).filePath("publication/cacert.pem"), "-----BEGIN CERTIFICATE-----\n");
    // The saved default live dataset, with the makers' account in it.
    auto live_db = open_mode_database(QStringLiteral("bookkeeping_live_default.db"), get_product_root_dir());
    // The 420,000 characters push the file past the 409,600 bytes that the macOS folder test takes
    // as the boundary, so the saved dataset is not turned down for being too small.
    live_db->execute(QStringLiteral("INSERT INTO app_settings (setting_key, setting_value) VALUES ('ballast', ?)"),
                     {QString(420000, QLatin1Char('x'))});
    // A user is planted here so that the count of zero in the unpacked copy proves something: the
    // accounts are taken out on the way into the archive.
    live_db->execute(QStringLiteral("INSERT INTO users (username, password_hash, role) VALUES ('maker', 'h', 'Admin')"));
    // Lets go of this handle before the file is read as a source, so that the test does not keep
    // the database open while it is being copied.
    live_db.reset();

    const portable_packages::ProgramArchive archive = portable_packages::write_program_archive(
        QDir(output.path()).filePath("CorvellaApp"), project.path(), output.path(),
        package_files::plan_live_template(QStringLiteral("default"), project.path()));
    ASSERT_TRUE(archive.success) << archive.message.text.toStdString();
    EXPECT_EQ(QFileInfo(archive.path).fileName(), QStringLiteral("Corvella_Portable_20261214_213005.zip"));
    EXPECT_EQ(zip_member_names(archive.path),
              QStringList({"Quillon_Corvella_App(Portable)", "bookkeeping_demo_default.db", "bookkeeping_live_default.db",
                           "README.txt"}));
    QTemporaryDir unzipped;
    // The program is run straight after unzipping, with no change of mode in between, so the
    // archive itself must record the execute permission.
    run_tool("unzip", {"-q", archive.path, "-d", unzipped.path()});
    EXPECT_EQ(run_tool(QDir(unzipped.path()).filePath("Quillon_Corvella_App(Portable)"), {}), QStringLiteral("portable runs\n"));
    EXPECT_EQ(count_rows(QDir(unzipped.path()).filePath("bookkeeping_live_default.db"), "users"), 0);
    EXPECT_EQ(archive.message.title, QStringLiteral("Portable Package Created"));
    // The notice of the Debian package, for the parts the program file carries.
    QFile readme(QDir(unzipped.path()).filePath("README.txt"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    EXPECT_TRUE(text.contains("\nFiles: *\nCopyright: 2026 ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nLicense: proprietary\n"));
    // The bundle is named as cacert.pem here, without a folder. The source archive calls it
    // publication/cacert.pem and the Debian package opt/corvella/cacert.pem: the notice uses the
    // place the file has in each.
    EXPECT_TRUE(text.contains("\nFiles: cacert.pem\nCopyright: Mozilla Contributors\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nLicense: MPL-2.0\n"));
}

TEST_F(PortableTest, AMissingDatabaseOrAFailedArchiveLeavesNoTemporaryFolder)
{
    QTemporaryDir temp_root;
    // Sends the temporary folders of this process into temp_root, so one look at the end covers
    // all three attempts. It is declared after temp_root and is therefore undone before that
    // folder is deleted.
    const ScopedVariable tmpdir("TMPDIR", temp_root.path().toUtf8());
    write_script(QDir(output.path()).filePath("CorvellaApp"), "#!/bin/sh\n");
    // A default plan has neither a source nor a refusal. The first attempt therefore fails over
    // the demo alone, and the message names no live database.
    const package_files::LiveTemplatePlan empty_live;
    portable_packages::ProgramArchive archive = portable_packages::write_program_archive(
        QDir(output.path()).filePath("CorvellaApp"), project.path(), output.path(), empty_live);
    EXPECT_EQ(archive.message.title, QStringLiteral("Databases Not Found"));
    EXPECT_EQ(archive.message.text, QStringLiteral("Could not find: bookkeeping_demo_default.db\n\nEnsure publication/ or "
                                                   "Assets/DB/ has both demo and live default DBs."));

    // A live choice naming books that are not there.
    make_sized_database(QDir(project.path()).filePath("publication/bookkeeping_demo_default.db"), 40000);
    // The demo is in place by now, so this attempt gets as far as the live choice. The plan for
    // "current" finds no books and carries a refusal, whose title is what the user sees.
    archive = portable_packages::write_program_archive(QDir(output.path()).filePath("CorvellaApp"), project.path(),
                                                       output.path(),
                                                       package_files::plan_live_template(QStringLiteral("current"), project.path()));
    EXPECT_EQ(archive.message.title, QStringLiteral("Cannot Build – No Live DB"));
    EXPECT_FALSE(archive.success);

    // Passes the database checks and fails because the output folder does not exist. The general
    // title "Error" sets this apart from the two refusals above.
    archive = portable_packages::write_program_archive(QDir(output.path()).filePath("CorvellaApp"), project.path(),
                                                       QDir(output.path()).filePath("no/such/folder"), empty_live);
    EXPECT_FALSE(archive.success);
    EXPECT_EQ(archive.message.title, QStringLiteral("Error"));
    EXPECT_TRUE(QDir(temp_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Sets up rival sources for each database and tells by the company name stored in the copy which
// one was taken. The second half takes the sources away or makes them too small and expects a
// folder without databases, which still counts as a success.
TEST_F(PortableTest, TheMacFolderTakesDatabasesFromTheirThresholdsAndTheOpenDemoFirst)
{
    const QDir root(project.path());
    write_file(root.filePath("CMakeLists.txt"), "project(x)");
    write_file(root.filePath("src/main.cpp"), "int main() {}");
    write_file(root.filePath("src/stale.o"), "object");
    write_file(root.filePath("Assets/DB/bookkeeping_demo.db"), "db");
    make_sized_database(root.filePath("publication/bookkeeping_demo_default.db"), 40000, "Publication Demo");
    // One byte below 400 x 1024 = 409,600, so this one is passed over even though it lies in the
    // project. The saved live database on the next line has exactly 409,600 bytes and is taken,
    // which shows that the boundary itself is enough.
    make_sized_database(root.filePath("publication/bookkeeping_live_default.db"), 409599, "Too Small");
    make_sized_database(QDir(get_product_root_dir()).filePath("bookkeeping_live_default.db"), 409600, "Saved Live");
    QTemporaryDir current;
    // Smaller than the 40,000 byte publication demo and still preferred, because the demo that is
    // open comes first and not the larger one.
    make_sized_database(QDir(current.path()).filePath("bookkeeping_demo.db"), 30000, "Open Demo");

    const QString target = QDir(output.path()).filePath(portable_packages::macos_folder_name("My App"));
    // A function and not a stored plan, because the files change between the two uses. A plan made
    // once would still describe the live database as it was before it was cut down.
    const auto saved_live = [&] {
        return package_files::plan_live_template(QStringLiteral("default"), project.path(), package_files::kLiveTemplateKiB);
    };
    const portable_packages::MacFolder folder = portable_packages::write_macos_folder(
        QDir(current.path()).filePath("bookkeeping_demo.db"), project.path(), target, "My App", saved_live());
    ASSERT_TRUE(folder.success) << folder.error.toStdString();
    const QDir made(target);
    EXPECT_EQ(company_of(made.filePath("bookkeeping_demo_packaged.db")), QStringLiteral("Open Demo"));
    EXPECT_EQ(company_of(made.filePath("bookkeeping_live_default.db")), QStringLiteral("Saved Live"));
    EXPECT_TRUE(QFileInfo(made.filePath("src/main.cpp")).isFile());
    EXPECT_FALSE(QFileInfo::exists(made.filePath("src/stale.o")));
    // The source tree's own database stays behind although the rest of the tree is copied. The
    // databases that ship are the two at the top of the folder, chosen separately.
    EXPECT_FALSE(QFileInfo::exists(made.filePath("Assets/DB/bookkeeping_demo.db")));
    EXPECT_TRUE(QFileInfo(made.filePath("build_macos.sh")).isExecutable());
    QFile workflow(made.filePath(".github/workflows/build-macos.yml"));
    ASSERT_TRUE(workflow.open(QIODevice::ReadOnly));
    const QString yaml = QString::fromUtf8(workflow.readAll());
    // The software name appears with a hyphen throughout, so the paths and artifact names in the
    // workflow contain no space that would need quoting.
    for (const char* line : {"name: Build macOS App", "  workflow_dispatch:", "      - 'v*.*.*'", "runs-on: macos-latest",
                             "name: My-App-macOS", "path: dist_macos/My-App.app", "name: My-App-macOS-DMG",
                             "path: dist_macos/My-App.dmg", "retention-days: 30", "if: success()"})
        EXPECT_TRUE(yaml.contains(QString::fromLatin1(line))) << line;
    const UserMessage message = portable_packages::macos_folder_message(folder);
    EXPECT_TRUE(message.text.contains("bookkeeping_demo_packaged.db (demo), bookkeeping_live_default.db (live), README"));

    // 100 bytes for the demo, 409,600 for the live: below them nothing is copied.
    write_file(QDir(current.path()).filePath("tiny_demo.db"), QByteArray(99, 'x'));
    // Cuts the saved live database by a single byte, to just under the boundary. The publication
    // folder goes next, since its demo would otherwise step in for the tiny one.
    QFile::resize(QDir(get_product_root_dir()).filePath("bookkeeping_live_default.db"), 409599);
    QDir(root.filePath("publication")).removeRecursively();
    const portable_packages::MacFolder bare = portable_packages::write_macos_folder(
        QDir(current.path()).filePath("tiny_demo.db"), project.path(), QDir(output.path()).filePath("bare"), "My App",
        saved_live());
    ASSERT_TRUE(bare.success);
    EXPECT_FALSE(bare.demo_copied);
    EXPECT_FALSE(bare.live_copied);
    EXPECT_TRUE(portable_packages::macos_folder_message(bare).text.contains("(No demo/live DBs found"));
}

// Drives the page's two commands with answers queued beforehand. Each call uses up the answers
// lined up just before it, so their order has to match the order in which the dialogs open.
TEST_F(PortableTest, CancellingADialogOrAnsweringNoCreatesNothing)
{
    // Has to exist before the page and its commands, as it answers the dialogs that would
    // otherwise wait for a person.
    ScriptedUserInteraction ui;
    ProjectFolder source;
    auto demo = open_mode_database(QFileInfo(_get_demo_db_path()).fileName(), QFileInfo(_get_demo_db_path()).absolutePath());
    DeveloperPage page(demo, nullptr);
    ui.cancel_folder_dialog();
    page.publication_tab().generate_portable_zip();
    ui.choose_folder(output.path()).answer_no();
    page.publication_tab().generate_portable_zip();
    ui.cancel_folder_dialog();
    page.publication_tab().generate_macos_github_folder();
    ui.choose_folder(output.path()).answer_no();
    page.publication_tab().generate_macos_github_folder();
    EXPECT_TRUE(QDir(output.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // Turning back is the user's own choice, so it must pass without a message, neither an error
    // nor a notice.
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.transcript().toStdString();

    // The same command with a yes goes through. This shows that the empty folder above was due to
    // the answers and not to a command that does nothing.
    ui.choose_folder(output.path()).answer_yes();
    page.publication_tab().generate_portable_zip();
    EXPECT_TRUE(ui.saw(Kind::Information, "Portable ZIP Created", "Portable ZIP file created successfully!"))
        << ui.transcript().toStdString();
}
