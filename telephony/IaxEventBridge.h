#pragma once

#include <iaxc/iaxc.h>

#include <QObject>
#include <QString>

// A call-state event as the GUI thread sees it, the remote party already in UTF-16.
struct CallStateEvent
{
    int callNo = 0;
    int state = 0;
    QString remote;
};

// Receives the library's events on the GUI thread, one at a time, in the library's order.
class IaxEventSink
{
public:
    virtual void OnRegistrationEvent(int reply) = 0;
    virtual void OnCallStateEvent(const CallStateEvent& call) = 0;

protected:
    IaxEventSink() = default;
    ~IaxEventSink() = default;
    IaxEventSink(const IaxEventSink&) = default;
    IaxEventSink& operator=(const IaxEventSink&) = default;
};

// The library's event callback. It runs on the library's processing thread and only copies
// the event and posts the copy to the live bridge's thread, so the library never waits on the
// GUI. Events without a live bridge are dropped. Always returns 0.
int OnIaxEvent(iaxc_event event);

// Lives on the GUI thread; while it exists, OnIaxEvent delivers to its sink. One at a time.
class IaxEventBridge : public QObject
{
public:
    explicit IaxEventBridge(IaxEventSink& sink);
    ~IaxEventBridge() override;
    IaxEventBridge(const IaxEventBridge&) = delete;
    IaxEventBridge& operator=(const IaxEventBridge&) = delete;

    // Hands one event to the sink as if it had come through the queue.
    void dispatch(const iaxc_event& event);

protected:
    bool event(QEvent* event) override;

private:
    IaxEventSink& m_sink;
};
