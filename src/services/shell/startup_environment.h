#pragma once

#include "shared/runtime_environment.h"

#include <QString>

// Start-up steps of the packaged program that come before any window.

// libcurl's own CA bundle file when it names one, else empty.
QString http_client_ca_bundle();

// The CA bundle the packaged program trusts: `http_client_bundle` when that file exists, else
// "cacert.pem" in the bundle's "certs" folder, else "cacert.pem" at the top of the bundle
// folder; empty when none exists.
QString find_ca_bundle(const RuntimeEnvironment& environment, const QString& http_client_bundle);

// Points TLS ("SSL_CERT_FILE") and the HTTP client ("CURL_CA_BUNDLE") at the bundle for the
// rest of the process.
void use_ca_bundle(const QString& path);
