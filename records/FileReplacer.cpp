/*
 * Replaces a file's whole content by writing and syncing a sibling temporary file named with
 * ".new", then renaming it over the target. All of this happens while the target's exclusive lock
 * is held. The temporary file takes the target's permission bits, and the directory is synced
 * afterwards so the rename survives a crash.
 */
#include "records/FileReplacer.h"

#include "platform/PosixIo.h"
#include "platform/UniqueFd.h"
#include "records/LockedFile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Makes the rename itself durable.
void syncDirectoryOf(const QString& fileName)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(fileName).path());
    // O_DIRECTORY makes the open fail on anything but a directory; a failure only skips the sync.
    UniqueFd fd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

bool writeTemporary(const QByteArray& tempPath, mode_t mode, QByteArrayView content)
{
    ::unlink(tempPath.constData()); // left over from a crash; we hold the target's lock
    UniqueFd fd(
        ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    // fchmod is needed because the umask reduces the open mode. The final close is checked so that
    // a late write error fails the replacement.
    return fd.valid() && ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), content) &&
           ::fsync(fd.get()) == 0 && fd.close();
}

} // namespace

RecordStatus replaceFileContent(const QString& fileName, QByteArrayView content, mode_t createMode)
{
    // ReadCreate takes the lock and creates a missing target with createMode, which then passes on
    // to the temporary file.
    LockedFile target(fileName, FileAccess::ReadCreate, createMode);
    if (!target.isOpen())
        return target.openStatus();
    struct stat targetInfo = {};
    if (::fstat(target.fd(), &targetInfo) != 0)
        return writeFailure(fileName, errno);

    const QByteArray path = QFile::encodeName(fileName);
    const QByteArray tempPath = path + ".new";
    // Masking with 07777 keeps the permission bits and drops the file type.
    if (!writeTemporary(tempPath, targetInfo.st_mode & 07777, content) ||
        ::rename(tempPath.constData(), path.constData()) != 0) {
        // errno is saved before unlink can change it.
        const int error = errno;
        ::unlink(tempPath.constData());
        return writeFailure(fileName, error);
    }
    syncDirectoryOf(fileName);
    static_cast<void>(target.close()); // the old content's descriptor: nothing left to lose
    return {};
}
