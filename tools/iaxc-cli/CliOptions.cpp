/*
 * Validates iaxc-cli arguments in one pass. Value options are looked up in a table of setters that
 * check and store them, the two bare flags are set directly, and any problem throws ArgError.
 * parseCliOptions turns that into an error string. Afterwards a missing password may come from the
 * environment, and checkCombination enforces which options require others.
 */
#include "CliOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string_view>

namespace iaxcli {
namespace {

// Longer than any sensible run, small enough that deadlines stay far from overflow.
constexpr double kMaxSeconds = 7 * 24 * 3600.0;

// Thrown only inside this file and caught in parseCliOptions, so a helper at any depth can stop
// the parse.
class ArgError
{
public:
    explicit ArgError(std::string message) : m_message(std::move(message)) {}
    [[nodiscard]] const std::string& message() const { return m_message; }

private:
    std::string m_message;
};

double parseSeconds(std::string_view option, std::string_view text)
{
    double value = 0;
    const auto* end = text.data() + text.size();
    // Fixed format rejects exponents such as 1e3, and the end-pointer check rejects trailing text,
    // so "2" and "0.5" pass while "2s" fails.
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0 ||
        value > kMaxSeconds) {
        throw ArgError(std::string(option) + ": expected seconds (e.g. 2 or 0.5), got '" +
                       std::string(text) + "'");
    }
    return value;
}

int parsePort(std::string_view option, std::string_view text)
{
    int value = -1;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Leading zeros are accepted, so "080" gives port 80. "70000" fits an int and is refused only
    // by the range check.
    if (text.empty() || ec != std::errc() || ptr != end || value < 0 || value > 65535) {
        throw ArgError(std::string(option) + ": expected a port from 0 to 65535, got '" +
                       std::string(text) + "'");
    }
    return value;
}

// The dial string "user:password@host/number" has no escaping, so separators that would
// split it elsewhere cannot appear inside the parts (the password ends at the last '@').
void requireNoneOf(std::string_view option, std::string_view text, std::string_view forbidden)
{
    // Emptiness is checked here so every caller gets it, including --play and --record, which
    // forbid no extra characters.
    if (text.empty()) {
        throw ArgError(std::string(option) + ": must not be empty");
    }
    for (char c : text) {
        // The unsigned cast lets bytes above 0x7F, such as UTF-8, pass while space, tab and other
        // control bytes fail.
        if (forbidden.find(c) != std::string_view::npos || static_cast<unsigned char>(c) <= ' ') {
            throw ArgError(std::string(option) +
                           ": must not contain spaces, control characters or any of \"" +
                           std::string(forbidden) + "\"");
        }
    }
}

void checkServer(std::string_view server)
{
    requireNoneOf("--server", server, "@/");
    // The last colon is taken so a bracketed IPv6 address keeps its inner colons. "[::1]:4569"
    // checks port 4569, while in "[::1]" the character before the last colon is not ']', so no
    // port is read.
    const auto colon = server.rfind(':');
    // front() has a character because requireNoneOf has already refused an empty server.
    const bool bracketed = server.front() == '[';
    if (colon != std::string_view::npos && (!bracketed || server[colon - 1] == ']')) {
        if (colon == 0 || colon + 1 == server.size()) {
            throw ArgError("--server: expected host[:port], got '" + std::string(server) + "'");
        }
        // parsePort accepts 0, which --local-port allows; here it is refused.
        if (parsePort("--server", server.substr(colon + 1)) == 0) {
            throw ArgError("--server: port 0 is not a server port");
        }
    }
}

void checkDtmf(std::string_view digits)
{
    if (digits.empty() ||
        digits.find_first_not_of("0123456789*#ABCDabcd") != std::string_view::npos) {
        throw ArgError("--dtmf: digits must be 0-9, *, # or A-D, got '" + std::string(digits) +
                       "'");
    }
}

void checkCombination(const CliOptions& o)
{
    const bool anyAccount = !o.user.empty() || !o.password.empty() || !o.server.empty();
    // The three account options are all-or-none: giving only --user fails here with one message.
    if (anyAccount && (o.user.empty() || o.password.empty() || o.server.empty())) {
        throw ArgError("--user, --password and --server go together");
    }
    if (!o.callNumber.empty() && !o.registers()) {
        throw ArgError("--call needs --user, --password and --server");
    }
    const bool takesCalls = !o.callNumber.empty() || o.answer;
    // Every call timer counts from the answer, so it needs --call or --answer to have a call at
    // all.
    const bool callTimers = !o.dtmf.empty() || o.holdAfter || o.unholdAfter || o.hangupAfter;
    if (callTimers && !takesCalls) {
        throw ArgError(
            "--dtmf, --hold-after, --unhold-after and --hangup-after need --call or --answer");
    }
    if (o.unholdAfter && !o.holdAfter) {
        throw ArgError("--unhold-after needs --hold-after");
    }
    // holdAfter is known to be set by the check above. Equal times are refused, so hold 2 with
    // unhold 2 fails.
    if (o.unholdAfter && *o.unholdAfter <= *o.holdAfter) {
        throw ArgError("--unhold-after must be later than --hold-after");
    }
}

using Setter = std::function<void(CliOptions&, std::string_view)>;

const std::map<std::string_view, Setter>& valueOptions()
{
    // Built once on first use; its keys are literals, so the string_views never dangle.
    static const std::map<std::string_view, Setter> table = {
        {"--user",
         [](CliOptions& o, std::string_view v) {
             requireNoneOf("--user", v, ":@/");
             o.user = v;
         }},
        {"--password",
         [](CliOptions& o, std::string_view v) {
             requireNoneOf("--password", v, "/");
             o.password = v;
         }},
        {"--server",
         [](CliOptions& o, std::string_view v) {
             checkServer(v);
             o.server = v;
         }},
        {"--local-port",
         [](CliOptions& o, std::string_view v) { o.localPort = parsePort("--local-port", v); }},
        {"--call",
         [](CliOptions& o, std::string_view v) {
             requireNoneOf("--call", v, ":@/");
             o.callNumber = v;
         }},
        {"--dtmf",
         [](CliOptions& o, std::string_view v) {
             checkDtmf(v);
             o.dtmf = v;
         }},
        {"--hold-after",
         [](CliOptions& o, std::string_view v) { o.holdAfter = parseSeconds("--hold-after", v); }},
        {"--unhold-after",
         [](CliOptions& o, std::string_view v) {
             o.unholdAfter = parseSeconds("--unhold-after", v);
         }},
        {"--hangup-after",
         [](CliOptions& o, std::string_view v) {
             o.hangupAfter = parseSeconds("--hangup-after", v);
         }},
        {"--timeout",
         [](CliOptions& o, std::string_view v) { o.timeout = parseSeconds("--timeout", v); }},
        {"--play",
         [](CliOptions& o, std::string_view v) {
             requireNoneOf("--play", v, "");
             o.playFile = v;
         }},
        {"--record",
         [](CliOptions& o, std::string_view v) {
             requireNoneOf("--record", v, "");
             o.recordFile = v;
         }},
    };
    return table;
}

CliOptions parseOrThrow(std::span<char* const> args)
{
    CliOptions options;
    // The views point into argv, which outlives the parse. Only option names enter this set,
    // because values are skipped by ++i; a value is never taken as an option or counted as a
    // duplicate.
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (!seen.insert(name).second) {
            throw ArgError(std::string(name) + ": given more than once");
        }
        if (name == "--answer") {
            options.answer = true;
        } else if (name == "--accept-from-any") {
            options.acceptFromAny = true;
        } else if (auto it = valueOptions().find(name); it != valueOptions().end()) {
            if (i + 1 >= args.size()) {
                throw ArgError(std::string(name) + ": missing value");
            }
            it->second(options, args[++i]);
        } else {
            throw ArgError("unknown argument '" + std::string(name) + "'");
        }
    }
    // The environment is read only when --user is given and --password is not. Its value goes
    // through the same --password setter, so a '/' in it is refused with the --password message.
    if (options.password.empty() && !options.user.empty()) {
        if (const char* env = std::getenv("IAXC_PASSWORD"); env != nullptr && *env != '\0') {
            valueOptions().at("--password")(options, env);
        }
    }
    // Runs after the environment fallback, so a password from IAXC_PASSWORD satisfies the
    // all-or-none rule.
    checkCombination(options);
    return options;
}

} // namespace

// Joins the parts without escaping and relies on the setters' character checks. User 100, password
// pw, server pbx:4569 and call 200 give "100:pw@pbx:4569/200".
std::string CliOptions::dialString() const
{
    return user + ":" + password + "@" + server + "/" + callNumber;
}

ParseResult parseCliOptions(std::span<char* const> args)
{
    ParseResult result;
    // --help or -h anywhere wins before any validation, even where it would otherwise be read as a
    // value, as in "--call --help".
    for (const char* arg : args) {
        if (std::string_view(arg) == "--help" || std::string_view(arg) == "-h") {
            result.helpRequested = true;
            return result;
        }
    }
    // Only ArgError is caught; any other exception leaves this function.
    try {
        result.options = parseOrThrow(args);
    } catch (const ArgError& e) {
        result.error = e.message();
    }
    return result;
}

const char* usageText()
{
    return "usage: iaxc-cli [--user U --password P --server HOST[:PORT]] [--local-port N]\n"
           "                [--call NUMBER] [--answer] [--dtmf DIGITS]\n"
           "                [--hold-after S] [--unhold-after S] [--hangup-after S] [--timeout S]\n"
           "                [--accept-from-any] [--play FILE.wav] [--record FILE.wav]\n"
           "Prints one JSON object per event on stdout; logs go to stderr.\n"
           "Seconds may have decimals; call timers count from the answer, --timeout from start.\n"
           "IAXC_PASSWORD in the environment stands in for --password.\n";
}

} // namespace iaxcli
