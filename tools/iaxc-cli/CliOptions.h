// Command-line options of iaxc-cli and their validation.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace iaxcli {

struct CliOptions
{
    std::string user;
    std::string password;
    std::string server; // host[:port]; empty: no registration
    int localPort = 0;
    std::string callNumber; // empty: no outgoing call
    bool answer = false;
    bool acceptFromAny = false;
    std::string dtmf;
    std::optional<double> holdAfter; // seconds after the answer
    std::optional<double> unholdAfter;
    std::optional<double> hangupAfter;
    std::optional<double> timeout; // seconds after start
    std::string playFile;
    std::string recordFile;

    [[nodiscard]] bool registers() const { return !server.empty(); }
    [[nodiscard]] std::string dialString() const;
};

struct ParseResult
{
    std::optional<CliOptions> options; // set on success
    std::string error;                 // set on failure
    bool helpRequested = false;
};

// Parses argv without the program name. Reads the password from IAXC_PASSWORD when
// --password is absent, so scripts can keep it off the process list.
[[nodiscard]] ParseResult parseCliOptions(std::span<char* const> args);

[[nodiscard]] const char* usageText();

} // namespace iaxcli
