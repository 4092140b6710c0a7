// Interop with iaxmodem on loopback: the library calls the modem, and the modem calls
// iaxc-cli. The traffic must decode in tshark without malformed packets and carry voice.
#include "ApiEvents.h"
#include "ChildProcess.h"
#include "IaxModem.h"
#include "PacketCapture.h"

#include <iaxc/iaxc.h>

#include <filesystem>
#include <gtest/gtest.h>

namespace iaxtest {
namespace {

// Seconds after which each tshark capture stops by itself if summarise has not stopped it first.
constexpr int kCaptureSeconds = 60;

class ModemInteropTest : public ::testing::Test
{
protected:
    // All three tools are needed, and GTEST_SKIP in SetUp keeps the test body from running.
    void SetUp() override
    {
        if (!IaxModem::installed()) {
            GTEST_SKIP()
                << "iaxmodem is not installed (Debian package iaxmodem); interop not checked";
        }
        if (!tsharkAvailable()) {
            GTEST_SKIP() << "tshark is not installed; interop not checked";
        }
        if (!runningAsRoot()) {
            GTEST_SKIP() << "iaxmodem and the capture on lo need root; interop not checked";
        }
    }

    // The PID in the name keeps files from concurrent runs apart. A file is left behind only when
    // a test has failed.
    std::string captureFile(const std::string& name) const
    {
        return (std::filesystem::temp_directory_path() /
                ("iaxc-" + name + "-" + std::to_string(getpid()) + ".pcapng"))
            .string();
    }

    // HasFailure covers the whole test so far, so the file is kept when any earlier expectation
    // failed as well as these.
    static void expectCleanVoice(PacketCapture& capture, int voicePort, const std::string& file)
    {
        const CaptureSummary summary = capture.summarise(voicePort);
        EXPECT_GT(summary.packets, 0);
        EXPECT_EQ(summary.malformed, 0) << "see " << file;
        EXPECT_GT(summary.voiceFrom, 0) << "no voice frames from port " << voicePort;
        if (!HasFailure()) {
            std::filesystem::remove(file);
        }
    }
};

TEST_F(ModemInteropTest, LibraryCallsModemThroughRingingAnswerAndHangup)
{
    // Both ports are taken before anything binds them. The capture follows the modem's port, which
    // carries all of the call's traffic.
    const int modemPort = freeUdpPort();
    const int libraryPort = freeUdpPort();
    const std::string file = captureFile("to-modem");
    PacketCapture capture(modemPort, file, kCaptureSeconds);
    ASSERT_TRUE(capture.started());
    // The modem takes calls only from its configured server, so that is us.
    IaxModem modem(modemPort, "127.0.0.1:" + std::to_string(libraryPort));
    ASSERT_TRUE(modem.ready()) << modem.transcript();

    ASSERT_EQ(iaxc_initialize(1), 0);
    // The callback and source port are set before the processing thread starts.
    iaxc_set_event_callback(&ApiEvents::callback);
    iaxc_set_preferred_source_udp_port(libraryPort);
    ASSERT_EQ(iaxc_start_processing_thread(), 0);
    // User "guest" with secret "unused", at the modem's port, for extension 100.
    const std::string dial = "guest:unused@127.0.0.1:" + std::to_string(modemPort) + "/100";
    const int call = iaxc_call(dial.c_str());
    ASSERT_GE(call, 0);

    EXPECT_TRUE(modem.waitFor("RING", 10s)) << modem.transcript();
    EXPECT_TRUE(ApiEvents::instance().waitForState(
        IAXC_CALL_STATE_OUTGOING | IAXC_CALL_STATE_RINGING, 10s));
    modem.send("ATA");
    EXPECT_TRUE(ApiEvents::instance().waitForState(IAXC_CALL_STATE_COMPLETE, 10s));
    // The answering modem sends its answer tone as voice; let some of it flow.
    (void)ApiEvents::instance().waitForState(0, 2s);
    // Rejecting the established call ends it. Both the library's state 0 and the modem's NO
    // CARRIER must follow.
    iaxc_reject_call_number(call);
    EXPECT_TRUE(ApiEvents::instance().waitForState(0, 10s));
    EXPECT_TRUE(modem.waitFor("NO CARRIER", 10s)) << modem.transcript();
    // The processing thread is stopped before iaxc_shutdown.
    iaxc_stop_processing_thread();
    iaxc_shutdown();

    expectCleanVoice(capture, modemPort, file);
}

TEST_F(ModemInteropTest, ModemCallsCliWhichAnswersAndHangsUp)
{
    const int cliPort = freeUdpPort();
    const int modemPort = freeUdpPort();
    const std::string file = captureFile("from-modem");
    PacketCapture capture(cliPort, file, kCaptureSeconds);
    ASSERT_TRUE(capture.started());
    // Here the modem's server is the CLI, so ATDT100 dials the CLI.
    IaxModem modem(modemPort, "127.0.0.1:" + std::to_string(cliPort));
    ASSERT_TRUE(modem.ready()) << modem.transcript();
    // --accept-from-any lets the CLI take a call from a peer it has no account with.
    ChildProcess cli({IAXC_CLI_PATH, "--local-port", std::to_string(cliPort), "--answer",
                      "--accept-from-any", "--hangup-after", "2", "--timeout", "20"});

    modem.send("ATDT100");
    const auto ringing = cli.waitForLine(
        [](const std::string& line) { return jsonValue(line, "state") == "10"; }, 10s);
    ASSERT_TRUE(ringing) << "no incoming ringing state from the CLI";
    // The modem's config sets cidnumber 5551234, which must come back as the caller.
    EXPECT_EQ(jsonValue(*ringing, "remote"), "5551234");
    const auto answered = cli.waitForLine(
        [](const std::string& line) {
            const std::string state = jsonValue(line, "state");
            return !state.empty() && (std::stoi(state) & IAXC_CALL_STATE_COMPLETE) != 0;
        },
        10s);
    EXPECT_TRUE(answered) << "the CLI never reported the call answered";
    EXPECT_TRUE(cli.waitForLine(
        [](const std::string& line) { return jsonValue(line, "state") == "0"; }, 10s));
    EXPECT_TRUE(modem.waitFor("NO CARRIER", 10s)) << modem.transcript();
    cli.sendSignal(SIGTERM);
    EXPECT_EQ(cli.waitForExit(10s), 0);

    // The capture is filtered on cliPort, but the voice must come from the modem's port, the other
    // end of the same call.
    expectCleanVoice(capture, modemPort, file);
}

} // namespace
} // namespace iaxtest
