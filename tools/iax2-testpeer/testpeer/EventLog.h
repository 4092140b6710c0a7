#pragma once
// Everything the PBX reports, kept for tests to wait on and handed to a sink (the executable
// prints it). The PBX thread adds; any thread reads and waits.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testpeer/PeerEvent.h"
#include "transport/Clock.h"

namespace iax2::testpeer {

class EventLog
{
public:
    using Sink = std::function<void(const PeerEvent&)>;
    using Match = std::function<bool(const PeerEvent&)>;

    explicit EventLog(Sink sink = {}) : m_sink(std::move(sink)) {}

    void add(PeerEvent event);

    [[nodiscard]] std::vector<PeerEvent> snapshot() const;
    [[nodiscard]] std::size_t count(const Match& match) const;
    // The occurrence-th event (from the start of the log) that matches, waiting up to timeout
    // for it to arrive.
    [[nodiscard]] std::optional<PeerEvent> waitFor(const Match& match, Millis timeout,
                                                   std::size_t occurrence = 1) const;

private:
    [[nodiscard]] std::optional<PeerEvent> findLocked(const Match& match,
                                                      std::size_t occurrence) const;

    Sink m_sink;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_added;
    std::vector<PeerEvent> m_events;
};

// An event of this type whose text fields hold these values.
[[nodiscard]] EventLog::Match eventOf(std::string type,
                                      std::vector<std::pair<std::string, std::string>> fields = {});

} // namespace iax2::testpeer
