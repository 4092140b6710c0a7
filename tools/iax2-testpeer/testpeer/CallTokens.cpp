/*
 * Issues and checks call tokens of the form "<issued ms>?<hex HMAC-SHA1>", where the MAC covers
 * the peer's address text and the issue time under a random key drawn once per instance. verify
 * splits the token at the first '?', parses the time back, checks its age against the lifetime,
 * and recomputes the MAC for the sending address. A token therefore verifies only from the address
 * it was issued to.
 */
#include "testpeer/CallTokens.h"

#include <charconv>
#include <stdexcept>

#include <openssl/rand.h>

#include "testpeer/Digest.h"

namespace iax2::testpeer {

CallTokens::CallTokens(Millis lifetime) : m_lifetime(lifetime)
{
    // A token issued by another CallTokens instance never verifies, because its key differs.
    if (RAND_bytes(m_key.data(), static_cast<int>(m_key.size())) != 1) {
        throw std::runtime_error("no random bytes for the call token key");
    }
}

std::string CallTokens::issue(const PeerAddress& to, Millis now) const
{
    const std::string issued = std::to_string(now.count());
    return issued + "?" + mac(to, issued);
}

bool CallTokens::verify(std::string_view token, const PeerAddress& from, Millis now) const
{
    const auto separator = token.find('?');
    if (separator == std::string_view::npos) {
        return false;
    }
    const std::string_view issued = token.substr(0, separator);
    long long issuedAt = 0;
    const auto parsed = std::from_chars(issued.data(), issued.data() + issued.size(), issuedAt);
    // The whole prefix must parse as a number: "12x" or an empty prefix fails.
    if (parsed.ec != std::errc{} || parsed.ptr != issued.data() + issued.size()) {
        return false;
    }
    const Millis age = now - Millis{issuedAt};
    // Tokens dated in the future are refused too. With a 10000 ms lifetime, one issued at 5000
    // still passes at 15000 and fails at 15001.
    if (age < Millis{0} || age > m_lifetime) {
        return false;
    }
    return answerMatches(token.substr(separator + 1), mac(from, issued));
}

std::string CallTokens::mac(const PeerAddress& peer, std::string_view issued) const
{
    return hmacSha1Hex(m_key, peer.toString() + "?" + std::string(issued));
}

} // namespace iax2::testpeer
