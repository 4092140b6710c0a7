/*
 * Paints the backgrounds of the four shaped windows. The main window is drawn by hand through
 * renderShaped on a rounded outline, layering body, dark cap, display with number field, a
 * divider, slider marks and grille in that order. The other three go through renderDialog with a
 * DialogFrame and add cards and hint text. Only the phonebook background is reduced to a colour
 * table, via toIndexed8 with its own key colour.
 */
#include "WindowArt.h"

#include "Canvas.h"
#include "DialogFrame.h"
#include "DialogUnits.h"
#include "Glyphs.h"
#include "Palette.h"
#include "Quantize.h"

#include <QPainter>

namespace art {
namespace {

// Main window: a handset with a dark cap (earpiece, brand, window buttons), a display for the
// status lines and the number, then the call row, the function row, the keypad between the
// two level sliders, and the microphone grille.
constexpr QSize kMainSize{301, 500};
// The body is inset within the 301 x 500 canvas by 3 px at each side and 1 px at top and bottom,
// leaving a margin outside the rounded outline.
const QRectF kMainBody{3, 1, 295, 498};
constexpr qreal kMainRadius = 42;
const QRectF kDisplay{22, 68, 257, 126};
const QRectF kNumberFieldRect{88, 160, 180, 32};

void drawMainCap(QPainter& p, const QPainterPath& inner)
{
    QPainterPath cap;
    cap.moveTo(0, 0);
    cap.lineTo(kMainSize.width(), 0);
    cap.lineTo(kMainSize.width(), 56);
    // The cap's lower edge runs from y 56 at both sides towards a control point at y 66 midway, so
    // its middle dips to y 61.
    cap.quadTo(kMainSize.width() / 2.0, 66, 0, 56);
    cap.closeSubpath();
    p.save();
    // Clipping to the inner path keeps the square cap's top corners inside the rounded body.
    p.setClipPath(inner);
    p.fillPath(cap, kHeader);
    p.setPen(QPen(kAccent, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath edge;
    edge.moveTo(0, 56);
    edge.quadTo(kMainSize.width() / 2.0, 66, kMainSize.width(), 56);
    p.drawPath(edge);
    p.restore();

    // Earpiece slot.
    p.setPen(QPen(kHeaderHighlight, 1));
    p.setBrush(QColor(18, 23, 30));
    p.drawRoundedRect(QRectF(122, 12, 57, 8), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 84, 104));
    for (int i = 0; i < 9; ++i)
        p.drawEllipse(QPointF(130 + i * 5.1, 16), 1.1, 1.1);

    drawText(p, QRectF(30, 32, 120, 20), QStringLiteral("QUENDRIX"), uiFont(14), Qt::white,
             Qt::AlignLeft | Qt::AlignVCenter);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QRectF(22, 39, 5, 5));
}

void drawDisplay(QPainter& p)
{
    p.setPen(QPen(kLcdBorder, 1.5));
    QLinearGradient glass(kDisplay.topLeft(), kDisplay.bottomLeft());
    glass.setColorAt(0, kLcd.lighter(106));
    glass.setColorAt(1, kLcd);
    p.setBrush(glass);
    p.drawRoundedRect(kDisplay, 11, 11);
    p.setPen(QPen(kLcdBorder.lighter(130), 1));
    // A divider across the display just above the number field, which starts at y 160.
    p.drawLine(QPointF(34, 150.5), QPointF(266, 150.5));
    drawGlyph(p, Glyph::Signal, QRectF(249, 80, 18, 18), QColor(70, 96, 110));

    p.setPen(QPen(kPanelBorder, 1));
    p.setBrush(kNumberField);
    p.drawRoundedRect(kNumberFieldRect.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    // The NUMBER caption fills x 28 to 86 of the display, beside the field that starts at x 88.
    drawText(p, QRectF(28, 160, 58, 32), QStringLiteral("NUMBER"), uiFont(9, true, true),
             QColor(70, 96, 110), Qt::AlignCenter);
}

void drawSliderMarks(QPainter& p, QPoint slider, Glyph glyph)
{
    // cx is 5 px right of the slider's top-left and serves as its centre line; the plus sits above
    // the slider and the glyph 104 px below its top.
    const qreal cx = slider.x() + 5;
    drawText(p, QRectF(cx - 8, slider.y() - 15, 16, 12), QStringLiteral("+"), uiFont(12),
             kTextMuted);
    drawGlyph(p, glyph, QRectF(cx - 9, slider.y() + 104, 18, 18), kTextMuted);
}

void drawGrille(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBodyShade.darker(110));
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(120, 474 + i * 6, 61, 3), 1.5, 1.5);
}

} // namespace

QImage mainWindowBackground()
{
    QPainterPath outline;
    outline.addRoundedRect(kMainBody, kMainRadius, kMainRadius);
    QPainterPath inner;
    inner.addRoundedRect(kMainBody.adjusted(2, 2, -2, -2), kMainRadius - 2, kMainRadius - 2);
    return renderShaped(kMainSize, outline, kKeyMagenta, [&](QPainter& p) {
        p.fillPath(inner, kBody);
        drawMainCap(p, inner);
        drawDisplay(p);
        p.fillRect(QRectF(40, 312, 221, 1), kBodyShade);
        // The same dialog-unit positions as the main layout's sliders, so the marks line up with
        // them.
        drawSliderMarks(p, duPoint(33, 212), Glyph::Speaker);
        drawSliderMarks(p, duPoint(164, 211), Glyph::Microphone);
        drawGrille(p);
    });
}

QImage loginBackground()
{
    const DialogFrame frame{{250, 250},
                            kKeyMagenta,
                            Glyph::User,
                            QStringLiteral("Sign in"),
                            QStringLiteral("IAX2 account")};
    return renderDialog(frame, [](QPainter& p) {
        drawCard(p, QRectF(12, 56, 226, 106));
        // Icons beside the server ("IAX"), user-name and password labels.
        const QColor ink = kTextMuted;
        drawGlyph(p, Glyph::Server, QRectF(19, 67, 15, 15), ink);
        drawGlyph(p, Glyph::User, QRectF(19, 100, 15, 15), ink);
        drawGlyph(p, Glyph::Lock, QRectF(19, 136, 15, 15), ink);
        drawHint(p, QRectF(14, 168, 222, 30),
                 QStringLiteral("Enter your server, user name\nand password"));
    });
}

QImage phonebookBackground()
{
    const DialogFrame frame{{250, 415}, kKeyOrchid, Glyph::Book, QStringLiteral("Phonebook"), {}};
    const QImage rgb = renderDialog(frame, [](QPainter& p) {
        drawCard(p, QRectF(28, 55, 193, 174));
        drawCard(p, QRectF(16, 240, 218, 67));
        drawHint(p, QRectF(14, 316, 222, 42),
                 QStringLiteral("Pick a contact to fill the boxes,\nthen Edit, Delete or Call it"));
    });
    // Only this background is quantized, matching the 8-bit format WindowArt.h gives it;
    // kKeyOrchid keeps an exact table entry of its own, so the cut-out stays exact.
    return toIndexed8(rgb, kKeyOrchid);
}

QImage recentCallsBackground()
{
    const DialogFrame frame{
        {250, 356}, kKeyOrchid, Glyph::Clock, QStringLiteral("Recent calls"), {}};
    return renderDialog(frame, [](QPainter& p) {
        drawCard(p, QRectF(22, 55, 205, 114));
        drawHint(p, QRectF(14, 178, 222, 36),
                 QStringLiteral("Double-click a number\nto call it again"));
    });
}

} // namespace art
