#pragma once
// A call the PBX places to a registered user:
//
//   NEW (empty CALLTOKEN) --CALLTOKEN--> NEW with the token (a few rounds at most)
//   --AUTHREQ--> AUTHREP with the account's secret (MD5 only)
//   --ACCEPT--> accepted --RINGING--> ringing --ANSWER--> answered: the extension's behaviour
//   --BUSY / CONGESTION--> HANGUP from us

#include <string>

#include "session/IaxFrames.h"
#include "testpeer/PeerCall.h"

namespace iax2::testpeer {

class OutgoingCall final : public PeerCall
{
public:
    OutgoingCall(PbxContext& context, const std::string& user, const Extension& extension);

    // Sends the NEW on the dialog the PBX opened towards the user.
    void start(Dialog& dialog);

private:
    bool handleSetup(const InboundFrame& frame) override;
    void sendNew();
    void answerChallenge(const InboundFrame& frame);
    void onAccept(const InboundFrame& frame);

    Extension m_extension;
    CallToken m_token;
};

} // namespace iax2::testpeer
