/*
 * Converts between 16-bit linear samples and 8-bit G.711 µ-law and A-law codes. Decoding is a
 * lookup into two 256-entry tables, which makeTable fills at compile time by running decodeUlaw
 * and decodeAlaw over every byte. Encoding works out the code directly from the sample's sign, its
 * top set bit and the four bits below it.
 */
#include "G711.h"

#include <array>
#include <bit>

namespace iax2::g711 {
namespace {

constexpr int kUlawBias = 0x84;
constexpr int kUlawClip = 32635;

// Worked: code 0xCE inverts to 0x31, giving exponent 3 and mantissa 1, so the magnitude is ((8 +
// 132) << 3) - 132 = 988.
constexpr std::int16_t decodeUlaw(std::uint8_t code)
{
    const int u = static_cast<std::uint8_t>(~code);
    const int exponent = (u >> 4) & 0x07;
    const int mantissa = u & 0x0F;
    const int magnitude = (((mantissa << 3) + kUlawBias) << exponent) - kUlawBias;
    return static_cast<std::int16_t>((u & 0x80) ? -magnitude : magnitude);
}

constexpr std::int16_t decodeAlaw(std::uint8_t code)
{
    const int a = code ^ 0x55;
    const int segment = (a >> 4) & 0x07;
    const int mantissa = a & 0x0F;
    const int magnitude =
        segment == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (segment - 1);
    return static_cast<std::int16_t>((a & 0x80) ? magnitude : -magnitude);
}

template <std::int16_t (*Decode)(std::uint8_t)> constexpr std::array<std::int16_t, 256> makeTable()
{
    std::array<std::int16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[static_cast<std::size_t>(i)] = Decode(static_cast<std::uint8_t>(i));
    }
    return table;
}

constexpr auto kUlawTable = makeTable<decodeUlaw>();
constexpr auto kAlawTable = makeTable<decodeAlaw>();

// Index of the highest set bit; value must be non-zero.
constexpr int topBit(unsigned value)
{
    return std::bit_width(value) - 1;
}

} // namespace

std::uint8_t linearToUlaw(std::int16_t sample)
{
    int s = sample;
    const int sign = s < 0 ? 0x80 : 0x00;
    if (s < 0) {
        s = -s;
    }
    // Clipping keeps s plus the bias at or below 32767, so the exponent tops out at 7.
    if (s > kUlawClip) {
        s = kUlawClip;
    }
    // With the bias added, s is at least 132, so topBit never sees zero and the exponent stays in
    // 0..7. Worked: 1000 becomes 1132, whose top bit is 10, so the exponent is 3, the mantissa is
    // (1132 >> 6) & 15 = 1 and the code is ~0x31 = 0xCE.
    s += kUlawBias;
    const int exponent = topBit(static_cast<unsigned>(s)) - 7;
    const int mantissa = (s >> (exponent + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(sign | (exponent << 4) | mantissa));
}

std::int16_t ulawToLinear(std::uint8_t code)
{
    return kUlawTable[code];
}

std::uint8_t linearToAlaw(std::int16_t sample)
{
    // A-law works on 13-bit magnitudes; negatives use one's complement so -1 maps like 0.
    const bool negative = sample < 0;
    const int magnitude = (negative ? ~sample : sample) >> 3;
    const int mask = negative ? 0x55 : 0xD5;
    // Magnitudes under 32 form segment 0. For example, sample -1 gives magnitude 0 and code 0x55,
    // and sample 0 gives code 0xD5.
    if (magnitude < 32) {
        return static_cast<std::uint8_t>((magnitude >> 1) ^ mask);
    }
    const int segment = topBit(static_cast<unsigned>(magnitude)) - 4;
    const int mantissa = (magnitude >> segment) & 0x0F;
    return static_cast<std::uint8_t>(((segment << 4) | mantissa) ^ mask);
}

std::int16_t alawToLinear(std::uint8_t code)
{
    return kAlawTable[code];
}

} // namespace iax2::g711
