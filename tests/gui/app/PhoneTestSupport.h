#pragma once
// What the main-window tests share: a library that notes each call before making it, a
// scratch working directory, and answers for the message boxes.

#include "app/CQUENDRIXDlg.h"
#include "platform/MessageBox.h"
#include "telephony/IaxLibrary.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The real library; each call is noted first, with its arguments (8-bit texts as given).
class RecordingLibrary : public IaxLibrary
{
public:
    int initialize(int lines) override;
    void setEventCallback(iaxc_event_callback_t callback) override;
    int startProcessingThread() override;
    int stopProcessingThread() override;
    int registerAccount(const char* user, const char* password, const char* host) override;
    int unregisterAccount(int id) override;
    void setPreferredSourceUdpPort(int port) override;
    int setAudioOutput(int mode) override;
    int call(const char* dial) override;
    int selectCall(int callNo) override;
    int answerCall(int callNo) override;
    void rejectCall() override;
    void rejectCallNumber(int callNo) override;
    void sendDtmf(char digit) override;
    int quelch(int callNo, int musicOnHold) override;
    int unquelch(int callNo) override;
    float inputLevel() override;
    float outputLevel() override;
    int setInputLevel(float level) override;
    int setOutputLevel(float level) override;

    // The calls whose text starts with one of the prefixes, in order.
    [[nodiscard]] QStringList callsStartingWith(const QStringList& prefixes) const;

    QStringList calls;
};

// The working directory of one test: the phone opens its files by bare name.
class ScratchDirectory
{
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString read(const QString& fileName) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Answers every message box: Yes/No boxes with `answerYes`, and notes each text.
class MessageBoxes
{
public:
    MessageBoxes();

    QStringList texts;
    bool answerYes = true;
    // Runs when a Yes/No box opens, before it is answered (as if the user looked at it).
    std::function<void()> whileAsking;

private:
    ScopedMessageBoxResponder m_responder;
};

// Clicks a button of the main window by its control number.
void ClickControl(CQUENDRIXDlg& dlg, int controlId);

// Services that note sounds and never touch a sound card; the login runs `login`.
struct NotedSounds
{
    QStringList played; // "RING.wav loop", "Dtmf-1.wav"
    int stops = 0;
};
[[nodiscard]] CQUENDRIXDlg::Services TestServices(RecordingLibrary& library, NotedSounds& sounds,
                                                  std::function<bool(CQUENDRIXDlg&)> login);

// What each main-window test starts from: a scratch working directory, answered message
// boxes, the noting library and sounds. Going, it ends the window and then the library, so
// the next test starts a fresh one (the program itself never shuts the library down).
struct MainWindowBench
{
    MainWindowBench() = default;
    ~MainWindowBench();
    MainWindowBench(const MainWindowBench&) = delete;
    MainWindowBench& operator=(const MainWindowBench&) = delete;

    ScratchDirectory scratch;
    MessageBoxes boxes;
    RecordingLibrary library;
    NotedSounds sounds;
    std::unique_ptr<CQUENDRIXDlg> dlg;
};
