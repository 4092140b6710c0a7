/*
 * Builds a buffer for one area, scaled by the device pixel ratio, shifts its painter so callers
 * draw in target coordinates, and copies the buffer onto the target when destroyed.
 */
#include "skin/CMemDC.h"

#include <QPaintDevice>

CMemDC::CMemDC(QPainter& target, const QRect& area, bool startFromScreen, const QColor& background)
    : m_pTargetDC(target), m_rcArea(area)
{
    const qreal ratio = target.device() ? target.device()->devicePixelRatioF() : 1.0;
    m_bmpBuffer = QImage(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    m_bmpBuffer.setDevicePixelRatio(ratio);
    m_bmpBuffer.fill(startFromScreen ? QColor(Qt::transparent) : background);
    m_painter.emplace(&m_bmpBuffer);
    m_painter->translate(-area.topLeft());
}

CMemDC::~CMemDC()
{
    // The buffer's painter ends first, so all drawing is finished before the image is copied out.
    m_painter.reset();
    m_pTargetDC.drawImage(m_rcArea.topLeft(), m_bmpBuffer);
}
