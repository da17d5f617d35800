#include "core/passwords.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <sodium.h>

namespace passwords {
namespace {

constexpr int kLegacyHashLength = 64;

void ensure_sodium()
{
    if (sodium_init() < 0)
        throw PasswordError("The encryption library could not be initialised.");
}

bool is_lower_hex(const QString& text)
{
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

// The password bytes live in a QByteArray that is wiped when it goes.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text) : bytes_(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(bytes_.data(), static_cast<size_t>(bytes_.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return bytes_.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

}  // namespace

QString hash_password(const QString& password)
{
    ensure_sodium();
    const SecretBytes bytes(password);
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(stored, bytes.data(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw PasswordError("The password could not be hashed (out of memory).");
    return QString::fromLatin1(stored);
}

bool is_legacy_hash(const QString& stored_hash)
{
    return stored_hash.size() == kLegacyHashLength && is_lower_hex(stored_hash);
}

Verification verify_password(const QString& password, const QString& stored_hash)
{
    Verification result;
    ensure_sodium();
    const SecretBytes bytes(password);
    if (is_legacy_hash(stored_hash)) {
        const QByteArray typed = QCryptographicHash::hash(bytes.bytes(), QCryptographicHash::Sha256).toHex();
        const QByteArray stored = stored_hash.toLatin1();
        // Constant time, so the comparison tells nothing about how much of the digest matched.
        result.matches = sodium_memcmp(typed.constData(), stored.constData(), kLegacyHashLength) == 0;
        result.needs_rehash = result.matches;
        return result;
    }
    if (!stored_hash.startsWith(QLatin1String("$argon2")))
        return result;
    const QByteArray stored = stored_hash.toLatin1();
    result.matches = crypto_pwhash_str_verify(stored.constData(), bytes.data(), bytes.size()) == 0;
    return result;
}

QString random_password()
{
    ensure_sodium();
    unsigned char random[32];
    randombytes_buf(random, sizeof random);
    const QByteArray encoded =
        QByteArray(reinterpret_cast<const char*>(random), sizeof random)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    sodium_memzero(random, sizeof random);
    return QString::fromLatin1(encoded);
}

}  // namespace passwords
