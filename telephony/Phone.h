#pragma once

#include "telephony/IaxEventBridge.h"
#include "telephony/IaxLibrary.h"
#include "telephony/PhoneView.h"

#include <QString>
#include <QTimer>

// "%.2d:%.2d:%.2d" of a second count: 00:01:05 for 65; hours above 99 take more digits.
[[nodiscard]] QString FormatCallTime(int seconds);

// The tone file a keypad digit plays ("Dtmf-5.wav", "Dtmf-star.wav", "Dtmf-pound.wav").
[[nodiscard]] QString ToneFileForDigit(char digit);

// The phone state and everything that changes it: library events, registration, placing
// calls and the in-call controls. Lives on the GUI thread; the library is reached through
// `library`, the user through `view`.
class Phone final : public IaxEventSink
{
public:
    static constexpr int kMicSliderId = 1076;
    static constexpr int kSpeakerSliderId = 1075;
    static constexpr int kCallTimerPeriodMs = 1000;

    Phone(IaxLibrary& library, PhoneView& view);
    ~Phone();
    Phone(const Phone&) = delete;
    Phone& operator=(const Phone&) = delete;

    // Start-up: one call line, then events flow to this phone through the bridge.
    void StartLibrary();

    void OnRegistrationEvent(int reply) override;
    void OnCallStateEvent(const CallStateEvent& call) override;
    void PromptIncomingCall(const CallStateEvent& call);
    void StartCallTimer();
    void OnCallTimer(); // one tick of timer 101
    [[nodiscard]] bool CallTimerRunning() const { return m_callTimer.isActive(); }

    bool RegisterTextFileAccount();
    bool RegisterAccount(const QString& userName, const QString& password, const QString& server);

    int PlaceCall(const QString& number);
    void OnCall();
    void OnRedial();

    void OnDigit(char digit); // DTMF and the digit's tone; the number box is the caller's
    void OnHangUp();
    void OnHold();
    void OnSliderMoving(int controlId, int rangeMax, int value);

    // The close button and the window-close request: hang up, unregister, stop the thread.
    void ShutDown();

    [[nodiscard]] IaxLibrary& Library() { return m_library; }

    // The phone state. Written and read on the GUI thread only.
    int m_bRegistered = 0;
    int m_bInCall = 0;
    int m_bCallActive = 0;
    bool m_bOnHold = false;
    QString m_strLastNumber;
    int m_nCallSeconds = 0;
    int m_nRegId = 0; // no registration yet: unregistering 0 asks nothing of the server

private:
    int registerWith(const QString& userName, const QString& password, const QString& server);
    void onIncomingRinging(const CallStateEvent& call);
    void onOutgoingRinging(const CallStateEvent& call);
    void onAnswered();
    void onFree();

    IaxLibrary& m_library;
    PhoneView& m_view;
    QTimer m_callTimer; // timer 101
    IaxEventBridge m_bridge;
};
