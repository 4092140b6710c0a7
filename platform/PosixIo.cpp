/*
 * Loops over write and read until the whole buffer is written or end of file is reached, retrying
 * on EINTR.
 */
#include "platform/PosixIo.h"

#include <unistd.h>

#include <array>
#include <cerrno>

bool writeAll(int fd, std::span<const char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes makes no progress, so it becomes a failure with errno set to EIO
        // instead of an endless loop.
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

std::optional<QByteArray> readToEnd(int fd)
{
    QByteArray content;
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        // End of file ends the read; the content may be empty.
        if (n == 0)
            return content;
        content.append(chunk.data(), n);
    }
}
