#pragma once
// Reduction of artwork to 8-bit colour-table images by median cut.
#include <QColor>
#include <QImage>

namespace art {

// Reduces to at most 256 colours. Pixels of `key` map to an exact table entry of their own;
// no other pixel maps to it.
[[nodiscard]] QImage toIndexed8(const QImage& image, const QColor& key);

} // namespace art
