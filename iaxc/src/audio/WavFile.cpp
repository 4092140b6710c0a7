/*
 * Reads and writes 16-bit mono PCM WAV files. WavReader::open() parses the header by walking
 * chunks up to "data", and read() then returns little-endian samples until that chunk's byte count
 * runs out. WavWriter::create() writes a 44-byte header with an empty data chunk. Every write()
 * appends samples and rewrites both size fields, so the file stays a valid WAV after each write.
 */
#include "WavFile.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <vector>

namespace iax2 {
namespace {

constexpr std::uint16_t kPcmFormat = 1;
// In the 44-byte header the RIFF size sits at byte 4, and the data size at byte 40, right after
// the "data" tag at byte 36.
constexpr std::streamoff kRiffSizeOffset = 4;
constexpr std::streamoff kDataSizeOffset = 40;
constexpr std::uint32_t kHeaderBytes = 44;

std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void putLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

void putLe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

bool readBytes(std::ifstream& file, std::span<std::uint8_t> out)
{
    file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // Returns true only when every byte asked for arrived, so a short read at end of file gives
    // false.
    return file.gcount() == static_cast<std::streamsize>(out.size());
}

bool tagIs(const std::uint8_t* p, std::string_view tag)
{
    return std::string_view(reinterpret_cast<const char*>(p), 4) == tag;
}

} // namespace

DeviceError WavReader::open(const std::filesystem::path& path)
{
    m_file = std::ifstream(path, std::ios::binary);
    m_sampleRate = 0;
    m_remainingBytes = 0;
    if (!m_file) {
        return DeviceError::NotFound;
    }
    return readHeader();
}

DeviceError WavReader::readHeader()
{
    std::array<std::uint8_t, 12> riff{};
    // "RIFF" sits at byte 0 and "WAVE" at byte 8; the size field between them is not used.
    if (!readBytes(m_file, riff) || !tagIs(riff.data(), "RIFF") ||
        !tagIs(riff.data() + 8, "WAVE")) {
        return DeviceError::BadFormat;
    }
    bool haveFormat = false;
    std::array<std::uint8_t, 8> chunk{};
    while (readBytes(m_file, chunk)) {
        const std::uint32_t size = le32(chunk.data() + 4);
        // The data chunk ends the walk and must follow a valid fmt chunk, so a data chunk that
        // comes first gives BadFormat.
        if (tagIs(chunk.data(), "data")) {
            m_remainingBytes = size;
            return haveFormat ? DeviceError::None : DeviceError::BadFormat;
        }
        // A fmt chunk shorter than 16 bytes is skipped like any unknown chunk, which leaves
        // haveFormat false.
        if (tagIs(chunk.data(), "fmt ") && size >= 16) {
            std::array<std::uint8_t, 16> fmt{};
            if (!readBytes(m_file, fmt)) {
                return DeviceError::BadFormat;
            }
            // Offsets within the fmt body: format tag at 0, channels at 2, sample rate at 4, bits
            // per sample at 14.
            const bool pcm16Mono = le16(fmt.data()) == kPcmFormat && le16(fmt.data() + 2) == 1 &&
                                   le16(fmt.data() + 14) == 16;
            m_sampleRate = static_cast<int>(le32(fmt.data() + 4));
            if (!pcm16Mono || m_sampleRate <= 0) {
                return DeviceError::BadFormat;
            }
            haveFormat = true;
            // Skips the fmt bytes past the 16 already read, plus the pad byte of an odd size: a
            // size of 18 skips 2, and a size of 19 skips 4.
            m_file.seekg(size - 16 + (size & 1), std::ios::cur);
        } else {
            m_file.seekg(size + (size & 1), std::ios::cur); // chunks are word aligned
        }
    }
    return DeviceError::BadFormat;
}

std::size_t WavReader::read(std::span<std::int16_t> samples)
{
    // The count is capped at the whole samples left in the chunk: with 100 bytes left and a
    // 160-sample span it asks for 50, and an odd final byte is never read.
    const std::uint64_t wanted = std::min<std::uint64_t>(samples.size(), m_remainingBytes / 2);
    auto& bytes = m_bytes;
    bytes.resize(wanted * 2);
    m_file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::size_t>(m_file.gcount()) / 2;
    for (std::size_t i = 0; i < got; ++i) {
        samples[i] = static_cast<std::int16_t>(le16(bytes.data() + 2 * i));
    }
    // A short read means the file ended early, so nothing more is offered after it.
    m_remainingBytes = got < wanted ? 0 : m_remainingBytes - 2 * got;
    return got;
}

DeviceError WavWriter::create(const std::filesystem::path& path, int sampleRate)
{
    m_file = std::ofstream(path, std::ios::binary | std::ios::trunc);
    if (!m_file) {
        return DeviceError::NotFound;
    }
    std::array<std::uint8_t, kHeaderBytes> header{};
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    std::copy_n("RIFF", 4, header.begin());
    // This is the RIFF size of an empty file: the 36 header bytes that follow this field.
    putLe32(header.data() + 4, kHeaderBytes - 8);
    std::copy_n("WAVEfmt ", 8, header.begin() + 8);
    putLe32(header.data() + 16, 16);
    putLe16(header.data() + 20, kPcmFormat);
    putLe16(header.data() + 22, 1);
    putLe32(header.data() + 24, rate);
    // Byte rate and block align for one 16-bit channel, which is two bytes per sample.
    putLe32(header.data() + 28, rate * 2);
    putLe16(header.data() + 32, 2);
    putLe16(header.data() + 34, 16);
    std::copy_n("data", 4, header.begin() + 36);
    m_file.write(reinterpret_cast<const char*>(header.data()), header.size());
    m_dataBytes = 0;
    return m_file ? DeviceError::None : DeviceError::Io;
}

DeviceError WavWriter::write(std::span<const std::int16_t> samples)
{
    // The RIFF size field is 32 bits; stop before it would overflow rather than corrupt it.
    if (m_dataBytes + samples.size_bytes() >
        std::numeric_limits<std::uint32_t>::max() - kHeaderBytes) {
        // Nothing is written when the limit would be passed, so the file stays valid.
        return DeviceError::Io;
    }
    auto& bytes = m_bytes;
    bytes.resize(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        putLe16(bytes.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
    }
    m_file.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    m_dataBytes += static_cast<std::uint32_t>(bytes.size());
    return updateSizes();
}

DeviceError WavWriter::updateSizes()
{
    std::array<std::uint8_t, 4> field{};
    // The sizes are patched in place and the write position is returned to the end, so appends
    // continue where they left off; after 160 samples the data size is 320 and the RIFF size is
    // 356.
    const auto end = m_file.tellp();
    putLe32(field.data(), m_dataBytes + kHeaderBytes - 8);
    m_file.seekp(kRiffSizeOffset).write(reinterpret_cast<const char*>(field.data()), 4);
    putLe32(field.data(), m_dataBytes);
    m_file.seekp(kDataSizeOffset).write(reinterpret_cast<const char*>(field.data()), 4);
    m_file.seekp(end).flush();
    return m_file ? DeviceError::None : DeviceError::Io;
}

} // namespace iax2
