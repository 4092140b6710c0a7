// Writes the phone's tone files into the folder given as the only argument.
#include "Tones.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The low byte goes first, so the file is little-endian whatever the host's byte order, as WAV
// requires.
void put16(std::ofstream& out, std::uint16_t v)
{
    const char bytes[] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}

// Low half, then high half: 0x00012345 comes out as the bytes 45 23 01 00.
void put32(std::ofstream& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Canonical 44-byte header: RIFF, one "fmt " chunk for 16-bit mono PCM, one "data" chunk.
bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk (8 + 16) and the
    // data chunk header (8), which makes 36 plus the sample bytes.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, tones::SampleRate);
    // Byte rate is samples per second times the 2-byte frame; the next two fields are that frame
    // size and the 16 bits per sample.
    put32(out, tones::SampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (const std::int16_t s : samples)
        put16(out, static_cast<std::uint16_t>(s));
    // A failed open or write leaves the stream in a failed state, which converts to false here.
    return static_cast<bool>(out.flush());
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means a wrong argument count; 1 means a file could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    for (const tones::Tone& tone : tones::allTones()) {
        const std::string path = std::string(argv[1]) + "/" + tone.fileName;
        if (!writeWav(path, tones::render(tone))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
