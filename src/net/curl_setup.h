#pragma once

#include "net/tls_options.h"

#include <curl/curl.h>

// What every libcurl user in the program shares.
namespace curl_setup {

// curl_global_init, once per process, before the first handle is made.
void ensure_global_init();

// Certificate checks and the CA file of `tls` (else the process default) on a handle.
void apply_tls_options(CURL* handle, const TlsOptions& tls);

}  // namespace curl_setup
