#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <optional>

// An off-screen buffer for one paint: everything is drawn into it and it reaches the target in
// a single block when the object goes away, so a control never shows half a picture.
class CMemDC
{
public:
    // startFromScreen keeps what is already painted under `area` (the buffer starts clear and
    // is laid over it); otherwise the area starts filled with `background`.
    CMemDC(QPainter& target, const QRect& area, bool startFromScreen, const QColor& background);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    // Draws into the buffer with the target's coordinates.
    [[nodiscard]] QPainter& painter() { return *m_painter; }

private:
    QImage m_bmpBuffer;
    QPainter& m_pTargetDC;
    QRect m_rcArea;
    std::optional<QPainter> m_painter;
};
