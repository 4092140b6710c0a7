#include "session/Md5Auth.h"

#include <gtest/gtest.h>

#include "protocol/ProtocolConstants.h"

namespace iax2 {
namespace {

TEST(Md5Auth, AnswerIsHexOfChallengeThenSecret)
{
    // RFC 1321 test vector for "abc", split between challenge and secret.
    EXPECT_EQ(md5Response("ab", "c"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5Response("", ""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5Auth, OnlyMd5IsAnswered)
{
    const std::uint16_t md5 = static_cast<std::uint16_t>(AuthMethod::Md5);
    const std::uint16_t plaintext = static_cast<std::uint16_t>(AuthMethod::Plaintext);
    const std::uint16_t rsa = static_cast<std::uint16_t>(AuthMethod::Rsa);
    EXPECT_EQ(answerChallenge(md5 | plaintext, "ab", "c"), md5Response("ab", "c"));
    EXPECT_FALSE(answerChallenge(plaintext, "ab", "c")); // never the password in clear
    EXPECT_FALSE(answerChallenge(rsa, "ab", "c"));
    EXPECT_FALSE(answerChallenge(0, "ab", "c"));
}

} // namespace
} // namespace iax2
