/*
 * Checks password hashing and the reading of the installation settings. hash_password makes the
 * string to store, and verify_password compares a typed password with a stored string and reports
 * whether it matches, whether it should be hashed anew and whether its cost was refused. The
 * tables feed it current hashes, older SHA-256 digests and damaged or altered strings. The last
 * test writes a settings file into a configuration folder of its own and reads single keys back.
 */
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
    // The same password gives two different strings because each hash has its own random salt, so
    // stored hashes can only be checked through verify_password, not by comparing them.
    EXPECT_NE(first, second);
    EXPECT_FALSE(passwords::is_legacy_hash(first));

    EXPECT_TRUE(passwords::verify_password(QStringLiteral("correct horse"), first).matches);
    // A hash made with the current costs does not ask to be replaced, or every login would store a
    // new one.
    EXPECT_FALSE(passwords::verify_password(QStringLiteral("correct horse"), first).needs_rehash);
    EXPECT_FALSE(passwords::verify_password(QStringLiteral("Correct horse"), first).matches);
    // The typed text is compared as it is: a trailing blank is not trimmed away.
    EXPECT_FALSE(passwords::verify_password(QStringLiteral("correct horse "), first).matches);
}

TEST(PasswordsTest, StoredFormsVerifyOnlyTheirOwnPassword)
{
    const QString unicode = QStringLiteral("pässwörd £5");
    // needs_rehash is true only together with a match: the right password is at hand then, and a
    // new hash can be made from it. The older digest must be exactly 64 lowercase hexadecimal
    // digits, so capitals or 63 digits do not match. An empty stored value matches nothing, not
    // even an empty password.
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

TEST(PasswordsTest, AStoredHashAskingForMoreWorkThanTheProgramsOwnIsRefusedUnread)
{
    // One real hash serves all the cases below. Only its text is altered, so salt and digest stay
    // those of "pw".
    const QString own = passwords::hash_password(QStringLiteral("pw"));
    const QString own_costs = QStringLiteral("m=65536,t=2,p=1");
    // If the costs were written differently, replace() would change nothing and the cases would
    // all test the unaltered hash.
    ASSERT_TRUE(own.contains(own_costs));
    // QString::replace works in place, so a copy is altered and the original stays whole for the
    // next case.
    auto with_costs = [&](const char* costs) { return QString(own).replace(own_costs, QString::fromLatin1(costs)); };
    // The bounds are the program's own costs: 65,536 KiB passes, and 65,537 is already refused.
    // refused_cost is kept apart from a plain mismatch: costs that are smaller, out of order or
    // not numbers fail to match, but with refused_cost false. The argon2i case shows that the
    // bound does not depend on the variant named in the string.
    const struct {
        const char* name;
        QString stored;
        bool matches;
        bool refused_cost;
    } cases[] = {
        {"the program's own costs", own, true, false},
        // Run, these would take about a gigabyte and ten seconds, or hours.
        {"1 GiB of memory", with_costs("m=1048576,t=2,p=1"), false, true},
        {"one more KiB", with_costs("m=65537,t=2,p=1"), false, true},
        {"3,000,000 passes", with_costs("m=65536,t=3000000,p=1"), false, true},
        {"the largest numbers", with_costs("m=4294967295,t=4294967295,p=1"), false, true},
        {"argon2i with a large cost", QString(with_costs("m=1048576,t=2,p=1")).replace("$argon2id$", "$argon2i$"),
         false, true},
        // Smaller costs are still checked by libsodium: the digest no longer fits them.
        {"smaller costs", with_costs("m=8,t=1,p=1"), false, false},
        {"costs in another order", with_costs("t=2,m=65536,p=1"), false, false},
        {"a cost that is not a number", with_costs("m=lots,t=2,p=1"), false, false},
        {"no version field", QString(own).replace("$v=19$", "$"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const passwords::Verification result = passwords::verify_password(QStringLiteral("pw"), c.stored);
        EXPECT_EQ(result.matches, c.matches);
        EXPECT_EQ(result.refused_cost, c.refused_cost);
    }
}

TEST(PasswordsTest, RandomPasswordsAreLongAndNeverRepeat)
{
    // A set keeps equal passwords once, so it holds 20 entries only if all 20 differ.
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
    // Nothing has been written to the folder yet, and the key reads as an empty string rather than
    // as an error.
    EXPECT_EQ(installation_settings::read_setting(installation_settings::initial_admin_password_key), QString());

    // The comment, the empty line and the line without an equals sign are passed over and do not
    // stop the lines after them from being read. Blanks around key and value are dropped, the
    // carriage return of a Windows line end included. The line is split at its first "=", so the
    // value "s3cr=t £" keeps its own.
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
    // A key that no line holds gives an empty string too.
    EXPECT_EQ(installation_settings::read_setting(QStringLiteral("missing")), QString());
}
