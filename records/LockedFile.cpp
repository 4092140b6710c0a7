/*
 * Opens a record file, takes a non-blocking exclusive flock and checks that the name still refers
 * to the locked inode, retrying up to three times when a rename replaced it. The descriptor then
 * serves reads, all-or-nothing appends, truncation and a checked close. Each failure becomes a
 * RecordStatus naming the file.
 */
#include "records/LockedFile.h"

#include "platform/PosixIo.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

int openFlags(FileAccess access)
{
    switch (access) {
    case FileAccess::Read:
        return O_RDONLY;
    case FileAccess::ReadCreate:
        return O_RDONLY | O_CREAT;
    case FileAccess::ReadWriteCreate:
        return O_RDWR | O_CREAT;
    }
    // Reached only for a value outside the enum, which then opens read-only.
    return O_RDONLY;
}

bool nameStillPointsAt(int fd, const QByteArray& path)
{
    struct stat opened = {};
    struct stat named = {};
    // Matching device and inode mean the name still leads to the locked file; a failing stat, such
    // as for a removed name, counts as moved.
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

LockedFile::LockedFile(const QString& fileName, FileAccess access, mode_t createMode)
    : m_fileName(fileName)
{
    // A file replaced by rename while we waited for its lock is opened again, so the
    // lock always covers what the name points at. Replacements are rare: a few tries do.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (lockCurrentFile(openFlags(access) | O_CLOEXEC, createMode))
            return;
        // A real open or lock failure sets m_openStatus and stops; only a moved name leads to
        // another try.
        if (!m_openStatus.ok())
            return;
    }
    // Three replacements in a row are reported as EAGAIN.
    m_openStatus = openFailure(fileName, EAGAIN);
}

bool LockedFile::lockCurrentFile(int flags, mode_t createMode)
{
    const QByteArray path = QFile::encodeName(m_fileName);
    UniqueFd fd(::open(path.constData(), flags, createMode));
    // LOCK_NB makes a file locked elsewhere fail at once instead of waiting.
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        m_openStatus = openFailure(m_fileName, errno);
        return false;
    }
    if (!nameStillPointsAt(fd.get(), path))
        return false;
    m_fd = std::move(fd);
    return true;
}

std::optional<QByteArray> LockedFile::readAll()
{
    return readToEnd(m_fd.get());
}

RecordStatus LockedFile::append(QByteArrayView bytes)
{
    // Seeking to the end both places the write there and records the length to cut back to.
    const off_t formerEnd = ::lseek(m_fd.get(), 0, SEEK_END);
    if (formerEnd < 0)
        return writeFailure(m_fileName, errno);
    if (!writeAll(m_fd.get(), bytes) || ::fsync(m_fd.get()) != 0) {
        const int error = errno;
        // The cut-back result is ignored, because the original error is the one reported.
        static_cast<void>(::ftruncate(m_fd.get(), formerEnd));
        return writeFailure(m_fileName, error);
    }
    return {};
}

RecordStatus LockedFile::truncate()
{
    if (::ftruncate(m_fd.get(), 0) != 0 || ::fsync(m_fd.get()) != 0)
        return writeFailure(m_fileName, errno);
    return {};
}

RecordStatus LockedFile::close()
{
    // Closing releases the lock; its error is reported because some write errors only show at
    // close.
    if (!m_fd.close())
        return writeFailure(m_fileName, errno);
    return {};
}
