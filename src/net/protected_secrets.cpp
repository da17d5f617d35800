/*
 * Seals secrets with libsodium's secretbox under a key file and opens them again. protect() reads
 * the key, or creates the file when it is absent and reads it back, then stores nonce and sealed
 * bytes as tagged base64; reveal() takes the same steps backwards. The key travels in a KeyBuffer,
 * so it is wiped on early returns and exceptions too. protect() reports trouble by throwing
 * SecretError, while reveal() turns it into an empty optional.
 */
#include "net/protected_secrets.h"

#include "installation/data_folders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace protected_secrets {
namespace {

// Stored values are recognised by this prefix alone; with another one, values already sealed would
// be handed back as if they were plain text.
const QLatin1String kTag("enc1:");
constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;

// Holds the key and wipes it when it goes out of scope.
class KeyBuffer {
public:
    KeyBuffer() { sodium_memzero(bytes_, sizeof bytes_); }
    ~KeyBuffer() { sodium_memzero(bytes_, sizeof bytes_); }
    KeyBuffer(const KeyBuffer&) = delete;
    KeyBuffer& operator=(const KeyBuffer&) = delete;
    unsigned char* data() { return bytes_; }

private:
    unsigned char bytes_[kKeySize];
};

void ensure_sodium()
{
    // sodium_init() gives 1 when the library is already set up, so only a negative result is a
    // failure and calling this before each use is fine.
    if (sodium_init() < 0)
        throw SecretError(QStringLiteral("The encryption library could not be initialised."));
}

QString errno_text() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool write_all(int fd, const unsigned char* data, size_t size)
{
    // write() may take fewer bytes than it was given, so the loop carries on from where it
    // stopped. A signal only causes a retry; after any other error errno is left for the caller's
    // message.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Reads exactly one key; false when the file is missing, unreadable or of the wrong size.
bool read_key(const QString& path, KeyBuffer& key)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t total = 0;
    bool ok = true;
    while (total < kKeySize) {
        const ssize_t got = ::read(fd, key.data() + total, kKeySize - total);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file: one of 20 bytes stops here, short of the 32 a key needs.
        if (got <= 0) {
            ok = false;
            break;
        }
        total += static_cast<size_t>(got);
    }
    // One more read has to meet the end of the file; a 33-byte file yields a byte here and is
    // rejected.
    unsigned char extra = 0;
    if (ok && ::read(fd, &extra, 1) != 0)
        ok = false;
    ::close(fd);
    return ok;
}

// Writes a fresh key to a private temporary file and links it into place, so the key file
// appears whole or not at all, and a key made at the same moment by another process wins
// over ours instead of being overwritten.
void create_key(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw SecretError(QStringLiteral("Cannot create the folder ") + folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    const QString temp_path =
        path + QStringLiteral(".new-") + QString::number(static_cast<qint64>(::getpid()));
    // A file left behind by an earlier process with the same id would make O_EXCL fail, so that
    // name is cleared first.
    const QByteArray temp_name = QFile::encodeName(temp_path);
    ::unlink(temp_name.constData());
    const int fd = ::open(temp_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw SecretError(QStringLiteral("Cannot create the key file ") + path +
                          QStringLiteral(": ") + errno_text());
    KeyBuffer key;
    crypto_secretbox_keygen(key.data());
    // The bytes are flushed to disk before the link is made, so the final name does not appear
    // ahead of its content.
    const bool written = write_all(fd, key.data(), kKeySize) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        // Taken before unlink(), which may change errno.
        const QString reason = errno_text();
        ::unlink(temp_name.constData());
        throw SecretError(QStringLiteral("Cannot write the key file ") + path + QStringLiteral(": ") + reason);
    }
    // link() refuses to replace an existing name, where rename() would overwrite it. EEXIST
    // therefore counts as success, and the caller reads the key that got there first.
    const int linked = ::link(temp_name.constData(), QFile::encodeName(path).constData());
    const int link_errno = errno;
    ::unlink(temp_name.constData());
    if (linked != 0 && link_errno != EEXIST) {
        // errno_text() reads errno, which the unlink() above may have changed.
        errno = link_errno;
        throw SecretError(QStringLiteral("Cannot create the key file ") + path +
                          QStringLiteral(": ") + errno_text());
    }
}

}  // namespace

SecretError::SecretError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

QString key_file_path()
{
    return QDir(get_user_config_dir()).filePath(QStringLiteral("secret.key"));
}

QString protect(const QString& secret)
{
    if (secret.isEmpty())
        return QString();
    ensure_sodium();
    const QString path = key_file_path();
    KeyBuffer key;
    if (!read_key(path, key)) {
        // Only an absent file leads to a new key. One that exists but cannot be read, or has the
        // wrong size, ends in an exception, because a replacement key could not open what was
        // sealed before.
        if (!QFileInfo::exists(path))
            create_key(path);
        if (!read_key(path, key))
            throw SecretError(QStringLiteral("Cannot read the key file ") + path);
    }

    const QByteArray plain = secret.toUtf8();
    // Layout: 24 bytes of nonce, 16 of authentication tag, then as many bytes as the plain text
    // has. An 8-byte password gives 48 bytes, or 64 base64 characters.
    QByteArray sealed(static_cast<int>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) +
                          plain.size(),
                      Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // A fresh nonce for each call, so sealing the same secret twice gives two different stored
    // texts. It is no secret and is needed for opening, hence its place in front.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key.data());
    return kTag + QString::fromLatin1(sealed.toBase64());
}

bool is_protected(const QString& stored) { return stored.startsWith(kTag); }

std::optional<QString> reveal(const QString& stored)
{
    if (!is_protected(stored))
        return stored;
    try {
        ensure_sodium();
    } catch (const SecretError&) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kTag.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const int overhead = static_cast<int>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Anything under 40 bytes would make the size computed for `plain` negative. Exactly 40 is
    // accepted and stands for an empty text.
    if (!decoded || decoded.decoded.size() < overhead)
        return std::nullopt;
    KeyBuffer key;
    if (!read_key(key_file_path(), key))
        return std::nullopt;

    const auto* nonce = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    const auto* sealed = nonce + crypto_secretbox_NONCEBYTES;
    const auto sealed_size =
        static_cast<unsigned long long>(decoded.decoded.size()) - crypto_secretbox_NONCEBYTES;
    QByteArray plain(static_cast<int>(sealed_size - crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // The authentication tag is checked as part of opening, so a different key or a single changed
    // byte gives nothing rather than garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), sealed, sealed_size,
                                   nonce, key.data()) != 0)
        return std::nullopt;
    // The whole array: a NUL inside the secret is part of it.
    return QString::fromUtf8(plain.constData(), plain.size());
}

}  // namespace protected_secrets
