#include "skin/CKorvelEdit.h"

#include <QPalette>

CKorvelEdit::CKorvelEdit(QWidget* parent) : QLineEdit(parent) {}

void CKorvelEdit::SetEditBackColour(const QColor& colour)
{
    m_crBack = colour;
    QPalette colours = palette();
    colours.setBrush(QPalette::Base, colour);
    setPalette(colours);
    update();
}

void CKorvelEdit::SetEditTextColour(const QColor& colour)
{
    m_crText = colour;
    QPalette colours = palette();
    colours.setColor(QPalette::Text, colour);
    setPalette(colours);
    update();
}
