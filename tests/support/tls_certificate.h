#pragma once

#include <QString>

namespace testing_support {

// A self-signed certificate for 127.0.0.1 and localhost, made with openssl in `folder`, so TLS
// tests keep verification on and trust exactly this certificate.
struct TlsCertificate {
    QString certificate_file;
    QString key_file;
    bool valid() const { return !certificate_file.isEmpty(); }
};

// Empty paths when openssl fails; `error` then says why.
TlsCertificate make_self_signed_certificate(const QString& folder, QString* error = nullptr);

}  // namespace testing_support
