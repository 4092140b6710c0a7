#pragma once

#include <QEvent>

// What a CBitmapSlider posts to its parent: during a drag, and when a drag or a key press ends.
inline constexpr QEvent::Type WM_SLIDER_MOVING = static_cast<QEvent::Type>(10449);
inline constexpr QEvent::Type WM_SLIDER_MOVED = static_cast<QEvent::Type>(10450);

class SliderEvent : public QEvent
{
public:
    SliderEvent(Type type, int controlId, int value)
        : QEvent(type), m_controlId(controlId), m_value(value)
    {
    }

    [[nodiscard]] int controlId() const { return m_controlId; }
    [[nodiscard]] int value() const { return m_value; }

private:
    int m_controlId;
    int m_value;
};
