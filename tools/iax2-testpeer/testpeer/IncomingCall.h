#pragma once
// A call a client places to one of the PBX's extensions:
//
//   NEW (token checked by the PBX) -> AUTHREQ (MD5 only, fresh challenge)
//   AUTHREP right answer, known number, shared codec -> ACCEPT, then by extension:
//       echo, tone, hangupN: RINGING, ANSWER     ring: RINGING
//       busy: BUSY          congestion: CONGESTION
//   AUTHREP wrong or plaintext -> REJECT 29; unknown number -> REJECT 1; no codec -> REJECT 58
//   no AUTHREP within authTimeout -> dropped

#include <cstdint>
#include <string>

#include "protocol/IeList.h"
#include "testpeer/PeerCall.h"

namespace iax2::testpeer {

class IncomingCall final : public PeerCall
{
public:
    explicit IncomingCall(PbxContext& context) : PeerCall(context, "in") {}

private:
    bool handleSetup(const InboundFrame& frame) override;
    void onNew(const IeList& ies);
    void onAuthRep(const IeList& ies);
    [[nodiscard]] bool authenticated(const IeList& ies);
    void connect(const Extension& extension, MediaFormat format);

    enum class Phase
    {
        New,
        Challenged,
        Connected
    };
    Phase m_phase = Phase::New;
    std::string m_challenge;
    std::uint64_t m_offeredFormat = 0;
    std::uint64_t m_offeredCapability = 0;
};

} // namespace iax2::testpeer
