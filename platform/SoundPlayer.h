#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSoundEffect;

// Plays the phone's tone files: one sound at a time, asynchronously, optionally looping
// until stopped. Starting a sound stops the one still playing. A file that is missing or
// cannot be decoded plays the system's default beep instead. Without any audio output
// nothing is played and nothing waits. GUI thread only.
class SoundPlayer : public QObject
{
    Q_OBJECT

public:
    using Beep = std::function<void()>;

    // beep defaults to QApplication::beep; tests pass their own to see it happen.
    explicit SoundPlayer(Beep beep = {}, QObject* parent = nullptr);
    ~SoundPlayer() override;

    // fileName is taken as given: a bare name is looked up in the working directory.
    void play(const QString& fileName, bool loop = false);
    void stop();

    // True from play() until the sound ends or is stopped (not for the beep).
    [[nodiscard]] bool isPlaying() const;

private:
    void beep();
    void onStatusChanged();

    Beep m_beep;
    std::unique_ptr<QSoundEffect, void (*)(QSoundEffect*)> m_effect;
};
