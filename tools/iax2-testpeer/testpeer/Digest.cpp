/*
 * Supplies two helpers. answerMatches lowercases the client's hex answer and compares it in
 * constant time with the expected text. hmacSha1Hex runs OpenSSL's one-shot EVP_Q_mac and
 * hex-encodes the result.
 */
#include "testpeer/Digest.h"

#include <array>
#include <cctype>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace iax2::testpeer {
namespace {

std::string toHex(std::span<const unsigned char> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        // High nibble first, so the byte 0xA5 becomes "a5".
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

} // namespace

bool answerMatches(std::string_view received, std::string_view expected)
{
    // CRYPTO_memcmp needs equal sizes, so a length mismatch returns at once.
    if (received.size() != expected.size()) {
        return false;
    }
    // Only received is lowercased; expected is compared as given, so it must already be lowercase
    // hex.
    std::string lowered(received);
    for (char& c : lowered) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return CRYPTO_memcmp(lowered.data(), expected.data(), expected.size()) == 0;
}

std::string hmacSha1Hex(std::span<const std::uint8_t> key, std::string_view data)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    std::size_t length = 0;
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA1", nullptr, key.data(), key.size(),
                  reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac.data(),
                  mac.size(), &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA1 unavailable");
    }
    // length is the digest size the call reported (20 for SHA-1), not the buffer size.
    return toHex(std::span(mac.data(), length));
}

} // namespace iax2::testpeer
