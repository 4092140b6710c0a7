#pragma once
// A lossy, jittery network between two engines on loopback: whatever reaches the front port
// goes on to the target from the back port, and replies come back the same way, each datagram
// dropped or delayed by seeded chance so a run can be repeated.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace iax2::testing {

struct NetworkFaults
{
    double loss = 0.0;                  // probability a datagram is dropped
    std::chrono::milliseconds jitter{}; // each datagram waits between 0 and twice this
    std::uint32_t seed = 1;
};

class UdpRelay
{
public:
    UdpRelay(std::uint16_t targetPort, NetworkFaults faults);
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    [[nodiscard]] std::uint16_t port() const { return m_frontPort; }
    [[nodiscard]] std::uint64_t dropped() const { return m_dropped.load(); }
    [[nodiscard]] std::uint64_t forwarded() const { return m_forwarded.load(); }

private:
    void run(std::uint16_t targetPort, NetworkFaults faults);

    int m_front = -1;
    int m_back = -1;
    std::uint16_t m_frontPort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_dropped{0};
    std::atomic<std::uint64_t> m_forwarded{0};
    std::thread m_thread;
};

} // namespace iax2::testing
