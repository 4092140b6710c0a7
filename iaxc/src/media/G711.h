#pragma once

#include <cstdint>

// G.711 companding, table-driven for decode and arithmetic for encode.
namespace iax2::g711 {

[[nodiscard]] std::uint8_t linearToUlaw(std::int16_t sample);
[[nodiscard]] std::int16_t ulawToLinear(std::uint8_t code);
[[nodiscard]] std::uint8_t linearToAlaw(std::int16_t sample);
[[nodiscard]] std::int16_t alawToLinear(std::uint8_t code);

} // namespace iax2::g711
