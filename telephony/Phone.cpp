/*
 * Runs the softphone. Library events reach it on the GUI thread through the bridge it owns, and it
 * turns them into view updates, call-log entries and a running call timer; user actions become
 * library calls. Registration replies set m_bRegistered, which gates PlaceCall. Ringing sets
 * m_bInCall, answering enables hold, and the free event clears the call flags.
 */
#include "telephony/Phone.h"

#include "platform/AnsiText.h"
#include "records/AccountFile.h"
#include "records/CallLogStore.h"
#include "telephony/LevelMapping.h"

#include <QByteArray>

namespace {

// States are compared whole: ringing is ACTIVE|RINGING, and outgoing adds OUTGOING; answered is
// ACTIVE|COMPLETE, likewise with OUTGOING.
constexpr int kStateIncomingRinging = IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_RINGING;
constexpr int kStateOutgoingRinging = kStateIncomingRinging | IAXC_CALL_STATE_OUTGOING;
constexpr int kStateIncomingAnswered = IAXC_CALL_STATE_ACTIVE | IAXC_CALL_STATE_COMPLETE;
constexpr int kStateOutgoingAnswered = kStateIncomingAnswered | IAXC_CALL_STATE_OUTGOING;

// Hold always names call 0, whichever call the library has selected.
constexpr int kHoldCallNo = 0;

} // namespace

QString FormatCallTime(int seconds)
{
    // Example: 3725 seconds gives 01:02:05; %.2d pads each field to two digits, and more than 99
    // hours just widens the field.
    return QString::asprintf("%.2d:%.2d:%.2d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

QString ToneFileForDigit(char digit)
{
    if (digit == '*')
        return QStringLiteral("Dtmf-star.wav");
    if (digit == '#')
        return QStringLiteral("Dtmf-pound.wav");
    // Any other character, digit or not, maps to Dtmf-<char>.wav, for example '5' to Dtmf-5.wav.
    return QStringLiteral("Dtmf-%1.wav").arg(QChar::fromLatin1(digit));
}

Phone::Phone(IaxLibrary& library, PhoneView& view)
    : m_library(library), m_view(view), m_bridge(*this)
{
    m_callTimer.setInterval(kCallTimerPeriodMs);
    QObject::connect(&m_callTimer, &QTimer::timeout, [this] { OnCallTimer(); });
}

Phone::~Phone() = default;

void Phone::StartLibrary()
{
    // One line. OnIaxEvent posts copies of the events to the GUI thread through m_bridge, so the
    // handlers below never run on the library's thread.
    m_library.initialize(1);
    m_library.setEventCallback(OnIaxEvent);
}

void Phone::OnRegistrationEvent(int reply)
{
    // Any other reply leaves both the flag and the status text as they were.
    switch (reply) {
    case IAXC_REGISTRATION_REPLY_ACK:
        m_bRegistered = 1;
        m_view.SetRegistrationStatus(QStringLiteral("Ready to call..."));
        break;
    case IAXC_REGISTRATION_REPLY_REJ:
        m_bRegistered = 0;
        m_view.SetRegistrationStatus(QStringLiteral("Not Registered"));
        break;
    case IAXC_REGISTRATION_REPLY_TIMEOUT:
        m_bRegistered = 0;
        m_view.SetRegistrationStatus(QStringLiteral("Time Out"));
        break;
    default:
        break;
    }
}

void Phone::OnCallStateEvent(const CallStateEvent& call)
{
    // Whole values only: a known state with a further bit set is none of these.
    if (call.state == kStateIncomingRinging)
        onIncomingRinging(call);
    if (call.state == kStateOutgoingRinging)
        onOutgoingRinging(call);
    if (call.state == kStateOutgoingAnswered || call.state == kStateIncomingAnswered)
        onAnswered();
    if (call.state == IAXC_CALL_STATE_FREE)
        onFree();
}

void Phone::onIncomingRinging(const CallStateEvent& call)
{
    m_bInCall = 1;
    (void)AppendCallLog(call.remote, IncomingDirection); // a log that cannot be written is skipped
    m_view.SetCallStatus(QStringLiteral("InComing Call...") + call.remote);
    m_view.PlaySound(QStringLiteral("RingIN.wav"), true);
    // Runs last because the question blocks in a nested loop, so the status and ring sound must
    // already be showing.
    PromptIncomingCall(call);
}

void Phone::onOutgoingRinging(const CallStateEvent& call)
{
    m_bInCall = 1;
    (void)AppendCallLog(call.remote, OutgoingDirection);
    m_view.PlaySound(QStringLiteral("RING.wav"), true);
    m_view.SetCallStatus(QStringLiteral("Call Connected with") + call.remote);
}

void Phone::onAnswered()
{
    StartCallTimer();
    m_bCallActive = 1;
    m_view.StopSound();
    m_view.SetCallStatus(QStringLiteral("Call Active"));
}

void Phone::onFree()
{
    m_bInCall = 0;
    m_bCallActive = 0;
    m_view.StopSound();
    m_callTimer.stop();
    m_view.SetCallTimerText(QString());
    // Hold is reset here too, so the next call starts unheld even if this one ended while on hold.
    m_view.ShowOnHold(false);
    m_bOnHold = false;
    m_view.SetCallStatus(QStringLiteral("Disconnected"));
}

void Phone::PromptIncomingCall(const CallStateEvent& call)
{
    // Events that arrive while the question is open are handled inside its loop, in order.
    if (m_view.AskYesNo(QStringLiteral("Incoming call want to attend"))) {
        // Answers first and then selects, so the library's current call is the one just answered.
        m_library.answerCall(call.callNo);
        m_library.selectCall(call.callNo);
    } else {
        m_library.rejectCallNumber(call.callNo);
    }
}

void Phone::StartCallTimer()
{
    m_nCallSeconds = 0;
    m_callTimer.start(); // restarts a running timer
}

void Phone::OnCallTimer()
{
    // The first tick after StartCallTimer shows 00:00:00, so the text trails the real duration by
    // one timer period.
    const int seconds = m_nCallSeconds;
    m_view.SetCallTimerText(FormatCallTime(seconds));
    m_nCallSeconds = seconds + 1;
}

int Phone::registerWith(const QString& userName, const QString& password, const QString& server)
{
    const QByteArray user = toAnsi(userName);
    const QByteArray secret = toAnsi(password);
    const QByteArray host = toAnsi(server);
    return m_library.registerAccount(user.constData(), secret.constData(), host.constData());
}

bool Phone::RegisterTextFileAccount()
{
    const std::optional<AccountRecord> account = LoadAccount(ImportedAccountFileName);
    if (!account)
        return false;
    m_library.setAudioOutput(0);
    const int id = registerWith(account->userName, account->password, account->server);
    // The id is stored even when it is 0, the value for a failed registration; in that case the
    // processing thread stays stopped.
    m_nRegId = id;
    if (id == 0)
        return false;
    m_library.startProcessingThread();
    return true;
}

bool Phone::RegisterAccount(const QString& userName, const QString& password, const QString& server)
{
    const int id = registerWith(userName, password, server);
    // Unlike the file path, this path sets the port and the status after registerAccount; the
    // status reads Registering until a registration event replaces it.
    m_library.setPreferredSourceUdpPort(0);
    m_view.SetRegistrationStatus(QStringLiteral("Registering...."));
    m_nRegId = id;
    if (id == 0)
        return false;
    m_library.startProcessingThread();
    return true;
}

int Phone::PlaceCall(const QString& number)
{
    // Depends on the last registration reply: only an ACK sets m_bRegistered.
    if (m_bRegistered == 0) {
        m_view.ShowMessage(QStringLiteral("You are not registered"));
        return 0;
    }
    if (m_view.NumberText().isEmpty())
        m_view.SetNumberText(number);
    m_strLastNumber = number;
    m_view.SetCallStatus(QStringLiteral("Calling in progress....."));
    // The dial string is user:password@server/number; a missing account file gives empty fields,
    // for example ":@/123".
    const AccountRecord account = LoadAccount(AccountFileName).value_or(AccountRecord{});
    const QString dial =
        account.userName + u':' + account.password + u'@' + account.server + u'/' + number;
    return m_library.call(toAnsi(dial).constData());
}

void Phone::OnCall()
{
    const QString number = m_view.NumberText();
    if (number.isEmpty())
        return;
    const int callNo = PlaceCall(number);
    // Selects the returned call; when PlaceCall refused for lack of registration, this selects 0.
    m_library.selectCall(callNo);
}

void Phone::OnRedial()
{
    // There is no redial while a call is ringing or active, because m_bInCall is set by either
    // ringing event and cleared only on free.
    if (m_bInCall != 0)
        return;
    if (m_strLastNumber.isEmpty()) {
        m_view.ShowMessage(QStringLiteral("No Last call"));
        return;
    }
    m_view.SetNumberText(m_strLastNumber);
    PlaceCall(m_strLastNumber);
}

void Phone::OnDigit(char digit)
{
    m_library.sendDtmf(digit);
    m_view.PlaySound(ToneFileForDigit(digit), false);
}

void Phone::OnHangUp()
{
    m_view.SetNumberText(QString());
    m_library.rejectCall();
}

void Phone::OnHold()
{
    if (m_bCallActive != 1)
        return;
    if (!m_bOnHold) {
        m_library.quelch(kHoldCallNo, 1);
        m_bOnHold = true;
        m_view.ShowOnHold(true);
    } else {
        m_library.unquelch(kHoldCallNo);
        m_view.ShowOnHold(false);
        m_bOnHold = false;
    }
}

void Phone::OnSliderMoving(int controlId, int rangeMax, int value)
{
    // For example, with rangeMax 10, position 4 gives level 0.6, and position 0 at the top gives
    // 1.0.
    const float level = SliderPositionToLevel(value, rangeMax);
    if (controlId == kMicSliderId)
        m_library.setInputLevel(level);
    else if (controlId == kSpeakerSliderId)
        m_library.setOutputLevel(level);
}

void Phone::ShutDown()
{
    // Ends the selected call, drops the registration, then stops the thread that delivers events.
    m_library.rejectCall();
    m_library.unregisterAccount(m_nRegId);
    m_library.stopProcessingThread();
}
