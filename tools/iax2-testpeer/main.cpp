// iax2-testpeer: the test PBX as a process. Events go to stdout as JSON lines, messages to
// stderr; SIGINT or SIGTERM (or --exit-after) stops it.

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string_view>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "testpeer/PeerOptions.h"
#include "testpeer/StdinCommands.h"
#include "testpeer/TestPeer.h"

using namespace iax2::testpeer;

namespace {

// Signals arrive on a descriptor the main loop polls; blocked before the PBX thread starts so
// that thread never takes them.
int blockStopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signalfd(-1, &signals, SFD_CLOEXEC);
}

void printEvent(const PeerEvent& event)
{
    const std::string line = event.toJson() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Waits for a stop signal, the exit time or stdin commands.
void serve(TestPeer& peer, int signalFd, std::optional<iax2::Millis> exitAfter)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = exitAfter ? std::optional(Clock::now() + *exitAfter) : std::nullopt;
    LineSplitter lines;
    bool stdinOpen = true;
    std::array<char, 4096> buffer{};
    for (;;) {
        std::array<pollfd, 2> fds{pollfd{signalFd, POLLIN, 0}, pollfd{STDIN_FILENO, POLLIN, 0}};
        int timeout = -1;
        if (deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0) {
                return;
            }
            timeout = static_cast<int>(left.count());
        }
        if (poll(fds.data(), stdinOpen ? 2 : 1, timeout) < 0 || (fds[0].revents & POLLIN) != 0) {
            return;
        }
        if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
            stdinOpen = got > 0; // at end of input the PBX keeps running
            lines.feed(std::string_view(buffer.data(), got > 0 ? static_cast<std::size_t>(got) : 0),
                       [&peer](std::string_view line) {
                           if (const auto error = runCommand(peer, line)) {
                               std::cerr << "iax2-testpeer: " << *error << "\n";
                           }
                       });
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    auto options = parsePeerOptions(args);
    if (!options) {
        std::cerr << "iax2-testpeer: " << options.error() << "\n" << peerUsage();
        return 2;
    }
    if (options->help) {
        std::cout << peerUsage();
        return 0;
    }
    const int signalFd = blockStopSignals();
    auto peer = TestPeer::start(options->config, printEvent);
    if (!peer) {
        std::cerr << "iax2-testpeer: " << peer.error() << "\n";
        return 1;
    }
    for (const OriginateRequest& request : options->originations) {
        peer.value()->originate(request.user, request.extension, request.after);
    }
    serve(*peer.value(), signalFd, options->exitAfter);
    peer.value()->stop();
    close(signalFd);
    return 0;
}
