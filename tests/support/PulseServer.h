#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

// A private PulseAudio server with one null sink ("test_sink", the default), for tests that
// need a real audio output or mixer. It points this process's environment (XDG_RUNTIME_DIR,
// PULSE_SERVER, HOME and the XDG config/cache dirs) at a temp dir so the clients in this
// process find it, and stops the server by its PID on destruction. Start it before anything
// in the process touches audio: Qt and ALSA read the server address once.
class PulseServer
{
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    [[nodiscard]] bool running() const { return m_pid > 0 && m_failure.isEmpty(); }
    // Why the server is not running, for the skip message.
    [[nodiscard]] QString failure() const { return m_failure; }

    // Runs pactl against this server; the exit code, or -1 when it cannot run in time.
    int pactl(const QStringList& arguments, QString* output = nullptr) const;

    // Stops the server by its PID and waits for it to go.
    void stop();

    // Makes every audio client in this process fail to find a server.
    static void pointAtNoServer();

private:
    QTemporaryDir m_dir;
    pid_t m_pid = 0;
    QString m_failure;
};
