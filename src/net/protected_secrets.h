#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// Secrets kept in the database (the SMTP password) are stored sealed with a random key that
// lives only in this user's configuration folder, so the database file alone does not give
// them away. The stored form is "enc1:" and base64 of the nonce and the sealed bytes.
namespace protected_secrets {

class SecretError : public std::runtime_error {
public:
    explicit SecretError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// "$XDG_CONFIG_HOME/Corvella/secret.key" (~/.config when the variable is unset).
QString key_file_path();

// The stored form of `secret`, creating the key on first use. An empty secret stays empty,
// so an empty password never counts as present. Throws SecretError when the key cannot be
// created or read.
QString protect(const QString& secret);

// Whether a stored value is in the protected form (as opposed to older plain text).
bool is_protected(const QString& stored);

// The secret behind a stored value: plain text from older databases comes back as it is; a
// protected form that cannot be opened here (another computer, a lost key) gives nothing.
std::optional<QString> reveal(const QString& stored);

}  // namespace protected_secrets
