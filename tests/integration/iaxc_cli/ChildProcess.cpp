/*
 * Runs a program as a child with pipes on its stdin and stdout, then reads its output line by line
 * against deadlines, writes lines to it and waits for its exit. m_buffer holds output not yet
 * split into lines, m_lines keeps every line read, and m_status is set once the exit is seen,
 * after which no kill or signal is sent. Two helpers pick a free loopback UDP port and pull one
 * value from a JSON line.
 */
#include "ChildProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace iaxtest {

using Clock = std::chrono::steady_clock;

ChildProcess::ChildProcess(std::vector<std::string> argv, bool mergeStderr)
{
    int fds[2];
    int input[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 actions give the child its
    // copies as stdin and stdout.
    if (pipe2(fds, O_CLOEXEC) != 0 || pipe2(input, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (mergeStderr) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    }
    std::vector<char*> args;
    for (auto& arg : argv) {
        // The strings are the by-value argv, which lives until the constructor returns, so the
        // pointers stay valid through the spawn.
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    // posix_spawn does no PATH search, so argv[0] must be a path; the child inherits this
    // environment.
    const int rc = posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends, so EOF on stdout appears once the child exits.
    close(fds[1]);
    close(input[0]);
    m_stdout = fds[0];
    m_stdin = input[1];
    // A failed constructor runs no destructor, so both ends are closed here before throwing.
    if (rc != 0) {
        close(m_stdout);
        close(m_stdin);
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

ChildProcess::~ChildProcess()
{
    // A child whose exit was never seen is killed and reaped so none outlives the test.
    if (!m_status) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    close(m_stdout);
    close(m_stdin);
}

bool ChildProcess::fillBuffer(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Nothing is read after EOF or once the deadline has passed.
    if (m_eof || left.count() <= 0) {
        return false;
    }
    pollfd pfd{m_stdout, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
        return false;
    }
    char chunk[4096];
    const ssize_t n = read(m_stdout, chunk, sizeof chunk);
    // Zero bytes means EOF; a read error is treated the same way.
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // The newline is dropped from the line and erased from the buffer; trailing output without
        // a newline is never returned.
        if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            m_lines.push_back(line);
            return line;
        }
        if (!fillBuffer(deadline)) {
            return std::nullopt;
        }
    }
}

std::optional<std::string>
ChildProcess::waitForLine(const std::function<bool(const std::string&)>& match,
                          std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    // One deadline covers the whole wait, and each readLine gets what remains; skipped lines are
    // consumed but still kept in m_lines.
    while (auto line = readLine(
               std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()))) {
        if (match(*line)) {
            return line;
        }
    }
    return std::nullopt;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!m_status && Clock::now() < deadline) {
        // Draining output meanwhile keeps the child from blocking on a full pipe.
        while (readLine(10ms)) {
        }
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // A child ended by a signal is reported as -1.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            // Output written just before exit is collected after the exit is seen.
            while (readLine(100ms)) {
            }
        }
    }
    return m_status;
}

void ChildProcess::sendSignal(int signal) const
{
    if (!m_status) {
        kill(m_pid, signal);
    }
}

void ChildProcess::writeLine(const std::string& line) const
{
    // A program that already exited must fail the test, not kill it.
    static const bool ignorePipe = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignorePipe;
    const std::string text = line + "\n";
    (void)!write(m_stdin, text.data(), text.size());
}

// Binds port 0 on loopback, reads the port the system assigned and closes the socket again.
int freeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    close(fd);
    return ntohs(addr.sin_port);
}

// Finds "key": and returns a quoted value without its quotes, or a bare value up to the next comma
// or brace, so {"line":0} with key line gives "0". A missing key yields an empty string.
std::string jsonValue(const std::string& line, const std::string& key)
{
    const std::string needle = "\"" + key + "\":";
    auto pos = line.find(needle);
    if (pos == std::string::npos) {
        return "";
    }
    pos += needle.size();
    if (line[pos] == '"') {
        const auto end = line.find('"', pos + 1);
        return line.substr(pos + 1, end - pos - 1);
    }
    const auto end = line.find_first_of(",}", pos);
    return line.substr(pos, end - pos);
}

} // namespace iaxtest
