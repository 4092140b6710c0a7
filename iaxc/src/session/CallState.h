#pragma once
// Call state as a set of bits, the values applications see in state events.

namespace iax2::callstate {

inline constexpr int kFree = 0;
inline constexpr int kActive = 2;
inline constexpr int kOutgoing = 4;
inline constexpr int kRinging = 8;
inline constexpr int kComplete = 16;

} // namespace iax2::callstate
