// Captures loopback UDP traffic of one port with tshark and checks how it decodes as IAX2.
#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace iaxtest {

struct CaptureSummary
{
    int packets = 0;
    int malformed = 0;
    int voiceFrom = 0; // voice frames (full or mini) sent from the port given to summarise()
};

class PacketCapture
{
public:
    // Starts capturing UDP traffic to or from port on lo; stops by itself after maxSeconds.
    PacketCapture(int port, const std::string& file, int maxSeconds);
    ~PacketCapture();

    [[nodiscard]] bool started() const { return m_started; }
    // Stops the capture and decodes the file with the port as IAX2.
    [[nodiscard]] CaptureSummary summarise(int voiceSourcePort);

private:
    int m_port;
    std::string m_file;
    std::unique_ptr<ChildProcess> m_tshark;
    bool m_started = false;
};

[[nodiscard]] bool tsharkAvailable();
// Capturing on lo and running iaxmodem (it chowns its pty) need root.
[[nodiscard]] bool runningAsRoot();

} // namespace iaxtest
