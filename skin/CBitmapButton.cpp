/*
 * Paints a push button from two images named after its caption, loaded by AutoLoad, and uses the
 * stock push-button look while no released image is loaded. focusInEvent records whether focus
 * came from the keyboard, and paintEvent draws a focus frame, inset 2 pixels inside the artwork,
 * only in that case.
 */
#include "skin/CBitmapButton.h"

#include "skin/LoadBitmapResource.h"

#include <QFocusEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

CBitmapButton::CBitmapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
}

bool CBitmapButton::AutoLoad()
{
    m_imageUp = LoadBitmapResource(text() + u'U');
    m_imageDown = LoadBitmapResource(text() + u'D');
    if (m_imageUp.isNull()) {
        return false;
    }
    // A fixed size stops layouts from stretching the artwork; sizeHint reports the same size.
    setFixedSize(m_imageUp.size());
    update();
    return true;
}

QSize CBitmapButton::sizeHint() const
{
    return m_imageUp.isNull() ? QPushButton::sizeHint() : m_imageUp.size();
}

void CBitmapButton::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    m_bKeyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                       reason == Qt::ShortcutFocusReason;
    QPushButton::focusInEvent(event);
}

void CBitmapButton::paintEvent(QPaintEvent* event)
{
    if (m_imageUp.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // Without a pressed image the released one stays on screen while the button is held down.
    const bool pressed = isDown() && !m_imageDown.isNull();
    painter.drawImage(QPoint(0, 0), pressed ? m_imageDown : m_imageUp);
    if (hasFocus() && m_bKeyboardFocus) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
