/*
 * Wraps an ALSA mixer to control the output level of one playback line: PCM when it has a volume,
 * otherwise Master. The constructor opens the mixer, watches its poll descriptors with
 * QSocketNotifier so the event loop calls onMixerReadable, and picks the line; if either step
 * fails it closes everything and leaves g_pWaveVolume null. Mixer events reach onElementEvent,
 * which passes level changes to the sink set by SetLevelSink and forgets the line when its element
 * is removed. Level queries return -1 unless the line has a usable volume range.
 */
#include "skin/CVolumeOutWave.h"

#include <QSocketNotifier>

#include <alsa/asoundlib.h>
#include <poll.h>

// Points at the instance only while its mixer is open and a line has been found.
CVolumeOutWave* g_pWaveVolume = nullptr;

namespace {

// The wave line first, as it carries only what programs play; Master where there is none.
constexpr const char* LineNames[] = {"PCM", "Master"};

snd_mixer_elem_t* findElement(snd_mixer_t* mixer, const char* name)
{
    snd_mixer_selem_id_t* id = nullptr;
    // The id is allocated on the stack and lives only until this function returns.
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, name);
    return snd_mixer_find_selem(mixer, id);
}

int playbackChannels(snd_mixer_elem_t* elem)
{
    int count = 0;
    // Counts each channel id, up to SND_MIXER_SCHN_LAST, that the element plays on.
    for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel)
        if (snd_mixer_selem_has_playback_channel(
                elem, static_cast<snd_mixer_selem_channel_id_t>(channel)))
            ++count;
    return count;
}

// The level of the first channel the line has, or -1.
long firstChannelLevel(snd_mixer_elem_t* elem)
{
    for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
        const auto id = static_cast<snd_mixer_selem_channel_id_t>(channel);
        long value = -1;
        if (snd_mixer_selem_has_playback_channel(elem, id))
            return snd_mixer_selem_get_playback_volume(elem, id, &value) < 0 ? -1 : value;
    }
    return -1;
}

} // namespace

CVolumeOutWave::CVolumeOutWave(const QString& device)
{
    m_bMixerReady = openMixer(device);
    if (!m_bMixerReady)
        return;
    g_pWaveVolume = this;
    findLine();
    if (!m_bLineFound) {
        closeMixer();
        m_bMixerReady = false;
        g_pWaveVolume = nullptr;
    }
}

CVolumeOutWave::~CVolumeOutWave()
{
    closeMixer();
    if (g_pWaveVolume == this)
        g_pWaveVolume = nullptr;
}

bool CVolumeOutWave::openMixer(const QString& device)
{
    if (snd_mixer_open(&m_hMixerDev, 0) < 0) {
        m_hMixerDev = nullptr;
        return false;
    }
    // Attach, register the simple elements, then load; any failure closes the handle.
    if (snd_mixer_attach(m_hMixerDev, device.toLocal8Bit().constData()) < 0 ||
        snd_mixer_selem_register(m_hMixerDev, nullptr, nullptr) < 0 ||
        snd_mixer_load(m_hMixerDev) < 0) {
        closeMixer();
        return false;
    }
    const int count = snd_mixer_poll_descriptors_count(m_hMixerDev);
    // The max keeps a negative error count from becoming a huge vector size.
    std::vector<pollfd> fds(static_cast<std::size_t>(std::max(count, 0)));
    if (count <= 0 || snd_mixer_poll_descriptors(m_hMixerDev, fds.data(),
                                                 static_cast<unsigned>(count)) != count) {
        closeMixer();
        return false;
    }
    for (const pollfd& fd : fds) {
        // Each descriptor gets one notifier: Write for a POLLOUT descriptor, Read otherwise. Every
        // notifier calls onMixerReadable.
        const auto type = (fd.events & POLLOUT) ? QSocketNotifier::Write : QSocketNotifier::Read;
        auto notifier = std::make_unique<QSocketNotifier>(fd.fd, type);
        // With the notifier as context, the connection ends when the notifier is deleted.
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this] { onMixerReadable(); });
        m_notifiers.push_back(std::move(notifier));
    }
    return true;
}

void CVolumeOutWave::closeMixer()
{
    // One of them may be the sender of the signal being handled, so they go once it returns.
    for (std::unique_ptr<QSocketNotifier>& notifier : m_notifiers) {
        notifier->setEnabled(false);
        // release() hands the notifier to deleteLater, so the unique_ptr no longer deletes it.
        notifier.release()->deleteLater();
    }
    m_notifiers.clear();
    if (m_hMixerDev)
        snd_mixer_close(m_hMixerDev);
    m_hMixerDev = nullptr;
    m_pLine = nullptr;
}

void CVolumeOutWave::findLine()
{
    for (const char* name : LineNames) {
        snd_mixer_elem_t* elem = findElement(m_hMixerDev, name);
        // The first pass takes only a line that has a playback volume.
        if (!elem || !snd_mixer_selem_has_playback_volume(elem))
            continue;
        m_pLine = elem;
        break;
    }
    if (!m_pLine) {
        // A line without a volume control still counts as found.
        for (const char* name : LineNames)
            if ((m_pLine = findElement(m_hMixerDev, name)))
                break;
    }
    if (!m_pLine)
        return;
    m_bLineFound = true;
    // The private pointer lets the static onElementEvent find this object.
    snd_mixer_elem_set_callback(m_pLine, &CVolumeOutWave::onElementEvent);
    snd_mixer_elem_set_callback_private(m_pLine, this);
    m_nChannels = playbackChannels(m_pLine);
    long min = 0;
    long max = 0;
    // Any of these failures leaves m_bHasVolume false, so the level calls return -1.
    if (!snd_mixer_selem_has_playback_volume(m_pLine) || !snd_mixer_selem_is_active(m_pLine) ||
        m_nChannels == 0 || snd_mixer_selem_get_playback_volume_range(m_pLine, &min, &max) < 0) {
        m_dwLevelMin = m_dwLevelMax = m_dwLevelSteps = 0;
        return;
    }
    m_dwLevelMin = min;
    m_dwLevelMax = max;
    // Steps counts intervals: a range of 0 to 31 gives 31.
    m_dwLevelSteps = max - min;
    m_bHasVolume = true;
}

QString CVolumeOutWave::lineName() const
{
    return m_pLine ? QString::fromLatin1(snd_mixer_selem_get_name(m_pLine)) : QString();
}

void CVolumeOutWave::SwitchOn()
{
    // A line without a playback switch is left as it is.
    if (m_bLineFound && snd_mixer_selem_has_playback_switch(m_pLine))
        snd_mixer_selem_set_playback_switch_all(m_pLine, 1);
}

void CVolumeOutWave::SwitchOff()
{
    if (m_bLineFound && snd_mixer_selem_has_playback_switch(m_pLine))
        snd_mixer_selem_set_playback_switch_all(m_pLine, 0);
}

long CVolumeOutWave::LevelSteps() const
{
    return m_bHasVolume ? m_dwLevelSteps : -1;
}

long CVolumeOutWave::LevelMin() const
{
    return m_bHasVolume ? m_dwLevelMin : -1;
}

long CVolumeOutWave::LevelMax() const
{
    return m_bHasVolume ? m_dwLevelMax : -1;
}

long CVolumeOutWave::ReadLevel()
{
    if (!m_bHasVolume)
        return -1;
    // Takes in changes made elsewhere that the event loop has not delivered yet.
    handleEvents();
    // Checked again because handleEvents may have delivered a removal that forgot the line.
    return m_bHasVolume ? firstChannelLevel(m_pLine) : -1;
}

void CVolumeOutWave::WriteLevel(long value)
{
    // Out-of-range values are ignored, not clamped: with a range of 0 to 31, a request for 40 sets
    // nothing.
    if (!m_bHasVolume || value < m_dwLevelMin || value > m_dwLevelMax)
        return;
    // Every channel is set, although ReadLevel reads only the first.
    snd_mixer_selem_set_playback_volume_all(m_pLine, value);
}

void CVolumeOutWave::SetLevelSink(LevelSink callback, quintptr data)
{
    m_pfnLevelSink = callback;
    m_dwSinkData = data;
}

void CVolumeOutWave::onMixerReadable()
{
    if (!m_hMixerDev)
        return;
    // The descriptor count is the number of notifiers made at open.
    std::vector<pollfd> fds(m_notifiers.size());
    const auto count = static_cast<unsigned>(fds.size());
    unsigned short revents = 0;
    // A zero timeout makes poll only fill in revents without waiting, and the mixer translates
    // them. A failure at any step, an error or hangup, or failed event handling tears the mixer
    // down.
    if (snd_mixer_poll_descriptors(m_hMixerDev, fds.data(), count) != static_cast<int>(count) ||
        ::poll(fds.data(), count, 0) < 0 ||
        snd_mixer_poll_descriptors_revents(m_hMixerDev, fds.data(), count, &revents) < 0 ||
        (revents & (POLLERR | POLLHUP | POLLNVAL)) || ((revents & POLLIN) && !handleEvents())) {
        // The mixer went away (its server stopped, say): stop listening rather than spin.
        forgetLine();
        closeMixer();
        m_bMixerReady = false;
        if (g_pWaveVolume == this)
            g_pWaveVolume = nullptr;
    }
}

bool CVolumeOutWave::handleEvents()
{
    // A nested call, such as a level sink that calls ReadLevel, returns true without handling
    // events again.
    if (m_bHandlingEvents)
        return true;
    m_bHandlingEvents = true;
    const bool handled = snd_mixer_handle_events(m_hMixerDev) >= 0;
    m_bHandlingEvents = false;
    return handled;
}

int CVolumeOutWave::onElementEvent(snd_mixer_elem_t* elem, unsigned int mask)
{
    auto* self = static_cast<CVolumeOutWave*>(snd_mixer_elem_get_callback_private(elem));
    // Events for another element, or with no object registered, are ignored.
    if (!self || elem != self->m_pLine)
        return 0;
    // Removal is compared as a whole mask, not tested as one bit.
    if (mask == SND_CTL_EVENT_MASK_REMOVE) {
        self->forgetLine();
        return 0;
    }
    if (!(mask & SND_CTL_EVENT_MASK_VALUE) || !self->m_bHasVolume)
        return 0;
    // The sink gets the first channel's level together with its own data value.
    const long value = firstChannelLevel(elem);
    if (value != -1 && self->m_pfnLevelSink)
        self->m_pfnLevelSink(value, self->m_dwSinkData);
    return 0;
}

// A line whose element is gone has nothing left to read or write.
void CVolumeOutWave::forgetLine()
{
    // The mixer handle stays open; only the line is dropped, so the level calls return -1 and the
    // switch calls do nothing.
    m_pLine = nullptr;
    m_bLineFound = false;
    m_bHasVolume = false;
}
