/*
 * Routes every datagram on one UDP endpoint to the dialog it belongs to, and answers the frames
 * that need no session. readPending reads a bounded batch into m_receiveBuffer and decodes each
 * datagram. Full frames are routed by destination call, peer address and source call, or through
 * handleUnaddressed when the destination is 0. Mini frames are routed only by the (peer, remote
 * call) pairs in m_byRemote. Dialogs are owned by m_dialogs and iterated through m_active; closing
 * one only queues its number in m_closed, and destroyClosed frees it before and after each read
 * batch or timer pass. One loop timer follows the earliest deadline of any dialog.
 */
#include "transport/Transport.h"

#include <algorithm>
#include <variant>

namespace iax2 {
namespace {

// Datagrams handled per wake-up; the rest wait for the next poll round.
constexpr int kReadBatch = 64;
// Replies that belong to no call go out from call number 1, as servers do.
constexpr std::uint16_t kStatelessCall = 1;

// Matches only IAX control frames; the header's subclass is 64-bit, so the command is widened
// before the comparison.
bool isIax(const FullHeader& header, IaxCommand command)
{
    return header.type == FrameType::Iax && header.subclass == static_cast<std::uint64_t>(command);
}

// INVAL and ACK are never answered, or two peers could bounce them forever.
bool deservesInval(const FullHeader& header)
{
    return !isIax(header, IaxCommand::Inval) && !isIax(header, IaxCommand::Ack);
}

} // namespace

// Both loop callbacks capture this, so the destructor must remove them before the object is gone.
Transport::Transport(EventLoop& loop, UdpEndpoint& endpoint, DatagramSender& out,
                     const RetransmitPolicy& policy)
    : m_loop(loop), m_endpoint(endpoint), m_out(out), m_policy(policy),
      m_timer(loop.addTimer([this] { onTimer(); }))
{
    m_loop.watchReadable(m_endpoint.fd(), [this] { readPending(); });
}

Transport::~Transport()
{
    // Unwatching and disarming here leaves the loop with no callback that points into a destroyed
    // Transport.
    m_loop.unwatch(m_endpoint.fd());
    m_loop.disarm(m_timer);
}

Expected<Dialog*, TransportError> Transport::openDialog(const PeerAddress& peer,
                                                        DialogListener& listener)
{
    Dialog* dialog = createDialog(peer, listener);
    // createDialog returns null only when the allocator has no free call number.
    if (dialog == nullptr) {
        return TransportError::NoCallNumber;
    }
    return dialog;
}

Dialog* Transport::createDialog(const PeerAddress& peer, DialogListener& listener)
{
    const auto number = m_callNumbers.allocate();
    if (!number) {
        return nullptr;
    }
    DialogHost& host = *this;
    // The dialog reaches the transport only through the private DialogHost base, which supplies
    // the clock, the sender, the policy and deadlineChanged.
    auto dialog = std::make_unique<Dialog>(host, listener, *number, peer);
    Dialog* raw = dialog.get();
    // m_dialogs owns the dialog and m_active keeps a raw pointer to it; destroyClosed removes it
    // from both.
    m_dialogs.emplace(*number, std::move(dialog));
    m_active.push_back(raw);
    return raw;
}

void Transport::closeDialog(Dialog& dialog)
{
    // Closing twice does nothing, so a call number is queued for release only once.
    if (dialog.state() == DialogState::Closed) {
        return;
    }
    dialog.close();
    // Routing by remote call stops at once, but the object lives until destroyClosed, because the
    // caller may still be inside one of this dialog's callbacks.
    m_byRemote.erase(RemoteKey{dialog.peer(), dialog.remoteCall()});
    m_closed.push_back(dialog.localCall());
}

void Transport::restartDialog(Dialog& dialog)
{
    if (dialog.state() == DialogState::Closed) {
        return;
    }
    // The key is built from remoteCall() before restart runs, so the entry removed is the one that
    // has routed frames to this dialog so far.
    m_byRemote.erase(RemoteKey{dialog.peer(), dialog.remoteCall()});
    dialog.restart();
}

void Transport::destroyClosed()
{
    for (const std::uint16_t number : m_closed) {
        const auto found = m_dialogs.find(number);
        if (found != m_dialogs.end()) {
            std::erase(m_active, found->second.get());
            m_dialogs.erase(found);
        }
        // The number is released whether or not the dialog was still in m_dialogs.
        m_callNumbers.release(number);
    }
    m_closed.clear();
}

Dialog* Transport::find(std::uint16_t localCall) const
{
    const auto found = m_dialogs.find(localCall);
    // A closed dialog that is waiting for destruction is hidden here, so route treats its frames
    // as belonging to an unknown call.
    if (found == m_dialogs.end() || found->second->state() == DialogState::Closed) {
        return nullptr;
    }
    return found->second.get();
}

void Transport::readPending()
{
    // This pass frees dialogs closed since the last round; the one after the loop frees dialogs
    // that callbacks closed during this batch.
    destroyClosed();
    // The batch limit keeps one busy socket from holding the loop; datagrams still queued are read
    // on the next readable event.
    for (int i = 0; i < kReadBatch; ++i) {
        const auto received = m_endpoint.receive(m_receiveBuffer);
        if (!received) {
            break;
        }
        ++m_stats.received;
        // A datagram larger than the buffer is dropped as malformed rather than decoded from its
        // first part.
        if (received->truncated || !received->from.valid()) {
            ++m_stats.malformed;
            continue;
        }
        handleDatagram(std::span(m_receiveBuffer.data(), received->length), received->from);
    }
    destroyClosed();
    // Handling frames may have moved dialog deadlines, so the timer is recomputed from every
    // active dialog.
    rearm();
}

void Transport::handleDatagram(std::span<const std::uint8_t> datagram, const PeerAddress& from)
{
    const auto decoded = decodeFrame(datagram);
    if (!decoded) {
        ++m_stats.malformed;
        return;
    }
    // A decoded frame that is neither full nor mini is counted as meta and dropped.
    if (const auto* full = std::get_if<FullFrameView>(&*decoded)) {
        handleFull(*full, from);
    } else if (const auto* mini = std::get_if<MiniFrameView>(&*decoded)) {
        handleMini(*mini, from);
    } else {
        ++m_stats.meta;
    }
}

void Transport::handleFull(const FullFrameView& frame, const PeerAddress& from)
{
    // Destination 0 means the peer does not yet know any call number of ours.
    if (frame.header.destinationCall == 0) {
        handleUnaddressed(frame, from);
        return;
    }
    Dialog* dialog = route(frame, from);
    if (dialog == nullptr) {
        ++m_stats.unknownCall;
        if (deservesInval(frame.header)) {
            // The INVAL goes out with the call number the peer addressed as its source, so the
            // peer can match it to its own call.
            replyStateless(frame, from, IaxCommand::Inval, frame.header.destinationCall);
        }
        return;
    }
    // The first full frame into a dialog we opened teaches it the peer's call number; from then on
    // route also requires the source call to match.
    if (dialog->remoteCall() == 0) {
        learnRemote(*dialog, frame.header.sourceCall);
    }
    dialog->receiveFull(frame);
}

Dialog* Transport::route(const FullFrameView& frame, const PeerAddress& from)
{
    Dialog* dialog = find(frame.header.destinationCall);
    // The sender's address must match as well, so a right call number arriving from another
    // address is rejected.
    if (dialog == nullptr || !(dialog->peer() == from)) {
        return nullptr;
    }
    const std::uint16_t remote = dialog->remoteCall();
    // Example: dialog 5 with remote 0 accepts any source call; once it learns remote 7, a frame
    // with source 9 returns null and is answered with INVAL.
    return remote == 0 || remote == frame.header.sourceCall ? dialog : nullptr;
}

void Transport::handleUnaddressed(const FullFrameView& frame, const PeerAddress& from)
{
    // A resent first frame from a pair already mapped goes to the existing dialog instead of
    // creating a second one.
    if (Dialog* dialog = byRemote(from, frame.header.sourceCall)) {
        dialog->receiveFull(frame); // the peer resent its first frame
        return;
    }
    // POKE is answered with PONG from call 1, and no dialog is made.
    if (isIax(frame.header, IaxCommand::Poke)) {
        ++m_stats.pongsToPoke;
        replyStateless(frame, from, IaxCommand::Pong, kStatelessCall);
        return;
    }
    DialogListener* listener =
        m_unsolicited != nullptr ? m_unsolicited->onUnsolicited(from, frame) : nullptr;
    Dialog* dialog = listener != nullptr ? createDialog(from, *listener) : nullptr;
    if (dialog == nullptr) {
        ++m_stats.unknownCall;
        // INVAL is sent only when no handler is installed; a frame that a handler declined, or
        // that found no free call number, goes unanswered.
        if (m_unsolicited == nullptr && deservesInval(frame.header)) {
            replyStateless(frame, from, IaxCommand::Inval, kStatelessCall);
        }
        return;
    }
    learnRemote(*dialog, frame.header.sourceCall);
    dialog->receiveFull(frame);
}

void Transport::handleMini(const MiniFrameView& frame, const PeerAddress& from)
{
    // Mini frames carry only the source call, so they reach a dialog only after learnRemote has
    // mapped it.
    if (Dialog* dialog = byRemote(from, frame.sourceCall)) {
        dialog->receiveMini(frame);
        return;
    }
    ++m_stats.unknownCall; // media for a call we do not have: no reply for unreliable frames
}

Dialog* Transport::byRemote(const PeerAddress& from, std::uint16_t remoteCall) const
{
    const auto found = m_byRemote.find(RemoteKey{from, remoteCall});
    return found == m_byRemote.end() ? nullptr : found->second;
}

void Transport::learnRemote(Dialog& dialog, std::uint16_t remoteCall)
{
    dialog.setRemoteCall(remoteCall);
    // insert_or_assign lets a later dialog that learns the same (peer, call) pair replace the
    // earlier entry.
    m_byRemote.insert_or_assign(RemoteKey{dialog.peer(), remoteCall}, &dialog);
}

void Transport::replyStateless(const FullFrameView& to, const PeerAddress& from, IaxCommand command,
                               std::uint16_t sourceCall)
{
    FullHeader reply;
    reply.sourceCall = sourceCall;
    // The reply mirrors the frame: it is sent to the frame's source call and echoes its timestamp.
    // The reply's oseqno is the frame's iseqno, and its iseqno is one past the frame's oseqno,
    // wrapping at 8 bits, so oseqno 255 gives iseqno 0.
    reply.destinationCall = to.header.sourceCall;
    reply.timestamp = to.header.timestamp;
    reply.oseqno = to.header.iseqno;
    reply.iseqno = static_cast<std::uint8_t>(to.header.oseqno + 1);
    reply.type = FrameType::Iax;
    reply.subclass = static_cast<std::uint8_t>(command);
    const auto length = encodeFullFrame(reply, {}, m_replyBuffer);
    // invalSent counts only INVALs that were encoded and accepted by the sender; PONGs are counted
    // before this call.
    if (length && m_out.sendTo(std::span(m_replyBuffer.data(), *length), from) &&
        command == IaxCommand::Inval) {
        ++m_stats.invalSent;
    }
}

void Transport::deadlineChanged(Millis due)
{
    // The timer only ever moves earlier here. Example: armed for 100, a deadline of 150 changes
    // nothing, while 80 re-arms it for 80. A later deadline is picked up by rearm, which scans
    // every dialog.
    if (!m_armedFor || due < *m_armedFor) {
        m_armedFor = due;
        m_loop.arm(m_timer, due);
    }
}

void Transport::onTimer()
{
    // Cleared first, so a deadlineChanged raised by a dialog's onTimer arms the timer afresh.
    m_armedFor.reset();
    destroyClosed();
    const Millis now = m_loop.clock().now();
    // An index is used because a dialog's onTimer may open another dialog, and push_back would
    // invalidate iterators; dialogs appended this way are visited in the same pass.
    for (std::size_t i = 0; i < m_active.size(); ++i) {
        m_active[i]->onTimer(now);
    }
    destroyClosed();
    rearm();
}

void Transport::rearm()
{
    // m_armedFor mirrors what the timer is armed for, and the timer is disarmed when no dialog has
    // a deadline.
    std::optional<Millis> earliest;
    for (const Dialog* dialog : m_active) {
        const auto due = dialog->nextDeadline();
        if (due && (!earliest || *due < *earliest)) {
            earliest = due;
        }
    }
    m_armedFor = earliest;
    if (earliest) {
        m_loop.arm(m_timer, *earliest);
    } else {
        m_loop.disarm(m_timer);
    }
}

} // namespace iax2
