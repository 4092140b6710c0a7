#include "testpeer/StdinCommands.h"

#include "testpeer/PeerOptions.h"

namespace iax2::testpeer {

std::optional<std::string> runCommand(TestPeer& peer, std::string_view line)
{
    // Strips a trailing carriage return, so lines ending in CRLF parse the same as LF.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    constexpr std::string_view kOriginate = "originate ";
    if (line.empty()) {
        return std::nullopt;
    }
    // The trailing space is part of the prefix, so a bare "originate" is reported as unknown.
    if (!line.starts_with(kOriginate)) {
        return "unknown command: " + std::string(line);
    }
    const auto request = parseOriginate(line.substr(kOriginate.size()));
    if (!request) {
        return "bad originate: " + std::string(line);
    }
    peer.originate(request->user, request->extension, request->after);
    return std::nullopt;
}

} // namespace iax2::testpeer
