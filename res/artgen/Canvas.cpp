/*
 * Provides the opaque drawing surfaces and the font and text helpers that the artwork painters
 * share. renderShaped paints the body through renderOpaque, then overwrites every pixel outside a
 * hard-edged mask of the outline with the key colour.
 */
#include "Canvas.h"

#include "Palette.h"

#include <QPainter>

namespace art {

QImage renderShaped(QSize size, const QPainterPath& outline, const QColor& key,
                    const PaintFn& paintBody)
{
    // The mask is drawn without anti-aliasing into a transparent ARGB image, so each pixel is
    // either fully inside the outline or fully outside it.
    QImage inside(size, QImage::Format_ARGB32);
    inside.fill(Qt::transparent);
    {
        QPainter p(&inside);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillPath(outline, Qt::black);
    }
    // The body starts filled with the outline colour, so pixels inside the mask that the painter
    // leaves untouched keep that colour.
    QImage body = renderOpaque(size, kOutline, paintBody);
    const QRgb keyRgb = key.rgb();
    for (int y = 0; y < size.height(); ++y) {
        const auto* mask = reinterpret_cast<const QRgb*>(inside.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(body.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Only pixels where the mask has zero alpha are replaced, so the body's anti-aliased
            // edge inside the mask stays as painted.
            if (qAlpha(mask[x]) == 0)
                out[x] = keyRgb;
        }
    }
    return body;
}

QImage renderOpaque(QSize size, const QColor& fill, const PaintFn& paint)
{
    // RGB32 has no alpha channel, so the result is opaque whatever the painter draws.
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    paint(p);
    return image;
}

QFont uiFont(int pixelSize, bool bold, bool condensed)
{
    // Condensed fonts use the condensed family and all others the normal one. The size is set in
    // pixels rather than points.
    QFont font(QString::fromLatin1(condensed ? kCondensedFamily : kFontFamily));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void drawText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font,
              const QColor& colour, int flags)
{
    // Saving and restoring leaves the caller's font and pen unchanged after the text is drawn.
    p.save();
    p.setFont(font);
    p.setPen(colour);
    p.drawText(rect, flags, text);
    p.restore();
}

} // namespace art
