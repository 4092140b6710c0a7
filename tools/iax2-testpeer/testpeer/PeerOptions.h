#pragma once
// The executable's command line and the commands it reads on stdin.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testpeer/PeerConfig.h"
#include "transport/Expected.h"

namespace iax2::testpeer {

struct OriginateRequest
{
    std::string user;
    Millis after{0};
    std::string extension = "echo";
};

struct PeerOptions
{
    PeerConfig config;
    std::vector<OriginateRequest> originations;
    std::optional<Millis> exitAfter;
    bool help = false;
};

// args excludes the program name. The error names the offending argument.
[[nodiscard]] Expected<PeerOptions, std::string>
parsePeerOptions(std::span<const std::string_view> args);

// "USER[,after-seconds[,extension]]"
[[nodiscard]] std::optional<OriginateRequest> parseOriginate(std::string_view text);

// Whole or decimal seconds, not negative.
[[nodiscard]] std::optional<Millis> parseSeconds(std::string_view text);

[[nodiscard]] std::string_view peerUsage();

} // namespace iax2::testpeer
