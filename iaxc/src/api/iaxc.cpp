// The C interface over one engine. No exception crosses into C: each entry point catches and
// reports failure the way its signature allows.
#include "iaxc/iaxc.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include "api/Engine.h"

namespace {

// Process-wide state behind the C calls: one engine at most, plus settings made before or without
// one.
struct Library
{
    std::unique_ptr<iax2::Engine> engine;
    iax2::EngineOptions options; // kept until initialize, and for settings made before it
    std::mutex audioChoiceMutex; // options.audio holds strings set from any thread
    std::atomic<float> inputLevel{1.0F};
    std::atomic<float> outputLevel{1.0F};
    std::atomic<int> audioOutput{0};
    // All three microphone filters start enabled.
    std::atomic<int> filters{IAXC_FILTER_DENOISE | IAXC_FILTER_AGC | IAXC_FILTER_ECHO};
    std::atomic<iaxc_event_callback_t> callback{nullptr};
};

Library& library()
{
    // Built on first use; initialisation of a function-local static is thread-safe.
    static Library instance;
    return instance;
}

iax2::Engine* engine()
{
    return library().engine.get();
}

// The fallback has the action's own result type, so void actions are written as "call, 0" to yield
// an int. Any exception is printed to stderr and the fallback returned.
template <typename Action> auto guarded(Action action, decltype(action()) onFailure)
{
    try {
        return action();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "iaxclient: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "iaxclient: unexpected failure\n");
    }
    return onFailure;
}

// A null C string becomes an empty string, so null user, password or host is treated as empty.
std::string text(const char* value)
{
    return value != nullptr ? std::string(value) : std::string();
}

// Both ends are inclusive; NaN fails both comparisons and is rejected.
bool validLevel(float level)
{
    return level >= 0.0F && level <= 1.0F;
}

// For example, IAXC_FILTER_ECHO | IAXC_FILTER_AGC gives echo cancellation and auto gain on, noise
// suppression off.
iax2::MicSettings micSettings(int filters)
{
    return {.echoCancel = (filters & IAXC_FILTER_ECHO) != 0,
            .noiseSuppress = (filters & IAXC_FILTER_DENOISE) != 0,
            .autoGain = (filters & IAXC_FILTER_AGC) != 0};
}

// Settings live in the options until there is an engine, and go to it as well once there is.
template <typename Apply> void applyAudio(Apply apply)
{
    // The engine gets the setting only if it exists; a failing setter is printed and swallowed.
    guarded(
        [&] {
            if (engine() != nullptr) {
                apply(*engine());
            }
            return 0;
        },
        0);
}

} // namespace

extern "C" {

// A line count below 1, or a second initialise, gives -1. Engine construction failures, such as
// the wake descriptor, are caught by guarded and also return -1.
int iaxc_initialize(int lines)
{
    if (lines < 1 || engine() != nullptr) {
        return -1;
    }
    return guarded(
        [lines] {
            library().options.lines = lines;
            library().engine = std::make_unique<iax2::Engine>(library().options);
            // The callback is loaded on every event, so iaxc_set_event_callback works before or
            // after start.
            library().engine->setEventSink([](const iaxc_event& event) {
                if (const iaxc_event_callback_t callback = library().callback.load()) {
                    callback(event);
                }
            });
            return 0;
        },
        -1);
}

// A null callback makes events be dropped.
void iaxc_set_event_callback(iaxc_event_callback_t callback)
{
    library().callback = callback;
}

// -1 when there is no engine or binding the socket fails.
int iaxc_start_processing_thread(void)
{
    return guarded([] { return engine() != nullptr && engine()->start() ? 0 : -1; }, -1);
}

int iaxc_stop_processing_thread(void)
{
    return guarded(
        [] {
            if (engine() != nullptr) {
                engine()->stop();
            }
            return 0;
        },
        -1);
}

void iaxc_shutdown(void)
{
    guarded(
        [] {
            // Shutting down from the callback would stop the very thread running it, so it is
            // refused.
            if (engine() != nullptr && engine()->onLoopThread()) {
                std::fprintf(stderr, "iaxclient: iaxc_shutdown from the event callback ignored\n");
            } else if (engine() != nullptr) {
                engine()->shutdown();
                // Destroying the engine lets a later iaxc_initialize build a new one.
                library().engine.reset();
            }
            return 0;
        },
        0);
}

void iaxc_set_preferred_source_udp_port(int port)
{
    if (port < 0 || port > 65535) {
        return;
    }
    // Kept in the options as well, so an engine initialised later binds to it.
    library().options.port = static_cast<std::uint16_t>(port);
    if (engine() != nullptr) {
        guarded([port] { return engine()->setPreferredPort(static_cast<std::uint16_t>(port)), 0; },
                0);
    }
}

void iaxc_set_accept_from_any(int allow)
{
    library().options.acceptFromAny = allow != 0;
    if (engine() != nullptr) {
        guarded([allow] { return engine()->setAcceptFromAny(allow != 0), 0; }, 0);
    }
}

int iaxc_register(const char* user, const char* password, const char* host)
{
    if (engine() == nullptr) {
        // 0 means failure, both here and for an unusable account.
        return 0;
    }
    return guarded(
        [&] { return engine()->registerAccount(text(user), text(password), text(host)); }, 0);
}

int iaxc_unregister(int id)
{
    return guarded([id] { return engine() != nullptr && engine()->unregister(id) ? 0 : -1; }, -1);
}

int iaxc_call(const char* dial)
{
    // A null dial string is refused before it could be turned into a std::string.
    if (engine() == nullptr || dial == nullptr) {
        return -1;
    }
    return guarded([dial] { return engine()->call(dial); }, -1);
}

int iaxc_select_call(int callNo)
{
    return guarded(
        [callNo] { return engine() != nullptr && engine()->selectCall(callNo) ? 0 : -1; }, -1);
}

int iaxc_answer_call(int callNo)
{
    return guarded([callNo] { return engine() != nullptr && engine()->answer(callNo) ? 0 : -1; },
                   -1);
}

void iaxc_reject_call(void)
{
    if (engine() != nullptr) {
        // Acts on whatever selectedCall returns, including -1 when no call is selected.
        iaxc_reject_call_number(engine()->selectedCall());
    }
}

void iaxc_reject_call_number(int callNo)
{
    if (engine() != nullptr) {
        guarded([callNo] { return engine()->hangUp(callNo), 0; }, 0);
    }
}

void iaxc_send_dtmf(char digit)
{
    if (engine() != nullptr) {
        guarded([digit] { return engine()->sendDtmf(digit), 0; }, 0);
    }
}

int iaxc_quelch(int callNo, int music_on_hold)
{
    return guarded(
        [=] {
            return engine() != nullptr && engine()->quelch(callNo, music_on_hold != 0) ? 0 : -1;
        },
        -1);
}

int iaxc_unquelch(int callNo)
{
    return guarded([callNo] { return engine() != nullptr && engine()->unquelch(callNo) ? 0 : -1; },
                   -1);
}

int iaxc_set_audio_output(int mode)
{
    // Only the normal and mute modes are accepted; anything else leaves the setting unchanged.
    if (mode != IAXC_AUDIO_OUTPUT_NORMAL && mode != IAXC_AUDIO_OUTPUT_MUTE) {
        return -1;
    }
    library().audioOutput = mode;
    library().options.outputMuted = mode == IAXC_AUDIO_OUTPUT_MUTE;
    applyAudio([mode](iax2::Engine& e) { e.setOutputMuted(mode == IAXC_AUDIO_OUTPUT_MUTE); });
    return 0;
}

int iaxc_get_filters(void)
{
    return library().filters.load();
}

void iaxc_set_filters(int filters)
{
    // Any value is stored, and iaxc_get_filters returns it unchanged; only the three known bits
    // reach the engine.
    library().filters = filters;
    library().options.controls.mic = micSettings(filters);
    applyAudio([filters](iax2::Engine& e) { e.setMicSettings(micSettings(filters)); });
}

int iaxc_set_audio_backend(int backend)
{
    using iax2::AudioBackend;
    // The index picks the backend: 0 Auto, 1 Pulse, 2 PortAudio, 3 Null, 4 Files; anything outside
    // 0..4 gives -1.
    static constexpr AudioBackend kBackends[] = {AudioBackend::Auto, AudioBackend::Pulse,
                                                 AudioBackend::PortAudio, AudioBackend::Null,
                                                 AudioBackend::Files};
    if (backend < 0 || backend >= static_cast<int>(std::size(kBackends))) {
        return -1;
    }
    // The lock stays held while the engine copies the choice, so it sees a consistent set of
    // fields.
    const std::lock_guard lock(library().audioChoiceMutex);
    library().options.audio.backend = kBackends[backend];
    applyAudio([](iax2::Engine& e) { e.setDeviceChoice(library().options.audio); });
    return 0;
}

int iaxc_set_audio_files(const char* mic_wav, const char* speaker_wav)
{
    return guarded(
        [=] {
            const std::lock_guard lock(library().audioChoiceMutex);
            iax2::DeviceChoice& choice = library().options.audio;
            // Choosing files forces the Files backend; null paths become empty strings.
            choice.backend = iax2::AudioBackend::Files;
            choice.micFile = text(mic_wav);
            choice.speakerFile = text(speaker_wav);
            applyAudio([](iax2::Engine& e) { e.setDeviceChoice(library().options.audio); });
            return 0;
        },
        -1);
}

// Returns the last accepted level, 1.0 until one is set, with or without an engine.
float iaxc_input_level_get(void)
{
    return library().inputLevel.load();
}

float iaxc_output_level_get(void)
{
    return library().outputLevel.load();
}

int iaxc_input_level_set(float level)
{
    if (!validLevel(level)) {
        return -1;
    }
    library().inputLevel = level;
    library().options.controls.inputLevel = level;
    applyAudio([level](iax2::Engine& e) { e.setInputLevel(level); });
    return 0;
}

int iaxc_output_level_set(float level)
{
    if (!validLevel(level)) {
        return -1;
    }
    library().outputLevel = level;
    library().options.controls.outputLevel = level;
    applyAudio([level](iax2::Engine& e) { e.setOutputLevel(level); });
    return 0;
}

} // extern "C"
