/*
 * Converts mono 16-bit audio between two rates with the Speex resampler. No state is created when
 * the rates match or either rate is non-positive. valid() tells a pass-through apart from a failed
 * setup, and process() then either copies the input or resamples it.
 */
#include "Resampler.h"

#include <speex/speex_resampler.h>

#include <algorithm>

namespace iax2 {
namespace {

SpeexResamplerState* createState(int inRate, int outRate, int quality)
{
    if (inRate == outRate || inRate <= 0 || outRate <= 0) {
        return nullptr;
    }
    int error = RESAMPLER_ERR_SUCCESS;
    return speex_resampler_init(1, static_cast<spx_uint32_t>(inRate),
                                static_cast<spx_uint32_t>(outRate), quality, &error);
}

} // namespace

void Resampler::Destroy::operator()(SpeexResamplerState_* state) const
{
    speex_resampler_destroy(state);
}

Resampler::Resampler(int inRate, int outRate, int quality)
    : m_inRate(inRate), m_outRate(outRate), m_state(createState(inRate, outRate, quality))
{
}

Resampler::~Resampler() = default;

std::size_t Resampler::maxOutputFor(std::size_t inSamples) const
{
    if (m_inRate == m_outRate) {
        return inSamples;
    }
    // Integer division rounds down, so one extra sample is added. Worked: 160 samples going from
    // 8000 to 16000 Hz need room for 321.
    return inSamples * static_cast<std::size_t>(m_outRate) / static_cast<std::size_t>(m_inRate) + 1;
}

std::optional<std::size_t> Resampler::process(std::span<const std::int16_t> input,
                                              std::span<std::int16_t> output)
{
    // An invalid setup returns no value, the same as too little output room.
    if (!valid() || output.size() < maxOutputFor(input.size())) {
        return std::nullopt;
    }
    if (!m_state) {
        std::copy(input.begin(), input.end(), output.begin());
        return input.size();
    }
    // Both lengths are in/out values; on return outLength holds the number of samples written.
    auto inLength = static_cast<spx_uint32_t>(input.size());
    auto outLength = static_cast<spx_uint32_t>(output.size());
    speex_resampler_process_int(m_state.get(), 0, input.data(), &inLength, output.data(),
                                &outLength);
    return outLength;
}

} // namespace iax2
