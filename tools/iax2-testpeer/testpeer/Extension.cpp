/*
 * Maps a dialled number to an Extension. It first tries the five fixed names, spelled out or typed
 * as keypad digits. It then tries "hangup" with an optional seconds suffix. Anything else yields
 * nullopt.
 */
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

// The digit a phone keypad prints a letter on (ABC on 2 ... WXYZ on 9).
constexpr char keypadDigit(char letter)
{
    constexpr std::string_view kKeys = "22233344455566677778889999";
    // The index is the letter minus 'a', so name must hold lowercase letters only, as every name
    // in kFixed does.
    return kKeys[static_cast<std::size_t>(letter - 'a')];
}

// True when number is name typed on a keypad: a phone without letter keys reaches "echo" as
// 3246.
bool spellsOnKeypad(std::string_view number, std::string_view name)
{
    // Each letter maps to exactly one digit, so the lengths must match: "echo" matches a 4-digit
    // number and nothing shorter.
    if (number.size() != name.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (number[i] != keypadDigit(name[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<Extension> parseExtension(std::string_view number)
{
    for (const auto& [name, kind] : kFixed) {
        if (number == name || spellsOnKeypad(number, name)) {
            return Extension{kind, {}};
        }
    }
    if (!number.starts_with(kHangup)) {
        return std::nullopt;
    }
    const std::string_view digits = number.substr(kHangup.size());
    // A bare "hangup" uses the 5-second default.
    if (digits.empty()) {
        return Extension{ExtensionKind::Hangup, kDefaultHangup};
    }
    unsigned seconds = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
    // The whole suffix must be an unsigned number from 1 to 86400. "hangup30" gives 30 s, while
    // "hangup0", "hangup-5", "hangup30s" and "hangup86401" are refused.
    if (parsed.ec != std::errc{} || parsed.ptr != digits.data() + digits.size() || seconds == 0 ||
        seconds > kMaxHangupSeconds) {
        return std::nullopt;
    }
    return Extension{ExtensionKind::Hangup, std::chrono::seconds{seconds}};
}

} // namespace iax2::testpeer
