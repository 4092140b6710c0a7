// The shared library through its C header only, as another program would use it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <iaxc/iaxc.h>

#include "testpeer/TestPeer.h"

namespace {

using namespace std::chrono_literals;

// Guards g_events. record appends under it from whichever thread the library calls back on, and
// the waits below scan under it.
std::mutex g_mutex;
std::condition_variable g_added;
std::vector<iaxc_event> g_events;
// Starts true and is cleared if any event arrives on the test thread, so it stays true only while
// every callback comes from another thread.
std::atomic<bool> g_offThread{true};
std::thread::id g_testThread;

// Event callback given to the library: it stores a copy of each event, wakes every waiter and
// returns 0.
int record(iaxc_event event)
{
    if (std::this_thread::get_id() == g_testThread) {
        g_offThread = false;
    }
    {
        const std::lock_guard lock(g_mutex);
        g_events.push_back(event);
    }
    g_added.notify_all();
    return 0;
}

// Waits up to timeout for a registration event with this id and reply anywhere in the list.
// Nothing here clears g_events, so events from earlier tests stay in it and are scanned too.
bool waitForRegistration(int id, int reply, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(g_mutex);
    return g_added.wait_for(lock, timeout, [&] {
        for (const iaxc_event& event : g_events) {
            if (event.type == IAXC_EVENT_REGISTRATION && event.ev.reg.id == id &&
                event.ev.reg.reply == reply) {
                return true;
            }
        }
        return false;
    });
}

class CApi : public ::testing::Test
{
protected:
    // Records the test thread for record's check, then starts a test peer that knows one account,
    // 100 with password secret. m_host is the peer's loopback address and port.
    void SetUp() override
    {
        g_testThread = std::this_thread::get_id();
        iax2::testpeer::PeerConfig config;
        config.accounts = {{"100", "secret"}};
        auto started = iax2::testpeer::TestPeer::start(config);
        // A fatal failure in SetUp makes gtest skip the test body.
        ASSERT_TRUE(started) << started.error();
        m_peer = std::move(started.value());
        m_host = "127.0.0.1:" + std::to_string(m_peer->port());
    }
    // The library is shut down before the peer is stopped. Tests that already called iaxc_shutdown
    // get a second call here.
    void TearDown() override
    {
        iaxc_shutdown();
        m_peer->stop();
    }

    std::unique_ptr<iax2::testpeer::TestPeer> m_peer;
    std::string m_host;
};

TEST_F(CApi, RegistersInTheOrderThePhoneCallsIt)
{
    ASSERT_EQ(iaxc_initialize(1), 0);
    EXPECT_NE(iaxc_initialize(1), 0); // one engine per program
    iaxc_set_event_callback(record);
    const int id = iaxc_register("100", "secret", m_host.c_str());
    ASSERT_NE(id, 0);
    iaxc_set_preferred_source_udp_port(0);
    ASSERT_EQ(iaxc_start_processing_thread(), 0);
    EXPECT_EQ(iaxc_start_processing_thread(), 0); // harmless
    EXPECT_TRUE(waitForRegistration(id, IAXC_REGISTRATION_REPLY_ACK, 5s));
    // The acknowledgement arrived through record on a thread other than the caller's.
    EXPECT_TRUE(g_offThread.load());

    // After stop nothing calls back, even for work queued meanwhile.
    ASSERT_EQ(iaxc_stop_processing_thread(), 0);
    // Queued after the processing thread stopped. Waiting 300 ms without a matching
    // acknowledgement is how the test sees that no callback fired.
    const int second = iaxc_register("100", "secret", m_host.c_str());
    EXPECT_FALSE(waitForRegistration(second, IAXC_REGISTRATION_REPLY_ACK, 300ms));
    iaxc_shutdown();

    // Everything was freed: the library starts again from scratch.
    ASSERT_EQ(iaxc_initialize(1), 0);
    iaxc_set_event_callback(record);
    ASSERT_EQ(iaxc_start_processing_thread(), 0);
    // The wrong password must bring a rejection, delivered through the callback that was set again
    // after the new initialize.
    const int third = iaxc_register("100", "wrong", m_host.c_str());
    EXPECT_TRUE(waitForRegistration(third, IAXC_REGISTRATION_REPLY_REJ, 5s));
}

TEST_F(CApi, ShutdownCompletesTheRelease)
{
    ASSERT_EQ(iaxc_initialize(1), 0);
    iaxc_set_event_callback(record);
    const int id = iaxc_register("100", "secret", m_host.c_str());
    ASSERT_EQ(iaxc_start_processing_thread(), 0);
    ASSERT_TRUE(waitForRegistration(id, IAXC_REGISTRATION_REPLY_ACK, 5s));
    // iaxc_unregister returns 0, and shutdown follows at once without waiting for any event.
    ASSERT_EQ(iaxc_unregister(id), 0);
    iaxc_shutdown();
    // The release needs a token and a digest round trip; shutdown waited for all of it.
    EXPECT_EQ(m_peer->events().count(iax2::testpeer::eventOf("unregistered", {{"user", "100"}})),
              1U);
}

// Each call is checked for its failure value: 0 from iaxc_register, -1 from iaxc_call and non-zero
// from the others. The accepted level and filter settings are read back.
TEST_F(CApi, BadInputFailsClearly)
{
    EXPECT_EQ(iaxc_register("100", "secret", m_host.c_str()), 0); // not initialized
    EXPECT_EQ(iaxc_call("100:secret@127.0.0.1/200"), -1);
    // Zero lines is refused. Two lines give an initialized engine for the remaining checks.
    EXPECT_NE(iaxc_initialize(0), 0);
    ASSERT_EQ(iaxc_initialize(2), 0);
    EXPECT_EQ(iaxc_register(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(iaxc_call(nullptr), -1);
    EXPECT_EQ(iaxc_call("no slash here"), -1);
    // Call 5 is beyond the two lines, and -3 is negative.
    EXPECT_NE(iaxc_select_call(5), 0);
    EXPECT_NE(iaxc_answer_call(-3), 0);
    // An input level of 1.5 is refused. An output level of 0.25 reads back as set, and 1.0 is
    // accepted.
    EXPECT_NE(iaxc_input_level_set(1.5F), 0);
    EXPECT_EQ(iaxc_output_level_set(0.25F), 0);
    EXPECT_FLOAT_EQ(iaxc_output_level_get(), 0.25F);
    EXPECT_EQ(iaxc_output_level_set(1.0F), 0);
    // Audio output 7 and backend 9 are refused.
    EXPECT_NE(iaxc_set_audio_output(7), 0);
    EXPECT_EQ(iaxc_set_audio_output(IAXC_AUDIO_OUTPUT_NORMAL), 0);
    EXPECT_NE(iaxc_set_audio_backend(9), 0);
    iaxc_set_filters(IAXC_FILTER_AGC);
    EXPECT_EQ(iaxc_get_filters(), IAXC_FILTER_AGC);
    // The filters combine as a bit mask. This combination is set without being read back.
    iaxc_set_filters(IAXC_FILTER_AGC | IAXC_FILTER_DENOISE | IAXC_FILTER_ECHO);
    iaxc_reject_call(); // nothing selected: nothing happens
}

TEST_F(CApi, AudioFilesStandInForTheSoundCard)
{
    const std::string mic = ::testing::TempDir() + "capi_mic.wav";
    const std::string speaker = ::testing::TempDir() + "capi_speaker.wav";
    // sox writes the microphone file: three seconds of a 1000 Hz sine, 8000 Hz mono, 16-bit, at
    // volume 0.3. A non-zero exit is taken to mean sox is missing, and the test skips.
    if (std::system(("sox -n -r 8000 -c 1 -b 16 " + mic + " synth 3 sine 1000 vol 0.3").c_str()) !=
        0) {
        GTEST_SKIP() << "sox is not installed";
    }
    // The audio files are set before initialize, and the backend is set back to automatic after
    // shutdown.
    ASSERT_EQ(iaxc_set_audio_files(mic.c_str(), speaker.c_str()), 0);
    ASSERT_EQ(iaxc_initialize(1), 0);
    iaxc_set_event_callback(record);
    const int id = iaxc_register("100", "secret", m_host.c_str());
    ASSERT_EQ(iaxc_start_processing_thread(), 0);
    ASSERT_TRUE(waitForRegistration(id, IAXC_REGISTRATION_REPLY_ACK, 5s));
    // The dial string carries the account as user:password@host/number, here calling the echo
    // extension.
    const int call = iaxc_call(("100:secret@" + m_host + "/echo").c_str());
    ASSERT_GE(call, 0);
    {
        std::unique_lock lock(g_mutex);
        // Waits for an audio event that reports IAXC_AUDIO_OK, using the same kind of scan as
        // waitForRegistration.
        ASSERT_TRUE(g_added.wait_for(lock, 5s, [] {
            for (const iaxc_event& event : g_events) {
                if (event.type == IAXC_EVENT_AUDIO && event.ev.audio.status == IAXC_AUDIO_OK) {
                    return true;
                }
            }
            return false;
        }));
    }
    std::this_thread::sleep_for(1500ms); // talk
    iaxc_shutdown();
    EXPECT_EQ(iaxc_set_audio_backend(IAXC_AUDIO_BACKEND_AUTO), 0);

    // Our tone came back from the echo: a recording of more than a second, not silence.
    std::ifstream file(speaker, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    // A 44-byte WAV header plus 8000 samples of 2 bytes each is one second at 8000 Hz (16044
    // bytes), so the file must hold more than one second of audio.
    ASSERT_GT(bytes.size(), 44U + 2 * 8000);
    std::int16_t loudest = 0;
    // Reads each 16-bit sample after the header. memcpy copies the bytes without an aligned read,
    // and at + 1 < size stops before a trailing odd byte.
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, bytes.data() + at, 2);
        loudest = std::max<std::int16_t>(loudest, static_cast<std::int16_t>(std::abs(sample)));
    }
    EXPECT_GT(loudest, 1000); // noise suppression (on by default) fades a steady tone
    std::remove(mic.c_str());
    std::remove(speaker.c_str());
}

TEST_F(CApi, LinesAreHandedOutUntilAllAreBusy)
{
    ASSERT_EQ(iaxc_initialize(2), 0);
    const std::string dial = "100:secret@" + m_host + "/ring";
    EXPECT_EQ(iaxc_call(dial.c_str()), 0);
    EXPECT_EQ(iaxc_call(dial.c_str()), 1);
    EXPECT_EQ(iaxc_call(dial.c_str()), -1);
}

} // namespace
