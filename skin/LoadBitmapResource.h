#pragma once

#include <QImage>
#include <QString>

// Loads a bitmap of the program's resources: a number ("225") or a name ("cmdcallU"),
// names matched without regard to case. Returns a null image when there is none.
[[nodiscard]] QImage LoadBitmapResource(const QString& nameOrNumber);
