#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace iax2 {

enum class CodecStatus
{
    Ok,
    BadInput,       // payload or frame length the codec cannot take
    OutputTooSmall, // caller's buffer cannot hold the result
    Failed,         // the codec library reported an error
};

// Samples or bytes produced, or why nothing was.
struct CodecResult
{
    CodecStatus status = CodecStatus::Ok;
    std::size_t count = 0;

    [[nodiscard]] bool ok() const { return status == CodecStatus::Ok; }
    [[nodiscard]] static CodecResult done(std::size_t n) { return {CodecStatus::Ok, n}; }
    [[nodiscard]] static CodecResult error(CodecStatus s) { return {s, 0}; }
};

struct CodecInfo
{
    std::string_view name;
    int sampleRate;              // of the PCM it takes and gives
    std::size_t maxPayloadBytes; // largest payload encode() writes for one frame
};

// One direction-pair of a voice codec: 16-bit mono PCM at sampleRate() in 20 ms frames.
// Implementations never throw; bad network payloads come back as BadInput.
class Codec
{
public:
    static constexpr int kFrameMs = 20;

    explicit Codec(const CodecInfo& info) : m_info(info) {}
    virtual ~Codec() = default;
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    [[nodiscard]] std::string_view name() const { return m_info.name; }
    [[nodiscard]] int sampleRate() const { return m_info.sampleRate; }
    [[nodiscard]] std::size_t maxPayloadBytes() const { return m_info.maxPayloadBytes; }
    [[nodiscard]] std::size_t frameSamples() const
    {
        return static_cast<std::size_t>(sampleRate() / 1000 * kFrameMs);
    }

    // pcm holds exactly frameSamples() samples.
    [[nodiscard]] virtual CodecResult encode(std::span<const std::int16_t> pcm,
                                             std::span<std::uint8_t> payload) = 0;
    // A payload may hold several frames; returns the samples written.
    [[nodiscard]] virtual CodecResult decode(std::span<const std::uint8_t> payload,
                                             std::span<std::int16_t> pcm) = 0;
    // Fills one frame in place of a lost one.
    [[nodiscard]] virtual CodecResult conceal(std::span<std::int16_t> pcm) = 0;

private:
    CodecInfo m_info;
};

} // namespace iax2
