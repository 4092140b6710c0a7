#pragma once

#include "records/RecordStatus.h"

#include <QString>
#include <QStringList>

#include <optional>

inline const QString CallLogFileName = QStringLiteral("CallLog.txt");
inline const QString IncomingDirection = QStringLiteral("Incoming");
inline const QString OutgoingDirection = QStringLiteral("OutGoing");

// The call log: CallLog.txt in the working directory, one two-line record (direction,
// remote party) appended per ringing call, oldest first.

// The whole record is in the file when this returns ok; on failure nothing of it is.
RecordStatus AppendCallLog(const QString& remote, const QString& direction);

// The remote texts of all records in file order; nullopt when there is no log (the file
// cannot be opened). Direction lines are not examined.
[[nodiscard]] std::optional<QStringList> LoadCallLog();

// Leaves the file existing and empty.
RecordStatus ClearCallLog();
