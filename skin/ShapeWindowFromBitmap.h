#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QRgb>
#include <QSize>
#include <QString>

class QWidget;

// The shape a borderless window keeps: built once from its background bitmap, then only
// re-applied, so a window the user dragged elsewhere stays there.
struct WindowShape
{
    bool m_bShapeBuilt = false; // clear it to have the next size event rebuild and re-centre
    QSize m_bmShape;            // the shape bitmap's width and height
    QRegion m_rgnShape;         // window coordinates, origin at the top-left corner
};

// Every pixel except those whose red, green and blue all equal `key`, as one-pixel-high
// rectangles of the maximal horizontal runs, top to bottom and left to right.
[[nodiscard]] QRegion BuildShapeRegion(const QImage& bitmap, QRgb key);

// Top-left corner that centres a window of `window` size on `screen`; may be negative.
[[nodiscard]] QPoint CentredOrigin(QSize screen, QSize window);

// Runs on each size event of a shaped window. The first run builds the shape from the bitmap,
// applies it, and sizes and centres the window on the primary screen; later runs re-apply
// the kept shape. A missing bitmap leaves the window unshaped at its own size.
void ShapeWindowFromBitmap(QWidget& window, WindowShape& shape, const QString& bitmap, QRgb key);
