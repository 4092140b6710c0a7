// The phone through its main window and the real library, against the test PBX on loopback.
#include "PhoneTestSupport.h"

#include "app/CQUENDRIXApp.h"
#include "records/AccountFile.h"
#include "skin/CKorvelEdit.h"
#include "skin/CKorvelLabel.h"
#include "testpeer/TestPeer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocalServer>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>
#include <thread>

using iax2::Millis;
using iax2::testpeer::eventOf;
using iax2::testpeer::PeerEvent;
using iax2::testpeer::TestPeer;

namespace {
// Control ids the tests read or drive through GetDlgItem. kWait is the millisecond limit for QTRY
// waits on the window, and kPeerWait is the same limit for waiting on the peer's event log.
constexpr int kNumberBox = 1025;
constexpr int kRegStatus = 1028;
constexpr int kCallStatus = 1029;
constexpr int kCallTimer = 1030;
constexpr int kOnHold = 1079;
constexpr int kWait = 8000;
const Millis kPeerWait{8000};

// Builds a library state event that tests pass straight to OnIaxEvent from another thread. Copying
// at most IAXC_EVENT_BUFSIZ - 1 bytes into the value-initialized event leaves room for the
// terminator when the remote name is long.
iaxc_event stateEvent(int callNo, int state, const char* remote)
{
    iaxc_event event{};
    event.type = IAXC_EVENT_STATE;
    event.ev.call.callNo = callNo;
    event.ev.call.state = state;
    std::strncpy(event.ev.call.remote, remote, IAXC_EVENT_BUFSIZ - 1);
    return event;
}
} // namespace

// Drives the real CQUENDRIXDlg against a fresh TestPeer in each test. init starts the peer with
// account 100 and password "secret" and stores its loopback address in m_host. Each test builds
// the dialog through TestServices, with a login callback that decides what the start-up login
// does. cleanup destroys the bench, which owns the dialog, and then stops the peer.
class MainWindowPhoneTest : public QObject
{
    Q_OBJECT

private:
    // Precondition: id must name a QLabel, because the cast result is dereferenced without a
    // check.
    QString text(int id) const { return qobject_cast<QLabel*>(m_b->dlg->GetDlgItem(id))->text(); }
    bool visible(int id) const { return m_b->dlg->GetDlgItem(id)->isVisible(); }
    void click(int id) { ClickControl(*m_b->dlg, id); }
    void setNumber(const QString& number)
    {
        // Sets the text directly, without key events, so nothing typed reaches the dialog's key
        // handling.
        dynamic_cast<CKorvelEdit*>(m_b->dlg->GetDlgItem(kNumberBox))->setText(number);
    }
    Phone& phone() { return m_b->dlg->phone(); }

    // The main window after a confirmed login of account 100, waiting for the server's answer.
    void openRegistered(const QString& password = QStringLiteral("secret"))
    {
        // The callback stands in for the login and returns true as a confirmed login. It captures
        // password by value because clicking control 1024 can run it again after this helper has
        // returned (see reloginOnlyOutsideACall).
        m_b->dlg = std::make_unique<CQUENDRIXDlg>(
            TestServices(m_b->library, m_b->sounds, [this, password](CQUENDRIXDlg& dlg) {
                (void)SaveAccount({QStringLiteral("100"), password, m_host});
                // The text-file account is registered before the given one. When userinfo.txt
                // exists, this adds an earlier register call ahead of this account's (see
                // textFileAccountRegistersFirst).
                dlg.RegisterTextFileAccount();
                dlg.RegisterAccount(QStringLiteral("100"), password, m_host);
                return true;
            }));
        // On failure QVERIFY returns only from this helper. The calling test is marked failed but
        // its remaining lines still run.
        QVERIFY(m_b->dlg->OnInitDialog());
        m_b->dlg->show();
    }

    void waitRegistered()
    {
        // Checks the label first, then the flag, so the registration reply has been handled before
        // m_bRegistered is read.
        QTRY_COMPARE_WITH_TIMEOUT(text(kRegStatus), QStringLiteral("Ready to call..."), kWait);
        QCOMPARE(phone().m_bRegistered, 1);
    }

    // Filters a snapshot taken now. Events that arrive later are missing from the result, so
    // callers wait for the expected count first.
    std::vector<PeerEvent> peerEvents(const std::string& type) const
    {
        std::vector<PeerEvent> found;
        for (const PeerEvent& event : m_peer->events().snapshot()) {
            if (event.type() == type)
                found.push_back(event);
        }
        return found;
    }

    void answeredEchoCall()
    {
        setNumber(QStringLiteral("echo"));
        click(1001);
        // Checked right after the click, before the event loop runs, so this status is set
        // synchronously by the dial. Only "Call Active" needs the peer to answer.
        QCOMPARE(text(kCallStatus), QStringLiteral("Calling in progress....."));
        QTRY_COMPARE_WITH_TIMEOUT(text(kCallStatus), QStringLiteral("Call Active"), kWait);
    }

    std::unique_ptr<MainWindowBench> m_b;
    std::unique_ptr<TestPeer> m_peer;
    QString m_host;

private slots:
    void init()
    {
        m_b = std::make_unique<MainWindowBench>();
        iax2::testpeer::PeerConfig config;
        config.accounts = {{"100", "secret"}};
        auto started = TestPeer::start(config);
        // error() is read only when start failed; on success the message is empty.
        QVERIFY2(started, started ? "" : started.error().c_str());
        m_peer = std::move(started.value());
        m_host = QStringLiteral("127.0.0.1:%1").arg(m_peer->port());
    }

    void cleanup()
    {
        m_b.reset();
        m_peer->stop();
    }

    void startUpRegistersInOrder()
    {
        openRegistered();
        // The status and the flag are read before the event loop has run, so the server's answer
        // cannot have arrived yet.
        QCOMPARE(text(kRegStatus), QStringLiteral("Registering...."));
        QCOMPARE(phone().m_bRegistered, 0);
        waitRegistered();
        QCOMPARE(m_b->library.calls.mid(0, 4),
                 QStringList({"initialize 1", "setEventCallback", "inputLevel", "outputLevel"}));
        // Exactly 7 calls: the four set-up calls, one register, then setPreferredSourceUdpPort 0
        // and startProcessingThread.
        QCOMPARE(m_b->library.calls.size(), 7);
        // The fake library records each call as its name and arguments, followed by " -> " and the
        // result. The register id is checked separately below.
        QVERIFY(m_b->library.calls[4].startsWith("register 100 secret " + m_host + " -> "));
        QCOMPARE(m_b->library.calls.mid(5),
                 QStringList({"setPreferredSourceUdpPort 0", "startProcessingThread"}));
        QVERIFY(phone().m_nRegId != 0);
        QVERIFY(m_b->boxes.texts.isEmpty());
    }

    void textFileAccountRegistersFirst()
    {
        QFile imported(QStringLiteral("userinfo.txt"));
        QVERIFY(imported.open(QIODevice::WriteOnly));
        // Writes user, password and host on CRLF-separated lines to the working directory before
        // the dialog starts.
        imported.write(QStringLiteral("100\r\nsecret\r\n%1").arg(m_host).toLatin1());
        imported.close();
        openRegistered();
        const QStringList registration = m_b->library.callsStartingWith(
            {"setAudioOutput", "register", "setPreferred", "startProcessing"});
        // Six matches in order: setAudioOutput 0, the text-file register, startProcessingThread,
        // this account's register, then two more that are left unchecked.
        QCOMPARE(registration.size(), 6);
        QCOMPARE(registration[0], QStringLiteral("setAudioOutput 0"));
        QVERIFY(registration[1].startsWith("register 100 secret"));
        QCOMPARE(registration[2], QStringLiteral("startProcessingThread"));
        QVERIFY(registration[3].startsWith("register 100 secret"));
        // m_nRegId keeps the id from the second register, so the later registration is the one the
        // phone tracks.
        QVERIFY(registration[3].endsWith(QStringLiteral(" -> %1").arg(phone().m_nRegId)));
        waitRegistered();
    }

    void rejectedRegistrationClearsTheFlag()
    {
        openRegistered(QStringLiteral("wrong"));
        // The peer rejects the password "wrong", so the status ends at "Not Registered" rather
        // than "Time Out".
        QTRY_COMPARE_WITH_TIMEOUT(text(kRegStatus), QStringLiteral("Not Registered"), kWait);
        QCOMPARE(phone().m_bRegistered, 0);

        setNumber(QStringLiteral("201"));
        click(1001);
        QCOMPARE(m_b->boxes.texts, QStringList{"You are not registered"});
        // Dialing while unregistered only shows the message box. Of the two filtered names, only
        // "selectCall 0" appears, so no call is placed and no last number is stored.
        QCOMPARE(m_b->library.callsStartingWith({"call", "selectCall"}),
                 QStringList{"selectCall 0"});
        QCOMPARE(text(kCallStatus), QString());
        QVERIFY(phone().m_strLastNumber.isEmpty());
    }

    void registrationRepliesSetStatusAndFlag()
    {
        openRegistered();
        waitRegistered();
        struct Case
        {
            int reply;
            int registered;
            QString status;
        };
        // Replies are fed directly on the GUI thread. Case 99 is not a known reply and gives the
        // same result as a rejection: flag 0 and "Not Registered".
        for (const Case& c : {Case{IAXC_REGISTRATION_REPLY_TIMEOUT, 0, "Time Out"},
                              Case{IAXC_REGISTRATION_REPLY_ACK, 1, "Ready to call..."},
                              Case{IAXC_REGISTRATION_REPLY_REJ, 0, "Not Registered"},
                              Case{99, 0, "Not Registered"}}) {
            phone().OnRegistrationEvent(c.reply);
            QCOMPARE(phone().m_bRegistered, c.registered);
            QCOMPARE(text(kRegStatus), c.status);
        }
    }

    void outgoingEchoCall()
    {
        openRegistered();
        waitRegistered();
        answeredEchoCall();
        // The dial string is user:password@host/number, and the library returns call number 0.
        QVERIFY(m_b->library.calls.contains("call 100:secret@" + m_host + "/echo -> 0"));
        QVERIFY(m_b->library.calls.contains("selectCall 0"));
        QCOMPARE(phone().m_bInCall, 1);
        QCOMPARE(phone().m_bCallActive, 1);
        // The ringback loop starts first and is stopped at least once by the time the call is
        // active.
        QCOMPARE(m_b->sounds.played.value(0), QStringLiteral("RING.wav loop"));
        QVERIFY(m_b->sounds.stops >= 1);
        // Each timer step may take up to 3 s, so 00:00:00 must appear and then advance to
        // 00:00:01.
        QTRY_COMPARE_WITH_TIMEOUT(text(kCallTimer), QStringLiteral("00:00:00"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(text(kCallTimer), QStringLiteral("00:00:01"), 3000);

        click(1002);
        QTRY_COMPARE_WITH_TIMEOUT(text(kCallStatus), QStringLiteral("Disconnected"), kWait);
        QCOMPARE(text(kCallTimer), QString());
        QVERIFY(!phone().CallTimerRunning());
        QCOMPARE(phone().m_bInCall, 0);
        QCOMPARE(phone().m_bCallActive, 0);
        // Hang-up appends the direction line and the number to CallLog.txt, each ending in CRLF.
        QCOMPARE(m_b->scratch.read(QStringLiteral("CallLog.txt")),
                 QStringLiteral("OutGoing\r\necho\r\n"));
        // From the peer's side the phone is the remote party, so a local hang-up shows as "by
        // remote".
        QVERIFY(m_peer->events().waitFor(eventOf("call", {{"state", "hangup"}, {"by", "remote"}}),
                                         kPeerWait));
    }

    void callStatusPassesThroughConnected()
    {
        openRegistered();
        waitRegistered();
        setNumber(QStringLiteral("ring"));
        click(1001);
        // The "ring" extension reaches the connected state without becoming active. "with" is
        // joined to the number with no space, exactly as shown.
        QTRY_COMPARE_WITH_TIMEOUT(text(kCallStatus), QStringLiteral("Call Connected withring"),
                                  kWait);
        QCOMPARE(phone().m_bCallActive, 0);
        phone().OnHold(); // not active: nothing
        QVERIFY(!phone().m_bOnHold);
        // Count 0 confirms that the ignored hold sent nothing to the peer.
        QVERIFY(m_peer->events().count(eventOf("quelch")) == 0);
        click(1002);
        QTRY_COMPARE_WITH_TIMEOUT(text(kCallStatus), QStringLiteral("Disconnected"), kWait);
    }

    void holdAndDtmfReachThePeer()
    {
        openRegistered();
        waitRegistered();
        answeredEchoCall();
        setNumber(QString());
        // Clicking 1003, 1004 and 1014 with an empty box is expected to type "1", "2" and "#" and
        // to send each digit.
        for (int id : {1003, 1004, 1014})
            click(id);
        QCOMPARE(dynamic_cast<CKorvelEdit*>(m_b->dlg->GetDlgItem(kNumberBox))->text(),
                 QStringLiteral("12#"));
        // Waits for three dtmf events before reading them, because peerEvents sees only what has
        // already arrived.
        QVERIFY(m_peer->events().waitFor(eventOf("dtmf"), kPeerWait, 3));
        std::string digits;
        for (const PeerEvent& event : peerEvents("dtmf"))
            digits += event.text("digit");
        QCOMPARE(QString::fromStdString(digits), QStringLiteral("12#"));
        QCOMPARE(m_b->sounds.played.mid(m_b->sounds.played.size() - 3),
                 QStringList({"Dtmf-1.wav", "Dtmf-2.wav", "Dtmf-pound.wav"}));

        // Control 1056 toggles hold. While held, the On Hold label takes the place of the
        // registration status.
        click(1056);
        QVERIFY(phone().m_bOnHold);
        QVERIFY(visible(kOnHold));
        QCOMPARE(text(kOnHold), QStringLiteral("On Hold"));
        QVERIFY(!visible(kRegStatus));
        QVERIFY(m_peer->events().waitFor(eventOf("quelch"), kPeerWait));
        click(1056);
        QVERIFY(!phone().m_bOnHold);
        QVERIFY(!visible(kOnHold));
        QVERIFY(visible(kRegStatus));
        QVERIFY(m_peer->events().waitFor(eventOf("unquelch"), kPeerWait));
        // Hold quelches call 0 with a second argument of 1; release unquelches call 0.
        QCOMPARE(m_b->library.callsStartingWith({"quelch", "unquelch"}),
                 QStringList({"quelch 0 1", "unquelch 0"}));

        // A call that ends on hold leaves the window off hold.
        click(1056);
        // The third click of 1056 put the call back on hold, and hanging up must clear it.
        click(1002);
        QTRY_COMPARE_WITH_TIMEOUT(text(kCallStatus), QStringLiteral("Disconnected"), kWait);
        QVERIFY(!phone().m_bOnHold);
        QVERIFY(!visible(kOnHold));
        QVERIFY(visible(kRegStatus));
        click(1056); // outside a call: nothing
        QVERIFY(!phone().m_bOnHold);
    }

    void incomingCallAnswered()
    {
        openRegistered();
        waitRegistered();
        QString statusWhileAsking;
        // Runs while the incoming-call prompt is open, so it records the status shown during the
        // question.
        m_b->boxes.whileAsking = [&] { statusWhileAsking = text(kCallStatus); };
        m_peer->originate("100", "echo");
        QTRY_COMPARE_WITH_TIMEOUT(text(kCallStatus), QStringLiteral("Call Active"), kWait);
        QCOMPARE(m_b->boxes.texts, QStringList{"Incoming call want to attend"});
        // The peer originates from number 200, which appears after the status text, in the call
        // log, and nowhere else in this test.
        QCOMPARE(statusWhileAsking, QStringLiteral("InComing Call...200"));
        QCOMPARE(m_b->sounds.played.value(0), QStringLiteral("RingIN.wav loop"));
        QCOMPARE(m_b->scratch.read(QStringLiteral("CallLog.txt")),
                 QStringLiteral("Incoming\r\n200\r\n"));
        const QStringList answer = m_b->library.callsStartingWith({"answerCall", "selectCall"});
        QCOMPARE(answer.size(), 2);
        QVERIFY(answer[0].startsWith("answerCall"));
        // The text after the first space, the call number and any result, must match, so the
        // answered call is the one selected.
        QCOMPARE(answer[1].mid(answer[1].indexOf(' ')), answer[0].mid(answer[0].indexOf(' ')));
        QVERIFY(m_peer->events().waitFor(eventOf("call", {{"state", "answered"}}), kPeerWait));
    }

    void incomingCallRefused()
    {
        openRegistered();
        waitRegistered();
        m_b->boxes.answerYes = false;
        m_peer->originate("100", "echo");
        QTRY_COMPARE_WITH_TIMEOUT(text(kCallStatus), QStringLiteral("Disconnected"), kWait);
        // With answerYes false, the combined filter finds one call, and it is the rejection, so no
        // answerCall is made.
        QCOMPARE(m_b->library.callsStartingWith({"rejectCallNumber", "answerCall"}).size(), 1);
        QVERIFY(m_b->library.calls.filter("rejectCallNumber").size() == 1);
        QVERIFY(m_peer->events().waitFor(eventOf("call", {{"state", "rejected"}}), kPeerWait));
        QCOMPARE(phone().m_bInCall, 0);
    }

    void redial()
    {
        openRegistered();
        waitRegistered();
        // Control 1020 redials. With no earlier call it shows a box and places nothing.
        click(1020);
        QCOMPARE(m_b->boxes.texts, QStringList{"No Last call"});

        setNumber(QStringLiteral("ring"));
        click(1001);
        QTRY_COMPARE_WITH_TIMEOUT(phone().m_bInCall, 1, kWait);
        // Counts calls placed so far, so the next line can show that redial during a call adds
        // none.
        const int callsBefore = m_b->library.calls.filter("call 100").size();
        click(1020); // in a call: nothing
        QCOMPARE(m_b->library.calls.filter("call 100").size(), callsBefore);
        click(1002);
        QTRY_COMPARE_WITH_TIMEOUT(phone().m_bInCall, 0, kWait);

        // The dial string is built again from the account file as it is now.
        (void)SaveAccount({QStringLiteral("100"), QStringLiteral("secret"), m_host});
        // Redial puts the last number back in the box and places a second call to "ring" with the
        // same dial string.
        click(1020);
        QCOMPARE(dynamic_cast<CKorvelEdit*>(m_b->dlg->GetDlgItem(kNumberBox))->text(),
                 QStringLiteral("ring"));
        QCOMPARE(m_b->library.calls.filter("call 100:secret@" + m_host + "/ring").size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(phone().m_bInCall, 1, kWait);
        click(1002);
    }

    void placeCallKeepsATypedNumber()
    {
        openRegistered();
        waitRegistered();
        setNumber(QStringLiteral("555"));
        // An explicit number is dialed without replacing what is typed, but it still becomes the
        // last number.
        m_b->dlg->PlaceCall(QStringLiteral("ring"));
        QCOMPARE(dynamic_cast<CKorvelEdit*>(m_b->dlg->GetDlgItem(kNumberBox))->text(),
                 QStringLiteral("555"));
        QCOMPARE(phone().m_strLastNumber, QStringLiteral("ring"));
        click(1002);
        // Hanging up empties the number box.
        QCOMPARE(dynamic_cast<CKorvelEdit*>(m_b->dlg->GetDlgItem(kNumberBox))->text(), QString());
    }

    void closeButtonHangsUpUnregistersThenStops()
    {
        openRegistered();
        waitRegistered();
        const int regId = phone().m_nRegId;
        setNumber(QStringLiteral("ring"));
        click(1001);
        QVERIFY(m_peer->events().waitFor(eventOf("call", {{"state", "ringing"}}), kPeerWait));
        // Cleared once the peer sees ringing, so only the close sequence is left to compare.
        m_b->library.calls.clear();
        click(CQUENDRIXDlg::kCloseCommand);
        // The close order is: reject the active call, unregister the id from start-up, then stop
        // the processing thread.
        QCOMPARE(m_b->library.calls,
                 QStringList({"rejectCall", QStringLiteral("unregister %1").arg(regId),
                              "stopProcessingThread"}));
        QCOMPARE(m_b->dlg->result(), int(QDialog::Rejected));
        QVERIFY(!m_b->dlg->isVisible());
        QVERIFY(m_peer->events().waitFor(eventOf("call", {{"state", "hangup"}}), kPeerWait));
    }

    void windowCloseRequestShutsDownToo()
    {
        openRegistered();
        waitRegistered();
        m_b->library.calls.clear();
        m_b->dlg->close();
        // A window close request makes three calls, the same count as the close button, and ends
        // with stopping the thread.
        QCOMPARE(m_b->library.calls.size(), 3);
        QCOMPARE(m_b->library.calls.last(), QStringLiteral("stopProcessingThread"));
    }

    void escapeEndsWithoutShutDown()
    {
        openRegistered();
        waitRegistered();
        m_b->library.calls.clear();
        // Escape hides the dialog as rejected without any library call, so registration and the
        // processing thread are left as they were.
        QTest::keyClick(m_b->dlg->GetDlgItem(kNumberBox), Qt::Key_Escape);
        QVERIFY(!m_b->dlg->isVisible());
        QCOMPARE(m_b->dlg->result(), int(QDialog::Rejected));
        QVERIFY(m_b->library.calls.isEmpty());
    }

    void reloginOnlyOutsideACall()
    {
        int logins = 0;
        m_b->dlg = std::make_unique<CQUENDRIXDlg>(TestServices(
            m_b->library, m_b->sounds, [&logins](CQUENDRIXDlg&) { return ++logins > 0; }));
        QVERIFY(m_b->dlg->OnInitDialog());
        QCOMPARE(logins, 1);
        click(1024);
        QCOMPARE(logins, 2);
        // Set directly, without a real call, to test only the in-call guard on control 1024.
        phone().m_bInCall = 1;
        click(1024);
        QCOMPARE(logins, 2);
    }

    void cancelledLoginEndsAtOnce()
    {
        m_b->dlg = std::make_unique<CQUENDRIXDlg>(
            TestServices(m_b->library, m_b->sounds, [](CQUENDRIXDlg&) { return false; }));
        // A cancelled login ends the modal run at once with Accepted, before any registration or
        // thread start.
        QCOMPARE(m_b->dlg->DoModal(), int(QDialog::Accepted));
        QVERIFY(m_b->dlg->EndedDuringInit());
        QCOMPARE(m_b->library.callsStartingWith({"register", "start", "unregister", "reject"}),
                 QStringList());
    }

    // Without a sound card the warning comes once, before the login, and start-up goes on.
    void noSoundCardWarnsBeforeTheLogin()
    {
        // Copies the message boxes and library calls as they are at login time, to show the
        // warning came before it.
        QStringList boxesAtLogin;
        QStringList callsAtLogin;
        CQUENDRIXDlg::Services services =
            TestServices(m_b->library, m_b->sounds, [&](CQUENDRIXDlg& dlg) {
                boxesAtLogin = m_b->boxes.texts;
                callsAtLogin = m_b->library.calls;
                (void)SaveAccount({QStringLiteral("100"), QStringLiteral("secret"), m_host});
                dlg.RegisterAccount(QStringLiteral("100"), QStringLiteral("secret"), m_host);
                return true;
            });
        // Only the sound-card check is replaced; the rest of TestServices is kept.
        services.hasSoundCard = [] { return false; };
        m_b->dlg = std::make_unique<CQUENDRIXDlg>(std::move(services));
        QVERIFY(m_b->dlg->OnInitDialog());
        QCOMPARE(boxesAtLogin, QStringList{"Sound Card Not Detected "});
        QCOMPARE(callsAtLogin,
                 QStringList({"initialize 1", "setEventCallback", "inputLevel", "outputLevel"}));
        QVERIFY(!m_b->dlg->EndedDuringInit());
        m_b->dlg->show();
        waitRegistered();
        // Still one box after registration, so the warning is not repeated.
        QCOMPARE(m_b->boxes.texts, QStringList{"Sound Card Not Detected "});
    }

    // The caller gives up while the question is open: the end is shown at once, and a late Yes
    // still goes to the library for that call.
    void eventsArriveWhileThePromptIsOpen()
    {
        m_b->dlg = std::make_unique<CQUENDRIXDlg>(
            TestServices(m_b->library, m_b->sounds, [](CQUENDRIXDlg&) { return true; }));
        QVERIFY(m_b->dlg->OnInitDialog());
        QString statusWhileAsking;
        m_b->boxes.whileAsking = [this, &statusWhileAsking] {
            // The event comes from another thread, as a library callback would. join makes sure it
            // has been handed over before the QTRY, which spins the event loop while the prompt is
            // still open.
            std::thread([] { OnIaxEvent(stateEvent(7, IAXC_CALL_STATE_FREE, "")); }).join();
            QTRY_COMPARE_WITH_TIMEOUT(text(kCallStatus), QStringLiteral("Disconnected"), kWait);
            statusWhileAsking = text(kCallStatus);
        };
        std::thread([] {
            // A ringing incoming call 7 from 2001 opens the prompt. The join returns only after
            // the thread's OnIaxEvent returns, and the prompt then opens on the GUI thread.
            OnIaxEvent(stateEvent(7, IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_RINGING, "2001"));
        }).join();
        QTRY_COMPARE_WITH_TIMEOUT(m_b->boxes.texts.size(), 1, kWait);
        QCOMPARE(statusWhileAsking, QStringLiteral("Disconnected"));
        // The call has already ended, but the default Yes is still sent for call 7.
        QCOMPARE(m_b->library.callsStartingWith({"answerCall", "selectCall"}),
                 QStringList({"answerCall 7", "selectCall 7"}));
        // Only the incoming ring was played; the end during the prompt started no other sound.
        QCOMPARE(m_b->sounds.played, QStringList{"RingIN.wav loop"});
        QCOMPARE(phone().m_bInCall, 0);
    }

    void callStatesOnlyByWholeValue()
    {
        openRegistered();
        waitRegistered();
        // 42 matches no handled state as a whole value, so nothing changes.
        phone().OnCallStateEvent({0, 42, QStringLiteral("2001")});
        QCOMPARE(phone().m_bInCall, 0);
        QCOMPARE(text(kCallStatus), QString());
        // A second answer restarts the count.
        phone().OnCallStateEvent({0, 22, QStringLiteral("x")});
        // Trace: the first tick after the answer shows 00:00:00 and the second shows 00:00:01.
        phone().OnCallTimer();
        phone().OnCallTimer();
        QCOMPARE(text(kCallTimer), QStringLiteral("00:00:01"));
        phone().OnCallStateEvent({0, 18, QStringLiteral("x")});
        // State 18 resets the counter to 0 and keeps the timer going, so the next tick shows
        // 00:00:00 again.
        QCOMPARE(phone().m_nCallSeconds, 0);
        phone().OnCallTimer();
        QCOMPARE(text(kCallTimer), QStringLiteral("00:00:00"));
        phone().OnCallStateEvent({0, 0, QString()});
    }

    // The whole program from the application object: the real login window, registration,
    // then the close button.
    void applicationRunsFromLoginToClose()
    {
        // An empty login callback leaves the real login window in use.
        CQUENDRIXDlg::Services services = TestServices(m_b->library, m_b->sounds, {});
        CQUENDRIXApp app(
            QStringLiteral("quendrix-test-app-%1").arg(QCoreApplication::applicationPid()),
            services);
        // Runs once the modal login's event loop is spinning. It fills the fields found by object
        // name and presses Return to confirm.
        QTimer::singleShot(0, [this] {
            QWidget* login = QApplication::activeModalWidget();
            QVERIFY(login);
            login->findChild<QLineEdit*>("m_editServer")->setText(m_host);
            login->findChild<QLineEdit*>("m_editUser")->setText(QStringLiteral("100"));
            login->findChild<QLineEdit*>("m_editPassword")->setText(QStringLiteral("secret"));
            QTest::keyClick(login->findChild<QLineEdit*>("m_editPassword"), Qt::Key_Return);
        });
        QTimer poll;
        QElapsedTimer elapsed;
        elapsed.start();
        // Every 20 ms, once the main dialog is visible, it clicks close when registration succeeds
        // or when kWait ms have passed, so InitInstance always returns.
        connect(&poll, &QTimer::timeout, [&app, &elapsed] {
            CQUENDRIXDlg* dlg = app.MainDialog();
            if (dlg == nullptr || !dlg->isVisible())
                return;
            if (dlg->phone().m_bRegistered == 1 || elapsed.elapsed() > kWait)
                ClickControl(*dlg, CQUENDRIXDlg::kCloseCommand);
        });
        poll.start(20);
        // InitInstance returns false after the main window has closed.
        QVERIFY(!app.InitInstance());
        poll.stop();

        QCOMPARE(m_b->library.calls.mid(0, 4),
                 QStringList({"initialize 1", "setEventCallback", "inputLevel", "outputLevel"}));
        QVERIFY(m_b->library.calls.value(4).startsWith("register 100 secret " + m_host));
        // The register id is the text after " -> ", and unregister must use the same id.
        const QString id = m_b->library.calls.value(4).section(QStringLiteral(" -> "), 1);
        QCOMPARE(m_b->library.calls.mid(5),
                 QStringList({"setPreferredSourceUdpPort 0", "startProcessingThread", "rejectCall",
                              "unregister " + id, "stopProcessingThread"}));
        QCOMPARE(LoadAccount(AccountFileName)->server, m_host);
        // The saved account keeps the server readable, but the password must not appear in the
        // file's raw text.
        QVERIFY(!m_b->scratch.read(AccountFileName).contains("secret")); // sealed, never in clear
        QVERIFY(m_peer->events().waitFor(eventOf("unregistered", {{"user", "100"}}), kPeerWait));
    }

    void secondCopyIsRefused()
    {
        const QString name =
            QStringLiteral("quendrix-test-%1").arg(QCoreApplication::applicationPid());
        QLocalServer first;
        // Listens in the abstract namespace under the name the app is given, holding the
        // single-instance lock.
        first.setSocketOptions(QLocalServer::AbstractNamespaceOption);
        QVERIFY(first.listen(name));
        CQUENDRIXApp app(
            name, TestServices(m_b->library, m_b->sounds, [](CQUENDRIXDlg&) { return false; }));
        QVERIFY(!app.InitInstance());
        QCOMPARE(m_b->boxes.texts, QStringList{"Another Instance is running"});
        QVERIFY(m_b->library.calls.isEmpty());
        first.close();
        // After the first server closes, the lock can be taken. Start-up gets as far as the login,
        // which refuses, so initialize 1 is the first call.
        QVERIFY(!app.InitInstance()); // the lock is free again: start-up runs to the login
        QCOMPARE(m_b->library.calls.value(0), QStringLiteral("initialize 1"));
    }
};

QTEST_MAIN(MainWindowPhoneTest)
#include "tst_MainWindowPhone.moc"
