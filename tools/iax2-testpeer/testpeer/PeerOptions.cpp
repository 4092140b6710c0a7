/*
 * Turns the command line into PeerOptions. --help sets a flag; every other argument must be a
 * known option from a table of setters, and each consumes the next argument as its value. A setter
 * returns false on a bad value, and the parse stops with a message naming the option and the
 * value. Durations are decimal seconds that parseSeconds turns into milliseconds, and refresh
 * times must be whole seconds. After the loop, min and max refresh are checked against each other.
 */
#include "testpeer/PeerOptions.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>

#include "testpeer/Extension.h"

namespace iax2::testpeer {
namespace {

constexpr std::string_view kUsage =
    "usage: iax2-testpeer [--port N] [--bind ADDRESS] [--account USER:SECRET]...\n"
    "                     [--account-file FILE]\n"
    "                     [--min-refresh S] [--max-refresh S] [--ping-interval S]\n"
    "                     [--caller NUMBER] [--originate USER[,AFTER-S[,EXTENSION]]]...\n"
    "                     [--exit-after S]\n"
    "Extensions: echo, tone, ring, busy, congestion, hangupN (hang up N s after answering).\n"
    "Stdin: 'originate USER[,AFTER-S[,EXTENSION]]' per line. Events go to stdout as JSON lines.\n";

// Whole decimal only: trailing text, a sign or a value over 65535 fails, while "0" passes and
// leaves the pick to the system.
std::optional<std::uint16_t> parsePort(std::string_view text)
{
    unsigned value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size() || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::optional<Account> parseAccount(std::string_view text)
{
    const auto colon = text.find(':');
    // Needs a non-empty user and a non-empty secret. The first colon splits them, so "a:b:c" gives
    // user a and secret "b:c".
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) {
        return std::nullopt;
    }
    return Account{std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

std::optional<std::chrono::seconds> parseWholeSeconds(std::string_view text)
{
    const auto value = parseSeconds(text);
    // Rejects fractions: "1.5" is 1500 ms and fails, "90" is 90000 ms and passes, and anything
    // above 65535 s fails.
    if (!value || value->count() % 1000 != 0 || *value > std::chrono::seconds{65535}) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::seconds>(*value);
}

// One USER:SECRET per line; blank lines and lines starting with '#' are skipped. Keeps secrets
// out of the process list, where --account shows them to every local user.
bool readAccountFile(std::string_view path, std::vector<Account>& accounts)
{
    std::ifstream file{std::string(path)};
    std::string line;
    while (file && std::getline(file, line)) {
        // Strips a trailing CR, so files with CRLF line endings parse too.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const auto account = parseAccount(line);
        if (!account) {
            // A bad line stops the read at once; accounts already added stay in the list.
            return false;
        }
        accounts.push_back(*account);
    }
    // Success only when reading reached end of file. A file that cannot be opened never sets eof,
    // so it fails.
    return file.eof();
}

// Each option that takes a value: true when the value was good.
using OptionSetter = std::function<bool(PeerOptions&, std::string_view)>;

OptionSetter refreshSetter(std::chrono::seconds PeerConfig::*field)
{
    return [field](PeerOptions& o, std::string_view v) {
        const auto seconds = parseWholeSeconds(v);
        // The comma operator assigns only when the value parsed and is above zero, and then yields
        // true.
        return seconds && seconds->count() > 0 && (o.config.*field = *seconds, true);
    };
}

const std::map<std::string_view, OptionSetter>& valueOptions()
{
    // Built once, on first use. The keys are views of string literals, so they stay valid for the
    // map's whole life.
    static const std::map<std::string_view, OptionSetter> options = {
        {"--port",
         [](PeerOptions& o, std::string_view v) {
             const auto port = parsePort(v);
             return port && (o.config.port = *port, true);
         }},
        {"--bind", [](PeerOptions& o,
                      std::string_view v) { return !v.empty() && (o.config.bindHost = v, true); }},
        {"--account-file",
         [](PeerOptions& o, std::string_view v) { return readAccountFile(v, o.config.accounts); }},
        {"--account",
         [](PeerOptions& o, std::string_view v) {
             const auto account = parseAccount(v);
             return account && (o.config.accounts.push_back(*account), true);
         }},
        {"--min-refresh", refreshSetter(&PeerConfig::minRefresh)},
        {"--max-refresh", refreshSetter(&PeerConfig::maxRefresh)},
        {"--ping-interval",
         [](PeerOptions& o, std::string_view v) {
             const auto interval = parseSeconds(v);
             // The ping interval may be fractional but must be above zero; "0.5" gives 500 ms.
             return interval && interval->count() > 0 && (o.config.pingInterval = *interval, true);
         }},
        {"--caller",
         [](PeerOptions& o, std::string_view v) {
             return !v.empty() && (o.config.callerNumber = v, true);
         }},
        {"--originate",
         [](PeerOptions& o, std::string_view v) {
             const auto request = parseOriginate(v);
             return request && (o.originations.push_back(*request), true);
         }},
        {"--exit-after",
         [](PeerOptions& o, std::string_view v) {
             const auto after = parseSeconds(v);
             // Zero is accepted here, unlike the ping and refresh options.
             return after && (o.exitAfter = *after, true);
         }},
    };
    return options;
}

} // namespace

std::optional<Millis> parseSeconds(std::string_view text)
{
    double seconds = 0;
    const auto parsed =
        std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
    // Fixed format only, so "1e3" stops at the 'e' and fails. Range is 0 to 1e7 s, rounded to the
    // nearest millisecond: "2.5" gives 2500 and "0.0004" gives 0.
    if (text.empty() || parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size() ||
        !std::isfinite(seconds) || seconds < 0 || seconds > 1e7) {
        return std::nullopt;
    }
    return Millis{std::llround(seconds * 1000)};
}

std::optional<OriginateRequest> parseOriginate(std::string_view text)
{
    OriginateRequest request;
    const auto firstComma = text.find(',');
    // substr up to npos takes the whole text, so "alice" gives user alice with the default delay
    // and extension. "alice,5,tone" gives 5000 ms and tone, "alice,5" keeps the default extension,
    // and "alice,,tone" fails on the empty delay.
    request.user = text.substr(0, firstComma);
    if (request.user.empty()) {
        return std::nullopt;
    }
    if (firstComma == std::string_view::npos) {
        return request;
    }
    const std::string_view rest = text.substr(firstComma + 1);
    const auto secondComma = rest.find(',');
    const auto after = parseSeconds(rest.substr(0, secondComma));
    if (!after) {
        return std::nullopt;
    }
    request.after = *after;
    if (secondComma != std::string_view::npos) {
        request.extension = rest.substr(secondComma + 1);
    }
    // The extension, given or default, must parse, or the whole request fails.
    return parseExtension(request.extension) ? std::optional(request) : std::nullopt;
}

Expected<PeerOptions, std::string> parsePeerOptions(std::span<const std::string_view> args)
{
    PeerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        const auto option = valueOptions().find(arg);
        if (option == valueOptions().end()) {
            return "unknown option " + std::string(arg);
        }
        // Every option in the table needs a following value; only --help and -h take none.
        if (i + 1 == args.size()) {
            return "missing value after " + std::string(arg);
        }
        const std::string_view value = args[++i];
        if (!option->second(options, value)) {
            return "bad value for " + std::string(arg) + ": " + std::string(value);
        }
    }
    // Checked after all options, so the order of --min-refresh and --max-refresh on the command
    // line does not matter.
    if (options.config.minRefresh > options.config.maxRefresh) {
        return std::string("--min-refresh is above --max-refresh");
    }
    return options;
}

std::string_view peerUsage()
{
    return kUsage;
}

} // namespace iax2::testpeer
