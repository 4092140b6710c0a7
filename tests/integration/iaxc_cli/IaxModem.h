// iaxmodem, an independent IAX2 stack, run from a throw-away config and driven with AT
// commands on the pty it creates.
#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>

namespace iaxtest {

class IaxModem
{
public:
    // Listens on 127.0.0.1:port (as its own config says); dials go to serverHostPort.
    IaxModem(int port, const std::string& serverHostPort);
    ~IaxModem();
    IaxModem(const IaxModem&) = delete;
    IaxModem& operator=(const IaxModem&) = delete;

    [[nodiscard]] static bool installed();
    // True once the pty answers AT with OK.
    [[nodiscard]] bool ready() const { return m_ready; }
    // Sends one AT command line.
    void send(const std::string& command);
    // Reads pty output until text appears after what earlier waits matched; all output is kept.
    [[nodiscard]] bool waitFor(const std::string& text, std::chrono::milliseconds timeout);
    // The pty output and iaxmodem's own log, for failure messages.
    [[nodiscard]] std::string transcript() const;

private:
    [[nodiscard]] bool openPty(std::chrono::milliseconds timeout);

    std::string m_dir;
    std::unique_ptr<ChildProcess> m_process;
    int m_pty = -1;
    bool m_ready = false;
    std::string m_output;
    std::size_t m_consumed = 0;
};

} // namespace iaxtest
