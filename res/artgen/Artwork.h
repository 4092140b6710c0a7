#pragma once
// The full set of bitmaps, by resource name: window numbers, control numbers and button names.
#include <QImage>
#include <QString>
#include <vector>

namespace art {

struct NamedImage
{
    QString name; // "225", "CMDCALLU", ...
    QImage image;
};

[[nodiscard]] std::vector<NamedImage> allBitmaps();

// Program icon 128 at each size; the largest is the plain "128".
[[nodiscard]] std::vector<NamedImage> allIcons();

} // namespace art
