#pragma once
// Commands typed or piped into the running executable, one per line.

#include <optional>
#include <string>
#include <string_view>

#include "testpeer/TestPeer.h"

namespace iax2::testpeer {

// Splits what arrives on stdin into lines, whatever the read boundaries.
class LineSplitter
{
public:
    // Appends bytes; calls onLine for every complete line (without the newline).
    template <typename OnLine> void feed(std::string_view bytes, OnLine&& onLine)
    {
        m_pending.append(bytes);
        for (auto end = m_pending.find('\n'); end != std::string::npos;
             end = m_pending.find('\n')) {
            onLine(std::string_view(m_pending).substr(0, end));
            m_pending.erase(0, end + 1);
        }
    }

private:
    std::string m_pending;
};

// Runs one command line on the peer; the error text when the line is not a command.
[[nodiscard]] std::optional<std::string> runCommand(TestPeer& peer, std::string_view line);

} // namespace iax2::testpeer
