#pragma once
// What the PBX sends beyond the session layer's helpers: the stateless replies that go out
// before any dialog exists, and the values REGACK reports.

#include <functional>

#include "protocol/FrameCodec.h"
#include "protocol/IeWriter.h"
#include "transport/DatagramSender.h"
#include "transport/PeerAddress.h"

namespace iax2::testpeer {

using IeFill = std::function<void(IeWriter&)>;

// A reply from call number 1 that opens nothing (CALLTOKEN, or the reject for a missing token).
void sendStateless(DatagramSender& out, const PeerAddress& to, const FullHeader& request,
                   IaxCommand command, const IeFill& fill = {});

[[nodiscard]] ApparentAddress apparentAddressOf(const PeerAddress& peer);
[[nodiscard]] DateTime currentUtc();

} // namespace iax2::testpeer
