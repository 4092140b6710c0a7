// The pieces of the phone that need no window: level mapping, the timer text, tone names and
// the hand-over of library events to the GUI thread.
#include "telephony/IaxEventBridge.h"
#include "telephony/LevelMapping.h"
#include "telephony/Phone.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

// One event as the sink saw it: a tag chosen by the sink, the reply or state, and the remote for
// call events.
struct Recorded
{
    int type;
    int value;
    QString remote;
};

class RecordingSink final : public IaxEventSink
{
public:
    // The sink tags registration events 8 and call-state events 3; the order test checks these
    // tags.
    void OnRegistrationEvent(int reply) override { events.push_back({8, reply, {}}); }
    void OnCallStateEvent(const CallStateEvent& call) override
    {
        events.push_back({3, call.state, call.remote});
    }
    std::vector<Recorded> events;
};

// The event is zeroed first and the copy stops one short of the buffer, so remote always keeps a
// terminator.
iaxc_event callEvent(int state, const char* remote)
{
    iaxc_event event{};
    event.type = IAXC_EVENT_STATE;
    event.ev.call.state = state;
    std::strncpy(event.ev.call.remote, remote, IAXC_EVENT_BUFSIZ - 1);
    return event;
}

iaxc_event registrationEvent(int reply)
{
    iaxc_event event{};
    event.type = IAXC_EVENT_REGISTRATION;
    event.ev.reg.reply = reply;
    return event;
}

} // namespace

class TelephonyTest : public QObject
{
    Q_OBJECT

private slots:
    // The slider is inverted: full level is position 0 and silence is position 10.
    void levelToSliderPosition_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<int>("position");
        QTest::newRow("full") << 1.0F << 0;
        QTest::newRow("silent") << 0.0F << 10;
        QTest::newRow("half") << 0.5F << 5;
        // The row name counts up from silence: 0.7F lies just under 0.7, so the level lands on 6
        // of 10, which the inverted slider shows as 4.
        QTest::newRow("single-precision 0.7 truncates to 6") << 0.7F << 4;
        QTest::newRow("above range clamps to top") << 1.5F << 0;
        QTest::newRow("negative clamps to bottom") << -0.3F << 10;
        // NaN gives the bottom position, 10, not a value outside the range.
        QTest::newRow("nan stays inside") << std::numeric_limits<float>::quiet_NaN() << 10;
    }
    void levelToSliderPosition()
    {
        QFETCH(float, level);
        QFETCH(int, position);
        QCOMPARE(LevelToSliderPosition(level, 0, 10), position);
    }

    void sliderPositionToLevel()
    {
        QCOMPARE(SliderPositionToLevel(0, 10), 1.0F);
        // The reverse mapping: position 3 of 10 is three steps below full, 0.7.
        QCOMPARE(SliderPositionToLevel(3, 10), 0.7F);
        QCOMPARE(SliderPositionToLevel(10, 10), 0.0F);
    }

    void callTime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << "00:00:00";
        QTest::newRow("59") << 59 << "00:00:59";
        QTest::newRow("60") << 60 << "00:01:00";
        QTest::newRow("65") << 65 << "00:01:05";
        QTest::newRow("3599") << 3599 << "00:59:59";
        QTest::newRow("3600") << 3600 << "01:00:00";
        QTest::newRow("3661") << 3661 << "01:01:01";
        // Hours are neither wrapped at 24 nor cut to two digits.
        QTest::newRow("hundred hours") << 360000 << "100:00:00";
    }
    void callTime()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatCallTime(seconds), text);
    }

    void toneFiles()
    {
        QCOMPARE(ToneFileForDigit('0'), QStringLiteral("Dtmf-0.wav"));
        QCOMPARE(ToneFileForDigit('9'), QStringLiteral("Dtmf-9.wav"));
        // '*' and '#' use named files instead of the character.
        QCOMPARE(ToneFileForDigit('*'), QStringLiteral("Dtmf-star.wav"));
        QCOMPARE(ToneFileForDigit('#'), QStringLiteral("Dtmf-pound.wav"));
    }

    // Events from another thread arrive on this one, in order, and the callback never waits
    // for this thread to handle them.
    void bridgeKeepsOrderWithoutBlocking()
    {
        RecordingSink sink;
        IaxEventBridge bridge(sink);
        // Enough events that any reordering or lost event would show.
        constexpr int kCount = 2000;
        QElapsedTimer posting;
        std::thread library([&] {
            posting.start();
            // Every third event is a call whose state is i and the rest are registrations with
            // reply i, so each recorded value equals its index.
            for (int i = 0; i < kCount; ++i) {
                iaxc_event event = registrationEvent(i);
                if (i % 3 == 0)
                    event = callEvent(i, "2001");
                QCOMPARE(OnIaxEvent(event), 0);
            }
        });
        library.join(); // this thread handled nothing meanwhile, so nothing could block on it
        // Nothing arrives before this thread processes events, so the callback only queues the
        // work.
        QVERIFY(sink.events.empty());
        // QTRY spins the event loop, which delivers the queued events.
        QTRY_COMPARE_WITH_TIMEOUT(sink.events.size(), std::size_t{kCount}, 5000);
        for (int i = 0; i < kCount; ++i) {
            QCOMPARE(sink.events[static_cast<std::size_t>(i)].value, i);
            QCOMPARE(sink.events[static_cast<std::size_t>(i)].type, i % 3 == 0 ? 3 : 8);
        }
        QCOMPARE(sink.events[0].remote, QStringLiteral("2001"));
    }

    // DTMF events are not forwarded, and events still queued when the bridge is destroyed are
    // dropped.
    void bridgeIgnoresOtherTypesAndDropsAfterItEnds()
    {
        RecordingSink sink;
        {
            IaxEventBridge bridge(sink);
            iaxc_event dtmf{};
            dtmf.type = IAXC_EVENT_DTMF;
            OnIaxEvent(dtmf);
            // Queued but not yet delivered when the bridge goes out of scope.
            OnIaxEvent(registrationEvent(IAXC_REGISTRATION_REPLY_ACK));
        } // the queued event goes with the bridge
        // With no bridge alive, this event goes nowhere.
        OnIaxEvent(registrationEvent(IAXC_REGISTRATION_REPLY_ACK));
        // Gives any delivery that could still be pending its chance before the check.
        QCoreApplication::processEvents();
        QVERIFY(sink.events.empty());
    }

    // A remote that fills the whole buffer with no terminator is read up to the buffer's size and
    // no further.
    void remoteWithoutTerminatorIsCutAtTheBuffer()
    {
        RecordingSink sink;
        IaxEventBridge bridge(sink);
        iaxc_event event{};
        event.type = IAXC_EVENT_STATE;
        // Every byte of the buffer is '7', leaving no terminating zero.
        std::memset(event.ev.call.remote, '7', IAXC_EVENT_BUFSIZ);
        // Called directly, so the event is recorded at once without the event loop.
        bridge.dispatch(event);
        QCOMPARE(sink.events.at(0).remote, QString(IAXC_EVENT_BUFSIZ, u'7'));
    }
};

QTEST_GUILESS_MAIN(TelephonyTest)
#include "tst_Telephony.moc"
