#pragma once

#include "Codec.h"

#include "protocol/ProtocolConstants.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace iax2 {

// CAPABILITY / FORMAT bitmask of MediaFormat bits.
using FormatMask = std::uint64_t;

[[nodiscard]] constexpr FormatMask maskOf(MediaFormat format)
{
    return static_cast<FormatMask>(format);
}

// The voice codecs we can run, best first.
[[nodiscard]] std::span<const MediaFormat> codecPreferenceOrder();
[[nodiscard]] FormatMask supportedFormats();

// Our first choice among the formats in `allowed`, for the FORMAT of a call we place.
[[nodiscard]] std::optional<MediaFormat> preferredFormat(FormatMask allowed);

// The server's choice wins: the format it named, if we can run it; when it named
// several, our favourite among them; otherwise our favourite of what it can take.
// No value means the two sides share no codec.
[[nodiscard]] std::optional<MediaFormat> negotiateFormat(FormatMask ours, FormatMask serverFormat,
                                                         FormatMask serverCapability);

// A fresh codec for one call, or null for a format we do not run.
[[nodiscard]] std::unique_ptr<Codec> createCodec(MediaFormat format);

} // namespace iax2
