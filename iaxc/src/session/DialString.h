#pragma once
// "user:password@host[:port]/number" as the phone builds it. The credentials are optional;
// the password may itself hold ':' or '@', so the host starts after the last '@'.

#include <optional>
#include <string>
#include <string_view>

namespace iax2 {

struct DialString
{
    std::string user;
    std::string password;
    std::string host; // host[:port], as HostPort parses it
    std::string number;
};

// Nothing when the host or the number is missing.
[[nodiscard]] std::optional<DialString> parseDialString(std::string_view text);

} // namespace iax2
