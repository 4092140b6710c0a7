#pragma once
// The numbers the PBX answers, and what each does once the call is accepted.

#include <chrono>
#include <optional>
#include <string_view>

namespace iax2::testpeer {

enum class ExtensionKind
{
    Echo,       // answers and sends back the voice it gets
    Tone,       // answers and plays 1 kHz
    Ring,       // rings until the caller gives up
    Busy,       // signals busy
    Congestion, // signals congestion
    Hangup,     // answers and hangs up after a while
};

struct Extension
{
    ExtensionKind kind = ExtensionKind::Echo;
    std::chrono::seconds hangupAfter{0}; // Hangup only
};

// "echo", "tone", "ring", "busy", "congestion", "hangupN" (N seconds, 1 to 86400; "hangup"
// alone waits 5 s). The fixed names also answer to their keypad spelling, for phones that
// dial digits only: 3246 echo, 8663 tone, 7464 ring, 2879 busy, 2664378466 congestion.
// Anything else is not a number of ours.
[[nodiscard]] std::optional<Extension> parseExtension(std::string_view number);

} // namespace iax2::testpeer
