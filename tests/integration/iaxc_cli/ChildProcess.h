// A program started by a test, with its stdout read line by line. The destructor ends it
// by its PID if it is still running.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace iaxtest {

using namespace std::chrono_literals;

class ChildProcess
{
public:
    // With mergeStderr the program's stderr is read as part of its stdout.
    explicit ChildProcess(std::vector<std::string> argv, bool mergeStderr = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next stdout line, or nothing on end of output or when the timeout passes.
    [[nodiscard]] std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads lines until one satisfies the predicate; all lines read are kept in lines().
    [[nodiscard]] std::optional<std::string>
    waitForLine(const std::function<bool(const std::string&)>& match,
                std::chrono::milliseconds timeout);
    // Reads the rest of stdout and waits for the exit status (-1 if killed by a signal).
    [[nodiscard]] std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    void sendSignal(int signal) const;
    // Writes one line to the program's stdin.
    void writeLine(const std::string& line) const;

    [[nodiscard]] const std::vector<std::string>& lines() const { return m_lines; }
    [[nodiscard]] pid_t pid() const { return m_pid; }

private:
    [[nodiscard]] bool fillBuffer(std::chrono::steady_clock::time_point deadline);

    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_stdin = -1;
    bool m_eof = false;
    std::optional<int> m_status;
    std::string m_buffer;
    std::vector<std::string> m_lines;
};

// A UDP port on 127.0.0.1 that was free a moment ago, for programs that need a fixed one.
[[nodiscard]] int freeUdpPort();

// The string or integer value of "key" in one of our flat JSON lines ("" when absent).
[[nodiscard]] std::string jsonValue(const std::string& line, const std::string& key);

} // namespace iaxtest
