/*
 * A background thread started by the constructor relays UDP datagrams between two loopback
 * sockets. The front socket faces the caller and the back socket faces the target. Each received
 * datagram is dropped or kept by a seeded generator. Kept ones wait in a min-heap ordered by due
 * time until the loop sends them. The drop and forward counters are atomics that other threads
 * read, and the destructor stops and joins the thread before closing the sockets.
 */
#include "UdpRelay.h"

#include <algorithm>
#include <array>
#include <queue>
#include <random>
#include <stdexcept>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace iax2::testing {
namespace {

using Clock = std::chrono::steady_clock;

int loopbackSocket(std::uint16_t* port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the kernel pick a free port, and getsockname reads it back for the
    // caller.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("relay socket");
    }
    *port = ntohs(address.sin_port);
    return fd;
}

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

struct Pending
{
    Clock::time_point due;
    int fd;
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
    // With std::greater this turns the priority queue into a min-heap, so top() is the
    // earliest-due datagram.
    bool operator>(const Pending& other) const { return due > other.due; }
};

} // namespace

UdpRelay::UdpRelay(std::uint16_t targetPort, NetworkFaults faults)
{
    std::uint16_t backPort = 0;
    m_front = loopbackSocket(&m_frontPort);
    m_back = loopbackSocket(&backPort);
    m_thread = std::thread([this, targetPort, faults] { run(targetPort, faults); });
}

UdpRelay::~UdpRelay()
{
    // Joining before closing means the thread never polls or sends on a closed descriptor.
    m_stop = true;
    m_thread.join();
    ::close(m_front);
    ::close(m_back);
}

void UdpRelay::run(std::uint16_t targetPort, NetworkFaults faults)
{
    std::mt19937 random(faults.seed);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // The delay is uniform from 0 to twice the jitter in microseconds, averaging the jitter. For
    // 30 ms that is 0 to 60000 µs. Because delays are independent, a later datagram can leave
    // before an earlier one.
    std::uniform_int_distribution<long> delayUs(0, 2 * faults.jitter.count() * 1000);
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> queue;
    const sockaddr_in target = loopback(targetPort);
    sockaddr_in client{};
    std::array<std::uint8_t, 2048> buffer{};
    std::array<pollfd, 2> fds{pollfd{m_front, POLLIN, 0}, pollfd{m_back, POLLIN, 0}};
    while (!m_stop.load()) {
        auto wait = std::chrono::milliseconds(10); // also how soon a stop is seen
        if (!queue.empty()) {
            // The wait is clamped between 0 and 10 ms, so an overdue datagram means no wait.
            // Truncating to whole milliseconds can wake the loop a little early; the send loop
            // then finds nothing due, and the next pass waits again.
            wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  queue.top().due - Clock::now()),
                              std::chrono::milliseconds(0), wait);
        }
        ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
        for (const pollfd& p : fds) {
            if ((p.revents & POLLIN) == 0) {
                continue;
            }
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const auto got = ::recvfrom(p.fd, buffer.data(), buffer.size(), 0,
                                        reinterpret_cast<sockaddr*>(&from), &length);
            if (got <= 0) {
                continue;
            }
            const bool outbound = p.fd == m_front;
            if (outbound) {
                // The latest sender on the front socket becomes the address that replies from the
                // target are sent to.
                client = from;
            }
            // Draws happen in arrival order, so the same seed and the same datagram order give the
            // same drops and delays.
            if (chance(random) < faults.loss) {
                ++m_dropped;
                continue;
            }
            // Outbound datagrams leave from the back socket toward the target. Replies leave from
            // the front socket, so the caller sees them come from the port it sent to.
            queue.push(Pending{Clock::now() + std::chrono::microseconds(delayUs(random)),
                               outbound ? m_back : m_front,
                               outbound ? target : client,
                               {buffer.begin(), buffer.begin() + got}});
        }
        // Sends every datagram that is already due, earliest first.
        while (!queue.empty() && queue.top().due <= Clock::now()) {
            const Pending& next = queue.top();
            ::sendto(next.fd, next.bytes.data(), next.bytes.size(), 0,
                     reinterpret_cast<const sockaddr*>(&next.to), sizeof next.to);
            ++m_forwarded;
            queue.pop();
        }
    }
}

} // namespace iax2::testing
