/*
 * Keeps each chosen colour in a member for the getters and also in the palette role the line edit
 * draws with: Base for the background, Text for the text.
 */
#include "skin/CKorvelEdit.h"

#include <QPalette>

CKorvelEdit::CKorvelEdit(QWidget* parent) : QLineEdit(parent) {}

void CKorvelEdit::SetEditBackColour(const QColor& colour)
{
    m_crBack = colour;
    setPaletteColour(QPalette::Base, colour);
}

void CKorvelEdit::SetEditTextColour(const QColor& colour)
{
    m_crText = colour;
    setPaletteColour(QPalette::Text, colour);
}

void CKorvelEdit::setPaletteColour(QPalette::ColorRole role, const QColor& colour)
{
    QPalette colours = palette();
    colours.setColor(role, colour);
    setPalette(colours);
    update();
}
