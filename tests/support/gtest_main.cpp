// The main of every test binary: a QApplication on the offscreen platform and private user
// folders, so no test ever touches the real data or configuration of the machine.
#include <QApplication>
#include <QTemporaryDir>

#include "net/network_policy.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray base = home.path().toUtf8();
    qputenv("HOME", base);
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_CACHE_HOME", base + "/cache");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", base + "/runtime");
        QDir().mkpath(home.path() + QStringLiteral("/runtime"));
        QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    network_policy::set_loopback_only(true);

    QApplication app(argc, argv);
    // A part of a test started in a process of its own runs instead of the tests.
    if (const std::optional<int> code = testing_support::run_child_process_entry(QCoreApplication::arguments().mid(1)))
        return *code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
