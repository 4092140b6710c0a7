#pragma once

#include <QByteArray>

#include <optional>
#include <span>

// Whole-buffer read and write on a descriptor, retrying short transfers and EINTR.
// Both leave errno set when they fail.
[[nodiscard]] bool writeAll(int fd, std::span<const char> bytes);
[[nodiscard]] std::optional<QByteArray> readToEnd(int fd);
