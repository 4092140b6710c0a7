#pragma once
// Checking a client's MD5 answer, and the keyed hash behind call tokens.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace iax2::testpeer {

// True when a client's answer matches ours; compares in constant time, ignoring hex case.
[[nodiscard]] bool answerMatches(std::string_view received, std::string_view expected);

// Lowercase hex HMAC-SHA1 of data under key.
[[nodiscard]] std::string hmacSha1Hex(std::span<const std::uint8_t> key, std::string_view data);

} // namespace iax2::testpeer
