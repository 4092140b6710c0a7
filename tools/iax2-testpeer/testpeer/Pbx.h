#pragma once
// The test PBX on one transport: gates every dialog-opening frame with a call token, starts
// the registration and call sessions, and runs their timers, registration expiry and delayed
// originations from one loop timer. Loop thread only.

#include <memory>
#include <string>
#include <vector>

#include "testpeer/CallTokens.h"
#include "testpeer/Extension.h"
#include "testpeer/PbxContext.h"
#include "testpeer/PeerSession.h"
#include "transport/EventLoop.h"
#include "transport/Transport.h"

namespace iax2::testpeer {

class Pbx final : public UnsolicitedHandler
{
public:
    Pbx(EventLoop& loop, Transport& transport, DatagramSender& out, const PeerConfig& config,
        EventLog& log);
    ~Pbx() override;
    Pbx(const Pbx&) = delete;
    Pbx& operator=(const Pbx&) = delete;

    DialogListener* onUnsolicited(const PeerAddress& from, const FullFrameView& frame) override;

    // Calls a user after a delay, once registered (waiting a while for the registration); the
    // call then behaves as the extension says.
    void originate(const std::string& user, const std::string& extension, Millis after);

private:
    struct Origination
    {
        std::string user;
        Extension extension;
        Millis due;
        Millis giveUpAt; // still not registered by then: the origination fails
    };

    [[nodiscard]] bool admit(const PeerAddress& from, const FullFrameView& frame,
                             IaxCommand command);
    [[nodiscard]] std::unique_ptr<PeerSession> sessionFor(IaxCommand command);
    void startOrigination(const Origination& origination);
    void processOriginations(Millis now);
    void changed();
    void housekeeping();
    void onTimer();
    void rearm();

    EventLoop& m_loop;
    DatagramSender& m_out;
    EventLog& m_log;
    PbxContext m_context;
    CallTokens m_tokens;
    EventLoop::TimerId m_timer;
    bool m_housekeepingPosted = false;
    std::vector<std::unique_ptr<PeerSession>> m_sessions;
    std::vector<Origination> m_originations;
};

} // namespace iax2::testpeer
