// The JSON lines iaxc-cli prints on stdout, one per library event.
#pragma once

#include <iaxc/iaxc.h>

#include <optional>
#include <string>
#include <string_view>

namespace iaxcli {

// A JSON string literal; bytes that are not valid UTF-8 become U+FFFD so the line stays valid.
[[nodiscard]] std::string jsonString(std::string_view text);

// The line for a registration or call state event; nothing for other event types.
[[nodiscard]] std::optional<std::string> jsonLine(const iaxc_event& event);

} // namespace iaxcli
