/*
 * Builds the RecordStatus values for open and write failures, each pairing an outcome with a
 * message that names the file and, in most cases, the system's text for the errno value.
 */
#include "records/RecordStatus.h"

#include <cerrno>
#include <cstring>

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

RecordStatus openFailure(const QString& fileName, int error)
{
    // A would-block error is reported as the file being in use by another program, without the
    // system's text.
    if (error == EWOULDBLOCK)
        return {RecordOutcome::Unavailable,
                QStringLiteral("%1 is in use by another program.").arg(fileName)};
    return {RecordOutcome::Unavailable,
            QStringLiteral("Cannot open %1: %2.").arg(fileName, reason(error))};
}

RecordStatus writeFailure(const QString& fileName, int error)
{
    return {RecordOutcome::WriteFailed,
            QStringLiteral("Could not write %1: %2. The file keeps its former content.")
                .arg(fileName, reason(error))};
}
