#pragma once

#include <QString>

// How a TLS connection checks its peer. Checks are on unless a caller opts out explicitly
// (the SMTP settings' skip_ssl_verify); `ca_file` adds a certificate file to trust, which is
// how tests trust a certificate made at test time and how the packaged build passes its bundle.
struct TlsOptions {
    QString ca_file;
    bool verify_peer = true;
};
