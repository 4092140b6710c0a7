/*
 * Reports whether Qt's media layer lists any audio output device.
 */
#include "platform/HasSoundCard.h"

#include <QAudioDevice>
#include <QMediaDevices>

bool HasSoundCard()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}
