/*
 * Pins the rule that test code may reach only loopback hosts, in any spelling or letter case,
 * while an empty name or a lookalike is refused.
 */
#include "net/network_policy.h"

#include <gtest/gtest.h>

TEST(NetworkPolicy, TestsMayOnlyReachThisMachine)
{
    ASSERT_TRUE(network_policy::loopback_only());
    for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "LOCALHOST", "::1", "[::1]"})
        EXPECT_TRUE(network_policy::is_host_allowed(QString::fromLatin1(host))) << host;
    for (const char* host : {"smtp.example.com", "8.8.8.8", "", "localhost.example.com", "128.0.0.1"})
        EXPECT_FALSE(network_policy::is_host_allowed(QString::fromLatin1(host))) << host;
}
