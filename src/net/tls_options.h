#pragma once

#include <QString>

struct RuntimeEnvironment;

// How a TLS connection checks its peer. Checks are on unless a caller opts out explicitly
// (the SMTP settings' skip_ssl_verify); `ca_file` adds a certificate file to trust, which is
// how tests trust a certificate made at test time and how the packaged build passes its bundle.
struct TlsOptions {
    QString ca_file;
    bool verify_peer = true;
};

// The CA bundle every TLS connection trusts when its own options name none. libcurl reads no
// environment variable for it, so the packaged build's start-up hands its bundle over here;
// empty means libcurl's built-in trust store.
namespace tls_defaults {

void set_default_ca_file(const QString& path);
QString default_ca_file();

// The CA file a connection with `options` should trust: its own, else the process default.
QString effective_ca_file(const TlsOptions& options);

// The CA file libcurl was built to use (it may not exist on this machine).
QString libcurl_ca_file();

// The bundle a packaged build trusts: `client_ca_file` (libcurl's own) when it exists, else
// "cacert.pem" in the bundle's "curl" folder, else "cacert.pem" at the top of the bundle
// folder. Empty when there is none.
QString find_packaged_ca_bundle(const RuntimeEnvironment& environment, const QString& client_ca_file);

// Packaged build only: makes the carried bundle the process default and names it in
// SSL_CERT_FILE and CURL_CA_BUNDLE for anything else that reads them. Does nothing otherwise.
void install_packaged_ca_bundle(const RuntimeEnvironment& environment);

}  // namespace tls_defaults
