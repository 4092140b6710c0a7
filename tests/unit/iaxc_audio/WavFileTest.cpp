/*
 * Tests the WAV reader and writer, the device that plays one WAV file as the microphone and
 * records the speaker into another, the fallback to the null device, and the null device itself.
 * Each fixture test works in its own directory named from the process id and the test name,
 * removed at teardown. WavBytes assembles a file byte by byte so that one header field at a time
 * can be made invalid. ImmediateClock lets the devices run their periods without waiting for real
 * time.
 */
#include "TestClock.h"

#include "audio/DeviceFallback.h"
#include "audio/NullDevice.h"
#include "audio/WavFile.h"
#include "audio/WavFileDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace iax2;
namespace fs = std::filesystem;

namespace {

class TempDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test name keeps this fixture's tests apart from each other; the pid keeps separate
        // runs of the binary apart.
        m_dir = fs::temp_directory_path() /
                ("iaxc_audio_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path path(const char* name) const { return m_dir / name; }

private:
    fs::path m_dir;
};

// Steps of 37 modulo 65536, shifted down by 32768, cover both signs and both ends of the 16-bit
// range: i = 0 gives -32768 and i = 1 gives -32731.
std::vector<std::int16_t> ramp(std::size_t n)
{
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::int16_t>(static_cast<int>(i * 37 % 65536) - 32768);
    }
    return out;
}

// got starts at 1 only so the loop is entered. The loop reads 100-sample chunks until read returns
// 0. A failed open is recorded as a test failure, but the function does not return early.
std::vector<std::int16_t> readAll(const fs::path& file, int* rate = nullptr)
{
    WavReader reader;
    EXPECT_EQ(reader.open(file), DeviceError::None);
    if (rate != nullptr) {
        *rate = reader.sampleRate();
    }
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> chunk(100);
    for (std::size_t got = 1; got > 0;) {
        got = reader.read(chunk);
        all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<long>(got));
    }
    return all;
}

// A hand-made WAV file, so each header field can be set wrong on purpose.
struct WavBytes
{
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    bool listChunkFirst = false;
    // The size written into the data chunk header is set separately from data, which always holds
    // 6 bytes, so a header can claim more than the file contains.
    std::uint32_t declaredDataBytes = 6;
    // Six little-endian bytes: the three samples 1, 2 and 3.
    std::array<std::uint8_t, 6> data{1, 0, 2, 0, 3, 0};

    void writeTo(const fs::path& file) const
    {
        std::vector<std::uint8_t> b;
        // Byte by byte: GCC's overflow check misreads a range insert here under -fsanitize=thread.
        auto text = [&](const char* s) {
            for (int i = 0; i < 4; ++i) {
                b.push_back(static_cast<std::uint8_t>(s[i]));
            }
        };
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
            }
        };
        auto u16 = [&](std::uint16_t v) {
            b.push_back(static_cast<std::uint8_t>(v));
            b.push_back(static_cast<std::uint8_t>(v >> 8));
        };
        text("RIFF");
        // The RIFF size field is always 0 in these files, yet the valid case below must still read
        // back, so the reader cannot depend on that field.
        u32(0);
        text("WAVE");
        if (listChunkFirst) {
            text("LIST");
            u32(3); // odd size: one pad byte follows
            // Three bytes of content plus the pad byte, which keeps the fmt chunk on an even
            // offset.
            b.insert(b.end(), {'a', 'b', 'c', 0});
        }
        text("fmt ");
        u32(16);
        u16(format);
        u16(channels);
        u32(rate);
        // Byte rate and block align are derived from the other fields, so a test that changes
        // channels or bits breaks only that field. At 8000 Hz, mono, 16 bits, the byte rate is
        // 16000 and the block align is 2.
        u32(rate * channels * bits / 8);
        u16(static_cast<std::uint16_t>(channels * bits / 8));
        u16(bits);
        text("data");
        u32(declaredDataBytes);
        b.insert(b.end(), data.begin(), data.end());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
    }
};

using WavFile = TempDir;

TEST_F(WavFile, WhatIsWrittenReadsBackExactly)
{
    const auto samples = ramp(5000);
    {
        WavWriter writer;
        // The samples go in as two uneven writes, 1234 and 3766. The writer leaves scope before
        // the file is read back.
        ASSERT_EQ(writer.create(path("out.wav"), 16000), DeviceError::None);
        ASSERT_EQ(writer.write(std::span(samples).first(1234)), DeviceError::None);
        ASSERT_EQ(writer.write(std::span(samples).subspan(1234)), DeviceError::None);
    }
    int rate = 0;
    EXPECT_EQ(readAll(path("out.wav"), &rate), samples);
    EXPECT_EQ(rate, 16000);
    // A 44-byte header plus 2 bytes a sample gives 44 + 2·5000 = 10044 bytes, so the writer adds
    // nothing else to the file.
    EXPECT_EQ(fs::file_size(path("out.wav")), 44u + 2 * samples.size());
}

TEST_F(WavFile, ReadsPastUnknownChunksAndStopsAtTheRealEnd)
{
    WavBytes wav;
    wav.listChunkFirst = true;
    wav.declaredDataBytes = 1000; // a recorder that died before fixing the header
    wav.writeTo(path("a.wav"));
    // The LIST chunk must be skipped along with its pad byte. Reading must stop at the 6 bytes
    // actually present, not at the 1000 declared.
    EXPECT_EQ(readAll(path("a.wav")), (std::vector<std::int16_t>{1, 2, 3}));
}

TEST_F(WavFile, RejectsWhatIsNotSixteenBitMonoPcm)
{
    struct Case
    {
        const char* why;
        WavBytes wav;
    };
    WavBytes stereo;
    stereo.channels = 2;
    WavBytes eightBit;
    eightBit.bits = 8;
    WavBytes floatFormat;
    floatFormat.format = 3;
    WavBytes noRate;
    noRate.rate = 0;
    // Each case changes one field of an otherwise valid file, so the BadFormat result can only
    // come from that field.
    for (const auto& c : {Case{"stereo", stereo}, Case{"8-bit", eightBit},
                          Case{"float", floatFormat}, Case{"rate 0", noRate}}) {
        c.wav.writeTo(path("bad.wav"));
        WavReader reader;
        EXPECT_EQ(reader.open(path("bad.wav")), DeviceError::BadFormat) << c.why;
    }
    // Plain text with no RIFF header is BadFormat, while a path that does not exist is NotFound.
    std::ofstream(path("text.wav")) << "not a wave file at all";
    WavReader reader;
    EXPECT_EQ(reader.open(path("text.wav")), DeviceError::BadFormat);
    WavReader missing;
    EXPECT_EQ(missing.open(path("missing.wav")), DeviceError::NotFound);
}

using WavFileDeviceTest = TempDir;

TEST_F(WavFileDeviceTest, PlaysTheMicFileAndRecordsTheSpeaker)
{
    // 8077 samples: 25 whole periods of 320 (8000 samples) and 77 samples into a 26th.
    const auto tone = ramp(16000 / 2 + 77); // half a second and a partial period, at 16 kHz
    {
        WavWriter writer;
        ASSERT_EQ(writer.create(path("mic.wav"), 16000), DeviceError::None);
        ASSERT_EQ(writer.write(tone), DeviceError::None);
    }
    WavFileDevice device({path("mic.wav"), path("speaker.wav")},
                         std::make_unique<ImmediateClock>());
    RecordingCallback callback; // echoes the mic back to the speaker
    ASSERT_EQ(device.start(callback), DeviceError::None);
    EXPECT_EQ(device.sampleRate(), 16000);
    EXPECT_EQ(device.periodSamples(), 320u);
    EXPECT_EQ(device.start(callback), DeviceError::AlreadyRunning);
    // 25 + 3 = 28 periods: the first 26 consume the whole file and at least two more run after it
    // ends.
    ASSERT_TRUE(callback.waitForPeriods(tone.size() / 320 + 3));
    device.stop();
    EXPECT_TRUE(device.micFinished());
    EXPECT_FALSE(device.speakerFailed());

    int rate = 0;
    const auto played = readAll(path("speaker.wav"), &rate);
    EXPECT_EQ(rate, 16000);
    ASSERT_GE(played.size(), tone.size());
    EXPECT_TRUE(std::equal(tone.begin(), tone.end(), played.begin()));
    EXPECT_TRUE(std::all_of(played.begin() + static_cast<long>(tone.size()), played.end(),
                            [](std::int16_t s) { return s == 0; }))
        << "after the mic file ends the mic is silent";
    // The speaker file only grows by whole periods, so its length is a multiple of 320 even though
    // the mic file's length was not.
    EXPECT_EQ(played.size() % 320, 0u);

    // A second call on the same device starts the files over.
    RecordingCallback again;
    ASSERT_EQ(device.start(again), DeviceError::None);
    ASSERT_TRUE(again.waitForPeriods(2));
    device.stop();
    // The second run's first 640 samples, two periods, match the start of the file again, so the
    // mic file was read from its beginning once more.
    EXPECT_TRUE(std::equal(tone.begin(), tone.begin() + 640, again.mic().begin()));
}

TEST_F(WavFileDeviceTest, ConvertsAMicFileAtAnotherRateToTheDeviceRate)
{
    std::vector<std::int16_t> tone(8000); // 1 s of 1 kHz at 8 kHz: 8 samples a period
    for (std::size_t i = 0; i < tone.size(); ++i) {
        static constexpr std::int16_t kPeriod[] = {0, 7071, 10000, 7071, 0, -7071, -10000, -7071};
        tone[i] = kPeriod[i % 8];
    }
    {
        WavWriter writer;
        ASSERT_EQ(writer.create(path("mic8k.wav"), 8000), DeviceError::None);
        ASSERT_EQ(writer.write(tone), DeviceError::None);
    }
    // With sampleRate 48000 and convertMic set, the 8 kHz file must reach the callback at the
    // device rate, six output samples for each input sample.
    WavFileDevice device({.micFile = path("mic8k.wav"),
                          .speakerFile = path("speaker.wav"),
                          .sampleRate = 48000,
                          .convertMic = true},
                         std::make_unique<ImmediateClock>());
    RecordingCallback callback;
    ASSERT_EQ(device.start(callback), DeviceError::None);
    EXPECT_EQ(device.sampleRate(), 48000);
    ASSERT_TRUE(callback.waitForPeriods(55));
    device.stop();
    int rate = 0;
    const auto played = readAll(path("speaker.wav"), &rate);
    EXPECT_EQ(rate, 48000);
    // Searches backwards for the last sample louder than 100. What follows it counts as the
    // silence after the file ran out; what precedes it counts as the converted second of tone.
    const auto nonZero = std::find_if(played.rbegin(), played.rend(),
                                      [](std::int16_t s) { return std::abs(s) > 100; });
    const auto length = static_cast<double>(played.rend() - nonZero);
    EXPECT_NEAR(length, 48000.0, 100.0) << "one second, at the new rate";
    // At 48 kHz a 1 kHz period is 48 samples: the middle must repeat with that period.
    for (std::size_t i = 20000; i < 20480; ++i) {
        // The 300 tolerance leaves room for conversion error while still catching a wrong period
        // length.
        ASSERT_NEAR(played[i], played[i + 48], 300) << i;
    }
}

TEST_F(WavFileDeviceTest, ReportsFilesItCannotOpen)
{
    RecordingCallback callback;
    // Each device gets one bad path and an empty one. A missing input file and an output in a
    // directory that does not exist both come back as NotFound.
    WavFileDevice noMic({path("missing.wav"), {}});
    EXPECT_EQ(noMic.start(callback), DeviceError::NotFound);
    WavFileDevice badSpeaker({{}, path("no/such/dir/out.wav")});
    EXPECT_EQ(badSpeaker.start(callback), DeviceError::NotFound);
}

TEST_F(WavFileDeviceTest, FallsBackToTheNullDeviceSoTheCallGoesOn)
{
    RecordingCallback callback;
    callback.speakerFor = [](std::size_t, std::span<std::int16_t> speaker) {
        std::fill(speaker.begin(), speaker.end(), 1);
    };
    auto preferred =
        std::make_unique<WavFileDevice>(WavFileDevice::Config{path("missing.wav"), {}});
    // The 16000 given here becomes the null device's rate, as the sampleRate check below confirms.
    StartedDevice started = startWithFallback(std::move(preferred), callback, 16000);
    ASSERT_NE(started.device, nullptr);
    EXPECT_EQ(started.device->name(), "null");
    EXPECT_EQ(started.preferredError, DeviceError::NotFound);
    EXPECT_EQ(started.device->sampleRate(), 16000);
    ASSERT_TRUE(callback.waitForPeriods(3)) << "the null device keeps time in real time";
    started.device->stop();
    const auto mic = callback.mic();
    // The ones the callback writes to the speaker never come back: the null device's mic is all
    // zeros.
    EXPECT_TRUE(std::all_of(mic.begin(), mic.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(NullDevice, StartsOnceAndStopsCleanly)
{
    // 8000 Hz gives 160-sample periods, the value checked below.
    NullDevice device(8000, std::make_unique<ImmediateClock>());
    RecordingCallback callback;
    ASSERT_EQ(device.start(callback), DeviceError::None);
    EXPECT_EQ(device.start(callback), DeviceError::AlreadyRunning);
    ASSERT_TRUE(callback.waitForPeriods(10));
    device.stop();
    device.stop(); // harmless twice
    EXPECT_EQ(device.periodSamples(), 160u);
    // A stopped device must start again with the same callback.
    ASSERT_EQ(device.start(callback), DeviceError::None) << "restarts after a stop";
    device.stop();
}

} // namespace
