/*
 * Draws a slider from a keyed channel image and a keyed thumb image, and maps between values and
 * the thumb centre's pixel along one axis. Positions along the axis leave the leading and trailing
 * gaps plus half a thumb at each end, and ValueToPixel and PixelToValue scale linearly over
 * span(). Mouse presses and moves go through dragTo, which clamps the pointer to the thumb's
 * travel, converts it to a value and posts WM_SLIDER_MOVING; a release and each handled key post
 * WM_SLIDER_MOVED. Painting goes through CMemDC, so the channel, thumb and focus frame reach the
 * screen together.
 */
#include "skin/CBitmapSlider.h"

#include "skin/CMemDC.h"
#include "skin/LoadBitmapResource.h"
#include "skin/SliderEvent.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>

#include <cstdlib>
#include <optional>

namespace {

// The image with every pixel of its top-left pixel's colour made transparent.
QImage keyedByTopLeft(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        return image;
    }
    // Alpha is masked off so pixels match by colour alone; each match becomes fully transparent
    // black (0).
    const QRgb key = image.pixel(0, 0) & 0x00FFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] & 0x00FFFFFF) == key) {
                row[x] = 0;
            }
        }
    }
    return image;
}

// Returns nullopt for keys the slider does not handle, so the caller can pass them on. Results are
// not clamped here: value 10 with page step 20 gives -10 for PageUp.
std::optional<int> valueAfterKey(int key, int value, int pageStep, int minimum, int maximum)
{
    switch (key) {
    case Qt::Key_PageUp:
        return value - pageStep;
    case Qt::Key_PageDown:
        return value + pageStep;
    case Qt::Key_End:
        return maximum;
    case Qt::Key_Home:
        return minimum;
    case Qt::Key_Left:
    case Qt::Key_Up:
        return value - 1;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return value + 1;
    default:
        return std::nullopt;
    }
}

} // namespace

CBitmapSlider::CBitmapSlider(int controlId, QWidget* parent)
    : QWidget(parent), m_controlId(controlId)
{
    // StrongFocus lets both Tab and clicks give the slider keyboard input.
    setFocusPolicy(Qt::StrongFocus);
}

void CBitmapSlider::LoadThumbBitmap(const QString& bitmap)
{
    m_bmpThumb = keyedByTopLeft(LoadBitmapResource(bitmap));
    if (m_bmpThumb.isNull()) {
        return;
    }
    m_cxThumb = m_bmpThumb.width();
    m_cyThumb = m_bmpThumb.height();
    // Without a channel the widget's current size is the track; loading a channel later replaces
    // these values.
    if (!m_bHasChannel) {
        m_rcClient = rect();
        m_cxControl = width();
        m_cyControl = height();
    }
    m_bHasThumb = true;
    update();
}

void CBitmapSlider::LoadChannelBitmap(const QString& bitmap)
{
    m_bmpChannel = keyedByTopLeft(LoadBitmapResource(bitmap));
    if (m_bmpChannel.isNull()) {
        return;
    }
    m_cxControl = m_bmpChannel.width();
    m_cyControl = m_bmpChannel.height();
    // The resize comes before rect() is read, so m_rcClient takes the channel's size.
    resize(m_cxControl, m_cyControl);
    m_rcClient = rect();
    m_bHasChannel = true;
    update();
}

void CBitmapSlider::SetVerticalAxis(bool vertical)
{
    m_bVerticalAxis = vertical;
    update();
}

void CBitmapSlider::SetRange(int minimum, int maximum)
{
    m_nRangeMin = minimum;
    m_nRangeMax = maximum;
    update();
}

void CBitmapSlider::SetShowFocusRect(bool show)
{
    m_bShowFocusRect = show;
    update();
}

void CBitmapSlider::SetValue(int value)
{
    m_nValue = clampToRange(value);
    update();
}

int CBitmapSlider::span() const
{
    // Example: a 200-pixel control with a 20-pixel thumb and no gaps leaves the thumb centre 180
    // pixels of travel.
    return extent() - trailingGap() - thumbSize() - leadingGap();
}

int CBitmapSlider::ValueToPixel(int value) const
{
    const int start = leadingGap() + thumbSize() / 2;
    // An empty range would divide by zero: every value then sits at the leading end.
    if (m_nRangeMax == m_nRangeMin) {
        return start;
    }
    const double fraction =
        static_cast<double>(value - m_nRangeMin) / static_cast<double>(m_nRangeMax - m_nRangeMin);
    // Example: range 0-100, value 50, span 180, thumb 20 and no gaps: start is 10, giving 10 + 90
    // = 100.
    return start + static_cast<int>(fraction * span());
}

int CBitmapSlider::PixelToValue(int pixel) const
{
    // No travel for the thumb (a control as large as it): every pixel means the minimum.
    if (span() == 0) {
        return m_nRangeMin;
    }
    const double fraction =
        static_cast<double>(pixel - thumbSize() / 2 - leadingGap()) / static_cast<double>(span());
    // Example, with the same numbers: pixel 100 gives (100 - 10 - 0) / 180 = 0.5, hence 50. Pixels
    // beyond the travel give values outside the range; callers clamp them.
    return static_cast<int>(fraction * (m_nRangeMax - m_nRangeMin) + m_nRangeMin);
}

int CBitmapSlider::clampToRange(int value) const
{
    // Maximum first, so an inverted range ends at the minimum.
    if (value > m_nRangeMax) {
        value = m_nRangeMax;
    }
    if (value < m_nRangeMin) {
        value = m_nRangeMin;
    }
    return value;
}

int CBitmapSlider::clampToTravel(int pixel) const
{
    const int low = leadingGap() + thumbSize() / 2;
    // With no gaps, a 200-pixel control and a 20-pixel thumb, travel runs from 10 to 190.
    const int high = extent() - trailingGap() - thumbSize() / 2;
    // The order decides which end wins when the control is smaller than the thumb.
    if (m_bVerticalAxis) {
        // Vertically the low bound is applied last and wins; horizontally the high bound does.
        pixel = pixel > high ? high : pixel;
        return pixel < low ? low : pixel;
    }
    pixel = pixel < low ? low : pixel;
    return pixel > high ? high : pixel;
}

int CBitmapSlider::axisCoordinate(QPointF point) const
{
    // A fractional pointer position is truncated toward zero.
    return static_cast<int>(m_bVerticalAxis ? point.y() : point.x());
}

QPoint CBitmapSlider::thumbOrigin() const
{
    const int centre = ValueToPixel(m_nValue);
    if (m_bVerticalAxis) {
        // The thumb is centred on the value's pixel; across the axis it sits at the other axis's
        // leading gap.
        return {m_nGapLeft, centre - m_cyThumb / 2};
    }
    return {centre - m_cxThumb / 2, m_nGapTop};
}

void CBitmapSlider::postToParent(QEvent::Type type) const
{
    if (QWidget* parent = parentWidget()) {
        // Posted rather than sent, so the parent handles it after this handler returns; the event
        // carries the value at the time of posting.
        QCoreApplication::postEvent(parent, new SliderEvent(type, m_controlId, m_nValue));
    }
}

void CBitmapSlider::paintEvent(QPaintEvent* /*event*/)
{
    // m_rcClient stays empty until a bitmap load sets it.
    if (m_rcClient.isEmpty()) {
        return; // nothing loaded yet, so nothing to draw
    }
    QPainter target(this);
    {
        // A see-through channel keeps the parent's picture under it; an opaque one covers it.
        CMemDC memDC(target, m_rcClient, m_bHasChannel, palette().color(backgroundRole()));
        QPainter& painter = memDC.painter();
        if (m_bHasChannel) {
            painter.drawImage(QPoint(0, 0), m_bmpChannel);
        }
        // A disabled slider shows only its channel, with no thumb and no focus frame.
        if (m_bHasThumb && isEnabled()) {
            painter.drawImage(thumbOrigin(), m_bmpThumb);
        }
        if (m_bShowFocusRect && m_bFocused && isEnabled()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = m_rcClient;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_bDragging = true;
    const int pressed = axisCoordinate(event->position());
    const int centre = ValueToPixel(m_nValue);
    // A press on the thumb keeps its offset so the thumb does not jump to the pointer.
    m_nGrabDistance = std::abs(pressed - centre) > thumbSize() / 2 ? 0 : pressed - centre;
    dragTo(event->position());
    update();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        dragTo(event->position());
    }
}

void CBitmapSlider::dragTo(QPointF point)
{
    const int pixel = clampToTravel(axisCoordinate(point) - m_nGrabDistance);
    // Only a change of thumb pixel goes on. A new pixel that yields the same value still posts
    // WM_SLIDER_MOVING.
    if (pixel == ValueToPixel(m_nValue)) {
        return;
    }
    // PixelToValue does not clamp, so the value is clamped here.
    m_nValue = clampToRange(PixelToValue(pixel));
    update();
    postToParent(WM_SLIDER_MOVING);
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The message is posted on every left release, even one that moved nothing.
    m_bDragging = false;
    update();
    postToParent(WM_SLIDER_MOVED);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event)
{
    const std::optional<int> value =
        valueAfterKey(event->key(), m_nValue, m_nPageStep, m_nRangeMin, m_nRangeMax);
    if (!value) {
        QWidget::keyPressEvent(event);
        return;
    }
    // SetValue clamps, so Home at the minimum or PageUp near it still posts WM_SLIDER_MOVED with
    // the clamped value.
    SetValue(*value);
    postToParent(WM_SLIDER_MOVED);
}

void CBitmapSlider::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // m_bFocused decides whether paintEvent draws the focus frame.
    m_bFocused = true;
    update();
}

void CBitmapSlider::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_bFocused = false;
    update();
}
