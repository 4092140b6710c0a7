#pragma once
// What a dialog needs from its owner: time, the way out, and a place to report new deadlines.

#include "transport/Clock.h"
#include "transport/DatagramSender.h"

namespace iax2 {

struct RetransmitPolicy
{
    Millis firstRetry{1000}; // before any round trip has been measured
    Millis minRetry{100};    // floor for twice the measured round trip
    Millis maxRetry{10000};  // the interval doubles up to this
    int maxRetries = 4;      // resends before the dialog times out
};

class DialogHost
{
public:
    virtual ~DialogHost() = default;
    [[nodiscard]] virtual const Clock& clock() const = 0;
    [[nodiscard]] virtual DatagramSender& sender() = 0;
    [[nodiscard]] virtual const RetransmitPolicy& policy() const = 0;
    // A dialog now has something due at this time.
    virtual void deadlineChanged(Millis due) = 0;
};

} // namespace iax2
