/*
 * Moves a session through three states: active, ending and finished. While it is active, frames go
 * to handle() and the subclass timer runs. Once it is ending, frames are ignored and the session
 * polls every 50 ms until its dialog has no deadline left, then closes it. A client timeout
 * finishes the session at once.
 */
#include "testpeer/PeerSession.h"

namespace iax2::testpeer {
namespace {

// How often an ending session looks whether its last frame was acknowledged.
constexpr Millis kDeliveryPoll{50};

} // namespace

std::optional<Millis> PeerSession::nextDue() const
{
    if (m_finished) {
        return std::nullopt;
    }
    if (m_ending) {
        return m_context.now() + kDeliveryPoll;
    }
    return due();
}

void PeerSession::onDue(Millis now)
{
    if (m_finished) {
        return;
    }
    if (m_ending) {
        if (m_dialog == nullptr || !m_dialog->nextDeadline()) {
            finishNow();
        }
        return;
    }
    onDueTimer(now);
}

void PeerSession::onFrame(Dialog& dialog, const InboundFrame& frame)
{
    // Recorded on every frame, even after ending, so dialog() is usable by handle() from the very
    // first frame.
    m_dialog = &dialog;
    if (!m_ending && !m_finished) {
        handle(frame);
        m_context.changed();
    }
}

void PeerSession::onTimeout(Dialog& /*dialog*/)
{
    if (!m_ending) {
        onPeerGone();
    }
    finishNow();
}

void PeerSession::finishWhenDelivered()
{
    m_ending = true;
    m_context.changed();
}

void PeerSession::finishNow()
{
    if (m_finished) {
        return;
    }
    if (m_dialog != nullptr) {
        m_context.transport().closeDialog(*m_dialog);
    }
    m_ending = true;
    m_finished = true;
    m_context.changed();
}

} // namespace iax2::testpeer
