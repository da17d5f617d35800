#include "core/passwords.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QStringList>

#include <sodium.h>

namespace passwords {
namespace {

constexpr int kLegacyHashLength = 64;
// What hash_password asks for: the memory in KiB, as the stored string gives it, and passes.
constexpr unsigned long long kMaxMemoryKib = crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
constexpr unsigned long long kMaxPasses = crypto_pwhash_OPSLIMIT_INTERACTIVE;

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

// Reads "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$..." (or "$argon2i$"); false for any
// other shape.
bool read_argon2_costs(const QString& stored, unsigned long long* memory_kib, unsigned long long* passes)
{
    const QStringList fields = stored.split(QLatin1Char('$'));
    // "", algorithm, version, costs, salt, hash.
    if (fields.size() != 6 || !fields.at(0).isEmpty() || !fields.at(2).startsWith(QLatin1String("v=")))
        return false;
    const QStringList costs = fields.at(3).split(QLatin1Char(','));
    if (costs.size() != 3 || !costs.at(0).startsWith(QLatin1String("m=")) ||
        !costs.at(1).startsWith(QLatin1String("t=")) || !costs.at(2).startsWith(QLatin1String("p=")))
        return false;
    bool memory_ok = false;
    bool passes_ok = false;
    *memory_kib = costs.at(0).mid(2).toULongLong(&memory_ok);
    *passes = costs.at(1).mid(2).toULongLong(&passes_ok);
    return memory_ok && passes_ok;
}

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
    // An edited row could ask for gigabytes and hours of work; the program never writes more
    // than its own limits, so anything above them is refused unread.
    unsigned long long memory_kib = 0;
    unsigned long long passes = 0;
    if (!read_argon2_costs(stored_hash, &memory_kib, &passes))
        return result;
    if (memory_kib > kMaxMemoryKib || passes > kMaxPasses) {
        result.refused_cost = true;
        return result;
    }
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

QString no_password_hash()
{
    // Neither stored form (Argon2 string, 64 hexadecimal digits): verify_password never matches it.
    return QStringLiteral("!");
}

}  // namespace passwords
