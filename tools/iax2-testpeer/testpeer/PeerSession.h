#pragma once
// One dialog the PBX serves (a registration or a call). The base keeps the dialog, runs the
// session's own timer, and ends it cleanly: after our last frame, the dialog stays until the
// client has acknowledged it (or stops answering), so a lost final reply is still resent.

#include <optional>

#include "testpeer/PbxContext.h"
#include "transport/Dialog.h"
#include "transport/DialogListener.h"

namespace iax2::testpeer {

class PeerSession : public DialogListener
{
public:
    explicit PeerSession(PbxContext& context) : m_context(context) {}

    [[nodiscard]] std::optional<Millis> nextDue() const;
    void onDue(Millis now);
    [[nodiscard]] bool attached() const { return m_dialog != nullptr; }
    [[nodiscard]] bool finished() const { return m_finished; }

    void onFrame(Dialog& dialog, const InboundFrame& frame) final;
    void onTimeout(Dialog& dialog) final;

protected:
    virtual void handle(const InboundFrame& frame) = 0;
    // The client stopped acknowledging before the session was over.
    virtual void onPeerGone() = 0;
    [[nodiscard]] virtual std::optional<Millis> due() const { return std::nullopt; }
    virtual void onDueTimer(Millis /*now*/) {}

    void attach(Dialog& dialog) { m_dialog = &dialog; }
    [[nodiscard]] Dialog& dialog() { return *m_dialog; }
    [[nodiscard]] bool ending() const { return m_ending; }
    // No more frames are handled; the dialog closes once everything we sent is acknowledged.
    void finishWhenDelivered();
    void finishNow();

    PbxContext& m_context;

private:
    Dialog* m_dialog = nullptr;
    bool m_ending = false;
    bool m_finished = false;
};

} // namespace iax2::testpeer
