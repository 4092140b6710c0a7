#pragma once
// The shared look of the small shaped windows: dark cap with icon and title over a light body.
#include "Canvas.h"
#include "Glyphs.h"

namespace art {

struct DialogFrame
{
    QSize size;
    QColor key;
    Glyph glyph;
    QString title;
    QString subtitle;
};

[[nodiscard]] QImage renderDialog(const DialogFrame& frame, const PaintFn& paintContent);

// A light rounded card, e.g. behind labels and edit boxes.
void drawCard(QPainter& p, const QRectF& rect);

// Muted, centred help text.
void drawHint(QPainter& p, const QRectF& rect, const QString& text);

} // namespace art
