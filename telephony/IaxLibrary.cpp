/*
 * Each method forwards one to one to the matching iaxc function, passing its arguments unchanged
 * and returning the library's result. A subclass that overrides a method and then calls the base
 * records the call while the real library still acts.
 */
#include "telephony/IaxLibrary.h"

int IaxLibrary::initialize(int lines)
{
    return iaxc_initialize(lines);
}
void IaxLibrary::setEventCallback(iaxc_event_callback_t callback)
{
    iaxc_set_event_callback(callback);
}
int IaxLibrary::startProcessingThread()
{
    return iaxc_start_processing_thread();
}
int IaxLibrary::stopProcessingThread()
{
    return iaxc_stop_processing_thread();
}

// Returns the library's registration id; Phone treats 0 as failure and keeps the id for
// unregisterAccount.
int IaxLibrary::registerAccount(const char* user, const char* password, const char* host)
{
    return iaxc_register(user, password, host);
}
int IaxLibrary::unregisterAccount(int id)
{
    return iaxc_unregister(id);
}
void IaxLibrary::setPreferredSourceUdpPort(int port)
{
    iaxc_set_preferred_source_udp_port(port);
}
int IaxLibrary::setAudioOutput(int mode)
{
    return iaxc_set_audio_output(mode);
}

int IaxLibrary::call(const char* dial)
{
    return iaxc_call(dial);
}
int IaxLibrary::selectCall(int callNo)
{
    return iaxc_select_call(callNo);
}
int IaxLibrary::answerCall(int callNo)
{
    return iaxc_answer_call(callNo);
}
// Unlike rejectCallNumber, this names no call; Phone uses it for hang-up and at shutdown.
void IaxLibrary::rejectCall()
{
    iaxc_reject_call();
}
void IaxLibrary::rejectCallNumber(int callNo)
{
    iaxc_reject_call_number(callNo);
}
void IaxLibrary::sendDtmf(char digit)
{
    iaxc_send_dtmf(digit);
}
// Phone puts a call on hold by passing call 0 with musicOnHold 1, and releases it with unquelch on
// the same number.
int IaxLibrary::quelch(int callNo, int musicOnHold)
{
    return iaxc_quelch(callNo, musicOnHold);
}
int IaxLibrary::unquelch(int callNo)
{
    return iaxc_unquelch(callNo);
}

float IaxLibrary::inputLevel()
{
    return iaxc_input_level_get();
}
float IaxLibrary::outputLevel()
{
    return iaxc_output_level_get();
}
int IaxLibrary::setInputLevel(float level)
{
    return iaxc_input_level_set(level);
}
int IaxLibrary::setOutputLevel(float level)
{
    return iaxc_output_level_set(level);
}
