#include "platform/SoundPlayer.h"

#include "platform/HasSoundCard.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace {

// An effect may be the sender of the signal being handled, so it goes once control returns.
void deleteEffectLater(QSoundEffect* effect)
{
    if (!effect)
        return;
    QObject::disconnect(effect, nullptr, nullptr, nullptr);
    effect->stop();
    effect->deleteLater();
}

} // namespace

SoundPlayer::SoundPlayer(Beep beep, QObject* parent)
    : QObject(parent), m_beep(std::move(beep)), m_effect(nullptr, &deleteEffectLater)
{
}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::play(const QString& fileName, bool loop)
{
    stop();
    const QFileInfo file(fileName);
    if (!file.isFile() || !file.isReadable()) {
        beep();
        return;
    }
    // Without an output the effect would claim to play forever without a sound.
    if (!HasSoundCard())
        return;
    m_effect.reset(new QSoundEffect);
    connect(m_effect.get(), &QSoundEffect::statusChanged, this, &SoundPlayer::onStatusChanged);
    m_effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    m_effect->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    m_effect->play();
}

void SoundPlayer::stop()
{
    m_effect.reset();
}

bool SoundPlayer::isPlaying() const
{
    return m_effect && m_effect->isPlaying();
}

void SoundPlayer::beep()
{
    if (m_beep)
        m_beep();
    else
        QApplication::beep();
}

void SoundPlayer::onStatusChanged()
{
    if (m_effect && m_effect->status() == QSoundEffect::Error) {
        stop();
        beep();
    }
}
