/*
 * Computes the MD5 challenge answer through OpenSSL's EVP digest interface and returns it as
 * lowercase hex. answerChallenge produces this answer only when the server's method bitmask
 * includes the MD5 bit.
 */
#include "session/Md5Auth.h"

#include <array>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>

#include "protocol/ProtocolConstants.h"

namespace iax2 {

std::string md5Response(std::string_view challenge, std::string_view secret)
{
    // The unique_ptr frees the context on every path, including the throw below.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), challenge.data(), challenge.size()) != 1 ||
        EVP_DigestUpdate(context.get(), secret.data(), secret.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        // Any failing step throws instead of returning a partial or empty digest.
        throw std::runtime_error("MD5 is not available");
    }
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte becomes two hex digits, high nibble first, so a 16-byte MD5 digest gives 32
        // characters and the byte 0x3f gives "3f".
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

std::optional<std::string> answerChallenge(std::uint16_t methods, std::string_view challenge,
                                           std::string_view secret)
{
    if ((methods & static_cast<std::uint16_t>(AuthMethod::Md5)) == 0) {
        return std::nullopt;
    }
    return md5Response(challenge, secret);
}

} // namespace iax2
