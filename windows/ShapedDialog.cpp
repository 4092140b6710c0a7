/*
 * Supplies the behaviour shared by the skinned dialogs: frameless creation at a template size, a
 * window outline recomputed from the bitmap into the protected m_shape on each resize, dragging by
 * any press on the body, Enter as accept, and helpers that place a background picture and bitmap
 * buttons.
 */
#include "windows/ShapedDialog.h"

#include "skin/CBitmapButton.h"
#include "skin/DialogFont.h"
#include "skin/DialogUnits.h"
#include "skin/DragWindowByBody.h"
#include "skin/LoadBitmapResource.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

ShapedDialog::ShapedDialog(QWidget* parent, const QString& bitmap, QRgb keyColour,
                           QSize templateSize)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_bitmap(bitmap),
      m_keyColour(keyColour)
{
    setFont(DialogFont());
    // The resize event from this call is where the bitmap outline is first applied.
    resize(templateSize);
}

void ShapedDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ShapeWindowFromBitmap(*this, m_shape, m_bitmap, m_keyColour);
}

void ShapedDialog::mousePressEvent(QMouseEvent* event)
{
    DragWindowByBody(*this, *event);
    QDialog::mousePressEvent(event);
}

void ShapedDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only the keypad flag is masked out, so keypad Enter still counts as unmodified, while
    // Ctrl+Enter or Shift+Enter pass on to QDialog.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QLabel* ShapedDialog::addBackgroundPicture(const QString& objectName)
{
    auto* picture = new QLabel(this);
    picture->setObjectName(objectName);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QImage image = LoadBitmapResource(m_bitmap);
    // A bitmap that fails to load leaves an empty label at its default geometry rather than
    // failing.
    if (!image.isNull()) {
        picture->setPixmap(QPixmap::fromImage(image));
        picture->setGeometry(QRect(QPoint(0, 0), image.size()));
    }
    return picture;
}

CBitmapButton* ShapedDialog::addBitmapButton(const QString& caption, QPoint placeDu, QSize sizeDu,
                                             const QString& role)
{
    auto* button = new CBitmapButton(caption, this);
    button->setObjectName(caption);
    button->setGeometry(DuRect(placeDu.x(), placeDu.y(), sizeDu.width(), sizeDu.height()));
    button->setAccessibleName(role);
    button->setToolTip(role);
    return button;
}
