#pragma once

#include <QImage>
#include <QPushButton>

// A push button drawn from two bitmaps named after its caption: caption + "U" (released) and
// caption + "D" (pressed). It keeps a push button's keyboard focus, Space and default-button
// behaviour; only its look differs.
class CBitmapButton : public QPushButton
{
public:
    CBitmapButton(const QString& caption, QWidget* parent);

    // Loads the images for the caption and sizes the button to the released one. Without a
    // "D" image the released one shows when pressed. False when there is no "U" image.
    [[nodiscard]] bool AutoLoad();

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QImage m_imageUp;
    QImage m_imageDown;
    bool m_bKeyboardFocus = false; // mouse clicks show no focus frame over the artwork
};
