/*
 * Resamples a whole mono recording in one call with a fresh speexdsp resampler, and trims the
 * result to the length the rate ratio predicts. Equal rates just copy the input. A non-positive
 * rate or a failed init gives an empty result.
 */
#include "RateConvert.h"

#include <speex/speex_resampler.h>

#include <memory>

namespace iax2 {
namespace {

constexpr int kQuality = 5;

struct Destroy
{
    void operator()(SpeexResamplerState* state) const { speex_resampler_destroy(state); }
};

} // namespace

std::vector<std::int16_t> convertRate(std::span<const std::int16_t> input, int fromRate, int toRate)
{
    if (fromRate <= 0 || toRate <= 0) {
        return {};
    }
    if (fromRate == toRate) {
        return {input.begin(), input.end()};
    }
    int error = RESAMPLER_ERR_SUCCESS;
    std::unique_ptr<SpeexResamplerState, Destroy> state(
        speex_resampler_init(1, static_cast<spx_uint32_t>(fromRate),
                             static_cast<spx_uint32_t>(toRate), kQuality, &error));
    if (!state) {
        return {};
    }
    // Dropping the filter's leading zeros lines the output up with the start of the input.
    speex_resampler_skip_zeros(state.get());
    // Trailing zeros push the last input samples through the filter.
    std::vector<std::int16_t> padded(input.begin(), input.end());
    padded.resize(input.size() +
                  static_cast<std::size_t>(speex_resampler_get_input_latency(state.get())));
    // The product is computed in 64 bits so size times rate cannot overflow: 160 samples taken
    // from 8000 to 48000 Hz gives 960.
    const auto wanted = static_cast<std::size_t>(static_cast<std::uint64_t>(input.size()) *
                                                 static_cast<std::uint64_t>(toRate) /
                                                 static_cast<std::uint64_t>(fromRate));
    // Sixteen spare samples let the resampler produce slightly more than predicted, and the excess
    // is cut below.
    std::vector<std::int16_t> output(wanted + 16);
    auto inLength = static_cast<spx_uint32_t>(padded.size());
    auto outLength = static_cast<spx_uint32_t>(output.size());
    speex_resampler_process_int(state.get(), 0, padded.data(), &inLength, output.data(),
                                &outLength);
    output.resize(std::min<std::size_t>(outLength, wanted));
    return output;
}

} // namespace iax2
