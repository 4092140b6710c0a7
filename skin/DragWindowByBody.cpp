#include "skin/DragWindowByBody.h"

#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Follows the mouse for one press when the window system cannot move the window itself.
// It lives as a child of the window and removes itself at the release.
class MouseDeltaMove : public QObject
{
public:
    MouseDeltaMove(QWidget& window, QPointF pressGlobal)
        : QObject(&window), m_window(&window), m_grabOffset(pressGlobal.toPoint() - window.pos())
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window) {
            return false;
        }
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            m_window->move(move->globalPosition().toPoint() - m_grabOffset);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPoint m_grabOffset;
};

} // namespace

void DragWindowByBody(QWidget& window, const QMouseEvent& press)
{
    if (press.button() != Qt::LeftButton) {
        return;
    }
    QWindow* handle = window.windowHandle();
    if (handle && handle->startSystemMove()) {
        return;
    }
    new MouseDeltaMove(window, press.globalPosition());
}
