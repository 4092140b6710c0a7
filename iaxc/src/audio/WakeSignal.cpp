/*
 * Wraps a non-blocking eventfd: notify() adds one to its counter and drain() reads and zeroes it,
 * so several notifies before a drain wake the loop only once.
 */
#include "WakeSignal.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

namespace iax2 {

WakeSignal::WakeSignal() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_fd < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
}

WakeSignal::~WakeSignal()
{
    ::close(m_fd);
}

void WakeSignal::notify() noexcept
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_fd, &one, sizeof one);
}

void WakeSignal::drain() noexcept
{
    std::uint64_t count = 0;
    // On an empty counter the read fails with EAGAIN, and that result is ignored.
    [[maybe_unused]] const auto got = ::read(m_fd, &count, sizeof count);
}

} // namespace iax2
