#pragma once

#include <QString>

#include <stdexcept>

// Stored password hashes. New ones are Argon2id strings of libsodium ("$argon2id$..."), made
// with its interactive limits; older databases hold the unsalted SHA-256 digest of the
// password's UTF-8 bytes as 64 lowercase hexadecimal characters, which keeps verifying until
// it is rewritten.
namespace passwords {

class PasswordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The stored form of a new password. Throws PasswordError when libsodium cannot hash it (it
// could not get the memory).
QString hash_password(const QString& password);

struct Verification {
    bool matches = false;
    // The stored form is an old one: write hash_password's form after the login.
    bool needs_rehash = false;
    // The stored Argon2 string asks for more memory or passes than hash_password uses, so it
    // was not written by the program; it was refused without being computed.
    bool refused_cost = false;
};

// Checks a typed password, as typed, against a stored hash of either form. Anything else
// stored (empty, unknown form, a cost above the program's own) never matches.
Verification verify_password(const QString& password, const QString& stored_hash);

bool is_legacy_hash(const QString& stored_hash);

// A password nobody knows: 32 random bytes, base64url.
QString random_password();

// The stored form of an account that has no password yet: no typed password matches it, and
// making it costs no hashing.
QString no_password_hash();

}  // namespace passwords
