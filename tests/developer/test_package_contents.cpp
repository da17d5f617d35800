// What the packages carry: each package kind built through the packager's seam (the project's
// packaging script staging a stand-in program), for each live choice, with the makers' own live
// books and habits in their data folder.
#include "core/app_clock.h"
#include "developer/publishing_fixtures.h"
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "installation/demo_database_settings.h"
#include "installation/zip_archive.h"
#include "services/developer/build_thread.h"
#include "services/developer/installer.h"
#include "services/developer/package_files.h"
#include "services/developer/packager.h"
#include "services/developer/publication_settings.h"
#include "storage/database.h"
#include "support/developer_page_driver.h"
#include "support/fixtures.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/developer/developer_page.h"
#include "windows/developer/publication_tab.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace publishing_testing;
using testing_support::drive;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

const QString kMakersCompany = QStringLiteral("Private Live Books Ltd");
const QString kSavedCompany = QStringLiteral("Saved Live Ltd");
const QString kMakersBackups = QStringLiteral("/home/maker/corvella-backups");
const QString kMakersLastBackup = QStringLiteral("2026-12-15 07:09:02");

// Settings of the makers' machine and habits that no template may carry.
const QStringList kMakersSettings = {"last_backup_time", "backup_location", "auto_backup_enabled",
                                     "default_startup_mode", "exe_publication_demo_choice",
                                     "exe_publication_live_choice", "package_maintainer",
                                     "dashboard_card_visibility", "user_guide_content", "demo_data_start_date"};

// The project's packaging script, staging a shell script in place of a built program.
class StandInPackager : public Packager {
public:
    StandInPackager(const QString& script, const QString& folder)
        : script_(script), stand_in_(QDir(folder).filePath(QStringLiteral("stand_in")))
    {
        write_script(stand_in_, "#!/bin/sh\necho stand-in\n");
    }
    bool available() override { return true; }
    InstallResult install(int) override { return {InstallOutcome::Installed, QString()}; }
    QStringList command(const PackagerInputs& inputs) override
    {
        ++runs;
        return QStringList{QStringLiteral("/bin/sh"), script_} + package_script_arguments(inputs)
               + QStringList{QStringLiteral("--prebuilt"), stand_in_};
    }

    int runs = 0;

private:
    QString script_;
    QString stand_in_;
};

QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The makers' accounts, mail and pictures, as the branding tab and the admin and settings pages
// leave them in a database: absolute paths into the makers' home, two users with passwords and
// rights, login on, and a mail account with its password.
void add_makers_accounts_and_pictures(DatabaseService& db, const QString& makers_home, const QString& mode)
{
    const QDir home(makers_home);
    db.set_app_setting(QStringLiteral("software_icon_path"), home.filePath(QStringLiteral("Corvella/icons/software_icon.png")));
    db.set_app_setting(QStringLiteral("developer_logo_path"), home.filePath(QStringLiteral("Corvella/logos/developer_logo.png")));
    db.set_app_setting(QStringLiteral("app_icon_path"), home.filePath(QStringLiteral("Corvella/icons/app_icon.ico")));
    db.execute(QStringLiteral("UPDATE company_settings SET logo_path = ?"), {home.filePath(QStringLiteral("Pictures/company.png"))});
    for (const char* user : {"maker", "partner"}) {
        db.execute(QStringLiteral("INSERT INTO users (username, password_hash, role) VALUES (?, ?, 'Admin')"),
                   {QString::fromLatin1(user), QString(QStringLiteral("$argon2id$makers-hash-of-") + QString::fromLatin1(user))});
        db.execute(QStringLiteral("INSERT INTO user_permissions (user_id, feature_name) VALUES (?, 'sales')"),
                   {db.query(QStringLiteral("SELECT id FROM users WHERE username = ?"), {QString::fromLatin1(user)})
                        .first()
                        .value(QStringLiteral("id"))});
    }
    db.execute(QStringLiteral("INSERT OR REPLACE INTO email_settings (mode, smtp_server, smtp_username, smtp_password)"
                              " VALUES (?, 'smtp.makers.example', 'maker', 'makers-smtp-secret')"),
               {mode});
    db.set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
}

QByteArray branding_blob(const QString& path, const QString& key)
{
    SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
    const Records rows =
        connection.query(QStringLiteral("SELECT blob_data FROM branding_assets WHERE asset_key = ?"), {key});
    return rows.isEmpty() ? QByteArray() : rows.first().value(QStringLiteral("blob_data")).toByteArray();
}

// Nothing of the makers' machine in a template: no path into their home (the pictures are named
// only, as the package carries them beside the program), no user, right or mail row, and no id
// counter that still counts them.
void expect_nothing_of_the_makers_machine(const QString& path, const QString& makers_home)
{
    SCOPED_TRACE(path.toStdString());
    const QByteArray bytes = bytes_of(path);
    EXPECT_FALSE(bytes.contains(makers_home.toUtf8()));
    for (const char* secret : {"makers-smtp-secret", "makers-hash-of-", "smtp.makers.example"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    EXPECT_EQ(setting_of(path, QStringLiteral("software_icon_path")), QStringLiteral("software_icon.png"));
    EXPECT_EQ(setting_of(path, QStringLiteral("developer_logo_path")), QStringLiteral("developer_logo.png"));
    EXPECT_EQ(setting_of(path, QStringLiteral("app_icon_path")), QStringLiteral("app_icon.ico"));
    SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
    for (const char* table : {"users", "user_permissions", "email_settings"}) {
        const bool present = !connection.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"),
                                               {QString::fromLatin1(table)}).isEmpty();
        if (present)
            EXPECT_EQ(count_rows(path, QString::fromLatin1(table)), 0) << table;
    }
    // A new live book has no company logo; a copied one names its picture only.
    for (const Record& logo : connection.query(QStringLiteral("SELECT logo_path FROM company_settings"))) {
        const QString logo_path = logo.value(QStringLiteral("logo_path")).toString();
        EXPECT_TRUE(logo_path.isEmpty() || logo_path == QLatin1String("company.png")) << logo_path.toStdString();
    }
    const bool counters = !connection.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'")).isEmpty();
    for (const Record& sequence : counters ? connection.query(QStringLiteral("SELECT name, seq FROM sqlite_sequence")) : Records()) {
        const QString table = sequence.value(QStringLiteral("name")).toString();
        EXPECT_FALSE(table == QLatin1String("users") || table == QLatin1String("user_permissions")
                     || table == QLatin1String("email_settings"))
            << table.toStdString() << " still counts " << sequence.value(QStringLiteral("seq")).toLongLong();
        if (table == QLatin1String("app_settings")) {
            EXPECT_EQ(sequence.value(QStringLiteral("seq")).toLongLong(),
                      connection.query(QStringLiteral("SELECT MAX(id) AS n FROM app_settings")).first().value("n").toLongLong());
        }
    }
}

class PackageContentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_clock::set_now_function([] { return QDateTime(QDate(2026, 12, 14), QTime(21, 30, 5)); });
        make_makers_books();
        packager = std::make_unique<StandInPackager>(package_script, tools.path());
        scope = std::make_unique<PackagerScope>(*packager);
        page = std::make_unique<DeveloperPage>(demo, nullptr);
        page->load_exe_settings();
        page->publication_tab().installer_backend = std::make_unique<installer::DebianInstaller>();
        page->publication_tab().build_timeout_ms = 60000;
        publication::store_setting(*demo, publication::kMaintainerKey,
                                   QStringLiteral("Quillon Brevan <packages@quillon.example>"));
    }
    void TearDown() override { app_clock::set_now_function({}); }

    // The demo books in use, the makers' live books with their journals, a saved default live
    // dataset, and the settings a maker's machine gathers.
    void make_makers_books()
    {
        demo = open_mode_database(QFileInfo(_get_demo_db_path()).fileName(), QFileInfo(_get_demo_db_path()).absolutePath());
        demo->execute(QStringLiteral("UPDATE company_settings SET business_name = 'Demo Books Ltd'"));
        demo->set_app_setting(QStringLiteral("software_name"), QStringLiteral("Corvella Books"));
        demo->set_app_setting(QStringLiteral("last_backup_time"), kMakersLastBackup);
        demo->set_app_setting(QStringLiteral("backup_location"), kMakersBackups);
        demo->set_app_setting(QStringLiteral("default_startup_mode"), QStringLiteral("live"));
        demo->set_app_setting(QStringLiteral("dashboard_card_visibility"), QStringLiteral("{\"bank\":false}"));
        demo->set_app_setting(QStringLiteral("demo_data_start_date"), QStringLiteral("2025-01-01"));
        demo->set_app_setting(QStringLiteral("invoice_footer_text"), QStringLiteral("Thank you for your business"));
        write_file(makers_home.filePath(QStringLiteral("Corvella/icons/software_icon.png")), makers_icon);
        write_file(makers_home.filePath(QStringLiteral("Corvella/logos/developer_logo.png")), testing_support::png_bytes(6, 3));
        write_file(makers_home.filePath(QStringLiteral("Corvella/icons/app_icon.ico")), testing_support::png_bytes(4, 4));
        add_makers_accounts_and_pictures(*demo, makers_home.path(), QStringLiteral("demo"));

        auto live = open_mode_database(QFileInfo(_get_live_db_path()).fileName(), QFileInfo(_get_live_db_path()).absolutePath());
        live->execute(QStringLiteral("UPDATE company_settings SET business_name = ?, company_email = 'owner@private.example'"),
                      {kMakersCompany});
        for (int i = 1; i <= 3; ++i)
            live->execute(QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description) VALUES "
                                         "('2026-11-0%1', 'MJ-%1', 'Makers journal')")
                              .arg(i));
        live->set_app_setting(QStringLiteral("last_backup_time"), kMakersLastBackup);
        live->set_app_setting(QStringLiteral("backup_location"), kMakersBackups);
        live->set_app_setting(QStringLiteral("ballast"), QString(420000, QLatin1Char('x')));
        add_makers_accounts_and_pictures(*live, makers_home.path(), QStringLiteral("live"));
        live.reset();
        make_sized_database(QDir(get_product_root_dir()).filePath(package_files::kLiveTemplate), 450000, kSavedCompany);
    }

    void choose_live(const char* choice)
    {
        drive(page->publication_tab()).exe_live_source_combo()->setCurrentIndex(drive(page->publication_tab()).exe_live_source_combo()->findData(QString::fromLatin1(choice)));
        ASSERT_EQ(publication::saved_live_choice(*demo), QString::fromLatin1(choice));
    }

    void finish_packaging()
    {
        ASSERT_TRUE(page->publication_tab()._build_thread) << ui.transcript().toStdString();
        page->publication_tab()._build_thread->wait();
        QCoreApplication::processEvents();
    }

    // The Debian package, unpacked: its program folder.
    QString build_deb(const QString& folder, bool copies_books)
    {
        ui.answer_yes().choose_folder(folder).answer_yes();
        if (copies_books)
            ui.answer_yes();
        page->publication_tab().build_windows_installer();
        finish_packaging();
        const QStringList debs = QDir(folder).entryList({QStringLiteral("*.deb")});
        if (debs.size() != 1)
            return QString();
        const QString unpacked = QDir(folder).filePath(QStringLiteral("unpacked"));
        run_tool(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), QDir(folder).filePath(debs.first()), unpacked});
        return QDir(unpacked).filePath(QStringLiteral("opt/corvella"));
    }

    // The portable program archive after a portable build, unzipped.
    QString build_portable(const QString& folder, bool copies_books)
    {
        QDir(project.file(QStringLiteral("dist"))).removeRecursively();
        ui.answer_yes().answer_yes().answer_yes();
        if (copies_books)
            ui.answer_yes();
        ui.answer_yes().choose_folder(folder);
        page->publication_tab().generate_portable_exe_with_dbs_zip();
        finish_packaging();
        const QStringList zips = QDir(folder).entryList({QStringLiteral("*.zip")});
        if (zips.size() != 1)
            return QString();
        const QString unzipped = QDir(folder).filePath(QStringLiteral("unzipped"));
        run_tool(QStringLiteral("unzip"), {QStringLiteral("-q"), QDir(folder).filePath(zips.first()), QStringLiteral("-d"), unzipped});
        return unzipped;
    }

    QString build_macos(const QString& folder, bool copies_books)
    {
        ui.choose_folder(folder).answer_yes();
        if (copies_books)
            ui.answer_yes();
        page->publication_tab().generate_macos_github_folder();
        const QStringList made = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return made.size() == 1 ? QDir(folder).filePath(made.first()) : QString();
    }

    ScopedDataHome home;
    // The makers' home folder, where the branding tab keeps its copies of the pictures.
    QTemporaryDir makers_home;
    const QByteArray makers_icon = testing_support::png_bytes(5, 7);
    // Taken before the project folder below stands in for the source tree.
    const QString package_script = QDir(get_source_root()).filePath(QStringLiteral("scripts/package.sh"));
    ProjectFolder project;
    QTemporaryDir tools;
    QTemporaryDir output;
    ScriptedUserInteraction ui;
    std::shared_ptr<DatabaseService> demo;
    std::unique_ptr<StandInPackager> packager;
    std::unique_ptr<PackagerScope> scope;
    std::unique_ptr<DeveloperPage> page;
};

}  // namespace

TEST_F(PackageContentsTest, EachPackageCarriesTheLiveBooksItsChoiceNamesAndNoneOfTheMakersSettings)
{
    struct Case {
        const char* choice;
        QString company;  // of the live template
        qint64 journals;
    };
    const Case cases[] = {{"none", QStringLiteral("My Company"), 0},
                          {"current", kMakersCompany, 3},
                          {"default", kSavedCompany, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        choose_live(c.choice);
        const bool copies = QString::fromLatin1(c.choice) != QLatin1String("none");
        const QDir out(output.path());
        ASSERT_TRUE(out.mkpath(QString::fromLatin1(c.choice)));
        const QDir folder(out.filePath(QString::fromLatin1(c.choice)));
        ui.clear();

        struct Package {
            const char* kind;
            QString live;
            QString demo;
        };
        QVector<Package> packages;
        ASSERT_TRUE(folder.mkpath(QStringLiteral("deb")) && folder.mkpath(QStringLiteral("zip")) && folder.mkpath(QStringLiteral("mac")));
        const QString deb = build_deb(folder.filePath(QStringLiteral("deb")), copies);
        ASSERT_FALSE(deb.isEmpty()) << ui.transcript().toStdString();
        // The picture a path of the makers' names goes with the program, by its name.
        EXPECT_EQ(bytes_of(QDir(deb).filePath(QStringLiteral("software_icon.png"))), makers_icon);
        EXPECT_EQ(branding_blob(QDir(deb).filePath(package_files::kDemoTemplate), QStringLiteral("software_icon")), makers_icon);
        packages.append({"deb", QDir(deb).filePath(package_files::kLiveTemplate), QDir(deb).filePath(package_files::kDemoTemplate)});
        const QString zip = build_portable(folder.filePath(QStringLiteral("zip")), copies);
        ASSERT_FALSE(zip.isEmpty()) << ui.transcript().toStdString();
        packages.append({"portable", QDir(zip).filePath(package_files::kLiveTemplate), QDir(zip).filePath(package_files::kDemoTemplate)});
        const QString mac = build_macos(folder.filePath(QStringLiteral("mac")), copies);
        ASSERT_FALSE(mac.isEmpty()) << ui.transcript().toStdString();
        packages.append({"macos", QDir(mac).filePath(package_files::kLiveTemplate),
                         QDir(mac).filePath(QStringLiteral("bookkeeping_demo_packaged.db"))});

        // A copy of books goes out only after a question naming their company, once a package.
        const QVector<ScriptedUserInteraction::Call> questions = ui.calls_of(Kind::Question);
        int asked = 0;
        for (const auto& call : questions) {
            if (call.title != package_files::live_template_question_title())
                continue;
            ++asked;
            EXPECT_TRUE(call.text.contains(QStringLiteral("Company: ") + c.company)) << call.text.toStdString();
            EXPECT_EQ(call.default_answer, UserInteraction::Answer::No);
        }
        EXPECT_EQ(asked, copies ? 3 : 0) << ui.transcript().toStdString();
        EXPECT_EQ(ui.unused_answers(), 0) << ui.transcript().toStdString();

        for (const Package& package : packages) {
            SCOPED_TRACE(package.kind);
            ASSERT_TRUE(QFileInfo(package.live).isFile());
            ASSERT_TRUE(QFileInfo(package.demo).isFile());
            EXPECT_EQ(company_of(package.live), c.company);
            if (c.journals >= 0) {
                EXPECT_EQ(count_rows(package.live, QStringLiteral("journal_entries")), c.journals);
            }
            EXPECT_EQ(company_of(package.demo), QStringLiteral("Demo Books Ltd"));
            for (const QString& path : {package.live, package.demo}) {
                for (const QString& key : kMakersSettings)
                    EXPECT_EQ(setting_of(path, key), QString()) << key.toStdString() << " in " << path.toStdString();
                EXPECT_EQ(setting_of(path, QStringLiteral("software_name")), QStringLiteral("Corvella Books"));
                EXPECT_EQ(setting_of(path, QStringLiteral("login_enabled")), QStringLiteral("0"));
                const QByteArray bytes = bytes_of(path);
                EXPECT_FALSE(bytes.contains(kMakersBackups.toUtf8())) << path.toStdString();
                EXPECT_FALSE(bytes.contains(kMakersLastBackup.toUtf8())) << path.toStdString();
                if (!copies) {
                    EXPECT_FALSE(bytes.contains(kMakersCompany.toUtf8())) << path.toStdString();
                    EXPECT_FALSE(bytes.contains("owner@private.example")) << path.toStdString();
                }
            }
            // The wording of documents belongs to the books and stays.
            EXPECT_EQ(setting_of(package.demo, QStringLiteral("invoice_footer_text")), QStringLiteral("Thank you for your business"));
            for (const QString& path : {package.live, package.demo})
                expect_nothing_of_the_makers_machine(path, makers_home.path());
        }
    }
}

TEST_F(PackageContentsTest, AnsweringNoToTheLiveBooksQuestionPackagesNothing)
{
    choose_live("current");
    const QString folder = output.path();
    // The installer: the checklist, the folder, the confirmation, then No.
    ui.answer_yes().choose_folder(folder).answer_yes().answer_no();
    page->publication_tab().build_windows_installer();
    // The macOS folder: the folder, the confirmation, then No.
    ui.choose_folder(folder).answer_yes().answer_no();
    page->publication_tab().generate_macos_github_folder();
    EXPECT_EQ(packager->runs, 0);
    EXPECT_FALSE(page->publication_tab()._build_thread);
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(project.file(QStringLiteral("publication/bookkeeping_live_default.db"))));

    // A named database that is not there stops before anything is written.
    QFile::remove(_get_live_db_path());
    ui.clear();
    ui.answer_yes().choose_folder(folder).answer_yes();
    page->publication_tab().build_windows_installer();
    EXPECT_TRUE(ui.saw(Kind::Critical, "Cannot Build – No Live DB", "No valid live database (>= 400 KB)"))
        << ui.transcript().toStdString();
    EXPECT_EQ(packager->runs, 0);
}
