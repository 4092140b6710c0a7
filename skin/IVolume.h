#pragma once

#include <QtGlobal>

// A volume control of the system mixer. Level getters give -1 where there is no control.
class IVolume
{
public:
    // Called with the new level and the data given to SetLevelSink.
    using LevelSink = void (*)(long value, quintptr data);

    virtual ~IVolume() = default;

    [[nodiscard]] virtual bool HasVolume() const = 0;
    virtual void SwitchOn() = 0;
    virtual void SwitchOff() = 0;
    [[nodiscard]] virtual long LevelSteps() const = 0;
    [[nodiscard]] virtual long LevelMin() const = 0;
    [[nodiscard]] virtual long LevelMax() const = 0;
    [[nodiscard]] virtual long ReadLevel() = 0;
    virtual void WriteLevel(long value) = 0;
    virtual void SetLevelSink(LevelSink callback, quintptr data) = 0;

protected:
    IVolume() = default;
    IVolume(const IVolume&) = default;
    IVolume& operator=(const IVolume&) = default;
};
