// Mouth-to-ear delay added by the library: bursts in one engine's microphone file, found in
// the other's speaker file, over loopback directly and through a relay adding 0-60 ms
// (30 +- 30 ms) to every datagram. Prints the median and the spread of each run.
#include "MouthToEar.h"
#include "UdpRelay.h"

#include "media/CodecRegistry.h"

#include <algorithm>
#include <cstdio>

using namespace iax2;
using namespace iax2::testing;

namespace {

std::vector<double> delaysThrough(const NetworkFaults& faults, MediaFormat format)
{
    const ScratchDir dir;
    const int rate = createCodec(format)->sampleRate();
    const BurstTrain train = burstTrain(rate, 12.0, 0.5, 0.4);
    writeWav(dir / "bursts.wav", train.samples, rate);
    Phone mouth(filePhone(dir / "bursts.wav", {}, maskOf(format)));
    Phone ear(filePhone({}, dir / "heard.wav"));
    const UdpRelay relay(ear.engine().localPort(), faults);
    runCall(mouth, ear, talkFor(std::chrono::milliseconds(11500)),
            "127.0.0.1:" + std::to_string(relay.port()));
    const auto said = mouth.deviceStarted();
    const auto heard = ear.deviceStarted();
    if (!said || !heard) {
        return {};
    }
    return burstDelaysMs(train, burstOnsets(readWav(dir / "heard.wav")),
                         std::chrono::duration_cast<std::chrono::microseconds>(*heard - *said));
}

void report(const char* name, std::vector<double> delays, double networkMs)
{
    if (delays.empty()) {
        std::printf("%-28s no bursts heard\n", name);
        return;
    }
    std::sort(delays.begin(), delays.end());
    const double median = medianOf(delays);
    std::printf("%-28s median %6.1f ms (library %6.1f ms)  min %6.1f  max %6.1f  bursts %zu\n",
                name, median, median - networkMs, delays.front(), delays.back(), delays.size());
}

} // namespace

int main()
{
    for (const MediaFormat format : {MediaFormat::Ulaw, MediaFormat::Opus}) {
        const std::string codec(createCodec(format)->name());
        report((codec + " jitter 0").c_str(), delaysThrough({}, format), 0.0);
        // The relay's own mean delay is 30 ms; the rest is the library's.
        report((codec + " jitter 30 ms").c_str(),
               delaysThrough({.loss = 0.0, .jitter = std::chrono::milliseconds(30), .seed = 3},
                             format),
               30.0);
    }
    return 0;
}
