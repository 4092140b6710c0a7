#pragma once
// Small line icons drawn from paths, so button roles read without words.
#include <QColor>
#include <QRectF>

class QPainter;

namespace art {

enum class Glyph
{
    None,
    Handset,
    HandsetDown,
    Book,
    Pause,
    Clock,
    Redial,
    Bubble,
    User,
    Plus,
    Pencil,
    Trash,
    Backspace,
    Minimize,
    Close,
    Speaker,
    Microphone,
    Signal,
    Server,
    Lock,
};

// Draws `glyph` centred in `box` (a square is best) in `colour`.
void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour);

} // namespace art
