#include "Concealer.h"

#include <spandsp/telephony.h>

#include <spandsp/plc.h>

namespace iax2 {

struct Concealer::State
{
    plc_state_t plc{};
};

Concealer::Concealer() : m_state(std::make_unique<State>())
{
    plc_init(&m_state->plc);
}

Concealer::~Concealer() = default;
Concealer::Concealer(Concealer&&) noexcept = default;
Concealer& Concealer::operator=(Concealer&&) noexcept = default;

void Concealer::remember(std::span<std::int16_t> pcm)
{
    plc_rx(&m_state->plc, pcm.data(), static_cast<int>(pcm.size()));
}

CodecResult Concealer::fill(std::span<std::int16_t> pcm, std::size_t frameSamples)
{
    if (pcm.size() < frameSamples) {
        return CodecResult::error(CodecStatus::OutputTooSmall);
    }
    plc_fillin(&m_state->plc, pcm.data(), static_cast<int>(frameSamples));
    return CodecResult::done(frameSamples);
}

} // namespace iax2
