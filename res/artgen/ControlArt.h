#pragma once
// The level slider's channel and thumbs, and the program icon.
#include <QColor>
#include <QImage>

namespace art {

// 10 x 100, 24-bit; the key colour is its top-left pixel.
[[nodiscard]] QImage sliderChannel();
// The same channel at 8 bits per pixel.
[[nodiscard]] QImage sliderChannel8();
// 13 x 12, 8-bit; only the top-left pixel has the key colour. Columns past 10 are cut off.
[[nodiscard]] QImage sliderThumb(const QColor& accent);

[[nodiscard]] QImage appIcon(int side);

} // namespace art
