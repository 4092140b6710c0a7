#pragma once

namespace iax2 {

// Lets the audio thread wake the engine's loop after it captured a period. notify() is one
// non-blocking write to an eventfd: no lock, no allocation, never a wait.
class WakeSignal
{
public:
    // Throws std::system_error when no descriptor is left.
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Readable while a notification is pending; for the loop to watch.
    [[nodiscard]] int fd() const { return m_fd; }
    void notify() noexcept;
    // Loop side: clears what was signalled.
    void drain() noexcept;

private:
    int m_fd;
};

} // namespace iax2
