#pragma once
// Pictures of each window as it will look: background with buttons, labels, boxes, lists and
// sliders composited at their places, for people to review the artwork.
#include <QString>

namespace art {

// Writes <dir>/<window>.png for every window and <dir>/buttons.png; false on a write error.
[[nodiscard]] bool writePreviews(const QString& dir);

} // namespace art
