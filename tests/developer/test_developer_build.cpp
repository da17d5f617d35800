// The program holds the developer page's code only when built with the developer switch.
#include "windows/main_window.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

TEST(DeveloperBuildTest, TheShippedProgramHoldsNoDeveloperCode)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-C"), QStringLiteral(CORVELLA_PROGRAM)});
    ASSERT_TRUE(nm.waitForFinished(60000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    const bool has_page = QString::fromUtf8(nm.readAllStandardOutput()).contains(QStringLiteral("DeveloperPage::"));
    EXPECT_EQ(has_page, DEVELOPER_MODE_ENABLED);
}
