#pragma once

#include <iaxc/iaxc.h>

// The library calls the phone makes, one virtual per call so a test can watch the order of
// calls while the real library still does the work. Texts are 8-bit, already converted.
class IaxLibrary
{
public:
    IaxLibrary() = default;
    virtual ~IaxLibrary() = default;
    IaxLibrary(const IaxLibrary&) = delete;
    IaxLibrary& operator=(const IaxLibrary&) = delete;

    virtual int initialize(int lines);
    virtual void setEventCallback(iaxc_event_callback_t callback);
    virtual int startProcessingThread();
    virtual int stopProcessingThread();

    virtual int registerAccount(const char* user, const char* password, const char* host);
    virtual int unregisterAccount(int id);
    virtual void setPreferredSourceUdpPort(int port);
    virtual int setAudioOutput(int mode);

    virtual int call(const char* dial);
    virtual int selectCall(int callNo);
    virtual int answerCall(int callNo);
    virtual void rejectCall();
    virtual void rejectCallNumber(int callNo);
    virtual void sendDtmf(char digit);
    virtual int quelch(int callNo, int musicOnHold);
    virtual int unquelch(int callNo);

    virtual float inputLevel();
    virtual float outputLevel();
    virtual int setInputLevel(float level);
    virtual int setOutputLevel(float level);
};
