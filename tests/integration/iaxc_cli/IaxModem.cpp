#include "IaxModem.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace iaxtest {
namespace {

constexpr const char* kIaxModem = "/usr/bin/iaxmodem";
using Clock = std::chrono::steady_clock;

std::string makeTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "iaxc-modem-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

} // namespace

bool IaxModem::installed()
{
    return access(kIaxModem, X_OK) == 0;
}

IaxModem::IaxModem(int port, const std::string& serverHostPort) : m_dir(makeTempDir())
{
    // refresh 0: no registration; the modem only calls and answers.
    std::ofstream(m_dir + "/modem") << "device " << m_dir << "/ttyIAX\n"
                                    << "owner root:root\nmode 600\n"
                                    << "port " << port << "\nrefresh 0\n"
                                    << "server " << serverHostPort << "\n"
                                    << "peername modem\nsecret modemsecret\n"
                                    << "cidname Modem\ncidnumber 5551234\ncodec ulaw\niax2debug\n";
    // iaxmodem reads its config by name from /etc/iaxmodem; a relative name reaches ours.
    m_process = std::make_unique<ChildProcess>(
        std::vector<std::string>{kIaxModem, "../.." + m_dir + "/modem"}, true);
    if (openPty(5s)) {
        // Plain AT: after ATZ the modem turns calls away as busy for a while.
        send("AT");
        m_ready = waitFor("OK", 5s);
    }
}

IaxModem::~IaxModem()
{
    if (m_pty >= 0) {
        close(m_pty);
    }
    m_process.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

bool IaxModem::openPty(std::chrono::milliseconds timeout)
{
    const std::string device = m_dir + "/ttyIAX";
    const auto deadline = Clock::now() + timeout;
    // iaxmodem creates the link once it is up; nothing to wait on but the file itself.
    while (m_pty < 0 && Clock::now() < deadline) {
        m_pty = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_pty < 0) {
            (void)m_process->readLine(50ms);
        }
    }
    if (m_pty < 0) {
        return false;
    }
    termios mode{};
    tcgetattr(m_pty, &mode);
    cfmakeraw(&mode);
    tcsetattr(m_pty, TCSANOW, &mode);
    return true;
}

void IaxModem::send(const std::string& command)
{
    const std::string line = command + "\r";
    (void)!write(m_pty, line.data(), line.size());
}

std::string IaxModem::transcript() const
{
    std::string text = "pty:\n" + m_output + "\niaxmodem:\n";
    for (const auto& line : m_process->lines()) {
        text += line + "\n";
    }
    return text;
}

bool IaxModem::waitFor(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    auto found = m_output.find(text, m_consumed);
    while (found == std::string::npos) {
        // Keep iaxmodem's log pipe drained so it never blocks on a full pipe.
        while (m_process->readLine(1ms)) {
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd pfd{m_pty, POLLIN, 0};
        if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char chunk[512];
        const ssize_t n = read(m_pty, chunk, sizeof chunk);
        if (n > 0) {
            m_output.append(chunk, static_cast<std::size_t>(n));
        }
        found = m_output.find(text, m_consumed);
    }
    m_consumed = found + text.size();
    return true;
}

} // namespace iaxtest
