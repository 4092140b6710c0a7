#pragma once
// A private PulseAudio server for tests: its own runtime directory, a null sink whose monitor
// is remapped as the default source, so whatever is played comes back as the microphone.
// Stopped by its PID.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace iax2 {

class PrivatePulseServer
{
public:
    PrivatePulseServer()
    {
        m_dir =
            std::filesystem::temp_directory_path() / ("iaxc_pulse_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all);
        for (const char* var : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            ::setenv(var, m_dir.c_str(), 1);
        }
        ::unsetenv("PULSE_SERVER");
        const std::string command =
            "pulseaudio --daemonize=yes -n --exit-idle-time=-1 --disallow-exit "
            "--load=module-native-protocol-unix "
            "--load='module-null-sink sink_name=test_sink' "
            "--load='module-remap-source master=test_sink.monitor source_name=test_mic' "
            ">/dev/null 2>&1 && pactl set-default-sink test_sink && "
            "pactl set-default-source test_mic";
        m_started = std::system(command.c_str()) == 0;
        std::ifstream(m_dir / "pulse" / "pid") >> m_pid;
    }
    ~PrivatePulseServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    [[nodiscard]] bool running() const { return m_started && m_pid > 0; }

private:
    std::filesystem::path m_dir;
    pid_t m_pid = 0;
    bool m_started = false;
};

} // namespace iax2
