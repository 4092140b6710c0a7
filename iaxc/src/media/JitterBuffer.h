#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct JitterBuffer_;

namespace iax2 {

// Adaptive playout buffer for voice payloads keyed by their call timestamp (ms).
// It grows its delay when packets arrive late and shrinks it again when the
// network calms down; late and duplicate packets are dropped. Engine thread only.
class JitterBuffer
{
public:
    struct Packet
    {
        std::span<const std::uint8_t> payload; // valid until the next get()
        std::uint32_t timestampMs = 0;
    };

    explicit JitterBuffer(std::uint32_t tickMs = 20);
    ~JitterBuffer();
    JitterBuffer(const JitterBuffer&) = delete;
    JitterBuffer& operator=(const JitterBuffer&) = delete;

    void put(std::span<const std::uint8_t> payload, std::uint32_t timestampMs,
             std::uint32_t durationMs);
    // Once per tick: the packet due now, or nothing when it is missing.
    [[nodiscard]] std::optional<Packet> get();
    // Once per tick while the caller still plays audio it got earlier.
    void skipTick(std::uint32_t bufferedMs);

    static constexpr std::size_t kMaxPayloadBytes = 1500;

private:
    struct Destroy
    {
        void operator()(JitterBuffer_* state) const;
    };
    std::unique_ptr<JitterBuffer_, Destroy> m_state;
    std::uint32_t m_tickMs;
    std::optional<std::uint32_t> m_lastPlayed;
    std::vector<std::uint8_t> m_out;
};

} // namespace iax2
