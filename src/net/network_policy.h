#pragma once

#include <QString>

// A process-wide guard for outgoing connections. The test main turns on loopback-only, so no
// test can reach beyond this machine whatever it is asked to connect to.
namespace network_policy {

void set_loopback_only(bool loopback_only);
bool loopback_only();

// True for 127.0.0.0/8, ::1 and "localhost".
bool is_loopback_host(const QString& host);

// Whether a connection to `host` may be made under the current policy.
bool is_host_allowed(const QString& host);

}  // namespace network_policy
