/*
 * Checks when the notice about kept databases is shown and what it says. The first test pairs a
 * deployment status with a runtime environment, and the second compares the text with the folders
 * of the layout in force. Both build their PackagedLayout first, because the environment and the
 * paths they check come from it.
 */
#include "services/shell/existing_data_notice.h"

#include "support/packaged_layout.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(ExistingDataNotice, OnlyAPortablePackagedCopyThatKeptADatabaseShowsIt)
{
    PortableDeployStatus kept_live;
    kept_live.had_existing_live = true;
    PortableDeployStatus kept_demo;
    kept_demo.had_existing_demo = true;
    // One kept database is enough: a live database newly deployed beside it must not hide the
    // notice.
    kept_demo.deployed_live = true;
    PortableDeployStatus first_run;
    first_run.deployed_demo = true;
    first_run.deployed_live = true;

    const struct {
        const char* name;
        bool packaged;
        bool installed;
        std::optional<PortableDeployStatus> status;
        bool shown;
    } cases[] = {
        {"portable, live kept", true, false, kept_live, true},
        {"portable, demo kept", true, false, kept_demo, true},
        {"portable, first run", true, false, first_run, false},
        {"portable, no status", true, false, std::nullopt, false},
        {"installed, live kept", true, true, kept_live, false},
        {"source tree", false, false, kept_live, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::PackagedLayout layout;
        layout.set_packaged(c.packaged);
        // Listing the layout's own root as an installed prefix makes the copy count as installed;
        // an empty list leaves it portable.
        layout.set_installed_prefixes(c.installed ? QStringList(layout.root()) : QStringList());
        EXPECT_EQ(should_show_existing_data_notice(c.status, RuntimeEnvironment::current()), c.shown);
    }
}

TEST(ExistingDataNotice, NamesThisSystemsDataFolders)
{
    testing_support::PackagedLayout layout;
    const QString text = existing_data_notice_text();
    EXPECT_EQ(existing_data_notice_title(), QStringLiteral("Existing Data Detected"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Existing bookkeeping data was found on this machine.\n\n"
                                               "This portable EXE will reuse your current data in:\n  ")));
    // Matching one unbroken string also fixes the order, live before demo, with nothing between
    // the folders and the assurance.
    EXPECT_TRUE(text.contains(QStringLiteral("\n  ") + QDir::toNativeSeparators(layout.data_dir() + "/Live Data") +
                              QStringLiteral("\n  ") + QDir::toNativeSeparators(layout.data_dir() + "/Demo Data") +
                              QStringLiteral("\n\nNo existing databases have been overwritten.\n\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("%APPDATA%")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("to remove old EXE databases before running this portable version.")));
}
