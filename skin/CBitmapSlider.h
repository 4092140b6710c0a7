#pragma once

#include <QEvent>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

// A slider drawn from a channel bitmap and a thumb bitmap; in each, the colour of the top-left
// pixel is see-through. Every change is posted to the parent as a SliderEvent
// (WM_SLIDER_MOVING while dragging, WM_SLIDER_MOVED at the release and after each key).
class CBitmapSlider : public QWidget
{
public:
    CBitmapSlider(int controlId, QWidget* parent);

    // A bitmap that cannot be loaded leaves no image of that kind; nothing else changes.
    void LoadThumbBitmap(const QString& bitmap);
    void LoadChannelBitmap(const QString& bitmap); // the control takes the channel's size

    void SetVerticalAxis(bool vertical);
    void SetRange(int minimum, int maximum); // leaves the value as it is
    void SetShowFocusRect(bool show);
    void SetValue(int value); // clamped to the range; posts nothing

    [[nodiscard]] int Value() const { return m_nValue; }
    [[nodiscard]] int ControlId() const { return m_controlId; }

    // The thumb centre's pixel along the axis for a value, and the value for such a pixel.
    // They are not inverse to each other: each truncates toward zero.
    [[nodiscard]] int ValueToPixel(int value) const;
    [[nodiscard]] int PixelToValue(int pixel) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    [[nodiscard]] int extent() const { return m_bVerticalAxis ? m_cyControl : m_cxControl; }
    [[nodiscard]] int thumbSize() const { return m_bVerticalAxis ? m_cyThumb : m_cxThumb; }
    [[nodiscard]] int leadingGap() const { return m_bVerticalAxis ? m_nGapTop : m_nGapLeft; }
    [[nodiscard]] int trailingGap() const { return m_bVerticalAxis ? m_nGapBottom : m_nGapRight; }
    [[nodiscard]] int span() const;
    [[nodiscard]] int axisCoordinate(QPointF point) const;
    [[nodiscard]] int clampToRange(int value) const;
    [[nodiscard]] int clampToTravel(int pixel) const;
    [[nodiscard]] QPoint thumbOrigin() const;
    void dragTo(QPointF point);
    void postToParent(QEvent::Type type) const;

    int m_controlId;
    bool m_bVerticalAxis = false;
    int m_nRangeMax = 100;
    int m_nRangeMin = 0;
    int m_nValue = 0;
    int m_nPageStep = 20;
    QRect m_rcClient;
    int m_cxControl = 0;
    int m_cyControl = 0;
    int m_cxThumb = 0;
    int m_cyThumb = 0;
    int m_nGapLeft = 0;
    int m_nGapRight = 0;
    int m_nGapTop = 0;
    int m_nGapBottom = 0;
    int m_nGrabDistance = 0;
    bool m_bHasThumb = false;
    bool m_bHasChannel = false;
    bool m_bDragging = false;
    bool m_bFocused = false;
    bool m_bShowFocusRect = true;
    QImage m_bmpChannel; // key pixels made transparent once, at load
    QImage m_bmpThumb;
};
