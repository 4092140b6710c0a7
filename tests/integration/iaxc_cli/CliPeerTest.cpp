// iaxc-cli and iax2-testpeer as processes on loopback: registration, calls in both
// directions and the call timers, checked on the CLI's JSON lines and the peer's log.
#include "ChildProcess.h"
#include "PacketCapture.h"

#include <arpa/inet.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <netinet/in.h>
#include <span>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace iaxtest {
namespace {

// Compares the "type" field; a line without one yields "" and so matches no non-empty type.
bool isType(const std::string& line, const std::string& type)
{
    return jsonValue(line, "type") == type;
}

// Returns a predicate for waitForLine that needs an exact state value, not a bit. The tests use
// hasState(0) for the line that follows the end of a call.
auto hasState(int state)
{
    return [state](const std::string& line) {
        return isType(line, "state") && jsonValue(line, "state") == std::to_string(state);
    };
}

// True for a state line whose state has bit 16 set, whatever the other bits. The empty check comes
// before std::stoi so that lines without a state never reach it.
bool answeredState(const std::string& line)
{
    const std::string state = jsonValue(line, "state");
    return isType(line, "state") && !state.empty() && (std::stoi(state) & 16) != 0;
}

// A 16-bit mono WAV file with the plain 44-byte header, as the library writes it.
void writeToneWav(const std::string& path, int rate, double hz, double seconds)
{
    // The sample count truncates: 8000 Hz over 3.0 s gives 24000 samples and 48000 data bytes.
    const auto samples = static_cast<std::uint32_t>(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts the 36 header bytes after this field plus the data bytes.
    u32(36 + 2 * samples);
    out << "WAVEfmt ";
    // The fmt chunk is length 16, PCM format 1, one channel, then the rate. The next line holds
    // the byte rate (2 bytes per sample), the block align of 2 and 16 bits per sample.
    u32(16), u16(1), u16(1), u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(2 * rate)), u16(2), u16(16);
    out << "data";
    u32(2 * samples);
    for (std::uint32_t n = 0; n < samples; ++n) {
        // An amplitude of 9000 out of 32767 leaves headroom. The int16 value is cast to uint16
        // only so that u16 writes its two bytes.
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * hz * n / rate))));
    }
}

struct WavContent
{
    int rate = 0;
    std::vector<std::int16_t> samples;
};

// Reads the whole file. Anything shorter than the 44-byte header gives rate 0 and no samples.
WavContent readWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WavContent wav;
    if (bytes.size() < 44) {
        return wav;
    }
    // The rate is taken from offset 24 of the plain header and the samples from offset 44 on. The
    // division by 2 drops an odd trailing byte.
    std::memcpy(&wav.rate, bytes.data() + 24, 4);
    wav.samples.resize((bytes.size() - 44) / 2);
    std::memcpy(wav.samples.data(), bytes.data() + 44, wav.samples.size() * 2);
    return wav;
}

// How much of the signal's power is at hz (1.0 for a pure tone).
double powerShareAt(std::span<const std::int16_t> x, double hz, int rate)
{
    // Correlates x with a cosine and a sine at hz (one DFT bin) and compares that bin's power with
    // the total power. For a tone of amplitude A over whole periods, re²+im² ≈ N²A²/4 and total ≈
    // NA²/2, so the result is about 1. Silence returns 0 instead of dividing by zero.
    double re = 0, im = 0, total = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        re += x[n] * std::cos(2 * M_PI * hz * static_cast<double>(n) / rate);
        im += x[n] * std::sin(2 * M_PI * hz * static_cast<double>(n) / rate);
        total += static_cast<double>(x[n]) * x[n];
    }
    return total == 0 ? 0 : 2 * (re * re + im * im) / (static_cast<double>(x.size()) * total);
}

class CliPeerTest : public ::testing::Test
{
protected:
    // Port 0 lets the peer choose its own port, and m_server is read back from the "listening"
    // line, so startPeer must run before startCli. A failing ASSERT here returns only from this
    // helper.
    void startPeer(std::vector<std::string> extra = {}, int port = 0)
    {
        std::vector<std::string> argv = {TESTPEER_PATH, "--port", std::to_string(port), "--account",
                                         "100:secret"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        m_peer = std::make_unique<ChildProcess>(argv);
        const auto listening = m_peer->waitForLine(
            [](const std::string& line) { return isType(line, "listening"); }, 10s);
        ASSERT_TRUE(listening);
        m_server = "127.0.0.1:" + jsonValue(*listening, "port");
    }

    // User 100 matches the peer's "100:secret". Any other password makes the peer reject the
    // registration.
    std::unique_ptr<ChildProcess> startCli(std::vector<std::string> extra,
                                           const std::string& password = "secret")
    {
        std::vector<std::string> argv = {IAXC_CLI_PATH, "--user",   "100",   "--password",
                                         password,      "--server", m_server};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>(argv);
    }

    // waitForLine consumes the lines it reads. Successive calls therefore find successive peer
    // events in the order they were logged.
    bool peerLogs(const std::string& type, std::chrono::milliseconds timeout = 10s)
    {
        return m_peer
            ->waitForLine([&](const std::string& line) { return isType(line, type); }, timeout)
            .has_value();
    }

    std::unique_ptr<ChildProcess> m_peer;
    std::string m_server;
};

// With --timeout 1 the CLI registers, waits a second, releases its registration and exits with 0.
// The peer's log is then checked for both events in that order.
TEST_F(CliPeerTest, RegistersThenReleasesOnTimeout)
{
    startPeer();
    auto cli = startCli({"--timeout", "1"});
    const auto reg =
        cli->waitForLine([](const std::string& l) { return isType(l, "registration"); }, 10s);
    ASSERT_TRUE(reg);
    EXPECT_EQ(jsonValue(*reg, "reply"), "ack");
    EXPECT_NE(jsonValue(*reg, "id"), "0");
    EXPECT_EQ(cli->waitForExit(10s), 0);
    EXPECT_TRUE(peerLogs("registered"));
    EXPECT_TRUE(peerLogs("unregistered"));
}

TEST_F(CliPeerTest, PasswordFromTheEnvironment)
{
    startPeer();
    // No --password is given, so the password can only come from this variable. It is unset once
    // the CLI has been started by the constructor, so later tests do not see it.
    setenv("IAXC_PASSWORD", "secret", 1);
    ChildProcess cli({IAXC_CLI_PATH, "--user", "100", "--server", m_server, "--timeout", "0.5"});
    unsetenv("IAXC_PASSWORD");
    const auto reg =
        cli.waitForLine([](const std::string& l) { return isType(l, "registration"); }, 10s);
    ASSERT_TRUE(reg);
    EXPECT_EQ(jsonValue(*reg, "reply"), "ack");
    EXPECT_EQ(cli.waitForExit(10s), 0);
}

TEST_F(CliPeerTest, WrongSecretIsRejectedWithStatusOne)
{
    startPeer();
    // A call is asked for too, yet the rejected registration alone ends the CLI with status 1.
    auto cli = startCli({"--call", "echo"}, "wrong");
    const auto reg =
        cli->waitForLine([](const std::string& l) { return isType(l, "registration"); }, 10s);
    ASSERT_TRUE(reg);
    EXPECT_EQ(jsonValue(*reg, "reply"), "rejected");
    EXPECT_EQ(cli->waitForExit(10s), 1);
    EXPECT_TRUE(peerLogs("registration-rejected"));
}

TEST_F(CliPeerTest, RefreshesBeforeTheServerForgets)
{
    // The peer grants exactly 2 s per registration. Three "registered" lines within the 5 s run
    // therefore mean the first registration plus at least two refreshes.
    startPeer({"--min-refresh", "2", "--max-refresh", "2"});
    auto cli = startCli({"--timeout", "5"});
    // The first registration and at least two refreshes within five seconds.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(peerLogs("registered", 6s)) << "registration " << i;
    }
    EXPECT_EQ(cli->waitForExit(10s), 0);
    // lines() keeps every peer line read so far, so this checks the whole log up to this point for
    // an expiry.
    for (const auto& line : m_peer->lines()) {
        EXPECT_FALSE(isType(line, "registration-expired")) << line;
    }
}

// Binding to port 0 on loopback takes a free port, and getsockname reads back which one it was.
TEST(CliSilentServer, RegistrationTimesOut)
{
    // A server that never answers: a bound socket we keep but never read.
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &length);
    const std::string server = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

    ChildProcess cli({IAXC_CLI_PATH, "--user", "100", "--password", "secret", "--server", server,
                      "--timeout", "90"});
    // The 80 s wait stays below the CLI's --timeout of 90, so the reply comes from the
    // registration giving up and not from the run ending. The socket stays open until then, so the
    // port stays bound.
    const auto reg =
        cli.waitForLine([](const std::string& l) { return isType(l, "registration"); }, 80s);
    close(silent);
    ASSERT_TRUE(reg);
    EXPECT_EQ(jsonValue(*reg, "reply"), "timeout");
    EXPECT_EQ(cli.waitForExit(10s), 1);
}

// Sends three DTMF digits, then holds, unholds and hangs up at the given seconds. The peer's log
// must show the digits in order, a quelch with music on hold, and then an unquelch.
TEST_F(CliPeerTest, OutgoingCallWithDtmfHoldAndHangup)
{
    startPeer();
    auto cli = startCli({"--call", "echo", "--dtmf", "12#", "--hold-after", "0.3", "--unhold-after",
                         "0.6", "--hangup-after", "1"});
    ASSERT_TRUE(cli->waitForLine(answeredState, 10s));
    ASSERT_TRUE(cli->waitForLine(hasState(0), 10s));
    EXPECT_EQ(cli->waitForExit(10s), 0);
    std::string digits;
    for (int i = 0; i < 3; ++i) {
        const auto dtmf =
            m_peer->waitForLine([](const std::string& l) { return isType(l, "dtmf"); }, 5s);
        // A missing digit adds "?", so the comparison shows which digit was lost.
        digits += dtmf ? jsonValue(*dtmf, "digit") : "?";
    }
    EXPECT_EQ(digits, "12#");
    const auto hold =
        m_peer->waitForLine([](const std::string& l) { return isType(l, "quelch"); }, 5s);
    ASSERT_TRUE(hold);
    EXPECT_EQ(jsonValue(*hold, "moh"), "true");
    EXPECT_TRUE(peerLogs("unquelch"));
}

// Registration, a call with DTMF, hold and hang-up, and the release, as tshark decodes them.
TEST_F(CliPeerTest, TrafficDecodesWithoutMalformedPackets)
{
    if (!tsharkAvailable()) {
        GTEST_SKIP() << "tshark is not installed";
    }
    if (!runningAsRoot()) {
        GTEST_SKIP() << "capturing on lo needs root; run the suite as root to check the traffic";
    }
    // A fixed port is needed so the capture's filter can be set up before the peer starts
    // listening.
    const int peerPort = freeUdpPort();
    const std::string file = ::testing::TempDir() + "iaxc-cli-peer.pcapng";
    PacketCapture capture(peerPort, file, 60);
    ASSERT_TRUE(capture.started());
    startPeer({}, peerPort);
    // tone: the PBX sends voice whether or not we do.
    auto cli = startCli({"--call", "tone", "--dtmf", "5*", "--hold-after", "0.2", "--unhold-after",
                         "0.4", "--hangup-after", "0.8"});
    EXPECT_EQ(cli->waitForExit(15s), 0);
    ASSERT_TRUE(peerLogs("unquelch"));
    const CaptureSummary summary = capture.summarise(peerPort);
    EXPECT_GT(summary.packets, 10);
    EXPECT_EQ(summary.malformed, 0) << "see " << file;
    // voiceFrom counts voice frames sent from peerPort, which means from the peer playing its
    // tone.
    EXPECT_GT(summary.voiceFrom, 0);
}

TEST_F(CliPeerTest, PlaysAFileIntoTheCallAndRecordsWhatComesBack)
{
    startPeer();
    const std::string dir = ::testing::TempDir();
    const std::string play = dir + "iaxc-cli-play.wav";
    const std::string record = dir + "iaxc-cli-record.wav";
    // 3 s of 1 kHz at 8 kHz, longer than the 2 s call, so playback covers the whole call.
    writeToneWav(play, 8000, 1000, 3.0);
    auto cli =
        startCli({"--call", "echo", "--play", play, "--record", record, "--hangup-after", "2"});
    const auto audio =
        cli->waitForLine([](const std::string& l) { return isType(l, "audio"); }, 10s);
    ASSERT_TRUE(audio);
    EXPECT_EQ(jsonValue(*audio, "status"), "ok");
    EXPECT_EQ(cli->waitForExit(15s), 0);
    const WavContent heard = readWav(record);
    // Recorded at the codec's rate (the 8 kHz file is converted when the codec runs faster).
    ASSERT_TRUE(heard.rate == 8000 || heard.rate == 16000 || heard.rate == 48000) << heard.rate;
    const auto second = static_cast<std::size_t>(heard.rate);
    // The recording should last about the 2 s of --hangup-after, within 0.3 s.
    EXPECT_NEAR(static_cast<double>(heard.samples.size()) / heard.rate, 2.0, 0.3);
    // At least 1.5 s must be recorded so that the window below fits. At 8000 Hz the window is
    // samples 4000 to 11999.
    ASSERT_GT(heard.samples.size(), 3 * second / 2);
    // The window skips the first half second and spans one second. Over 90% of its power at 1 kHz
    // means the echo brought the played tone back.
    EXPECT_GT(powerShareAt(std::span(heard.samples).subspan(second / 2, second), 1000, heard.rate),
              0.9);
    std::remove(play.c_str());
    std::remove(record.c_str());
}

TEST_F(CliPeerTest, BusyNumberEndsWithStatusOne)
{
    startPeer();
    auto cli = startCli({"--call", "busy"});
    // A busy call must end (state 0) with status 1, and the loop checks that no line ever reported
    // it answered.
    EXPECT_TRUE(cli->waitForLine(hasState(0), 10s));
    EXPECT_EQ(cli->waitForExit(10s), 1);
    for (const auto& line : cli->lines()) {
        EXPECT_FALSE(answeredState(line)) << line;
    }
}

TEST_F(CliPeerTest, RingingCallIsHungUpAtTimeout)
{
    startPeer();
    auto cli = startCli({"--call", "ring", "--timeout", "1.5"});
    // The call must reach state 14 and then state 0 once the 1.5 s timeout hangs it up. Unlike
    // busy, this ends with status 0.
    EXPECT_TRUE(cli->waitForLine(hasState(14), 10s));
    EXPECT_TRUE(cli->waitForLine(hasState(0), 10s));
    EXPECT_EQ(cli->waitForExit(10s), 0);
}

TEST_F(CliPeerTest, PeerHangsUpAfterTheAnswer)
{
    startPeer();
    auto cli = startCli({"--call", "hangup1"});
    EXPECT_TRUE(cli->waitForLine(answeredState, 10s));
    EXPECT_TRUE(cli->waitForLine(hasState(0), 10s));
    EXPECT_EQ(cli->waitForExit(10s), 0);
}

TEST_F(CliPeerTest, IncomingCallIsAnsweredAndHungUp)
{
    // The peer's --caller value must come back as "remote" on the CLI's state-10 line.
    startPeer({"--caller", "5550100"});
    auto cli = startCli({"--answer", "--hangup-after", "0.5", "--timeout", "8"});
    ASSERT_TRUE(peerLogs("registered"));
    // Written to the peer's stdin only after it has logged the registration of user 100, whom it
    // then calls.
    m_peer->writeLine("originate 100,0,echo");
    const auto ringing = cli->waitForLine(hasState(10), 10s);
    ASSERT_TRUE(ringing);
    EXPECT_EQ(jsonValue(*ringing, "remote"), "5550100");
    EXPECT_TRUE(cli->waitForLine(answeredState, 10s));
    EXPECT_TRUE(cli->waitForLine(hasState(0), 10s));
    // --timeout 8 would also end the CLI. SIGTERM ends it sooner and must still give status 0.
    cli->sendSignal(SIGTERM);
    EXPECT_EQ(cli->waitForExit(10s), 0);
}

TEST_F(CliPeerTest, PeerVanishingMidCallEndsTheCall)
{
    startPeer();
    auto cli = startCli({"--call", "echo", "--timeout", "90"});
    ASSERT_TRUE(cli->waitForLine(answeredState, 10s));
    // Resetting the pointer runs ChildProcess's destructor, which kills the peer by PID. The CLI
    // then has up to 80 s, less than its 90 s timeout, to end the call by itself.
    m_peer.reset(); // killed by PID, without a HANGUP
    EXPECT_TRUE(cli->waitForLine(hasState(0), 80s));
    EXPECT_EQ(cli->waitForExit(10s), 0);
}

} // namespace
} // namespace iaxtest
