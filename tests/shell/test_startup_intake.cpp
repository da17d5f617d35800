#include "core/console.h"
#include "core/durable_files.h"
#include "installation/deployment.h"
#include "installation/incoming_books.h"
#include "services/shell/existing_data_notice.h"
#include "storage/database.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/packaged_layout.h"
#include "support/restricted_access.h"
#include "support/scripted_user_interaction.h"
#include "windows/shell_databases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <utility>

using testing_support::PackagedLayout;
using testing_support::database_label;
using testing_support::make_backup_database;
using testing_support::make_sample_book;
using testing_support::unfinished_copies;

namespace {

QString demo_template(const PackagedLayout& layout)
{
    return layout.exe_dir() + QStringLiteral("/bookkeeping_demo_default.db");
}
QString live_template(const PackagedLayout& layout)
{
    return layout.exe_dir() + QStringLiteral("/bookkeeping_live_default.db");
}
QString original(const PackagedLayout& layout, const QString& name)
{
    return layout.data_dir() + QStringLiteral("/OriginalDBs/") + name;
}

void make_templates(const PackagedLayout& layout)
{
    make_backup_database(demo_template(layout), 60, QStringLiteral("demo template"));
    make_backup_database(live_template(layout), 12, QStringLiteral("live template"), true, kFullLiveTemplateBytes);
}

// Holds the start at its first file put in place (its turn taken, a checked copy staged) until a
// line comes on its standard input.
class PausingFileLayer : public durable_files::FileLayer {
public:
    explicit PausingFileLayer(bool pause) : pause_(pause) {}
    bool sync_file(const QString& path, QString* error) override
    {
        if (std::exchange(pause_, false)) {
            console::print(QStringLiteral("paused at its first file put in place"));
            std::string line;
            std::getline(std::cin, line);
        }
        return FileLayer::sync_file(path, error);
    }

private:
    bool pause_;
};

// A start of a packaged copy in a process of its own, up to the notice of existing data: the
// arguments are the layout's folder and "pause" for one held at its first file put in place. It
// says what it found and did, and every file it refused.
const testing_support::ChildProcessEntry packaged_start("packaged start", [](const QStringList& arguments) {
    RuntimeEnvironment::set_current(testing_support::packaged_environment_at(arguments.value(0)));
    PausingFileLayer layer(arguments.value(1) == QLatin1String("pause"));
    const durable_files::FileLayerScope installed(layer);
    deploy_portable_dbs();
    const PortableDeployStatus status = get_portable_deploy_status().value_or(PortableDeployStatus{});
    console::print(QStringLiteral("deployed demo %1 live %2, existing demo %3 live %4, notice %5")
                       .arg(status.deployed_demo)
                       .arg(status.deployed_live)
                       .arg(status.had_existing_demo)
                       .arg(status.had_existing_live)
                       .arg(should_show_existing_data_notice(status, RuntimeEnvironment::current())));
    for (const RefusedBookFile& refused : take_untold_book_refusals())
        console::print(QStringLiteral("refused ") + refused.source + QStringLiteral(": ") + refused.reason);
    return 0;
});


}  // namespace

// A double click made twice: the second start comes while the first is putting the books in
// place. It waits its turn, finds the books in place and takes them for what the first start put
// there, not for data found from before; neither start refuses a file or loses a copy.
TEST(StartupIntake, TwoStartsAtOnceTakeTurnsAndTheSecondFindsTheBooksInPlace)
{
    const struct {
        const char* name;
        bool demo_deleted_after_a_first_run;
        const char* first_start;
    } cases[] = {
        {"a new machine", false, "deployed demo 1 live 1, existing demo 0 live 0, notice 0"},
        {"the demo database deleted", true, "deployed demo 1 live 0, existing demo 0 live 1, notice 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackagedLayout layout;
        make_templates(layout);
        if (c.demo_deleted_after_a_first_run) {
            deploy_portable_dbs();
            ASSERT_TRUE(QFile::remove(layout.demo_db()));
        }

        QProcess first;
        QString first_output;
        testing_support::start_child_process(first, "packaged start", {layout.root(), QStringLiteral("pause")});
        ASSERT_TRUE(testing_support::wait_for_child_output(first, QStringLiteral("paused"), &first_output))
            << first_output.toStdString();
        QProcess second;
        QString second_output;
        testing_support::start_child_process(second, "packaged start", {layout.root(), QString()});
        const bool second_waited =
            testing_support::wait_for_child_output(second, QStringLiteral("waiting for it to finish"), &second_output);
        first.write("\n");
        first.closeWriteChannel();
        ASSERT_TRUE(testing_support::wait_for_child_end(first));
        ASSERT_TRUE(testing_support::wait_for_child_end(second));
        first_output += QString::fromUtf8(first.readAll());
        second_output += QString::fromUtf8(second.readAll());

        EXPECT_TRUE(second_waited) << second_output.toStdString();
        EXPECT_TRUE(first_output.contains(QString::fromLatin1(c.first_start))) << first_output.toStdString();
        EXPECT_TRUE(second_output.contains(QStringLiteral("deployed demo 0 live 0, existing demo 0 live 0, notice 0")))
            << second_output.toStdString();
        for (const QString& output : {first_output, second_output}) {
            EXPECT_FALSE(output.contains(QStringLiteral("ERROR"))) << output.toStdString();
            EXPECT_FALSE(output.contains(QStringLiteral("refused"))) << output.toStdString();
        }
        EXPECT_EQ(database_label(layout.demo_db()), QStringLiteral("demo template"));
        EXPECT_EQ(database_label(layout.live_db()), QStringLiteral("live template"));
        EXPECT_EQ(database_label(original(layout, QStringLiteral("bookkeeping_demo_default.db"))),
                  QStringLiteral("demo template"));
        EXPECT_TRUE(unfinished_copies(layout.root()).isEmpty()) << unfinished_copies(layout.root()).join(' ').toStdString();
    }
}

// A template beside the program that cannot be read says nothing of the copy kept in OriginalDBs:
// it is named with the reason and passed over, and the box says which file was taken instead.
TEST(StartupIntake, AnUnreadableTemplateGivesWayToTheCopyInOriginalDBsAndTheBoxNamesTheFileTaken)
{
    PackagedLayout layout;
    make_templates(layout);
    deploy_portable_dbs();
    ASSERT_TRUE(QFile::remove(layout.demo_db()));
    make_backup_database(demo_template(layout), 60, QStringLiteral("unreadable template"));
    take_untold_book_refusals();
    testing_support::ConsoleCapture console;

    {
        const testing_support::RestrictedPath unreadable(layout.root(), demo_template(layout), 0000, 0600);
        deploy_portable_dbs();
    }

    const QString kept = original(layout, QStringLiteral("bookkeeping_demo_default.db"));
    EXPECT_TRUE(get_portable_deploy_status().value_or(PortableDeployStatus{}).deployed_demo);
    EXPECT_EQ(database_label(layout.demo_db()), QStringLiteral("demo template"));
    EXPECT_EQ(database_label(demo_template(layout)), QStringLiteral("unreadable template"));
    const QString reason = QStringLiteral("it cannot be read (Permission denied)");
    EXPECT_TRUE(console.contains(QStringLiteral("ERROR: ") + demo_template(layout) + QStringLiteral(" was not used for ") +
                                 layout.demo_db() + QStringLiteral(": ") + reason))
        << console.text().toStdString();

    testing_support::ScriptedUserInteraction ui;
    shell_databases::tell_refused_book_files(nullptr);
    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Demo Book Refused"));
    EXPECT_EQ(ui.calls().first().text,
              demo_template(layout) + QStringLiteral(" was not used for the demo database ") + layout.demo_db() +
                  QStringLiteral(", because ") + reason +
                  QStringLiteral(".\n\nThe file has been left as it is. The demo database took ") + kept +
                  QStringLiteral(" in its place."));
}

// The demo template beside the program carries a trigger, and the deployment takes nothing in its
// place; the opening that follows takes the saved demo book of the data folder. The start tells
// the refusal once its books are open, naming the file that was taken rather than saying that
// none was.
TEST(StartupIntake, ARefusedTemplateIsToldOnceTheBooksAreOpenNamingWhatALaterStepTook)
{
    PackagedLayout layout;
    make_sample_book(demo_template(layout), QStringLiteral("hostile"));
    testing_support::add_trigger(demo_template(layout), QStringLiteral("take_lines"));
    const QString saved = layout.app_data_dir() + QStringLiteral("/Corvella/bookkeeping_demo_default.db");
    make_sample_book(saved, QStringLiteral("saved demo book"));
    take_untold_book_refusals();
    testing_support::ScriptedUserInteraction ui;

    shell_databases::deploy_packaged_databases();
    EXPECT_TRUE(ui.calls().isEmpty()) << ui.transcript().toStdString();
    QString mode = QStringLiteral("demo");
    const std::shared_ptr<DatabaseService> books = shell_databases::open_startup_database(mode, nullptr);

    EXPECT_EQ(database_label(layout.demo_db()), QStringLiteral("saved demo book"));
    QStringList told;
    for (const auto& call : ui.calls())
        if (call.title == QStringLiteral("Demo Book Refused"))
            told << call.text;
    ASSERT_EQ(told.size(), 1) << ui.transcript().toStdString();
    EXPECT_TRUE(told.first().startsWith(demo_template(layout) + QStringLiteral(" was not used for the demo database ")))
        << told.first().toStdString();
    EXPECT_TRUE(told.first().endsWith(QStringLiteral("The demo database took ") + saved + QStringLiteral(" in its place.")))
        << told.first().toStdString();
}
