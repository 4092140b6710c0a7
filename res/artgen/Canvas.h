#pragma once
// Drawing surfaces for the artwork: shaped window bodies with a hard key-colour edge, and text.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <functional>

namespace art {

using PaintFn = std::function<void(QPainter&)>;

// Paints the body anti-aliased inside `outline`, then sets every pixel outside the
// non-anti-aliased fill of `outline` to `key`. Edge pixels therefore blend only body colours,
// never the key colour, so no fringe can appear once the key is cut away.
[[nodiscard]] QImage renderShaped(QSize size, const QPainterPath& outline, const QColor& key,
                                  const PaintFn& paintBody);

// An RGB image filled with `fill` and painted anti-aliased.
[[nodiscard]] QImage renderOpaque(QSize size, const QColor& fill, const PaintFn& paint);

[[nodiscard]] QFont uiFont(int pixelSize, bool bold = true, bool condensed = false);

void drawText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font,
              const QColor& colour, int flags = Qt::AlignCenter);

} // namespace art
