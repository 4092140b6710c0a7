#pragma once

#include "records/RecordStatus.h"

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

// Replaces a record file's whole content without ever losing it: the new content goes to a
// temporary file beside the target, is synced, then renamed over the target while the
// target's exclusive lock is held. A failure leaves the target as it was; a target held by
// another process of ours is not touched. A target created here gets createMode.
[[nodiscard]] RecordStatus replaceFileContent(const QString& fileName, QByteArrayView content,
                                              mode_t createMode = 0666);
