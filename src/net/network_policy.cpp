/*
 * Holds one process-wide atomic flag and judges hosts by their text alone: no name is looked up,
 * so apart from "localhost" only a literal loopback address passes while the flag is set.
 */
#include "net/network_policy.h"

#include <QHostAddress>

#include <atomic>

namespace network_policy {
namespace {
std::atomic<bool> loopback_only_flag{false};
}

void set_loopback_only(bool loopback_only) { loopback_only_flag = loopback_only; }

bool loopback_only() { return loopback_only_flag; }

bool is_loopback_host(const QString& host)
{
    QString name = host.trimmed().toLower();
    // QHostAddress does not parse the bracketed URL form "[::1]", so the brackets come off first.
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    if (name == QLatin1String("localhost"))
        return true;
    const QHostAddress address(name);
    return !address.isNull() && address.isLoopback();
}

bool is_host_allowed(const QString& host) { return !loopback_only() || is_loopback_host(host); }

}  // namespace network_policy
