/*
 * Starts a private pulseaudio daemon for the test process and tears it down again. The constructor
 * points HOME, the XDG dirs and PULSE_SERVER at a fresh temp dir, launches the daemon with a null
 * sink, reads the daemon's PID from its pid file and makes the sink the default through pactl. Any
 * failure stops the constructor early and leaves a message in m_failure. stop(), which the
 * destructor also calls, signals that PID and waits for the process to go. Nothing else in the
 * process should touch audio before the constructor has run.
 */
#include "PulseServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Milliseconds allowed both for the daemon's launcher to finish and for each pactl run.
constexpr int StartMs = 10000;

// The daemon is not our child, so its end is awaited through a pidfd.
void stopAndWait(pid_t pid)
{
    // The pidfd becomes readable when the process ends, which lets us wait for a process that
    // waitpid cannot reap.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // If the signal cannot be sent or no pidfd was opened, give up without waiting, closing the
    // pidfd only when one was opened.
    if (::kill(pid, SIGTERM) != 0 || fd < 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    pollfd p{fd, POLLIN, 0};
    // Waits at most 5 s for the process to exit, then escalates to SIGKILL without waiting again.
    if (::poll(&p, 1, 5000) == 0)
        ::kill(pid, SIGKILL);
    ::close(fd);
}

} // namespace

PulseServer::PulseServer()
{
    if (!m_dir.isValid()) {
        m_failure = "no temp dir";
        return;
    }
    // Owner-only access (rwx for the owner), since this dir becomes the runtime dir holding the
    // server's socket.
    QFile::setPermissions(m_dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray dir = QFile::encodeName(m_dir.path());
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, dir);
    qputenv("PULSE_SERVER", "unix:" + dir + "/pulse/native");
    // A leftover PULSE_SINK would override the default sink set at the end of the constructor.
    qunsetenv("PULSE_SINK");

    // Should a test die before stopping it, the server leaves by itself once idle.
    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    // With --daemonize=yes the launched process exits once the daemon is up, so waitForFinished
    // below waits for that launcher, not for the daemon itself.
    daemon.start("pulseaudio", {"--daemonize=yes", "-n", "--exit-idle-time=30", "--disallow-exit",
                                "--load=module-native-protocol-unix",
                                "--load=module-null-sink sink_name=test_sink"});
    if (!daemon.waitForFinished(StartMs) || daemon.exitStatus() != QProcess::NormalExit ||
        daemon.exitCode() != 0) {
        m_failure = "pulseaudio did not start: " + daemon.errorString() + " " +
                    QString::fromLocal8Bit(daemon.readAll()).trimmed();
        daemon.kill();
        return;
    }
    QFile pidFile(m_dir.filePath("pulse/pid"));
    if (pidFile.open(QIODevice::ReadOnly))
        m_pid = pidFile.readAll().trimmed().toInt();
    // m_pid stays 0 when the file is missing or unparsable, because toInt returns 0 on failure.
    if (m_pid <= 0) {
        m_failure = "pulseaudio left no pid file";
        return;
    }
    // The PID is already known here, so even on this failure the destructor still stops the
    // daemon.
    if (pactl({"set-default-sink", "test_sink"}) != 0)
        m_failure = "pactl cannot reach the server";
}

PulseServer::~PulseServer()
{
    stop();
}

void PulseServer::stop()
{
    if (m_pid > 0)
        stopAndWait(m_pid);
    // Clearing the PID makes a second stop() and the later destructor call do nothing.
    m_pid = 0;
}

int PulseServer::pactl(const QStringList& arguments, QString* output) const
{
    QProcess process;
    process.start("pactl", arguments);
    // On timeout the process is killed and reaped before -1 is reported.
    if (!process.waitForFinished(StartMs)) {
        process.kill();
        process.waitForFinished(StartMs);
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // A crashed pactl also counts as -1, so 0 means only a normal, successful exit.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void PulseServer::pointAtNoServer()
{
    qputenv("PULSE_SERVER", "unix:/nonexistent/quendrix-test/native");
}
