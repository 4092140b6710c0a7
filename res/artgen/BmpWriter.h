#pragma once
// Writes Windows BMP files with exactly the depth the image has: 8 bits with its colour table
// for indexed images, 24 bits otherwise. Row padding is zero, so output is byte-for-byte
// reproducible.
#include <QImage>
#include <QString>

namespace art {

[[nodiscard]] bool writeBmp(const QImage& image, const QString& path);

} // namespace art
