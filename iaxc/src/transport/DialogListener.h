#pragma once
// How a dialog hands its results to the layer above (a call or registration session).
// Called on the loop thread; a listener may send on the dialog or close it from inside.

#include <cstdint>
#include <span>

#include "protocol/ProtocolConstants.h"

namespace iax2 {

class Dialog;

// A frame delivered once, in order. Views into the receive buffer: copy what you keep.
struct InboundFrame
{
    FrameType type = FrameType::Iax;
    std::uint64_t subclass = 0;  // for mini frames: the format of the last full voice frame
    std::uint32_t timestamp = 0; // full 32-bit call time, rebuilt for mini frames
    std::span<const std::uint8_t> payload;
    bool mini = false;
};

class DialogListener
{
public:
    virtual ~DialogListener() = default;
    virtual void onFrame(Dialog& dialog, const InboundFrame& frame) = 0;
    // A reliable frame went unacknowledged through every retry: the peer is gone.
    virtual void onTimeout(Dialog& dialog) = 0;
};

} // namespace iax2
