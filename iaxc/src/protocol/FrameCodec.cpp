/*
 * Sorts IAX2 datagrams into full, mini and meta frames by their leading bits, and turns them into
 * header structs plus payload views. It also encodes full and mini frames back into caller
 * buffers. decodeFrame sends each datagram to the matching decoder, and the subclass helpers
 * convert between a 64-bit subclass value and its one-octet wire form; for video frames the marker
 * bit is folded into that octet. Errors come back as values, and the views point into the datagram
 * passed in, so they are valid only while those bytes live.
 */
#include "protocol/FrameCodec.h"

#include "protocol/ByteOrder.h"

#include <algorithm>
#include <bit>

namespace iax2 {
namespace {

constexpr std::uint8_t kTopBit = 0x80;
constexpr std::uint16_t kCallNumberMask = 0x7FFF;
constexpr std::uint16_t kFlagBit16 = 0x8000;
constexpr std::size_t kMetaVideoMinSize = 6; // meta header + 16-bit timestamp
constexpr std::size_t kMetaTrunkMinSize = 8; // meta header + 32-bit timestamp

[[nodiscard]] bool isVideo(FrameType type) noexcept
{
    return type == FrameType::Video;
}

[[nodiscard]] Result<MetaFrameView> decodeMeta(std::span<const std::uint8_t> datagram) noexcept
{
    // Sizes are checked in two stages: the common header first, then a minimum for each kind once
    // octet 2 has shown which kind it is.
    if (datagram.size() < kMetaHeaderSize) {
        return Error::Truncated;
    }
    MetaFrameView meta;
    meta.body = datagram.subspan(kMetaHeaderSize);
    if ((datagram[2] & kMetaVideoBit) != 0) {
        meta.kind = MetaKind::Video;
        return datagram.size() < kMetaVideoMinSize ? Result<MetaFrameView>(Error::Truncated)
                                                   : Result<MetaFrameView>(meta);
    }
    // Meta commands other than trunk keep kind Other so callers can skip them, and only the common
    // header size is required of them.
    meta.command = static_cast<std::uint8_t>(datagram[2] & ~kMetaVideoBit);
    if (meta.command != kMetaCommandTrunk) {
        return meta;
    }
    meta.kind = MetaKind::Trunk;
    return datagram.size() < kMetaTrunkMinSize ? Result<MetaFrameView>(Error::Truncated)
                                               : Result<MetaFrameView>(meta);
}

[[nodiscard]] Result<std::uint8_t> encodeHeaderSubclass(const FullHeader& header) noexcept
{
    if (!header.videoMarker) {
        return encodeSubclass(header.subclass);
    }
    // The marker shares the octet with the shift, so it needs the compressed form.
    if (!isVideo(header.type) || !std::has_single_bit(header.subclass)) {
        return Error::BadSubclass;
    }
    return static_cast<std::uint8_t>(kSubclassCompressedBit | kVideoMarkerBit |
                                     std::countr_zero(header.subclass));
}

} // namespace

Result<std::uint8_t> encodeSubclass(std::uint64_t subclass) noexcept
{
    // The minus-one value is matched first because it is not a single bit and would otherwise be
    // refused below.
    if (subclass == kSubclassMinusOne) {
        return kSubclassMinusOneByte;
    }
    if (subclass < kSubclassCompressedBit) {
        return static_cast<std::uint8_t>(subclass);
    }
    // Values at or above the compressed bit must be powers of two. 0x100 has countr_zero 8 and is
    // sent as the compressed bit with 8 in the low bits, while 0x101 fails with BadSubclass.
    if (!std::has_single_bit(subclass)) {
        return Error::BadSubclass;
    }
    return static_cast<std::uint8_t>(kSubclassCompressedBit | std::countr_zero(subclass));
}

Result<std::uint64_t> decodeSubclass(std::uint8_t raw) noexcept
{
    // The minus-one byte has the compressed bit set, so it must be matched before the shift
    // decoding below.
    if (raw == kSubclassMinusOneByte) {
        return kSubclassMinusOne;
    }
    if ((raw & kSubclassCompressedBit) == 0) {
        return std::uint64_t{raw};
    }
    const unsigned shift = raw & static_cast<std::uint8_t>(~kSubclassCompressedBit);
    // Shifts past kMaxSubclassShift are refused so that the shift below stays inside 64 bits.
    if (shift > kMaxSubclassShift) {
        return Error::BadSubclass;
    }
    return std::uint64_t{1} << shift;
}

Result<FullFrameView> decodeFullFrame(std::span<const std::uint8_t> datagram) noexcept
{
    if (datagram.size() < kFullHeaderSize) {
        return Error::Truncated;
    }
    if ((datagram[0] & kTopBit) == 0) {
        return Error::NotFullFrame;
    }
    FullFrameView frame;
    FullHeader& h = frame.header;
    // Bit 15 of the first word is the full-frame flag and is masked off. Bit 15 of the second word
    // is the R bit and is split out the same way.
    h.sourceCall = detail::loadU16(datagram, 0) & kCallNumberMask;
    const std::uint16_t destination = detail::loadU16(datagram, 2);
    h.destinationCall = destination & kCallNumberMask;
    h.retransmission = (destination & kFlagBit16) != 0;
    h.timestamp = detail::loadU32(datagram, 4);
    h.oseqno = datagram[8];
    h.iseqno = datagram[9];
    h.type = static_cast<FrameType>(datagram[10]);
    std::uint8_t rawSubclass = datagram[11];
    // For compressed video subclasses the marker bit is removed before decoding so it is not read
    // as part of the shift; uncompressed video subclasses carry no marker.
    if (isVideo(h.type) && (rawSubclass & kSubclassCompressedBit) != 0) {
        h.videoMarker = (rawSubclass & kVideoMarkerBit) != 0;
        rawSubclass = static_cast<std::uint8_t>(rawSubclass & ~kVideoMarkerBit);
    }
    const auto subclass = decodeSubclass(rawSubclass);
    if (!subclass) {
        return subclass.error();
    }
    h.subclass = *subclass;
    frame.payload = datagram.subspan(kFullHeaderSize);
    return frame;
}

Result<MiniFrameView> decodeMiniFrame(std::span<const std::uint8_t> datagram) noexcept
{
    if (datagram.size() < kMiniHeaderSize) {
        return Error::Truncated;
    }
    const std::uint16_t first = detail::loadU16(datagram, 0);
    // A set top bit marks a full frame and a zero first word marks a meta frame, so neither one is
    // a mini frame.
    if ((first & kFlagBit16) != 0 || first == 0) {
        return Error::NotMiniFrame;
    }
    return MiniFrameView{first, detail::loadU16(datagram, 2), datagram.subspan(kMiniHeaderSize)};
}

Result<FrameView> decodeFrame(std::span<const std::uint8_t> datagram) noexcept
{
    if (datagram.size() < 2) {
        return Error::Truncated;
    }
    if ((datagram[0] & kTopBit) != 0) {
        const auto full = decodeFullFrame(datagram);
        return full ? Result<FrameView>(*full) : Result<FrameView>(full.error());
    }
    // A non-zero first word without the top bit is a source call number, so the datagram is a mini
    // frame; a zero word leads to the meta decoder.
    if (detail::loadU16(datagram, 0) != 0) {
        const auto mini = decodeMiniFrame(datagram);
        return mini ? Result<FrameView>(*mini) : Result<FrameView>(mini.error());
    }
    const auto meta = decodeMeta(datagram);
    return meta ? Result<FrameView>(*meta) : Result<FrameView>(meta.error());
}

Result<std::size_t> encodeFullHeader(const FullHeader& header, std::span<std::uint8_t> out) noexcept
{
    // Call numbers and the subclass are checked before the buffer size, so a bad header is
    // reported even when out is also too small.
    if (header.sourceCall > kMaxCallNumber || header.destinationCall > kMaxCallNumber) {
        return Error::BadCallNumber;
    }
    const auto subclass = encodeHeaderSubclass(header);
    if (!subclass) {
        return subclass.error();
    }
    if (out.size() < kFullHeaderSize) {
        return Error::BufferTooSmall;
    }
    detail::storeU16(out, 0, static_cast<std::uint16_t>(kFlagBit16 | header.sourceCall));
    detail::storeU16(out, 2,
                     static_cast<std::uint16_t>((header.retransmission ? kFlagBit16 : 0) |
                                                header.destinationCall));
    detail::storeU32(out, 4, header.timestamp);
    out[8] = header.oseqno;
    out[9] = header.iseqno;
    out[10] = static_cast<std::uint8_t>(header.type);
    out[11] = *subclass;
    return kFullHeaderSize;
}

Result<std::size_t> encodeFullFrame(const FullHeader& header, std::span<const std::uint8_t> payload,
                                    std::span<std::uint8_t> out) noexcept
{
    // The combined size is checked first, so the header is never written into a buffer that cannot
    // also hold the payload.
    if (out.size() < kFullHeaderSize + payload.size()) {
        return Error::BufferTooSmall;
    }
    const auto written = encodeFullHeader(header, out);
    if (!written) {
        return written;
    }
    std::ranges::copy(payload, out.begin() + kFullHeaderSize);
    return kFullHeaderSize + payload.size();
}

Result<std::size_t> encodeMiniFrame(std::uint16_t sourceCall, std::uint16_t timestamp,
                                    std::span<const std::uint8_t> payload,
                                    std::span<std::uint8_t> out) noexcept
{
    // Call number 0 is refused because a zero first word would decode as a meta frame.
    if (sourceCall == 0 || sourceCall > kMaxCallNumber) {
        return Error::BadCallNumber;
    }
    if (out.size() < kMiniHeaderSize + payload.size()) {
        return Error::BufferTooSmall;
    }
    detail::storeU16(out, 0, sourceCall);
    detail::storeU16(out, 2, timestamp);
    std::ranges::copy(payload, out.begin() + kMiniHeaderSize);
    return kMiniHeaderSize + payload.size();
}

Error markRetransmission(std::span<std::uint8_t> frame, std::uint8_t iseqno) noexcept
{
    if (frame.size() < kFullHeaderSize) {
        return Error::Truncated;
    }
    if ((frame[0] & kTopBit) == 0) {
        return Error::NotFullFrame;
    }
    // Octet 2 is the high byte of the destination word, so its top bit is the R bit that
    // decodeFullFrame reads.
    frame[2] |= kTopBit;
    frame[9] = iseqno;
    return Error::Ok;
}

} // namespace iax2
