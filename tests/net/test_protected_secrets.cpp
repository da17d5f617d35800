/*
 * Checks that a stored secret opens only with the key that sealed it. The tests go through protect
 * and reveal, which share a key file under XDG_CONFIG_HOME, so pointing that variable elsewhere
 * lets a test play another user or computer. Sealed text that cannot be opened gives an empty
 * optional, whereas text without the enc1: prefix comes back unchanged.
 */
#include "net/protected_secrets.h"
#include "support/fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Points the configuration folder elsewhere for one test, as another user or computer.
class OtherConfigFolder : public testing_support::ScopedFolderVariable {
public:
    OtherConfigFolder() : ScopedFolderVariable("XDG_CONFIG_HOME") {}
};

}  // namespace

TEST(ProtectedSecrets, RoundTripsAndHidesTheSecret)
{
    for (const QString& secret : {QStringLiteral("app-password-1234"), QString::fromUtf8("pässwörd ✓"),
                                  QStringLiteral("   ")}) {
        const QString stored = protected_secrets::protect(secret);
        EXPECT_TRUE(stored.startsWith(QLatin1String("enc1:"))) << stored.toStdString();
        // The five characters of "enc1:" are cut off before decoding, so the search is made in the
        // raw bytes and not in their Base64 spelling.
        EXPECT_FALSE(QByteArray::fromBase64(stored.mid(5).toLatin1()).contains(secret.toUtf8()));
        EXPECT_TRUE(protected_secrets::is_protected(stored));
        EXPECT_EQ(protected_secrets::reveal(stored), std::optional<QString>(secret));
        EXPECT_NE(protected_secrets::protect(secret), stored) << "a fresh nonce every time";
    }
    EXPECT_EQ(protected_secrets::protect(QString()), QString());
}

TEST(ProtectedSecrets, ANulCharacterIsPartOfTheSecret)
{
    // Explicit lengths keep fromUtf8 from stopping at the first NUL. They count bytes: ä takes
    // two, so "pässw" is 6, and NUL, r, d and NUL make 10.
    for (const QString& secret : {QString::fromUtf8("ab\0cd", 5), QString::fromUtf8("\0", 1),
                                  QString::fromUtf8("pässw\0rd\0", 10)}) {
        const auto revealed = protected_secrets::reveal(protected_secrets::protect(secret));
        ASSERT_TRUE(revealed.has_value());
        EXPECT_EQ(revealed->size(), secret.size());
        EXPECT_EQ(*revealed, secret);
    }
}

TEST(ProtectedSecrets, KeyIsPrivateToTheUser)
{
    protected_secrets::protect(QStringLiteral("x"));
    const QString path = protected_secrets::key_file_path();
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Corvella/")));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
}

TEST(ProtectedSecrets, PlainTextFromOlderDatabasesIsReadAsItIs)
{
    EXPECT_EQ(protected_secrets::reveal(QStringLiteral("old plain password")),
              std::optional<QString>(QStringLiteral("old plain password")));
    EXPECT_FALSE(protected_secrets::is_protected(QStringLiteral("old plain password")));
}

TEST(ProtectedSecrets, ProtectedFormThatCannotBeOpenedHereGivesNothing)
{
    const QString stored = protected_secrets::protect(QStringLiteral("secret"));
    {
        OtherConfigFolder other_computer;
        // Must come before the protect call below, which makes a key in this folder and would turn
        // this case into the next one.
        EXPECT_EQ(protected_secrets::reveal(stored), std::nullopt) << "no key at all";
        protected_secrets::protect(QStringLiteral("makes a key of its own"));
        EXPECT_EQ(protected_secrets::reveal(stored), std::nullopt) << "another key";
    }
    QString tampered = stored;
    // Index 10 lies past the prefix, so only the sealed part changes. Choosing between A and B
    // makes sure the character really differs.
    tampered[10] = tampered[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    for (const QString& broken : {tampered, QStringLiteral("enc1:"), QStringLiteral("enc1:not base64!"),
                                  QStringLiteral("enc1:AAAA")})
        EXPECT_EQ(protected_secrets::reveal(broken), std::nullopt) << broken.toStdString();
    EXPECT_EQ(protected_secrets::reveal(stored), std::optional<QString>(QStringLiteral("secret")));
}
