#pragma once

#include "platform/UniqueFd.h"
#include "records/RecordStatus.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include <optional>

enum class FileAccess
{
    Read,            // the file must exist
    ReadCreate,      // created empty when missing, never truncated
    ReadWriteCreate, // created empty when missing, never truncated
};

// A record file opened with exclusive access: every open takes a non-blocking exclusive
// flock, so while another process of ours holds the file the open fails. Nothing is ever
// truncated before the lock is held.
class LockedFile
{
public:
    LockedFile(const QString& fileName, FileAccess access, mode_t createMode = 0666);

    [[nodiscard]] bool isOpen() const { return m_fd.valid(); }
    // Why the open failed; ok when it succeeded.
    [[nodiscard]] const RecordStatus& openStatus() const { return m_openStatus; }
    [[nodiscard]] int fd() const { return m_fd.get(); }

    [[nodiscard]] std::optional<QByteArray> readAll();
    // All or nothing: a write that fails part way is cut back to the former end.
    [[nodiscard]] RecordStatus append(QByteArrayView bytes);
    [[nodiscard]] RecordStatus truncate();
    [[nodiscard]] RecordStatus close();

private:
    [[nodiscard]] bool lockCurrentFile(int flags, mode_t createMode);

    QString m_fileName;
    UniqueFd m_fd;
    RecordStatus m_openStatus;
};
