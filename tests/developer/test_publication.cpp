// The Publication and System Info tabs, and the program build driven from them with a packager
// that stands in for the real one.
#include "core/app_clock.h"
#include "developer/publishing_fixtures.h"
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "installation/demo_database_protection.h"
#include "installation/demo_database_settings.h"
#include "services/demo_data/demo_book.h"
#include "services/demo_data/demo_data.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "services/developer/build_thread.h"
#include "services/developer/installer.h"
#include "services/developer/package_files.h"
#include "services/developer/packager.h"
#include "services/developer/program_build.h"
#include "storage/database.h"
#include "support/developer_page_driver.h"
#include "support/fixtures.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/developer/developer_page.h"
#include "windows/developer/publication_tab.h"
#include "windows/developer/system_info_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace publishing_testing;
using testing_support::drive;
using testing_support::ConsoleCapture;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// The demo path is looked up on each call and split into file name and folder, because
// open_mode_database takes the two separately. Tests call this after the fixture's ScopedDataHome
// has been constructed.
std::shared_ptr<DatabaseService> open_demo()
{
    return open_mode_database(QFileInfo(_get_demo_db_path()).fileName(), QFileInfo(_get_demo_db_path()).absolutePath());
}

std::shared_ptr<DatabaseService> open_live()
{
    return open_mode_database(QFileInfo(_get_live_db_path()).fileName(), QFileInfo(_get_live_db_path()).absolutePath());
}

// Reads the item data, which is the value stored in the settings, not the label the user sees.
// Order and duplicates are kept, so a comparison with a list also checks the sequence of the
// entries.
QStringList combo_values(QComboBox* combo)
{
    QStringList values;
    for (int i = 0; i < combo->count(); ++i)
        values << combo->itemData(i).toString();
    return values;
}

// Members are built in declaration order and destroyed in reverse. The data home is therefore in
// place before a test opens a database and goes away after the databases and page that are local
// to the test body.
class PublicationTabTest : public ::testing::Test {
protected:
    ScopedDataHome home;
    ScriptedUserInteraction ui;
};

}  // namespace

// No choice has been stored when the page opens, so the boxes must show the defaults and the same
// defaults must end up in the settings. The boxes are checked by label here and the settings by
// value: "Current demo database" is stored as "current".
TEST_F(PublicationTabTest, AFreshDatabaseStoresCurrentAndDefaultOnceThePageIsBuilt)
{
    auto demo = open_demo();
    DeveloperPage page(demo, nullptr);
    page.load_exe_settings();
    EXPECT_EQ(drive(page.publication_tab()).exe_demo_source_combo()->currentText(), QStringLiteral("Current demo database"));
    EXPECT_EQ(drive(page.publication_tab()).exe_live_source_combo()->currentText(), QStringLiteral("Default (bookkeeping_live_default.db)"));
    EXPECT_EQ(demo->get_app_setting(QStringLiteral("exe_publication_demo_choice")), QStringLiteral("current"));
    EXPECT_EQ(demo->get_app_setting(QStringLiteral("exe_publication_live_choice")), QStringLiteral("default"));
    for (QCheckBox* box : {drive(page.system_info_tab()).hide_company_settings_exe_checkbox(), drive(page.system_info_tab()).hide_email_settings_exe_checkbox(),
                           drive(page.system_info_tab()).hide_backup_restore_exe_checkbox(), drive(page.system_info_tab()).allow_qb_supplier_edit_checkbox()})
        EXPECT_FALSE(box->isChecked());
}

TEST_F(PublicationTabTest, TheDemoDatabasesLiveChoiceWinsOverTheOpenDatabases)
{
    // Opening the demo once creates its file, and the handle is dropped straight away. The next
    // line then writes to the demo through the helper instead of through an open service.
    open_demo().reset();
    ASSERT_TRUE(set_app_setting_to_demo_db(QStringLiteral("exe_publication_live_choice"), QStringLiteral("current")));
    auto live = open_live();
    // The open live database says "none" while the demo says "current". The box can show "current"
    // only if the demo's value was preferred, since the two answers differ.
    live->set_app_setting(QStringLiteral("exe_publication_live_choice"), QStringLiteral("none"));
    // load_exe_settings() is not called in this test, so constructing the page must be enough to
    // put the stored choice in the box.
    DeveloperPage page(live, nullptr);
    EXPECT_EQ(drive(page.publication_tab()).exe_live_source_combo()->currentData().toString(), QStringLiteral("current"));

    // Changing it writes both databases.
    drive(page.publication_tab()).exe_live_source_combo()->setCurrentIndex(drive(page.publication_tab()).exe_live_source_combo()->findData(QStringLiteral("none")));
    // The write is read back in two ways: through the open live service, and through the helper
    // that goes to the demo database. The demo held "current" before, so finding "none" there
    // proves that it was overwritten too.
    EXPECT_EQ(live->get_app_setting(QStringLiteral("exe_publication_live_choice")), QStringLiteral("none"));
    EXPECT_EQ(get_app_setting_from_demo_db(QStringLiteral("exe_publication_live_choice")), QStringLiteral("none"));
}

TEST_F(PublicationTabTest, ProfilesAreOfferedByNameAndAProfileNamedDefaultCannotBeChosen)
{
    auto demo = open_demo();
    // The profiles go in as Zeta, default, Alpha, but QJsonObject keeps its keys sorted, with
    // upper case before lower case. They come out as Alpha, Zeta, default, the order expected
    // below.
    QJsonObject profiles;
    profiles.insert(QStringLiteral("Zeta"), QJsonObject{{"name", "Zeta"}});
    profiles.insert(QStringLiteral("default"), QJsonObject{{"name", "default"}});
    profiles.insert(QStringLiteral("Alpha"), QJsonObject{{"name", "Alpha"}});
    demo->set_app_setting(QStringLiteral("demo_profiles"), QString::fromUtf8(QJsonDocument(profiles).toJson()));
    demo->set_app_setting(QStringLiteral("exe_publication_demo_choice"), QStringLiteral("default"));
    DeveloperPage page(demo, nullptr);
    page.load_exe_settings();
    // The three fixed entries come first and the profiles follow. "default" appears twice: at
    // index 2 as the fixed entry and at index 5 as the profile of that name.
    EXPECT_EQ(combo_values(drive(page.publication_tab()).exe_demo_source_combo()),
              QStringList({"none", "current", "default", "Alpha", "Zeta", "default"}));
    // The index is compared because the value cannot tell the two "default" entries apart. The
    // stored text "default" must select index 2, the fixed entry, and not the profile at index 5.
    EXPECT_EQ(drive(page.publication_tab()).exe_demo_source_combo()->currentIndex(), 2);

    // A saved profile that has gone is replaced by "default", in the box and the setting.
    demo->set_app_setting(QStringLiteral("exe_publication_demo_choice"), QStringLiteral("Gone"));
    page.load_exe_settings();
    EXPECT_EQ(drive(page.publication_tab()).exe_demo_source_combo()->currentIndex(), 2);
    EXPECT_EQ(demo->get_app_setting(QStringLiteral("exe_publication_demo_choice")), QStringLiteral("default"));

    // Text that does not parse as JSON counts as no profiles: the three fixed entries stay and the
    // profiles listed before are gone. Refreshing this one box is enough to show it, without
    // loading the other settings again.
    demo->set_app_setting(QStringLiteral("demo_profiles"), QStringLiteral("{not json"));
    page.publication_tab()._refresh_exe_demo_source_combo();
    EXPECT_EQ(combo_values(drive(page.publication_tab()).exe_demo_source_combo()), QStringList({"none", "current", "default"}));
}

// The four stored values cover both sides of the rule: "TRUE" and "True" tick their boxes, while
// "yes" and "1" leave theirs clear. Saving then rewrites the settings from the state of the boxes,
// whatever spelling was there before.
TEST_F(PublicationTabTest, SwitchesTickOnlyForTrueInAnyCaseAndSaveTogether)
{
    auto demo = open_demo();
    demo->set_app_setting(QStringLiteral("settings_hide_company_settings_in_demo_exe"), QStringLiteral("TRUE"));
    demo->set_app_setting(QStringLiteral("settings_hide_email_settings_in_demo_exe"), QStringLiteral("True"));
    demo->set_app_setting(QStringLiteral("settings_hide_backup_restore_in_demo_exe"), QStringLiteral("yes"));
    demo->set_app_setting(QStringLiteral("allow_qb_supplier_edit"), QStringLiteral("1"));
    DeveloperPage page(demo, nullptr);
    page.load_exe_settings();
    EXPECT_TRUE(drive(page.system_info_tab()).hide_company_settings_exe_checkbox()->isChecked());
    EXPECT_TRUE(drive(page.system_info_tab()).hide_email_settings_exe_checkbox()->isChecked());
    EXPECT_FALSE(drive(page.system_info_tab()).hide_backup_restore_exe_checkbox()->isChecked());
    EXPECT_FALSE(drive(page.system_info_tab()).allow_qb_supplier_edit_checkbox()->isChecked());

    // The box is clear at this point because "1" does not count as true, so one click ticks it.
    // The later check for "true" therefore depends on the click and not on the value stored at the
    // start.
    QTest::mouseClick(drive(page.system_info_tab()).allow_qb_supplier_edit_checkbox(), Qt::LeftButton);
    // The save button is found by its label among the children of the page, so the test goes
    // through the same click as a user. If the label changes, nothing is clicked and the "Settings
    // Saved" check below fails.
    for (QPushButton* button : page.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("💾 Save EXE Settings"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_TRUE(ui.saw(Kind::Information, "Settings Saved", "Settings have been saved.")) << ui.transcript().toStdString();
    // The stored "TRUE" has become "true" and, on the next line, "yes" has become "false". Neither
    // box was touched, so the save must write the untouched switches as well as the one that was
    // clicked.
    EXPECT_EQ(demo->get_app_setting(QStringLiteral("settings_hide_company_settings_in_demo_exe")), QStringLiteral("true"));
    EXPECT_EQ(demo->get_app_setting(QStringLiteral("settings_hide_backup_restore_in_demo_exe")), QStringLiteral("false"));
    EXPECT_EQ(demo->get_app_setting(QStringLiteral("allow_qb_supplier_edit")), QStringLiteral("true"));
}

// The switch is set in the live database alone. After set_database() the refresh has to read it
// from there, because the demo that filled the boxes first had no such value.
TEST_F(PublicationTabTest, ARefreshShowsTheOtherDatabasesSettingsAfterAModeSwitch)
{
    auto demo = open_demo();
    DeveloperPage page(demo, nullptr);
    page.load_exe_settings();
    auto live = open_live();
    live->set_app_setting(QStringLiteral("allow_qb_supplier_edit"), QStringLiteral("true"));
    page.set_database(live);
    page.refresh();
    EXPECT_TRUE(drive(page.system_info_tab()).allow_qb_supplier_edit_checkbox()->isChecked());
}

TEST_F(PublicationTabTest, AFailedReconnectIsReportedAndNeverAsRefreshed)
{
    QTemporaryDir folder;
    // The database sits in a subfolder so that the test can rename that folder. Both the old and
    // the new name stay inside the temporary folder, which removes whatever is left at the end.
    const QString db_folder = QDir(folder.path()).filePath(QStringLiteral("data"));
    auto db = open_mode_database(QStringLiteral("bookkeeping_demo.db"), db_folder);
    DeveloperPage page(db, nullptr);
    page.publication_tab().refresh_database();
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "Database connection refreshed!"));
    // The first refresh succeeded and left a "Success" message in the record. It must be cleared,
    // or the check at the end that no success was reported would find this one.
    ui.clear();

    // A file that is already open stays usable when its folder is renamed, so the old connection
    // alone would not notice. Reconnecting fails because the stored path no longer leads to a
    // database.
    ASSERT_TRUE(QDir().rename(db_folder, db_folder + QStringLiteral("_moved")));
    page.publication_tab().refresh_database();
    EXPECT_TRUE(ui.saw(Kind::Warning, "Error", "Failed to refresh database:")) << ui.transcript().toStdString();
    EXPECT_FALSE(ui.saw(Kind::Information, "Success"));
}

namespace {

// Records what it is given and runs a script that writes the program, writes nothing, fails
// or hangs.
class FakePackager : public Packager {
public:
    // Writes the script into the given folder, which has to outlive the packager's use. The
    // fixture passes its temporary tools folder.
    explicit FakePackager(const QString& folder) : script_(QDir(folder).filePath(QStringLiteral("fake_packager.sh")))
    {
        // The first argument selects the behaviour and the rest are the real packager's arguments,
        // scanned for --distpath and --onedir. With "--distpath /out" the script writes the file
        // /out/CorvellaApp; with --onedir as well it writes /out/CorvellaApp/CorvellaApp.exe.
        // "hang:FILE" starts a background sleep, stores its process id in FILE and waits, so that
        // a script and its child are both alive when the time limit is reached.
        write_script(script_,
                     "#!/bin/sh\n"
                     "behaviour=$1; shift\n"
                     "dist=\n"
                     "layout=onefile\n"
                     "while [ $# -gt 0 ]; do\n"
                     "  [ \"$1\" = --distpath ] && dist=$2\n"
                     "  [ \"$1\" = --onedir ] && layout=onedir\n"
                     "  shift\n"
                     "done\n"
                     "case \"$behaviour\" in\n"
                     "  write) if [ $layout = onedir ]; then mkdir -p \"$dist/CorvellaApp\" &&\n"
                     "           echo program > \"$dist/CorvellaApp/CorvellaApp.exe\";\n"
                     "         else mkdir -p \"$dist\" && echo program > \"$dist/CorvellaApp\"; fi\n"
                     "         echo built; exit 0 ;;\n"
                     "  nowrite) echo 'nothing was made'; exit 0 ;;\n"
                     "  fail) echo 'compiler exploded' >&2; exit 3 ;;\n"
                     "  hang:*) sleep 600 & echo $! > \"${behaviour#hang:}\"; wait ;;\n"
                     "esac\n");
    }
    bool available() override { return true; }
    InstallResult install(int) override { return {InstallOutcome::Installed, QString()}; }
    // Keeps the inputs before building the command line, so a test can inspect what the page asked
    // for. The behaviour goes in front of the arguments because the script shifts it off first. It
    // is read on each call, which lets a test change it between two builds.
    QStringList command(const PackagerInputs& inputs) override
    {
        runs.append(inputs);
        return QStringList{QStringLiteral("/bin/sh"), script_, behaviour} + package_script_arguments(inputs);
    }

    QString behaviour = QStringLiteral("write");
    // Holds one entry for each command() call. An empty list after a build attempt means that the
    // build stopped before it asked for a command line.
    QVector<PackagerInputs> runs;

private:
    QString script_;
};

// Each test gets a scratch project, a demo with a known company name, the fake packager and a
// loaded page. A test normally prepares the databases, calls run_build() and then examines the
// user interaction record, the packager's runs and the files in the publication folder.
class ProgramBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed clock makes the names that carry a time predictable: 14 December 2026, 21:30:05
        // appears as 20261214_213005 in the archive names checked further down.
        app_clock::set_now_function([] { return QDateTime(QDate(2026, 12, 14), QTime(21, 30, 5)); });
        demo = open_demo();
        // This name marks the demo. Tests read the company name from a finished template to learn
        // which database it was copied from.
        demo->execute(QStringLiteral("UPDATE company_settings SET business_name = 'Demo Books Ltd'"));
        packager = std::make_unique<FakePackager>(tools.path());
        // The scope puts the fake in place of the real packager and keeps referring to it. It is
        // declared after the packager in the fixture, so it is destroyed first.
        scope = std::make_unique<PackagerScope>(*packager);
        page = std::make_unique<DeveloperPage>(demo, nullptr);
        page->load_exe_settings();
        // A limit of one minute keeps a stuck build from holding up the test run. The time-out
        // test lowers it further.
        page->publication_tab().build_timeout_ms = 60000;
        // These builds pack the live books in use, after the question that names them.
        drive(page->publication_tab()).exe_live_source_combo()->setCurrentIndex(drive(page->publication_tab()).exe_live_source_combo()->findData(QStringLiteral("current")));
    }
    // The clock function is set through a namespace function and not held by this fixture. Without
    // clearing it, the fixed time would still be in force for tests that run later in the same
    // process.
    void TearDown() override { app_clock::set_now_function({}); }

    QString live_path() const { return _get_live_db_path(); }
    QString publication(const QString& name) const { return QDir(project.file("publication")).filePath(name); }

    // Answers the checklist, the folder, the confirmation and (when there are books to copy) the
    // live books question, then lets the packager finish.
    void run_build(bool asks_live = true)
    {
        // The answers are queued before the build starts because the questions are asked inside
        // build_exe_file(), which does not return in between. Their order must match the order of
        // the questions.
        ui.answer_yes().choose_folder(output.path()).answer_yes();
        if (asks_live)
            ui.answer_yes();
        page->publication_tab().build_exe_file();
        // There is no thread when the build stopped at an earlier question or check, and a caller
        // that expects such a stop passes through here without waiting.
        if (page->publication_tab()._build_thread) {
            // wait() blocks this thread until the build has ended, but the completion is handled
            // on this thread through the event loop. Processing the events afterwards is what lets
            // the closing message reach the record, so tests can check it as soon as run_build()
            // returns.
            page->publication_tab()._build_thread->wait();
            QCoreApplication::processEvents();
        }
    }

    // The order of these members matters, since they are destroyed from the last to the first: the
    // page goes before the packager scope, the scope before the packager, and the database service
    // before the folders that hold its files.
    ScopedDataHome home;
    ProjectFolder project;
    QTemporaryDir tools;
    QTemporaryDir output;
    ScriptedUserInteraction ui;
    std::shared_ptr<DatabaseService> demo;
    std::unique_ptr<FakePackager> packager;
    std::unique_ptr<PackagerScope> scope;
    std::unique_ptr<DeveloperPage> page;
};

}  // namespace

TEST_F(ProgramBuildTest, ThePackagerGetsItsInputsInOrderWithTheEntryPointLast)
{
    // 450000 bytes is comfortably above the 400000 a live database needs, so this test does not
    // stop at the size check.
    make_sized_database(live_path(), 450000, QStringLiteral("Live Books"));
    // What the makers' machine leaves in Assets never ships with the program.
    for (const char* stray : {"Assets/Backups/software_logo.png", "Assets/software_logo.png.db-wal", "Assets/.DS_Store"})
        write_file(project.file(QString::fromLatin1(stray)), "x");
    write_file(project.file(QStringLiteral("Assets/logo_cache.bin")), QByteArray("SQLite format 3\0", 16));
    // The stray files cover several kinds: a picture inside a Backups folder, a database side
    // file, a hidden file, and a .bin file whose first 16 bytes are the SQLite header. The last
    // has an ordinary name, so its content has to give it away. The length 16 is passed explicitly
    // because the header ends in a zero byte, where a plain string would stop.
    run_build();
    ASSERT_EQ(packager->runs.size(), 1) << ui.transcript().toStdString();
    const QString out = output.path();
    // The order is part of the check: options first, then the two templates, then the assets
    // sorted by name with upper case before lower case. Each --add-data value is the source path,
    // a colon and the place inside the program.
    QStringList expected = {"--onefile", "--windowed", "--noconfirm", "--name", "CorvellaApp",
                            "--paths", project.path(), "--distpath", out, "--workpath", out + "/build",
                            "--specpath", out + "/build",
                            "--add-data", publication("bookkeeping_demo_default.db") + ":bookkeeping_demo_default.db",
                            "--add-data", publication("bookkeeping_live_default.db") + ":bookkeeping_live_default.db"};
    for (const char* name : {"Import_CoA_bookkeepig.csv", "app_icon.ico", "company_logo.png", "developer_logo.png",
                             "developer_name.txt", "software_logo.png", "software_name.txt"})
        expected << "--add-data" << project.file(QStringLiteral("Assets/") + name) + ":Assets/" + name;
    QStringList actual = package_script_arguments(packager->runs.first());
    // Five more arguments must follow the fixed part: --add-data with the certificate bundle,
    // --add-data with the user guide, and the entry point.
    ASSERT_GE(actual.size(), expected.size() + 5);
    EXPECT_EQ(actual.mid(0, expected.size()), expected);
    const QStringList rest = actual.mid(expected.size());
    EXPECT_EQ(rest.value(0), QStringLiteral("--add-data"));
    EXPECT_TRUE(rest.value(1).endsWith(QStringLiteral(":cacert.pem"))) << rest.value(1).toStdString();
    // The CA bundle is the Mozilla CA list as the distribution ships it, one certificate a file,
    // and none of the certificates the makers added to their own machine's bundle.
    QFile bundle(rest.value(1).section(QLatin1Char(':'), 0, -2));
    ASSERT_TRUE(bundle.open(QIODevice::ReadOnly)) << bundle.fileName().toStdString();
    const QByteArray pem = bundle.readAll();
    const QDir mozilla(QStringLiteral("/usr/share/ca-certificates/mozilla"));
    const QStringList certificates = mozilla.entryList({QStringLiteral("*.crt")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(certificates.isEmpty());
    // The equal count and the loop below work together. The loop shows that each distribution
    // certificate is in the bundle, and the count shows that nothing was added to them.
    EXPECT_EQ(pem.count("-----BEGIN CERTIFICATE-----"), certificates.size());
    // Each certificate is trimmed before the search, so a difference in the line breaks around it
    // in the bundle does not matter.
    for (const QString& name : certificates) {
        QFile certificate(mozilla.filePath(name));
        ASSERT_TRUE(certificate.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pem.contains(certificate.readAll().trimmed())) << name.toStdString();
    }
    const QDir local(QStringLiteral("/usr/local/share/ca-certificates"));
    // On a machine without local certificates the list is empty and this loop checks nothing. The
    // count above still rules out extra entries there.
    for (const QString& name : local.entryList({QStringLiteral("*.crt")}, QDir::Files)) {
        QFile certificate(local.filePath(name));
        ASSERT_TRUE(certificate.open(QIODevice::ReadOnly));
        EXPECT_FALSE(pem.contains(certificate.readAll().trimmed())) << name.toStdString();
    }
    // The source file must be the very last argument, after the user guide. Comparing the whole
    // remainder also shows that nothing else was added in between.
    EXPECT_EQ(rest.mid(2), QStringList({"--add-data", project.file("USER_GUIDE_UPDATED.html") + ":USER_GUIDE_UPDATED.html",
                                        project.file("src/main.cpp")}));
    EXPECT_FALSE(actual.join(' ').contains(QStringLiteral("Assets/DB")));

    // The file names alone would not show where the templates came from. The company names do: one
    // was set in the demo by the fixture, the other in the live database made above.
    EXPECT_EQ(company_of(publication("bookkeeping_demo_default.db")), QStringLiteral("Demo Books Ltd"));
    EXPECT_EQ(company_of(publication("bookkeeping_live_default.db")), QStringLiteral("Live Books"));
    EXPECT_TRUE(ui.saw(Kind::Information, "Build Successful", "EXE file built successfully!")) << ui.transcript().toStdString();
}

TEST_F(ProgramBuildTest, ALiveDatabaseNeedsFourHundredThousandBytes)
{
    struct Case {
        qint64 size;
        bool built;
    };
    // The two sizes lie on either side of the limit. 399999 bytes gives the "No Live DB" message
    // and no run; 400000 bytes gives one run and no such message. The limit is thus inclusive and
    // counts a KB as 1000 bytes.
    for (const Case& c : {Case{399999, false}, Case{400000, true}}) {
        SCOPED_TRACE(c.size);
        ui.clear();
        // The runs, the messages and the publication folder are cleared for each case, so that
        // nothing left by one size can satisfy a check made for the other.
        packager->runs.clear();
        QDir(project.file("publication")).removeRecursively();
        make_sized_database(live_path(), c.size);
        // The question about the live books comes up only when there is a database large enough to
        // copy, so its answer is queued for the second case alone.
        run_build(c.built);
        EXPECT_EQ(packager->runs.size(), c.built ? 1 : 0);
        EXPECT_EQ(ui.saw(Kind::Critical, "Cannot Build – No Live DB", "No valid live database (>= 400 KB)"), !c.built)
            << ui.transcript().toStdString();
    }
}

TEST_F(ProgramBuildTest, TheDefaultChoiceTakesTheSavedDatasetElseAssetsDbAndNeverTheBooksInUse)
{
    // The books in use are large enough to be packed, while the file in Assets/DB is one byte too
    // small. With "default" chosen the build must still stop, which shows that it does not fall
    // back to the books in use.
    make_sized_database(live_path(), 450000, QStringLiteral("Books In Use"));
    make_sized_database(project.file("Assets/DB/bookkeeping_live_default.db"), 399999, QStringLiteral("Assets Live"));
    drive(page->publication_tab()).exe_live_source_combo()->setCurrentIndex(drive(page->publication_tab()).exe_live_source_combo()->findData(QStringLiteral("default")));
    run_build(false);
    EXPECT_TRUE(ui.saw(Kind::Critical, "Cannot Build – No Live DB", "No valid live database (>= 400 KB)"))
        << ui.transcript().toStdString();
    EXPECT_TRUE(packager->runs.isEmpty());

    struct Case {
        const char* file;
        const char* company;
    };
    // The order of the cases matters. The first makes the Assets/DB file large enough. The second
    // adds the saved dataset while that file is still there, so getting "Saved Live" shows that
    // the saved dataset is preferred.
    for (const Case& c : {Case{"Assets/DB/bookkeeping_live_default.db", "Assets Live"},
                          Case{"saved", "Saved Live"}}) {
        SCOPED_TRACE(c.company);
        // "saved" is a marker and not a path: the folder of the saved dataset is known only at run
        // time, so it cannot stand in the table.
        const QString path = QString::fromLatin1(c.file) == QLatin1String("saved")
                                 ? QDir(get_product_root_dir()).filePath(QStringLiteral("bookkeeping_live_default.db"))
                                 : project.file(QString::fromLatin1(c.file));
        make_sized_database(path, 450000, QString::fromLatin1(c.company));
        ui.clear();
        run_build();
        EXPECT_TRUE(ui.saw(Kind::Question, "Include Live Books?",
                           QStringLiteral("The package will carry a copy of these live books as its live database:\n\n"
                                          "Company: ") + QString::fromLatin1(c.company)))
            << ui.transcript().toStdString();
        EXPECT_EQ(company_of(publication("bookkeeping_live_default.db")), QString::fromLatin1(c.company));
    }
}

TEST_F(ProgramBuildTest, EachDemoChoiceGivesTheDemoTemplateItNames)
{
    make_sized_database(live_path(), 450000);
    make_sized_database(QDir(get_product_root_dir()).filePath(QStringLiteral("bookkeeping_demo_default.db")), 40000,
                        QStringLiteral("Saved Default Ltd"));
    // A profile: the snapshot of a book with one customer.
    demo->execute(QStringLiteral("INSERT INTO customers (name, code, currency) VALUES ('Profile Customer', 'PC1', 'GBP')"));
    const QJsonObject snapshot = demo_snapshot::export_demo_data(*demo);
    // The customer is removed once the snapshot holds it. The open demo then has none, so a
    // customer in the "Shop" template can have come only from the profile.
    demo->execute(QStringLiteral("DELETE FROM customers"));
    QJsonObject profiles;
    profiles.insert(QStringLiteral("Shop"), QJsonObject{{"name", "Shop"}, {"data", snapshot}});
    demo->set_app_setting(QStringLiteral("demo_profiles"), QString::fromUtf8(QJsonDocument(profiles).toJson()));
    // The profile was stored after the page had loaded its settings. Loading again puts "Shop" in
    // the box; without that, findData() would return -1 and the choice could not be made.
    page->load_exe_settings();

    // A customers value of -1 means that the rows are not counted for that case, where the company
    // name is enough to identify the source.
    struct Case {
        const char* choice;
        const char* company;
        qint64 customers;
    };
    // "current" and "Shop" both give "Demo Books Ltd", so the customer count tells them apart: 0
    // for the open demo and 1 for the profile.
    for (const Case& c : {Case{"current", "Demo Books Ltd", 0}, Case{"default", "Saved Default Ltd", -1},
                          Case{"Shop", "Demo Books Ltd", 1}}) {
        SCOPED_TRACE(c.choice);
        drive(page->publication_tab()).exe_demo_source_combo()->setCurrentIndex(drive(page->publication_tab()).exe_demo_source_combo()->findData(QString::fromLatin1(c.choice)));
        ui.clear();
        run_build();
        const QString demo_template = publication("bookkeeping_demo_default.db");
        // A missing template ends the test here with the transcript, instead of letting the reads
        // below fail with less to go on.
        ASSERT_TRUE(QFileInfo(demo_template).isFile()) << ui.transcript().toStdString();
        EXPECT_EQ(company_of(demo_template), QString::fromLatin1(c.company));
        if (c.customers >= 0) {
            EXPECT_EQ(count_rows(demo_template, QStringLiteral("customers")), c.customers);
        }
    }
}

TEST_F(ProgramBuildTest, TheChecklistNamesTheDemoTheBuildTakesAndTheDemoBookCountsAsSampleData)
{
    make_sized_database(live_path(), 450000);
    const QString saved_default = QDir(get_product_root_dir()).filePath(QStringLiteral("bookkeeping_demo_default.db"));
    // Both plans are made anew on each call, so the same choice can give a different line once a
    // file has been added. The live plan stays "current" and valid, which leaves the demo as the
    // part that decides all_found.
    const auto checklist_for = [&](const char* choice) {
        return program_build::build_checklist(
            package_files::plan_live_template(QStringLiteral("current"), project.path()),
            program_build::plan_demo_source(*demo, QString::fromLatin1(choice), project.path()));
    };
    struct Case {
        const char* choice;
        QString line;
        bool all_found;
    };
    // Before and after the demo is saved as the default dataset: each choice names the file the
    // build copies, and only a choice with nothing to copy fails.
    const QVector<Case> unsaved = {{"default", "✗ Demo database (default: not found)", false},
                                   {"Gone", "✗ Demo database (Gone: not found)", false},
                                   {"current", "✓ Demo database (current: " + demo->db_path() + ")", true},
                                   {"none", "✓ Demo database (none: no demo data)", true}};
    // Once the default dataset exists, the unknown choice "Gone" resolves to the same file as
    // "default". Its line keeps the chosen name but shows the path that is really copied.
    const QVector<Case> saved = {{"default", "✓ Demo database (default: " + saved_default + ")", true},
                                 {"Gone", "✓ Demo database (Gone: " + saved_default + ")", true}};
    // The loop goes over pointers so that its end can tell which set has just been checked. The
    // default dataset is created after the first set and before the second, and swapping the sets
    // would break both.
    for (const QVector<Case>* cases : {&unsaved, &saved}) {
        for (const Case& c : *cases) {
            SCOPED_TRACE(c.choice);
            const program_build::Checklist checklist = checklist_for(c.choice);
            // The search text includes the line break and indent before the line and the line
            // break after it, so the whole line must match and not just its beginning.
            EXPECT_TRUE(checklist.text.contains(QStringLiteral("\n  ") + c.line + QLatin1Char('\n'))) << checklist.text.toStdString();
            EXPECT_EQ(checklist.all_found, c.all_found) << checklist.text.toStdString();
        }
        // The demo book a fresh machine gets, saved as the default dataset.
        if (cases == &unsaved)
            ASSERT_TRUE(QDir().mkpath(get_product_root_dir())
                        && demo_book::make_demo_book(saved_default, DemoDataGenerator::default_seed, QDate(2026, 6, 30)).ok);
    }

    // The build with the default: the checklist passes with Yes the default, and the demo book,
    // well under 1 MiB, is judged a demo with data by its tables and rows.
    drive(page->publication_tab()).exe_demo_source_combo()->setCurrentIndex(
        drive(page->publication_tab()).exe_demo_source_combo()->findData(QStringLiteral("default")));
    // The capture has to exist before the build runs, because the verification line checked below
    // is printed during it.
    ConsoleCapture console;
    run_build();
    const QVector<ScriptedUserInteraction::Call> questions = ui.calls_of(Kind::Question);
    ASSERT_FALSE(questions.isEmpty());
    EXPECT_EQ(questions.first().title, QStringLiteral("Build Checklist"));
    EXPECT_EQ(questions.first().default_answer, UserInteraction::Answer::Yes) << questions.first().text.toStdString();
    EXPECT_TRUE(questions.first().text.contains("✓ Demo database (default: " + saved_default + ")"));
    const QString demo_template = publication(QStringLiteral("bookkeeping_demo_default.db"));
    // The size is checked first so that the next check means something: the file is below 1048576
    // bytes, so being large cannot be the reason it is accepted as a demo with data.
    EXPECT_LT(QFileInfo(demo_template).size(), 1048576);
    EXPECT_TRUE(_is_demo_db_with_data(demo_template));
    EXPECT_TRUE(console.contains(QStringLiteral("✓ Demo DB verified (valid schema)."))) << console.text().toStdString();
    EXPECT_EQ(packager->runs.size(), 1) << ui.transcript().toStdString();

    // A demo database in Assets/DB is what every build takes, whatever the choice.
    ASSERT_TRUE(QFile::copy(saved_default, project.file(QStringLiteral("Assets/DB/bookkeeping_demo.db"))));
    // "none" is the strongest case, as it would otherwise copy no demo at all. The checklist still
    // names the file in Assets/DB.
    EXPECT_TRUE(checklist_for("none").text.contains(
        "✓ Demo database (Assets/DB: " + project.file(QStringLiteral("Assets/DB/bookkeeping_demo.db")) + ")"));
    // A new book has the chart and a company but no books: no sample data.
    QTemporaryDir fresh;
    // The new database is closed before it is judged, since the check below works from the path of
    // the file and not from an open service.
    open_mode_database(QStringLiteral("bookkeeping.db"), fresh.path())->close();
    EXPECT_FALSE(_is_demo_db_with_data(QDir(fresh.path()).filePath(QStringLiteral("bookkeeping.db"))));
}

TEST_F(ProgramBuildTest, TemplatesCarryTheBrandingButNoUsersMailOrLogin)
{
    // A live database of real size with the makers' accounts in it.
    {
        // The inner block ends the life of this handle before the build copies the file. The
        // ballast row of 420000 characters takes the database past the 400000 byte limit without
        // needing real books.
        auto live = open_live();
        live->execute(QStringLiteral("INSERT INTO app_settings (setting_key, setting_value) VALUES ('ballast', ?)"),
                      {QString(420000, QLatin1Char('x'))});
        live->execute(QStringLiteral("INSERT INTO users (username, password_hash, role) VALUES ('maker', 'hash', 'Admin')"));
        live->execute(QStringLiteral("INSERT INTO email_settings (mode, smtp_server, smtp_username, smtp_password)"
                                     " VALUES ('live', 'smtp.example', 'me', 'secret')"));
        live->set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
    }
    demo->execute(QStringLiteral("INSERT INTO users (username, password_hash, role) VALUES ('demo_maker', 'h', 'Admin')"));
    demo->set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
    // Each key gets a value containing its own name, so a value copied to the wrong key would be
    // noticed.
    for (const QString& key : package_files::branding_setting_keys())
        demo->set_app_setting(key, QString(QStringLiteral("value of ") + key));
    // A title made only of spaces counts as not set: the template is expected to have an empty
    // app_title and not the three spaces.
    demo->set_app_setting(QStringLiteral("app_title"), QStringLiteral("   "));
    // Only the icon is stored in the demo. The template should keep these bytes for it and take
    // the developer logo, which is not stored, from the file in Assets.
    demo->set_branding_blob(QStringLiteral("software_icon"), QByteArray("kept icon"));

    run_build();
    const QString demo_template = publication("bookkeeping_demo_default.db");
    const QString live_template = publication("bookkeeping_live_default.db");
    ASSERT_TRUE(QFileInfo(live_template).isFile()) << ui.transcript().toStdString();
    // The values were set in the demo but are read from the live template. This shows that the
    // build carries the branding across to the live database too.
    for (const QString& key : package_files::branding_setting_keys()) {
        const QString expected = key == QLatin1String("app_title") ? QString() : QStringLiteral("value of ") + key;
        EXPECT_EQ(setting_of(live_template, key), expected) << key.toStdString();
    }
    // The template is opened for reading only, so that looking at it cannot change the file whose
    // raw bytes are examined below.
    SqliteConnection connection(demo_template, SqliteConnection::OpenMode::ReadOnly);
    // A missing row gives an empty result through the chained value() calls, so an absent asset
    // fails the comparison instead of stopping the test.
    const auto blob = [&](const char* key) {
        return connection.query(QStringLiteral("SELECT blob_data FROM branding_assets WHERE asset_key = ?"), {QString::fromLatin1(key)})
            .value(0)
            .value(QStringLiteral("blob_data"))
            .toByteArray();
    };
    EXPECT_EQ(blob("software_icon"), QByteArray("kept icon"));
    QFile developer_logo(project.file("Assets/developer_logo.png"));
    ASSERT_TRUE(developer_logo.open(QIODevice::ReadOnly));
    EXPECT_EQ(blob("developer_logo"), developer_logo.readAll());
    // Both templates get the same checks because each source had an account and a login switched
    // on. The mail settings were put in the live database alone.
    for (const QString& path : {demo_template, live_template}) {
        EXPECT_EQ(count_rows(path, QStringLiteral("users")), 0) << path.toStdString();
        EXPECT_EQ(count_rows(path, QStringLiteral("user_permissions")), 0);
        EXPECT_EQ(count_rows(path, QStringLiteral("email_settings")), 0);
        EXPECT_EQ(setting_of(path, QStringLiteral("login_enabled")), QStringLiteral("0"));
        // Deleting a row in SQLite can leave its bytes in unused pages, where a query does not
        // show them. The raw file is searched for that reason, in addition to the row counts
        // above.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("secret")) << "a deleted mail password stays in the file";
    }
}

TEST_F(ProgramBuildTest, ASettingCannotMakeTheBuildCopyAFileThatIsNoPicture)
{
    make_sized_database(live_path(), 450000);
    // The setting names a real file of the project, so it is the kind of file, and not a missing
    // path, that has to keep it out of the publication folder.
    demo->set_app_setting(QStringLiteral("software_icon_path"), project.file("src/main.cpp"));
    // The second setting names a real picture, which must arrive. Without it the test would also
    // pass if the build copied no files at all.
    write_file(project.file("logo.png"), testing_support::png_bytes(8, 8));
    demo->set_app_setting(QStringLiteral("developer_logo_path"), project.file("logo.png"));
    run_build();
    EXPECT_FALSE(QFileInfo::exists(publication("main.cpp")));
    EXPECT_TRUE(QFileInfo(publication("logo.png")).isFile());
}

// The build writes into the publication folder and its output folder, never elsewhere in the
// source tree: the next source archive would carry what it left there.
TEST_F(ProgramBuildTest, TheBuildLeavesTheSourceTreeAsItWasButThePublicationFolder)
{
    make_sized_database(live_path(), 450000);
    // The pictures lie outside the project, so any copy found in the source tree was put there by
    // the build. Each is named after its setting, which makes both copies recognisable at the end.
    QTemporaryDir pictures;
    for (const char* key : {"software_icon_path", "developer_logo_path"}) {
        const QString picture = QDir(pictures.path()).filePath(QLatin1String(key) + QStringLiteral(".png"));
        write_file(picture, testing_support::png_bytes(8, 8));
        demo->set_app_setting(QLatin1String(key), picture);
    }
    // Lists the files by relative path, hidden ones included, and leaves out the publication
    // folder, where the build is allowed to write. The list is sorted because the directory walk
    // promises no order. It compares names and not contents.
    const auto tree = [this] {
        QStringList files;
        QDirIterator walk(project.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString relative = QDir(project.path()).relativeFilePath(walk.next());
            if (!relative.startsWith(QLatin1String("publication/")))
                files << relative;
        }
        files.sort();
        return files;
    };
    // Taken after the databases and pictures have been prepared, so that only what the build
    // itself adds or removes can make a difference.
    const QStringList before = tree();
    run_build();
    ASSERT_EQ(packager->runs.size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(tree(), before);
    EXPECT_TRUE(QFileInfo(publication("software_icon_path.png")).isFile());
    EXPECT_TRUE(QFileInfo(publication("developer_logo_path.png")).isFile());
}

TEST_F(ProgramBuildTest, TheCompletionSaysWhatThePackagerDid)
{
    make_sized_database(live_path(), 450000);
    // The script ends with exit code 0 but writes no program. Success must therefore depend on the
    // file being there as well as on the code, and the message ends with the packager's output as
    // a hint.
    packager->behaviour = QStringLiteral("nowrite");
    run_build();
    EXPECT_TRUE(ui.saw(Kind::Warning, "Build Completed", "Build process completed, but EXE file not found"))
        << ui.transcript().toStdString();
    EXPECT_TRUE(ui.calls().last().text.endsWith(QStringLiteral("nothing was made\n")));

    ui.clear();
    // This time the script writes to the error stream and ends with code 3, and the message must
    // show that error text.
    packager->behaviour = QStringLiteral("fail");
    run_build();
    EXPECT_TRUE(ui.saw(Kind::Critical, "Build Failed", "Failed to build EXE file:\n\ncompiler exploded"));

    // The negative codes are not exit codes of the packager: -1 stands for a time-out and -2 for a
    // packager that could not be started. With code 3 and no error text, the message falls back to
    // the ordinary output, "out only".
    struct Case {
        int code;
        const char* title;
        const char* text;
    };
    for (const Case& c : {Case{-1, "Build Timeout", "Build process timed out after 30 minutes."},
                          Case{-2, "Build Failed", "Failed to build EXE file:\n\ncould not start"},
                          Case{3, "Build Failed", "Failed to build EXE file:\n\nout only"}}) {
        const UserMessage message =
            program_build::failed_build_message(c.code, QStringLiteral("out only"), c.code == -2 ? "could not start" : "");
        EXPECT_EQ(message.title, QString::fromLatin1(c.title));
        EXPECT_TRUE(message.text.startsWith(QString::fromUtf8(c.text))) << message.text.toStdString();
    }
}

TEST_F(ProgramBuildTest, ATimeOutEndsThePackagerAndWhatItStarted)
{
    make_sized_database(live_path(), 450000);
    const QString pid_file = QDir(tools.path()).filePath(QStringLiteral("child.pid"));
    // The path travels inside the behaviour argument. The script cuts off "hang:" and writes the
    // process id of its sleeping child to what remains.
    packager->behaviour = QStringLiteral("hang:") + pid_file;
    // Short enough to keep the test quick, yet long enough for the script to start its child and
    // write the process id before the limit ends it.
    page->publication_tab().build_timeout_ms = 1500;
    run_build();
    EXPECT_TRUE(ui.saw(Kind::Critical, "Build Timeout")) << ui.transcript().toStdString();
    QFile file(pid_file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t child = static_cast<pid_t>(file.readAll().trimmed().toLongLong());
    // An empty or unreadable number converts to 0, which is not the id of a child process, so the
    // test must not go on with it.
    ASSERT_GT(child, 0);
    // Killed with its group. A signal is delivered when the process next runs, so on a busy
    // machine it may still be dying: wait for its end (a pidfd becomes readable then), a few
    // seconds at most, far less than the 600 s it would otherwise live.
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    // No handle can be had for a process that is already gone, and ESRCH says exactly that, so
    // this is a pass. Any other error means that the state of the child is unknown, and the check
    // fails.
    if (handle < 0) {
        EXPECT_EQ(errno, ESRCH) << "the child is neither ended nor reachable";
        return;
    }
    // poll() returns 1 as soon as the child has ended and 0 if it is still alive after 10000 ms.
    // The handle is closed before the check, so it is released in either case.
    pollfd ended{handle, POLLIN, 0};
    const int ready = ::poll(&ended, 1, 10000);
    ::close(handle);
    EXPECT_EQ(ready, 1) << "the child outlived the time-out";
}

TEST_F(PublicationTabTest, AFailedSaveNamesTheSettingAndIsNotReportedAsSaved)
{
    auto demo = open_demo();
    DeveloperPage page(demo, nullptr);
    // The trigger makes the database refuse one single setting and accept the others. It is
    // created after the page, so that anything the page writes while it is being built is not
    // affected.
    demo->execute(QStringLiteral("CREATE TRIGGER refuse_switch BEFORE INSERT ON app_settings"
                                 " WHEN NEW.setting_key = 'settings_hide_email_settings_in_demo_exe'"
                                 " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    page.system_info_tab().save_exe_settings();
    EXPECT_TRUE(ui.saw(Kind::Warning, "Error", "Failed to save EXE settings:\n")) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.calls().last().text.contains(QStringLiteral("settings_hide_email_settings_in_demo_exe")));
    EXPECT_FALSE(ui.saw(Kind::Information, "Settings Saved"));
    // The setting for the company switch was not refused, yet it must be absent. The switches are
    // saved as a group, and a failure with one leaves none of the change behind.
    EXPECT_TRUE(demo->get_app_setting(QStringLiteral("settings_hide_company_settings_in_demo_exe")).isEmpty());
}

TEST_F(ProgramBuildTest, WithoutBuildToolsTheBuildOffersToInstallThemAndStopsWhenThatFails)
{
    // Inherits the recording of runs from the fake packager and changes just the two answers: the
    // tools are absent and installing them fails with a message that can be recognised.
    struct MissingTools : FakePackager {
        using FakePackager::FakePackager;
        bool available() override { return false; }
        InstallResult install(int) override { return {InstallOutcome::Failed, QStringLiteral("sudo: a password is required")}; }
    };
    MissingTools missing(tools.path());
    // Takes the place of the fixture's packager until the end of this test. It is declared after
    // the object it refers to, so it is gone before that object is destroyed.
    const PackagerScope missing_scope(missing);
    // The first attempt declines the offer and ends there. The second accepts it, and the failed
    // installation must end the build with the installer's own message.
    ui.answer_no();
    page->publication_tab().build_exe_file();
    ui.answer_yes();
    page->publication_tab().build_exe_file();
    EXPECT_TRUE(ui.saw(Kind::Critical, "Installation Failed", "sudo: a password is required")) << ui.transcript().toStdString();
    // Covers both attempts: neither the declined offer nor the failed installation may lead to a
    // packager command.
    EXPECT_TRUE(missing.runs.isEmpty());
}

TEST_F(ProgramBuildTest, APortableBuildOffersTheProgramArchiveWhenItEnds)
{
    make_sized_database(live_path(), 450000);
    // Build it? The checklist, the confirmation, the live books, then the archive's question and
    // its folder.
    ui.answer_yes().answer_yes().answer_yes().answer_yes().answer_yes().choose_folder(output.path());
    page->publication_tab().generate_portable_exe_with_dbs_zip();
    // The thread is used on the next line, so a build that stopped early must end the test here,
    // with the transcript showing which question it stopped at.
    ASSERT_TRUE(page->publication_tab()._build_thread) << ui.transcript().toStdString();
    page->publication_tab()._build_thread->wait();
    // The completion runs in here, and with it the question about the archive and the choice of
    // its folder. The answers left in the queue are used at this point and not during the call
    // above.
    QCoreApplication::processEvents();
    // No folder was asked for before the build: a portable build puts the program in the project's
    // dist folder. The chosen folder is used for the archive alone.
    EXPECT_EQ(packager->runs.value(0).output_dir, project.file("dist"));
    EXPECT_TRUE(ui.saw(Kind::Question, "Create Portable ZIP")) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.saw(Kind::Information, "Portable Package Created", "Portable EXE + DBs ZIP created!"))
        << ui.transcript().toStdString();
    // The time in the name is the fixture's fixed clock, 14 December 2026 at 21:30:05.
    EXPECT_TRUE(QFileInfo(QDir(output.path()).filePath("Corvella_Portable_20261214_213005.zip")).isFile());
}

TEST_F(ProgramBuildTest, AnInstallerBuildHandsTheProgramFolderToTheInstaller)
{
    make_sized_database(live_path(), 450000);
    // A shell script takes the place of the installer compiler. It writes CorvellaApp_Setup.exe
    // into the folder it is run from, which is enough for the steps that follow to find a result.
    const QString compiler = QDir(tools.path()).filePath(QStringLiteral("ISCC.exe"));
    write_script(compiler, "#!/bin/sh\necho setup > CorvellaApp_Setup.exe\n");
    // The backend must be set before the build is started, so that the page uses the script in the
    // tools folder and not a compiler installed on the machine.
    page->publication_tab().installer_backend = std::make_unique<installer::InnoSetupInstaller>(compiler);
    ui.answer_yes().choose_folder(output.path()).answer_yes().answer_yes();
    page->publication_tab().build_windows_installer();
    ASSERT_TRUE(page->publication_tab()._build_thread) << ui.transcript().toStdString();
    page->publication_tab()._build_thread->wait();
    QCoreApplication::processEvents();
    // The installer needs the program as a folder, so the packager must be asked for that layout.
    // The fake script then sees --onedir and writes CorvellaApp/CorvellaApp.exe.
    EXPECT_TRUE(packager->runs.value(0).one_folder);
    EXPECT_TRUE(ui.saw(Kind::Information, "Installer Built Successfully", "ZIP created: Corvella_Setup_20261214_213005.zip"))
        << ui.transcript().toStdString();
    // The program folder was only an input for the installer, so it must be gone from the output
    // folder once the installer has been packed.
    EXPECT_FALSE(QFileInfo::exists(QDir(output.path()).filePath(QStringLiteral("CorvellaApp"))));

    // Without the tool nothing is built.
    ui.clear();
    packager->runs.clear();
    // The backend still points to this path, so removing the file is enough to make the tool
    // missing. No answers are queued for the next call, since the build has to stop before its
    // first question.
    QFile::remove(compiler);
    page->publication_tab().build_windows_installer();
    EXPECT_TRUE(ui.saw(Kind::Critical, "Inno Setup Not Found", "Inno Setup 6 is required"));
    EXPECT_TRUE(packager->runs.isEmpty());
}
