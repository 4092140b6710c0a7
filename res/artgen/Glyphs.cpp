/*
 * Draws the line icons used on buttons, dialogs and the program icon. Each glyph is a painter
 * routine laid out on a 24 x 24 grid. drawGlyph fits the largest centred square into the target
 * box, scales the grid onto it and dispatches on the glyph. Glyph routines set their own pen and
 * brush without resetting them, and drawGlyph's save and restore undo those changes.
 */
#include "Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <initializer_list>

namespace art {
namespace {

// Every glyph is designed on a 24 x 24 grid.
constexpr qreal kGrid = 24.0;

// Closes the polygon so both fills and strokes join back to the first point.
QPainterPath closedPath(std::initializer_list<QPointF> points)
{
    QPolygonF polygon;
    for (const QPointF& point : points)
        polygon << point;
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// Round caps and joins round off the line ends and corners of every stroked glyph.
QPen strokePen(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void handset(QPainter& p, const QColor& c)
{
    // A quarter arc for the grip with an ear cup and a mouth cup at its ends.
    QPainterPath grip;
    // The grip curve runs from the ear-cup end near the top left to the mouth-cup end near the
    // bottom right.
    grip.moveTo(6.5, 5.0);
    grip.cubicTo(3.0, 8.5, 8.5, 19.5, 19.0, 17.5);
    p.setPen(strokePen(c, 3.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(grip);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.save();
    // Each cup is a rounded rectangle turned 45 degrees about its end of the grip; the ear cup is
    // wide and the mouth cup tall before the turn.
    p.translate(7.0, 5.2);
    p.rotate(45);
    p.drawRoundedRect(QRectF(-4.2, -2.6, 8.4, 5.2), 2.0, 2.0);
    p.restore();
    p.save();
    p.translate(18.6, 17.2);
    p.rotate(45);
    p.drawRoundedRect(QRectF(-2.6, -4.2, 5.2, 8.4), 2.0, 2.0);
    p.restore();
}

void handsetDown(QPainter& p, const QColor& c)
{
    // Maps grid point 12,12 to 12,13 and rotates about it, so the upright handset turns 135
    // degrees about the grid centre and moves one unit down.
    p.save();
    p.translate(12, 13);
    p.rotate(135);
    p.translate(-12, -12);
    handset(p, c);
    p.restore();
}

void book(QPainter& p, const QColor& c)
{
    p.setPen(strokePen(c, 2.0));
    p.setBrush(Qt::NoBrush);
    // An outlined cover with a spine line near its left edge and two short lines on the right.
    p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
    p.drawLine(QPointF(8.5, 3), QPointF(8.5, 21));
    p.setPen(strokePen(c, 1.6));
    p.drawLine(QPointF(11.5, 8), QPointF(16, 8));
    p.drawLine(QPointF(11.5, 11.5), QPointF(16, 11.5));
}

void pause(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The two 4.2-unit bars leave a 3.6-unit gap between x 10.2 and x 13.8.
    p.drawRoundedRect(QRectF(6, 4, 4.2, 16), 1.2, 1.2);
    p.drawRoundedRect(QRectF(13.8, 4, 4.2, 16), 1.2, 1.2);
}

void clock(QPainter& p, const QColor& c)
{
    p.setPen(strokePen(c, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    // Two hands run from the centre, one straight up and a shorter one down to the right.
    p.drawLine(QPointF(12, 12), QPointF(12, 7));
    p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
}

void redial(QPainter& p, const QColor& c)
{
    p.setPen(strokePen(c, 2.2));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree. The arc starts at 100 degrees and runs 290
    // counter-clockwise, leaving a gap from 30 to 100 degrees near the top, where the arrowhead
    // sits.
    p.drawArc(QRectF(4, 4, 16, 16), 100 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(closedPath({{9.0, 1.5}, {14.5, 4.6}, {9.2, 8.4}}));
}

void bubble(QPainter& p, const QColor& c)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(3, 4, 18, 12.5), 3.5, 3.5);
    // Uniting the tail with the rounded box makes one outline, so the stroke draws no line where
    // the tail joins the box.
    path = path.united(closedPath({{7, 15}, {6.5, 21}, {12.5, 15.5}}));
    p.setPen(strokePen(c, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (qreal x : {8.0, 12.0, 16.0})
        p.drawEllipse(QPointF(x, 10.2), 1.4, 1.4);
}

void user(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 8), 4.5, 4.5);
    QPainterPath body;
    // The shoulders are a curve closed by the straight line back along y 21.
    body.moveTo(3.5, 21);
    body.cubicTo(3.5, 14, 20.5, 14, 20.5, 21);
    body.closeSubpath();
    p.drawPath(body);
}

void plus(QPainter& p, const QColor& c)
{
    p.setPen(strokePen(c, 3.0));
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void pencil(QPainter& p, const QColor& c)
{
    p.save();
    // Drawn upright about the grid centre and rotated 45 degrees: a 14-unit shaft with a
    // triangular tip below it.
    p.translate(12, 12);
    p.rotate(45);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(-2.6, -9.5, 5.2, 14));
    p.drawPath(closedPath({{-2.6, 5.5}, {2.6, 5.5}, {0, 10}}));
    p.restore();
}

void trash(QPainter& p, const QColor& c)
{
    p.setPen(strokePen(c, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
    p.drawLine(QPointF(9.5, 3.5), QPointF(14.5, 3.5));
    QPainterPath can;
    // The can's sides and bottom are an open path, and the lid line drawn first closes it across
    // the top.
    can.moveTo(6, 6.5);
    can.lineTo(7.2, 20.5);
    can.lineTo(16.8, 20.5);
    can.lineTo(18, 6.5);
    p.drawPath(can);
    p.drawLine(QPointF(10, 10), QPointF(10, 17));
    p.drawLine(QPointF(14, 10), QPointF(14, 17));
}

void backspace(QPainter& p, const QColor& c)
{
    p.setPen(strokePen(c, 2.0));
    p.setBrush(Qt::NoBrush);
    // A five-point outline with its point on the left, and an X inside it.
    p.drawPath(closedPath({{2, 12}, {8, 5}, {21, 5}, {21, 19}, {8, 19}}));
    p.drawLine(QPointF(11, 9), QPointF(17, 15));
    p.drawLine(QPointF(17, 9), QPointF(11, 15));
}

void minimize(QPainter& p, const QColor& c)
{
    p.setPen(strokePen(c, 3.0));
    p.drawLine(QPointF(6, 17), QPointF(18, 17));
}

void closeCross(QPainter& p, const QColor& c)
{
    p.setPen(strokePen(c, 2.8));
    p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
    p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
}

void speaker(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(closedPath({{3, 9}, {7.5, 9}, {13, 4}, {13, 20}, {7.5, 15}, {3, 15}}));
    p.setPen(strokePen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    // Two sound arcs, each spanning 110 degrees centred on the right-hand side; the second is
    // wider and taller.
    p.drawArc(QRectF(9, 7, 8, 10), -55 * 16, 110 * 16);
    p.drawArc(QRectF(8, 3.5, 13, 17), -55 * 16, 110 * 16);
}

void microphone(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(8.5, 2.5, 7, 12), 3.5, 3.5);
    p.setPen(strokePen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    // The lower half of an ellipse forms the holder under the capsule, with a stem and a base line
    // below it.
    p.drawArc(QRectF(5.5, 6, 13, 12), 180 * 16, 180 * 16);
    p.drawLine(QPointF(12, 18), QPointF(12, 21.5));
    p.drawLine(QPointF(8.5, 21.5), QPointF(15.5, 21.5));
}

void signal(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = 0; i < 4; ++i) {
        // Four bars stand on y 21, 5 units apart, with heights 5, 9.5, 14 and 18.5.
        const qreal h = 5.0 + i * 4.5;
        p.drawRoundedRect(QRectF(3 + i * 5, 21 - h, 3.4, h), 0.8, 0.8);
    }
}

void server(QPainter& p, const QColor& c)
{
    p.setPen(strokePen(c, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 4, 16, 7), 1.5, 1.5);
    p.drawRoundedRect(QRectF(4, 13, 16, 7), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(8, 7.5), 1.3, 1.3);
    p.drawEllipse(QPointF(8, 16.5), 1.3, 1.3);
}

void lock(QPainter& p, const QColor& c)
{
    p.setPen(strokePen(c, 2.2));
    p.setBrush(Qt::NoBrush);
    // The shackle is the top half of an ellipse, with two short straight legs that reach down into
    // the body.
    p.drawArc(QRectF(7, 3, 10, 12), 0, 180 * 16);
    p.drawLine(QPointF(7, 9), QPointF(7, 11));
    p.drawLine(QPointF(17, 9), QPointF(17, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(4.5, 10.5, 15, 11), 2, 2);
}

} // namespace

void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour)
{
    // Returns before the painter is touched; the None case in the switch below is only reached
    // from here.
    if (glyph == Glyph::None)
        return;
    // A box that is not square gets a centred square of its shorter side. A 16 x 14 box, for
    // example, draws at scale 14/24, shifted 1 pixel right.
    const qreal side = std::min(box.width(), box.height());
    p.save();
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / kGrid, side / kGrid);
    switch (glyph) {
    case Glyph::None:
        break;
    case Glyph::Handset:
        handset(p, colour);
        break;
    case Glyph::HandsetDown:
        handsetDown(p, colour);
        break;
    case Glyph::Book:
        book(p, colour);
        break;
    case Glyph::Pause:
        pause(p, colour);
        break;
    case Glyph::Clock:
        clock(p, colour);
        break;
    case Glyph::Redial:
        redial(p, colour);
        break;
    case Glyph::Bubble:
        bubble(p, colour);
        break;
    case Glyph::User:
        user(p, colour);
        break;
    case Glyph::Plus:
        plus(p, colour);
        break;
    case Glyph::Pencil:
        pencil(p, colour);
        break;
    case Glyph::Trash:
        trash(p, colour);
        break;
    case Glyph::Backspace:
        backspace(p, colour);
        break;
    case Glyph::Minimize:
        minimize(p, colour);
        break;
    case Glyph::Close:
        closeCross(p, colour);
        break;
    case Glyph::Speaker:
        speaker(p, colour);
        break;
    case Glyph::Microphone:
        microphone(p, colour);
        break;
    case Glyph::Signal:
        signal(p, colour);
        break;
    case Glyph::Server:
        server(p, colour);
        break;
    case Glyph::Lock:
        lock(p, colour);
        break;
    }
    // Restores the transform, pen and brush that the glyph routine changed.
    p.restore();
}

} // namespace art
