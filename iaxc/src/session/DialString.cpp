/*
 * Splits a dial string into user, password, host and number, and returns nothing when the host or
 * the number would be empty.
 */
#include "session/DialString.h"

namespace iax2 {

std::optional<DialString> parseDialString(std::string_view text)
{
    DialString result;
    // Searching from the right lets the password contain '@': "u:p@ss@host/100" gives user "u",
    // password "p@ss" and destination "host/100".
    const auto at = text.rfind('@');
    std::string_view destination = text;
    if (at != std::string_view::npos) {
        const std::string_view credentials = text.substr(0, at);
        const auto colon = credentials.find(':');
        result.user = credentials.substr(0, colon);
        if (colon != std::string_view::npos) {
            result.password = credentials.substr(colon + 1);
        }
        destination = text.substr(at + 1);
    }
    const auto slash = destination.find('/');
    // Rejects "host", "/100" and "host/" alike; any later slash stays in the number, so "host/1/2"
    // gives number "1/2".
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == destination.size()) {
        return std::nullopt;
    }
    result.host = destination.substr(0, slash);
    result.number = destination.substr(slash + 1);
    return result;
}

} // namespace iax2
