// One run of iaxc-cli: registers, places or answers a call, fires the call timers and winds
// down. Runs on the main thread; library events arrive through the EventQueue.
#pragma once

#include "CliOptions.h"
#include "EventQueue.h"

#include <functional>
#include <optional>

namespace iaxcli {

class CliRun
{
public:
    using Clock = EventQueue::Clock;

    CliRun(const CliOptions& options, EventQueue& events, std::function<bool()> stopRequested);

    // Returns the exit status: 0 when the run ended as asked, 1 when it failed.
    [[nodiscard]] int run();

private:
    struct Call
    {
        int number = -1;
        bool outgoing = false;
        std::optional<Clock::time_point> answeredAt;
        bool held = false;
        bool unheld = false;
        bool hungUp = false;
    };

    [[nodiscard]] bool start();
    void handle(const iaxc_event& event);
    void onRegistration(const iaxc_ev_registration& reg);
    void onCallState(const iaxc_ev_call_state& state);
    void onAnswered();
    void fireCallTimers();
    [[nodiscard]] Clock::time_point nextDeadline() const;
    [[nodiscard]] std::optional<Clock::time_point>
    afterAnswer(const std::optional<double>& seconds) const;
    void finish(int status);
    void windDown();

    const CliOptions& m_options;
    EventQueue& m_events;
    std::function<bool()> m_stopRequested;
    Clock::time_point m_start;
    int m_registrationId = 0;
    bool m_registered = false;
    bool m_callPlaced = false;
    std::optional<Call> m_call;
    std::optional<int> m_status; // set once the run should end
};

} // namespace iaxcli
