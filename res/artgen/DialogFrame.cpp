/*
 * Renders the small shaped dialogs. renderDialog cuts a rounded outline out of the frame's key
 * colour and fills a slightly smaller rounded path with the body colour. It then draws a dark cap
 * with a badge, a title and an optional subtitle, and paints the caller's content on top. drawCard
 * and drawHint are helpers for that content.
 */
#include "DialogFrame.h"

#include "Palette.h"

#include <QPainter>

namespace art {
namespace {

constexpr qreal kCornerRadius = 20;
constexpr int kCapHeight = 48;

void drawCap(QPainter& p, const DialogFrame& f, const QPainterPath& inner)
{
    p.save();
    // The cap and its accent line are clipped to the inner path so they follow the rounded top
    // corners. The clip is dropped again before the badge and text are drawn.
    p.setClipPath(inner);
    p.fillRect(QRectF(0, 0, f.size.width(), kCapHeight), kHeader);
    p.fillRect(QRectF(0, kCapHeight, f.size.width(), 1), kAccent);
    p.restore();
    const QRectF badge(14, 10, 28, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(badge);
    drawGlyph(p, f.glyph, badge.adjusted(6, 6, -6, -6), Qt::white);
    // With a subtitle, the title moves into an 18-pixel band and the subtitle takes a 14-pixel
    // band under it. Without one, the title is centred in a 28-pixel band.
    const bool twoLines = !f.subtitle.isEmpty();
    drawText(p, QRectF(50, twoLines ? 8 : 10, 140, twoLines ? 18 : 28), f.title, uiFont(15),
             Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    if (twoLines)
        drawText(p, QRectF(50, 26, 150, 14), f.subtitle, uiFont(10, false), QColor(170, 184, 202),
                 Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

QImage renderDialog(const DialogFrame& f, const PaintFn& paintContent)
{
    const QRectF bounds(0, 0, f.size.width(), f.size.height());
    QPainterPath outline;
    // The outline is inset one pixel and the inner path three, with a radius two smaller. This
    // leaves a ring about two pixels wide of renderShaped's outline colour around the body.
    outline.addRoundedRect(bounds.adjusted(1, 1, -1, -1), kCornerRadius, kCornerRadius);
    QPainterPath inner;
    inner.addRoundedRect(bounds.adjusted(3, 3, -3, -3), kCornerRadius - 2, kCornerRadius - 2);
    return renderShaped(f.size, outline, f.key, [&](QPainter& p) {
        p.fillPath(inner, kBody);
        drawCap(p, f, inner);
        // Content is painted last, so it lies over both the body and the cap.
        paintContent(p);
    });
}

void drawCard(QPainter& p, const QRectF& rect)
{
    p.setPen(QPen(kPanelBorder, 1));
    p.setBrush(kPanel);
    // The half-pixel inset keeps the one-pixel border inside the rect and on pixel centres.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void drawHint(QPainter& p, const QRectF& rect, const QString& text)
{
    drawText(p, rect, text, uiFont(10, false), kTextMuted, Qt::AlignCenter | Qt::TextWordWrap);
}

} // namespace art
