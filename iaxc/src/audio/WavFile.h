#pragma once

#include "AudioDevice.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

namespace iax2 {

// Reads a 16-bit mono PCM WAV file at whatever rate it was recorded.
class WavReader
{
public:
    [[nodiscard]] DeviceError open(const std::filesystem::path& path);
    [[nodiscard]] int sampleRate() const { return m_sampleRate; }
    // Returns the samples read; fewer than asked at the end of the data.
    [[nodiscard]] std::size_t read(std::span<std::int16_t> samples);

private:
    [[nodiscard]] DeviceError readHeader();

    std::ifstream m_file;
    int m_sampleRate = 0;
    std::uint64_t m_remainingBytes = 0;
    std::vector<std::uint8_t> m_bytes; // grows once to a period, then reused
};

// Writes a 16-bit mono PCM WAV file. The sizes in the header are kept right after
// every write, so a file cut short by a crash is still readable.
class WavWriter
{
public:
    [[nodiscard]] DeviceError create(const std::filesystem::path& path, int sampleRate);
    [[nodiscard]] DeviceError write(std::span<const std::int16_t> samples);

private:
    [[nodiscard]] DeviceError updateSizes();

    std::ofstream m_file;
    std::uint32_t m_dataBytes = 0;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace iax2
