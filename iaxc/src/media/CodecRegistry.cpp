/*
 * Keeps one fixed preference list of voice formats and derives everything from it: the supported
 * mask, the first choice within a mask, the negotiated format of a call and the codec object for a
 * format.
 */
#include "CodecRegistry.h"

#include "G711Codec.h"
#include "G722Codec.h"
#include "GsmCodec.h"
#include "OpusCodec.h"
#include "SpeexCodec.h"

#include <array>

namespace iax2 {
namespace {

// Best first; every lookup scans this front to back, so reordering it changes what calls pick.
constexpr std::array kPreference = {MediaFormat::Opus, MediaFormat::G722, MediaFormat::Ulaw,
                                    MediaFormat::Alaw, MediaFormat::Gsm,  MediaFormat::Speex};

} // namespace

std::span<const MediaFormat> codecPreferenceOrder()
{
    return kPreference;
}

FormatMask supportedFormats()
{
    FormatMask mask = 0;
    for (const MediaFormat format : kPreference) {
        mask |= maskOf(format);
    }
    return mask;
}

std::optional<MediaFormat> preferredFormat(FormatMask allowed)
{
    for (const MediaFormat format : kPreference) {
        // Allowed bits for G722 and Ulaw give G722, since it comes earlier in the list.
        if ((allowed & maskOf(format)) != 0) {
            return format;
        }
    }
    return std::nullopt;
}

std::optional<MediaFormat> negotiateFormat(FormatMask ours, FormatMask serverFormat,
                                           FormatMask serverCapability)
{
    // Formats we do not implement are removed from ours before either choice.
    const FormatMask runnable = ours & supportedFormats();
    // The server's FORMAT is tried first; its CAPABILITY counts only when none of FORMAT is
    // runnable.
    if (const auto chosen = preferredFormat(runnable & serverFormat)) {
        return chosen;
    }
    return preferredFormat(runnable & serverCapability);
}

std::unique_ptr<Codec> createCodec(MediaFormat format)
{
    switch (format) {
    case MediaFormat::Opus:
        return std::make_unique<OpusCodec>();
    case MediaFormat::G722:
        return std::make_unique<G722Codec>();
    case MediaFormat::Ulaw:
        return std::make_unique<G711Codec>(G711Codec::Law::Ulaw);
    case MediaFormat::Alaw:
        return std::make_unique<G711Codec>(G711Codec::Law::Alaw);
    case MediaFormat::Gsm:
        return std::make_unique<GsmCodec>();
    case MediaFormat::Speex:
        return std::make_unique<SpeexCodec>();
    // Any format outside the list gives null.
    default:
        return nullptr;
    }
}

} // namespace iax2
