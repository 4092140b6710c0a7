#pragma once

#include "skin/IVolume.h"

#include <QString>

#include <memory>
#include <vector>

class QSocketNotifier;
struct _snd_mixer;
struct _snd_mixer_elem;

// The playback volume of the default sound device's wave line ("PCM", else "Master") on the
// ALSA mixer. Changes made by anyone reach the level sink on the thread that constructed the
// object, through that thread's event loop.
//
// States: Unavailable (no flag set: no mixer, or no such line), Line only (mixer ready and
// line found, but it has no usable volume control), Ready (all three flags).
class CVolumeOutWave final : public IVolume
{
public:
    // device: the ALSA mixer to attach; the default sound device unless a test names another.
    explicit CVolumeOutWave(const QString& device = QStringLiteral("default"));
    ~CVolumeOutWave() override;
    CVolumeOutWave(const CVolumeOutWave&) = delete;
    CVolumeOutWave& operator=(const CVolumeOutWave&) = delete;

    [[nodiscard]] bool HasVolume() const override { return m_bHasVolume; }
    void SwitchOn() override;
    void SwitchOff() override;
    [[nodiscard]] long LevelSteps() const override;
    [[nodiscard]] long LevelMin() const override;
    [[nodiscard]] long LevelMax() const override;
    [[nodiscard]] long ReadLevel() override;
    void WriteLevel(long value) override;
    void SetLevelSink(LevelSink callback, quintptr data) override;

    [[nodiscard]] bool isMixerReady() const { return m_bMixerReady; }
    [[nodiscard]] bool isLineFound() const { return m_bLineFound; }
    // The mixer element in use ("PCM" or "Master"); empty without a line.
    [[nodiscard]] QString lineName() const;

private:
    bool openMixer(const QString& device);
    void closeMixer();
    void findLine();
    void onMixerReadable();
    // Delivers the mixer's pending events; false when it reports an error. A level sink that
    // reads the level from inside that delivery does not start another one.
    bool handleEvents();
    static int onElementEvent(_snd_mixer_elem* elem, unsigned int mask);
    void forgetLine();

    bool m_bMixerReady = false;
    bool m_bLineFound = false;
    bool m_bHasVolume = false;
    _snd_mixer* m_hMixerDev = nullptr;
    _snd_mixer_elem* m_pLine = nullptr; // the line and its volume control
    int m_nChannels = 0;
    std::vector<std::unique_ptr<QSocketNotifier>> m_notifiers; // the mixer's poll descriptors
    long m_dwLevelMin = -1;
    long m_dwLevelMax = -1;
    long m_dwLevelSteps = 0;
    LevelSink m_pfnLevelSink = nullptr;
    quintptr m_dwSinkData = 0;
    bool m_bHandlingEvents = false;
};

// The instance most recently constructed with a working mixer; cleared when it goes.
extern CVolumeOutWave* g_pWaveVolume;
