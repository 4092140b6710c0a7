/*
 * Tests CVolumeOutWave, a volume control for an ALSA mixer device, in two ways. The no-mixer class
 * checks that every reading gives -1, that writes and switches do nothing, and that the global
 * g_pWaveVolume stays null when no mixer opens. The Pulse class shares one object made in
 * initTestCase across its slots. Qt Test runs them in declaration order, and each depends on the
 * state left by the one before: the written level 32768, the sink installed, the server stopped
 * last. External changes come back through a plain function sink that records into a global.
 */
#include "skin/CVolumeOutWave.h"

#include "AudioTestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <memory>

// Run twice by ctest: once with a private PulseAudio server, which the ALSA "default" device
// reaches through the pulse plugin (QUENDRIX_TEST_AUDIO=pulse), once with no server at all.
// ALSA decides what "default" is once per process, so the two cannot share one.
namespace {

// What the last call to the level sink saw; the defaults mark "never called".
struct SinkCall
{
    long value = -1;
    quintptr data = 0;
    QThread* thread = nullptr;
    // Incremented on each call, so a test can prove the sink was not called at all.
    int count = 0;
    long readInside = -1; // what ReadLevel gives from inside the sink
};
// Global because the sink is a plain function pointer with only a quintptr of user data.
SinkCall g_sinkCall;

// Stores the reported level, the user data, the calling thread and a fresh ReadLevel, all in one
// assignment.
void recordSinkCall(long value, quintptr data)
{
    // Reading the level from inside the sink shows whether the object already holds the new value
    // when the sink runs.
    g_sinkCall = {value, data, QThread::currentThread(), g_sinkCall.count + 1,
                  g_pWaveVolume ? g_pWaveVolume->ReadLevel() : -1};
}

// Without sound cards the "default" device has no mixer, which the no-mixer test relies on. A
// missing file also counts as no cards.
bool machineHasSoundCards()
{
    QFile cards("/proc/asound/cards");
    return cards.open(QIODevice::ReadOnly) && !cards.readAll().contains("no soundcards");
}

// Shared by both classes: an unopened mixer and one whose server went away must look the same.
void verifyUnavailable(CVolumeOutWave& volume)
{
    QVERIFY(!volume.isMixerReady());
    QVERIFY(!volume.isLineFound());
    QVERIFY(!volume.HasVolume());
    QCOMPARE(volume.LevelSteps(), -1L);
    QCOMPARE(volume.LevelMin(), -1L);
    QCOMPARE(volume.LevelMax(), -1L);
    QCOMPARE(volume.ReadLevel(), -1L);
    // Writes and switches on an unavailable mixer are called only to show they do nothing, not
    // even set the global.
    volume.WriteLevel(0);
    volume.SwitchOn();
    volume.SwitchOff();
    QCOMPARE(g_pWaveVolume, nullptr);
}

} // namespace

class tst_CVolumeOutWaveNoMixer : public QObject
{
    Q_OBJECT

private slots:
    void everythingIsUnavailable_data()
    {
        QTest::addColumn<QString>("device");
        QTest::newRow("default device") << "default";
        // A device name ALSA cannot know, so this row runs on any machine.
        QTest::newRow("no such device") << "quendrix-no-such-device";
    }
    void everythingIsUnavailable()
    {
        QFETCH(QString, device);
        // On a machine with a real card the default device opens, so the row cannot expect
        // failure.
        if (device == "default" && machineHasSoundCards())
            QSKIP("this machine has a sound card, so its default mixer exists");
        CVolumeOutWave volume(device);
        verifyUnavailable(volume);
    }
};

class tst_CVolumeOutWavePulse : public QObject
{
    Q_OBJECT

public:
    explicit tst_CVolumeOutWavePulse(PulseServer& server) : m_server(server) {}

private:
    // The test server; stopping it in the last slot is what makes the mixer go away.
    PulseServer& m_server;
    std::unique_ptr<CVolumeOutWave> m_volume;

    QString pactlOutput(const QStringList& arguments)
    {
        QString output;
        // A failing pactl gives an empty string, so the contains() checks below fail instead of
        // matching stale output.
        return m_server.pactl(arguments, &output) == 0 ? output : QString();
    }

private slots:
    void initTestCase()
    {
        if (!m_server.running())
            QSKIP(qPrintable("no PulseAudio server for these tests: " + m_server.failure()));
        // Built after the server check; if the server is missing, every slot is skipped and
        // m_volume stays null.
        m_volume = std::make_unique<CVolumeOutWave>();
    }
    void cleanupTestCase() { m_volume.reset(); }

    void reachesReadyOnTheServersMaster()
    {
        QVERIFY(m_volume->isMixerReady());
        QVERIFY(m_volume->isLineFound());
        QVERIFY(m_volume->HasVolume());
        QCOMPARE(g_pWaveVolume, m_volume.get());
        // The pulse plugin offers no wave line, so the master volume stands in.
        QCOMPARE(m_volume->lineName(), QString("Master"));
        // The pulse plugin reports levels from 0 to 65536 with 65536 steps.
        QCOMPARE(m_volume->LevelMin(), 0L);
        QCOMPARE(m_volume->LevelMax(), 65536L);
        QCOMPARE(m_volume->LevelSteps(), 65536L);
    }

    void writtenLevelReachesTheServer()
    {
        // 32768 is half of 65536, so the server should show the sink at 50%.
        m_volume->WriteLevel(32768);
        QCOMPARE(m_volume->ReadLevel(), 32768L);
        QVERIFY2(pactlOutput({"get-sink-volume", "test_sink"}).contains("50%"),
                 qPrintable(pactlOutput({"get-sink-volume", "test_sink"})));

        // Values below 0 or above 65536 are ignored, so the level read back stays at 32768 from
        // the write above.
        for (const long outside : {-1L, 65537L, 1L << 20}) {
            m_volume->WriteLevel(outside);
            QCOMPARE(m_volume->ReadLevel(), 32768L);
        }
    }

    void switchesMuteTheSink()
    {
        m_volume->SwitchOff();
        // Muting reaches the server asynchronously, so the check is retried until it holds.
        QTRY_VERIFY(pactlOutput({"get-sink-mute", "test_sink"}).contains("yes"));
        m_volume->SwitchOn();
        QTRY_VERIFY(pactlOutput({"get-sink-mute", "test_sink"}).contains("no"));
    }

    void changeByAnotherClientReachesTheSinkOnThisThread()
    {
        // The 77 is passed back unchanged as the sink's data argument.
        m_volume->SetLevelSink(&recordSinkCall, 77);
        g_sinkCall = {};
        QCOMPARE(m_server.pactl({"set-sink-volume", "test_sink", "25%"}), 0);
        // 25% of 65536 is 16384. QTRY spins the event loop, which is how the change reaches the
        // sink.
        QTRY_VERIFY_WITH_TIMEOUT(g_sinkCall.value == 16384, 5000);
        QCOMPARE(g_sinkCall.data, quintptr(77));
        // The sink runs on the application's main thread, not on a thread of the audio library.
        QCOMPARE(g_sinkCall.thread, QCoreApplication::instance()->thread());
        // By the time the sink runs, ReadLevel already reports the new value.
        QCOMPARE(g_sinkCall.readInside, 16384L);
        QCOMPARE(m_volume->ReadLevel(), 16384L);
    }

    void serverGoingAwayLeavesItUnavailable()
    {
        g_sinkCall = {};
        // The last slot, since nothing is usable once the server is gone.
        m_server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!m_volume->isMixerReady(), 5000);
        verifyUnavailable(*m_volume);
        // Losing the server must not be reported as a level change.
        QCOMPARE(g_sinkCall.count, 0);
    }
};

int main(int argc, char** argv)
{
    return runAudioTest<QCoreApplication, tst_CVolumeOutWaveNoMixer, tst_CVolumeOutWavePulse>(argc,
                                                                                              argv);
}

#include "tst_CVolumeOutWave.moc"
