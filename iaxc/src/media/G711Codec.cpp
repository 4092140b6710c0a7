/*
 * Adapts the G.711 companding functions to the Codec interface at 8000 Hz. m_law picks µ-law or
 * A-law once per call, and every decoded run goes to a Concealer that conceal() draws from after a
 * loss.
 */
#include "G711Codec.h"

#include "G711.h"

namespace iax2 {

G711Codec::G711Codec(Law law)
    : Codec({law == Law::Ulaw ? "ulaw" : "alaw", 8000, 160}), m_law(law), m_concealer(8000)
{
}

CodecResult G711Codec::encode(std::span<const std::int16_t> pcm, std::span<std::uint8_t> payload)
{
    // Encoding takes exactly one frame, but decode accepts any non-empty byte count.
    if (pcm.size() != frameSamples()) {
        return CodecResult::error(CodecStatus::BadInput);
    }
    if (payload.size() < pcm.size()) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    const auto compand = m_law == Law::Ulaw ? g711::linearToUlaw : g711::linearToAlaw;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        payload[i] = compand(pcm[i]);
    }
    return CodecResult::done(pcm.size());
}

CodecResult G711Codec::decode(std::span<const std::uint8_t> payload, std::span<std::int16_t> pcm)
{
    if (payload.empty()) {
        return CodecResult::error(CodecStatus::BadInput);
    }
    if (pcm.size() < payload.size()) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    const auto expand = m_law == Law::Ulaw ? g711::ulawToLinear : g711::alawToLinear;
    for (std::size_t i = 0; i < payload.size(); ++i) {
        pcm[i] = expand(payload[i]);
    }
    // Only the samples actually written are remembered, not the rest of pcm.
    m_concealer.remember(pcm.first(payload.size()));
    return CodecResult::done(payload.size());
}

CodecResult G711Codec::conceal(std::span<std::int16_t> pcm)
{
    return m_concealer.fill(pcm, frameSamples());
}

} // namespace iax2
