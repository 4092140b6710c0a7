/*
 * Checks the generated tone files by reading them as 16-bit mono PCM WAV and measuring their
 * content. readPcm16 walks the RIFF chunks to get the rate and samples, goertzelPower measures the
 * power at one frequency over a span of samples, and cadence reduces the samples to on and off 100
 * ms slots. The DTMF test requires each key's two frequencies to dominate the seven-frequency
 * grid. The ring test checks the on/off pattern and the two-tone mix of the first burst. Paths are
 * built from the QUENDRIX_TONES_DIR macro.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

// Reads the generated files back as any player would: through the RIFF chunks.
namespace {

struct Wav
{
    int rate = 0;
    std::vector<std::int16_t> samples;
};

std::uint32_t le(const std::string& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    // Folds the bytes from the highest address down, giving little-endian order; e.g. bytes 0x10
    // 0x27 read as 0x2710, i.e. 10000.
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// nullopt unless the file is a RIFF WAVE of 16-bit mono PCM with a complete data chunk.
std::optional<Wav> readPcm16(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The size comes from tellg at the end, since the file is opened at the end; a file that fails
    // to open gives an empty string, which the size check below rejects.
    std::string b(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(b.data(), static_cast<std::streamsize>(b.size()));
    // The RIFF size field counts everything after its first 8 bytes, so it must equal the file
    // size minus 8.
    if (b.size() < 12 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE") ||
        le(b, 4, 4) + 8 != b.size())
        return std::nullopt;
    Wav wav;
    bool formatOk = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::size_t size = le(b, at + 4, 4);
        const std::size_t body = at + 8;
        if (body + size > b.size())
            return std::nullopt;
        if (id == "fmt " && size >= 16) {
            // Requires format tag 1 (PCM), 1 channel, block align 2, 16 bits per sample, and a
            // byte rate of twice the sample rate.
            formatOk = le(b, body, 2) == 1 && le(b, body + 2, 2) == 1 && le(b, body + 12, 2) == 2 &&
                       le(b, body + 14, 2) == 16 && le(b, body + 8, 4) == 2 * le(b, body + 4, 4);
            wav.rate = static_cast<int>(le(b, body + 4, 4));
        } else if (id == "data" && formatOk) {
            for (std::size_t i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(static_cast<std::int16_t>(le(b, body + i, 2)));
            return wav;
        }
        // Chunk bodies are padded to even length; a 3-byte chunk advances 8 + 3 + 1 = 12 bytes.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

std::string tonePath(const std::string& name)
{
    return std::string(QUENDRIX_TONES_DIR) + "/" + name;
}

double goertzelPower(const std::vector<std::int16_t>& x, std::size_t from, std::size_t count,
                     double hz, int rate)
{
    // Goertzel recurrence: the final s1 and s2 give the squared magnitude of the signal's
    // component at hz over the span; the caller keeps from + count within x.
    const double coeff = 2 * std::cos(2 * std::numbers::pi * hz / rate);
    double s1 = 0, s2 = 0;
    for (std::size_t n = from; n < from + count; ++n) {
        const double s0 = x[n] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

struct Key
{
    const char* name;
    double row;
    double column;
};

TEST(Tones, EachDtmfFileCarriesItsKeysFrequencyPair)
{
    const Key keys[] = {
        {"1", 697, 1209}, {"2", 697, 1336}, {"3", 697, 1477},    {"4", 770, 1209},
        {"5", 770, 1336}, {"6", 770, 1477}, {"7", 852, 1209},    {"8", 852, 1336},
        {"9", 852, 1477}, {"0", 941, 1336}, {"star", 941, 1209}, {"pound", 941, 1477},
    };
    const double all[] = {697, 770, 852, 941, 1209, 1336, 1477};
    for (const Key& key : keys) {
        const std::string name = std::string("Dtmf-") + key.name + ".wav";
        const std::optional<Wav> wav = readPcm16(tonePath(name));
        ASSERT_TRUE(wav) << name << " is not a 16-bit mono PCM WAV file";
        // Requires at least 50 ms of sound, rate / 20 samples, e.g. 400 at 8000 Hz.
        ASSERT_GE(wav->samples.size(), static_cast<std::size_t>(wav->rate / 20)) << name;
        std::vector<std::pair<double, double>> powers;
        for (const double hz : all)
            powers.emplace_back(goertzelPower(wav->samples, 0, wav->samples.size(), hz, wav->rate),
                                hz);
        // Reverse iterators sort in descending order of power, so the strongest two come first.
        std::sort(powers.rbegin(), powers.rend());
        // The lower of the two strongest frequencies must be the key's row tone, and the higher
        // its column tone.
        EXPECT_EQ(std::min(powers[0].second, powers[1].second), key.row) << name;
        EXPECT_EQ(std::max(powers[0].second, powers[1].second), key.column) << name;
        // The pair stands well clear of the other five.
        EXPECT_GT(powers[1].first, 100 * powers[2].first) << name;
        // The two tones must be within a factor of two of each other in power.
        EXPECT_LT(powers[0].first, 2 * powers[1].first) << name;
    }
}

// On/off pattern in 100 ms slots: true where the slot carries the tone.
std::string cadence(const Wav& wav)
{
    std::string slots;
    // Each slot holds rate / 10 samples; a partial slot at the end is ignored. A slot counts as on
    // when its RMS exceeds 1000.
    const std::size_t slot = static_cast<std::size_t>(wav.rate / 10);
    for (std::size_t at = 0; at + slot <= wav.samples.size(); at += slot) {
        double energy = 0;
        for (std::size_t n = at; n < at + slot; ++n)
            energy += static_cast<double>(wav.samples[n]) * wav.samples[n];
        slots += std::sqrt(energy / static_cast<double>(slot)) > 1000 ? '#' : '.';
    }
    return slots;
}

TEST(Tones, RingTonesHaveTheirFrequenciesAndCadence)
{
    struct Ring
    {
        const char* name;
        double low, high;
        std::string pattern;
    };
    // RING is 0.4 s on, 0.2 s off, 0.4 s on, then 2 s off; RingIN is 2 s on, then 4 s off.
    const Ring rings[] = {
        {"RING.wav", 400, 450,
         "####.."
         "####" +
             std::string(20, '.')},
        {"RingIN.wav", 440, 480, std::string(20, '#') + std::string(40, '.')},
    };
    for (const Ring& ring : rings) {
        const std::optional<Wav> wav = readPcm16(tonePath(ring.name));
        ASSERT_TRUE(wav) << ring.name << " is not a 16-bit mono PCM WAV file";
        EXPECT_EQ(cadence(*wav), ring.pattern) << ring.name;
        // Within the first burst both sines are there and nothing else of note.
        const std::size_t n = static_cast<std::size_t>(wav->rate / 5);
        const double low = goertzelPower(wav->samples, 0, n, ring.low, wav->rate);
        const double high = goertzelPower(wav->samples, 0, n, ring.high, wav->rate);
        // 1000 Hz serves as a probe away from both tone pairs; each tone must carry over 100 times
        // its power.
        const double off = goertzelPower(wav->samples, 0, n, 1000, wav->rate);
        EXPECT_LT(low, 2 * high) << ring.name;
        EXPECT_LT(high, 2 * low) << ring.name;
        EXPECT_GT(std::min(low, high), 100 * off) << ring.name;
    }
}

} // namespace
