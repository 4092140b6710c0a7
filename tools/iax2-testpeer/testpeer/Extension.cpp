#include "testpeer/Extension.h"

#include <array>
#include <charconv>
#include <utility>

namespace iax2::testpeer {
namespace {

constexpr std::string_view kHangup = "hangup";
constexpr std::chrono::seconds kDefaultHangup{5};
constexpr unsigned kMaxHangupSeconds = 86400;

constexpr std::array<std::pair<std::string_view, ExtensionKind>, 5> kFixed{{
    {"echo", ExtensionKind::Echo},
    {"tone", ExtensionKind::Tone},
    {"ring", ExtensionKind::Ring},
    {"busy", ExtensionKind::Busy},
    {"congestion", ExtensionKind::Congestion},
}};

} // namespace

std::optional<Extension> parseExtension(std::string_view number)
{
    for (const auto& [name, kind] : kFixed) {
        if (number == name) {
            return Extension{kind, {}};
        }
    }
    if (!number.starts_with(kHangup)) {
        return std::nullopt;
    }
    const std::string_view digits = number.substr(kHangup.size());
    if (digits.empty()) {
        return Extension{ExtensionKind::Hangup, kDefaultHangup};
    }
    unsigned seconds = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
    if (parsed.ec != std::errc{} || parsed.ptr != digits.data() + digits.size() || seconds == 0 ||
        seconds > kMaxHangupSeconds) {
        return std::nullopt;
    }
    return Extension{ExtensionKind::Hangup, std::chrono::seconds{seconds}};
}

} // namespace iax2::testpeer
