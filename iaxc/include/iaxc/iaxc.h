/* The IAX2 client library's public C interface.
 *
 * Threads: iaxc_initialize, iaxc_set_event_callback and iaxc_shutdown belong to one controlling
 * thread. Every other call may come from any thread: it queues a command for the library's
 * processing thread and returns without waiting for the network. The event callback is called
 * on the processing thread only, one event at a time, in order; it must not block.
 */
#ifndef IAXC_IAXC_H
#define IAXC_IAXC_H

#ifdef __cplusplus
extern "C" {
#endif

/* Event types. Programs ignore types they do not know. */
#define IAXC_EVENT_STATE 3
#define IAXC_EVENT_REGISTRATION 8
#define IAXC_EVENT_DTMF 20  /* a DTMF digit received in a call */
#define IAXC_EVENT_AUDIO 21 /* the audio device opened, failed, or fell back to silence */

/* Registration replies. */
#define IAXC_REGISTRATION_REPLY_ACK 18
#define IAXC_REGISTRATION_REPLY_REJ 30
#define IAXC_REGISTRATION_REPLY_TIMEOUT 6

/* Call state bits; 0 is a free line. */
#define IAXC_CALL_STATE_FREE 0
#define IAXC_CALL_STATE_ACTIVE 2
#define IAXC_CALL_STATE_OUTGOING 4
#define IAXC_CALL_STATE_RINGING 8
#define IAXC_CALL_STATE_COMPLETE 16

/* Audio status in IAXC_EVENT_AUDIO. */
#define IAXC_AUDIO_OK 0
#define IAXC_AUDIO_NO_DEVICE 1 /* no sound device: calls go on without sound */

#define IAXC_EVENT_BUFSIZ 256

struct iaxc_ev_registration
{
    int id;       /* as returned by iaxc_register */
    int reply;    /* IAXC_REGISTRATION_REPLY_* */
    int msgcount; /* voicemail messages reported by the server, or -1 */
};

struct iaxc_ev_call_state
{
    int callNo;
    int state;                      /* IAXC_CALL_STATE_* bits */
    char remote[IAXC_EVENT_BUFSIZ]; /* the other party's number, NUL-terminated */
    char remote_name[IAXC_EVENT_BUFSIZ];
    char local[IAXC_EVENT_BUFSIZ]; /* the number called, for incoming calls */
    unsigned long long format;     /* the voice format in use, 0 before it is known */
};

struct iaxc_ev_dtmf
{
    int callNo;
    char digit;
};

struct iaxc_ev_audio
{
    int status;                     /* IAXC_AUDIO_* */
    char device[IAXC_EVENT_BUFSIZ]; /* the device in use or the reason it failed */
};

typedef struct iaxc_event_struct
{
    int type;
    union {
        struct iaxc_ev_registration reg;
        struct iaxc_ev_call_state call;
        struct iaxc_ev_dtmf dtmf;
        struct iaxc_ev_audio audio;
    } ev;
} iaxc_event;

/* Called on the processing thread; the return value is ignored. */
typedef int (*iaxc_event_callback_t)(iaxc_event event);

/* Life cycle. */
int iaxc_initialize(int lines); /* 0 on success */
void iaxc_set_event_callback(iaxc_event_callback_t callback);
int iaxc_start_processing_thread(void); /* 0 on success; a second call is harmless */
int iaxc_stop_processing_thread(void);  /* lets pending hang-ups and releases finish (2 s at
                                           most); no callback runs after it returns */
void iaxc_shutdown(void);               /* ends calls and registrations and frees everything */

/* Network. */
void iaxc_set_preferred_source_udp_port(int port); /* 0: any free port */
void iaxc_set_accept_from_any(
    int allow); /* 0 (default): calls only from our servers and peers we called */

/* Registration. Returns a non-zero id, or 0 when no request was made. */
int iaxc_register(const char* user, const char* password, const char* host);
int iaxc_unregister(int id);

/* Calls. dial: "user:password@host[:port]/number". */
int iaxc_call(const char* dial); /* the new call's number, or -1 */
int iaxc_select_call(int callNo);
int iaxc_answer_call(int callNo);
void iaxc_reject_call(void); /* ends the selected call */
void iaxc_reject_call_number(int callNo);
void iaxc_send_dtmf(char digit); /* in the selected call */
int iaxc_quelch(int callNo, int music_on_hold);
int iaxc_unquelch(int callNo);

/* Audio. Levels are 0.0 to 1.0. Each answered call opens the chosen device and closes it at
 * hang-up; a device that cannot open leaves the call silent, and IAXC_EVENT_AUDIO says which. */
#define IAXC_AUDIO_OUTPUT_NORMAL 0
#define IAXC_AUDIO_OUTPUT_MUTE 1
int iaxc_set_audio_output(int mode); /* IAXC_AUDIO_OUTPUT_*; -1 for another mode */
float iaxc_input_level_get(void);
float iaxc_output_level_get(void);
int iaxc_input_level_set(float level);
int iaxc_output_level_set(float level);

/* Microphone clean-up, all on by default. */
#define IAXC_FILTER_DENOISE 1
#define IAXC_FILTER_AGC 2
#define IAXC_FILTER_ECHO 4
int iaxc_get_filters(void);
void iaxc_set_filters(int filters);

/* Sound devices, for calls answered from now on. */
#define IAXC_AUDIO_BACKEND_AUTO 0 /* the sound server, else PortAudio, else silence */
#define IAXC_AUDIO_BACKEND_PULSE 1
#define IAXC_AUDIO_BACKEND_PORTAUDIO 2
#define IAXC_AUDIO_BACKEND_NULL 3
#define IAXC_AUDIO_BACKEND_FILES 4       /* set by iaxc_set_audio_files */
int iaxc_set_audio_backend(int backend); /* 0, or -1 for an unknown backend */
/* WAV files in place of the sound card: the microphone plays mic_wav (16-bit mono) once from
 * the answer on, then silence; the speaker is recorded into speaker_wav, 16-bit mono at the
 * call's codec rate, from answer to hang-up. Either may be NULL. */
int iaxc_set_audio_files(const char* mic_wav, const char* speaker_wav);

#ifdef __cplusplus
}
#endif

#endif
