#pragma once

#include "skin/ShapeWindowFromBitmap.h"

#include <QDialog>
#include <QRgb>

class CBitmapButton;
class QLabel;

// A borderless dialog cut to the outline of its background bitmap and dragged by its body.
// The first size event sizes it to the bitmap and centres it; without the bitmap it keeps the
// template size, unshaped.
class ShapedDialog : public QDialog
{
public:
    ShapedDialog(QWidget* parent, const QString& bitmap, QRgb keyColour, QSize templateSize);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Enter closes the window like its OK command, unless a focused button takes it as a click.
    void keyPressEvent(QKeyEvent* event) override;

    // The background picture: the bitmap's own size at the top-left corner, letting mouse
    // presses through to the window so that it can be dragged.
    QLabel* addBackgroundPicture(const QString& objectName);

    // A bitmap button at its template place (dialog units), sized by its released image. The
    // role names it for screen readers and in its tooltip, since the artwork is all it shows.
    CBitmapButton* addBitmapButton(const QString& caption, QPoint placeDu, QSize sizeDu,
                                   const QString& role);

    WindowShape m_shape;

private:
    QString m_bitmap;
    QRgb m_keyColour;
};

// Keys in RGB order, as the window outlines are drawn.
inline constexpr QRgb kMagentaKey = qRgb(255, 48, 255);
inline constexpr QRgb kPurpleKey = qRgb(198, 7, 196);
