/*
 * Tests SoundPlayer and HasSoundCard in two classes. One runs with no audio output and checks that
 * sounds are dropped quietly while bad names beep. The other runs against a PulseServer given to
 * its constructor. Each test builds a Fixture that writes two short tone files and a garbage file
 * into a temporary directory and counts the player's beep callback. The Pulse class checks
 * playback from the server's side by counting sink inputs with pactl, so a running loop, a
 * replaced sound and a stopped sound can be seen.
 */
#include "platform/HasSoundCard.h"
#include "platform/SoundPlayer.h"

#include "AudioTestMain.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <numbers>

// Run twice by ctest: once with a private PulseAudio server (QUENDRIX_TEST_AUDIO=pulse), once
// where no server can be found. Qt looks for the server only once per process.
namespace {

// 16-bit mono PCM WAV of a 1 kHz tone.
bool writeTone(const QString& path, double seconds)
{
    // At 8000 samples per second, a 1 kHz tone takes 8 samples per cycle. 0.2 s gives 1600
    // samples, or 3200 data bytes.
    constexpr int Rate = 8000;
    const auto samples = static_cast<quint32>(seconds * Rate);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size is the 36 header bytes after this field plus the data; for 0.2 s that is 3236.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // fmt chunk: 16 bytes long, PCM format 1, 1 channel, 8000 Hz, 16000 bytes per second, 2-byte
    // frames, 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(Rate) << quint32(Rate * 2)
        << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 n = 0; n < samples; ++n)
        out << qint16(8000 * std::sin(2 * std::numbers::pi * 1000 * n / Rate));
    return out.status() == QDataStream::Ok;
}

class Fixture
{
public:
    Fixture()
    {
        // On failure QVERIFY returns from the constructor only; the test goes on with whatever
        // files were written.
        QVERIFY(m_dir.isValid());
        QVERIFY(writeTone(path("short.wav"), 0.2));
        QVERIFY(writeTone(path("other.wav"), 0.2));
        QFile garbage(path("garbage.wav"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // 4000 bytes with no RIFF header, for the not-a-wave-file case.
        garbage.write(QByteArray(4000, 'x'));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    int beeps = 0;
    // The player's only failure signal seen here is this callback, counted as beeps.
    SoundPlayer player{[this] { ++beeps; }};

private:
    QTemporaryDir m_dir;
};

} // namespace

class tst_SoundPlayerNoOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!HasSoundCard()); }

    void soundIsDroppedAtOnceWithoutAnOutput()
    {
        Fixture f;
        // With no output, a valid file is dropped without a beep.
        f.player.play(f.path("short.wav"), true);
        QVERIFY(!f.player.isPlaying());
        QCOMPARE(f.beeps, 0);
        f.player.stop();
        QVERIFY(!f.player.isPlaying());
    }

    void missingFileBeeps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no such file") << "absent.wav";
        // "." is joined to the directory and names a folder. The empty name is passed unchanged
        // rather than joined.
        QTest::newRow("a folder") << ".";
        QTest::newRow("empty name") << "";
    }
    void missingFileBeeps()
    {
        QFETCH(QString, name);
        Fixture f;
        f.player.play(name.isEmpty() ? name : f.path(name), true);
        QCOMPARE(f.beeps, 1);
        QVERIFY(!f.player.isPlaying());
    }
};

class tst_SoundPlayerPulse : public QObject
{
    Q_OBJECT

public:
    explicit tst_SoundPlayerPulse(PulseServer& server) : m_server(server) {}

private:
    PulseServer& m_server;

    // Streams the server is currently playing.
    int streams() const
    {
        QString list;
        // A failing pactl gives -1, which never equals the counts the tests wait for.
        if (m_server.pactl({"list", "short", "sink-inputs"}, &list) != 0)
            return -1;
        // The short listing has one line per playing stream.
        return static_cast<int>(list.split('\n', Qt::SkipEmptyParts).size());
    }

private slots:
    void initTestCase()
    {
        // Skips the whole class when the server did not start, reporting its failure text.
        if (!m_server.running())
            QSKIP(qPrintable("no PulseAudio server for these tests: " + m_server.failure()));
        QVERIFY(HasSoundCard());
    }

    void loopPlaysUntilStopped()
    {
        Fixture f;
        f.player.play(f.path("short.wav"), true);
        QTRY_VERIFY_WITH_TIMEOUT(streams() == 1, 5000);
        QVERIFY(f.player.isPlaying());
        // Several times the sound's length: a loop must still be going.
        QTest::qWait(1000);
        QVERIFY(f.player.isPlaying());
        QCOMPARE(streams(), 1);
        f.player.stop();
        QVERIFY(!f.player.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 0, 5000);
        QCOMPARE(f.beeps, 0);
    }

    void singleSoundEndsByItself()
    {
        Fixture f;
        f.player.play(f.path("short.wav"));
        QVERIFY(f.player.isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!f.player.isPlaying(), 5000);
    }

    void newSoundStopsTheOldOne()
    {
        Fixture f;
        f.player.play(f.path("short.wav"), true);
        QTRY_VERIFY_WITH_TIMEOUT(streams() == 1, 5000);
        f.player.play(f.path("other.wav"), true);
        QVERIFY(f.player.isPlaying());
        QTest::qWait(500);
        // Half a second after the replacement, there is still one stream, so the old sound was
        // stopped.
        QCOMPARE(streams(), 1);
        f.player.stop();
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 0, 5000);
    }

    void badFileStopsTheSoundAndBeeps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "absent.wav";
        QTest::newRow("not a wave file") << "garbage.wav";
    }
    void badFileStopsTheSoundAndBeeps()
    {
        QFETCH(QString, name);
        Fixture f;
        f.player.play(f.path("short.wav"), true);
        QTRY_VERIFY_WITH_TIMEOUT(streams() == 1, 5000);
        f.player.play(f.path(name), true);
        // A bad file replacing a running loop beeps once, leaves the player idle and removes the
        // stream.
        QTRY_COMPARE_WITH_TIMEOUT(f.beeps, 1, 5000);
        QVERIFY(!f.player.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 0, 5000);
    }

    void bareNameIsFoundInTheWorkingDirectory()
    {
        Fixture f;
        const QString former = QDir::currentPath();
        // The working directory is changed only around play and restored at once, so the bare name
        // must be resolved during the play call.
        QVERIFY(QDir::setCurrent(QFileInfo(f.path("short.wav")).path()));
        f.player.play("short.wav", true);
        QVERIFY(QDir::setCurrent(former));
        QTRY_VERIFY_WITH_TIMEOUT(streams() == 1, 5000);
        QCOMPARE(f.beeps, 0);
    }
};

int main(int argc, char** argv)
{
    return runAudioTest<QApplication, tst_SoundPlayerNoOutput, tst_SoundPlayerPulse>(argc, argv);
}

#include "tst_SoundPlayer.moc"
