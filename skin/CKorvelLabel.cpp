#include "skin/CKorvelLabel.h"

CKorvelLabel::CKorvelLabel(QWidget* parent) : CKorvelLabel(QString(), parent) {}

CKorvelLabel::CKorvelLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
    // The text keeps the plain default colour whatever the style's palette says.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
}

void CKorvelLabel::setText(const QString& text)
{
    QLabel::setText(text);
    // Repainted even when the text is the same, before the label draws anew.
    if (QWidget* parent = parentWidget(); parent && isVisible()) {
        parent->repaint(geometry());
    }
}
