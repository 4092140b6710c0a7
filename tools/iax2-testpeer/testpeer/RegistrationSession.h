#pragma once
// The registrar's side of one REGREQ or REGREL dialog:
//
//   REGREQ/REGREL (token checked by the PBX) -> REGAUTH (MD5 only, fresh challenge)
//   REGREQ/REGREL + MD5_RESULT  -> right answer: REGACK   (REGREQ: the user is reachable here)
//                                  wrong answer, unknown user, plaintext: REGREJ (cause 29)
//   no answer within authTimeout -> dropped
//
// Unknown users are challenged like known ones, so a scanner cannot tell which exist.

#include <optional>
#include <string>

#include "protocol/IeList.h"
#include "testpeer/PeerSession.h"

namespace iax2::testpeer {

class RegistrationSession final : public PeerSession
{
public:
    using PeerSession::PeerSession;

protected:
    void handle(const InboundFrame& frame) override;
    void onPeerGone() override;
    [[nodiscard]] std::optional<Millis> due() const override { return m_authDeadline; }
    void onDueTimer(Millis now) override;

private:
    void challenge(IaxCommand command, const IeList& ies, std::string_view user);
    void checkAnswer(const IeList& ies, std::string_view user);
    void accept();
    void reject(std::string_view reason);
    [[nodiscard]] std::chrono::seconds grantedRefresh() const;

    IaxCommand m_command = IaxCommand::RegReq;
    std::string m_user;
    std::string m_challenge;
    std::optional<std::uint16_t> m_requestedRefresh;
    std::optional<Millis> m_authDeadline;
};

} // namespace iax2::testpeer
