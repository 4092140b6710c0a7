#include "telephony/IaxEventBridge.h"

#include "platform/AnsiText.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstring>
#include <mutex>

namespace {

const QEvent::Type kIaxEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class QueuedIaxEvent : public QEvent
{
public:
    explicit QueuedIaxEvent(const iaxc_event& event) : QEvent(kIaxEventType), m_event(event) {}
    [[nodiscard]] const iaxc_event& iaxEvent() const { return m_event; }

private:
    iaxc_event m_event;
};

// Held only for the pointer check and the post, never while the GUI handles an event, so the
// processing thread waits at most for a bridge being made or destroyed.
std::mutex g_bridgeMutex;
IaxEventBridge* g_bridge = nullptr;

QString remoteText(const char (&remote)[IAXC_EVENT_BUFSIZ])
{
    // The library promises a terminator; a peer's text that lacks one is cut at the buffer.
    const auto length = static_cast<qsizetype>(strnlen(remote, IAXC_EVENT_BUFSIZ));
    return fromAnsi(QByteArrayView(remote, length));
}

} // namespace

int OnIaxEvent(iaxc_event event)
{
    if (event.type != IAXC_EVENT_STATE && event.type != IAXC_EVENT_REGISTRATION)
        return 0;
    const std::lock_guard lock(g_bridgeMutex);
    if (g_bridge != nullptr)
        QCoreApplication::postEvent(g_bridge, new QueuedIaxEvent(event));
    return 0;
}

IaxEventBridge::IaxEventBridge(IaxEventSink& sink) : m_sink(sink)
{
    const std::lock_guard lock(g_bridgeMutex);
    g_bridge = this;
}

IaxEventBridge::~IaxEventBridge()
{
    const std::lock_guard lock(g_bridgeMutex);
    if (g_bridge == this)
        g_bridge = nullptr;
    // Qt drops the events still queued for this object.
}

void IaxEventBridge::dispatch(const iaxc_event& event)
{
    if (event.type == IAXC_EVENT_STATE) {
        m_sink.OnCallStateEvent(
            {event.ev.call.callNo, event.ev.call.state, remoteText(event.ev.call.remote)});
    } else if (event.type == IAXC_EVENT_REGISTRATION) {
        m_sink.OnRegistrationEvent(event.ev.reg.reply);
    }
}

bool IaxEventBridge::event(QEvent* event)
{
    if (event->type() != kIaxEventType)
        return QObject::event(event);
    dispatch(static_cast<QueuedIaxEvent*>(event)->iaxEvent());
    return true;
}
