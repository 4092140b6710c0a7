/*
 * Draws every button image from a static table of button descriptions. renderButton fills an
 * opaque image with a bed colour that depends on the style, then dispatches on the style. Keypad
 * keys, round call buttons, small function keys, header chips and number-field icons each get
 * their own painter, and every remaining style is drawn as a pill. Pressed images change their
 * colours, and raised faces also lose their shadow and sink one pixel.
 */
#include "ButtonArt.h"

#include "Canvas.h"
#include "Palette.h"

#include <QLinearGradient>
#include <QPainter>

namespace art {
namespace {

using S = ButtonStyle;
using G = Glyph;

// Picks the colour the whole image is filled with before the face is drawn. Header chips get the
// header colour, field icons the number-field colour, and every other style the body colour.
QColor bedColour(ButtonStyle style)
{
    switch (style) {
    case S::Header:
        return kHeader;
    case S::Field:
        return kNumberField;
    default:
        return kBody;
    }
}

// A gradient running from the rect's top edge to its bottom edge.
QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// A raised face with a drop shadow; pressed faces sink one pixel and lose the shadow.
QRectF drawFace(QPainter& p, QRectF face, qreal radius, const QColor& top, const QColor& bottom,
                const QColor& border, bool pressed)
{
    // Half-pixel insets put the one-pixel border on pixel centres. The extra pixel taken from the
    // bottom leaves room for the shadow drawn 1.2 pixels lower.
    face.adjust(0.5, 0.5, -0.5, -1.5);
    if (pressed) {
        // Pressed faces draw no shadow and move down one pixel into the space the shadow would
        // take.
        face.translate(0, 1);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(kBodyShade.darker(108));
        p.drawRoundedRect(face.translated(0, 1.2), radius, radius);
    }
    p.setPen(QPen(border, 1.0));
    // Pressed faces darken both ends of the gradient, the top a little more than the bottom.
    p.setBrush(
        vertical(face, pressed ? top.darker(112) : top, pressed ? bottom.darker(108) : bottom));
    p.drawRoundedRect(face, radius, radius);
    // Returns the face rectangle as drawn, shifted when pressed, so callers can place their text
    // and glyphs on it.
    return face;
}

void drawKey(QPainter& p, const ButtonArt& a, QRectF face, bool pressed)
{
    // Insets the key one pixel at the left, top and right before drawing the face. Pressed keys
    // show the accent colour as their border.
    face = drawFace(p, face.adjusted(1, 1, -1, 0), 7, kKeyFace, kKeyFaceLow,
                    pressed ? kAccent : kKeyBorder, pressed);
    // A null letters pointer and an empty string both count as having no letters. In that case the
    // digit band moves two pixels lower to stand alone.
    const bool hasLetters = a.letters && *a.letters;
    const QRectF digit(face.left(), face.top() + (hasLetters ? 1 : 3), face.width(), 17);
    drawText(p, digit, QString::fromLatin1(a.caption), uiFont(16), kText);
    // The letters sit in a 9-pixel band that starts one pixel above the bottom of the digit band,
    // so the two bands overlap by one pixel.
    if (hasLetters)
        drawText(p, QRectF(face.left(), digit.bottom() - 1, face.width(), 9),
                 QString::fromLatin1(a.letters), uiFont(8, true, true), kTextMuted);
}

void drawRound(QPainter& p, const ButtonArt& a, const QRectF& face, bool pressed)
{
    // Call buttons are green and every other round button is red.
    const bool call = a.style == S::Call;
    const QColor top = call ? QColor(72, 196, 104) : QColor(240, 88, 80);
    const QColor bottom = call ? kGreenDark : kRedDark;
    // The circle is the largest that fits the face, less 2 pixels, e.g. 30 for the 33 x 32 call
    // button.
    const qreal d = std::min(face.width(), face.height()) - 2.0;
    QRectF circle(0, 0, d, d);
    // Released circles sit half a pixel above centre and pressed ones half a pixel below, a
    // one-pixel sink like drawFace.
    circle.moveCenter(face.center() + QPointF(0, pressed ? 0.5 : -0.5));
    if (!pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBodyShade.darker(115));
        p.drawEllipse(circle.translated(0, 1.2));
    }
    p.setPen(QPen(bottom.darker(120), 1.0));
    p.setBrush(
        vertical(circle, pressed ? top.darker(118) : top, pressed ? bottom.darker(118) : bottom));
    p.drawEllipse(circle);
    // The glyph box is the circle inset by 22% of its diameter on each side, e.g. 6.6 pixels on a
    // 30-pixel circle.
    drawGlyph(p, a.glyph, circle.adjusted(d * 0.22, d * 0.22, -d * 0.22, -d * 0.22), Qt::white);
}

// The largest condensed bold font, at most `pixelSize`, in which `text` fits `width`.
QFont fittingFont(const QString& text, qreal width, int pixelSize)
{
    QFont font = uiFont(pixelSize, true, true);
    // Shrinks the font one pixel at a time while the text is too wide. It stops at 6 pixels even
    // if the text still overflows.
    while (pixelSize > 6 && QFontMetricsF(font).horizontalAdvance(text) > width)
        font = uiFont(--pixelSize, true, true);
    return font;
}

void drawFunction(QPainter& p, const ButtonArt& a, QRectF face, bool pressed)
{
    face = drawFace(p, face.adjusted(1, 1, -1, 0), 6, kKeyFace, kKeyFaceLow,
                    pressed ? kAccent : kKeyBorder, pressed);
    // Places a 16 x 14 icon box centred horizontally near the top of the face, above a 10-pixel
    // caption band at the bottom.
    drawGlyph(p, a.glyph, QRectF(face.center().x() - 8, face.top() + 2, 16, 14), kAccent);
    const QString caption = QString::fromLatin1(a.caption);
    // Captions start at 8 pixels and shrink until they fit the face width less 3 pixels.
    drawText(p, QRectF(face.left(), face.bottom() - 11, face.width(), 10), caption,
             fittingFont(caption, face.width() - 3, 8), kText);
}

struct PillColours
{
    QColor top, bottom, border, ink;
};

// Primary and Success are filled pills with white ink, and Danger is the white pill with red ink.
// Any other style, Neutral included, gets the white pill with the normal text colour.
PillColours pillColours(ButtonStyle style)
{
    switch (style) {
    case S::Primary:
        return {QColor(52, 140, 228), kAccentDark, kAccentDark.darker(115), Qt::white};
    case S::Success:
        return {QColor(64, 188, 98), kGreenDark, kGreenDark.darker(115), Qt::white};
    case S::Danger:
        return {kKeyFace, kKeyFaceLow, kKeyBorder, kRed};
    default:
        return {kKeyFace, kKeyFaceLow, kKeyBorder, kText};
    }
}

void drawPill(QPainter& p, const ButtonArt& a, const QRectF& area, bool pressed)
{
    const PillColours c = pillColours(a.style);
    const QRectF face =
        drawFace(p, area.adjusted(1, 1, -1, 0), std::min(8.0, area.height() / 2 - 2), c.top,
                 c.bottom, pressed ? c.border.darker(120) : c.border, pressed);
    const QString caption = QString::fromLatin1(a.caption);
    // The face is three pixels shorter than the button. The 39-pixel login button's 36-pixel face
    // therefore gets a 12-pixel normal-width font, and the 26-pixel add button's 23-pixel face
    // gets a 10-pixel condensed one.
    const QFont font = uiFont(face.height() >= 24 ? 12 : 10, true, face.height() < 24);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(caption);
    const qreal glyphSide = a.glyph == G::None ? 0 : std::min(face.height() - 6, 16.0);
    const qreal gap = glyphSide > 0 ? 3 : 0;
    // The glyph, the gap and the caption are centred together as one group. With no glyph, both
    // the glyph side and the gap are zero, so the caption alone is centred.
    const qreal left = face.center().x() - (glyphSide + gap + textWidth) / 2;
    drawGlyph(p, a.glyph, QRectF(left, face.center().y() - glyphSide / 2, glyphSide, glyphSide),
              c.ink);
    drawText(p, QRectF(left + glyphSide + gap, face.top(), textWidth + 2, face.height()), caption,
             font, c.ink, Qt::AlignLeft | Qt::AlignVCenter);
}

void drawHeaderChip(QPainter& p, const ButtonArt& a, const QRectF& area, bool pressed)
{
    // The close chip is red and the other chips use the header highlight colour. Pressing makes
    // the fill 25% lighter.
    const bool close = a.glyph == G::Close;
    QColor fill = close ? QColor(196, 58, 52) : kHeaderHighlight;
    if (pressed)
        fill = fill.lighter(125);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(area.adjusted(1, 1, -1, -1), 5, 5);
    drawGlyph(p, a.glyph, QRectF(area.center().x() - 6, area.center().y() - 6, 12, 12), Qt::white);
}

void drawField(QPainter& p, const ButtonArt& a, const QRectF& area, bool pressed)
{
    // A pressed field gets a rounded highlight drawn behind its ink.
    if (pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(kPressed);
        p.drawRoundedRect(area.adjusted(1, 1, -1, -1), 4, 4);
    }
    const QColor ink = pressed ? kAccentDark : kTextMuted;
    if (a.glyph != G::None) {
        drawGlyph(p, a.glyph, area.adjusted(2, 1, -2, -1), ink);
        // Buttons with a glyph show only the glyph, with no dot or caption.
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Without a glyph, a filled dot 5 pixels smaller than the shorter side is drawn, e.g. 15
    // pixels for the 20 x 20 clear button.
    const qreal d = std::min(area.width(), area.height()) - 5;
    QRectF dot(0, 0, d, d);
    dot.moveCenter(area.center());
    p.drawEllipse(dot);
    // The caption is written in the number-field colour, so it reads as a hole cut into the dot.
    drawText(p, dot, QString::fromLatin1(a.caption), uiFont(10), kNumberField);
}

} // namespace

// Built once on first use and returned by reference, so every caller shares the same table. A
// nonzero last field narrows the drawn face.
const std::vector<ButtonArt>& allButtons()
{
    static const std::vector<ButtonArt> buttons = {
        // Main window.
        {"CMDCALL", 33, 32, true, S::Call, G::Handset, "", nullptr, 0},
        {"CMDCANCEL", 32, 32, true, S::HangUp, G::HandsetDown, "", nullptr, 0},
        {"CMDONE", 46, 32, true, S::Key, G::None, "1", "", 0},
        {"CMDTWO", 47, 32, true, S::Key, G::None, "2", "ABC", 0},
        {"CMDTHREE", 46, 32, true, S::Key, G::None, "3", "DEF", 0},
        {"CMDFOUR", 46, 31, true, S::Key, G::None, "4", "GHI", 0},
        {"CMDFIVE", 47, 31, true, S::Key, G::None, "5", "JKL", 0},
        {"CMDSIX", 46, 31, true, S::Key, G::None, "6", "MNO", 0},
        {"CMDSEVEN", 46, 31, true, S::Key, G::None, "7", "PQRS", 0},
        {"CMDEIGHT", 47, 31, true, S::Key, G::None, "8", "TUV", 0},
        {"CMDNINE", 46, 31, true, S::Key, G::None, "9", "WXYZ", 0},
        {"CMDSTAR", 46, 31, true, S::Key, G::None, "*", "", 0},
        {"CMDZERO", 47, 31, true, S::Key, G::None, "0", "+", 0},
        {"CMDPOUND", 46, 31, true, S::Key, G::None, "#", "", 0},
        {"CMDREDIAL", 39, 32, true, S::Function, G::Redial, "REDIAL", nullptr, 0},
        {"CMDPHONE", 39, 32, true, S::Function, G::Book, "BOOK", nullptr, 0},
        {"CMDLOGIN", 89, 39, true, S::Primary, G::User, "LOGIN", nullptr, 0},
        {"CMDBACK", 23, 20, true, S::Field, G::Backspace, "", nullptr, 0},
        {"CMDCLEAR", 20, 20, true, S::Field, G::None, "C", nullptr, 0},
        {"CMDMINIMIZE", 38, 14, true, S::Header, G::Minimize, "", nullptr, 0},
        {"CMDRECENTCALL", 47, 32, true, S::Function, G::Clock, "RECENT", nullptr, 0},
        {"CMDCLOSE", 39, 14, true, S::Header, G::Close, "", nullptr, 0},
        {"CMDHOLD", 47, 32, true, S::Function, G::Pause, "HOLD", nullptr, 0},
        {"CMDFEEDBACK", 37, 32, true, S::Function, G::Bubble, "FEEDBACK", nullptr, 0},
        // Login window: released images only.
        {"CMDLLOGIN", 43, 21, false, S::Primary, G::None, "LOGIN", nullptr, 0},
        {"CMDCCANCEL", 49, 18, false, S::Neutral, G::None, "CANCEL", nullptr, 0},
        // Phonebook window. The delete button lies 8 pixels under the call button.
        {"CMDPBADD", 54, 26, true, S::Neutral, G::Plus, "ADD", nullptr, 0},
        {"CMDPBEDIT", 41, 25, false, S::Neutral, G::Pencil, "EDIT", nullptr, 0},
        {"CMDPBDELETE", 62, 24, true, S::Danger, G::Trash, "DELETE", nullptr, 54},
        {"CMDPBCALL", 59, 24, true, S::Success, G::Handset, "CALL", nullptr, 0},
        // Recent-calls window: released images only.
        {"CMDPBCLEAR", 40, 21, false, S::Danger, G::None, "CLEAR", nullptr, 0},
        {"CMBPBCANCEL", 46, 21, false, S::Neutral, G::None, "CLOSE", nullptr, 0},
    };
    return buttons;
}

QImage renderButton(const ButtonArt& a, bool pressed)
{
    return renderOpaque(QSize(a.width, a.height), bedColour(a.style), [&](QPainter& p) {
        // A nonzero face width limits the face to the left part of the image and leaves the rest
        // in the bed colour, e.g. 54 of the delete button's 62 pixels.
        const QRectF area(0, 0, a.faceWidth > 0 ? a.faceWidth : a.width, a.height);
        switch (a.style) {
        case S::Key:
            drawKey(p, a, area, pressed);
            break;
        case S::Call:
        case S::HangUp:
            drawRound(p, a, area, pressed);
            break;
        case S::Function:
            drawFunction(p, a, area, pressed);
            break;
        case S::Header:
            drawHeaderChip(p, a, area, pressed);
            break;
        case S::Field:
            drawField(p, a, area, pressed);
            break;
        // Primary, Success, Neutral and Danger all reach the pill painter through this default
        // case.
        default:
            drawPill(p, a, area, pressed);
            break;
        }
    });
}

} // namespace art
