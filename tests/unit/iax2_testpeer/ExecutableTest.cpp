// The executable as scripts use it: the port on the first line, events as JSON lines, stdin
// commands, exit status 0 on SIGTERM and 2 on bad arguments.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PeerFixture.h"

namespace iax2::testpeer {
namespace {

// Runs the test peer executable with pipes on its stdin and stdout and reaps it on destruction.
class PeerProcess
{
public:
    explicit PeerProcess(const std::vector<std::string>& args)
    {
        // Each array gets the read end at 0 and the write end at 1.
        if (pipe(m_stdin.data()) != 0 || pipe(m_stdout.data()) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, m_stdin[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, m_stdout[1], STDOUT_FILENO);
        m_command.emplace_back(TESTPEER_EXECUTABLE);
        m_command.insert(m_command.end(), args.begin(), args.end());
        // argv points into the m_command strings, which stay alive as a member.
        std::vector<char*> argv;
        for (std::string& arg : m_command) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, TESTPEER_EXECUTABLE, &actions, nullptr, argv.data(), environ) !=
            0) {
            throw std::runtime_error("spawn");
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes the child's pipe ends, so read returns 0 once the child exits.
        close(m_stdin[0]);
        close(m_stdout[1]);
    }

    ~PeerProcess()
    {
        // m_pid is still positive only when waitStatus was never called. The child is then killed
        // and reaped.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            [[maybe_unused]] const int status = waitStatus();
        }
        close(m_stdin[1]);
        close(m_stdout[0]);
    }

    void write(const std::string& text)
    {
        ASSERT_EQ(::write(m_stdin[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The next stdout line containing `needle`, or "" after the timeout.
    std::string lineWith(const std::string& needle, Millis timeout = kWait)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // Whole buffered lines are tried first, and lines without the needle are dropped. A
            // partial last line stays in m_buffer for the next read.
            for (auto end = m_buffer.find('\n'); end != std::string::npos;
                 end = m_buffer.find('\n')) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                if (line.find(needle) != std::string::npos) {
                    return line;
                }
            }
            const auto left =
                std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
            pollfd fd{m_stdout[0], POLLIN, 0};
            // Empty on a spent deadline or on poll timeout or error.
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                return {};
            }
            std::array<char, 1024> chunk{};
            const ssize_t got = read(m_stdout[0], chunk.data(), chunk.size());
            // End of file or a read error also gives an empty line.
            if (got <= 0) {
                return {};
            }
            m_buffer.append(chunk.data(), static_cast<std::size_t>(got));
        }
    }

    void signal(int number) { kill(m_pid, number); }

    int waitStatus()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        // -1 when the child died by a signal rather than exiting.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::vector<std::string> m_command;
    pid_t m_pid = -1;
    std::array<int, 2> m_stdin{};
    std::array<int, 2> m_stdout{};
    std::string m_buffer;
};

// Skips the 7 characters of "port": and lets stoi read the digits up to the next non-digit.
// Returns 0 when the key is absent.
std::uint16_t portOf(const std::string& listening)
{
    const auto at = listening.find("\"port\":");
    return at == std::string::npos
               ? 0
               : static_cast<std::uint16_t>(std::stoi(listening.substr(at + 7)));
}

using ExecutableTest = PeerFixture;

TEST_F(ExecutableTest, PrintsThePortThenEventsAndStopsOnSigterm)
{
    // Port 0 makes the peer pick one and print it on its listening line.
    PeerProcess process({"--port", "0", "--account", "100:secret", "--min-refresh", "1"});
    const std::string listening = process.lineWith("listening");
    // rfind with position 0 matches only a prefix, so the listening line must start exactly this
    // way.
    ASSERT_EQ(listening.rfind("{\"type\":\"listening\",\"port\":", 0), 0U) << listening;
    const std::uint16_t port = portOf(listening);
    ASSERT_NE(port, 0);

    // The requested refresh of 30 must come back in the registered event.
    const auto ack = registerAs(client, port, IaxCommand::RegReq, "100", "secret", 30);
    ASSERT_TRUE(ack && ack->is(IaxCommand::RegAck));
    const std::string registered = process.lineWith("registered");
    EXPECT_NE(registered.find("\"user\":\"100\""), std::string::npos) << registered;
    EXPECT_NE(registered.find("\"refresh\":30"), std::string::npos) << registered;

    process.write("originate 999,0,echo\n");
    // User 999 never registered, so no calling line may appear within 300 ms.
    EXPECT_EQ(process.lineWith("calling", Millis{300}), "") << "999 never registered";
    process.signal(SIGTERM);
    // SIGTERM must give a clean exit with status 0.
    EXPECT_EQ(process.waitStatus(), 0);
}

TEST_F(ExecutableTest, BadArgumentsExitWithStatusTwo)
{
    // An account without a colon is rejected at startup with exit status 2.
    PeerProcess process({"--account", "no-colon"});
    EXPECT_EQ(process.waitStatus(), 2);
}

} // namespace
} // namespace iax2::testpeer
