#pragma once
// A dialog with a hand-driven clock, a recorder in place of the socket and a listener that
// keeps what it is given.

#include "transport/Dialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace iax2::test {

struct Sent
{
    std::vector<std::uint8_t> bytes;
    // Decodes the recorded bytes and fails the test on bad bytes, but still returns an empty
    // header so the test goes on.
    [[nodiscard]] FullHeader full() const
    {
        const auto decoded = decodeFullFrame(bytes);
        EXPECT_TRUE(decoded.ok());
        return decoded.ok() ? decoded->header : FullHeader{};
    }
    // Answers false, without failing the test, for bytes that do not decode.
    [[nodiscard]] bool isIax(IaxCommand command) const
    {
        const auto decoded = decodeFullFrame(bytes);
        return decoded && decoded->header.type == FrameType::Iax &&
               decoded->header.subclass == static_cast<std::uint64_t>(command);
    }
};

struct Delivered
{
    FrameType type;
    std::uint64_t subclass;
    std::uint32_t timestamp;
    std::vector<std::uint8_t> payload;
    bool mini;
};

class DialogFixture : public ::testing::Test,
                      public DialogHost,
                      public DialogListener,
                      public DatagramSender
{
protected:
    static constexpr std::uint16_t kLocal = 7;
    static constexpr std::uint16_t kRemote = 900;

    // Only m_clock and m_policy are declared before dialog, so they exist when it is built;
    // setRemoteCall makes every test start with a dialog that already knows its peer's call.
    DialogFixture() : dialog(*this, *this, kLocal, *PeerAddress::fromLiteral("127.0.0.1", 4569))
    {
        dialog.setRemoteCall(kRemote);
    }

    const Clock& clock() const override { return m_clock; }
    DatagramSender& sender() override { return *this; }
    const RetransmitPolicy& policy() const override { return m_policy; }
    // Kept so tests can check when the dialog next asked to be woken.
    void deadlineChanged(Millis due) override { lastDeadline = due; }
    // Every datagram is recorded and reported as sent; the address is not checked.
    bool sendTo(std::span<const std::uint8_t> datagram, const PeerAddress&) override
    {
        sent.push_back(Sent{{datagram.begin(), datagram.end()}});
        return true;
    }
    void onFrame(Dialog&, const InboundFrame& frame) override
    {
        delivered.push_back(Delivered{frame.type,
                                      frame.subclass,
                                      frame.timestamp,
                                      {frame.payload.begin(), frame.payload.end()},
                                      frame.mini});
    }
    void onTimeout(Dialog&) override { ++timeouts; }

    // A full frame from the peer, as the transport would hand it over.
    void receive(FrameType type, std::uint64_t subclass, std::uint8_t oseqno, std::uint8_t iseqno,
                 std::uint32_t timestamp = 100, std::vector<std::uint8_t> payload = {})
    {
        FullHeader header;
        header.sourceCall = kRemote;
        header.destinationCall = kLocal;
        header.type = type;
        header.subclass = subclass;
        header.oseqno = oseqno;
        header.iseqno = iseqno;
        header.timestamp = timestamp;
        // The buffer is sized for the largest datagram, then cut to the encoded length so decoding
        // sees exactly one frame.
        std::vector<std::uint8_t> bytes(kMaxDatagram);
        const auto length = encodeFullFrame(header, payload, bytes);
        ASSERT_TRUE(length.ok());
        bytes.resize(*length);
        dialog.receiveFull(*decodeFullFrame(bytes));
    }
    void receiveIax(IaxCommand command, std::uint8_t oseqno, std::uint8_t iseqno,
                    std::uint32_t timestamp = 100)
    {
        receive(FrameType::Iax, static_cast<std::uint8_t>(command), oseqno, iseqno, timestamp);
    }
    void receiveMini(std::uint16_t timestamp)
    {
        const std::uint8_t payload[] = {0xAB};
        dialog.receiveMini(MiniFrameView{kRemote, timestamp, payload});
    }
    void advance(Millis by)
    {
        m_clock.advance(by);
        dialog.onTimer(m_clock.now());
    }

    ManualClock m_clock;
    RetransmitPolicy m_policy;
    Dialog dialog;
    std::vector<Sent> sent;
    std::vector<Delivered> delivered;
    int timeouts = 0;
    Millis lastDeadline{0};
};

} // namespace iax2::test
