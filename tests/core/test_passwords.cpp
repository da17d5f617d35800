#include "core/passwords.h"
#include "installation/installation_settings.h"
#include "support/user_fixtures.h"

#include <QSet>

#include <gtest/gtest.h>

using testing_support::legacy_hash;

TEST(PasswordsTest, NewHashesAreSaltedArgon2idWithTheInteractiveLimits)
{
    const QString first = passwords::hash_password(QStringLiteral("correct horse"));
    const QString second = passwords::hash_password(QStringLiteral("correct horse"));
    // Memory in KiB (64 MiB) and two passes: libsodium's interactive limits.
    EXPECT_TRUE(first.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$"))) << first.toStdString();
    EXPECT_NE(first, second);
    EXPECT_FALSE(passwords::is_legacy_hash(first));

    EXPECT_TRUE(passwords::verify_password(QStringLiteral("correct horse"), first).matches);
    EXPECT_FALSE(passwords::verify_password(QStringLiteral("correct horse"), first).needs_rehash);
    EXPECT_FALSE(passwords::verify_password(QStringLiteral("Correct horse"), first).matches);
    EXPECT_FALSE(passwords::verify_password(QStringLiteral("correct horse "), first).matches);
}

TEST(PasswordsTest, StoredFormsVerifyOnlyTheirOwnPassword)
{
    const QString unicode = QStringLiteral("pässwörd £5");
    const struct {
        const char* name;
        QString typed;
        QString stored;
        bool matches;
        bool needs_rehash;
    } cases[] = {
        // The unsalted SHA-256 of older databases: UTF-8 bytes, lowercase hexadecimal.
        {"legacy, right password", QStringLiteral("secret"), legacy_hash(QStringLiteral("secret")), true, true},
        {"legacy, UTF-8 password", unicode, legacy_hash(unicode), true, true},
        {"legacy, wrong password", QStringLiteral("Secret"), legacy_hash(QStringLiteral("secret")), false, false},
        {"legacy digest in capitals", QStringLiteral("secret"), legacy_hash(QStringLiteral("secret")).toUpper(), false,
         false},
        {"legacy digest cut short", QStringLiteral("secret"), legacy_hash(QStringLiteral("secret")).left(63), false,
         false},
        {"nothing stored", QStringLiteral("secret"), QString(), false, false},
        {"empty password against nothing", QString(), QString(), false, false},
        {"plain text stored", QStringLiteral("secret"), QStringLiteral("secret"), false, false},
        {"broken argon2 string", QStringLiteral("secret"), QStringLiteral("$argon2id$v=19$broken"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const passwords::Verification result = passwords::verify_password(c.typed, c.stored);
        EXPECT_EQ(result.matches, c.matches);
        EXPECT_EQ(result.needs_rehash, c.needs_rehash);
    }
}

TEST(PasswordsTest, RandomPasswordsAreLongAndNeverRepeat)
{
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString password = passwords::random_password();
        EXPECT_GE(password.size(), 40);
        seen.insert(password);
    }
    EXPECT_EQ(seen.size(), 20);
}

TEST(InstallationSettingsTest, ReadsKeyValueLinesOfTheConfigurationFolder)
{
    testing_support::ScopedConfigHome config;
    EXPECT_TRUE(installation_settings::settings_file_path().endsWith(QStringLiteral("/Corvella/corvella.conf")));
    EXPECT_EQ(installation_settings::read_setting(installation_settings::initial_admin_password_key), QString());

    config.write_installation_settings("# Set up by the installer\n"
                                       "\n"
                                       "other = 1\n"
                                       "no equals sign here\n"
                                       "  initial_admin_password =  s3cr=t £  \r\n"
                                       "initial_admin_password = second\n");
    // The first line of the key wins; an equals sign inside the value stays.
    EXPECT_EQ(installation_settings::read_setting(QStringLiteral("initial_admin_password")),
              QStringLiteral("s3cr=t £"));
    EXPECT_EQ(installation_settings::read_setting(QStringLiteral("other")), QStringLiteral("1"));
    EXPECT_EQ(installation_settings::read_setting(QStringLiteral("missing")), QString());
}
