/*
 * Test doubles and fixtures for the main-window tests. RecordingLibrary overrides each IaxLibrary
 * method to append one text line to `calls` and then forward to the real base implementation.
 * ScratchDirectory makes a temporary directory the process working directory for as long as it
 * lives. MessageBoxes installs a responder that notes and answers every box. TestServices gives
 * the window services that record sounds instead of playing them. MainWindowBench's destructor
 * destroys the window first and then shuts the library down, so every test starts from an
 * uninitialized library.
 */
#include "PhoneTestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTest>

int RecordingLibrary::initialize(int lines)
{
    // Most wrappers note the call before forwarding it, so the call still appears in `calls` even
    // if the real call fails or blocks.
    calls << QStringLiteral("initialize %1").arg(lines);
    return IaxLibrary::initialize(lines);
}
void RecordingLibrary::setEventCallback(iaxc_event_callback_t callback)
{
    calls << QStringLiteral("setEventCallback");
    IaxLibrary::setEventCallback(callback);
}
int RecordingLibrary::startProcessingThread()
{
    calls << QStringLiteral("startProcessingThread");
    return IaxLibrary::startProcessingThread();
}
int RecordingLibrary::stopProcessingThread()
{
    calls << QStringLiteral("stopProcessingThread");
    return IaxLibrary::stopProcessingThread();
}
int RecordingLibrary::registerAccount(const char* user, const char* password, const char* host)
{
    const int id = IaxLibrary::registerAccount(user, password, host);
    calls << QStringLiteral("register %1 %2 %3 -> %4")
                 .arg(QString::fromLocal8Bit(user), QString::fromLocal8Bit(password),
                      QString::fromLocal8Bit(host))
                 .arg(id);
    return id;
}
int RecordingLibrary::unregisterAccount(int id)
{
    calls << QStringLiteral("unregister %1").arg(id);
    return IaxLibrary::unregisterAccount(id);
}
void RecordingLibrary::setPreferredSourceUdpPort(int port)
{
    calls << QStringLiteral("setPreferredSourceUdpPort %1").arg(port);
    IaxLibrary::setPreferredSourceUdpPort(port);
}
int RecordingLibrary::setAudioOutput(int mode)
{
    calls << QStringLiteral("setAudioOutput %1").arg(mode);
    return IaxLibrary::setAudioOutput(mode);
}
int RecordingLibrary::call(const char* dial)
{
    const int callNo = IaxLibrary::call(dial);
    calls << QStringLiteral("call %1 -> %2").arg(QString::fromLocal8Bit(dial)).arg(callNo);
    return callNo;
}
int RecordingLibrary::selectCall(int callNo)
{
    calls << QStringLiteral("selectCall %1").arg(callNo);
    return IaxLibrary::selectCall(callNo);
}
int RecordingLibrary::answerCall(int callNo)
{
    calls << QStringLiteral("answerCall %1").arg(callNo);
    return IaxLibrary::answerCall(callNo);
}
void RecordingLibrary::rejectCall()
{
    calls << QStringLiteral("rejectCall");
    IaxLibrary::rejectCall();
}
void RecordingLibrary::rejectCallNumber(int callNo)
{
    calls << QStringLiteral("rejectCallNumber %1").arg(callNo);
    IaxLibrary::rejectCallNumber(callNo);
}
void RecordingLibrary::sendDtmf(char digit)
{
    // The digit is noted as one Latin-1 character, giving "sendDtmf #" or "sendDtmf *".
    calls << QStringLiteral("sendDtmf %1").arg(QChar::fromLatin1(digit));
    IaxLibrary::sendDtmf(digit);
}
int RecordingLibrary::quelch(int callNo, int musicOnHold)
{
    calls << QStringLiteral("quelch %1 %2").arg(callNo).arg(musicOnHold);
    return IaxLibrary::quelch(callNo, musicOnHold);
}
int RecordingLibrary::unquelch(int callNo)
{
    calls << QStringLiteral("unquelch %1").arg(callNo);
    return IaxLibrary::unquelch(callNo);
}
float RecordingLibrary::inputLevel()
{
    calls << QStringLiteral("inputLevel");
    return IaxLibrary::inputLevel();
}
float RecordingLibrary::outputLevel()
{
    calls << QStringLiteral("outputLevel");
    return IaxLibrary::outputLevel();
}
int RecordingLibrary::setInputLevel(float level)
{
    calls << QStringLiteral("setInputLevel %1").arg(level);
    return IaxLibrary::setInputLevel(level);
}
int RecordingLibrary::setOutputLevel(float level)
{
    calls << QStringLiteral("setOutputLevel %1").arg(level);
    return IaxLibrary::setOutputLevel(level);
}

// The break stops at the first prefix that matches, so a call that matches several prefixes is
// still listed only once, and calls keep their recorded order.
QStringList RecordingLibrary::callsStartingWith(const QStringList& prefixes) const
{
    QStringList found;
    for (const QString& call : calls) {
        for (const QString& prefix : prefixes) {
            if (call.startsWith(prefix)) {
                found << call;
                break;
            }
        }
    }
    return found;
}

// Both members are built before the body runs: m_dir is declared first, so the temporary directory
// exists before it becomes current, and m_previous holds the directory to return to.
ScratchDirectory::ScratchDirectory() : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

ScratchDirectory::~ScratchDirectory()
{
    // The destructor body restores the old working directory before m_dir is destroyed, so the
    // temporary directory is no longer current when it is removed.
    QDir::setCurrent(m_previous);
}

QString ScratchDirectory::read(const QString& fileName) const
{
    // The path is built from the scratch directory itself, so this works even after a test has
    // changed the working directory.
    QFile file(m_dir.filePath(fileName));
    // A missing or unreadable file gives an empty string, the same result as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

MessageBoxes::MessageBoxes()
    : m_responder([this](const QString& text, MessageBoxKind kind) {
          texts << text;
          if (kind == MessageBoxKind::Ok)
              return MessageBoxAnswer::Ok;
          if (whileAsking)
              whileAsking();
          return answerYes ? MessageBoxAnswer::Yes : MessageBoxAnswer::No;
      })
{
}

CQUENDRIXDlg::Services TestServices(RecordingLibrary& library, NotedSounds& sounds,
                                    std::function<bool(CQUENDRIXDlg&)> login)
{
    CQUENDRIXDlg::Services services;
    services.library = &library;
    services.runLogin = std::move(login);
    services.playSound = [&sounds](const QString& file, bool loop) {
        // A looping sound is noted with a " loop" suffix, e.g. "RING.wav loop", so tests can tell
        // a ring from a one-off tone.
        sounds.played << (loop ? file + QStringLiteral(" loop") : file);
    };
    services.stopSound = [&sounds] { ++sounds.stops; };
    // Always reports a sound card, so the window always takes its sound path and the sounds are
    // noted.
    services.hasSoundCard = [] { return true; };
    return services;
}

void ClickControl(CQUENDRIXDlg& dlg, int controlId)
{
    auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(controlId));
    // On failure QVERIFY returns only from this helper, so the click is skipped and the test
    // fails, but the caller goes on running.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

MainWindowBench::~MainWindowBench()
{
    // The window is destroyed before iaxc_shutdown runs, so it never outlives the library it uses.
    dlg.reset();
    iaxc_shutdown();
}
