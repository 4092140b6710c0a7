/*
 * Keeps the call log by appending two-line records under the file's exclusive lock. Reading
 * returns only the remote line of each pair, and clearing truncates the file in place.
 */
#include "records/CallLogStore.h"

#include "records/Latin1Text.h"
#include "records/LockedFile.h"

RecordStatus AppendCallLog(const QString& remote, const QString& direction)
{
    LockedFile file(CallLogFileName, FileAccess::ReadWriteCreate);
    if (!file.isOpen())
        return file.openStatus();
    Latin1Writer writer;
    writer.writeLine(direction);
    writer.writeLine(remote);
    // append cuts a failed write back to the former end, so no half record is left.
    if (RecordStatus status = file.append(writer.bytes()); !status.ok())
        return status;
    // The close result is returned too, since some write errors only show there.
    return file.close();
}

std::optional<QStringList> LoadCallLog()
{
    LockedFile file(CallLogFileName, FileAccess::Read);
    if (!file.isOpen())
        return std::nullopt;
    std::optional<QByteArray> content = file.readAll();
    if (!content)
        return std::nullopt;
    QStringList remotes;
    Latin1LineReader reader(std::move(*content));
    // Lines are paired from the start of the file; an odd last line becomes a record with an empty
    // remote.
    while (auto record = reader.readLinePair())
        remotes.append(std::move(record->second));
    return remotes;
}

RecordStatus ClearCallLog()
{
    LockedFile file(CallLogFileName, FileAccess::ReadWriteCreate);
    if (!file.isOpen())
        return file.openStatus();
    // ReadWriteCreate never truncates on open, so clearing happens here, after the lock is held.
    if (RecordStatus status = file.truncate(); !status.ok())
        return status;
    return file.close();
}
