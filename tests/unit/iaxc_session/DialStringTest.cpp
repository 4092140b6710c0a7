/*
 * Checks that parseDialString splits each well-formed dial text into user, password, host and
 * number, and refuses text with no host or no number. The host keeps any port and IPv6 brackets as
 * written, and an absent credential comes back as an empty string.
 */
#include "session/DialString.h"

#include <gtest/gtest.h>

namespace iax2 {
namespace {

struct DialCase
{
    const char* text;
    const char* user;
    const char* password;
    const char* host;
    const char* number;
};

TEST(DialString, SplitsCredentialsHostAndNumber)
{
    const DialCase cases[] = {
        {"100:secret@pbx.example:4570/200", "100", "secret", "pbx.example:4570", "200"},
        {"100:secret@127.0.0.1/echo", "100", "secret", "127.0.0.1", "echo"},
        // The password may hold ':' and '@': the host starts after the last '@'.
        {"100:p:a@ss@host/7", "100", "p:a@ss", "host", "7"},
        {"100@host/7", "100", "", "host", "7"},
        {"host/7", "", "", "host", "7"},
        {"100:pw@[::1]:4569/*97", "100", "pw", "[::1]:4569", "*97"},
    };
    for (const DialCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseDialString(c.text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->user, c.user);
        EXPECT_EQ(parsed->password, c.password);
        EXPECT_EQ(parsed->host, c.host);
        EXPECT_EQ(parsed->number, c.number);
    }
}

TEST(DialString, RefusesMissingHostOrNumber)
{
    // An empty number after the slash, an empty host before it, or no slash at all each makes the
    // parse fail.
    for (const char* text : {"", "100:pw@host", "100:pw@host/", "100:pw@/200", "no-slash"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseDialString(text));
    }
}

} // namespace
} // namespace iax2
