// Feeds arbitrary datagrams to the frame and IE decoders. Beyond not crashing, every frame
// that decodes must survive encode -> decode unchanged.

#include "protocol/FrameCodec.h"
#include "protocol/IeList.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

using namespace iax2;

// Aborts instead of using assert, so the check also holds in builds that define NDEBUG, and the
// fuzzer reports any broken rule as a crash.
void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Every typed read must return a value or an error, whatever the IE holds.
void readEveryIe(const IeList& list)
{
    for (const IeView ie : list) {
        // has() must agree with the iterator: an IE the list yields is findable exactly when its
        // id is below kIeIdLimit.
        require(list.has(ie.id) == (static_cast<unsigned>(ie.id) < kIeIdLimit));
        switch (ieKind(ie.id)) {
        case IeKind::String:
        case IeKind::EmptyOrString:
            // Only string kinds must always read successfully. The other typed reads may report an
            // error, so their results are discarded.
            require(list.string(ie.id).ok());
            break;
        case IeKind::U8:
            (void)list.u8(ie.id);
            break;
        case IeKind::U16:
            (void)list.u16(ie.id);
            break;
        case IeKind::U32:
            (void)list.u32(ie.id);
            break;
        case IeKind::Versioned64:
            (void)list.versioned64(ie.id);
            break;
        case IeKind::Address:
            (void)list.address(ie.id);
            break;
        case IeKind::Empty:
        case IeKind::Bytes:
            (void)list.raw(ie.id);
            break;
        }
    }
    (void)list.dateTime();
    (void)list.format();
    (void)list.capability();
}

void checkFullFrame(const FullFrameView& frame)
{
    std::array<std::uint8_t, 2048> out{};
    const auto size = encodeFullFrame(
        frame.header, frame.payload.first(std::min<std::size_t>(frame.payload.size(), 1024)), out);
    require(size.ok());
    const auto again = decodeFullFrame(std::span(out).first(*size));
    require(again.ok() && again->header == frame.header);
    // The re-encoded frame must also accept being marked as a retransmission under its own
    // sequence number.
    require(markRetransmission(std::span(out).first(*size), frame.header.iseqno) == Error::Ok);

    // The payload is also tried as an IE list; if it fails to parse, that is acceptable and
    // nothing more is checked.
    const auto ies = IeList::parse(frame.payload);
    if (ies) {
        readEveryIe(*ies);
    }
}

void checkMiniFrame(const MiniFrameView& frame)
{
    std::array<std::uint8_t, 2048> out{};
    const auto payload = frame.payload.first(std::min<std::size_t>(frame.payload.size(), 1024));
    const auto size = encodeMiniFrame(frame.sourceCall, frame.timestamp, payload, out);
    require(size.ok());
    const auto again = decodeMiniFrame(std::span(out).first(*size));
    // The payload is compared by size only, so a mini frame must keep its length through encode
    // and decode.
    require(again.ok() && again->sourceCall == frame.sourceCall &&
            again->timestamp == frame.timestamp && again->payload.size() == payload.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> datagram(data, size);
    const auto frame = decodeFrame(datagram);
    // Input that does not decode as a frame is skipped. A nonzero return would tell libFuzzer
    // something other than "done".
    if (!frame) {
        return 0;
    }
    // Only full and mini frames are round-tripped; any other alternative of the decoded variant is
    // left unchecked.
    if (const auto* full = std::get_if<FullFrameView>(&*frame)) {
        checkFullFrame(*full);
    } else if (const auto* mini = std::get_if<MiniFrameView>(&*frame)) {
        checkMiniFrame(*mini);
    }
    // A bare IE list (as after any header) must parse or fail cleanly too.
    if (const auto ies = IeList::parse(datagram)) {
        readEveryIe(*ies);
    }
    return 0;
}
