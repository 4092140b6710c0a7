#pragma once
// One account's registration with its server: REGREQ with the call token and MD5 answer,
// refreshed before the server's REFRESH runs out and retried after a timeout; REGREL to end it.
//
//   Idle --start--> Requesting --REGACK--> Registered --refresh due--> Requesting
//   Requesting --REGREJ--> Rejected (stays so)      Requesting --no answer--> Waiting --retry-->
//   Requesting any --release--> Releasing --REGACK/REGREJ/no answer--> Done
// Loop thread only.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "session/IaxFrames.h"
#include "transport/Transport.h"

namespace iax2 {

enum class RegistrationReply
{
    Accepted,
    Rejected,
    TimedOut,
};

struct Account
{
    std::string user;
    std::string secret;
    PeerAddress server;
};

struct RegistrationTiming
{
    std::chrono::seconds requestedRefresh{60};
    Millis retryAfterTimeout{20'000};
};

class Registration final : private DialogListener
{
public:
    using Report = std::function<void(RegistrationReply)>;

    Registration(Transport& transport, const Clock& clock, Account account,
                 RegistrationTiming timing, Report report);
    ~Registration() override;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    void start();
    // Unregisters; finished() turns true once the server answered or gave up.
    void release();
    void onTick(Millis now);
    [[nodiscard]] std::optional<Millis> nextDeadline() const { return m_due; }
    [[nodiscard]] bool finished() const { return m_phase == Phase::Done; }
    [[nodiscard]] const PeerAddress& server() const { return m_account.server; }

private:
    enum class Phase
    {
        Idle,
        Requesting,
        Registered,
        Rejected,
        Waiting,
        Releasing,
        Done,
    };

    void onFrame(Dialog& dialog, const InboundFrame& frame) override;
    void onTimeout(Dialog& dialog) override;
    void openRequest();
    void sendRequest(const std::optional<std::string>& md5);
    void onChallenge(const InboundFrame& frame);
    void onAccepted(const InboundFrame& frame);
    void finish(RegistrationReply reply);
    void closeDialog();
    [[nodiscard]] IaxCommand requestCommand() const;
    [[nodiscard]] Millis now() const;

    Transport& m_transport;
    const Clock& m_clock;
    Account m_account;
    RegistrationTiming m_timing;
    Report m_report;
    Phase m_phase = Phase::Idle;
    Dialog* m_dialog = nullptr;
    CallToken m_token;
    std::optional<Millis> m_due;
};

} // namespace iax2
