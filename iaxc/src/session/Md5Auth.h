#pragma once
// The MD5 challenge answer shared by registration and calls: lowercase hex of
// MD5(challenge || secret). The secret itself never goes on the wire.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace iax2 {

[[nodiscard]] std::string md5Response(std::string_view challenge, std::string_view secret);

// The answer to an AUTHREQ/REGAUTH offering `methods`, or nothing when MD5 is not among them:
// we refuse plaintext so a password is never sent in the clear.
[[nodiscard]] std::optional<std::string>
answerChallenge(std::uint16_t methods, std::string_view challenge, std::string_view secret);

} // namespace iax2
