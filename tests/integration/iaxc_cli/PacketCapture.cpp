/*
 * Runs tshark as a child process to capture one UDP port on lo into a file, then runs tshark again
 * over that file to count frames. The constructor returns once tshark reports "Capture started" or
 * after 15 s, and started() tells which. summarise must be called after the traffic, because it
 * ends the capture with SIGINT before decoding. Each count is a separate tshark read of the whole
 * file, with the port forced to decode as IAX2 and an optional display filter. It yields one
 * output line per matching frame.
 */
#include "PacketCapture.h"

#include <csignal>
#include <unistd.h>

namespace iaxtest {
namespace {

constexpr const char* kTshark = "/usr/bin/tshark";

std::vector<std::string> decodeLines(const std::string& file, int port, const std::string& filter,
                                     const std::vector<std::string>& fields)
{
    // -d decodes the port as IAX2 whatever its number. With -T fields and -e frame.number, tshark
    // prints one line per frame.
    std::vector<std::string> argv = {
        kTshark, "-r", file, "-d", "udp.port==" + std::to_string(port) + ",iax2", "-T", "fields"};
    // An empty filter counts every frame.
    if (!filter.empty()) {
        argv.insert(argv.end(), {"-Y", filter});
    }
    for (const auto& field : fields) {
        argv.insert(argv.end(), {"-e", field});
    }
    ChildProcess reader(argv);
    (void)reader.waitForExit(30s);
    return reader.lines();
}

} // namespace

bool tsharkAvailable()
{
    return access(kTshark, X_OK) == 0;
}

bool runningAsRoot()
{
    return geteuid() == 0;
}

PacketCapture::PacketCapture(int port, const std::string& file, int maxSeconds)
    : m_port(port), m_file(file)
{
    // stderr is merged so that the wait below also sees lines tshark writes there.
    m_tshark = std::make_unique<ChildProcess>(
        std::vector<std::string>{kTshark, "-i", "lo", "-f", "udp port " + std::to_string(port),
                                 "-w", file, "-a", "duration:" + std::to_string(maxSeconds)},
        true);
    m_started = m_tshark
                    ->waitForLine(
                        [](const std::string& line) {
                            // "Capturing on" comes earlier, before packets are really taken.
                            return line.find("Capture started") != std::string::npos;
                        },
                        15s)
                    .has_value();
}

PacketCapture::~PacketCapture() = default;

CaptureSummary PacketCapture::summarise(int voiceSourcePort)
{
    // Give the last frames time to reach the capture before stopping it.
    usleep(300'000);
    // SIGINT ends the capture before maxSeconds. The file is read only after tshark has exited or
    // 15 s have passed.
    m_tshark->sendSignal(SIGINT);
    (void)m_tshark->waitForExit(15s);

    CaptureSummary summary;
    summary.packets = static_cast<int>(decodeLines(m_file, m_port, "", {"frame.number"}).size());
    summary.malformed =
        static_cast<int>(decodeLines(m_file, m_port, "_ws.malformed", {"frame.number"}).size());
    // Full frames of type 2 or mini frames (packet_type 0), counted only when they come from the
    // given source port.
    const std::string voice = "udp.srcport==" + std::to_string(voiceSourcePort) +
                              " && (iax2.type==2 || iax2.packet_type==0)";
    summary.voiceFrom =
        static_cast<int>(decodeLines(m_file, m_port, voice, {"frame.number"}).size());
    return summary;
}

} // namespace iaxtest
